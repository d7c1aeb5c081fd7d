// The notes that say when a run's figure cannot be trusted: each decided from
// facts, and the facts gathered for real around files in memory and on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EnglishNumbers.h"
#include "FileContent.h"
#include "TestSupport.h"
#include "app/engine/uSelfChecks.h"
#include "platform/uOsFile.h"
#include "platform/uOsMemory.h"
#include "platform/uOsMounts.h"
#include "platform/uOsPageCache.h"

namespace {

using enum TRunNote;
// Sizes in bytes, so facts such as FileSize and Speed read as MiB or GiB multiples.
constexpr std::int64_t MiB = std::int64_t(1) << 20;
constexpr std::int64_t GiB = std::int64_t(1) << 30;

// An unbuffered read of 1 GiB on a disk that nothing else used: no note holds.
TRunFacts Quiet() {
  // All facts are known here; other rows use -1 for unknown. Speed, 100 MiB/s, is far below
  // MemorySpeed, 10 GiB/s. Ten seconds is far above the 40 µs clock bound. The disk, this process
  // and the run each moved exactly 1 GiB, so nothing is left unexplained.
  TRunFacts Facts;
  Facts.Test = TBenchmarkTest::Read;
  Facts.FileSize = GiB;
  Facts.AvailableMemory = 8 * GiB;
  Facts.ShareBefore = 0;
  Facts.ShareAfterRun = 0;
  Facts.Speed = 100 * MiB;
  Facts.MemorySpeed = 10 * GiB;
  Facts.ElapsedNanoseconds = 10'000'000'000;
  Facts.ClockBoundNanoseconds = 40'000;
  Facts.Disk = "sda";
  Facts.DiskBytes = Facts.OwnBytes = Facts.RunBytes = GiB;
  return Facts;
}

// Pairs of level and size in bytes: L1 48 KiB, L2 2 MiB and L3 32 MiB, the sizes the cache note's
// expected texts quote.
std::vector<os::TCacheLevel> Caches() { return {{1, 48 << 10}, {2, 2 << 20}, {3, 32 << 20}}; }

// One row: Change edits a fresh copy of Quiet(), and Expected is the whole output of DecideNotes,
// compared as a vector. Each row therefore also fixes the order of the notes, as in {SmallFile,
// ShortRun} or {StillCached, MemoryBacked}.
struct TDecisionCase {
  const char* Name;
  std::function<void(TRunFacts&)> Change;
  std::vector<TRunNote> Expected;
};

const TDecisionCase DecisionCases[] = {
    {"quiet unbuffered read", [](TRunFacts&) {}, {}},
    {"buffered read of a cached file that fits",
     [](TRunFacts& F) {
       // ShareBefore 1 means the whole file was cached before the run. The 1 GiB file fits the 8
       // GiB of available memory, so a buffered read measures the cache.
       F.Buffered = true;
       F.ShareBefore = 1;
     },
     {CachedFile}},
    {"buffered read, share unknown", [](TRunFacts& F) { F.Buffered = true, F.ShareBefore = -1; }, {CachedFile}},
    {"one buffered read of an uncached file", [](TRunFacts& F) { F.Buffered = true; }, {}},
    {"buffered read repeated", [](TRunFacts& F) { F.Buffered = true, F.Runs = 2; }, {CachedFile}},
    {"buffered read larger than memory",
     [](TRunFacts& F) { F.Buffered = true, F.ShareBefore = 1, F.FileSize = 16 * GiB; },
     {}},
    {"buffered read, memory unknown", [](TRunFacts& F) { F.Buffered = true, F.AvailableMemory = -1; }, {}},
    {"buffered write that fits",
     [](TRunFacts& F) { F.Test = TBenchmarkTest::Write, F.Buffered = true; },
     {CachedWrite}},
    {"buffered write through to the disk",
     [](TRunFacts& F) { F.Test = TBenchmarkTest::Write, F.Buffered = true, F.WriteThrough = true; },
     {}},
    {"buffered write larger than memory",
     [](TRunFacts& F) { F.Test = TBenchmarkTest::Write, F.Buffered = true, F.FileSize = 16 * GiB; },
     {}},
    {"buffered write on tmpfs",
     [](TRunFacts& F) {
       // On a memory-backed file system the buffered write gets MemoryBacked alone, and
       // CachedWrite does not appear beside it.
       F.Test = TBenchmarkTest::Write, F.Buffered = true, F.MemoryBacked = true, F.FileSystem = "tmpfs";
     },
     {MemoryBacked}},
    // The window's defaults: 32 MiB in blocks of 32 KiB, unbuffered, some milliseconds on a fast drive.
    {"small unbuffered file, short run",
     [](TRunFacts& F) { F.FileSize = 32 * MiB, F.ElapsedNanoseconds = 20'000'000; },
     {SmallFile, ShortRun}},
    {"just large enough, a second long", [](TRunFacts& F) { F.ElapsedNanoseconds = 1'000'000'000; }, {}},
    {"a small file read from the page cache says so once",
     [](TRunFacts& F) { F.Buffered = true, F.ShareBefore = 1, F.FileSize = 32 * MiB; },
     {CachedFile}},
    {"memory test, blocks in the level-1 cache",
     [](TRunFacts& F) { F.Test = TBenchmarkTest::Memory, F.BlockSize = 32 << 10, F.Caches = Caches(); },
     {InCache}},
    {"memory test, blocks of the last level's size stream to memory",
     [](TRunFacts& F) { F.Test = TBenchmarkTest::Memory, F.BlockSize = 32 * MiB, F.Caches = Caches(); },
     {}},
    {"memory test, caches unknown", [](TRunFacts& F) { F.Test = TBenchmarkTest::Memory, F.BlockSize = 4096; }, {}},
    {"buffered cold read after a drop that worked",
     [](TRunFacts& F) { F.Buffered = true, F.Cold = true, F.ShareBefore = 1, F.ShareAfterDrop = 0.01; },
     {}},
    {"buffered cold read after a drop that failed",
     [](TRunFacts& F) { F.Buffered = true, F.Cold = true, F.ShareAfterDrop = 0.8; },
     {CachedFile, StillCached}},
    {"faster than memory", [](TRunFacts& F) { F.Speed = 20 * GiB; }, {AboveMemorySpeed}},
    {"memory speed unknown", [](TRunFacts& F) { F.Speed = 20 * GiB, F.MemorySpeed = -1; }, {}},
    {"the memory test itself", [](TRunFacts& F) { F.Test = TBenchmarkTest::Memory, F.Speed = 20 * GiB; }, {}},
    {"unbuffered run filled the cache", [](TRunFacts& F) { F.ShareAfterRun = 0.9; }, {CacheNotBypassed}},
    {"unbuffered write filled the cache",
     [](TRunFacts& F) { F.Test = TBenchmarkTest::Write, F.ShareBefore = -1, F.ShareAfterRun = 1; },
     {CacheNotBypassed}},
    {"unbuffered read of a file cached before", [](TRunFacts& F) { F.ShareBefore = 0.9, F.ShareAfterRun = 1; }, {}},
    {"unbuffered run, share unknown", [](TRunFacts& F) { F.ShareAfterRun = -1; }, {}},
    {"cold read, pages stayed", [](TRunFacts& F) { F.Cold = true, F.ShareAfterDrop = 0.5; }, {StillCached}},
    {"cold read, drop worked", [](TRunFacts& F) { F.Cold = true, F.ShareAfterDrop = 0; }, {}},
    {"cold read, share unknown", [](TRunFacts& F) { F.Cold = true, F.ShareAfterDrop = -1; }, {}},
    {"pattern on a compressing file system",
     [](TRunFacts& F) { F.Test = TBenchmarkTest::Write, F.Compressing = true, F.FileSystem = "btrfs"; },
     {Compressing}},
    {"zeros on a compressing file system",
     [](TRunFacts& F) { F.Compressing = true, F.FileSystem = "zfs", F.Data = TDataKind::Zeros; },
     {Compressing}},
    {"random data on a compressing file system",
     [](TRunFacts& F) { F.Compressing = true, F.FileSystem = "btrfs", F.Data = TDataKind::Random; },
     {}},
    {"buffered read on tmpfs",
     [](TRunFacts& F) { F.MemoryBacked = true, F.FileSystem = "tmpfs", F.Buffered = true, F.ShareBefore = 1; },
     {MemoryBacked}},
    {"unbuffered run on tmpfs",
     [](TRunFacts& F) { F.MemoryBacked = true, F.FileSystem = "tmpfs", F.ShareAfterRun = 1; },
     {MemoryBacked}},
    {"cold read on tmpfs",
     [](TRunFacts& F) { F.MemoryBacked = true, F.FileSystem = "ramfs", F.Cold = true, F.ShareAfterDrop = 1; },
     {StillCached, MemoryBacked}},
    {"shorter than the clock's bound", [](TRunFacts& F) { F.ElapsedNanoseconds = 39'999; }, {TooShort}},
    {"at the clock's bound, still short", [](TRunFacts& F) { F.ElapsedNanoseconds = 40'000; }, {ShortRun}},
    {"a short memory test",
     [](TRunFacts& F) { F.Test = TBenchmarkTest::Memory, F.ElapsedNanoseconds = 0; },
     {TooShort}},
    {"clock bound unknown", [](TRunFacts& F) { F.ClockBoundNanoseconds = 0, F.ElapsedNanoseconds = 0; }, {ShortRun}},
    {"another program used the disk", [](TRunFacts& F) { F.DiskBytes = 10 * GiB; }, {DeviceBusy}},
    {"the disk moved just what the run explains", [](TRunFacts& F) { F.DiskBytes = 2 * GiB + 64 * MiB; }, {}},
    {"this process's own transfers explain the disk",
     [](TRunFacts& F) { F.OwnBytes = 6 * GiB, F.DiskBytes = 10 * GiB; },
     {}},
    {"a cached read while another program copies",
     [](TRunFacts& F) { F.OwnBytes = 0, F.DiskBytes = 3 * GiB; },
     {DeviceBusy}},
    {"disk unknown", [](TRunFacts& F) { F.DiskBytes = -1; }, {}},
    {"a write-through write's journal commits",
     [](TRunFacts& F) { F.Test = TBenchmarkTest::Write, F.WriteThrough = true, F.DiskBytes = 12 * GiB; },
     {}},
    {"a write without write-through that moved far more",
     [](TRunFacts& F) { F.Test = TBenchmarkTest::Write, F.DiskBytes = 12 * GiB; },
     {DeviceBusy}},
    {"writes left from before the run reach the disk",
     [](TRunFacts& F) { F.PendingBytes = 4 * GiB, F.DiskBytes = 6 * GiB; },
     {}},
    {"far more than the writes left from before",
     [](TRunFacts& F) { F.PendingBytes = 1 * GiB, F.DiskBytes = 6 * GiB; },
     {DeviceBusy}},
};

// Each row starts again from Quiet(), so no change carries over from an earlier row.
TEST(RunNotes, DecidedFromFacts) {
  for (const TDecisionCase& Case : DecisionCases) {
    TRunFacts Facts = Quiet();
    Case.Change(Facts);
    EXPECT_EQ(DecideNotes(Facts), Case.Expected) << Case.Name;
  }
}

// Every note is a sentence with its values filled in as they stand, unquoted.
TEST(RunNotes, TextsNameWhatTheyAreAbout) {
  // Memory-test facts with known caches, so InCache and the notes that quote the file system or
  // disk have values to fill in.
  TRunFacts Facts = Quiet();
  Facts.FileSystem = "btrfs";
  Facts.Disk = "nvme0n1";
  Facts.Test = TBenchmarkTest::Memory;
  Facts.BlockSize = 32 << 10;
  Facts.Caches = Caches();
  for (const TRunNote Note : {CachedFile, CachedWrite, AboveMemorySpeed, CacheNotBypassed, StillCached, Compressing,
                              MemoryBacked, SmallFile, TooShort, ShortRun, DeviceBusy, InCache}) {
    // Each note must read as a finished sentence, ending in a period with no %1, %2 or %3
    // placeholder left unfilled.
    const std::string Text = NoteText(Note, Facts);
    EXPECT_EQ(Text.back(), '.') << Text;
    EXPECT_EQ(Text.find("%1"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("%2"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("%3"), std::string::npos) << Text;
  }
  // The values stand bare: the file system between a space and a comma, the disk between spaces,
  // with no quotes around either.
  EXPECT_NE(NoteText(Compressing, Facts).find(" btrfs, "), std::string::npos);
  EXPECT_NE(NoteText(DeviceBusy, Facts).find(" nvme0n1 "), std::string::npos);
}

// The memory test's note names the cache that held the blocks and every
// cache's size, and where main memory begins.
TEST(RunNotes, CacheNoteNamesTheCaches) {
  const EnglishNumbers English;
  struct TRow {
    std::int64_t Block;
    const char* Text;
  };
  const TRow Rows[] = {
      {4096,
       "Blocks of 4 KiB fit the processor's level 1 cache (its caches: L1 48 KiB, L2 2 MiB, L3 32 MiB): this "
       "measured that cache, not main memory. Blocks of 32 MiB or more measure main memory."},
      {48 << 10, "Blocks of 48 KiB fit the processor's level 1 cache"},
      {(48 << 10) + 1, "Blocks of 48 KiB fit the processor's level 2 cache"},
      {4 * MiB, "Blocks of 4 MiB fit the processor's level 3 cache"},
  };
  TRunFacts Facts = Quiet();
  Facts.Test = TBenchmarkTest::Memory;
  Facts.Caches = Caches();
  for (const TRow& Row : Rows) {
    Facts.BlockSize = Row.Block;
    // rfind(Text, 0) == 0 holds only when the note begins with the row's text, so only the first
    // row checks the whole sentence. The 48 KiB + 1 row shows that a block one byte over L1 lands
    // in L2, while its size still prints as 48 KiB.
    EXPECT_EQ(NoteText(InCache, Facts).rfind(Row.Text, 0), 0u) << NoteText(InCache, Facts);
  }
  // A block exactly as large as the last level (32 MiB) gets no cache, though one exactly as large
  // as L1 still fits L1. An empty cache list or a zero block also gives no cache.
  EXPECT_EQ(CacheHolding(Facts.Caches, 32 * MiB), nullptr);
  EXPECT_EQ(CacheHolding({}, 4096), nullptr);
  EXPECT_EQ(CacheHolding(Facts.Caches, 0), nullptr);
}

// Describes a read of the whole file in 64 KiB blocks, the way WatchRead performs it.
TBenchmarkPlan ReadPlan(const std::string& Name, std::int64_t Size, bool Buffered) {
  TBenchmarkPlan Plan;
  Plan.Test = TBenchmarkTest::Read;
  Plan.FileName = Name;
  Plan.BufferSize = 64 * 1024;
  Plan.FileSize = Size;
  // Integer division: a 1 MiB file gives 16 blocks, and any tail shorter than a block is never
  // read.
  Plan.BlockCount = Size / Plan.BufferSize;
  // Zero flags read through the page cache; FILE_FLAG_NO_BUFFERING asks the file to bypass it.
  Plan.OpenFlags = Buffered ? 0 : os::FILE_FLAG_NO_BUFFERING;
  return Plan;
}

// A run long enough for any clock and slow enough for any disk.
TBenchmarkResult ResultOf(const TBenchmarkPlan& Plan) {
  TBenchmarkResult Result;
  Result.Plan = Plan;
  Result.Blocks = Plan.BlockCount;
  Result.Bytes = Plan.FileSize;
  Result.ElapsedNanoseconds = 10'000'000'000;
  // Bytes per second over the ten seconds: 1 GiB gives about 107 million bytes a second, well
  // under any memory speed, so AboveMemorySpeed stays away.
  Result.Speed = Plan.FileSize / 10;
  return Result;
}

// Other programs on this machine may use the disk during a test; that note is left out here.
std::vector<TRunNote> NotesOf(const TRunWatch& Watch, const TBenchmarkResult& Result) {
  // Built from FactsFor, so what is checked is the decision over facts the watch gathered for
  // real.
  std::vector<TRunNote> Notes = DecideNotes(Watch.FactsFor(Result));
  Notes.erase(std::remove(Notes.begin(), Notes.end(), DeviceBusy), Notes.end());
  return Notes;
}

// A file read the way the engine reads it, between Begin and End; Cold drops its pages first.
std::vector<TRunNote> WatchRead(const TBenchmarkPlan& Plan) {
  // The call order matters: Begin before the file is opened, Dropped only after a successful drop
  // on a cold read, and End after the last read while the handle is still open.
  TRunWatch Watch;
  Watch.Begin(Plan);
  const os::TOsResult<int> Handle = os::OpenFile(Plan.FileName, os::faRead, false, Plan.OpenFlags);
  EXPECT_TRUE(Handle);
  // A cold read drops the file's pages on the open handle before any block is read.
  if (Plan.Measure.Cold) {
    EXPECT_TRUE(os::DropCachedPages(Handle.Value()));
    Watch.Dropped(Handle.Value());
  }
  const os::TTransferBuffer Buffer(std::size_t(Plan.BufferSize));
  for (std::int64_t Block = 0; Block < Plan.BlockCount; ++Block)
    EXPECT_EQ(os::ReadFileAt(Handle.Value(), Buffer.Data(), Buffer.Size(), Block * Plan.BufferSize).Value(),
              Plan.BufferSize);
  // End takes the open handle, so the file's cached share can still be measured through it after
  // the reads.
  Watch.End(Plan, Handle.Value());
  (void)os::CloseFile(Handle.Value());
  const TBenchmarkResult Result = ResultOf(Plan);
  // Notes on the result and DecideNotes on the watch's facts must give the same number of notes.
  // This ties the watch's own entry point to the decision that the table above tests.
  EXPECT_EQ(Watch.Notes(Result).size(), DecideNotes(Watch.FactsFor(Result)).size());
  return NotesOf(Watch, Result);
}

// A 4 MiB tmpfs holds the 1 MiB file. If it cannot be mounted, the test is skipped rather than
// failed.
TEST(RunWatch, FileOnTmpfsIsMemory) {
  TSmallMount Mount("size=4m");
  if (!Mount.Mounted) GTEST_SKIP() << "cannot mount a tmpfs";
  const std::string Name = Mount.Dir + "/Test.tmp";
  WriteFileBytes(Name, std::string(MiB, 'x'));
  TBenchmarkPlan Plan = ReadPlan(Name, MiB, true);
  // Only MemoryBacked is expected, even though the whole file sits in memory and the same 1 MiB on
  // disk draws SmallFile.
  EXPECT_EQ(WatchRead(Plan), std::vector<TRunNote>{MemoryBacked});
  Plan.Measure.Cold = true;
  // Dropping pages on tmpfs leaves them in place, so the cold read adds StillCached ahead of
  // MemoryBacked.
  EXPECT_EQ(WatchRead(Plan), (std::vector<TRunNote>{StillCached, MemoryBacked}));
}

class RunWatchOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    if (os::FileSystemTraits(Folder.Path).Name != "")
      GTEST_SKIP() << "the temporary folder lies on " << os::FileSystemTraits(Folder.Path).Name;
    // Written fresh for each test, so its pages are in the page cache when the test begins.
    WriteFileBytes(Name, std::string(MiB, 'x'));
  }
  TTempFolder Folder;
  std::string Name = Folder / "Test.tmp";
};

// A small file just written is in the cache, and a buffered read reads the cache.
TEST_F(RunWatchOnDisk, SmallFileReadBufferedIsTheCache) {
  EXPECT_EQ(WatchRead(ReadPlan(Name, MiB, true)), std::vector<TRunNote>{CachedFile});
}

// Of a file this small only its size is worth a note.
TEST_F(RunWatchOnDisk, ColdAndUnbufferedReadsAreQuiet) {
  // Buffered but cold: the drop inside WatchRead empties the cache first, so CachedFile does not
  // appear and only the file's size is noted.
  TBenchmarkPlan Plan = ReadPlan(Name, MiB, true);
  Plan.Measure.Cold = true;
  EXPECT_EQ(WatchRead(Plan), std::vector<TRunNote>{SmallFile});

  // Dropped before the watch begins, the file stays out of the cache through an unbuffered read.
  const os::TOsResult<int> Handle = os::OpenFile(Name, os::faRead, false, 0);
  ASSERT_TRUE(Handle);
  // The drop goes through an ordinary buffered handle, closed again before the watch begins.
  EXPECT_TRUE(os::DropCachedPages(Handle.Value()));
  (void)os::CloseFile(Handle.Value());
  // A probe: some file systems refuse an unbuffered open, and then the rest of the test is
  // skipped.
  const os::TOsResult<int> Direct = os::OpenFile(Name, os::faRead, false, os::FILE_FLAG_NO_BUFFERING);
  if (!Direct) GTEST_SKIP() << "the temporary folder's file system takes no unbuffered reads";
  (void)os::CloseFile(Direct.Value());
  // The unbuffered read must leave the file uncached, or CacheNotBypassed would join SmallFile.
  EXPECT_EQ(WatchRead(ReadPlan(Name, MiB, false)), std::vector<TRunNote>{SmallFile});
}

TEST(RunWatch, ShortRunsAndFastRuns) {
  // The clock's bound is at least one microsecond.
  EXPECT_GE(ClockBoundNanoseconds(), 1000);
  TBenchmarkPlan Plan;
  Plan.Test = TBenchmarkTest::Memory;
  Plan.BufferSize = Plan.FileSize = 4096;
  Plan.BlockCount = 1;
  TRunWatch Watch;
  Watch.Begin(Plan);
  // A memory test opens no file, so End gets -1 as its handle.
  Watch.End(Plan, -1);
  TBenchmarkResult Result = ResultOf(Plan);
  // A 4 KiB block fits any processor's caches that this machine lists.
  const std::vector<TRunNote> Cached = os::DataCaches().empty() ? std::vector<TRunNote>{} : std::vector{InCache};
  // A one-block 4 KiB memory test draws InCache only where the machine lists data caches; with
  // none listed, there are no notes.
  EXPECT_EQ(DecideNotes(Watch.FactsFor(Result)), Cached);
  // One nanosecond under the bound puts TooShort ahead of any InCache.
  Result.ElapsedNanoseconds = ClockBoundNanoseconds() - 1;
  std::vector<TRunNote> Short = {TooShort};
  Short.insert(Short.end(), Cached.begin(), Cached.end());
  EXPECT_EQ(DecideNotes(Watch.FactsFor(Result)), Short);
  // With no bytes moved, Notes gives nothing at all, even though DecideNotes would give TooShort
  // from the same facts.
  Result.Bytes = 0;
  EXPECT_TRUE(Watch.Notes(Result).empty());

  // Memory is measured only for a speed that could exceed it, and no file beats it.
  const TBenchmarkPlan FilePlan = ReadPlan("/nonexistent/Test.tmp", GiB, false);
  TRunWatch FileWatch;
  FileWatch.Begin(FilePlan);
  Result = ResultOf(FilePlan);
  // At this result's ordinary speed (1 GiB over ten seconds), no memory speed is measured and the
  // field stays -1.
  EXPECT_EQ(FileWatch.FactsFor(Result).MemorySpeed, -1);
  // Half of INT64_MAX is a speed no memory reaches, so FactsFor measures the memory speed and
  // reports what MemoryFillSpeed() gives.
  Result.Speed = INT64_MAX / 2;
  EXPECT_GT(MemoryFillSpeed(), 0);
  EXPECT_EQ(FileWatch.FactsFor(Result).MemorySpeed, MemoryFillSpeed());
  // With DeviceBusy removed by NotesOf, the impossible speed is the only note.
  EXPECT_EQ(NotesOf(FileWatch, Result), std::vector<TRunNote>{AboveMemorySpeed});
}

}  // namespace
