/*
 * Checks TDIniFile, the settings table kept for one file. Each test builds it on a name inside its
 * own TTempFolder, acts on it, and then looks at what reached the disk, either by reading the
 * bytes or by loading a second TDIniFile. TScriptedAnswers collects every dialog the code raises:
 * counting its Requests shows how often a failure or an outside change was reported, and its
 * queued answers choose what a question returns. Due saves run through TimerTick, outside changes
 * are found by CheckWatchedFiles, and destroying the object saves whatever changed. Tests that
 * fork real processes kill a saver or race two of them, and show that the file on disk always
 * holds one save's content, whole.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FileContent.h"
#include "PrivateFolders.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "framework/files/uDIniFile.h"
#include "framework/numbers/uInputFormat.h"

namespace {

// Every save starts the file with this three-byte UTF-8 mark, so every expected file content below
// begins with it.
const std::string kBom = "\xEF\xBB\xBF";

TEST(DIniFile, FileFormatKeepsWhatItDoesNotUnderstand) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  // The content holds several traps: a key above any header, a header missing its closing bracket
  // (it is read as Options), a comment line, a line without '=', the same section twice, a lone CR
  // used as a line end, and a last line with no line end.
  WriteFileBytes(Name,
                 "k=before any section\r\n[Options\r\na = b\r\n; comment\r\nnovalue\r\n\r\n[Options]\r\nsecond=2\r\n"
                 "[Other]\rcr=1\nlf=2\r\nlf=3");
  TDIniFile Ini(Name);
  // Neither key nor value is trimmed: the line is split at its first '=', so the key is "a " and
  // the value is " b".
  EXPECT_EQ(Ini.ReadString("Options", "a ", "?"), " b");
  // The line above the first header belongs to no section, and it is absent from the saved bytes
  // below.
  EXPECT_EQ(Ini.ReadString("Options", "k", "?"), "?");
  // A line without '=' reads as a key with an empty value; the save writes it back with '='
  // appended, just as it does for "; comment".
  EXPECT_EQ(Ini.ReadString("Options", "novalue", "?"), "");
  // Lookups see only the first of repeated sections and keys.
  EXPECT_EQ(Ini.ReadString("Options", "second", "?"), "?");
  // The lone CR ended the "[Other]" line, so cr and both lf lines are keys of Other.
  EXPECT_EQ(Ini.ReadString("Other", "lf", "?"), "2");
  ASSERT_TRUE(Ini.Save());
  // The save writes a blank line before each header and CRLF after every line, drops the input's
  // own blank line, and keeps both Options sections and both lf keys in their order.
  EXPECT_EQ(ReadFileBytes(Name), kBom +
                                     "\r\n[Options]\r\na = b\r\n; comment=\r\nnovalue=\r\n\r\n[Options]\r\nsecond=2\r\n"
                                     "\r\n[Other]\r\ncr=1\r\nlf=2\r\nlf=3\r\n");
}

TEST(DIniFile, NumbersBooleansAndDefaults) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  WriteFileBytes(Name,
                 "[S]\nyes=yes\nempty=\ngrouped=1,024\nabc=abc\nsigns= \t-+-5x\nneg=-12\nwrap=4294967297\n"
                 "big=9223372036854775808\none=1\n");
  TDIniFile Ini(Name);
  // Each row gives the expected ReadInteger, ReadInt64 and ReadBool results, with 7 and true as
  // defaults. Text that is present but not a number gives 0 and false; only an empty or missing
  // value gives the default. "1,024" skips the grouping comma. " \t-+-5x" skips the blanks, the
  // two minus signs cancel, and the x ends the number. 4294967297 is 2^32+1, so 32 bits keep 1.
  // 2^63 wraps to INT64_MIN in 64 bits, and its low 32 bits are 0.
  const struct {
    const char* Key;
    std::int32_t Integer;
    std::int64_t Int64;
    bool Boolean;
  } Cases[] = {
      {"yes", 0, 0, false},        {"empty", 7, 7, true}, {"missing", 7, 7, true}, {"grouped", 1024, 1024, true},
      {"abc", 0, 0, false},        {"signs", 5, 5, true}, {"neg", -12, -12, true}, {"wrap", 1, 4294967297, true},
      {"big", 0, INT64_MIN, true}, {"one", 1, 1, true}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(Ini.ReadInteger("S", Case.Key, 7), Case.Integer) << Case.Key;
    EXPECT_EQ(Ini.ReadInt64("S", Case.Key, 7), Case.Int64) << Case.Key;
    EXPECT_EQ(Ini.ReadBool("S", Case.Key, true), Case.Boolean) << Case.Key;
  }
  // Unlike the integer reads, a float read of non-numeric text throws EConvertError instead of
  // giving 0.
  EXPECT_THROW(Ini.ReadFloat("S", "abc", 1), EConvertError);
  EXPECT_EQ(Ini.ReadFloat("S", "empty", 2.5L), 2.5L);
  // A missing date-time key gives 0, not the default; only an empty value returns the default 3.
  EXPECT_EQ(Ini.ReadDateTime("S", "missing", 3), 0);
  EXPECT_EQ(Ini.ReadDateTime("S", "empty", 3), 3);
}

// Writes one value through each typed RW call with Save true, compares the table's text, and then
// reads the values back with Save false.
TEST(DIniFile, TypedValuesRoundTrip) {
  TTempFolder Folder;
  TDIniFile Ini(Folder / "a.ini");
  bool Flag = true;
  std::uint8_t ByteFlag = 1, Enum = 2;
  std::uint32_t Cardinal = 4294967295u;
  // -(2^53+1) has no exact double, so the written "-9007199254740993" shows that 64-bit integers
  // are not passed through a double.
  std::int64_t Big = -9007199254740993;
  // Time is a day count with the time of day as its fraction. It is written as a date and a time
  // to the millisecond, while a zero time is written as an empty value.
  double Real = 1.5, Time = 45356.29732690972, NoTime = 0;
  // In the expected text, tab, backslash, the escape byte and newline get backslash escapes, while
  // the NUL and the 0xFF byte are written as they are.
  std::string Escaped = std::string("a\tb\\c\x1b\n") + std::string(1, '\0') + "\xff";
  const std::vector<std::string> States = {"wsNormal", "wsMinimized", "wsMaximized"};
  Ini.RWBoolean("S", "Flag", true, Flag);
  Ini.RWByteBool("S", "ByteFlag", true, ByteFlag);
  Ini.RWCardinal("S", "Cardinal", true, Cardinal);
  Ini.RWInt64("S", "Big", true, Big);
  Ini.RWDouble("S", "Real", true, Real);
  Ini.RWDateTime("S", "Time", true, Time);
  Ini.RWDateTime("S", "NoTime", true, NoTime);
  Ini.RWEscapedString("S", "Escaped", true, Escaped);
  // RWEnum writes the name found at index Enum, here the third one.
  Ini.RWEnum("S", "WindowState", States, true, Enum);
  const std::vector<TStringPair> Expected = {
      {"Flag", "1"},
      {"ByteFlag", "1"},
      {"Cardinal", "4294967295"},
      {"Big", "-9007199254740993"},
      {"Real", "1.5"},
      {"Time", "2024-03-05 07:08:09.045"},
      {"NoTime", ""},
      {"Escaped", std::string("a\\tb\\\\c\\e\\n") + std::string(1, '\0') + "\xff"},
      {"WindowState", "wsMaximized"}};
  // All nine writes went to the one section S in call order, which the vector comparison checks.
  ASSERT_EQ(Ini.GetSections().size(), 1u);
  EXPECT_EQ(Ini.GetSections()[0].Keys, Expected);

  bool ReadFlag = false;
  std::uint8_t ReadByteFlag = 0, ReadEnum = 0;
  std::uint32_t ReadCardinal = 0;
  double ReadTime = 0;
  std::string ReadEscaped;
  Ini.RWBoolean("S", "Flag", false, ReadFlag);
  Ini.RWByteBool("S", "ByteFlag", false, ReadByteFlag);
  Ini.RWCardinal("S", "Cardinal", false, ReadCardinal);
  Ini.RWDateTime("S", "Time", false, ReadTime);
  Ini.RWEscapedString("S", "Escaped", false, ReadEscaped);
  Ini.RWEnum("S", "WindowState", States, false, ReadEnum);
  EXPECT_TRUE(ReadFlag);
  // A byte boolean written as 1 comes back as 0xFF: true reads as all bits set.
  EXPECT_EQ(ReadByteFlag, 0xFF);
  EXPECT_EQ(ReadCardinal, Cardinal);
  // The text keeps only milliseconds, and 1e-8 of a day is under one millisecond, so this
  // tolerance absorbs just that rounding.
  EXPECT_NEAR(ReadTime, Time, 1e-8);
  EXPECT_EQ(ReadEscaped, Escaped);
  EXPECT_EQ(ReadEnum, 2);
}

// When reading, RWEnum takes a number as the index, skipping the grouping comma, so "1,0" gives
// 10. A name not in the list, or a missing key, leaves the value at its earlier 2.
TEST(DIniFile, EnumerationsAndEscapesRead) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  WriteFileBytes(Name, "[S]\nnumber=1\ngrouped=1,0\nunknown=wsHuge\n");
  TDIniFile Ini(Name);
  const std::vector<std::string> States = {"wsNormal", "wsMinimized", "wsMaximized"};
  const struct {
    const char* Key;
    std::uint8_t Expected;
  } Enums[] = {{"number", 1}, {"grouped", 10}, {"unknown", 2}, {"missing", 2}};
  for (const auto& Case : Enums) {
    std::uint8_t Value = 2;
    Ini.RWEnum("S", Case.Key, States, false, Value);
    EXPECT_EQ(Value, Case.Expected) << Case.Key;
  }
  // \x takes at most two hex digits, so the 2 after \x4a stays a plain character. \101 and \0 are
  // octal bytes, an unknown escape letter stands for itself, \E and \e both give the escape byte,
  // and a trailing lone backslash stays.
  const struct {
    std::string Text, Expected;
  } Escapes[] = {{"\\x41\\x4a2", "AJ2"}, {"\\101\\0", std::string("A") + '\0'},
                 {"\\u0141", "A"},       {"\\q\\'\\\"\\?", "q'\"?"},
                 {"\\E\\e", "\x1b\x1b"}, {"end\\", "end\\"}};
  for (const auto& Case : Escapes) EXPECT_EQ(UnescapeString(Case.Text), Case.Expected) << Case.Text;
}

// The control-type prefix is matched regardless of case, as comboboxXB shows. CheckBox1 and
// Track_12 lose their trailing number but keep the type name, while Memo alone gives an empty key.
TEST(DIniFile, ControlKeys) {
  const struct {
    const char* Name;
    const char* Key;
  } Cases[] = {{"ComboBoxFileName", "FileName"},
               {"ButtonWriteThrough", "WriteThrough"},
               {"CheckBox1", "CheckBox"},
               {"DButtonSound", "Sound"},
               {"comboboxXB", "XB"},
               {"Edit_2", "_2"},
               {"Track_12", "Track"},
               {"Memo", ""},
               {"Gauge", "Gauge"}};
  for (const auto& Case : Cases) EXPECT_EQ(ControlKey(Case.Name), Case.Key) << Case.Name;
}

// RegisterRW calls the handler once with Save false, so Level takes the file's 3 at once.
// RW(false) empties the table and reads again, which undoes the unsaved 4. UnregisterRW calls the
// handler with Save true, writing 5, and after that RW(true) no longer reaches it.
TEST(DIniFile, HandlersReadWhenRegisteredWriteWhenUnregistered) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  WriteFileBytes(Name, "[Options]\nLevel=3\n");
  TDIniFile Ini(Name);
  std::int32_t Level = 0;
  std::vector<bool> Calls;
  const TRWOptions Handler{&Level, [&](bool Save) {
                             Calls.push_back(Save);
                             Ini.RWInteger("Options", "Level", Save, Level);
                           }};
  Ini.RegisterRW(Handler);
  EXPECT_EQ(Level, 3);
  Level = 4;
  Ini.RW(false);  // reloads: the table is emptied and the handler reads the file again
  EXPECT_EQ(Level, 3);
  Level = 5;
  Ini.UnregisterRW(Handler);
  Ini.RW(true);  // no longer registered
  EXPECT_EQ(Calls, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Ini.ReadInteger("Options", "Level", 0), 5);
  // A registration without a function calls nothing, so the call count stays at three.
  Ini.RegisterRW({&Level, nullptr});
  EXPECT_EQ(Calls.size(), 3u);
}

// Loading marks the table saved; a change made as the very first access must survive it.
TEST(DIniFile, ChangeMadeAsTheFirstAccessIsSavedAtDestruction) {
  // Old is the content the existing-file cases start from; each case's change must reach the disk
  // through the destructor alone, without any Save call.
  const std::string Old = "[Options]\r\nOld=1\r\n";
  const struct {
    const char* Name;
    bool Existing;
    std::function<void(TDIniFile&)> Change;
    std::string Key, Expected;
  } Cases[] = {
      {"NewFile", false,
       [](TDIniFile& Ini) {
         std::string V = "first";
         Ini.RWString("Options", "Choice", true, V);
       },
       "Choice", "first"},
      {"ExistingFile", true, [](TDIniFile& Ini) { Ini.WriteInteger("Options", "Choice", 7); }, "Choice", "7"},
      {"DeletedKey", true, [](TDIniFile& Ini) { Ini.DeleteKey("Options", "Old"); }, "Old", "none"},
      {"EmptiedSection", true, [](TDIniFile& Ini) { Ini.EmptySection("Options"); }, "Old", "none"},
  };
  // A fresh folder for each case keeps a case from seeing the file the previous one wrote.
  for (const auto& Case : Cases) {
    TTempFolder Folder;
    const std::string Name = Folder / "a.ini";
    if (Case.Existing) WriteFileBytes(Name, Old);
    {
      TDIniFile Ini(Name);
      Case.Change(Ini);
    }
    // The inner scope has ended, so the first object's destructor has saved before this second
    // object loads the file.
    TDIniFile Again(Name);
    EXPECT_EQ(Again.ReadString("Options", Case.Key, "none"), Case.Expected) << Case.Name;
  }
}

TEST(DIniFile, UnchangedPeriodicSaveWritesNothing) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  TDIniFile Ini(Name);
  std::string Choice = "x";
  Ini.RegisterRW({&Choice, [&](bool Save) { Ini.RWString("Options", "Choice", Save, Choice); }});
  // The first tick finds the handler's value new and writes the file.
  Ini.TimerTick();
  EXPECT_EQ(ReadFileBytes(Name), kBom + "\r\n[Options]\r\nChoice=x\r\n");
  // After AgeFile, a rewrite by the next tick would leave a different write time, which the
  // comparison below would catch.
  AgeFile(Name);
  const auto Before = std::filesystem::last_write_time(Name);
  // Nothing changed since the last save, so this tick must leave the file alone.
  Ini.TimerTick();
  EXPECT_EQ(std::filesystem::last_write_time(Name), Before);
  Choice = "y";
  Ini.TimerTick();
  EXPECT_EQ(ReadFileBytes(Name), kBom + "\r\n[Options]\r\nChoice=y\r\n");
}

// While the file is as last saved, CheckWatchedFiles asks nothing. After an outside write it asks
// once, even when checked twice. Yes reloads the file, so the handler reads "outside"; No and
// NoToAll keep "mine".
TEST(DIniFile, OutsideChangeAsksOnceToReload) {
  const struct {
    const char* Name;
    TDlgButton Answer;
    std::string Expected;
  } Cases[] = {{"Yes", dbYes, "outside"}, {"No", dbNo, "mine"}, {"NoToAll", dbNoToAll, "mine"}};
  for (const auto& Case : Cases) {
    TTempFolder Folder;
    const std::string Name = Folder / "a.ini";
    TDIniFile Ini(Name);
    std::string Choice = "mine";
    Ini.RegisterRW({&Choice, [&](bool Save) { Ini.RWString("Options", "Choice", Save, Choice); }});
    Ini.TimerTick();
    TScriptedAnswers Answers;
    CheckWatchedFiles();
    EXPECT_TRUE(Answers.Requests.empty()) << Case.Name;
    // Aging the file first makes the outside write's time differ from the time the save left.
    AgeFile(Name);
    WriteFileBytes(Name, "[Options]\r\nChoice=outside\r\n");
    Answers.Answers.push_back(Case.Answer);
    CheckWatchedFiles();
    CheckWatchedFiles();
    ASSERT_EQ(Answers.Requests.size(), 1u) << Case.Name;
    EXPECT_EQ(Answers.Requests[0].Level, mlConfirmation);
    EXPECT_EQ(Answers.Requests[0].Buttons, DlgButtonSet({dbYes, dbYesToAll, dbNo, dbNoToAll}));
    // 19 is the length of "\nhas been modified ", so only the file name and that phrase at the
    // start of the text are compared.
    EXPECT_EQ(Answers.Requests[0].Text.substr(0, Name.size() + 19), Name + "\nhas been modified ");
    EXPECT_EQ(Choice, Case.Expected) << Case.Name;
  }
}

// Each content must load and save with no report at all, and the key written while it was open
// must survive. The fixed seed 5 makes the 10 MiB of random bytes the same on every run.
TEST(DIniFile, BadContentLoadsWithoutReportAndIsKept) {
  std::mt19937 Random(5);
  std::string Junk(10 * 1024 * 1024, '\0');
  for (char& c : Junk) c = char(Random());
  const struct {
    const char* Name;
    std::string Content;
  } Cases[] = {{"Malformed", "=\n[\n]]\n[[x]\n==\n\r\r\n[S]\nk"},
               {"Nul", std::string("[S]\na=1") + '\0' + "2\n"},
               {"Junk", Junk}};
  for (const auto& Case : Cases) {
    TTempFolder Folder;
    const std::string Name = Folder / "a.ini";
    WriteFileBytes(Name, Case.Content);
    TScriptedAnswers Answers;
    {
      TDIniFile Ini(Name);
      Ini.ReadInteger("S", "a", 0);
      Ini.WriteString("Mine", "Key", "kept");
    }
    TDIniFile Again(Name);
    EXPECT_EQ(Again.ReadString("Mine", "Key", ""), "kept") << Case.Name;
    EXPECT_TRUE(Answers.Requests.empty()) << Case.Name;
    // The NUL inside a value is written back byte for byte, not cut off there.
    if (std::string(Case.Name) == "Nul") {
      EXPECT_NE(ReadFileBytes(Name).find(std::string("a=1") + '\0' + "2"), std::string::npos) << Case.Name;
    }
  }
}

// The file's folder does not exist, so the first tick's save fails and is reported. The second
// tick adds no report, the value stays readable from memory, and no file appears.
TEST(DIniFile, MissingFolderReportsAndKeepsWorking) {
  TTempFolder Folder;
  const std::string Name = Folder / "gone/a.ini";
  TScriptedAnswers Answers;
  TDIniFile Ini(Name);
  Ini.WriteString("Options", "Choice", "x");
  Ini.TimerTick();
  const std::size_t Reports = Answers.Requests.size();
  EXPECT_GE(Reports, 1u);
  Ini.TimerTick();
  // Reported once: later periodic saves wait for the final one.
  EXPECT_EQ(Answers.Requests.size(), Reports);
  EXPECT_EQ(Ini.ReadString("Options", "Choice", ""), "x");
  EXPECT_FALSE(std::filesystem::exists(Name));
}

// A small file system of its own, mounted while the test runs; needs root.
class TSmallFileSystem {
 public:
  // Mounting needs root; without it Mounted stays false and the test that uses it skips.
  explicit TSmallFileSystem(const char* Options) : Dir(Folder.Path + "/mnt") {
    std::filesystem::create_directory(Dir);
    Mounted = geteuid() == 0 && mount("tmpfs", Dir.c_str(), "tmpfs", 0, Options) == 0;
  }
  ~TSmallFileSystem() {
    // MNT_DETACH unmounts even while something still holds the mount open.
    if (Mounted) umount2(Dir.c_str(), MNT_DETACH);
  }
  // Remounts the same tmpfs read-only; the result is true when the kernel accepted it.
  bool ReadOnly() { return mount(nullptr, Dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0; }

  TTempFolder Folder;
  std::string Dir;
  bool Mounted = false;
};

TEST(DIniFile, FullOrReadOnlyFileSystemKeepsTheOldFile) {
  // In the full case a filler file grows by 4096-byte blocks until a write fails; in the other
  // case the mount is made read-only. Either way the 100000-byte value cannot be written: Save
  // returns false, the value stays in memory, at least one report is made, and the old bytes
  // remain.
  for (bool Full : {true, false}) {
    TSmallFileSystem Small("size=64k");
    // GTEST_SKIP returns from the whole test, so neither case runs without root.
    if (!Small.Mounted) GTEST_SKIP() << "needs root to mount a small file system";
    const std::string Name = Small.Dir + "/a.ini";
    const std::string Old = kBom + "\r\n[Options]\r\nChoice=old\r\n";
    WriteFileBytes(Name, Old);
    if (Full) {
      std::ofstream Filler(Small.Dir + "/filler", std::ios::binary);
      const std::string Block(4096, 'f');
      while (Filler.write(Block.data(), std::streamsize(Block.size()))) {
      }
    } else {
      ASSERT_TRUE(Small.ReadOnly());
    }
    TScriptedAnswers Answers;
    {
      TDIniFile Ini(Name);
      Ini.WriteString("Options", "Choice", std::string(100000, 'n'));
      EXPECT_FALSE(Ini.Save());
      EXPECT_EQ(Ini.ReadString("Options", "Choice", "").size(), 100000u);
    }
    EXPECT_FALSE(Answers.Requests.empty());
    EXPECT_EQ(ReadFileBytes(Name), Old) << (Full ? "full" : "read-only");
  }
}

// Each save's content: a generation, padding made of its last digit, an end mark.
bool SaveGeneration(TDIniFile& Ini, int Generation) {
  // Eight pads of 30000 bytes make a save of about 240 KB, large enough for a kill to land inside
  // it. Each pad repeats the generation's last digit, so a mix of two generations shows as a wrong
  // pad, and the End section, created after Data, is missing from a cut file.
  Ini.WriteInteger("Data", "Gen", Generation);
  for (int i = 0; i < 8; ++i)
    Ini.WriteString("Data", "Pad" + std::to_string(i), std::string(30000, char('0' + Generation % 10)));
  Ini.WriteString("End", "ok", "1");
  return Ini.Save();
}

// The file is one generation's content, whole.
bool WholeGeneration(const std::string& Name) {
  TScriptedAnswers Answers;
  TDIniFile Ini(Name);
  // -1 marks a missing Gen.
  const std::int32_t Generation = Ini.ReadInteger("Data", "Gen", -1);
  if (Generation < 0 || Ini.ReadString("End", "ok", "") != "1") return false;
  for (int i = 0; i < 8; ++i)
    if (Ini.ReadString("Data", "Pad" + std::to_string(i), "") != std::string(30000, char('0' + Generation % 10)))
      return false;
  // A load that raised any report also counts as not whole.
  return Answers.Requests.empty();
}

TEST(DIniFile, KilledWhileSavingLeavesTheOldOrTheNewFileWhole) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  {
    TDIniFile Ini(Name);
    // Generation 0 gives every round a whole file to start from.
    SaveGeneration(Ini, 0);
  }
  std::mt19937 Random(7);
  for (int Round = 0; Round < 60; ++Round) {
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      TScriptedAnswers Answers;
      TDIniFile Ini(Name);
      // The child saves forever and ends only by the kill, so it never reaches the parent's code
      // below.
      for (int Generation = 1;; ++Generation) SaveGeneration(Ini, Generation);
    }
    // A wait of 0 to 20 ms, drawn from the fixed seed 7, puts the kill at a different point of a
    // save in each of the 60 rounds.
    usleep(useconds_t(Random() % 20000));
    kill(Child, SIGKILL);
    waitpid(Child, nullptr, 0);
    ASSERT_TRUE(WholeGeneration(Name)) << "round " << Round;
  }
}

// Two processes (two windows, or the window and torvane-cli) save one settings
// file again and again while a third reads it: every save succeeds and the
// reader only ever finds one save's content, whole.
TEST(DIniFile, ProcessesSavingAtOnceLeaveOneSaveWhole) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  {
    TDIniFile Ini(Name);
    ASSERT_TRUE(SaveGeneration(Ini, 0));
  }
  std::vector<pid_t> Writers;
  // The two writers take the odd and the even generations below 120, so their contents differ;
  // each exits with 0 only when every save succeeded and nothing was reported.
  for (int First : {1, 2}) {
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      TScriptedAnswers Answers;
      TDIniFile Ini(Name);
      bool Saved = true;
      // The save stands before &&, so every generation is still saved after an earlier failure.
      for (int Generation = First; Generation < 120; Generation += 2) Saved = SaveGeneration(Ini, Generation) && Saved;
      _exit(Saved && Answers.Requests.empty() ? 0 : 1);
    }
    Writers.push_back(Child);
  }
  int Reads = 0;
  int Torn = 0;
  // The parent keeps reading until both writers have ended, polling with WNOHANG after each read;
  // a reaped writer is set to 0 so it is not waited for again.
  for (std::size_t Running = Writers.size(); Running > 0; ++Reads) {
    if (!WholeGeneration(Name)) ++Torn;
    for (pid_t& Writer : Writers) {
      int Status = 0;
      if (Writer <= 0 || waitpid(Writer, &Status, WNOHANG) != Writer) continue;
      EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "a writer's save failed";
      Writer = 0;
      --Running;
    }
  }
  EXPECT_EQ(Torn, 0) << "of " << Reads << " reads";
  EXPECT_TRUE(WholeGeneration(Name));
}

// Whatever stands in the settings file's place, loading and saving end at
// once. A file behind a link is saved through the link; the null device
// quietly keeps nothing; anything else is reported once and left as it is.
TEST(DIniFile, WhatStandsInTheFilesPlaceIsSavedThroughOrRefusedWithoutWaiting) {
  // Each StandInCases entry gives a kind of thing to put at the file's name, and a Refusal text
  // that is empty when the save should succeed. Save's result and the report texts are checked
  // against it, and for a file link the linked file must hold the new content.
  const THangGuard Guard;
  const std::string Old = kBom + "\r\n[Options]\r\nChoice=old\r\n";
  for (const TStandInCase& Case : StandInCases) {
    TTempFolder Folder;
    const std::string Name = Folder / "a.ini";
    ASSERT_TRUE(MakeStandIn(Name, Case.Kind, Old)) << Case.Name;
    TScriptedAnswers Answers;
    {
      TDIniFile Ini(Name);
      Ini.WriteString("Options", "Choice", "new");
      EXPECT_EQ(Ini.Save(), !*Case.Refusal) << Case.Name;
      Ini.TimerTick();
    }
    ExpectStandInKept(Name, Case.Kind);
    const std::vector<std::string> Expected = {"'" + Name + "'" + Case.Refusal};
    EXPECT_EQ(Answers.Texts(), *Case.Refusal ? Expected : std::vector<std::string>()) << Case.Name;
    if (Case.Kind == TStandIn::FileLink) {
      EXPECT_EQ(ReadFileBytes(LinkedFile(Name)), kBom + "\r\n[Options]\r\nChoice=new\r\n");
    }
  }
}

}  // namespace
