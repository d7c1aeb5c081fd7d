/*
 * Tests the run statistics that RWStatistics loads from and saves to the Statistics section of a
 * settings file, and the global counters that file writes advance in between. Loading counts the
 * current run, writes through TFile raise WriteCount and WriteBytes, and saving stores the totals
 * with the product version. A reload after an outside change loads, and so counts the run, again.
 * The counters are process-wide, so a test that sets odd figures loads ordinary ones again before
 * it ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "FileContent.h"
#include "PrivateFolders.h"
#include "TestSupport.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFile.h"
#include "framework/files/uProjectInfo.h"
#include "framework/files/uStart.h"

namespace {

// The stored totals most tests start from, with CR LF line ends.
const std::string kStored =
    "[Statistics]\r\nVersion=0.9\r\nRunCount=5\r\nRunTime=1000\r\nReadCount=7\r\nReadBytes=70\r\n"
    "WriteCount=9\r\nWriteBytes=90\r\n";

TEST(Start, StatisticsCountTheRunAndTheBenchmarkWrites) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  WriteFileBytes(Name, kStored);
  TDIniFile Ini(Name);
  // Loading adds this run to the stored count, 5 becoming 6, and takes the other figures over into
  // the globals.
  RWStatistics(&Ini, false);
  EXPECT_EQ(GetRunCount(), 6u);
  EXPECT_EQ(GetRunTime(), 1000);
  EXPECT_EQ(WriteCount, 9u);
  EXPECT_EQ(ReadBytes, 70);

  TFile File;
  ASSERT_TRUE(File.Open(Folder / "Test.tmp", fmRewrite, FILE_FLAG_NO_PREFIX));
  std::vector<char> Block(32768, 'b');
  // 1024 calls with 32768 bytes each add 1024 to WriteCount and 1024 * 32768 = 33554432 to
  // WriteBytes.
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(File.BlockWrite(Block.data(), std::uint32_t(Block.size())));
  const std::uint32_t Count = WriteCount;
  const std::int64_t Bytes = WriteBytes;
  File.Close();

  // Saving writes the globals back; RunTime is at least the stored 1000 because this run's time is
  // added to it.
  RWStatistics(&Ini, true);
  EXPECT_EQ(Count, 9u + 1024u);
  EXPECT_EQ(Bytes, 90 + 33554432);
  EXPECT_EQ(Ini.ReadInt64("Statistics", "WriteBytes", 0), WriteBytes);
  EXPECT_EQ(Ini.ReadInt64("Statistics", "WriteCount", 0), WriteCount);
  EXPECT_EQ(Ini.ReadString("Statistics", "Version", ""), GetProjectInfo(piProductVersion));
  EXPECT_EQ(Ini.ReadInt64("Statistics", "RunCount", 0), 6);
  EXPECT_GE(Ini.ReadInt64("Statistics", "RunTime", 0), 1000);
}

TEST(Start, ReloadAfterAnOutsideChangeCountsTheRunTwice) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  WriteFileBytes(Name, kStored);
  TDIniFile Ini(Name);
  // Registering the hook loads the statistics at once, which is why the count is already 6 on the
  // next line.
  const TRWOptions Statistics{&Ini, [&](bool Save) { RWStatistics(&Ini, Save); }};
  Ini.RegisterRW(Statistics);
  EXPECT_EQ(GetRunCount(), 6u);
  // TimerTick writes the settings, so the run time read just after it is the figure the file now
  // holds.
  Ini.TimerTick();
  const std::int64_t WrittenTime = GetRunTime();

  // Moving the file's time an hour back makes it look changed from outside, so CheckWatchedFiles
  // asks once, and the scripted yes makes it load the statistics again.
  std::filesystem::last_write_time(Name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  TScriptedAnswers Answers;
  Answers.Answers.push_back(dbYes);
  CheckWatchedFiles();
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_EQ(GetRunCount(), 7u);
  // The time up to the last write is counted again from here on.
  EXPECT_EQ(GetRunTime(), WrittenTime);
  Ini.UnregisterRW(Statistics);
  EXPECT_EQ(Ini.ReadInt64("Statistics", "RunCount", 0), 7);
  // The time up to the earlier write is counted again: with WrittenTime = 1000 + e, the saved
  // figure is at least WrittenTime + e, which is 2 * WrittenTime - 1000.
  EXPECT_GE(Ini.ReadInt64("Statistics", "RunTime", 0), 2 * WrittenTime - 1000);
}

TEST(Start, StatisticsSaturateInsteadOfWrapping) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  // Each figure sits at or past the limit of its type: RunCount and WriteCount at UINT32_MAX,
  // ReadCount one above it, RunTime at INT64_MAX, ReadBytes with 20 digits, and WriteBytes 7 below
  // INT64_MAX.
  WriteFileBytes(Name,
                 "[Statistics]\r\nRunCount=4294967295\r\nRunTime=9223372036854775807\r\nReadCount=4294967296\r\n"
                 "ReadBytes=99999999999999999999\r\nWriteCount=4294967295\r\nWriteBytes=9223372036854775800\r\n");
  TDIniFile Ini(Name);
  RWStatistics(&Ini, false);
  EXPECT_EQ(GetRunCount(), UINT32_MAX) << "this run is counted without wrapping to 0";
  EXPECT_EQ(GetRunTime(), INT64_MAX);
  EXPECT_EQ(ReadCount, UINT32_MAX);
  EXPECT_EQ(ReadBytes, INT64_MAX);

  TFile File;
  ASSERT_TRUE(File.Open(Folder / "Test.tmp", fmRewrite, FILE_FLAG_NO_PREFIX));
  const std::vector<char> Block(32768, 'b');
  // One 32768-byte write would push WriteBytes past INT64_MAX and WriteCount past UINT32_MAX; both
  // stop at their maximum.
  ASSERT_TRUE(File.BlockWrite(Block.data(), std::uint32_t(Block.size())));
  EXPECT_EQ(WriteCount, UINT32_MAX);
  EXPECT_EQ(WriteBytes, INT64_MAX);
  File.Close();

  RWStatistics(&Ini, true);
  for (const auto& [Key, Expected] : std::vector<std::pair<std::string, std::string>>{
           {"RunCount", "4294967295"}, {"RunTime", "9223372036854775807"}, {"WriteBytes", "9223372036854775807"}})
    EXPECT_EQ(Ini.ReadString("Statistics", Key, ""), Expected) << Key;

  // Negative figures are no totals at all.
  WriteFileBytes(Name, "[Statistics]\r\nRunCount=-2\r\nRunTime=-5\r\nReadBytes=-1\r\n");
  TDIniFile Negative(Name);
  // Negative stored figures are taken as zero, so this run brings the count to 1.
  RWStatistics(&Negative, false);
  EXPECT_EQ(GetRunCount(), 1u);
  EXPECT_EQ(GetRunTime(), 0);
  EXPECT_EQ(ReadBytes, 0);

  // The other tests count on from ordinary figures.
  WriteFileBytes(Name, kStored);
  TDIniFile Ordinary(Name);
  // Loading kStored resets the shared globals; this load counts a run as well.
  RWStatistics(&Ordinary, false);
}

TEST(Start, FirstStartWithoutSettingsCountsOne) {
  TTempFolder Folder;
  // The settings file does not exist, so every key is missing.
  TDIniFile Ini(Folder / "none.ini");
  const std::uint32_t Before = GetRunCount();
  RWStatistics(&Ini, false);
  // Missing keys leave the values as they are; a fresh program starts from 0.
  EXPECT_EQ(GetRunCount(), Before + 1);
}

}  // namespace
