/*
 * Checks TFile, which is opened with Open(name, mode, flags) and ended with Close, together with
 * the reports it raises through TScriptedAnswers. The first tests cover the byte-order mark: it is
 * found on open in table order, sets Charset and the prefix size, and is written by a rewrite and
 * by an append to an empty file. Line reading is checked across 128 KiB window edges and UTF-16
 * code units, followed by text conversion. The ProtectedRewrite fixture covers writing into a
 * private copy that replaces the target only at Close, through failures, links, simultaneous
 * rewrites, leftovers and kills. Counters, short reads, seeks, retry questions and write times
 * come last.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FileContent.h"
#include "PrivateFolders.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "framework/files/uFile.h"
#include "framework/files/uFiles.h"

namespace {

// Raw lines keep the stored bytes of the file's charset, while Readln converts them, as the UTF-16
// test shows by reading one file both ways.
std::vector<std::string> ReadRawLines(TFile& File) {
  std::vector<std::string> Lines;
  for (std::string Line; File.ReadRawLine(Line);) Lines.push_back(Line);
  return Lines;
}

std::vector<std::string> ReadLines(TFile& File) {
  std::vector<std::string> Lines;
  for (std::string Line; File.Readln(Line);) Lines.push_back(Line);
  return Lines;
}

// Every open in this file passes this flag, with each case's own flags added to it.
constexpr std::uint32_t kPlain = FILE_FLAG_SEQUENTIAL_SCAN;

TEST(File, ModeNames) {
  EXPECT_EQ(FileModeStr(fmReadOnly), "Read Only");
  EXPECT_EQ(FileModeStr(fmRewrite), "Rewrite");
  EXPECT_EQ(FileModeStr(fmAppend), "Append");
  EXPECT_EQ(FileModeStr(fmReadAndWrite), "Read And Write");
}

// Bytes is the file's content and Flags the extra open flags; Charset and PrefixSize are what Open
// must report.
struct TMarkCase {
  const char* Name;
  std::string Bytes;
  std::uint32_t Flags;
  int Charset;
  int PrefixSize;
};

class ByteOrderMark : public testing::TestWithParam<TMarkCase> {};

// DefaultCharset is 0 and the charset before the open 9, so each outcome shows where it came from.
TEST_P(ByteOrderMark, IsDetectedInTableOrder) {
  const TMarkCase& Case = GetParam();
  TTempFolder Folder;
  const std::string Name = Folder / "marked.txt";
  WriteFileBytes(Name, Case.Bytes);
  TScriptedAnswers Answers;
  TFile File;
  File.Charset = 9;
  ASSERT_TRUE(File.Open(Name, fmReadOnly, kPlain | Case.Flags));
  EXPECT_EQ(File.Charset, Case.Charset);
  EXPECT_EQ(File.GetPrefixSize(), Case.PrefixSize);
  // Size and position count from behind the mark: GetFileSize is the length minus PrefixSize, and
  // GetPos starts at 0.
  EXPECT_EQ(File.GetFileSize(), static_cast<std::int64_t>(Case.Bytes.size()) - Case.PrefixSize);
  EXPECT_EQ(File.GetPos(), 0);
  // The next read starts right behind the mark (unbuffered reads need aligned sizes).
  if (File.GetFileSize() > 0 && !(Case.Flags & FILE_FLAG_NO_BUFFERING)) {
    char First = 0;
    EXPECT_TRUE(File.BlockRead(&First, 1));
    EXPECT_EQ(First, Case.Bytes[std::size_t(Case.PrefixSize)]);
  }
  EXPECT_TRUE(File.Close());
  EXPECT_TRUE(Answers.Requests.empty());
}

// FF FE 00 00 is taken as the two-byte UTF-16 mark, and the Bocu1 row likewise matches a shorter
// three-byte mark. A two-byte file equal to a whole two-byte mark matches, but two bytes of a
// three-byte mark, or three of a four-byte one, give no mark. NO_PREFIX and NO_BUFFERING leave
// Charset at 9 and skip no bytes.
INSTANTIATE_TEST_SUITE_P(
    File, ByteOrderMark,
    testing::Values(TMarkCase{"Utf8", "\xEF\xBB\xBFtext", 0, 1, 3},
                    TMarkCase{"Utf16BigEndian", std::string("\xFE\xFF\0t", 4), 0, 2, 2},
                    TMarkCase{"Utf16LittleEndian", std::string("\xFF\xFEt\0", 4), 0, 3, 2},
                    TMarkCase{"Utf32BigEndian", std::string("\0\0\xFE\xFFt\0\0\0", 8), 0, 4, 4},
                    TMarkCase{"Utf32LittleEndianReadsAsUtf16", std::string("\xFF\xFE\0\0t\0\0\0", 8), 0, 3, 2},
                    TMarkCase{"Utf7", "+/v8-x", 0, 6, 4}, TMarkCase{"Utf7Slash", "+/v/x", 0, 9, 4},
                    TMarkCase{"Utf1", "\xF7\x64\x4Cx", 0, 10, 3}, TMarkCase{"Scsu", "\x0E\xFE\xFFx", 0, 12, 3},
                    TMarkCase{"Bocu1LongerMarkLosesToShorter", "\xFB\xEE\x28\xFFx", 0, 13, 3},
                    TMarkCase{"Gb18030", "\x84\x31\x95\x33x", 0, 15, 4}, TMarkCase{"NoMark", "plain", 0, 0, 0},
                    TMarkCase{"ShortFileMatchesWholeMark", "\xFF\xFE", 0, 3, 2},
                    TMarkCase{"ShortFileComparedWithBlanks", "\xEF\xBB", 0, 0, 0},
                    TMarkCase{"ThreeBytesOfFourByteMark", "+/v", 0, 0, 0}, TMarkCase{"EmptyFile", "", 0, 0, 0},
                    TMarkCase{"NoPrefixFlagKeepsCharsetAndBytes", "\xEF\xBB\xBFtext", FILE_FLAG_NO_PREFIX, 9, 0},
                    TMarkCase{"NoBufferingSkipsDetection", "\xEF\xBB\xBFtext", FILE_FLAG_NO_BUFFERING, 9, 0}),
    [](const testing::TestParamInfo<TMarkCase>& Info) { return std::string(Info.param.Name); });

// With no mark, Charset comes from DefaultCharset, which is set to 1 here.
TEST(File, ShortFileGetsTheDefaultCharset) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "short.txt", "ab");
  TFile File;
  File.DefaultCharset = 1;
  ASSERT_TRUE(File.Open(Folder / "short.txt", fmReadOnly, kPlain));
  EXPECT_EQ(File.Charset, 1);
  EXPECT_EQ(File.GetPrefixSize(), 0);
}

// Charset 1 writes the UTF-8 mark and charset 0 writes none. Charset 3 writes FF FE and the text
// in two-byte little-endian units, x followed by NUL. NO_PREFIX suppresses the mark. Each row
// first resets the file to "old content", so the expected bytes also show that the rewrite
// truncates it.
TEST(File, RewriteWritesTheMarkUnlessNoPrefix) {
  TTempFolder Folder;
  const struct {
    std::uint32_t Flags;
    std::uint8_t Charset;
    std::string Expected;
  } Cases[] = {
      {0, 1, "\xEF\xBB\xBFx"}, {0, 0, "x"}, {0, 3, std::string("\xFF\xFEx\0", 4)}, {FILE_FLAG_NO_PREFIX, 1, "x"}};
  for (const auto& Case : Cases) {
    const std::string Name = Folder / "rewritten.txt";
    WriteFileBytes(Name, "old content");
    TFile File;
    File.Charset = Case.Charset;
    ASSERT_TRUE(File.Open(Name, fmRewrite, kPlain | Case.Flags));
    File.WriteText("x");
    EXPECT_TRUE(File.Close());
    EXPECT_EQ(ReadFileBytes(Name), Case.Expected) << int(Case.Charset) << " " << Case.Flags;
  }
}

// The first append creates the file and, finding it empty, writes the UTF-8 mark; the second finds
// content and adds only its line.
TEST(File, AppendAddsAMarkOnlyToAnEmptyFile) {
  TTempFolder Folder;
  const std::string Name = Folder / "log.txt";
  for (const char* Line : {"one\n", "two\n"}) {
    TFile File;
    ASSERT_TRUE(File.Open(Name, fmAppend, kPlain));
    File.WriteText(Line);
    EXPECT_TRUE(File.Close());
  }
  EXPECT_EQ(ReadFileBytes(Name), "\xEF\xBB\xBFone\ntwo\n");
}

// CR bytes are dropped wherever they stand, so "x\ry\n" gives the one line "xy". A final line feed
// ends the last line without adding an empty one, and an empty file gives no lines.
TEST(File, RawLinesDropCarriageReturns) {
  const struct {
    std::string Bytes;
    std::vector<std::string> Lines;
  } Cases[] = {
      {"a\r\nb", {"a", "b"}}, {"x\ry\n", {"xy"}}, {"\n\n", {"", ""}},
      {"last\r\n", {"last"}}, {"", {}},           {"no line feed", {"no line feed"}},
  };
  TTempFolder Folder;
  for (const auto& Case : Cases) {
    WriteFileBytes(Folder / "lines.txt", Case.Bytes);
    TFile File;
    ASSERT_TRUE(File.Open(Folder / "lines.txt", fmReadOnly, kPlain));
    EXPECT_EQ(ReadRawLines(File), Case.Lines) << Case.Bytes;
    // After the last line, ReadRawLine returns false and clears the string it was given.
    std::string Line = "kept?";
    EXPECT_FALSE(File.ReadRawLine(Line));
    EXPECT_EQ(Line, "");
  }
}

// Lines of every length from 0 to 700 bytes: many of them span a 128 KiB edge of the
// window, with and without the mark that shifts file positions; one is longer than the window.
TEST(File, LinesSpanTheWindowEdges) {
  std::vector<std::string> Lines;
  std::string Bytes;
  // Line i has i % 701 bytes of one letter, and every third line ends with CRLF; lines are added
  // until the text passes three 131072-byte windows.
  for (int i = 0; Bytes.size() < 3 * 131072; ++i) {
    std::string Line(static_cast<std::size_t>(i % 701), static_cast<char>('a' + i % 26));
    if (i == 300) Line = std::string(200000, 'L');
    Lines.push_back(Line);
    Bytes += Line + (i % 3 == 0 ? "\r\n" : "\n");
  }
  TTempFolder Folder;
  // The three-byte mark shifts every line by three bytes against the window edges, yet the lines
  // read back must be the same.
  for (const std::string Mark : {"", "\xEF\xBB\xBF"}) {
    WriteFileBytes(Folder / "long.txt", Mark + Bytes);
    TFile File;
    ASSERT_TRUE(File.Open(Folder / "long.txt", fmReadOnly, kPlain));
    const std::vector<std::string> Read = ReadRawLines(File);
    ASSERT_EQ(Read.size(), Lines.size());
    for (std::size_t i = 0; i < Lines.size(); ++i) ASSERT_EQ(Read[i], Lines[i]) << "line " << i;
  }
}

TEST(File, Utf16LinesEndOnlyAtWholeCodeUnits) {
  TTempFolder Folder;
  // U+010A is 0A 01 and U+0D0A is 0A 0D: line-feed bytes inside characters.
  const std::string Bytes = std::string("\xFF\xFE", 2) + std::string("a\0\r\0\n\0", 6) +
                            std::string("\x0A\x01\x0A\x0D\n\0", 6) + std::string("b\0c\0", 4);
  WriteFileBytes(Folder / "wide.txt", Bytes);
  TFile File;
  ASSERT_TRUE(File.Open(Folder / "wide.txt", fmReadOnly, kPlain));
  // 3 is the charset that the FF FE mark gives.
  ASSERT_EQ(File.Charset, 3);
  // Raw lines stay in UTF-16 bytes, without their CR and LF units. The 0A bytes inside the second
  // line's characters do not end it; only a whole 0A 00 unit does.
  EXPECT_EQ(ReadRawLines(File),
            (std::vector<std::string>{std::string("a\0", 2), "\x0A\x01\x0A\x0D", std::string("b\0c\0", 4)}));
  // SeekBegin returns to just behind the mark, so Readln reads the same lines, this time converted
  // to UTF-8.
  ASSERT_TRUE(File.SeekBegin());
  EXPECT_EQ(ReadLines(File), (std::vector<std::string>{"a", "\xC4\x8A\xE0\xB4\x8A", "bc"}));
}

// The test program runs in the "C" locale, whose text counts as UTF-8.
TEST(File, TextRoundTripsInUtf8AndUtf16) {
  const std::string Text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E\r\nzwei\n";
  // Each row gives the charset, the mark expected at the start and the first bytes expected after
  // it. UTF-16 writes each character as a little-endian unit, so the two-byte UTF-8 letter becomes
  // the single unit E9 00.
  const struct {
    std::uint8_t Charset;
    std::string Prefix;
    std::string FirstBytes;
  } Cases[] = {
      {1, "\xEF\xBB\xBF", "caf\xC3\xA9"}, {3, "\xFF\xFE", std::string("c\0a\0f\0\xE9\0", 8)}, {0, "", "caf\xC3\xA9"}};
  TTempFolder Folder;
  for (const auto& Case : Cases) {
    const std::string Name = Folder / "text.txt";
    TFile Writer;
    Writer.Charset = Case.Charset;
    ASSERT_TRUE(Writer.Open(Name, fmRewrite, kPlain));
    // The text mixes two-, three- and four-byte UTF-8 sequences and both kinds of line end.
    Writer.WriteText(Text);
    ASSERT_TRUE(Writer.Close());
    const std::string Bytes = ReadFileBytes(Name);
    EXPECT_EQ(Bytes.substr(0, Case.Prefix.size() + Case.FirstBytes.size()), Case.Prefix + Case.FirstBytes);

    TFile Reader;
    ASSERT_TRUE(Reader.Open(Name, fmReadOnly, kPlain));
    // The charset is detected from the mark; the file without a mark gets DefaultCharset, which is
    // 0.
    EXPECT_EQ(Reader.Charset, Case.Charset);
    // Readln removes CRLF and LF alike.
    EXPECT_EQ(ReadLines(Reader), (std::vector<std::string>{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "zwei"}));
  }
}

// Charset 2 is the big-endian UTF-16 that the FE FF mark gives. Writing text in it gives one
// report and writes nothing, and Close still succeeds.
TEST(File, UnsupportedCharsetWarnsAndWritesNothing) {
  TTempFolder Folder;
  TScriptedAnswers Answers;
  TFile File;
  File.Charset = 2;
  ASSERT_TRUE(File.Open(Folder / "be.txt", fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  File.WriteText("x");
  EXPECT_TRUE(File.Close());
  EXPECT_EQ(ReadFileBytes(Folder / "be.txt"), "");
  ASSERT_EQ(Answers.Texts().size(), 1u);
  EXPECT_EQ(Answers.Texts()[0], "Unsupported charset in file '" + (Folder / "be.txt") + "'");
}

// Each test starts with "old content" at Target, and Answers gathers every report for the whole
// test.
class ProtectedRewrite : public testing::Test {
 protected:
  void SetUp() override { WriteFileBytes(Target, "old content"); }
  // The names in the target's folder: no copy is left beside the target.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder.Path))
      Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
  }
  TTempFolder Folder;
  // Folder is declared before Target and so is built first, which means Folder.Path already exists
  // when Target's name is made from it.
  std::string Target = Folder / "settings.ini";
  TScriptedAnswers Answers;
};

TEST_F(ProtectedRewrite, ReplacesTheTargetOnlyAtClose) {
  TFile File;
  ASSERT_TRUE(File.Open(Target, fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  // The copy is this object's own: the name, this process's number and a random part.
  EXPECT_EQ(File.GetTempFileName().rfind(AppTempDir + "~settings.ini." + std::to_string(getpid()) + "-", 0), 0u)
      << File.GetTempFileName();
  File.WriteRaw("new content");
  // Flush puts the bytes into the copy only; the target keeps its old content until Close replaces
  // it.
  ASSERT_TRUE(File.Flush());
  EXPECT_EQ(ReadFileBytes(Target), "old content");
  EXPECT_EQ(ReadFileBytes(File.GetTempFileName()), "new content");
  EXPECT_TRUE(File.Close());
  EXPECT_EQ(ReadFileBytes(Target), "new content");
  EXPECT_FALSE(std::filesystem::exists(File.GetTempFileName()));
  // After Close the copy is gone and only the target is left in the folder.
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"settings.ini"});
  EXPECT_TRUE(Answers.Requests.empty());
}

TEST_F(ProtectedRewrite, ForcedCloseLeavesTheTargetAndKeepsTheCopy) {
  TFile File;
  ASSERT_TRUE(File.Open(Target, fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  File.WriteRaw("new content");
  // This form of Close leaves the target as it was and keeps the copy on disk, whose name still
  // reads back the new bytes.
  EXPECT_TRUE(File.Close(true, true));
  EXPECT_EQ(ReadFileBytes(Target), "old content");
  EXPECT_EQ(ReadFileBytes(File.GetTempFileName()), "new content");
  // The next protected open of the same name starts afresh.
  ASSERT_TRUE(File.Open(Target, fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  // The new copy starts empty and does not continue the one left behind.
  EXPECT_EQ(File.GetFileSize(), 0);
  EXPECT_TRUE(File.Close(true, true));
}

TEST_F(ProtectedRewrite, DestroyingAnOpenFileForcesTheClose) {
  {
    // The file leaves its scope still open; the forced close keeps the old target and gives
    // exactly one report.
    TFile File;
    ASSERT_TRUE(File.Open(Target, fmRewrite, kPlain));
    File.WriteRaw("new content");
  }
  EXPECT_EQ(ReadFileBytes(Target), "old content");
  ASSERT_EQ(Answers.Texts().size(), 1u);
  EXPECT_EQ(Answers.Texts()[0], "Forcing close of file '" + Target + "'.");
}

// A file size limit makes the write into the copy fail half-way, as a full device would.
TEST_F(ProtectedRewrite, FailedWriteLeavesTheTarget) {
  TFile File;
  ASSERT_TRUE(File.Open(Target, fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  const std::string Big(200000, 'x');
  rlimit Saved;
  getrlimit(RLIMIT_FSIZE, &Saved);
  // The soft limit of 100000 bytes stops the 200000-byte write halfway, while the hard limit
  // stays, so the old soft limit can be set back.
  const rlimit Limited = {100000, Saved.rlim_max};
  // Left at its default, SIGXFSZ would end the test process when the limit is passed; ignored, it
  // only makes the write fail.
  auto* PreviousHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &Limited);
  File.WriteRaw(Big);
  const bool Closed = File.Close();
  // The limit and the handler are restored before the checks, so later tests run without them.
  setrlimit(RLIMIT_FSIZE, &Saved);
  signal(SIGXFSZ, PreviousHandler);
  EXPECT_FALSE(Closed);
  EXPECT_EQ(ReadFileBytes(Target), "old content");
  // The partial copy is removed when the close fails.
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"settings.ini"});
  ASSERT_FALSE(Answers.Texts().empty());
  EXPECT_EQ(Answers.Texts()[0].rfind("Writing only ", 0), 0u) << Answers.Texts()[0];
}

TEST_F(ProtectedRewrite, ReadAndWriteStartsFromTheCurrentContent) {
  TFile File;
  // The copy starts with the current 11 bytes, so writing "NEW" at position 4 over "con" gives
  // "old NEWtent", and the target shows it only after Close.
  ASSERT_TRUE(File.Open(Target, fmReadAndWrite, kPlain));
  EXPECT_EQ(File.GetFileSize(), 11);
  ASSERT_TRUE(File.Seek(4));
  File.WriteRaw("NEW");
  EXPECT_EQ(ReadFileBytes(Target), "old content");
  EXPECT_TRUE(File.Close());
  EXPECT_EQ(ReadFileBytes(Target), "old NEWtent");
}

TEST_F(ProtectedRewrite, KeepsPermissionsAndSymbolicLinks) {
  // The mode 0600 carries over to the replacing file, and the link stays a link while the file it
  // names gets the content.
  chmod(Target.c_str(), 0600);
  const std::string Link = Folder / "link.ini";
  std::filesystem::create_symlink(Target, Link);
  TFile File;
  ASSERT_TRUE(File.Open(Link, fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  File.WriteRaw("new content");
  EXPECT_TRUE(File.Close());
  EXPECT_TRUE(std::filesystem::is_symlink(Link));
  EXPECT_EQ(ReadFileBytes(Target), "new content");
  struct stat Status;
  ASSERT_EQ(stat(Target.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
}

TEST_F(ProtectedRewrite, VanishedFolderDropsTheData) {
  const std::string Inner = Folder / "sub";
  std::filesystem::create_directory(Inner);
  TFile File;
  ASSERT_TRUE(File.Open(Inner + "/gone.ini", fmRewrite, kPlain));
  // Removing the folder after the open makes the final replace fail. Close returns false, one
  // question names the file with the ENOENT text, and the copy is gone.
  std::filesystem::remove(Inner);
  File.WriteRaw("data");
  EXPECT_FALSE(File.Close());
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_EQ(Answers.Requests[0].Args, std::vector<std::string>{Inner + "/gone.ini"});
  EXPECT_NE(Answers.Requests[0].Text.find(ErrorCodeToStr(ENOENT)), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(File.GetTempFileName()));
}

// Two rewrites of one name at once (two windows, or the window and
// torvane-cli) each work on a copy of their own; each commit puts its own
// content in place whole, and no copy is left.
TEST_F(ProtectedRewrite, RewritesAtOnceNeverShareACopy) {
  TFile First, Second;
  ASSERT_TRUE(First.Open(Target, fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  ASSERT_TRUE(Second.Open(Target, fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  // Each open gets a copy name of its own.
  EXPECT_NE(First.GetTempFileName(), Second.GetTempFileName());
  First.WriteRaw("first content");
  Second.WriteRaw("second");
  EXPECT_TRUE(First.Close());
  EXPECT_EQ(ReadFileBytes(Target), "first content");
  // The second, shorter content replaces the first whole, with no tail of "first content" left
  // behind.
  EXPECT_TRUE(Second.Close());
  EXPECT_EQ(ReadFileBytes(Target), "second");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"settings.ini"});
  EXPECT_TRUE(Answers.Requests.empty());
}

// A copy whose process has ended is a leftover: the next rewrite of that name
// deletes it, here and beside the target. A running process's copy stays.
TEST_F(ProtectedRewrite, LeftoversOfEndedProcessesGoAtTheNextRewrite) {
  // A child that exits at once and is then reaped gives a process number known to have ended.
  const pid_t Ended = fork();
  ASSERT_GE(Ended, 0);
  if (Ended == 0) _exit(0);
  ASSERT_EQ(waitpid(Ended, nullptr, 0), Ended);
  // InitializeFiles is called before the names below are built from AppTempDir.
  InitializeFiles();
  // Gone: copies named with the ended process's number, one in AppTempDir and one beside the
  // target.
  const std::string Gone[] = {AppTempDir + "~settings.ini." + std::to_string(Ended) + "-abcdef",
                              Target + ".~new." + std::to_string(Ended) + "-abcdef"};
  // Kept: this process's own copy, a name without a number-and-random tail, and a copy belonging
  // to process 1, which is always running.
  const std::string Kept[] = {AppTempDir + "~settings.ini." + std::to_string(getpid()) + "-abcdef",
                              AppTempDir + "~settings.ini.backup", Target + ".~new.1-abcdef"};
  for (const std::string& Name : Gone) WriteFileBytes(Name, "left");
  for (const std::string& Name : Kept) WriteFileBytes(Name, "kept");
  TFile File;
  ASSERT_TRUE(File.Open(Target, fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  File.WriteRaw("new content");
  EXPECT_TRUE(File.Close());
  for (const std::string& Name : Gone) EXPECT_FALSE(std::filesystem::exists(Name)) << Name;
  for (const std::string& Name : Kept) EXPECT_EQ(ReadFileBytes(Name), "kept") << Name;
  // The kept files are removed by hand, since the rewrite left them in place.
  for (const std::string& Name : Kept) std::filesystem::remove(Name);
}

// A link that leads nowhere yet gets its file where it points, and stays a link.
TEST_F(ProtectedRewrite, ADanglingLinkGetsItsFileWhereItPoints) {
  const std::string Link = Folder / "link.ini";
  std::filesystem::create_directory(Folder / "elsewhere");
  // The link's target is relative, so it names elsewhere/new.ini inside the folder that holds the
  // link.
  std::filesystem::create_symlink("elsewhere/new.ini", Link);
  TFile File;
  ASSERT_TRUE(File.Open(Link, fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  File.WriteRaw("new content");
  EXPECT_TRUE(File.Close());
  EXPECT_TRUE(std::filesystem::is_symlink(Link));
  EXPECT_EQ(ReadFileBytes(Folder / "elsewhere/new.ini"), "new content");
}

// Reading, a protected rewrite and an unprotected append of whatever stands
// in the file's place: all end at once. A file behind a link is used, the null
// device is read as empty and written into, anything else is reported as
// what it is and refused before it is opened for good.
TEST(File, WhatStandsInTheFilesPlaceIsUsedOrRefusedWithoutWaiting) {
  const THangGuard Guard;
  for (const TStandInCase& Case : StandInCases) {
    for (const TFileMode Mode : {fmReadOnly, fmRewrite, fmAppend}) {
      TTempFolder Folder;
      const std::string Name = Folder / "a.txt";
      ASSERT_TRUE(MakeStandIn(Name, Case.Kind, "old")) << Case.Name;
      TScriptedAnswers Answers;
      TFile File;
      // Protection is on only for the rewrite.
      File.Protection = Mode == fmRewrite;
      const bool Opened = File.Open(Name, Mode, kPlain | FILE_FLAG_NO_PREFIX);
      EXPECT_EQ(Opened, !*Case.Refusal) << Case.Name << ", " << FileModeStr(Mode);
      if (Opened) {
        // A linked file opened to read or append shows its 3 bytes "old", and a rewrite starts at
        // 0; any other accepted kind shows 0.
        EXPECT_EQ(File.GetFileSize(), Case.Kind == TStandIn::FileLink && Mode != fmRewrite ? 3 : 0) << Case.Name;
        if (Mode != fmReadOnly) File.WriteRaw("new");
        EXPECT_TRUE(File.Close()) << Case.Name << ", " << FileModeStr(Mode);
      }
      ExpectStandInKept(Name, Case.Kind);
      const std::vector<std::string> Expected = {"'" + Name + "'" + Case.Refusal};
      EXPECT_EQ(Answers.Texts(), *Case.Refusal ? Expected : std::vector<std::string>()) << FileModeStr(Mode);
      if (Case.Kind == TStandIn::FileLink) {
        // The linked file ends as "old" after a read, "new" after a rewrite and "oldnew" after an
        // append.
        const char* Content = Mode == fmReadOnly ? "old" : Mode == fmRewrite ? "new" : "oldnew";
        EXPECT_EQ(ReadFileBytes(LinkedFile(Name)), Content) << FileModeStr(Mode);
      }
    }
  }
}

// A child rewrites the target in a loop and is killed at random moments: the
// target must always hold one of the two contents whole, never a mixture or a part.
TEST_F(ProtectedRewrite, SurvivesAKillAtAnyMoment) {
  // The two contents, 300005 and 70005 bytes long, differ in length and in their end mark, so a
  // cut or mixed file matches neither.
  const std::string Contents[2] = {std::string(300000, 'a') + "end a", std::string(70000, 'b') + "end b"};
  WriteFileBytes(Target, Contents[0]);
  std::mt19937 Random(20110117);
  for (int Round = 0; Round < 40; ++Round) {
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      for (unsigned i = 0;; ++i) {
        TFile File;
        File.Open(Target, fmRewrite, kPlain | FILE_FLAG_NO_PREFIX);
        File.WriteRaw(Contents[i % 2]);
        File.Close();
      }
    }
    // The kill lands 0 to 30 ms into the loop, drawn from the fixed seed, and so hits a different
    // point of a rewrite each round.
    usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(Random));
    kill(Child, SIGKILL);
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    // WIFSIGNALED confirms that the child died from the kill rather than by exiting.
    ASSERT_TRUE(WIFSIGNALED(Status));
    const std::string Now = ReadFileBytes(Target);
    ASSERT_TRUE(Now == Contents[0] || Now == Contents[1]) << "round " << Round << ": " << Now.size() << " bytes";
  }
}

TEST(File, CountersCountEveryBlock) {
  TTempFolder Folder;
  const std::string Name = Folder / "big.bin";
  std::vector<char> Block(32768, 'z');
  TFile File;
  File.Protection = false;
  ASSERT_TRUE(File.Open(Name, fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  // WriteCount and WriteBytes are shared across tests, so the test checks how much they grew: 1024
  // blocks of 32768 bytes make 33554432 bytes.
  const std::uint32_t Writes = WriteCount;
  const std::int64_t Written = WriteBytes;
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(File.BlockWrite(Block.data(), 32768));
  EXPECT_EQ(WriteCount - Writes, 1024u);
  EXPECT_EQ(WriteBytes - Written, 33554432);
  EXPECT_EQ(File.GetPos(), 33554432);
  ASSERT_TRUE(File.Close());

  ASSERT_TRUE(File.Open(Name, fmReadOnly, kPlain | FILE_FLAG_NO_PREFIX));
  EXPECT_EQ(File.GetFileSize(), 33554432);
  const std::uint32_t Reads = ReadCount;
  const std::int64_t Read = ReadBytes;
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(File.BlockRead(Block.data(), 32768));
  EXPECT_EQ(ReadCount - Reads, 1024u);
  EXPECT_EQ(ReadBytes - Read, 33554432);
  // After all 32 MiB have been read, Eof is true.
  EXPECT_TRUE(File.Eof());
}

TEST(File, BlockReadAtTheEndWarnsOnce) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "ten.bin", "0123456789");
  TScriptedAnswers Answers;
  TFile File;
  ASSERT_TRUE(File.Open(Folder / "ten.bin", fmReadOnly, kPlain | FILE_FLAG_NO_PREFIX));
  ASSERT_TRUE(File.Seek(4));
  char Buffer[16] = {};
  // From position 4 only 6 of the 10 bytes remain, so asking for 16 reads 6, returns false, leaves
  // the position at the end and gives one warning with both counts.
  EXPECT_FALSE(File.BlockRead(Buffer, 16));
  EXPECT_EQ(std::string(Buffer, 6), "456789");
  EXPECT_EQ(File.GetPos(), 10);
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_EQ(Answers.Requests[0].Level, mlWarning);
  EXPECT_EQ(Answers.Texts()[0], "Reading only 6 bytes/16 bytes from " + (Folder / "ten.bin"));
}

TEST(File, SeekRecordsPositionsWithAllLowBitsSet) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "marked.txt", "\xEF\xBB\xBFx");
  TFile File;
  ASSERT_TRUE(File.Open(Folder / "marked.txt", fmReadOnly, kPlain));
  // Positions beyond 32 bits and past the file's end are accepted and given back exactly. GetPos
  // counts from behind the three-byte mark, so the second seek stands at file byte 0x1FFFFFFFF,
  // which has all 33 low bits set.
  ASSERT_TRUE(File.Seek(0xFFFFFFFFll));
  EXPECT_EQ(File.GetPos(), 0xFFFFFFFFll);
  ASSERT_TRUE(File.Seek(0x1FFFFFFFFll - 3));
  EXPECT_EQ(File.GetPos(), 0x1FFFFFFFFll - 3);
}

TEST(File, OpeningAMissingFileAsksRetryOrIgnore) {
  TTempFolder Folder;
  const std::string Missing = Folder / "missing.txt";
  const struct {
    std::deque<TDlgButton> Answers;
    std::size_t Questions;
  } Cases[] = {{{dbIgnore}, 1}, {{dbRetry, dbIgnore}, 2}};
  // Retry asks again and Ignore ends the open as failed, so the question count equals the number
  // of answers used. Every question is a retry question whose text is the ENOENT message, then the
  // call name, then %1 for the file name passed in Args.
  for (const auto& Case : Cases) {
    TScriptedAnswers Answers;
    Answers.Answers = Case.Answers;
    TFile File;
    EXPECT_FALSE(File.Open(Missing, fmReadOnly, kPlain));
    EXPECT_FALSE(File.Opened());
    EXPECT_EQ(File.GetLastStatus().Error(), ENOENT);
    EXPECT_STREQ(File.GetLastStatus().Call(), "open");
    ASSERT_EQ(Answers.Requests.size(), Case.Questions);
    for (const auto& Request : Answers.Requests) {
      EXPECT_TRUE(Request.RetryQuestion);
      EXPECT_EQ(Request.Args, std::vector<std::string>{Missing});
      EXPECT_EQ(Request.Text, ErrorCodeToStr(ENOENT) + " (open)\n%1");
    }
  }
}

// A full device ends a block early, then refuses the next one: both say it was
// the write, with the device's code, and the question names the call.
TEST(File, AFullDeviceNamesTheWrite) {
  TSmallMount Small("size=1m");
  if (!Small.Mounted) GTEST_SKIP() << "cannot mount a tmpfs";
  TScriptedAnswers Answers(dbIgnore);
  TFile File;
  File.Protection = false;
  ASSERT_TRUE(File.Open(Small.Dir + "/full.bin", fmRewrite, kPlain | FILE_FLAG_NO_PREFIX));
  // 2 << 20 is 2 MiB, twice the size of the 1 MiB mount, so the first write can only be partial.
  const std::string Block(2 << 20, 'x');
  // The partial block still returns true after a warning, while the status already holds ENOSPC
  // from pwrite.
  EXPECT_TRUE(File.BlockWrite(Block.data(), std::uint32_t(Block.size())));
  EXPECT_EQ(File.GetLastStatus().Error(), ENOSPC);
  EXPECT_STREQ(File.GetLastStatus().Call(), "pwrite");
  // The next block finds no room at all and fails, and its report is the question that names the
  // call.
  EXPECT_FALSE(File.BlockWrite(Block.data(), std::uint32_t(Block.size())));
  EXPECT_EQ(File.GetLastStatus().Error(), ENOSPC);
  EXPECT_STREQ(File.GetLastStatus().Call(), "pwrite");
  ASSERT_EQ(Answers.Requests.size(), 2u);
  EXPECT_EQ(Answers.Requests[0].Level, mlWarning);
  EXPECT_EQ(Answers.Requests[1].Text, ErrorCodeToStr(ENOSPC) + " (pwrite)\n%1");
  File.Close(false, true);
}

TEST(File, RetryRepeatsTheOpen) {
  TTempFolder Folder;
  const std::string Late = Folder / "late.txt";
  int Questions = 0;
  // The presenter answers the first question by creating the file and choosing Retry, so the
  // repeated open finds the 8 bytes "here now"; the earlier presenter is restored before the
  // checks.
  TMessagePresenter Previous = SetMessagePresenter([&](const TMessageRequest&) {
    ++Questions;
    WriteFileBytes(Late, "here now");
    return dbRetry;
  });
  TFile File;
  EXPECT_TRUE(File.Open(Late, fmReadOnly, kPlain));
  SetMessagePresenter(Previous);
  EXPECT_EQ(Questions, 1);
  EXPECT_EQ(File.GetFileSize(), 8);
}

TEST(File, CloseAndOpenTwiceWarn) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "a.txt", "a");
  TScriptedAnswers Answers;
  TFile File;
  ASSERT_TRUE(File.Open(Folder / "a.txt", fmReadOnly, kPlain));
  // A second Open of an open file forces the first one closed, with a report, and still succeeds;
  // a second Close fails with a report of its own.
  ASSERT_TRUE(File.Open(Folder / "a.txt", fmReadOnly, kPlain));
  EXPECT_TRUE(File.Close());
  EXPECT_FALSE(File.Close());
  EXPECT_EQ(Answers.Texts(), (std::vector<std::string>{"Forcing close file '" + (Folder / "a.txt") + "'.",
                                                       "Cannot again close file '" + (Folder / "a.txt") + "'."}));
}

TEST(File, CloseStampsTheWriteTimeOnly) {
  TTempFolder Folder;
  const std::string Name = Folder / "stamped.txt";
  WriteFileBytes(Name, "x");
  // Both times are set to 1000000000 seconds first. An append that is opened and closed without
  // writing leaves the access time alone and moves only the modification time.
  const timespec Old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Name.c_str(), Old, 0), 0);
  TFile File;
  File.Protection = false;
  ASSERT_TRUE(File.Open(Name, fmAppend, kPlain));
  EXPECT_TRUE(File.Close());
  struct stat Status;
  ASSERT_EQ(stat(Name.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_atim.tv_sec, 1000000000);
  EXPECT_GT(Status.st_mtim.tv_sec, 1000000000);
}

TEST(File, WindowWritesKeepTheirPlace) {
  TTempFolder Folder;
  const std::string Name = Folder / "window.bin";
  // 300000 dots make a file longer than two 131072-byte windows.
  WriteFileBytes(Name, std::string(300000, '.'));
  TFile File;
  File.Protection = false;
  ASSERT_TRUE(File.Open(Name, fmReadAndWrite, kPlain));
  // Far apart, so the first window is written when the second begins, and a
  // window that starts inside the file writes back only its own bytes.
  ASSERT_TRUE(File.Seek(10));
  File.WriteRaw("first");
  ASSERT_TRUE(File.Seek(200000));
  File.WriteRaw("second");
  std::string Line;
  ASSERT_TRUE(File.Seek(0));
  // The file has no line feed, so one raw line returns all 300000 bytes, read back through the
  // windows after both writes.
  ASSERT_TRUE(File.ReadRawLine(Line));
  EXPECT_TRUE(File.Close());
  std::string Expected(300000, '.');
  Expected.replace(10, 5, "first");
  Expected.replace(200000, 6, "second");
  EXPECT_EQ(Line, Expected);
  EXPECT_EQ(ReadFileBytes(Name), Expected);
}

}  // namespace
