/*
 * Tests TLog, the tab-separated log file. It covers the mark and header on a new file, the start
 * and finish lines a log writes, level filtering, escaping that keeps each message on one line,
 * buffering, rotation to a dated file above 4194304 bytes, and appends from several processes at
 * once. Further cases cover falling back to other names when the file cannot be opened, what
 * stands in the file's place, a full disk, re-entry from the file layer, level names, and
 * InitializeLog moving the old log out of the work folder. The helpers split a file into CR LF
 * lines and cut off the 24-character time stamp, so that entries compare as type and message.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FileContent.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "framework/files/ChildProcess.h"
#include "framework/files/PrivateFolders.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/messages/uLog.h"
#include "framework/numbers/uOutputFormat.h"
#include "platform/uOsTime.h"

namespace {

// UTF-8 byte order mark found at the start of a new log file.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeader = ";Local Date Time\tType\tMessage";

// The lines of a log file without its mark; every line must end in CR LF.
std::vector<std::string> LogLines(const std::string& Name) {
  std::string Text = ReadFileBytes(Name);
  // The mark is removed when present, so that the header compares as the first line.
  if (Text.compare(0, kBom.size(), kBom) == 0) Text.erase(0, kBom.size());
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t End; (End = Text.find("\r\n", Start)) != std::string::npos; Start = End + 2)
    Lines.push_back(Text.substr(Start, End - Start));
  // Start stops just after the last CR LF; any bytes beyond it form a line without its terminator.
  EXPECT_EQ(Start, Text.size()) << "an unterminated line in " << Name;
  return Lines;
}

// The layout "9999-99-99 99:99:99.999\tL\t": digits where the pattern has 9, a level letter at L.
bool StampedLayout(const std::string& Line) {
  // Each 9 requires a digit and L one of the level letters; every other character must match
  // exactly.
  const std::string Pattern = "9999-99-99 99:99:99.999\tL\t";
  if (Line.size() < Pattern.size()) return false;
  for (std::size_t i = 0; i < Pattern.size(); ++i) {
    const char c = Line[i];
    if (Pattern[i] == '9'   ? !std::isdigit(static_cast<unsigned char>(c))
        : Pattern[i] == 'L' ? std::string("CDIWEFN").find(c) == std::string::npos
                            : c != Pattern[i])
      return false;
  }
  return true;
}

// Type and message of an entry, after checking the time stamp's layout.
std::string Entry(const std::string& Line) {
  EXPECT_TRUE(StampedLayout(Line)) << Line;
  // The stamp and its tab take 24 characters, so what follows is the level letter, a tab and the
  // message. A shorter line is returned whole, so the comparison fails visibly.
  return Line.size() > 24 ? Line.substr(24) : Line;
}

// The line a log in these tests writes when it opens; on closing it writes Finished, both at
// Information level.
const std::string Started = "I\tStarted Version " + GetProjectInfo(piFileVersion);

TEST(Log, FirstRunWritesMarkHeaderAndStartSecondRunAppends) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.log";
  {
    TLog Log(Name, mlInformation, true);
    EXPECT_TRUE(Log.Opened());
  }
  { TLog Log(Name, mlInformation, true); }
  EXPECT_EQ(ReadFileBytes(Name).compare(0, 3, kBom), 0);
  const std::vector<std::string> Lines = LogLines(Name);
  ASSERT_EQ(Lines.size(), 5u);
  EXPECT_EQ(Lines[0], kHeader);
  EXPECT_EQ(Entry(Lines[1]), Started);
  EXPECT_EQ(Entry(Lines[2]), "I\tFinished");
  EXPECT_EQ(Entry(Lines[3]), Started);
  EXPECT_EQ(Entry(Lines[4]), "I\tFinished");
}

TEST(Log, ThresholdDropsLowerLevelsAndTheFinishedLine) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.log";
  {
    TLog Log(Name, mlInformation, true);
    // Raising the level after the start line keeps that line but drops the Information entry and
    // the closing Finished line.
    Log.LoggingLevel = mlWarning;
    Log.Add("hidden", mlInformation);
    Log.Add("shown", mlWarning);
  }
  const std::vector<std::string> Lines = LogLines(Name);
  ASSERT_EQ(Lines.size(), 3u);
  EXPECT_EQ(Entry(Lines[2]), "W\tshown");
}

TEST(Log, EveryMessageStaysOneLine) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.log";
  const std::string Zero(1, '\0');
  const std::string Umlauts =
      "Gr\xC3\xB6\xC3\x9F"
      "e";
  // Control characters, a backslash, a NUL byte and UTF-8 letters in one message.
  const std::string Nasty = "a\tb\nc\rd\\e\a\b\v\f\x1b|\x01\x7f" + Zero + Umlauts;
  {
    TLog Log(Name, mlDebug, true);
    Log.Add(Nasty, mlError);
    // This overload takes the entry's time as a day-number value instead of the clock; its
    // rendering, with milliseconds, is checked literally below.
    Log.Add(45356.29732690972, "timed", mlDebug);
  }
  const std::vector<std::string> Lines = LogLines(Name);
  ASSERT_EQ(Lines.size(), 5u);
  // Tab, LF, CR, backslash, BEL, BS, VT, FF and ESC become backslash escapes; other control bytes,
  // DEL, NUL and UTF-8 pass through unchanged.
  EXPECT_EQ(Entry(Lines[2]), "E\ta\\tb\\nc\\rd\\\\e\\a\\b\\v\\f\\e|\x01\x7f" + Zero + Umlauts);
  EXPECT_EQ(Lines[3], "2024-03-05 07:08:09.045\tD\ttimed");
}

TEST(Log, BuffersUntilFlushInBufferedMode) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.log";
  // false selects buffered mode, where Add holds the line in memory until Flush.
  TLog Log(Name, mlInformation, false);
  Log.Add("held", mlInformation);
  EXPECT_TRUE(ReadFileBytes(Name).find("held") == std::string::npos);
  Log.Flush();
  EXPECT_EQ(Entry(LogLines(Name).back()), "I\theld");
}

TEST(Log, RotatesOnlyAboveFourMebibytes) {
  // 4194304 bytes is 4 MiB: a file of exactly that size stays in place, while one byte more is
  // renamed to a dated file and the log starts a fresh one with the header.
  const struct {
    const char* Name;
    std::size_t Size;
    bool Rotated;
  } Cases[] = {{"AtTheLimit", 4194304, false}, {"OneByteMore", 4194305, true}};
  for (const auto& Case : Cases) {
    TTempFolder Folder;
    const std::string Name = Folder / "a.log";
    WriteFileBytes(Name, std::string(Case.Size, 'x'));
    { TLog Log(Name, mlInformation, true); }
    // The dated name is the stem, an underscore and today's local date formatted with nsPlain.
    const std::string Dated = Folder / ("a_" + FormatDate(os::LocalDateTimeNow(), nsPlain) + ".log");
    EXPECT_EQ(std::filesystem::exists(Dated), Case.Rotated) << Case.Name;
    if (Case.Rotated) {
      EXPECT_EQ(std::filesystem::file_size(Dated), Case.Size) << Case.Name;
      EXPECT_EQ(LogLines(Name).front(), kHeader) << Case.Name;
    } else {
      // Without rotation the old bytes stay first, and no header is added to a file that already
      // has content.
      EXPECT_EQ(ReadFileBytes(Name).compare(0, Case.Size, std::string(Case.Size, 'x')), 0) << Case.Name;
      EXPECT_EQ(ReadFileBytes(Name).find(kHeader), std::string::npos) << Case.Name;
    }
  }
}

TEST(Log, RotationKeepsAnExistingDatedFile) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.log";
  const std::string Dated = Folder / ("a_" + FormatDate(os::LocalDateTimeNow(), nsPlain) + ".log");
  // The dated file already exists, so no rotation happens: the dated file keeps its content and
  // the log appends past the limit.
  WriteFileBytes(Name, std::string(4194305, 'x'));
  WriteFileBytes(Dated, "earlier");
  { TLog Log(Name, mlInformation, true); }
  EXPECT_EQ(ReadFileBytes(Dated), "earlier");
  EXPECT_GT(std::filesystem::file_size(Name), 4194305u);
}

// The dated files a rotation left in Folder.
std::vector<std::string> RotatedFiles(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    if (Entry.path().filename().string().compare(0, 2, "a_") == 0) Names.push_back(Entry.path().string());
  return Names;
}

// The text of one line of a process's session, long enough to show a torn line.
std::string ProcessLine(int Process, int Session, int Line) {
  // The 40-letter tail differs per process, so a line torn by interleaved writes shows up as a
  // text that was never written.
  return "p" + std::to_string(Process) + " s" + std::to_string(Session) + " l" + std::to_string(Line) + " " +
         std::string(40, char('a' + Process));
}

TEST(Log, ProcessesAppendingAtOnceAcrossARotationKeepEveryLineOnceAndWhole) {
  constexpr int kProcesses = 4, kSessions = 8, kLines = 300;
  TTempFolder Folder;
  const std::string Name = Folder / "a.log";
  // Some way below the rotation size, so that a later session rotates while other processes append.
  std::string Content = kBom + kHeader + "\r\n";
  while (Content.size() < 4194304 - 300000) Content += "2024-01-01 00:00:00.000\tI\t" + std::string(100, 'f') + "\r\n";
  WriteFileBytes(Name, Content);

  std::vector<pid_t> Children;
  for (int Process = 0; Process < kProcesses; ++Process) {
    // Each child runs its own sessions of fresh logs and leaves with _exit, skipping the test
    // framework's cleanup in the child.
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      for (int Session = 0; Session < kSessions; ++Session) {
        TLog Log(Name, mlInformation, true);
        for (int Line = 0; Line < kLines; ++Line) Log.Add(ProcessLine(Process, Session, Line), mlInformation);
      }
      _exit(0);
    }
    Children.push_back(Child);
  }
  for (pid_t Child : Children) {
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  }

  const std::vector<std::string> Rotated = RotatedFiles(Folder.Path);
  // Exactly one dated file must exist: processes that open after the rotation find the new file
  // below the limit.
  ASSERT_EQ(Rotated.size(), 1u) << "exactly one rotation";
  std::map<std::string, int> Seen;
  int Headers = 0;
  for (const std::string& File : {Name, Rotated[0]}) {
    const std::vector<std::string> Lines = LogLines(File);
    ASSERT_FALSE(Lines.empty());
    EXPECT_EQ(Lines[0], kHeader) << File;
    for (const std::string& Line : Lines) {
      if (Line == kHeader) {
        ++Headers;
        continue;
      }
      const std::string Text = Entry(Line);
      // Filler, start and finish lines are skipped, so only the children's lines are counted.
      if (Text == "I\t" + std::string(100, 'f') || Text == "I\tFinished" || Text == Started) continue;
      ++Seen[Text];
    }
  }
  // Two headers, one per file, show that no process wrote a header into the middle of a file.
  EXPECT_EQ(Headers, 2) << "one header at the start of each file";
  std::size_t Missing = 0, Repeated = 0;
  for (int Process = 0; Process < kProcesses; ++Process)
    for (int Session = 0; Session < kSessions; ++Session)
      for (int Line = 0; Line < kLines; ++Line) {
        const auto Found = Seen.find("I\t" + ProcessLine(Process, Session, Line));
        if (Found == Seen.end())
          ++Missing;
        else if (Found->second != 1)
          ++Repeated;
      }
  EXPECT_EQ(Missing, 0u);
  EXPECT_EQ(Repeated, 0u);
  // Equal sizes rule out extra texts, such as torn fragments, beside the expected ones.
  EXPECT_EQ(Seen.size(), std::size_t(kProcesses * kSessions * kLines)) << "no line but those written";
}

TEST(Log, AppenderFollowsTheFileWhenAnotherLogRotatesIt) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.log";
  TLog Early(Name, mlInformation, true);
  // Raw bytes push the file over the limit while Early still has it open, so the next log to open
  // rotates it.
  std::ofstream(Name, std::ios::binary | std::ios::app) << std::string(4194305, 'x');
  { TLog Rotating(Name, mlInformation, true); }
  // Early must notice the rotation and append to the new file rather than to the renamed one.
  Early.Add("after the rotation", mlInformation);
  const std::vector<std::string> Rotated = RotatedFiles(Folder.Path);
  ASSERT_EQ(Rotated.size(), 1u);
  EXPECT_EQ(ReadFileBytes(Rotated[0]).find("after the rotation"), std::string::npos);
  const std::vector<std::string> Lines = LogLines(Name);
  // The header, the rotating log's start and finish, then Early's line; Early's own start line
  // went with the renamed file.
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[0], kHeader);
  EXPECT_EQ(Entry(Lines[3]), "I\tafter the rotation");
}

// Started without standard output and error, the program must still print
// nothing into its log: the log may not take their numbers.
TEST(Log, ClosedStandardOutputAndErrorNeverBecomeTheLog) {
  // In the child the log is set up normally under the folder the parent passed through the
  // environment, then the program writes to descriptors 1 and 2.
  if (InTestChild()) {
    setenv("XDG_CONFIG_HOME", std::getenv("TORVANE_TEST_CONFIG"), 1);
    InitializeLog();
    LogAdd("logged", mlWarning);
    const std::string Printed = "printed\n";
    for (int Standard : {1, 2})
      if (write(Standard, Printed.data(), Printed.size()) < 0) {
      }
    FinalizeLog();
    return;
  }
  TTempFolder Config;
  ASSERT_EQ(RunTestInChild([&] {
              setenv("TORVANE_TEST_CONFIG", Config.Path.c_str(), 1);
              // With 1 and 2 closed, the next file opened gets descriptor 1, so a log holding it
              // would receive the printed lines.
              close(1);
              close(2);
            }),
            0);
  const std::string Internal = GetProjectInfo(piInternalName);
  // The log lives at the config folder, then the company name, the internal name, Log, and the
  // internal name with .log.
  const std::string Name = Config / (GetProjectInfo(piCompanyName) + "/" + Internal + "/Log/" + Internal + ".log");
  const std::vector<std::string> Lines = LogLines(Name);
  // Exactly the start, the warning and the finish; a printed line would add more.
  ASSERT_EQ(Lines.size(), 4u) << ReadFileBytes(Name);
  EXPECT_EQ(Lines[0], kHeader);
  EXPECT_EQ(Entry(Lines[1]), Started);
  EXPECT_EQ(Entry(Lines[2]), "W\tlogged");
  EXPECT_EQ(Entry(Lines[3]), "I\tFinished");
}

TEST(Log, TriesNineNamesThenRunsWithoutFile) {
  // The names the log tries in order, each adding the next digit to the stem.
  const std::vector<std::string> Names = {"X.log",      "X1.log",      "X12.log",      "X123.log",     "X1234.log",
                                          "X12345.log", "X123456.log", "X1234567.log", "X12345678.log"};
  // With 3 names blocked the fourth, X123.log, is used; with all 9 blocked the log runs without a
  // file.
  for (std::size_t Blocked : {std::size_t(3), Names.size()}) {
    TTempFolder Folder;
    // A folder of the name cannot be opened as a file, not even by root.
    for (std::size_t i = 0; i < Blocked; ++i) std::filesystem::create_directory(Folder / Names[i]);
    TScriptedAnswers Answers(dbIgnore);
    TLog Log(Folder / "X.log", mlInformation, true);
    Log.Add("after", mlError);
    // Each name that fails raises one request, answered with dbIgnore, before the next name is
    // tried.
    EXPECT_EQ(Answers.Requests.size(), Blocked);
    if (Blocked < Names.size()) {
      EXPECT_EQ(Log.GetFileName(), Folder / Names[Blocked]);
      EXPECT_EQ(Entry(LogLines(Log.GetFileName()).back()), "E\tafter");
    } else {
      EXPECT_FALSE(Log.Opened());
      // The file name stays at the last name tried.
      EXPECT_EQ(Log.GetFileName(), Folder / Names.back());
    }
  }
}

// Whatever stands in the log file's place, the log starts at once (a FIFO
// used to hang the program while it held the folder's lock, so every later
// start hung too). A file behind a link or the null device takes the lines;
// anything else is reported and the next name is used.
TEST(Log, WhatStandsInTheFilesPlaceIsUsedOrPassedByWithoutWaiting) {
  const THangGuard Guard;
  // A non-empty Refusal text means the log reports the name with that text once and moves on to
  // X1.log; an empty one means it writes through what stands there.
  for (const TStandInCase& Case : StandInCases) {
    TTempFolder Folder;
    const std::string Name = Folder / "X.log";
    ASSERT_TRUE(MakeStandIn(Name, Case.Kind)) << Case.Name;
    TScriptedAnswers Answers;
    {
      TLog Log(Name, mlInformation, true);
      Log.Add("line", mlError);
      EXPECT_EQ(Log.GetFileName(), *Case.Refusal ? Folder / "X1.log" : Name) << Case.Name;
    }
    ExpectStandInKept(Name, Case.Kind);
    const std::vector<std::string> Expected = {"'" + Name + "'" + Case.Refusal};
    EXPECT_EQ(Answers.Texts(), *Case.Refusal ? Expected : std::vector<std::string>()) << Case.Name;
    const std::string Written = *Case.Refusal                     ? Folder / "X1.log"
                                : Case.Kind == TStandIn::FileLink ? LinkedFile(Name)
                                                                  : std::string();
    if (!Written.empty()) {
      const std::vector<std::string> Lines = LogLines(Written);
      // The header, the start, the error line and the finish.
      ASSERT_EQ(Lines.size(), 4u) << Case.Name;
      EXPECT_EQ(Entry(Lines[2]), "E\tline") << Case.Name;
    }
  }
}

// A full disk is reported once per run, not at every line. Lines cut short
// never run into the next entry, and the lines go on once there is room.
TEST(Log, AFullDiskIsReportedOncePerRun) {
  // A 64 KiB file system that the filler fills completely, so that log writes fail with ENOSPC.
  TSmallMount Small("size=64k");
  if (!Small.Mounted) GTEST_SKIP() << "needs root to mount a small file system";
  const std::string Name = Small.Dir + "/a.log";
  const std::string Filler = Small.Dir + "/filler";
  TScriptedAnswers Answers(dbIgnore);
  TLog Log(Name, mlInformation, true);
  {
    std::ofstream Fill(Filler, std::ios::binary);
    const std::string Block(4096, 'f');
    while (Fill.write(Block.data(), std::streamsize(Block.size()))) {
    }
  }
  // Forty lines of about 1000 bytes each cannot fit, yet only one request, carrying a retry
  // question, is raised.
  for (int i = 0; i < 40; ++i) Log.Add(std::to_string(i) + std::string(1000, 'x'), mlWarning);
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_TRUE(Answers.Requests[0].RetryQuestion);
  EXPECT_EQ(Answers.Requests[0].Text, ErrorCodeToStr(ENOSPC) + " (write)\n%1");
  std::filesystem::remove(Filler);
  // Once the filler is gone the log writes again without a second report, and the last line still
  // has a well-formed stamp, so no cut line ran into it.
  Log.Add("after", mlWarning);
  EXPECT_EQ(Answers.Requests.size(), 1u);
  const std::vector<std::string> Lines = LogLines(Name);
  ASSERT_FALSE(Lines.empty());
  EXPECT_EQ(Entry(Lines.back()), "W\tafter");
}

// The file layer logs its own work; the log must not re-enter itself while it writes.
TEST(Log, FileLayerLinesDoNotReenterTheLog) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.log";
  TLog Log(Name, mlDebug, true);
  // MainLog is pointed at this log so that LogAdd, and the file layer's logging of its own writes,
  // go through it; the previous value is restored below.
  TLogger* const Previous = std::exchange(MainLog, &Log);
  LogAdd("one", mlDebug);
  LogAdd("two", mlInformation);
  EXPECT_EQ(MainLog, &Log);
  MainLog = Previous;
  const std::vector<std::string> Lines = LogLines(Name);
  // The header, the start and the two entries, with no lines from the file layer; Finished comes
  // only when Log is destroyed.
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Entry(Lines[2]), "D\tone");
  EXPECT_EQ(Entry(Lines[3]), "I\ttwo");
}

TEST(Log, StrToMessageLevel) {
  const struct {
    const char* Text;
    TMessageLevel Expected;
  } Cases[] = {{"", mlInformation},
               {"Debug", mlDebug},
               {"debug", mlDebug},
               {"DEBUG", mlDebug},
               {"0", mlNone},
               {"0x", mlNone},
               {"x", mlInformation},
               {"Fatal Error", mlInformation},
               {"warning", mlWarning},
               {"none", mlNone},
               {"Confirmation", mlConfirmation}};
  // Names match regardless of case. Empty or unknown text gives mlInformation, and text starting
  // with 0 gives mlNone, as the cases show.
  for (const auto& Case : Cases) EXPECT_EQ(StrToMessageLevel(Case.Text), Case.Expected) << Case.Text;
  // All level names joined by bars, in this fixed order.
  EXPECT_EQ(MessageLevelNames(), "Confirmation|Debug|Information|Warning|Error|Fatal Error|None");
}

TEST(Log, LogAddAndLevelTestWithoutLog) {
  // No main log is set up at this point, so LogAdd goes nowhere and no level counts as enabled.
  ASSERT_EQ(MainLog, nullptr);
  LogAdd("nowhere", mlFatalError);
  EXPECT_FALSE(LogLevelEnabled(mlFatalError));
}

// One test: both cases use the old log beside the program.
TEST(Log, InitializeLogMigratesTheOldLayout) {
  // InitializeFiles sets up the folders the log paths come from, the work folder among them.
  InitializeFiles();
  const std::string OldName = WorkDir + GetProjectInfo(piInternalName) + ".log";
  ASSERT_FALSE(std::filesystem::exists(OldName));

  // The old layout: a letter, a tab and a stamp without milliseconds, S for a start and F for a
  // finish, with a blank line between them.
  WriteFileBytes(OldName, "S\t2024-03-05 07:08:09\r\n\nF\t2024-03-05 07:09:00\n");
  InitializeLog();
  ASSERT_NE(MainLog, nullptr);
  FinalizeLog();
  EXPECT_FALSE(std::filesystem::exists(OldName));
  std::vector<std::string> Lines = LogLines(LogFile);
  ASSERT_GE(Lines.size(), 5u);
  EXPECT_EQ(Lines[0], kHeader);
  EXPECT_EQ(Lines[1], "2024-03-05 07:08:09\tI\tStarted");
  EXPECT_EQ(Lines[2], "2024-03-05 07:09:00\tI\tFinished");
  EXPECT_EQ(Entry(Lines[3]), Started);

  // An old file already in the present layout is moved as it is.
  WriteFileBytes(OldName, kHeader + "\r\n2024-03-05 07:08:09.000\tI\tkept\r\n");
  // The moved file takes the place of the log from the first part, so only its one line, a start
  // and a finish remain.
  InitializeLog();
  FinalizeLog();
  EXPECT_FALSE(std::filesystem::exists(OldName));
  Lines = LogLines(LogFile);
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[1], "2024-03-05 07:08:09.000\tI\tkept");
  // FinalizeLog clears MainLog again.
  EXPECT_EQ(MainLog, nullptr);
}

}  // namespace
