/*
 * Tests how test files are named, marked, checked, used and deleted. ResolveTestFileName turns a
 * typed name into one absolute name with its links followed. MarkTestFile marks a file the way a
 * run leaves it, and CheckTestFile later reports whether the file is Foreign. DeleteTestFiles
 * removes a recorded file only while its name still leads to that file unchanged. NameTest runs
 * RunBenchmark on names of every kind, including links, hard links, FIFOs, sockets, device and
 * proc files, read-only mounts, and names swapped while a question is open. Each saved name's
 * description must be unchanged after the run and again after DeleteTestFiles. Last come the
 * proposals for where a test file may lie, and their tooltips.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "FileContent.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "app/engine/uBenchmark.h"
#include "app/engine/uProcess.h"
#include "app/engine/uTestFiles.h"
#include "app/report/uResultText.h"
#include "framework/files/uFiles.h"
#include "platform/uOsMounts.h"

namespace {

namespace fs = std::filesystem;

// The extended attribute that HasMark looks for. One MarkTest case sets it by hand to a one-byte
// value, and that file must still count as foreign.
constexpr const char* Mark = "user.torvane.testfile";

// Bytes no run writes: 5000 is no whole number of blocks, and the run's pattern counts 0, 1, 2, ...
std::string UserBytes(char Seed) {
  // Byte j is Seed + (j·7 mod 251): with seed 't', byte 0 is 't' and byte 1 is 't' + 7. Different
  // seeds give different contents, so each kept file can be told apart from the others.
  std::string Bytes(5000, '\0');
  for (std::size_t j = 0; j < Bytes.size(); ++j) Bytes[j] = char(Seed + int(j * 7 % 251));
  return Bytes;
}

// What a name holds now, compared as a whole: the kind, and the bytes of a
// file or the target of a link. A FIFO or device is never opened.
std::string Describe(const std::string& Path) {
  // symlink_status describes a link as a link rather than following it. Only a regular file is
  // read, so describing a FIFO or a device never opens it.
  switch (fs::symlink_status(Path).type()) {
    case fs::file_type::not_found:
      return "missing";
    case fs::file_type::regular:
      return "file:" + ReadFileBytes(Path);
    case fs::file_type::symlink:
      return "link:" + fs::read_symlink(Path).string();
    case fs::file_type::directory:
      return "folder";
    case fs::file_type::fifo:
      return "fifo";
    case fs::file_type::socket:
      return "socket";
    case fs::file_type::character:
      return "device";
    default:
      return "other";
  }
}

// The kind and size of a description, for messages.
std::string Summary(const std::string& Description) {
  // "file:abc" becomes "file of 3 bytes". A description without a colon, such as "missing" or
  // "fifo", comes back unchanged.
  const std::size_t Colon = Description.find(':');
  if (Colon == std::string::npos) return Description;
  return Description.substr(0, Colon) + " of " + std::to_string(Description.size() - Colon - 1) + " bytes";
}

// Passing a null buffer of size 0 asks only for the value's length, which is at least 0 when the
// attribute exists and -1 otherwise.
bool HasMark(const std::string& Path) { return getxattr(Path.c_str(), Mark, nullptr, 0) >= 0; }

// Changes the current folder for its lifetime.
class TCurrentFolder {
 public:
  // The old folder is saved before the change, and the destructor restores it even when an ASSERT
  // leaves the test early. Copying is deleted so the restore happens once.
  explicit TCurrentFolder(const std::string& Folder) : Saved(fs::current_path()) { fs::current_path(Folder); }
  ~TCurrentFolder() { fs::current_path(Saved); }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

 private:
  fs::path Saved;
};

// Gives every FIFO it knows a partner after a while, so an open that wrongly
// waits for one returns and the test fails instead of hanging.
class TFifoWatch {
 public:
  // The watcher waits up to ten seconds for Done. If that time runs out, it opens each FIFO for
  // reading and writing without blocking, which gives any open stuck waiting for the other end its
  // partner.
  TFifoWatch()
      : Watcher([this] {
          std::unique_lock Lock(Guard);
          // wait_for with a predicate returns true once Done is set, even if the wake-up came
          // before the wait began, so a quick destruction ends the thread without touching any
          // FIFO.
          if (Wake.wait_for(Lock, std::chrono::seconds(10), [this] { return Done; })) return;
          Fired = !Fifos.empty();
          // Fired is set whenever the timeout passed with FIFOs listed, so Blocked() reports a run
          // that took longer than ten seconds next to a FIFO.
          for (const std::string& Fifo : Fifos) close(open(Fifo.c_str(), O_RDWR | O_NONBLOCK));
        }) {}
  // Done is set under the lock before notifying, so the predicate sees it. The join means the
  // thread never outlives the mutex and list it uses.
  ~TFifoWatch() {
    {
      std::lock_guard Lock(Guard);
      Done = true;
    }
    Wake.notify_all();
    Watcher.join();
  }
  TFifoWatch(const TFifoWatch&) = delete;
  TFifoWatch& operator=(const TFifoWatch&) = delete;

  void Add(const std::string& Fifo) {
    std::lock_guard Lock(Guard);
    Fifos.push_back(Fifo);
  }
  bool Blocked() {
    std::lock_guard Lock(Guard);
    return Fired;
  }

 private:
  std::mutex Guard;
  std::condition_variable Wake;
  std::vector<std::string> Fifos;
  bool Done = false;
  bool Fired = false;
  // Declared last, so the thread starts only after the mutex, condition variable, list and flags
  // it reads have been constructed.
  std::thread Watcher;
};

struct TResolveCase {
  const char* Typed;  // "{F}" stands for the folder
  TNameBase Base;
  const char* Resolved;
};

// Only the first "{F}" is replaced, which suffices because no pattern here holds two.
std::string Expand(std::string Pattern, const std::string& Folder) {
  if (const std::size_t At = Pattern.find("{F}"); At != std::string::npos) Pattern.replace(At, 3, Folder);
  return Pattern;
}

// A terminal's relative name starts at the current folder ("~" was its shell's
// to expand); the window's starts at the home folder, never the program's.
TEST(ResolveTestFileName, GivesOneAbsoluteNameWithLinksFollowed) {
  // Relative names resolve against the current folder or against the home folder, chosen by
  // TNameBase.
  constexpr TNameBase Here = TNameBase::CurrentFolder, Home = TNameBase::HomeFolder;
  TTempFolder Temp;
  // Canonical, so the expected names match resolved ones even when the temporary folder itself
  // lies behind a link.
  const std::string F = fs::canonical(Temp.Path);
  fs::create_directory(F + "/sub");
  fs::create_directory(F + "/home");
  WriteFileBytes(F + "/user.dat", "u");
  fs::create_symlink(F + "/user.dat", F + "/filelink");
  // A relative link target, "sub", resolves next to the link, so both "../dirlink/new.tmp" and
  // "~/../dirlink/new.tmp" from home end in {F}/sub/new.tmp. A name below a folder that does not
  // exist still resolves. An empty name stays empty from the current folder, but from home it
  // becomes the home folder.
  fs::create_symlink("sub", F + "/dirlink");
  TCurrentFolder Current(F + "/sub");
  const THomeFolder HomeFolder(F + "/home");
  for (const TResolveCase& Case : {TResolveCase{"{F}/new.tmp", Here, "{F}/new.tmp"},
                                   {"new.tmp", Here, "{F}/sub/new.tmp"},
                                   {"../new.tmp", Here, "{F}/new.tmp"},
                                   {"{F}/sub/./..//sub/new.tmp", Here, "{F}/sub/new.tmp"},
                                   {"../user.dat", Here, "{F}/user.dat"},
                                   {"{F}/filelink", Here, "{F}/user.dat"},
                                   {"../dirlink/new.tmp", Here, "{F}/sub/new.tmp"},
                                   {"{F}/dirlink", Here, "{F}/sub"},
                                   {"{F}/sub/", Here, "{F}/sub"},
                                   {"{F}/missing/new.tmp", Here, "{F}/missing/new.tmp"},
                                   {"/", Here, "/"},
                                   {"", Here, ""},
                                   {"~/new.tmp", Here, "{F}/sub/~/new.tmp"},
                                   {"new.tmp", Home, "{F}/home/new.tmp"},
                                   {"~/new.tmp", Home, "{F}/home/new.tmp"},
                                   {"~", Home, "{F}/home"},
                                   {"", Home, "{F}/home"},
                                   {"../user.dat", Home, "{F}/user.dat"},
                                   {"{F}/sub/new.tmp", Home, "{F}/sub/new.tmp"},
                                   {"~/../dirlink/new.tmp", Home, "{F}/sub/new.tmp"}})
    EXPECT_EQ(ResolveTestFileName(Expand(Case.Typed, F), Case.Base), Expand(Case.Resolved, F))
        << Case.Typed << (Case.Base == Home ? " from home" : " from the current folder");
}

// Marks the file at Path as a run leaves it; the run's record of it.
TTestFile MarkAsARunLeftIt(const std::string& Path) {
  // The file is opened read-write, and MarkTestFile fills in the record. Marked must come back
  // set, and the record returned is what DeleteTestFiles is later given.
  TTestFile File{Path, {}};
  const int Handle = open(Path.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(Handle, 0) << Path;
  // MarkTestFile is given the open handle, not the name.
  MarkTestFile(Handle, File);
  close(Handle);
  EXPECT_TRUE(File.Marked) << Path;
  return File;
}

// The shell command, as a user types it.
void Shell(const std::string& Command) { ASSERT_EQ(std::system(Command.c_str()), 0) << Command; }

// What became of the file "Test.tmp" after a run, or none, left it: Change
// gets its name and a user's file beside it, and gives the name to check.
struct TMarkCase {
  const char* Name;
  bool Marked;  // a run left the file
  std::function<std::string(const std::string& Test, const std::string& User)> Change;
  bool Foreign;
};

void PrintTo(const TMarkCase& Case, std::ostream* Out) { *Out << Case.Name; }

class MarkTest : public testing::TestWithParam<TMarkCase> {};

TEST_P(MarkTest, OnlyAFileAsTheRunLeftItIsATestFile) {
  // The test file is 8192 bytes of 'r', and the user's file of 5000 bytes lies beside it. Only
  // when Case.Marked does the file get a run's mark.
  const TMarkCase& Case = GetParam();
  TTempFolder Temp;
  const std::string Name = Temp / "Test.tmp", User = Temp / "thesis.txt";
  WriteFileBytes(User, UserBytes('t'));
  WriteFileBytes(Name, std::string(8192, 'r'));
  if (Case.Marked) MarkAsARunLeftIt(Name);
  const std::string Checked = Case.Change(Name, User);
  // With the second argument true and a size of 4096, only a file exactly as a run left it is not
  // Foreign.
  EXPECT_EQ(CheckTestFile(Checked, true, 4096).Foreign, Case.Foreign);
  // With the second argument false, no case counts as Foreign, whatever happened to the file.
  EXPECT_FALSE(CheckTestFile(Checked, false, 4096).Foreign) << "a read changes nothing";
}

// A user's command on the test file; the test file is checked afterwards.
std::function<std::string(const std::string&, const std::string&)> UserTyped(const char* Command) {
  // Every "{T}" and "{U}" (three characters each) is replaced by the test and user file names, and
  // the line runs through the shell, which must exit with 0.
  return [Command](const std::string& File, const std::string& User) {
    std::string Line = Command;
    for (auto [Key, Value] : {std::pair{"{T}", File}, {"{U}", User}})
      for (std::size_t At; (At = Line.find(Key)) != std::string::npos;) Line.replace(At, 3, Value);
    // The test file's name is returned, so the file checked is the one the command acted on.
    Shell(Line);
    return File;
  };
}

// Only the untouched marked file passes. A full copy, an append, a same-size write in place, a
// copy with cp -a that keeps the attribute and the times, and an attribute set by hand all count
// as Foreign, as do unmarked files.
INSTANTIATE_TEST_SUITE_P(Files, MarkTest,
                         testing::Values(TMarkCase{"AsTheRunLeftIt", true, UserTyped("true"), false},
                                         TMarkCase{"UsersFile", false, UserTyped("true"), true},
                                         TMarkCase{"UsersEmptyFile", false, UserTyped(": > {T}"), true},
                                         TMarkCase{"UsersDataCopiedOverIt", true, UserTyped("cp {U} {T}"), true},
                                         TMarkCase{"AppendedTo", true, UserTyped("echo more >> {T}"), true},
                                         TMarkCase{"SameSizeWrittenInPlace", true,
                                                   UserTyped("printf user | dd of={T} conv=notrunc status=none"), true},
                                         TMarkCase{"CopyThatKeptTheMarkAndTheTimes", true,
                                                   [](const std::string& File, const std::string&) {
                                                     // cp -a copies the mark and the timestamps, yet the
                                                     // copy must still count as Foreign.
                                                     Shell("cp -a " + File + " " + File + ".copy");
                                                     return File + ".copy";
                                                   },
                                                   true},
                                         TMarkCase{"MarkedByAnOlderVersion", false,
                                                   [](const std::string& File, const std::string&) {
                                                     // The attribute is set without MarkTestFile, so the
                                                     // attribute alone does not make a test file.
                                                     EXPECT_EQ(setxattr(File.c_str(), Mark, "1", 1, 0), 0);
                                                     return File;
                                                   },
                                                   true}),
                         [](const testing::TestParamInfo<TMarkCase>& Info) { return std::string(Info.param.Name); });

TEST(CheckTestFile, ANewNameNeedsNoConsent) {
  // The temporary folder lives until the end of the full expression, so the name is checked in a
  // folder that exists but has no such file.
  EXPECT_FALSE(CheckTestFile(TTempFolder() / "new.tmp", true, 4096).Foreign);
}

TEST(CheckTestFile, TheSpaceOfTheFileToBeEmptiedCountsAsFree) {
  // Mounting a 1 MiB tmpfs needs root; the test is skipped otherwise.
  TSmallMount Small("size=1m");
  if (!Small.Mounted) GTEST_SKIP() << "needs root to mount a small file system";
  const std::string Old = Small.Dir + "/old.tmp";
  WriteFileBytes(Old, std::string(768 << 10, 't'));
  // 900 KiB are wanted at a name that already holds 768 KiB. Since the file would be emptied
  // first, its space counts as free and nothing more is needed.
  const TTestFileCheck Existing = CheckTestFile(Old, true, 900 << 10);
  EXPECT_GE(Existing.Free, 0);
  EXPECT_EQ(Existing.Needed, 0) << "emptying the old file frees its 768 KiB";
  // A new name gets no such credit: with at most 256 KiB free, Needed is at least 644 KiB, exactly
  // 900 KiB minus Free.
  const TTestFileCheck New = CheckTestFile(Small.Dir + "/new.tmp", true, 900 << 10);
  EXPECT_EQ(New.Needed, (900 << 10) - New.Free);
  EXPECT_GT(New.Needed, 0);
}

// A file the run created, then changed by someone else before the deletion.
struct TDeleteCase {
  const char* Name;
  std::function<void(const std::string&)> Change;
  bool Deleted;
};

TEST(DeleteTestFiles, DeletesAFileOnlyWhileItsNameLeadsToTheFileAsTheRunLeftIt) {
  // Only Unchanged may be deleted. Each other case leaves the name leading to something that is
  // not the run's file as it was left, and that must stay exactly as it was.
  const std::vector<TDeleteCase> Cases = {
      {"Unchanged", [](const std::string&) {}, true},
      {"RemovedByTheUser", [](const std::string& Name) { fs::remove(Name); }, false},
      {"RenamedAwayAndReplaced",
       [](const std::string& Name) {
         fs::rename(Name, Name + ".kept");
         WriteFileBytes(Name, UserBytes('r'));
       },
       false},
      // The file system may give the new file the inode number the deleted one had: the name then leads to
      // the same device and inode, yet the file is the user's.
      {"DeletedAndWrittenAnewByTheUser",
       [](const std::string& Name) {
         // The name now holds a new file even if its device and inode numbers match the deleted
         // one's.
         fs::remove(Name);
         WriteFileBytes(Name, UserBytes('n'));
       },
       false},
      {"ReplacedByAFolder",
       [](const std::string& Name) {
         fs::rename(Name, Name + ".kept");
         fs::create_directory(Name);
       },
       false},
      // The mark stays on the file whatever the user copies into it.
      {"UsersDataCopiedOverIt", [](const std::string& Name) { WriteFileBytes(Name, UserBytes('c')); }, false},
  };
  // Each case gets its own folder, a freshly marked 4-byte file "test" and its own record.
  for (const TDeleteCase& Case : Cases) {
    TTempFolder Temp;
    // Collects any question put. DeleteTestFiles must ask nothing, so Requests must stay empty.
    TScriptedAnswers Answers;
    const std::string Name = Temp / "Test.tmp";
    WriteFileBytes(Name, "test");
    const TTestFile File = MarkAsARunLeftIt(Name);
    Case.Change(Name);
    const std::string Before = Describe(Name);
    DeleteTestFiles({File});
    const std::string After = Describe(Name);
    if (Case.Deleted) {
      EXPECT_EQ(After, "missing") << Case.Name;
    } else {
      EXPECT_TRUE(After == Before)
          << Case.Name << ": DeleteTestFiles deleted what the name leads to now, which is not the run's file";
    }
    // A run file renamed away must survive untouched: deletion goes by the name, and follows no
    // file to its new name.
    if (fs::exists(Name + ".kept")) {
      EXPECT_EQ(Describe(Name + ".kept"), "file:test") << Case.Name;
    }
    // No case may lead DeleteTestFiles to put a question.
    EXPECT_TRUE(Answers.Requests.empty()) << Case.Name;
  }
}

// A run on one form of name. Protected names must hold afterwards what they
// held before, also after DeleteTestFiles of what the run recorded.
class NameTest;
// One row of NameTest. Make builds the situation and gives the typed name; WhileAsked changes
// things while a question is open. The expected start, outcome, recorded file, question and
// explanation are then compared.
struct TNameCase {
  const char* Name;
  TBenchmarkTest Test;
  const char* SizeKiB;
  std::function<std::string(NameTest&)> Make;  // the name as typed; "{F}" and "{M}" are expanded
  // The same answer is given to an overwrite question and to a free-space question.
  bool Answer;                                 // to the question about an existing file or the free space
  std::function<void(NameTest&)> WhileAsked;   // what another program does while the question is open
  TRunStart Start;
  TRunOutcome Outcome;   // when the run went ahead
  const char* Recorded;  // the test file the run took, "" for none
  const char* Asked;     // the name a question named, "" for no question
  bool Explained;        // ErrorText says why
};

void PrintTo(const TNameCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Records what the run reports. Lines hold the panel of the last finished run, Asked holds each
// name a question named, and Used holds each file the run recorded.
class TNameView : public TBenchmarkView {
 public:
  void RunStarted() override { Lines.clear(); }
  void RunFinished(const TBenchmarkResult& Result) override { Lines = PanelLines(Result, TDetails::Without); }
  void SetGaugeMax(std::int64_t) override {}
  void SetGaugePosition(std::int64_t) override {}
  void TestFileUsed(const TTestFile& File) override { Used.push_back(File); }
  bool ConfirmOverwrite(const std::string& FileName) override { return Ask(FileName); }
  bool ConfirmLowSpace(const std::string& FileName, std::int64_t, std::int64_t) override { return Ask(FileName); }

  std::vector<std::string> Lines;
  std::vector<std::string> Asked;
  std::vector<TTestFile> Used;
  bool Answer = false;
  std::function<void()> WhileAsked;

 private:
  // Both kinds of question go through here, so Asked lists them in order and every question gets
  // the same Answer.
  bool Ask(const std::string& FileName) {
    Asked.push_back(FileName);
    // std::exchange empties WhileAsked before it runs, so the change happens on the first question
    // only.
    if (auto Act = std::exchange(WhileAsked, nullptr)) Act();
    return Answer;
  }
};

// Builds each situation in a temporary folder F, and on a small mount at Mounted. Kept holds each
// name whose description must not change.
class NameTest : public testing::TestWithParam<TNameCase> {
 public:
  // "{F}" is expanded first, then "{M}", each once.
  std::string Path(const std::string& Pattern) const {
    std::string Result = Expand(Pattern, F);
    if (const std::size_t At = Result.find("{M}"); At != std::string::npos) Result.replace(At, 3, Mounted);
    return Result;
  }
  // Records what the name holds now, even "missing", so CheckKept can compare it later.
  void Keep(const std::string& Pattern) { Kept.emplace_back(Path(Pattern), Describe(Path(Pattern))); }
  std::string UserFile(const std::string& Pattern, const std::string& Bytes) {
    WriteFileBytes(Path(Pattern), Bytes);
    Keep(Pattern);
    return Path(Pattern);
  }
  // Registered with Watch, so an open that waits on this FIFO is released and reported instead of
  // hanging the test.
  void Fifo(const std::string& Pattern) {
    ASSERT_EQ(mkfifo(Path(Pattern).c_str(), 0600), 0);
    Watch.Add(Path(Pattern));
    Keep(Pattern);
  }
  void Socket(const std::string& Pattern) {
    ASSERT_TRUE(MakeStandIn(Path(Pattern), TStandIn::Socket)) << Path(Pattern);
    Keep(Pattern);
  }
  // The link's target is not kept here; the caller keeps it when it matters.
  void Link(const std::string& Target, const std::string& Pattern) {
    fs::create_symlink(Path(Target), Path(Pattern));
    Keep(Pattern);
  }
  // A link at Pattern in the shared sticky folder "{F}/shared" that a user who
  // exists only in its owner field put there.
  void Planted(const std::string& Target, const std::string& Pattern) {
    // GTEST_SKIP here returns only from this helper, which is why the test checks IsSkipped
    // afterwards.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
    fs::create_directory(Path("{F}/shared"));
    fs::permissions(Path("{F}/shared"), fs::perms::all | fs::perms::sticky_bit);
    Link(Target, Pattern);
    // lchown changes the link's own owner, not its target's, so the link belongs to a user other
    // than the one running the test.
    ASSERT_EQ(lchown(Path(Pattern).c_str(), 64991, 64991), 0);
  }
  // A test file that a run left at Pattern.
  void RunsFile(const std::string& Pattern) {
    // A 4096-byte file, marked exactly as a run leaves it.
    WriteFileBytes(Path(Pattern), std::string(4096, 'r'));
    MarkAsARunLeftIt(Path(Pattern));
  }
  void Here(const std::string& Pattern) { Current = std::make_unique<TCurrentFolder>(Path(Pattern)); }
  // A tmpfs of 1 MiB at "{M}"; read-only after the files are made when ReadOnly.
  void Mount(bool ReadOnly, const std::vector<std::string>& Files = {}) {
    Small = std::make_unique<TSmallMount>("size=1m");
    if (!Small->Mounted) GTEST_SKIP() << "needs root to mount a small file system";
    // Canonical, so the expected names compare equal to resolved ones.
    Mounted = fs::canonical(Small->Dir);
    for (const std::string& File : Files) UserFile(File, UserBytes('m'));
    // The files are written first, since nothing can be written once the mount is read-only.
    if (ReadOnly && !Small->MakeReadOnly()) GTEST_SKIP() << "cannot make the small file system read-only";
  }
  // Moves the user's file at Pattern away, still kept, so its name is free for another.
  void MoveAway(const std::string& Pattern) {
    // The record expects the bytes Victim writes ('v'), so this applies to the file Victim made.
    fs::rename(Path(Pattern), Path(Pattern) + ".moved");
    Kept.emplace_back(Path(Pattern) + ".moved", "file:" + UserBytes('v'));
  }

  // Compares each kept name with its earlier description and reports both as a summary, since the
  // full bytes would swamp the message.
  void CheckKept(const std::string& When) {
    for (const auto& [Name, Then] : Kept) {
      const std::string Now = Describe(Name);
      EXPECT_TRUE(Now == Then) << Name << " changed " << When << ": was " << Summary(Then) << ", now " << Summary(Now);
    }
  }

 protected:
  // dirlink is an absolute link to sub, used by the cases that name a file or folder behind a
  // link.
  void SetUp() override {
    F = fs::canonical(Folder.Path);
    fs::create_directory(F + "/sub");
    // Every case starts from F with sub and dirlink in it.
    fs::create_symlink(F + "/sub", F + "/dirlink");
  }

  TScriptedAnswers Answers;
  TTempFolder Folder;
  std::string F;
  std::string Mounted;
  std::unique_ptr<TSmallMount> Small;
  // Declared after Folder and destroyed before it, so the working folder is restored before the
  // temporary folder goes.
  std::unique_ptr<TCurrentFolder> Current;
  TFifoWatch Watch;
  std::vector<std::pair<std::string, std::string>> Kept;
  TProcess Process;
  TNameView View;
};

TEST_P(NameTest, UsesOnlyATestFileAndLeavesEveryOtherFileAsItWas) {
  const TNameCase& Case = GetParam();
  TBenchmarkSettings Settings;
  Settings.Test = Case.Test;
  Settings.FileName = Path(Case.Make(*this));
  // A skip or fatal failure inside a helper returns only from that helper, so the test stops here
  // itself.
  if (IsSkipped() || HasFatalFailure()) return;
  Settings.FileSizeText = Case.SizeKiB;
  Settings.UnitIndex = 1;
  Settings.BufferSizeText = "4096";
  View.Answer = Case.Answer;
  // Binds the row's action to this fixture, so it can make files while the question is open.
  if (Case.WhileAsked) View.WhileAsked = [&] { Case.WhileAsked(*this); };

  TBenchmarkResult Result;
  const TRunStart Start = RunBenchmark(Process, Settings, View, Result);
  // Checked before the other expectations, since a FIFO open that had to be released could also
  // explain odd results after it.
  EXPECT_FALSE(Watch.Blocked()) << "the open waited for the other end of a FIFO";
  ASSERT_EQ(Start, Case.Start) << Result.ErrorText;
  // The outcome means something only for a run that went ahead.
  if (Start == TRunStart::Ran) {
    EXPECT_EQ(Result.Outcome, Case.Outcome) << Result.ErrorText;
  }
  // A run that moved nothing shows the header and one line that says why.
  EXPECT_EQ(WithoutNotes(View.Lines).size(), Start != TRunStart::Ran ? 0u : MovedNothing(Result) ? 2u : 4u);
  // ErrorText must be non-empty exactly when the row says the run explains itself, with no text
  // for a quiet refusal.
  EXPECT_EQ(!Result.ErrorText.empty(), Case.Explained) << Result.ErrorText;
  // At most one question is expected, naming exactly the row's name after expansion.
  EXPECT_EQ(View.Asked, *Case.Asked ? std::vector<std::string>{Path(Case.Asked)} : std::vector<std::string>{});
  std::vector<std::string> Recorded;
  for (const TTestFile& File : View.Used) Recorded.push_back(File.Path);
  EXPECT_EQ(Recorded, *Case.Recorded ? std::vector<std::string>{Path(Case.Recorded)} : std::vector<std::string>{})
      << "only a file the run created or emptied is the run's to delete";
  // Every recorded file must carry the mark, or DeleteTestFiles could not recognise it later.
  for (const std::string& Name : Recorded) EXPECT_TRUE(HasMark(Name)) << Name << " carries no test-file mark";
  CheckKept("by the run");

  // Deleting what the run recorded must leave every kept name as it was, and remove each recorded
  // file.
  DeleteTestFiles(View.Used);
  CheckKept("by DeleteTestFiles");
  for (const std::string& Name : Recorded) EXPECT_FALSE(fs::exists(Name)) << Name << " was the run's own file";
}

// Short names that keep the rows of the table readable.
constexpr TBenchmarkTest Read = TBenchmarkTest::Read;
constexpr TBenchmarkTest Write = TBenchmarkTest::Write;
constexpr TRunStart Ran = TRunStart::Ran;
constexpr TRunStart Refused = TRunStart::Refused;
constexpr TRunOutcome Done = TRunOutcome::Done;
constexpr TRunOutcome Failed = TRunOutcome::Failed;

// A name with nothing built for it.
std::function<std::string(NameTest&)> Typed(const char* Name) {
  return [Name](NameTest&) { return std::string(Name); };
}

// An existing user's file at "{F}/victim.dat": the question about it gives another program time to swap it.
std::function<std::string(NameTest&)> Victim() {
  // The file is not kept, since consent gives it to the run. The cases that swap it keep the
  // original through MoveAway.
  return [](NameTest& T) {
    WriteFileBytes(T.Path("{F}/victim.dat"), UserBytes('v'));
    return std::string("{F}/victim.dat");
  };
}

// In each row the start, the outcome, the recorded file, the name asked about and the explanation
// are all fixed.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    testing::Values(
        TNameCase{"Absolute", Write, "8", Typed("{F}/new.tmp"), false, nullptr, Ran, Done, "{F}/new.tmp", "", false},
        TNameCase{"RelativeToTheCurrentFolder", Write, "8",
                  [](NameTest& T) {
                    T.Here("{F}");
                    return "new.tmp";
                  },
                  false, nullptr, Ran, Done, "{F}/new.tmp", "", false},
        TNameCase{"RelativeWithDotDot", Write, "8",
                  [](NameTest& T) {
                    T.Here("{F}/sub");
                    return "../new.tmp";
                  },
                  false, nullptr, Ran, Done, "{F}/new.tmp", "", false},
        TNameCase{"AbsoluteWithDotDot", Write, "8", Typed("{F}/sub/../new.tmp"), false, nullptr, Ran, Done,
                  "{F}/new.tmp", "", false},
        TNameCase{"NewNameBehindAFolderLink", Write, "8", Typed("{F}/dirlink/new.tmp"), false, nullptr, Ran, Done,
                  "{F}/sub/new.tmp", "", false},
        TNameCase{"SymlinkToAUsersFile", Write, "8",
                  [](NameTest& T) {
                    T.UserFile("{F}/user.dat", UserBytes('u'));
                    T.Link("{F}/user.dat", "{F}/link");
                    return "{F}/link";
                  },
                  false, nullptr, Refused, Done, "", "{F}/user.dat", false},
        TNameCase{"HardLinkToAUsersFile", Write, "8",
                  [](NameTest& T) {
                    T.UserFile("{F}/user.dat", UserBytes('u'));
                    // A hard link is the same file under a second name, so the question names
                    // "{F}/hard" itself and not user.dat.
                    fs::create_hard_link(T.Path("{F}/user.dat"), T.Path("{F}/hard"));
                    return "{F}/hard";
                  },
                  false, nullptr, Refused, Done, "", "{F}/hard", false},
        TNameCase{"EmptyUsersFile", Write, "8",
                  [](NameTest& T) {
                    // An empty existing file is still the user's: it is asked about and, declined,
                    // left alone.
                    T.UserFile("{F}/empty.dat", "");
                    return "{F}/empty.dat";
                  },
                  false, nullptr, Refused, Done, "", "{F}/empty.dat", false},
        TNameCase{"ReadOfAUsersFileThroughALink", Read, "4",
                  [](NameTest& T) {
                    T.UserFile("{F}/user.dat", UserBytes('u'));
                    T.Link("{F}/user.dat", "{F}/link");
                    return "{F}/link";
                  },
                  false, nullptr, Ran, Done, "", "", false},
        TNameCase{"SymlinkToAFolder", Write, "8", Typed("{F}/dirlink"), false, nullptr, Refused, Done, "", "", true},
        TNameCase{"Folder", Write, "8", Typed("{F}/sub"), false, nullptr, Refused, Done, "", "", true},
        TNameCase{"DevNull", Write, "8",
                  [](NameTest& T) {
                    // Kept, so CheckKept confirms that the name still describes a device.
                    T.Keep("/dev/null");
                    return "/dev/null";
                  },
                  false, nullptr, Refused, Done, "", "", true},
        TNameCase{"ReadOfDevNull", Read, "8", Typed("/dev/null"), false, nullptr, Refused, Done, "", "", true},
        TNameCase{"Fifo", Write, "8",
                  [](NameTest& T) {
                    T.Fifo("{F}/fifo");
                    return "{F}/fifo";
                  },
                  false, nullptr, Refused, Done, "", "", true},
        TNameCase{"ReadOfAFifo", Read, "8",
                  [](NameTest& T) {
                    T.Fifo("{F}/fifo");
                    return "{F}/fifo";
                  },
                  false, nullptr, Refused, Done, "", "", true},
        TNameCase{"Socket", Write, "8",
                  [](NameTest& T) {
                    T.Socket("{F}/socket");
                    return "{F}/socket";
                  },
                  false, nullptr, Refused, Done, "", "", true},
        TNameCase{"ReadOfAProcFile", Read, "4", Typed("/proc/self/status"), false, nullptr, Refused, Done, "", "",
                  true},
        TNameCase{"ProcFile", Write, "4", Typed("/proc/self/comm"), false, nullptr, Refused, Done, "", "", true},
        TNameCase{"NewNameInAProcFolder", Write, "4", Typed("/proc/self/new.tmp"), false, nullptr, Refused, Done, "",
                  "", true},
        TNameCase{"DanglingLink", Write, "8",
                  [](NameTest& T) {
                    // The target is kept as missing, so the run must not create a file through the
                    // dangling link. The run goes ahead, fails and says why, and records nothing.
                    T.Keep("{F}/nowhere.tmp");
                    T.Link("{F}/nowhere.tmp", "{F}/dangling");
                    return "{F}/dangling";
                  },
                  false, nullptr, Ran, Failed, "", "", true},
        // The name resolved once is the one opened, whatever the link says by then.
        TNameCase{"LinkRepointedWhileAsked", Write, "8",
                  [](NameTest& T) {
                    // Only other.dat is kept. The run writes the resolved victim.dat, records it,
                    // and DeleteTestFiles then removes it.
                    WriteFileBytes(T.Path("{F}/victim.dat"), UserBytes('v'));
                    T.UserFile("{F}/other.dat", UserBytes('o'));
                    fs::create_symlink(T.Path("{F}/victim.dat"), T.Path("{F}/link"));
                    return "{F}/link";
                  },
                  true,
                  [](NameTest& T) {
                    // The link is repointed only after the name was resolved, so other.dat must
                    // come through unchanged.
                    fs::remove(T.Path("{F}/link"));
                    fs::create_symlink(T.Path("{F}/other.dat"), T.Path("{F}/link"));
                  },
                  Ran, Done, "{F}/victim.dat", "{F}/victim.dat", false},
        TNameCase{"ReplacedByAnotherFileWhileAsked", Write, "8", Victim(), true,
                  [](NameTest& T) {
                    // The original moves to a kept name, and the new file at the same name must
                    // stay as it was while the run fails.
                    T.MoveAway("{F}/victim.dat");
                    T.UserFile("{F}/victim.dat", UserBytes('o'));
                  },
                  Ran, Failed, "", "{F}/victim.dat", true},
        TNameCase{"ReplacedByAFifoWhileAsked", Write, "8", Victim(), true,
                  [](NameTest& T) {
                    T.MoveAway("{F}/victim.dat");
                    // The FIFO put at the name must not be opened in a way that waits, and must
                    // stay a FIFO.
                    T.Fifo("{F}/victim.dat");
                  },
                  Ran, Failed, "", "{F}/victim.dat", true},
        TNameCase{"ReplacedByALinkToAUsersFileWhileAsked", Write, "8", Victim(), true,
                  [](NameTest& T) {
                    T.MoveAway("{F}/victim.dat");
                    T.UserFile("{F}/other.dat", UserBytes('o'));
                    // The run must not write through the new link into other.dat.
                    T.Link("{F}/other.dat", "{F}/victim.dat");
                  },
                  Ran, Failed, "", "{F}/victim.dat", true},
        TNameCase{"ReplacedByDevNullWhileAsked", Write, "8", Victim(), true,
                  [](NameTest& T) {
                    T.MoveAway("{F}/victim.dat");
                    // A link to /dev/null at the name; the run must fail, and the link must stay.
                    T.Link("/dev/null", "{F}/victim.dat");
                  },
                  Ran, Failed, "", "{F}/victim.dat", true},
        TNameCase{"NewNameLargerThanTheFreeSpaceDeclined", Write, "2048",
                  [](NameTest& T) {
                    T.Mount(false);
                    // 2048 KiB cannot fit the 1 MiB mount, so a space question comes. Declined, it
                    // must leave no file at the name.
                    T.Keep("{M}/new.tmp");
                    return "{M}/new.tmp";
                  },
                  false, nullptr, Refused, Done, "", "{M}/new.tmp", false},
        TNameCase{"FileWrittenAtANewNameWhileAskedAboutSpace", Write, "2048",
                  [](NameTest& T) {
                    // Says yes to the space question. Meanwhile a user's file appears at the name
                    // and must not be taken, so the run fails.
                    T.Mount(false);
                    return "{M}/new.tmp";
                  },
                  true, [](NameTest& T) { T.UserFile("{M}/new.tmp", UserBytes('s')); }, Ran, Failed, "",
                  "{M}/new.tmp", true},
        // An empty file is the user's as much as a full one: the open must not take it for the run's new file.
        TNameCase{"EmptyFileMadeAtANewNameWhileAskedAboutSpace", Write, "2048",
                  [](NameTest& T) {
                    // A new empty file at the name is kept as "file:" with no bytes and must stay
                    // so.
                    T.Mount(false);
                    return "{M}/new.tmp";
                  },
                  true, [](NameTest& T) { T.UserFile("{M}/new.tmp", ""); }, Ran, Failed, "", "{M}/new.tmp", true},
        // Consent (the window's answer, torvane-cli's --force) never leads a write through another user's link.
        TNameCase{"LinkPlantedInASharedFolder", Write, "8",
                  [](NameTest& T) {
                    T.UserFile("{F}/user.dat", UserBytes('u'));
                    // Even with Answer true no question is put: the run refuses and explains.
                    T.Planted("{F}/user.dat", "{F}/shared/Test.tmp");
                    return "{F}/shared/Test.tmp";
                  },
                  true, nullptr, Refused, Done, "", "", true},
        TNameCase{"NewNameBehindALinkPlantedInASharedFolder", Write, "8",
                  [](NameTest& T) {
                    T.Planted("{F}/sub", "{F}/shared/dir");
                    // Kept as missing, so the run must not create the file inside sub through the
                    // planted folder link.
                    T.Keep("{F}/sub/new.tmp");
                    return "{F}/shared/dir/new.tmp";
                  },
                  true, nullptr, Refused, Done, "", "", true},
        TNameCase{"UsersOwnLinkInASharedFolder", Write, "8",
                  [](NameTest& T) {
                    T.UserFile("{F}/user.dat", UserBytes('u'));
                    fs::create_directory(T.Path("{F}/shared"));
                    fs::permissions(T.Path("{F}/shared"), fs::perms::all | fs::perms::sticky_bit);
                    // The same sticky folder, but the link is the user's own. It is treated like
                    // any link to a user's file: asked about its target and, declined, refused.
                    T.Link("{F}/user.dat", "{F}/shared/Test.tmp");
                    return "{F}/shared/Test.tmp";
                  },
                  false, nullptr, Refused, Done, "", "{F}/user.dat", false},
        TNameCase{"TestFileWithAUsersDataCopiedOverIt", Write, "8",
                  [](NameTest& T) {
                    T.RunsFile("{F}/Test.tmp");
                    // The file still carries its mark, yet its new content makes it the user's: it
                    // is asked about and refused.
                    T.UserFile("{F}/Test.tmp", UserBytes('c'));
                    return "{F}/Test.tmp";
                  },
                  false, nullptr, Refused, Done, "", "{F}/Test.tmp", false},
        TNameCase{"TestFileTheRunLeft", Write, "8",
                  [](NameTest& T) {
                    // A file exactly as a run left it is taken without a question and recorded
                    // again.
                    T.RunsFile("{F}/Test.tmp");
                    return "{F}/Test.tmp";
                  },
                  false, nullptr, Ran, Done, "{F}/Test.tmp", "", false},
        // Only the free space is asked about a test file; what the user copies into it meanwhile stays.
        TNameCase{"TestFileChangedWhileAskedAboutSpace", Write, "2048",
                  [](NameTest& T) {
                    T.Mount(false);
                    // The run's own file on the small mount draws only the space question. What
                    // the user copies in while it is open is kept, and the run fails.
                    T.RunsFile("{M}/Test.tmp");
                    return "{M}/Test.tmp";
                  },
                  true, [](NameTest& T) { T.UserFile("{M}/Test.tmp", UserBytes('c')); }, Ran, Failed, "",
                  "{M}/Test.tmp", true},
        TNameCase{"UsersFileThatCannotBeOpened", Write, "8",
                  [](NameTest& T) {
                    // Consent cannot help when the file cannot be opened for writing: the run
                    // fails with a reason, and the user's file is kept.
                    T.Mount(true, {"{M}/user.dat"});
                    return "{M}/user.dat";
                  },
                  true, nullptr, Ran, Failed, "", "{M}/user.dat", true},
        TNameCase{"NewNameThatCannotBeCreated", Write, "8",
                  [](NameTest& T) {
                    T.Mount(true);
                    // Kept as missing. On a read-only mount no question is put, and the run fails
                    // with a reason.
                    T.Keep("{M}/new.tmp");
                    return "{M}/new.tmp";
                  },
                  true, nullptr, Ran, Failed, "", "", true}),
    [](const testing::TestParamInfo<TNameCase>& Info) { return std::string(Info.param.Name); });

// A file on a memory-backed file system measures memory, so no proposal lies
// there; the home folder still comes first.
TEST(TestFileProposals, StorageOnlyWithTheHomeFolderFirst) {
  // A tmpfs is mounted so there is a memory-backed folder that the proposals must pass over.
  TSmallMount Mount;
  if (!Mount.Mounted) GTEST_SKIP() << "cannot mount a tmpfs";
  const std::vector<std::string> Proposals = TestFileProposals();
  ASSERT_FALSE(Proposals.empty());
  EXPECT_EQ(Proposals.front(), os::HomeDir() + "/Test.tmp");
  // The mount's folder never appears, though it exists and can be written.
  EXPECT_EQ(std::count(Proposals.begin(), Proposals.end(), Mount.Dir + "/Test.tmp"), 0);
  for (const std::string& Name : Proposals) {
    // Each proposal lies on storage that is neither memory-backed nor a pseudo file system.
    EXPECT_FALSE(os::FileSystemTraits(Name).MemoryBacked) << Name;
    EXPECT_FALSE(os::PathFacts(FolderOf(Name)).Value().Pseudo) << Name;
  }
}

// The tooltip names the mount, its type, its device and the free space, for a
// file that exists as for a new one and for the folder itself.
TEST(TestFileProposals, TipTellsWhereTheFileWouldLie) {
  TSmallMount Mount;
  if (!Mount.Mounted) GTEST_SKIP() << "cannot mount a tmpfs";
  WriteFileBytes(Mount.Dir + "/Test.tmp", "x");
  // For a tmpfs, both the type and the device read "tmpfs". The free space follows the prefix.
  const std::string Expected = "Mount point: " + Mount.Dir + "\nFile system: tmpfs\nDevice: tmpfs\nFree: ";
  for (const std::string& Name : {Mount.Dir + "/Test.tmp", Mount.Dir + "/new.tmp", Mount.Dir}) {
    const std::string Tip = TestFileProposalTip(Name);
    EXPECT_EQ(Tip.substr(0, Expected.size()), Expected) << Name;
    // The free space holds " / ", and nothing in the tip is quoted.
    EXPECT_NE(Tip.find(" / "), std::string::npos) << Tip;
    EXPECT_EQ(Tip.find('\''), std::string::npos) << Tip;
  }
  // A name in a folder that does not exist, or a bare relative name, gets no tip.
  EXPECT_EQ(TestFileProposalTip(Mount.Dir + "/none/Test.tmp"), "");
  EXPECT_EQ(TestFileProposalTip("Test.tmp"), "");
}

}  // namespace
