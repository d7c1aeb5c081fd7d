/*
 * Checks the file helpers: start-up folder setup, name expansion and shortening, whole-file reads
 * and writes, copying, deleting and renaming, folder listing and dialog filters. InitializeFiles
 * fills globals such as WorkDir, AppTempDir, UserDataDir and the Environment snapshot, which later
 * tests read. Failures that would show a message are caught by a TScriptedAnswers object, which
 * records each request and hands back scripted answers in order. Tests that must change the user
 * or the environment rerun themselves in a child through RunTestInChild; the child takes the
 * InTestChild branch and gets its setup from TORVANE_TEST_* variables.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "FileContent.h"
#include "PrivateFolders.h"
#include "TestSupport.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "platform/uOsTime.h"

namespace {

// Sets an environment variable for the lifetime of the object.
class TScopedEnv {
 public:
  // Name keeps only the pointer, so the text passed must outlive the object; every use here passes
  // a string literal.
  TScopedEnv(const char* Variable, const char* Value) : Name(Variable) {
    // The old value is copied now, because the setenv call below may invalidate the pointer that
    // getenv returned.
    if (const char* Old = getenv(Name)) Previous = Old, HadValue = true;
    setenv(Name, Value, 1);
  }
  // A variable that was set before, even to an empty value, gets that value back; one that was
  // unset is removed again.
  ~TScopedEnv() {
    if (HadValue)
      setenv(Name, Previous.c_str(), 1);
    else
      unsetenv(Name);
  }

 private:
  const char* Name;
  std::string Previous;
  bool HadValue = false;
};

TEST(Files, FoldersOfThePrivateEnvironment) {
  // Every folder expected below hangs off PrivateFolders.Root, so this test relies on the test
  // environment pointing the program there.
  EXPECT_TRUE(InitializeFiles());
  const std::string Root = PrivateFolders.Root.Path + "/";
  const std::string Internal = GetProjectInfo(piInternalName);
  ASSERT_FALSE(Internal.empty());
  EXPECT_EQ(ExeFileName, std::filesystem::canonical("/proc/self/exe").string());
  // rfind('/') + 1 keeps the trailing slash, so WorkDir always ends in "/", like every folder
  // global checked here.
  EXPECT_EQ(WorkDir, ExeFileName.substr(0, ExeFileName.rfind('/') + 1));
  EXPECT_EQ(GraphDir, WorkDir + "Graphics/");
  EXPECT_EQ(WinDir, "/");
  EXPECT_EQ(StartDir, std::filesystem::current_path().string() + "/");
  EXPECT_EQ(TempDir, Root);
  EXPECT_EQ(AppTempDir, Root + "run/" + Internal + "/");
  EXPECT_TRUE(std::filesystem::is_directory(AppTempDir));
  // Only the owner bits may be set; any group or other bit makes permissions() differ from
  // owner_all.
  EXPECT_EQ(std::filesystem::status(AppTempDir).permissions(), std::filesystem::perms::owner_all)
      << "copies of files being edited are for this user's eyes only";
  EXPECT_EQ(AppDataDir, Root + "config/");
  EXPECT_EQ(UserDataDir, AppDataDir + GetProjectInfo(piCompanyName) + "/" + Internal + "/");
  EXPECT_TRUE(std::filesystem::is_directory(UserDataDir));
  // False means this start made the settings folder rather than finding one already there.
  EXPECT_FALSE(UserDataDirExisted);
  EXPECT_EQ(IniFile, UserDataDir + Internal + ".ini");
  EXPECT_EQ(LogFile, UserDataDir + "Log/" + Internal + ".log");
  // Environment holds name and value pairs; TMPDIR must be listed with the root's path and no
  // trailing slash.
  EXPECT_NE(std::find(Environment.begin(), Environment.end(), TStringPair("TMPDIR", PrivateFolders.Root.Path)),
            Environment.end());
}

// The names below a folder, with the kind of each (folder, link, other).
std::vector<std::string> Tree(const std::string& Folder) {
  std::vector<std::string> Names;
  // The iterator does not descend into linked folders, so a planted link shows up as one entry
  // instead of the tree it points to.
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
    // The link test comes first because is_directory follows links, so a link to a folder would
    // otherwise be marked '/'.
    const char Kind = Entry.is_symlink() ? '@' : Entry.is_directory() ? '/' : ' ';
    // Names are cut relative to Folder; with no trailing slash on Folder, each one starts with
    // "/".
    Names.push_back(Entry.path().string().substr(Folder.size()) + Kind);
  }
  // Sorting makes two trees comparable regardless of the order the file system returns entries in.
  std::sort(Names.begin(), Names.end());
  return Names;
}

// The single instance and the copies of files being edited live in a folder no
// other user can make, take or plant links in: the runtime folder when it is
// the user's alone, else one in the user's cache folder, else the settings
// folder. The shared temporary folder is never used, so a folder of the old
// name planted there changes nothing; and a start leaves nothing new behind.
TEST(Files, PrivateTempFolderIsOneNoOtherUserCanTake) {
  const std::string Internal = GetProjectInfo(piInternalName);
  // The child gets the case's root, expected folder and report flag from the variables that
  // Prepare sets below.
  if (InTestChild()) {
    const std::string Root = std::string(std::getenv("TORVANE_TEST_ROOT")) + "/";
    // All four variables point under the case's root, so the chosen folder can only be one of tmp,
    // run, cache or config there.
    for (const auto& [Name, Folder] : {std::pair{"TMPDIR", "tmp"}, std::pair{"XDG_RUNTIME_DIR", "run"},
                                       std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_CONFIG_HOME", "config"}})
      setenv(Name, (Root + Folder).c_str(), 1);
    TScriptedAnswers Answers;
    EXPECT_TRUE(InitializeFiles());
    EXPECT_EQ(AppTempDir, Root + std::getenv("TORVANE_TEST_EXPECTED")) << AppTempDir;
    struct stat Status {};
    ASSERT_EQ(lstat(AppTempDir.c_str(), &Status), 0);
    EXPECT_TRUE(S_ISDIR(Status.st_mode));
    EXPECT_EQ(Status.st_uid, geteuid());
    // The mode is only checked when the program did not fall back to the settings folder.
    if (AppTempDir != UserDataDir) {
      EXPECT_EQ(Status.st_mode & 0777, 0700u);
    }
    // The parent later reads target.txt back; charset 1 writes a UTF-8 byte order mark before the
    // text.
    EXPECT_TRUE(WriteStringToFile(Root + "target.txt", "new", false, 1));
    // Exactly one report is expected in the cases that fall back to the settings folder, and none
    // otherwise.
    EXPECT_EQ(Answers.Requests.size(), std::size_t(std::getenv("TORVANE_TEST_REPORT") ? 1 : 0));
    return;
  }
  const bool Root = geteuid() == 0;
  // A folder that another user made: one of another owner where that can be
  // arranged, else one open to everybody.
  const auto Foreign = [Root](const std::string& Folder) {
    // mkdir's mode is reduced by the umask, so the non-root branch sets 0777 again with chmod.
    ASSERT_EQ(mkdir(Folder.c_str(), 0777), 0);
    // As root the folder is given to user and group id 65534; otherwise it is left writable by
    // everybody.
    ASSERT_EQ(Root ? chown(Folder.c_str(), 65534, 65534) : chmod(Folder.c_str(), 0777), 0);
  };
  const auto Private = [](const std::string& Folder) { ASSERT_EQ(mkdir(Folder.c_str(), 0700), 0); };
  const std::string Program = Internal + "/";
  const std::string Settings = "config/" + GetProjectInfo(piCompanyName) + "/" + Program;
  // Expected is relative to the case's root folder; Report says whether the fallback to the
  // settings folder shows a message.
  const struct {
    const char* Name;
    std::function<void(const TTempFolder&)> Make;
    std::string Expected;
    bool Report;
  } Cases[] = {
      {"RuntimeFolder", [&](const TTempFolder& F) { Private(F / "run"); }, "run/" + Program, false},
      {"RuntimeFolderOpenToOthers",
       [&](const TTempFolder& F) {
         Private(F / "run");
         ASSERT_EQ(chmod((F / "run").c_str(), 0755), 0);
       },
       "cache/" + Program, false},
      {"RuntimeFolderOfAnotherUser", [&](const TTempFolder& F) { Foreign(F / "run"); }, "cache/" + Program, false},
      {"RuntimeFolderALink",
       [&](const TTempFolder& F) {
         Private(F / "elsewhere");
         // The link target is relative, so it resolves to the "elsewhere" folder beside the link.
         ASSERT_EQ(symlink("elsewhere", (F / "run").c_str()), 0);
       },
       "cache/" + Program, false},
      {"NoRuntimeFolder", [](const TTempFolder&) {}, "cache/" + Program, false},
      {"CacheFolderOfAnotherUser", [&](const TTempFolder& F) { Foreign(F / "cache"); }, Settings, true},
      {"ProgramFolderOpenToOthers",
       [&](const TTempFolder& F) {
         Private(F / "run");
         // The runtime folder is fine, but the program's folder inside it already exists and is
         // foreign, so it is not used and the program falls back to settings.
         Foreign(F / ("run/" + Internal));
       },
       Settings, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case gets a fresh folder, so no folder made by one case is seen by the next.
    TTempFolder Folder;
    Private(Folder / "tmp");
    // The name that the shared temporary folder once had, taken by someone else.
    Foreign(Folder / ("tmp/_" + Internal + "-" + std::to_string(geteuid())));
    Case.Make(Folder);
    // Prepare runs in the child before the test body does, so the variables never change this
    // process's environment.
    const auto Prepare = [&] {
      setenv("TORVANE_TEST_ROOT", Folder.Path.c_str(), 1);
      setenv("TORVANE_TEST_EXPECTED", Case.Expected.c_str(), 1);
      if (Case.Report) setenv("TORVANE_TEST_REPORT", "1", 1);
    };
    const std::vector<std::string> TempBefore = Tree(Folder / "tmp");
    // Two starts in a row: the second must find the first start's folders acceptable and make or
    // change nothing.
    ASSERT_EQ(RunTestInChild(Prepare), 0);
    const std::vector<std::string> AfterFirst = Tree(Folder.Path);
    ASSERT_EQ(RunTestInChild(Prepare), 0);
    EXPECT_EQ(Tree(Folder.Path), AfterFirst) << "a second start finds the first one's folders";
    EXPECT_EQ(Tree(Folder / "tmp"), TempBefore) << "nothing is made in the shared temporary folder";
    // The first three bytes are the UTF-8 byte order mark that charset 1 puts before the text.
    EXPECT_EQ(ReadFileBytes(Folder / "target.txt"), "\xEF\xBB\xBFnew");
  }
}

// Without a home folder there is nowhere to keep settings: nothing is made in
// the folder the program started from, and the message says why.
TEST(Files, NoHomeFolderStopsWithAMessage) {
  if (InTestChild()) {
    TScriptedAnswers Answers;
    // With HOME unset by the parent and this variable removed, no source of a settings folder is
    // left.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_FALSE(InitializeFiles());
    // Texts() holds one entry below, so the second call fails without showing the message again.
    EXPECT_FALSE(InitializeFiles()) << "the answer stays";
    EXPECT_TRUE(UserDataDir.empty());
    EXPECT_TRUE(AppTempDir.empty());
    EXPECT_TRUE(IniFile.empty());
    ASSERT_EQ(Answers.Texts().size(), 1u);
    EXPECT_NE(Answers.Texts()[0].find("The home folder is unknown"), std::string::npos) << Answers.Texts()[0];
    // The message names the user id the child switched to.
    EXPECT_NE(Answers.Texts()[0].find("54321"), std::string::npos) << Answers.Texts()[0];
    return;
  }
  if (geteuid() != 0) GTEST_SKIP() << "taking a user id without an entry needs root";
  // Beside this program's private folder, which the other user cannot enter.
  std::string Start = "/tmp/torvane-no-home-XXXXXX";
  ASSERT_NE(mkdtemp(Start.data()), nullptr);
  // Opened to everybody so the child, after dropping to user 54321, can still enter it and make
  // its test folders.
  ASSERT_EQ(chmod(Start.c_str(), 0777), 0);
  const int Code = RunTestInChild([&] {
    unsetenv("HOME");
    // The new program's own private folders for its tests go there too.
    setenv("TMPDIR", Start.c_str(), 1);
    // The group is changed first; once the user id is dropped the process may no longer change its
    // group. Exit code 3 makes the failure visible in Code.
    if (chdir(Start.c_str()) != 0 || setresgid(54321, 54321, 54321) != 0 || setresuid(54321, 54321, 54321) != 0)
      _exit(3);
  });
  EXPECT_EQ(Code, 0);
  std::vector<std::string> Made;
  for (const auto& Entry : std::filesystem::directory_iterator(Start))
    if (Entry.path().filename().string().rfind("torvane-test-", 0) != 0) Made.push_back(Entry.path());
  // The message after << is built only when the check fails, so front() is only reached when Made
  // is not empty.
  EXPECT_TRUE(Made.empty()) << "made in the folder it started from: " << Made.front();
  std::filesystem::remove_all(Start);
}

TEST(Files, ExpandVars) {
  TScopedEnv Set("TORVANE_TEST_VAR", "1");
  TScopedEnv Empty("TORVANE_TEST_EMPTY", "");
  // An unknown or empty variable leaves its %NAME% text as written; a lone or doubled % is copied
  // unchanged.
  const struct {
    const char* Text;
    const char* Expected;
  } Cases[] = {
      {"a%TORVANE_TEST_VAR%b", "a1b"},
      {"%TORVANE_TEST_VAR%%TORVANE_TEST_VAR%", "11"},
      // The closing "%" of an unknown name may open the next one.
      {"%TORVANE_UNSET%TORVANE_TEST_VAR%", "%TORVANE_UNSET1"},
      {"%TORVANE_TEST_EMPTY%", "%TORVANE_TEST_EMPTY%"},
      {"50%", "50%"},
      {"%%", "%%"},
      {"", ""},
  };
  // For the unknown name, "%TORVANE_UNSET" is kept and its closing % starts "%TORVANE_TEST_VAR%",
  // which becomes "1", giving "%TORVANE_UNSET1".
  for (const auto& Case : Cases) EXPECT_EQ(ExpandVars(Case.Text), Case.Expected) << Case.Text;
}

TEST(Files, ExpandDir) {
  // Called for WorkDir, which prefixes every relative result below.
  InitializeFiles();
  TScopedEnv Home("HOME", "/home/tester/");
  TScopedEnv Data("TORVANE_TEST_DATA", "/srv/data");
  TScopedEnv Relative("TORVANE_TEST_SUB", "sub");
  // "~" becomes HOME with exactly one slash before the rest, while "~other" is treated as a plain
  // relative name; a variable that expands to a relative path still gets WorkDir in front.
  const struct {
    std::string Name;
    std::string Expected;
  } Cases[] = {
      {"", WorkDir},
      {"data.txt", WorkDir + "data.txt"},
      {"Graphics/Images/", WorkDir + "Graphics/Images/"},
      {"/etc/passwd", "/etc/passwd"},
      {"~", "/home/tester/"},
      {"~/notes.txt", "/home/tester/notes.txt"},
      {"~other/x", WorkDir + "~other/x"},
      {"%TORVANE_TEST_DATA%/run.log", "/srv/data/run.log"},
      {"%TORVANE_TEST_SUB%/run.log", WorkDir + "sub/run.log"},
      {"%TORVANE_UNSET%/x", WorkDir + "%TORVANE_UNSET%/x"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(ExpandDir(Case.Name), Case.Expected) << Case.Name;
}

TEST(Files, CorrectDir) {
  const struct {
    std::string Dir;
    std::string Expected;
    bool Result;
  } Cases[] = {{"", "", false}, {"a", "a/", true}, {"a/", "a/", true}, {"/", "/", true}};
  for (const auto& Case : Cases) {
    std::string Dir = Case.Dir;
    EXPECT_EQ(CorrectDir(Dir), Case.Result) << Case.Dir;
    EXPECT_EQ(Dir, Case.Expected);
  }
}

TEST(Files, DeleteFileExRemovesAReadOnlyFile) {
  TTempFolder Folder;
  const std::string Name = Folder / "readonly.txt";
  WriteFileBytes(Name, "x");
  ASSERT_EQ(chmod(Name.c_str(), 0444), 0);
  TScriptedAnswers Answers;
  // Removing a file depends on its folder's permissions, not its own, so the read-only file goes
  // without a question.
  EXPECT_TRUE(DeleteFileEx(Name));
  EXPECT_FALSE(std::filesystem::exists(Name));
  EXPECT_TRUE(Answers.Requests.empty());
}

TEST(Files, DeleteFileExReportsWithoutAQuestion) {
  TTempFolder Folder;
  TScriptedAnswers Answers;
  EXPECT_FALSE(DeleteFileEx(Folder / "missing.txt"));
  ASSERT_EQ(Answers.Requests.size(), 1u);
  // A missing file is only reported; no Retry is offered, and Args carries the file's name.
  EXPECT_FALSE(Answers.Requests[0].RetryQuestion);
  EXPECT_EQ(Answers.Requests[0].Args, std::vector<std::string>{Folder / "missing.txt"});
}

TEST(Files, CopyFileEx) {
  TTempFolder Folder;
  const std::string Source = Folder / "source.bin";
  const std::string Dest = Folder / "dest.bin";
  std::string Content(1 << 20, '\0');
  // Multiplying by 7 spreads byte values across the megabyte, so a block written in the wrong
  // place would change the content.
  for (std::size_t i = 0; i < Content.size(); ++i) Content[i] = static_cast<char>(i * 7);
  WriteFileBytes(Source, Content);
  WriteFileBytes(Dest, "older and read-only");
  ASSERT_EQ(chmod(Dest.c_str(), 0444), 0);

  TScriptedAnswers Answers;
  // With the third argument false, the read-only Dest is replaced and no question is asked.
  EXPECT_TRUE(CopyFileEx(Source, Dest, false));
  EXPECT_EQ(ReadFileBytes(Dest), Content);
  EXPECT_TRUE(Answers.Requests.empty());

  // Refused: Retry asks again, Ignore gives up and leaves Dest alone.
  WriteFileBytes(Dest, "kept");
  // Answers are used in order: Retry makes a second attempt, and Ignore ends the call with false.
  Answers.Answers = {dbRetry, dbIgnore};
  // With the third argument true, the existing Dest makes open fail with EEXIST.
  EXPECT_FALSE(CopyFileEx(Source, Dest, true));
  EXPECT_EQ(ReadFileBytes(Dest), "kept");
  ASSERT_EQ(Answers.Requests.size(), 2u);
  EXPECT_TRUE(Answers.Requests[0].RetryQuestion);
  // The message names the call that failed.
  EXPECT_EQ(Answers.Texts()[0], ErrorCodeToStr(EEXIST) + " (open)\nDuring copying file \n" + Source + "\nto\n" + Dest);
}

TEST(Files, CreateDirEx) {
  TTempFolder Folder;
  const std::string Deep = Folder / "a/b/c/";
  TScriptedAnswers Answers;
  // Makes every missing level, from a to c, in one call.
  EXPECT_TRUE(CreateDirEx(Deep));
  EXPECT_TRUE(std::filesystem::is_directory(Deep));
  // CreateDir on a folder that already exists still returns true.
  EXPECT_TRUE(CreateDir(Deep));
  EXPECT_FALSE(CreateDir(""));
  EXPECT_TRUE(Answers.Requests.empty());

  WriteFileBytes(Folder / "file", "x");
  // A file stands where a folder is needed; the report names the first level that cannot be a
  // folder, with a trailing slash.
  EXPECT_FALSE(CreateDirEx(Folder / "file/sub/"));
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_EQ(Answers.Requests[0].Args, std::vector<std::string>{Folder / "file/"});
}

// The data folders beside the program win; an installed program finds them in share/.
TEST(Files, ProgramDataDir) {
  // The folders below are made under a fresh root; the program's folder is always bin/.
  const struct {
    const char* Name;
    std::vector<std::string> Folders;
    std::string Expected;
  } Cases[] = {
      {"BuildTree", {"bin/Graphics"}, "bin/"},
      {"Installed", {"bin", "share/torvane/Languages"}, "share/torvane/"},
      {"BesideWinsOverShare", {"bin/Sounds", "share/torvane"}, "bin/"},
      {"NeitherKeepsTheProgramsFolder", {"bin", "share/other"}, "bin/"},
  };
  // The share/torvane cases depend on this internal name.
  ASSERT_EQ(GetProjectInfo(piInternalName), "Torvane");
  for (const auto& Case : Cases) {
    TTempFolder Root;
    for (const std::string& Folder : Case.Folders) std::filesystem::create_directories(Root / Folder);
    EXPECT_EQ(ProgramDataDir(Root / "bin/"), Root / Case.Expected) << Case.Name;
  }
}

TEST(Files, ExistenceTests) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "file.txt", "x");
  EXPECT_TRUE(FileExistsEx(Folder / "file.txt"));
  EXPECT_FALSE(DirectoryExistsEx(Folder / "file.txt"));
  EXPECT_TRUE(DirectoryExistsEx(Folder.Path));
  EXPECT_FALSE(FileExistsEx(Folder.Path));
  EXPECT_FALSE(FileExistsEx(Folder / "none.txt"));
  // An empty name counts as an existing folder.
  EXPECT_TRUE(DirectoryExistsEx(""));
}

TEST(Files, GetFileSize64) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "sized.bin", std::string(12345, 'x'));
  const int Handle = open((Folder / "sized.bin").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Handle, 0);
  EXPECT_EQ(GetFileSize64(Handle), 12345);
  close(Handle);

  TScriptedAnswers Answers;
  // A bad handle gives -1 and one report naming fstat with the EBADF text.
  EXPECT_EQ(GetFileSize64(-1), -1);
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_EQ(Answers.Requests[0].Text, ErrorCodeToStr(EBADF) + " (fstat)");
}

TEST(Files, ShortDirIsUndoneByExpandDir) {
  InitializeFiles();
  TScopedEnv Home("TORVANE_TEST_HOME", "/srv/ann");
  // "/srv/anna" only starts with the variable's value as text; the shown result stays unshortened
  // because the match does not end at a folder boundary.
  const std::vector<std::string> Names = {WorkDir + "data/a.txt", "/srv/ann/notes.txt", "/srv/anna/notes.txt",
                                          "/elsewhere/x"};
  const std::vector<std::string> Short = {"data/a.txt", "%TORVANE_TEST_HOME%/notes.txt", "/srv/anna/notes.txt",
                                          "/elsewhere/x"};
  // The snapshot was taken at start-up; this variable joins it for the test only.
  Environment.emplace_back("TORVANE_TEST_HOME", "/srv/ann");
  for (std::size_t i = 0; i < Names.size(); ++i) {
    EXPECT_EQ(ShortDir(Names[i]), Short[i]);
    EXPECT_EQ(ExpandDir(ShortDir(Names[i])), Names[i]);
  }
  // Expectations do not stop the test, so the extra entry is always removed here.
  Environment.pop_back();
}

TEST(Files, NameOperations) {
  // Only the last extension of the file part goes; dots in folder names are ignored.
  EXPECT_EQ(DelFileExt("/a.b/c.tar.gz"), "/a.b/c.tar");
  EXPECT_EQ(DelFileExt("/a.b/c"), "/a.b/c");
  const struct {
    std::string Dir;
    bool Result;
    std::string Parent;
  } Parents[] = {{"/a/b/", true, "/a/"}, {"/a/b", true, "/a/"}, {"/a/", true, "/"},
                 {"/", false, "/"},      {"a/b/", true, "a/"},  {"a", false, "a"}};
  for (const auto& Case : Parents) {
    std::string Dir = Case.Dir;
    EXPECT_EQ(ParentDir(Dir), Case.Result) << Case.Dir;
    EXPECT_EQ(Dir, Case.Parent) << Case.Dir;
  }
  // The second argument caps the count of parts, quotes keep spaces inside one part, and an
  // unclosed quote runs to the end.
  EXPECT_EQ(SplitCommandLine("  \"/opt/my app/torvane\" -Log=Debug  x", 5),
            (std::vector<std::string>{"/opt/my app/torvane", "-Log=Debug", "x"}));
  EXPECT_EQ(SplitCommandLine("a b c", 2), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitCommandLine("\"open", 1), (std::vector<std::string>{"open"}));
}

TEST(Files, FolderAndFileParts) {
  const struct {
    std::string Name, Folder, File;
  } Cases[] = {{"/a/b.txt", "/a/", "b.txt"}, {"b.txt", "", "b.txt"},
               {"/a/", "/a/", ""},           {"/", "/", ""},
               {"a/b/c", "a/b/", "c"},       {"", "", ""}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(FolderOf(Case.Name), Case.Folder) << Case.Name;
    EXPECT_EQ(FilePartOf(Case.Name), Case.File) << Case.Name;
    // Folder and file parts always join back to the exact name, so nothing is lost or added.
    EXPECT_EQ(FolderOf(Case.Name) + FilePartOf(Case.Name), Case.Name) << Case.Name;
  }
}

// Settings and old logs come with any line ends, and mixed.
TEST(Files, TextLines) {
  const struct {
    std::string Text;
    std::vector<std::string> Lines;
  } Cases[] = {{"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
               {"a\r\n", {"a"}},
               {"a\n\n\r\nb", {"a", "b"}},
               {"a\r\r\nb", {"a", "b"}},
               {"\r\n\r\n", {}},
               {"", {}}};
  // Each of \r\n, \r and \n ends a line, and empty lines are dropped, so "a\r\r\nb" gives only "a"
  // and "b".
  for (const auto& Case : Cases) EXPECT_EQ(TextLines(Case.Text), Case.Lines) << Case.Text;
}

TEST(Files, LongFileNameAndSameFileName) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "a.txt", "a");
  const std::string Real = std::filesystem::canonical(Folder / "a.txt").string();
  // The "/./" step is resolved against the real file, giving the same name as
  // std::filesystem::canonical.
  EXPECT_EQ(LongFileName(Folder.Path + "/./a.txt"), Real);
  // A name that cannot be resolved comes back unchanged.
  EXPECT_EQ(LongFileName("/no/such/file"), "/no/such/file");
  // The doubled slash does not make the names differ.
  EXPECT_TRUE(SameFileName(Folder.Path + "//a.txt", Folder / "a.txt"));
  EXPECT_FALSE(SameFileName(Folder / "a.txt", Folder / "b.txt"));
}

TEST(Files, WriteStringToFileLeavesAnUnchangedFileUntouched) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.txt";
  ASSERT_TRUE(WriteStringToFile(Name, "same", false, 1));
  EXPECT_EQ(ReadFileBytes(Name), "\xEF\xBB\xBFsame");
  // The write time is moved an hour back so that any rewrite would be seen.
  const auto Old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(Name, Old);
  // Content identical to the file's leaves it unwritten, so the old time stays.
  EXPECT_TRUE(WriteStringToFile(Name, "same", false, 1));
  EXPECT_EQ(std::filesystem::last_write_time(Name), Old);
  // Appending adds after the existing text without a second byte order mark.
  EXPECT_TRUE(WriteStringToFile(Name, "+", true, 1));
  EXPECT_EQ(ReadFileBytes(Name), "\xEF\xBB\xBFsame+");
  std::string Text;
  ASSERT_TRUE(ReadStringFromFile(Name, Text));
  // Reading drops the byte order mark.
  EXPECT_EQ(Text, "same+");
  TScriptedAnswers Answers;
  // Charset 7 is refused with a message, and the file keeps its content.
  EXPECT_FALSE(WriteStringToFile(Name, "x", false, 7));
  EXPECT_EQ(Answers.Texts(), std::vector<std::string>{"Unsupported charset."});
  EXPECT_EQ(ReadFileBytes(Name), "\xEF\xBB\xBFsame+");
}

TEST(Files, WholeFileReadsAndWrites) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.bin";
  // The final zero byte shows that lengths are kept, not cut at the first zero.
  const std::string Data = std::string(300000, 'd') + std::string(1, '\0');
  ASSERT_TRUE(WriteBlockToFile(Name, Data.data(), Data.size()));
  std::string Read;
  ASSERT_TRUE(ReadBlockFromFile(Name, Read));
  EXPECT_EQ(Read, Data);
  EXPECT_TRUE(SameFileContent(Name, Data));
  EXPECT_FALSE(SameFileContent(Name, Data + "x"));
  // A missing file never matches, not even empty content.
  EXPECT_FALSE(SameFileContent(Folder / "none", ""));
  // The bytes are a UTF-16 little-endian byte order mark followed by "hi".
  WriteFileBytes(Name, std::string("\xFF\xFEh\0i\0", 6));
  std::u16string Wide;
  ASSERT_TRUE(ReadWideStringFromFile(Name, Wide));
  EXPECT_EQ(Wide, u"hi");
}

TEST(Files, RenameFileExReplacesAndAsksOnFailure) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "a", "new");
  WriteFileBytes(Folder / "b", "old");
  // An existing target is replaced.
  ASSERT_TRUE(RenameFileEx(Folder / "a", Folder / "b"));
  EXPECT_EQ(ReadFileBytes(Folder / "b"), "new");
  // Every question gets Ignore, so the failed rename of the missing source asks once.
  TScriptedAnswers Answers(dbIgnore);
  EXPECT_FALSE(RenameFileEx(Folder / "a", Folder / "c"));
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_EQ(Answers.Requests[0].Buttons, DlgButtonSet({dbRetry, dbIgnore}));
}

TEST(Files, FileTimes) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "a", "a");
  const auto Then = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(Folder / "a", Then);
  TFileTime LastWrite = 0;
  ASSERT_TRUE(GetFileModified(Folder / "a", LastWrite));
  // 48 hours is 2 days in the day-based date time value; 0.01 of a day allows about 14 minutes of
  // slack.
  EXPECT_NEAR(FileTimeToDateTime(LastWrite), os::LocalDateTimeNow() - 2, 0.01);
  TScriptedAnswers Answers;
  EXPECT_FALSE(GetFileModified(Folder / "none", LastWrite));
  // A failed read sets the time to 0.
  EXPECT_EQ(LastWrite, 0);
  EXPECT_EQ(Answers.Requests.size(), 1u);
}

TEST(Files, ReadDir) {
  TTempFolder Folder;
  std::filesystem::create_directories(Folder / "b/inner");
  for (const char* Name : {"c.TXT", "a.txt", "d.log", ".hidden", "b/x.txt", "b/inner/y.txt"})
    WriteFileBytes(Folder / Name, "");
  // Judging by the calls, the second argument asks for sorting, the third for subfolders' content
  // and the fourth for folder entries; the extension list matches "TXT" too, and ".hidden" never
  // appears.
  std::vector<std::string> Deep = ReadDir(Folder.Path, true, true, true, true, {"txt"});
  ASSERT_EQ(Deep.size(), 6u);
  // The entries of the folder itself in order; a subfolder's content right after it, unsorted.
  EXPECT_EQ(Deep[0], "a.txt");
  EXPECT_EQ(Deep[1], "b/");
  EXPECT_EQ(Deep[5], "c.TXT");
  // Only the subfolder's three entries are sorted here, since they come back in no set order.
  std::sort(Deep.begin() + 2, Deep.begin() + 5);
  EXPECT_EQ(std::vector<std::string>(Deep.begin() + 2, Deep.begin() + 5),
            (std::vector<std::string>{"b/inner/", "b/inner/y.txt", "b/x.txt"}));
  const std::vector<std::string> Sorted = ReadDir(Folder.Path, true, false, true, true);
  EXPECT_EQ(Sorted, (std::vector<std::string>{"a.txt", "b/", "c.TXT", "d.log"}));
  // Without sorting or folder entries, only matching files from every level are listed, so the
  // test sorts them itself.
  std::vector<std::string> Unsorted = ReadDir(Folder.Path, false, true, false, true, {"txt"});
  std::sort(Unsorted.begin(), Unsorted.end());
  EXPECT_EQ(Unsorted, (std::vector<std::string>{"a.txt", "b/inner/y.txt", "b/x.txt", "c.TXT"}));
  TScriptedAnswers Answers;
  // A missing folder gives an empty list and one report.
  EXPECT_TRUE(ReadDir(Folder / "none", true, false, true, true).empty());
  EXPECT_EQ(Answers.Requests.size(), 1u);
}

TEST(Files, Filters) {
  EXPECT_EQ(AllFilesFilter(), "All Files (*.*)|*.*");
  EXPECT_EQ(WaveFilesFilter(), "Sound Wave (*.wav)|*.wav");
  // A leading "*." in a given extension is not doubled.
  EXPECT_EQ(FilterEntry("Pictures", {"png", "*.jpg"}), "Pictures (*.png;*.jpg)|*.png;*.jpg");
  // MakeFilter puts an entry for all the given extensions first and ends with "|"; the one with
  // all files has no trailing "|".
  EXPECT_EQ(MakeFilter({"csv", "txt"}, {"Table", "Text"}),
            "Any (csv, txt)|*.csv;*.txt|Table (*.csv)|*.csv|Text (*.txt)|*.txt|");
  EXPECT_EQ(MakeFilterWithAllFiles({"csv"}, {"Table"}), "Table (*.csv)|*.csv|All Files (*.*)|*.*");
}

}  // namespace
