// Shared test helpers: scripted answers to the framework's questions and a
// private temporary folder.
#pragma once

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/messages/uMsg.h"

// Installs a presenter for its lifetime: records every request and answers from
// the queue, then with the fallback answer.
class TScriptedAnswers {
 public:
  explicit TScriptedAnswers(TDlgButton FallbackAnswer = dbIgnore) : Fallback(FallbackAnswer) {
    Previous = SetMessagePresenter([this](const TMessageRequest& Request) {
      Requests.push_back(Request);
      if (Answers.empty()) return this->Fallback;
      TDlgButton Answer = Answers.front();
      Answers.pop_front();
      return Answer;
    });
  }
  ~TScriptedAnswers() { SetMessagePresenter(Previous); }

  std::deque<TDlgButton> Answers;
  std::vector<TMessageRequest> Requests;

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
