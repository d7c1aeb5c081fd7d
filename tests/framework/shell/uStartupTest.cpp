/*
 * Checks the desktop entries and links the startup code writes for autostart, the start menu, the
 * desktop and quick launch by reading each entry back. LaunchedArguments splits an Exec value the
 * way the launcher does, and EntryKey pulls one key out of an entry. The Startup fixture points
 * HOME at a private folder and unsets the XDG variables, so every place falls back to its default,
 * and it swaps ExeFileName for a path outside any build folder. TearDown puts back the saved
 * variables and the program path. When desktop-file-validate is installed, each written entry must
 * also pass it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FileContent.h"
#include "TestSupport.h"
#include "framework/files/PrivateFolders.h"
#include "framework/files/uFiles.h"
#include "framework/shell/uStartup.h"

namespace {

namespace fs = std::filesystem;

// The launcher's reading of an Exec value: the string escapes first, then the
// arguments with their double quotes and backslashes, then "%%".
std::vector<std::string> LaunchedArguments(const std::string& Value) {
  // First pass, the string escapes: \n, \t, \r and \s become control characters or a blank, and
  // any other escaped character stands for itself, so "\\\\" becomes "\\". A backslash that is the
  // last character is kept as it is.
  std::string Line;
  for (std::size_t i = 0; i < Value.size(); ++i) {
    if (Value[i] != '\\' || i + 1 == Value.size()) {
      Line += Value[i];
      continue;
    }
    const char Next = Value[++i];
    Line += Next == 'n' ? '\n' : Next == 't' ? '\t' : Next == 'r' ? '\r' : Next == 's' ? ' ' : Next;
  }
  // Second pass: blanks outside quotes split arguments, and a run of blanks adds nothing. Started
  // lets a bare "" yield an empty argument. Inside quotes a backslash takes the next character
  // literally, and "%%" becomes "%" anywhere.
  std::vector<std::string> Arguments;
  std::string Current;
  bool InQuotes = false, Started = false;
  for (std::size_t i = 0; i < Line.size(); ++i) {
    const char c = Line[i];
    if (InQuotes && c == '\\' && i + 1 < Line.size()) {
      Current += Line[++i];
    } else if (c == '"') {
      InQuotes = !InQuotes;
      Started = true;
    } else if (c == ' ' && !InQuotes) {
      if (Started) Arguments.push_back(Current);
      Current.clear();
      Started = false;
    } else if (c == '%' && i + 1 < Line.size() && Line[i + 1] == '%') {
      Current += Line[++i];
      Started = true;
    } else {
      Current += c;
      Started = true;
    }
  }
  if (Started) Arguments.push_back(Current);
  return Arguments;
}

// The newline before Key ties the match to the start of a line, so "Exec" cannot match inside
// "TryExec=". It returns "(none)" when the key is absent, so a comparison fails visibly. On a last
// line without a newline, find gives npos and substr takes the rest of the text.
std::string EntryKey(const std::string& Text, const std::string& Key) {
  const std::string Prefix = "\n" + Key + "=";
  const std::size_t At = Text.find(Prefix);
  if (At == std::string::npos) return "(none)";
  const std::size_t Start = At + Prefix.size();
  return Text.substr(Start, Text.find('\n', Start) - Start);
}

std::string Slurp(const std::string& Name) { return ReadFileBytes(Name); }

// Without desktop-file-utils the entries are still written; only this check is left out.
bool ValidatorPresent() { return std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0; }

// The validator's standard error is merged into the pipe, and a valid entry must give exit status
// 0 and no output at all. The check is skipped when the validator is missing.
void ExpectValidEntry(const std::string& Name) {
  if (!ValidatorPresent()) return;
  const std::string Command = "desktop-file-validate '" + Name + "' 2>&1";
  FILE* Pipe = popen(Command.c_str(), "r");
  ASSERT_NE(Pipe, nullptr);
  std::string Output;
  char Buffer[512];
  while (fgets(Buffer, sizeof Buffer, Pipe)) Output += Buffer;
  EXPECT_EQ(pclose(Pipe), 0) << Output;
  EXPECT_EQ(Output, "") << Name;
}

// The targets carry quotes, dollar signs, backticks, backslashes, percent signs, shell operators,
// a tab and a newline. Each must come back as one unchanged argument. "\"two words\" $HOME" must
// yield two arguments, with $HOME kept literally.
TEST(StartupEntry, CommandLinesReadBackAsWritten) {
  const struct {
    std::string Target;
    std::string Arguments;
    std::vector<std::string> Expected;
  } Cases[] = {
      {"/opt/torvane/torvane", "", {"/opt/torvane/torvane"}},
      {"/home/a b/torvane", "-Minimized", {"/home/a b/torvane", "-Minimized"}},
      {"/x/\"q\"$`\\y/t", "", {"/x/\"q\"$`\\y/t"}},
      {"/x/100%/t", "-Log 50%", {"/x/100%/t", "-Log", "50%"}},
      {"/x/it's;(a)|b&c*?#~<>/t", "\"two words\" $HOME", {"/x/it's;(a)|b&c*?#~<>/t", "two words", "$HOME"}},
      {"/x/tab\there\nline/t", "", {"/x/tab\there\nline/t"}},
  };
  for (const auto& Case : Cases) {
    const TShellLink Link{"Torvane", Case.Target, Case.Arguments, "/x/", "", "torvane", ""};
    const std::string Text = DesktopEntryText(Link);
    EXPECT_EQ(LaunchedArguments(EntryKey(Text, "Exec")), Case.Expected) << Text;
  }
  // The program is always quoted, a plain argument is not; a backslash is four in the file.
  EXPECT_EQ(DesktopEntryCommand("/a/t", "-Minimized"), "\"/a/t\" -Minimized");
  // The C++ literal is the file text "/a\\\\b/t", with four backslashes. The string pass halves
  // them to two, and the quoted-argument pass halves those to one, giving /a\b/t.
  EXPECT_EQ(EntryKey(DesktopEntryText({"T", "/a\\b/t", "", "", "", "", ""}), "Exec"), "\"/a\\\\\\\\b/t\"");
}

// A private home with no XDG variables, so every place falls back to its default,
// and a program installed outside any build folder (the test program itself lies in one).
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application's own folders first, from the private settings folder, never in the private home.
    InitializeFiles();
    // std::exchange keeps the built program's path for TearDown and installs one under the private
    // home's opt/bin.
    BuiltProgram = std::exchange(ExeFileName, HomeFolder.Path + "/opt/bin/torvane");
    // An unset variable is saved as empty, so TearDown unsets it. A variable that was set but
    // empty also comes back unset.
    Saved = {
        {"HOME", Env("HOME")}, {"XDG_CONFIG_HOME", Env("XDG_CONFIG_HOME")}, {"XDG_DATA_HOME", Env("XDG_DATA_HOME")}};
    setenv("HOME", HomeFolder.Path.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
  }
  void TearDown() override {
    ExeFileName = BuiltProgram;
    for (const auto& [Name, Value] : Saved)
      if (Value.empty())
        unsetenv(Name.c_str());
      else
        setenv(Name.c_str(), Value.c_str(), 1);
  }
  static std::string Env(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value ? Value : "";
  }
  std::string Home(const std::string& Name) const { return HomeFolder / Name; }
  // lstat reports a link's own mode rather than its target's, and the mask keeps the permission
  // and special bits. A missing file gives -1.
  static int Mode(const std::string& Name) {
    struct stat Status {};
    return lstat(Name.c_str(), &Status) == 0 ? int(Status.st_mode & 07777) : -1;
  }

  TTempFolder HomeFolder;
  std::vector<std::pair<std::string, std::string>> Saved;
  std::string BuiltProgram;
};

// A program in a build folder, or below one, gets no entry: nothing is written.
TEST_F(Startup, AProgramInABuildFolderGetsNoEntries) {
  // The CMakeCache.txt marks build as a build folder. Both a program directly in it and one below
  // it are refused. Each case deletes what it made, so the next one starts without entries.
  const struct {
    const char* Name;
    std::string Program;
    bool Refused;
  } Cases[] = {
      {"BesideTheCache", "build/torvane", true},
      {"BelowTheBuildFolder", "build/bench/torvane", true},
      {"Installed", "opt/bin/torvane", false},
  };
  fs::create_directories(Home("build/bench"));
  WriteFileBytes(Home("build/CMakeCache.txt"), "CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\n");
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ExeFileName = Home(Case.Program);
    // The reason is empty exactly when entries are allowed, and the message is shown when the
    // expectation fails.
    EXPECT_EQ(EntriesUnavailableReason().empty(), !Case.Refused) << EntriesUnavailableReason();
    EXPECT_EQ(ManageShortcut(spStartMenu, saCreate), !Case.Refused);
    EXPECT_EQ(ManageShortcut(spQuickLaunch, saCreate), !Case.Refused);
    EXPECT_EQ(RegisterStartup(), !Case.Refused);
    EXPECT_EQ(fs::exists(ShortcutFileName(spStartMenu)), !Case.Refused);
    EXPECT_EQ(fs::is_symlink(ShortcutFileName(spQuickLaunch)), !Case.Refused);
    EXPECT_EQ(IsStartupRegistered(), !Case.Refused);
    ManageShortcut(spStartMenu, saDelete);
    ManageShortcut(spQuickLaunch, saDelete);
    UnregisterStartup();
  }
}

// With XDG_CONFIG_HOME unset, the autostart entry lives under HOME/.config. Unregistering when
// nothing is registered reports false.
TEST_F(Startup, RegistrationWritesAnAutostartEntryAndRemovesIt) {
  const std::string Entry = Home(".config/autostart/Torvane.desktop");
  EXPECT_EQ(StartupFileName(), Entry);
  EXPECT_FALSE(IsStartupRegistered());
  EXPECT_FALSE(UnregisterStartup());
  // The autostart folder and its parents are created.
  ASSERT_TRUE(RegisterStartup());
  EXPECT_TRUE(IsStartupRegistered());
  const std::string Text = Slurp(Entry);
  // Without arguments the entry starts the program with -Minimized, and its Path key is WorkDir.
  EXPECT_EQ(LaunchedArguments(EntryKey(Text, "Exec")), (std::vector<std::string>{ExeFileName, "-Minimized"}));
  EXPECT_EQ(EntryKey(Text, "Path"), WorkDir);
  ExpectValidEntry(Entry);
  // A second registration replaces the entry in one step, leaving nothing beside it.
  ASSERT_TRUE(RegisterStartup("-Log 2"));
  EXPECT_EQ(LaunchedArguments(EntryKey(Slurp(Entry), "Exec")), (std::vector<std::string>{ExeFileName, "-Log", "2"}));
  // Exactly one file in the autostart folder: no temporary or backup file is left from the
  // replacement.
  EXPECT_EQ(std::distance(fs::directory_iterator(Home(".config/autostart")), fs::directory_iterator()), 1);
  EXPECT_TRUE(UnregisterStartup());
  EXPECT_FALSE(IsStartupRegistered());
  EXPECT_FALSE(UnregisterStartup());
}

// No answer is scripted, and no message request may be made. A failed registration only returns
// false, unlike a failed start-menu shortcut.
TEST_F(Startup, RegistrationFailsSilently) {
  // A file where the settings folder should be: nothing can be created under it.
  WriteFileBytes(Home(".config"), "not a folder");
  TScriptedAnswers Script;
  EXPECT_FALSE(RegisterStartup());
  EXPECT_FALSE(IsStartupRegistered());
  EXPECT_TRUE(Script.Requests.empty());
}

// Both XDG variables are honoured when absolute. The quick-launch link stays under .local/bin
// whatever XDG_DATA_HOME says.
TEST_F(Startup, FollowsXdgFolders) {
  setenv("XDG_CONFIG_HOME", Home("conf").c_str(), 1);
  setenv("XDG_DATA_HOME", Home("data").c_str(), 1);
  EXPECT_EQ(StartupFileName(), Home("conf/autostart/Torvane.desktop"));
  EXPECT_EQ(ShortcutFileName(spStartMenu), Home("data/applications/Torvane.desktop"));
  // A relative XDG folder is invalid and ignored.
  setenv("XDG_DATA_HOME", "data", 1);
  EXPECT_EQ(ShortcutFileName(spStartMenu), Home(".local/share/applications/Torvane.desktop"));
  EXPECT_EQ(ShortcutFileName(spQuickLaunch), Home(".local/bin/torvane"));
}

// The file is removed before each case, so cases do not leak into each other. A $HOME prefix is
// expanded and an absolute path is taken as it is. $HOME alone, a relative path or a missing
// XDG_DESKTOP_DIR all fall back to Desktop.
TEST_F(Startup, DesktopFolderFromUserDirs) {
  const struct {
    const char* Name;
    std::string UserDirs;  // empty: no user-dirs.dirs
    std::string Expected;
  } Cases[] = {
      {"NoFile", "", "Desktop/"},
      {"InHome", "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
       "Schreibtisch/"},
      {"Absolute", "XDG_DESKTOP_DIR=\"" + HomeFolder.Path + "/elsewhere/desk\"\n", "elsewhere/desk/"},
      {"HomeItselfMeansNone", "XDG_DESKTOP_DIR=\"$HOME/\"\n", "Desktop/"},
      {"Relative", "XDG_DESKTOP_DIR=\"desk\"\n", "Desktop/"},
      {"NotSet", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "Desktop/"},
  };
  for (const auto& Case : Cases) {
    fs::remove(Home(".config/user-dirs.dirs"));
    if (!Case.UserDirs.empty()) {
      fs::create_directories(Home(".config"));
      WriteFileBytes(Home(".config/user-dirs.dirs"), Case.UserDirs);
    }
    EXPECT_EQ(ShortcutFileName(spDesktop), Home(Case.Expected + "Torvane.desktop")) << Case.Name;
  }
}

// The start-menu entry is 0644 and the desktop entry is 0755. Mode -2 marks quick launch, which is
// a symbolic link to ExeFileName rather than an entry. A second create must leave only one file in
// the folder.
TEST_F(Startup, ShortcutsAreCreatedTestedAndDeleted) {
  const struct {
    TShortcutPlace Place;
    std::string File;
    int Mode;
  } Cases[] = {
      {spStartMenu, ".local/share/applications/Torvane.desktop", 0644},
      {spDesktop, "Desktop/Torvane.desktop", 0755},
      {spQuickLaunch, ".local/bin/torvane", -2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.File);
    const std::string Name = Home(Case.File);
    EXPECT_EQ(ShortcutFileName(Case.Place), Name);
    EXPECT_FALSE(ManageShortcut(Case.Place, saTest));
    EXPECT_FALSE(ManageShortcut(Case.Place, saDelete));
    ASSERT_TRUE(ManageShortcut(Case.Place, saCreate));
    EXPECT_TRUE(ManageShortcut(Case.Place, saTest));
    // Creating again replaces what is there.
    ASSERT_TRUE(ManageShortcut(Case.Place, saCreate));
    if (Case.Mode == -2) {
      EXPECT_EQ(fs::read_symlink(Name).string(), ExeFileName);
    } else {
      EXPECT_EQ(Mode(Name), Case.Mode);
      const std::string Text = Slurp(Name);
      EXPECT_EQ(LaunchedArguments(EntryKey(Text, "Exec")), std::vector<std::string>{ExeFileName});
      EXPECT_EQ(EntryKey(Text, "Name"), "Torvane");
      ExpectValidEntry(Name);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(Name).parent_path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(ManageShortcut(Case.Place, saDelete));
    EXPECT_FALSE(ManageShortcut(Case.Place, saTest));
  }
}

// A regular file named like the link counts as present for saTest, but it is neither deleted nor
// overwritten, and both calls report false.
TEST_F(Startup, QuickLaunchLeavesTheUsersOwnFile) {
  fs::create_directories(Home(".local/bin"));
  WriteFileBytes(Home(".local/bin/torvane"), "#!/bin/sh\n");
  EXPECT_TRUE(ManageShortcut(spQuickLaunch, saTest));
  EXPECT_FALSE(ManageShortcut(spQuickLaunch, saDelete));
  EXPECT_FALSE(ManageShortcut(spQuickLaunch, saCreate));
  EXPECT_EQ(Slurp(Home(".local/bin/torvane")), "#!/bin/sh\n");
  EXPECT_FALSE(fs::is_symlink(Home(".local/bin/torvane")));
}

// Unlike registration, a start-menu shortcut that cannot be made raises a message, answered here
// with dbOK.
TEST_F(Startup, FolderThatCannotBeCreatedIsReported) {
  WriteFileBytes(Home(".local"), "not a folder");
  TScriptedAnswers Script(dbOK);
  EXPECT_FALSE(ManageShortcut(spStartMenu, saCreate));
  EXPECT_FALSE(Script.Requests.empty());
  EXPECT_FALSE(ManageShortcut(spStartMenu, saTest));
}

// CreateShellLink writes to any given name. The target mixes quotes, a blank, a percent sign, a
// dollar sign and a backslash, and must still read back as one argument.
TEST_F(Startup, AwkwardProgramPathMakesAValidEntry) {
  const std::string Name = Home("applications/Awkward.desktop");
  const std::string Target = HomeFolder.Path + "/my \"tools\" 100% $x\\y/torvane";
  ASSERT_TRUE(CreateShellLink(Name, {"Torvane", Target, "-Minimized", "/w d/", "I/O speed", "torvane", "System;"}));
  EXPECT_EQ(LaunchedArguments(EntryKey(Slurp(Name), "Exec")), (std::vector<std::string>{Target, "-Minimized"}));
  ExpectValidEntry(Name);
}

}  // namespace
