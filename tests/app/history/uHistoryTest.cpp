/*
 * Exercises THistory, the SQLite store of benchmark runs. The tests cover creating and upgrading
 * its layout, reading runs back field for field, filtering and deleting, refusing files it must
 * not use, and its behaviour under locks, killed writers and concurrent writers. SqlText, SqlInt
 * and SqlRun open their own TSqlConnection to inspect or change the file behind THistory's back.
 * Fingerprint snapshots a path so a refused file can be shown untouched. Each test gets a
 * temporary folder and a TScriptedAnswers that records every message shown. The writer tests fork
 * children that each open their own THistory.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "SpecialFiles.h"
#include "TestSupport.h"
#include "app/history/uHistory.h"
#include "app/history/uSqlite.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

// A run with every field the history keeps set to something of its own.
TBenchmarkResult SampleResult(TBenchmarkTest Test, const std::string& File, std::int64_t Speed) {
  // Every field is set away from its default, so a column that is not stored or not read back
  // shows up as a mismatch in ExpectSameRun.
  TBenchmarkResult R;
  R.Plan.Test = Test;
  R.Plan.FileName = File;
  R.Plan.BufferSize = 4096;
  R.Plan.BlockCount = 2560;
  R.Plan.FileSize = 4096 * 2560;
  R.Plan.Random = true;
  R.Plan.WriteThrough = true;
  // 0x4000 appears as 16384 in the stored settings text.
  R.Plan.OpenFlags = 0x4000;
  // The values fill the measure settings in declaration order; the settings text in
  // StoredRowsKeepTheirFormat shows which key each one lands on.
  R.Plan.Measure = {true, 32, 4, 3, true, TDataKind::Random, true, true, true};
  R.Outcome = TRunOutcome::Aborted;
  R.ErrorText = "stopped, \"early\"";
  R.Blocks = 2000;
  R.Bytes = 2000 * 4096;
  R.ElapsedTicks = 123456789;
  R.ElapsedNanoseconds = 123456789;
  R.Milliseconds = 123;
  R.Speed = Speed;
  R.Iops = 16200;
  // (i * 7919) % 90000 scatters the 2000 samples over 20000..109999 ns, and the last one gets
  // 5000000 added, so the histogram also holds one far outlier bucket.
  for (std::int64_t i = 0; i < 2000; ++i) R.Latency.Add(20000 + (i * 7919) % 90000 + (i == 1999 ? 5000000 : 0));
  R.Series = {{100000000, 1 << 20}, {200000000, 3 << 20}};
  // Three distinct pass speeds, so both their values and their order are checked.
  R.PassSpeeds = {Speed - 5, Speed, Speed + 5};
  R.VerifyMismatch = 8192;
  R.Verified = true;
  R.VerifiedBytes = 2000 * 4096;
  R.QueueDepth = 32;
  R.Jobs = 4;
  R.Notes = {"The file system compresses.", "Another program read the disk."};
  return R;
}

// Runs of a device or mount point or model, and of a test.
THistoryFilter Pick(const std::string& Device, const std::string& Test) {
  THistoryFilter Filter;
  Filter.Device = Device;
  Filter.Test = Test;
  return Filter;
}

os::TDeviceFacts SampleDevice(const std::string& Device, const std::string& Mount, const std::string& Model) {
  return {Mount, "ext4", Device, Model, 512, 4096, 0};
}

// The first value that a statement gives on a connection of the test's own,
// apart from THistory's; empty or 0 when there is none.
std::string SqlText(const std::string& File, const std::string& Sql) {
  // Returns the column's bytes, so a number comes back as its text; a failed open or a statement
  // with no row gives an empty string.
  TSqlConnection Db;
  std::string Error;
  if (!Db.Open(File, Error)) return {};
  TSqlStatement Query(Db, Sql);
  return Query.Run() == TSqlStep::Row ? Query.Bytes(0) : std::string();
}
std::int64_t SqlInt(const std::string& File, const std::string& Sql) {
  const std::string Text = SqlText(File, Sql);
  // Meant for statements that yield an integer; an empty result maps to 0.
  return Text.empty() ? 0 : std::stoll(Text);
}

// A row of the first layout's columns, as a program of that layout stored it;
// the columns added since take their defaults.
std::string InsertFirstLayoutRow(const std::string& Values) {
  // Returns the statement up to and including "VALUES (", so the caller's values must close the
  // parenthesis. Naming the columns lets any column outside this list take its default.
  return "INSERT INTO runs (id, time, test, file, file_size, buffer_size, block_count, settings, mount_point, "
         "file_system, device, model, logical_block_size, physical_block_size, rotational, outcome, error, blocks, "
         "bytes, ticks, nanoseconds, milliseconds, speed, iops, queue_depth, jobs, p99, latency, series, "
         "pass_speeds, verified, verified_bytes, verify_mismatch, notes) VALUES (" +
         Values;
}

void SqlRun(const std::string& File, const std::vector<std::string>& Statements) {
  TSqlConnection Db;
  std::string Error;
  // An ASSERT in a void helper ends only this helper, so callers that must stop check
  // HasFatalFailure. Each statement must step to Done, so a statement that returns rows fails
  // here.
  ASSERT_TRUE(Db.Open(File, Error)) << Error;
  for (const std::string& Sql : Statements) {
    TSqlStatement Statement(Db, Sql);
    ASSERT_EQ(Statement.Run(), TSqlStep::Done) << Sql << ": " << Statement.Error();
  }
}

std::string FileBytes(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// What a name leads to: the link and the kind, time and bytes of its target,
// whose change would show a write. A FIFO is never opened: that would block.
std::string Fingerprint(const std::string& File) {
  namespace fs = std::filesystem;
  std::error_code Error;
  // symlink_status describes the name itself, and the error_code overloads keep a dangling link or
  // a missing path from throwing.
  std::string Print = std::to_string(int(fs::symlink_status(File, Error).type()));
  if (fs::is_symlink(File, Error)) Print += " -> " + fs::read_symlink(File, Error).string();
  // status follows links, so the kind, time and bytes recorded are the target's.
  const fs::file_status Target = fs::status(File, Error);
  Print += " " + std::to_string(int(Target.type()));
  if (fs::exists(Target)) Print += " " + std::to_string(fs::last_write_time(File, Error).time_since_epoch().count());
  if (fs::is_regular_file(Target)) Print += " " + FileBytes(File);
  return Print;
}

void ExpectSameRun(const TBenchmarkResult& A, const TBenchmarkResult& B) {
  EXPECT_EQ(A.Plan.Test, B.Plan.Test);
  EXPECT_EQ(A.Plan.FileName, B.Plan.FileName);
  EXPECT_EQ(A.Plan.FileSize, B.Plan.FileSize);
  EXPECT_EQ(A.Plan.BufferSize, B.Plan.BufferSize);
  EXPECT_EQ(A.Plan.BlockCount, B.Plan.BlockCount);
  EXPECT_EQ(A.Plan.Random, B.Plan.Random);
  EXPECT_EQ(A.Plan.ThroughCache, B.Plan.ThroughCache);
  EXPECT_EQ(A.Plan.WriteThrough, B.Plan.WriteThrough);
  EXPECT_EQ(A.Plan.OpenFlags, B.Plan.OpenFlags);
  const TMeasureSettings &M = A.Plan.Measure, &N = B.Plan.Measure;
  EXPECT_EQ(
      std::tie(M.DirectRandom, M.QueueDepth, M.Jobs, M.Passes, M.Warmup, M.Data, M.Verify, M.Cold, M.RecordLatency),
      std::tie(N.DirectRandom, N.QueueDepth, N.Jobs, N.Passes, N.Warmup, N.Data, N.Verify, N.Cold, N.RecordLatency));
  EXPECT_EQ(A.Outcome, B.Outcome);
  EXPECT_EQ(A.ErrorText, B.ErrorText);
  EXPECT_EQ(std::tie(A.Blocks, A.Bytes, A.ElapsedTicks, A.ElapsedNanoseconds, A.Milliseconds, A.Speed, A.Iops),
            std::tie(B.Blocks, B.Bytes, B.ElapsedTicks, B.ElapsedNanoseconds, B.Milliseconds, B.Speed, B.Iops));
  EXPECT_EQ(std::tuple(A.Latency.Count(), A.Latency.Sum(), A.Latency.Min(), A.Latency.Max()),
            std::tuple(B.Latency.Count(), B.Latency.Sum(), B.Latency.Min(), B.Latency.Max()));
  EXPECT_EQ(A.Latency.Mean(), B.Latency.Mean());
  // Every permille from 0 to 1000 is compared; ASSERT stops at the first mismatch instead of
  // reporting up to 1001 of them.
  for (int Permille = 0; Permille <= 1000; ++Permille)
    ASSERT_EQ(A.Latency.Percentile(Permille / 1000.0), B.Latency.Percentile(Permille / 1000.0)) << Permille;
  ASSERT_EQ(A.Latency.Buckets().size(), B.Latency.Buckets().size());
  for (std::size_t i = 0; i < A.Latency.Buckets().size(); ++i)
    EXPECT_EQ(std::tie(A.Latency.Buckets()[i].Low, A.Latency.Buckets()[i].Count),
              std::tie(B.Latency.Buckets()[i].Low, B.Latency.Buckets()[i].Count));
  ASSERT_EQ(A.Series.size(), B.Series.size());
  for (std::size_t i = 0; i < A.Series.size(); ++i)
    EXPECT_EQ(std::tie(A.Series[i].Nanoseconds, A.Series[i].Bytes),
              std::tie(B.Series[i].Nanoseconds, B.Series[i].Bytes));
  EXPECT_EQ(A.PassSpeeds, B.PassSpeeds);
  EXPECT_EQ(A.VerifyMismatch, B.VerifyMismatch);
  EXPECT_EQ(A.Verified, B.Verified);
  EXPECT_EQ(A.VerifiedBytes, B.VerifiedBytes);
  EXPECT_EQ(A.QueueDepth, B.QueueDepth);
  EXPECT_EQ(A.Jobs, B.Jobs);
  EXPECT_EQ(A.Notes, B.Notes);
}

class HistoryTest : public ::testing::Test {
 protected:
  // Each test gets its own folder. File lies in "sub", which tests make themselves when something
  // must exist at File before THistory opens it.
  TTempFolder Folder;
  std::string File = Folder / "sub/history.sqlite";
  // Records every message shown while the fixture lives; tests check that it stays empty or holds
  // the expected warning.
  TScriptedAnswers Answers;
};

TEST_F(HistoryTest, NewFileGetsTheLayoutAndRunsComeBackWhole) {
  THistory History;
  ASSERT_TRUE(History.Open(File));
  // Opening a missing file creates it and stamps the current layout version.
  EXPECT_EQ(SqlInt(File, "PRAGMA user_version"), THistory::SchemaVersion);
  // Texts go in as their bytes: a file name that is no valid UTF-8 comes back as it was.
  const TBenchmarkResult Sample = SampleResult(TBenchmarkTest::Write, Folder / "odd\xff name, \"q\".tmp", 81920000);
  const os::TDeviceFacts Device = SampleDevice("/dev/nvme0n1p2", "/", "Disk \xc3\xa9 1");
  std::string Error;
  ASSERT_TRUE(History.Add(Sample, Device, Error)) << Error;
  // A Memory run with empty device facts.
  ASSERT_TRUE(History.Add(SampleResult(TBenchmarkTest::Memory, "", 5), {}, Error)) << Error;

  // Read through a second opening, as another program would.
  THistory Again;
  ASSERT_TRUE(Again.Open(File));
  const std::vector<THistoryRun> Runs = Again.Runs();
  ASSERT_EQ(Runs.size(), 2u);
  // Runs come back in id order.
  EXPECT_LT(Runs[0].Id, Runs[1].Id);
  // Time is set when the run is added, not taken from the result.
  EXPECT_GT(Runs[0].Time, 1700000000000);
  ExpectSameRun(Runs[0].Result, Sample);
  const os::TDeviceFacts& Read = Runs[0].Device;
  EXPECT_EQ(std::tie(Read.MountPoint, Read.FileSystemType, Read.Device, Read.Model, Read.LogicalBlockSize,
                     Read.PhysicalBlockSize, Read.Rotational),
            std::tie(Device.MountPoint, Device.FileSystemType, Device.Device, Device.Model, Device.LogicalBlockSize,
                     Device.PhysicalBlockSize, Device.Rotational));
  // Empty facts read back with Rotational -1 and an empty label.
  EXPECT_EQ(Runs[1].Device.Rotational, -1);
  EXPECT_EQ(DeviceLabel(Runs[1].Device), "");
  // Nothing in a normal add-and-read should show a message.
  EXPECT_TRUE(Answers.Requests.empty());
}

TEST_F(HistoryTest, RunWithoutLatencyOrSeriesStaysEmpty) {
  THistory History;
  ASSERT_TRUE(History.Open(File));
  TBenchmarkResult Bare;
  Bare.Plan.Test = TBenchmarkTest::Read;
  Bare.Plan.FileName = "/tmp/x";
  std::string Error;
  ASSERT_TRUE(History.Add(Bare, {}, Error)) << Error;
  const std::vector<THistoryRun> Runs = History.Runs();
  ASSERT_EQ(Runs.size(), 1u);
  ExpectSameRun(Runs[0].Result, Bare);
  EXPECT_EQ(Runs[0].Result.Latency.Count(), 0);
}

// A row as this layout has always stored it reads back whole, and a run stored
// now writes its settings in the very same text.
TEST_F(HistoryTest, StoredRowsKeepTheirFormat) {
  // The exact settings text a stored row holds. After Add it must match byte for byte, so key
  // order and spelling are fixed.
  const char* Settings =
      R"({"random":true,"through_cache":false,"write_through":true,"open_flags":16384,"direct_random":true,)"
      R"("queue_depth":32,"jobs":4,"passes":3,"warmup":true,"data":"random","verify":true,"cold":true,)"
      R"("record_latency":true})";
  {
    THistory History;
    ASSERT_TRUE(History.Open(File));
  }
  // The latency JSON holds three samples, 100, 200 and 5000, with sum 5300, and the p99 column
  // holds 5000.
  SqlRun(File, {InsertFirstLayoutRow(R"(1, 1700000000123, 'write', '/data/t.tmp', 10485760, 4096, 2560,
      ')") + Settings +
                R"(', '/', 'ext4', '/dev/sda1', 'Disk', 512, 4096, 0, 'aborted', 'stopped', 2000, 8192000, 123456789,
      123456789, 123, 81920000, 16200, 32, 4, 5000,
      '{"count":3,"sum":5300,"min":100,"max":5000,"buckets":[[100,101,1],[200,202,1],[4992,5056,1]]}',
      '[[100000000,1048576],[200000000,3145728]]', '[81919995,81920000,81920005]', 1, 8192000, 8192,
      '["The file system compresses."]'))"});
  // Expected differs from SampleResult only where the hand-written row does: the error text, the
  // three samples and a single note.
  TBenchmarkResult Expected = SampleResult(TBenchmarkTest::Write, "/data/t.tmp", 81920000);
  Expected.ErrorText = "stopped";
  Expected.Latency.Clear();
  for (std::int64_t Sample : {100, 200, 5000}) Expected.Latency.Add(Sample);
  Expected.Notes.resize(1);

  THistory History;
  ASSERT_TRUE(History.Open(File));
  std::vector<THistoryRun> Runs = History.Runs();
  ASSERT_EQ(Runs.size(), 1u);
  EXPECT_EQ(Runs[0].Time, 1700000000123);
  EXPECT_EQ(DeviceLabel(Runs[0].Device), "/dev/sda1");
  ExpectSameRun(Runs[0].Result, Expected);

  std::string Error;
  // Adding the run read back stores it as id 2, and its settings must equal the row written by
  // hand.
  ASSERT_TRUE(History.Add(Expected, {}, Error)) << Error;
  EXPECT_EQ(SqlText(File, "SELECT settings FROM runs WHERE id = 2"), Settings);
  Runs = History.Runs();
  ASSERT_EQ(Runs.size(), 2u);
  ExpectSameRun(Runs[1].Result, Expected);
}

// A damaged latency column costs the run its histogram, nothing more.
TEST_F(HistoryTest, JunkLatencyLeavesTheRunWithoutAHistogram) {
  THistory History;
  ASSERT_TRUE(History.Open(File));
  std::string Error;
  const TBenchmarkResult Sample = SampleResult(TBenchmarkTest::Read, "/a", 5000);
  ASSERT_TRUE(History.Add(Sample, {}, Error)) << Error;
  // Each value breaks the histogram in another way. They cover text that is not JSON, an array
  // instead of an object, and buckets that are not a list. They also cover a quoted number, a
  // bucket of two items, buckets out of order, bucket counts that do not add up to count, and
  // counts whose sum overflows int64. The rest are a negative bound, a stray field of the wrong
  // type, a count beyond int64 and a fractional sum.
  for (const char* Junk : {"no json", "[1,2,3]", R"({"count":2,"sum_ns":3,"min_ns":1,"max_ns":2,"buckets":"many"})",
                           R"({"count":2,"sum_ns":3,"min_ns":1,"max_ns":2,"buckets":[[1,2,1],[2,"3",1]]})",
                           R"({"count":2,"sum_ns":3,"min_ns":1,"max_ns":2,"buckets":[[1,2,1],[2,3]]})",
                           R"({"count":2,"sum_ns":3,"min_ns":1,"max_ns":2,"buckets":[[2,3,1],[1,2,1]]})",
                           R"({"count":2,"sum_ns":3,"min_ns":1,"max_ns":2,"buckets":[[1,2,1],[2,3,1000000]]})",
                           R"({"count":9223372036854775807,"sum_ns":0,"min_ns":0,"max_ns":99,)"
                           R"("buckets":[[0,1,9223372036854775807],[99,100,9223372036854775807]]})",
                           R"({"count":2,"sum":3,"min":1,"max":2,"buckets":[[1,2,1],[-2,3,1]]})",
                           R"({"count":1,"sum_ns":1,"min_ns":1,"max_ns":1,"buckets":[[1,2,1]],"sum":"x"})",
                           R"({"count":1e300,"sum_ns":1,"min_ns":1,"max_ns":1,"buckets":[[1,2,1]]})",
                           R"({"count":1,"sum_ns":1.5,"min_ns":1,"max_ns":1,"buckets":[[1,2,1]]})"}) {
    // Written through a second connection while History stays open, so each Runs call reads the
    // damaged row afresh.
    SqlRun(File, {std::string("UPDATE runs SET latency = '") + Junk + "'"});
    const std::vector<THistoryRun> Runs = History.Runs();
    ASSERT_EQ(Runs.size(), 1u) << Junk;
    EXPECT_EQ(Runs[0].Result.Latency.Count(), 0) << Junk;
    EXPECT_TRUE(Runs[0].Result.Latency.Buckets().empty()) << Junk;
    // The run's other columns still read back.
    EXPECT_EQ(Runs[0].Result.Speed, Sample.Speed) << Junk;
    EXPECT_EQ(Runs[0].Result.Series.size(), Sample.Series.size()) << Junk;
  }
  // The damaged histogram is dropped silently; no message is shown.
  EXPECT_TRUE(Answers.Requests.empty());
}

// A history whose table another program has dropped lists nothing and says
// why; adding fails with SQLite's reason.
TEST_F(HistoryTest, HistoryWithoutItsTableSaysWhy) {
  THistory History;
  ASSERT_TRUE(History.Open(File));
  std::string Error;
  ASSERT_TRUE(History.Add(SampleResult(TBenchmarkTest::Read, "/a", 1), SampleDevice("/dev/sda1", "/", "Disk"), Error))
      << Error;
  // Dropped through another connection while History stays open.
  SqlRun(File, {"DROP TABLE runs"});
  EXPECT_TRUE(History.Runs().empty());
  EXPECT_TRUE(History.Devices().empty());
  // Add passes SQLite's own text back through Error.
  EXPECT_FALSE(History.Add(SampleResult(TBenchmarkTest::Read, "/b", 2), {}, Error));
  EXPECT_NE(Error.find("no such table"), std::string::npos) << Error;
  const std::vector<std::string> Texts = Answers.Texts();
  // Exactly two messages come of the three calls, each saying the history cannot be read and
  // naming the missing table.
  ASSERT_EQ(Texts.size(), 2u);
  for (const std::string& Text : Texts) {
    EXPECT_NE(Text.find("cannot be read"), std::string::npos) << Text;
    EXPECT_NE(Text.find("no such table: runs"), std::string::npos) << Text;
  }
}

TEST_F(HistoryTest, VersionZeroFileIsUpgradedAndKeepsWhatItHeld) {
  // The folder is made here because a raw connection writes the file before THistory is ever
  // opened.
  std::filesystem::create_directories(Folder / "sub");
  // A version 0 file holding an unrelated table, which the upgrade must leave as it is.
  SqlRun(File, {"CREATE TABLE notes (text TEXT)", "INSERT INTO notes VALUES ('kept')"});
  ASSERT_EQ(SqlInt(File, "PRAGMA user_version"), 0);
  {
    THistory History;
    ASSERT_TRUE(History.Open(File));
    std::string Error;
    EXPECT_TRUE(History.Add(SampleResult(TBenchmarkTest::Read, "/a", 1), {}, Error)) << Error;
  }
  // The upgrade has stamped the current version.
  EXPECT_EQ(SqlInt(File, "PRAGMA user_version"), THistory::SchemaVersion);
  EXPECT_EQ(SqlText(File, "SELECT text FROM notes"), "kept");
  EXPECT_EQ(SqlInt(File, "SELECT count(*) FROM runs"), 1);
  // A second opening finds the layout current and changes nothing.
  THistory Again;
  ASSERT_TRUE(Again.Open(File));
  EXPECT_EQ(Again.Runs().size(), 1u);
  EXPECT_TRUE(Answers.Requests.empty());
}

// What a file that may not be used gets: a message naming it, a closed history
// in which adding fails, and the file exactly as it was.
struct TRefusedFile {
  const char* Name;
  // Puts the obstacle at File; it may skip the test or fail fatally.
  std::function<void(const std::string&)> Make;
  const char* MessagePart;
};

// A socket left bound at File, as a program that listens there would leave it.
void MakeSocket(const std::string& File) { ASSERT_TRUE(MakeStandIn(File, TStandIn::Socket)) << File; }

// Runs the refusal test once for each TRefusedFile listed below, with the fixture's folder and
// answers.
class HistoryRefusal : public HistoryTest, public ::testing::WithParamInterface<TRefusedFile> {};

TEST_P(HistoryRefusal, FileIsReportedAndLeftUntouched) {
  std::filesystem::create_directories(Folder / "sub");
  GetParam().Make(File);
  // Make may have skipped, or failed through an ASSERT that only left the lambda, so the test
  // stops here.
  if (IsSkipped() || HasFatalFailure()) return;
  // Taken before Open so that any write, even a change of modification time, shows up.
  const std::string Before = Fingerprint(File);
  // Should the open ever wait, the test ends with a signal instead of holding the run of tests.
  const THangGuard Guard(60);
  THistory History;
  EXPECT_FALSE(History.Open(File));
  EXPECT_FALSE(History.IsOpen());
  ASSERT_EQ(Answers.Requests.size(), 1u);
  // Exactly one message, at warning level, naming the file and the reason.
  EXPECT_EQ(Answers.Requests[0].Level, mlWarning);
  const std::string Message = Answers.Texts()[0];
  EXPECT_NE(Message.find(File), std::string::npos) << Message;
  EXPECT_NE(Message.find(GetParam().MessagePart), std::string::npos) << Message;
  std::string Error;
  // A refused history stays closed: Add fails with a reason and Runs is empty.
  EXPECT_FALSE(History.Add(SampleResult(TBenchmarkTest::Read, "/a", 1), {}, Error));
  EXPECT_FALSE(Error.empty());
  EXPECT_TRUE(History.Runs().empty());
  EXPECT_EQ(Fingerprint(File), Before);
  // No "-journal" file may be left beside it, as SQLite makes one when it writes.
  for (const auto& Entry : std::filesystem::directory_iterator(Folder / "sub"))
    EXPECT_EQ(Entry.path().string().find("-journal"), std::string::npos) << Entry.path();
}

// Each case is named after its Name field. A dangling link into an existing folder is accepted, as
// LinkToAMissingFileMakesTheHistoryThere shows; LinkIntoNoFolder differs only in that its folder
// is missing.
INSTANTIATE_TEST_SUITE_P(
    Files, HistoryRefusal,
    ::testing::Values(
        TRefusedFile{"Junk",
                     [](const std::string& File) {
                       // 4096 'x' bytes followed by text do not form an SQLite file.
                       std::ofstream(File, std::ios::binary) << std::string(4096, 'x') << "not a database";
                     },
                     "no run history"},
        TRefusedFile{
            "NewerVersion",
            [](const std::string& File) {
              // user_version 7 stands above the version this program knows, so the file is refused
              // untouched.
              SqlRun(File, {"CREATE TABLE runs (id INTEGER PRIMARY KEY, later TEXT)", "PRAGMA user_version = 7"});
            },
            "newer version"},
        // The upgrade's first step meets a table of that name: it is undone whole.
        TRefusedFile{"FailedUpgrade",
                     [](const std::string& File) { SqlRun(File, {"CREATE TABLE runs (something TEXT)"}); },
                     "cannot be prepared"},
        // A FIFO must not hold the program: reading it would wait for a writer that never comes.
        TRefusedFile{"Fifo", [](const std::string& File) { ASSERT_EQ(mkfifo(File.c_str(), 0600), 0); },
                     "is not a regular file"},
        TRefusedFile{"LinkToFifo",
                     [](const std::string& File) {
                       // The link is relative, so it resolves beside File in sub.
                       ASSERT_EQ(mkfifo((File + ".fifo").c_str(), 0600), 0);
                       std::filesystem::create_symlink("history.sqlite.fifo", File);
                     },
                     "is not a regular file"},
        TRefusedFile{"Socket", MakeSocket, "is not a regular file"},
        TRefusedFile{"Device",
                     [](const std::string& File) {
                       // Making a device node needs privileges; without them the case is skipped.
                       if (mknod(File.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                         GTEST_SKIP() << "cannot make a device node here";
                     },
                     "is not a regular file"},
        TRefusedFile{"Folder", [](const std::string& File) { std::filesystem::create_directory(File); },
                     "is not a regular file"},
        TRefusedFile{"LinkToJunk",
                     [](const std::string& File) {
                       std::ofstream(File + ".junk", std::ios::binary) << std::string(4096, 'x');
                       std::filesystem::create_symlink("history.sqlite.junk", File);
                     },
                     "no run history"},
        TRefusedFile{"LinkIntoNoFolder",
                     [](const std::string& File) { std::filesystem::create_symlink("missing/history.sqlite", File); },
                     "cannot be opened"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A link whose file is yet to be made leads to where the history is kept.
TEST_F(HistoryTest, LinkToAMissingFileMakesTheHistoryThere) {
  std::filesystem::create_directories(Folder / "sub");
  std::filesystem::create_directories(Folder / "kept");
  // The link is relative to sub and leads to kept/runs.sqlite, which does not exist yet.
  std::filesystem::create_symlink("../kept/runs.sqlite", File);
  {
    THistory History;
    ASSERT_TRUE(History.Open(File));
    std::string Error;
    ASSERT_TRUE(History.Add(SampleResult(TBenchmarkTest::Read, "/a", 1), {}, Error)) << Error;
  }
  // The link survives: the history is made at its target, not in its place.
  EXPECT_TRUE(std::filesystem::is_symlink(File));
  EXPECT_EQ(SqlInt(Folder / "kept/runs.sqlite", "SELECT count(*) FROM runs"), 1);
  EXPECT_TRUE(Answers.Requests.empty());
}

TEST_F(HistoryTest, FiltersPickByDeviceNameMountPointModelAndTest) {
  THistory History;
  ASSERT_TRUE(History.Open(File));
  const os::TDeviceFacts Nvme = SampleDevice("/dev/nvme0n1p2", "/", "Fast Disk");
  const os::TDeviceFacts Usb = SampleDevice("/dev/sdb1", "/media/stick", "Stick");
  std::string Error;
  // The runs get ids 1 to 4 in this order, and the Memory run has no device facts.
  for (const auto& [Kind, Device] :
       std::vector<std::pair<TBenchmarkTest, os::TDeviceFacts>>{{TBenchmarkTest::Read, Nvme},
                                                                {TBenchmarkTest::Write, Nvme},
                                                                {TBenchmarkTest::Read, Usb},
                                                                {TBenchmarkTest::Memory, {}}})
    ASSERT_TRUE(History.Add(SampleResult(Kind, "/f", 1), Device, Error)) << Error;

  struct TCase {
    THistoryFilter Filter;
    std::vector<std::int64_t> Ids;
  };
  // Device filters match a device name, mount point or model exactly. "/dev/sdb" is only a prefix
  // and finds nothing, and the Memory run matches no device. Filters combine, so a device paired
  // with a test it never ran gives nothing.
  for (const TCase& Case : std::vector<TCase>{{{}, {1, 2, 3, 4}},
                                              {Pick("/dev/nvme0n1p2", ""), {1, 2}},
                                              {Pick("/media/stick", ""), {3}},
                                              {Pick("Fast Disk", "write"), {2}},
                                              {Pick("", "read"), {1, 3}},
                                              {Pick("", "memory"), {4}},
                                              {Pick("/dev/sdb", ""), {}},
                                              {Pick("/dev/sdb1", "write"), {}}}) {
    std::vector<std::int64_t> Ids;
    for (const THistoryRun& Run : History.Runs(Case.Filter)) Ids.push_back(Run.Id);
    EXPECT_EQ(Ids, Case.Ids) << Case.Filter.Device << "/" << Case.Filter.Test;
  }
  // Each device name is listed once, and the Memory run's empty facts add none.
  EXPECT_EQ(History.Devices(), (std::vector<std::string>{"/dev/nvme0n1p2", "/dev/sdb1"}));

  // An id that does not exist, 99, does not make Delete fail.
  ASSERT_TRUE(History.Delete({1, 3, 99}, Error)) << Error;
  std::vector<std::int64_t> Left;
  for (const THistoryRun& Run : History.Runs()) Left.push_back(Run.Id);
  EXPECT_EQ(Left, (std::vector<std::int64_t>{2, 4}));
  // Deleting the only /dev/sdb1 run drops that device from the list.
  EXPECT_EQ(History.Devices(), (std::vector<std::string>{"/dev/nvme0n1p2"}));
}

// A file test as the filters see it: how it ran and how it ended.
TBenchmarkResult ModeResult(TBenchmarkTest Test, bool Random, bool Direct, int Depth, int Passes, TRunOutcome Outcome) {
  // Direct clears ThroughCache and sets DirectRandom. Depth 1 gets one job and any other depth
  // gets four.
  TBenchmarkResult R = SampleResult(Test, "/f", 1);
  R.Plan.Random = Random;
  R.Plan.ThroughCache = !Direct;
  R.Plan.WriteThrough = false;
  R.Plan.Measure.DirectRandom = Direct;
  R.Plan.Measure.Passes = Passes;
  R.QueueDepth = Depth;
  R.Jobs = Depth == 1 ? 1 : 4;
  R.Outcome = Outcome;
  return R;
}

// The filters on how a run ran read the settings of every row, also of a row
// that an older program stored before its settings held all of today's keys.
TEST_F(HistoryTest, FiltersPickByHowARunRanAndHowItEnded) {
  {
    THistory History;
    ASSERT_TRUE(History.Open(File));
  }
  // 1: sequential, through the cache, a read; its settings know only the three switches.
  SqlRun(File, {InsertFirstLayoutRow(R"(1, 1700000000123, 'read', '/f', 4096, 4096, 1,
      '{"random":false,"through_cache":true,"write_through":true}', '/', 'ext4', '/dev/sda1', 'Disk', 512, 4096, 0,
      'done', '', 1, 4096, 1000, 1000, 1, 4096000, 1000, 1, 1, 0, 'null', '[]', '[]', 0, 0, -1, '[]'))")});
  // Opened only after the hand-made row is in.
  THistory History;
  ASSERT_TRUE(History.Open(File));
  std::string Error;
  TBenchmarkResult Through = ModeResult(TBenchmarkTest::Write, false, true, 1, 1, TRunOutcome::Done);
  Through.Plan.WriteThrough = true;
  for (const TBenchmarkResult& Result :
       {Through,                                                                     // 2
        ModeResult(TBenchmarkTest::Read, true, false, 32, 3, TRunOutcome::Aborted),  // 3
        ModeResult(TBenchmarkTest::Write, true, true, 32, 1, TRunOutcome::Failed),   // 4
        ModeResult(TBenchmarkTest::Memory, false, false, 1, 1, TRunOutcome::Done)})  // 5
    ASSERT_TRUE(History.Add(Result, SampleDevice("/dev/sda1", "/", "Disk"), Error)) << Error;

  struct TCase {
    const char* Name;
    THistoryFilter Filter;
    std::vector<std::int64_t> Ids;
  };
  // Builds a filter with just one member set, through a pointer to that member.
  auto With = [](auto Field, auto Value) {
    THistoryFilter Filter;
    Filter.*Field = Value;
    return Filter;
  };
  THistoryFilter AbortedRandomRead = With(&THistoryFilter::Random, true);
  AbortedRandomRead.Test = "read";
  AbortedRandomRead.Outcome = TRunOutcome::Aborted;
  // Memory run 5 has no file modes, so it falls outside Random, Sequential, Buffered,
  // NoWriteThrough and Jobs, yet Passes counts it. Row 1 lacks passes in its settings and still
  // matches Passes 1. It also holds write_through true, but as a read it counts as not written
  // through. Run 3 is random at depth 32 without DirectRandom, so it counts as buffered.
  for (const TCase& Case : std::vector<TCase>{
           {"None", {}, {1, 2, 3, 4, 5}},
           {"Random", With(&THistoryFilter::Random, true), {3, 4}},
           {"Sequential", With(&THistoryFilter::Random, false), {1, 2}},
           {"Direct", With(&THistoryFilter::BypassedCache, true), {2, 4}},
           {"Buffered", With(&THistoryFilter::BypassedCache, false), {1, 3}},
           {"WriteThroughOnlyAWrite", With(&THistoryFilter::WroteThrough, true), {2}},
           {"NoWriteThrough", With(&THistoryFilter::WroteThrough, false), {1, 3, 4}},
           {"QueueDepth", With(&THistoryFilter::QueueDepth, 32), {3, 4}},
           {"Jobs", With(&THistoryFilter::Jobs, 1), {1, 2}},
           {"PassesAlsoOfMemory", With(&THistoryFilter::Passes, 1), {1, 2, 4, 5}},
           {"Failed", With(&THistoryFilter::Outcome, TRunOutcome::Failed), {4}},
           {"Done", With(&THistoryFilter::Outcome, TRunOutcome::Done), {1, 2, 5}},
           {"AllTogether", AbortedRandomRead, {3}},
       }) {
    std::vector<std::int64_t> Ids;
    for (const THistoryRun& Run : History.Runs(Case.Filter)) Ids.push_back(Run.Id);
    EXPECT_EQ(Ids, Case.Ids) << Case.Name;
  }
}

// Another program holding the history locked: a writer (BEGIN IMMEDIATE) keeps
// out other writers, one that commits (BEGIN EXCLUSIVE) readers as well.
class THolder {
 public:
  // Held is true only if the connection opened and the BEGIN finished; the lock then lasts as long
  // as this object.
  THolder(const std::string& File, const std::string& Begin) {
    std::string Error;
    Held = Db.Open(File, Error) && TSqlStatement(Db, Begin).Run() == TSqlStep::Done;
  }
  ~THolder() {
    // Rolling back ends the transaction and releases the lock without changing anything.
    if (Held) TSqlStatement(Db, "ROLLBACK").Run();
  }
  bool Held = false;

 private:
  TSqlConnection Db;
};

// A history that another program holds locked: after the wait it is busy, with
// a message when it is opened and an error when a run is added; a wait that is
// interrupted ends at the first step, without a message. The history stays
// whole and takes runs again once the lock is gone.
TEST_F(HistoryTest, LockHeldByAnotherProgramIsBusyOrInterrupted) {
  const struct {
    const char* Name;
    const char* Begin;
    bool Interrupt;
    bool OpenFirst;  // the lock comes while the history is open, for Add
  } Cases[] = {{"OpenWhileHeld", "BEGIN EXCLUSIVE", false, false},
               {"AddWhileAnotherWrites", "BEGIN IMMEDIATE", false, true},
               {"OpenInterrupted", "BEGIN EXCLUSIVE", true, false},
               {"AddInterrupted", "BEGIN IMMEDIATE", true, true}};
  {
    THistory Create;
    ASSERT_TRUE(Create.Open(File));
  }
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Answers.Requests.clear();
    int Asked = 0;
    THistory History;
    // The interrupted cases pass a callback that counts its calls and returns true on the first
    // one.
    History.SetWait({50, Case.Interrupt ? std::function<bool()>([&Asked] { return ++Asked > 0; }) : nullptr});
    if (Case.OpenFirst) {
      // The Add cases open before the lock exists, so only Add meets it.
      ASSERT_TRUE(History.Open(File));
    }
    {
      // The lock is taken on a separate connection and released when Holder leaves the scope.
      THolder Holder(File, Case.Begin);
      ASSERT_TRUE(Holder.Held);
      std::string Error;
      const bool Done =
          Case.OpenFirst ? History.Add(SampleResult(TBenchmarkTest::Read, "/a", 1), {}, Error) : History.Open(File);
      EXPECT_FALSE(Done);
      EXPECT_EQ(History.Interrupted(), Case.Interrupt);
      EXPECT_EQ(Asked, Case.Interrupt ? 1 : 0) << "asked once, then the wait ended";
      const std::vector<std::string> Texts = Answers.Texts();
      // An interrupted wait and a busy Add show no message; only a busy Open does.
      if (Case.Interrupt || Case.OpenFirst) {
        EXPECT_TRUE(Texts.empty()) << Texts.front();
      } else {
        ASSERT_EQ(Texts.size(), 1u);
        EXPECT_NE(Texts[0].find("is busy"), std::string::npos) << Texts[0];
      }
      if (Case.OpenFirst && !Case.Interrupt) {
        EXPECT_NE(Error.find("busy"), std::string::npos) << Error;
      }
    }
    // Once the lock is gone the file opens and takes a run again, one per case.
    THistory After;
    ASSERT_TRUE(After.Open(File));
    std::string Error;
    EXPECT_TRUE(After.Add(SampleResult(TBenchmarkTest::Read, "/b", 2), {}, Error)) << Error;
  }
  EXPECT_EQ(SqlText(File, "PRAGMA integrity_check"), "ok");
  // One run is added after each of the four cases and none while locked, which makes four.
  EXPECT_EQ(SqlInt(File, "SELECT count(*) FROM runs"), 4);
}

// Ends the process by signal the moment it is sent; the child writes one byte
// to the pipe after each run it has stored.
void AddRunsForever(const std::string& File, int Pipe, int Count) {
  THistory History;
  // _exit with a distinct code ends the child without running the exit handlers it inherited, and
  // tells which step failed.
  if (!History.Open(File)) _exit(2);
  // A negative Count keeps adding runs until the process is killed.
  for (int i = 0; Count < 0 || i < Count; ++i) {
    TBenchmarkResult Run = SampleResult(TBenchmarkTest::Write, "/run", 1000 + i);
    std::string Error;
    if (!History.Add(Run, SampleDevice("/dev/sda1", "/", "Disk"), Error)) _exit(3);
    // One byte per committed run lets the parent count the stored runs.
    if (Pipe >= 0 && write(Pipe, "+", 1) != 1) _exit(4);
  }
  _exit(0);
}

pid_t StartAdder(const std::string& File, int Pipe, int Count) {
  const pid_t Pid = fork();
  // The child never returns from AddRunsForever. The parent gets the child's pid, or -1 if fork
  // failed.
  if (Pid == 0) AddRunsForever(File, Pipe, Count);
  return Pid;
}

TEST_F(HistoryTest, KilledWriterLeavesAWholeHistory) {
  {
    THistory Create;
    ASSERT_TRUE(Create.Open(File));
  }
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  const pid_t Child = StartAdder(File, Pipe[1], -1);
  ASSERT_GT(Child, 0);
  // With the write end closed here, read returns 0 once the child dies instead of blocking, so an
  // early end fails the loop.
  close(Pipe[1]);
  // Killed while it goes on adding: most likely in the middle of a transaction.
  char Byte;
  // Waits until 25 runs have been committed.
  for (int Stored = 0; Stored < 25; ++Stored) ASSERT_EQ(read(Pipe[0], &Byte, 1), 1) << "the writer ended at " << Stored;
  kill(Child, SIGKILL);
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  // Confirms the child died of the signal rather than exiting on an error.
  ASSERT_TRUE(WIFSIGNALED(Status));
  close(Pipe[0]);

  THistory History;
  ASSERT_TRUE(History.Open(File));
  EXPECT_EQ(SqlText(File, "PRAGMA integrity_check"), "ok");
  const std::vector<THistoryRun> Runs = History.Runs();
  ASSERT_GE(Runs.size(), 25u);
  // Run i must be the child's run i, so every stored row is whole and the rows are in order.
  for (std::size_t i = 0; i < Runs.size(); ++i) {
    TBenchmarkResult Expected = SampleResult(TBenchmarkTest::Write, "/run", 1000 + std::int64_t(i));
    ExpectSameRun(Runs[i].Result, Expected);
    EXPECT_EQ(Runs[i].Device.Device, "/dev/sda1");
  }
}

TEST_F(HistoryTest, TwoProgramsAddingAtOnceBothLand) {
  {
    THistory Create;
    ASSERT_TRUE(Create.Open(File));
  }
  constexpr int Each = 40;
  // Both children write at the same time, each through its own THistory; a failed Add would make a
  // child exit with 3.
  const pid_t First = StartAdder(File, -1, Each);
  const pid_t Second = StartAdder(File, -1, Each);
  ASSERT_GT(First, 0);
  ASSERT_GT(Second, 0);
  for (pid_t Child : {First, Second}) {
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  }
  THistory History;
  ASSERT_TRUE(History.Open(File));
  // Every run from both writers is stored.
  EXPECT_EQ(History.Runs().size(), std::size_t(2 * Each));
}

}  // namespace
