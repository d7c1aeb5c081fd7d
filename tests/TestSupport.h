// Shared test helpers: scripted answers to the framework's questions, a
// private temporary folder and a small file system of its own.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/messages/uLogger.h"
#include "framework/messages/uMsg.h"

// Text cut at its line ends, without them.
inline std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::istringstream Stream(Text);
  for (std::string Line; std::getline(Stream, Line);) Result.push_back(Line);
  return Result;
}

// The lines without the "Note: ..." ones: a check may find the device busy
// (other tests run beside) or the run too short for the clock, whatever the
// test arranged.
inline std::vector<std::string> WithoutNotes(std::vector<std::string> Lines) {
  std::erase_if(Lines, [](const std::string& Line) { return Line.rfind("Note: ", 0) == 0; });
  return Lines;
}

// Installs a presenter for its lifetime: records every request and answers from
// the queue, then with the fallback answer.
class TScriptedAnswers {
 public:
  explicit TScriptedAnswers(TDlgButton FallbackAnswer = dbIgnore) : Fallback(FallbackAnswer) {
    Previous = SetMessagePresenter([this](const TMessageRequest& Request) {
      Requests.push_back(Request);
      if (OnRequest) OnRequest(Request);
      if (Answers.empty()) return this->Fallback;
      TDlgButton Answer = Answers.front();
      Answers.pop_front();
      return Answer;
    });
  }
  ~TScriptedAnswers() { SetMessagePresenter(Previous); }

  std::deque<TDlgButton> Answers;
  std::vector<TMessageRequest> Requests;
  // Called with each request before it is answered, as the user would be while the dialog is open.
  std::function<void(const TMessageRequest&)> OnRequest;

  // The texts of the requests with their arguments filled in.
  std::vector<std::string> Texts() const {
    std::vector<std::string> Result;
    for (const auto& Request : Requests) Result.push_back(ReplaceParam(Request.Text, Request.Args));
    return Result;
  }

 private:
  TDlgButton Fallback;
  TMessagePresenter Previous;
};

// A fresh folder under the system's temporary folder, removed with its content.
class TTempFolder {
 public:
  TTempFolder() {
    std::string Pattern = (std::filesystem::temp_directory_path() / "torvane-test-XXXXXX").string();
    Path = mkdtemp(Pattern.data()) ? Pattern : std::string();
  }
  ~TTempFolder() {
    std::error_code Ignored;
    std::filesystem::permissions(Path, std::filesystem::perms::owner_all, Ignored);
    std::filesystem::remove_all(Path, Ignored);
  }
  // Path of a name inside the folder.
  std::string operator/(const std::string& Name) const { return Path + "/" + Name; }
  std::string Path;
};

// HOME names another folder for the object's lifetime.
class THomeFolder {
 public:
  explicit THomeFolder(const std::string& Home) : Saved(std::getenv("HOME") ? std::getenv("HOME") : "") {
    setenv("HOME", Home.c_str(), 1);
  }
  ~THomeFolder() { setenv("HOME", Saved.c_str(), 1); }
  THomeFolder(const THomeFolder&) = delete;
  THomeFolder& operator=(const THomeFolder&) = delete;

 private:
  std::string Saved;
};

// A tmpfs mounted on a fresh folder for the object's lifetime, so a test can
// fill a disk or make it read-only; Mounted is false without root.
class TSmallMount {
 public:
  explicit TSmallMount(const std::string& AOptions = "size=1m") : Dir(Folder / "mnt"), Options(AOptions) {
    std::filesystem::create_directory(Dir);
    Mounted = geteuid() == 0 && mount("tmpfs", Dir.c_str(), "tmpfs", 0, Options.c_str()) == 0;
  }
  ~TSmallMount() {
    if (Mounted) umount2(Dir.c_str(), MNT_DETACH);
  }
  TSmallMount(const TSmallMount&) = delete;
  TSmallMount& operator=(const TSmallMount&) = delete;
  bool MakeReadOnly() { return mount(nullptr, Dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, Options.c_str()) == 0; }

  TTempFolder Folder;
  std::string Dir;
  std::string Options;
  bool Mounted = false;
};

// What the routines logged, as level letter, TAB, text; installed as MainLog for its lifetime.
class TCapturedLog : public TLogger {
 public:
  TCapturedLog() : Previous(std::exchange(MainLog, this)) {}
  ~TCapturedLog() override { MainLog = Previous; }
  void Add(const std::string& Line, TMessageLevel Level) override { Add(0, Line, Level); }
  void Add(double, const std::string& Line, TMessageLevel Level) override {
    if (Level >= LoggingLevel) Lines.push_back(MessageLevelStr(Level).substr(0, 1) + "\t" + Line);
  }
  const std::vector<std::string>& Entries() const { return Lines; }

 private:
  TLogger* Previous;
  std::vector<std::string> Lines;
};
