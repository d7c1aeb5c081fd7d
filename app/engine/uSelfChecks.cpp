/*
 * Judges whether a run's figure reflects the device, by gathering facts around the run and turning
 * them into translated notes. TRunWatch::Begin fills TRunFacts from the plan and the system before
 * the span: free memory, file system traits, the file's cached share, and disk and process byte
 * counters. Dropped records the cached share after each cold drop, and End reads the counters
 * again while the file is still open. FactsFor adds the result's speed, time and bytes,
 * DecideNotes applies the predicates above it, and NoteText words each note. The clock bound and
 * memory fill speed are measured once per process through function-local statics.
 */
#include "app/engine/uSelfChecks.h"

#include <algorithm>
#include <climits>

#include "app/engine/uMemoryFill.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsDiskStats.h"
#include "platform/uOsFile.h"
#include "platform/uOsMemory.h"
#include "platform/uOsMounts.h"
#include "platform/uOsPageCache.h"
#include "platform/uOsSysInfo.h"

namespace {

// A share of the file's pages from which it counts as cached, and one below
// which a drop counts as done.
constexpr double MostlyCached = 0.5;
constexpr double Dropped = 0.1;
// How much an unbuffered run must have added to the cache to be blamed for it.
constexpr double AddedByRun = 0.25;
// What a disk may move beyond twice the run's bytes for its journal, metadata
// and read-ahead before other users are blamed.
constexpr std::int64_t DiskSlack = std::int64_t(64) << 20;
// Speeds below this are no storage speed that a memory fill could fall short of,
// so memory is not measured for them.
constexpr std::int64_t MemoryCheckFloor = std::int64_t(512) << 20;

bool IsFileTest(const TRunFacts& Facts) { return Facts.Test != TBenchmarkTest::Memory; }

bool DropWorked(const TRunFacts& Facts) {
  // Cold is set only for reads. A share of -1 means no drop was measured, so the drop does not
  // count as done.
  return Facts.Cold && Facts.ShareAfterDrop >= 0 && Facts.ShareAfterDrop < Dropped;
}

// A later run reads what an earlier one left in the cache; a single run only
// what was cached when it began.
bool ReadFromCache(const TRunFacts& Facts) {
  // An unknown share counts as cached, so the check leans toward warning. More than one run means
  // an earlier pass filled the cache. Example: ShareBefore 0.2, Runs 1 and no drop measured gives
  // false, so no note.
  const bool CachedAtStart = Facts.ShareBefore < 0 || Facts.ShareBefore >= MostlyCached || Facts.Runs > 1 ||
                             Facts.ShareAfterDrop >= MostlyCached;
  // Free memory must be known and exceed the file: a 2 GiB file with 8 GiB available qualifies,
  // with 1 GiB available it does not.
  return Facts.Test == TBenchmarkTest::Read && Facts.Buffered && Facts.AvailableMemory > 0 &&
         Facts.FileSize < Facts.AvailableMemory && CachedAtStart && !DropWorked(Facts);
}

bool AboveMemorySpeed(const TRunFacts& Facts) {
  // MemorySpeed stays -1 unless FactsFor measured it, which it does only for file tests at 512
  // MiB/s or more, so slower runs never get this note.
  return IsFileTest(Facts) && Facts.MemorySpeed > 0 && Facts.Speed > Facts.MemorySpeed;
}

bool CacheNotBypassed(const TRunFacts& Facts) {
  // An unknown ShareBefore counts as 0. Example: 0.1 before and 0.6 after adds 0.5, so the note
  // holds; 0.5 before and 0.6 after adds only 0.1, so it does not.
  return IsFileTest(Facts) && !Facts.Buffered && Facts.ShareAfterRun >= MostlyCached &&
         Facts.ShareAfterRun - std::max(0.0, Facts.ShareBefore) >= AddedByRun;
}

bool StillCached(const TRunFacts& Facts) {
  // Holds for a measured share of 0.1 or more; -1, with no drop measured, gives no note.
  return Facts.Cold && Facts.Test == TBenchmarkTest::Read && Facts.ShareAfterDrop >= Dropped;
}

bool CompressibleOnCompressing(const TRunFacts& Facts) {
  // Random data gets no note; patterned data on such a file system does.
  return IsFileTest(Facts) && Facts.Compressing && Facts.Data != TDataKind::Random;
}

bool OnMemory(const TRunFacts& Facts) { return IsFileTest(Facts) && Facts.MemoryBacked; }

bool TooShort(const TRunFacts& Facts) {
  // A bound of 0, before it is set, turns this check off.
  return Facts.ClockBoundNanoseconds > 0 && Facts.ElapsedNanoseconds < Facts.ClockBoundNanoseconds;
}

// Without a flush in the span the written pages may all still wait in memory.
bool WroteToCache(const TRunFacts& Facts) {
  // Write-through runs are left out; as for cached reads, free memory must be known and exceed the
  // file size.
  return Facts.Test == TBenchmarkTest::Write && Facts.Buffered && !Facts.WriteThrough && Facts.AvailableMemory > 0 &&
         Facts.FileSize < Facts.AvailableMemory;
}

bool SmallFile(const TRunFacts& Facts) { return IsFileTest(Facts) && Facts.FileSize < SmallFileBytes; }

bool ShortRun(const TRunFacts& Facts) { return IsFileTest(Facts) && Facts.ElapsedNanoseconds < ShortRunNanoseconds; }

bool InCache(const TRunFacts& Facts) {
  // Only the memory test counts; a block exactly the last level's size counts as main memory, per
  // CacheHolding.
  return Facts.Test == TBenchmarkTest::Memory && CacheHolding(Facts.Caches, Facts.BlockSize) != nullptr;
}

bool DeviceBusy(const TRunFacts& Facts) {
  // Each write-through write also commits the file system's journal, through a
  // kernel thread and at several times the block's size: that traffic is the
  // run's own, and no count tells it apart from another program's.
  if (Facts.DiskBytes < 0 || (Facts.Test == TBenchmarkTest::Write && Facts.WriteThrough)) return false;
  // What the run itself explains is the larger of this process's I/O and the run's bytes, plus
  // dirty pages pending before the run. Example: run and own bytes of 1 GiB with nothing pending
  // give a note only above 2 GiB + 64 MiB.
  const std::int64_t Explained =
      std::max(Facts.OwnBytes, Facts.RunBytes) + std::max<std::int64_t>(0, Facts.PendingBytes);
  return Facts.DiskBytes > 2 * Explained + DiskSlack;
}

// Rounds to a whole percent: 0.456 gives 46.
std::string Percent(double Share) { return FormatNumber(std::int32_t(Share * 100 + 0.5), nsLocale); }

// The translated text with the values as they are: a note reads as a sentence,
// not as a message that quotes what it names.
std::string Note(const std::string& Text, const std::vector<std::string>& Args) {
  return FillParams(Translate(Text), Args);
}

// Facts that the plan alone gives.
TRunFacts FactsOfPlan(const TBenchmarkPlan& Plan) {
  TRunFacts Facts;
  Facts.Test = Plan.Test;
  // The memory test is never buffered; a file test is buffered unless its open flags bypass the
  // cache or a random run asked for direct access.
  Facts.Buffered = Plan.Test != TBenchmarkTest::Memory && !(Plan.OpenFlags & os::FILE_FLAG_NO_BUFFERING) &&
                   !(Plan.Random && Plan.Measure.DirectRandom);
  // Cold is kept only for reads, so every drop check concerns reads.
  Facts.Cold = Plan.Measure.Cold && Plan.Test == TBenchmarkTest::Read;
  Facts.Data = Plan.Measure.Data;
  Facts.WriteThrough = Plan.WriteThrough;
  // Passes below 1 count as one, and a warm-up adds one: two passes with a warm-up give 3, which
  // ReadFromCache treats as a warm cache.
  Facts.Runs = std::max(1, Plan.Measure.Passes) + (Plan.Measure.Warmup ? 1 : 0);
  Facts.BlockSize = Plan.BufferSize;
  Facts.FileSize = Plan.FileSize;
  // Caches are read only for the memory test, the only case InCache and CacheNoteText use them.
  if (Plan.Test == TBenchmarkTest::Memory) Facts.Caches = os::DataCaches();
  return Facts;
}

// Gives -1 when the file cannot be opened, the same unknown value TRunFacts uses. The handle is
// closed once the share is read.
double ShareOfFile(const std::string& Name, std::int64_t Size) {
  const os::TOsResult<int> Handle = os::OpenFile(Name, os::faRead, false, 0);
  if (!Handle) return -1;
  const double Share = os::CachedShare(Handle.Value(), Size);
  (void)os::CloseFile(Handle.Value());
  return Share;
}

std::int64_t Difference(std::int64_t Before, std::int64_t After) {
  // Either counter unknown gives unknown, and a counter that went backwards gives 0 rather than a
  // negative count.
  return Before < 0 || After < 0 ? -1 : std::max<std::int64_t>(0, After - Before);
}

// Reads the counter at least 1000 times, keeping the smallest nonzero step and the mean cost of a
// reading, then scales by 1000 as the header's bound requires.
std::int64_t MeasureClockBound() {
  constexpr int Reads = 1000;
  // A coarse clock may not step within the reads: wait for one step, but not forever.
  constexpr std::int64_t MaxReads = std::int64_t(1) << 26;
  const std::int64_t First = PerformanceCounter();
  std::int64_t Last = First, Step = INT64_MAX, Count = 0;
  for (; Count < MaxReads && (Count < Reads || Step == INT64_MAX); ++Count) {
    const std::int64_t Now = PerformanceCounter();
    if (Now != Last) Step = std::min(Step, Now - Last);
    Last = Now;
  }
  // With no step seen, Last equals First, so one tick is taken as the step.
  if (Step == INT64_MAX) Step = Last - First + 1;
  // Count is at least 1000 here. Example: 1000 reads over 20 µs give 20 ns each; with a 100 ns
  // step the bound is 1000 × 120 ns = 120 µs.
  const std::int64_t ReadCost = TicksToNanoseconds(Last - First) / Count;
  return 1000 * (TicksToNanoseconds(Step) + ReadCost);
}

// Fills 64 MiB up to eight times, stopping once 30 ms have been spent, and keeps the fastest fill.
// Each fill writes a different byte value.
std::int64_t MeasureFillSpeed() {
  constexpr int MaxFills = 8;
  constexpr std::int64_t Enough = 30'000'000;  // nanoseconds
  // Beyond the caches of most processors, and committed in a few milliseconds.
  constexpr std::size_t Size = std::size_t(64) << 20;
  const os::TTransferBuffer Buffer(Size);
  if (!Buffer.Data()) return -1;
  std::int64_t Best = INT64_MAX, Total = 0;
  for (int Fill = 0; Fill < MaxFills && Total < Enough; ++Fill) {
    const std::int64_t Start = PerformanceCounter();
    FillMemory(Buffer.Data(), Size, std::uint8_t(Fill));
    // Taking at least 1 ns keeps the division below from dividing by zero.
    const std::int64_t Took = std::max<std::int64_t>(1, TicksToNanoseconds(PerformanceCounter() - Start));
    Best = std::min(Best, Took);
    Total += Took;
  }
  // Bytes per second from the best fill, rounded; the 128-bit product keeps 64 MiB × 10^9 exact.
  // Example: 64 MiB in 8 ms gives about 8.4 GB/s.
  return RoundDivS128(__int128(Size) * 1'000'000'000, Best);
}

std::string CacheNoteText(const TRunFacts& Facts) {
  // Empty when no level holds the block. %4 is the last level's size, from which CacheHolding
  // sends blocks to main memory.
  const os::TCacheLevel* Cache = CacheHolding(Facts.Caches, Facts.BlockSize);
  if (!Cache) return {};
  return Note(
      "Blocks of %1 fit the processor's level %2 cache (its caches: %3): this measured that cache, not main "
      "memory. Blocks of %4 or more measure main memory.",
      {FormatByteSize(Facts.BlockSize, nsLocale), std::to_string(Cache->Level), CacheSizesText(Facts.Caches),
       FormatByteSize(std::int64_t(Facts.Caches.back().Size), nsLocale)});
}

}  // namespace

const os::TCacheLevel* CacheHolding(const std::vector<os::TCacheLevel>& Caches, std::int64_t BlockSize) {
  // Levels are walked lowest first, and a block equal to a level's size stays there except at the
  // last. Example with L1 48 KiB, L2 2 MiB and L3 32 MiB: 2 MiB gives L2, 3 MiB gives L3, and 32
  // MiB gives none.
  if (BlockSize <= 0) return nullptr;
  const auto Block = std::size_t(BlockSize);
  for (const os::TCacheLevel& Cache : Caches)
    if (Block < Cache.Size || (Block == Cache.Size && &Cache != &Caches.back())) return &Cache;
  return nullptr;
}

std::string CacheSizesText(const std::vector<os::TCacheLevel>& Caches) {
  std::string Text;
  for (const os::TCacheLevel& Cache : Caches)
    Text += (Text.empty() ? "L" : ", L") + std::to_string(Cache.Level) + " " +
            FormatByteSize(std::int64_t(Cache.Size), nsLocale);
  return Text;
}

std::vector<TRunNote> DecideNotes(const TRunFacts& Facts) {
  // Memory-backed is decided first because it suppresses the cached-read, cached-write,
  // cache-not-bypassed and small-file notes.
  const bool Memory = OnMemory(Facts);
  const bool CachedRead = ReadFromCache(Facts) && !Memory;
  const bool CachedWrite = WroteToCache(Facts) && !Memory;
  std::vector<TRunNote> Notes;
  const auto Add = [&Notes](bool Holds, TRunNote Note) {
    if (Holds) Notes.push_back(Note);
  };
  Add(CachedRead, TRunNote::CachedFile);
  Add(CachedWrite, TRunNote::CachedWrite);
  Add(AboveMemorySpeed(Facts), TRunNote::AboveMemorySpeed);
  Add(CacheNotBypassed(Facts) && !Memory, TRunNote::CacheNotBypassed);
  Add(StillCached(Facts), TRunNote::StillCached);
  Add(CompressibleOnCompressing(Facts), TRunNote::Compressing);
  Add(Memory, TRunNote::MemoryBacked);
  // A small file is moot when the figure is already known to be the page cache's or memory's.
  Add(SmallFile(Facts) && !Memory && !CachedRead && !CachedWrite, TRunNote::SmallFile);
  Add(TooShort(Facts), TRunNote::TooShort);
  // TooShort says more than ShortRun, so ShortRun is dropped when TooShort holds.
  Add(ShortRun(Facts) && !TooShort(Facts), TRunNote::ShortRun);
  Add(DeviceBusy(Facts), TRunNote::DeviceBusy);
  Add(InCache(Facts), TRunNote::InCache);
  return Notes;
}

std::string NoteText(TRunNote Kind, const TRunFacts& Facts) {
  switch (Kind) {
    case TRunNote::CachedFile:
      return Note(
          "The file is smaller than the free memory and was read through the page cache: the speed is "
          "the cache's, not the disk's.",
          {});
    case TRunNote::CachedWrite:
      return Note(
          "The file is smaller than the free memory and was written into the page cache, which the run did not "
          "wait to empty: the speed is the cache's, not the disk's. Bypass the cache or choose Write Through "
          "for the disk's.",
          {});
    case TRunNote::AboveMemorySpeed:
      return Note("The speed is above this computer's memory fill speed (%1/s): it cannot be the device's own.",
                  {FormatByteSize(Facts.MemorySpeed, nsLocale)});
    case TRunNote::CacheNotBypassed:
      return Note(
          "%1 % of the file was in the page cache after the run although the run asked to bypass it: "
          "the file system ignored the request and the speed may be the cache's.",
          {Percent(Facts.ShareAfterRun)});
    case TRunNote::StillCached:
      return Note("%1 % of the file stayed in the page cache after it was dropped: the read was not cold.",
                  {Percent(Facts.ShareAfterDrop)});
    case TRunNote::Compressing:
      return Note(
          "The file lies on %1, which may compress data or write it to new places: with data that "
          "compresses, the speed may be far from the disk's.",
          {Facts.FileSystem});
    case TRunNote::MemoryBacked:
      return Note("The file lies on %1, which keeps its files in memory: the speed is the memory's, not a disk's.",
                  {Facts.FileSystem});
    case TRunNote::SmallFile:
      return Note(
          "The file is only %1: a drive's own cache may hold that much, so the speed may be that cache's "
          "rather than what the drive sustains. A file of %2 or more shows the sustained speed.",
          {FormatByteSize(Facts.FileSize, nsLocale), FormatByteSize(SmallFileBytes, nsLocale)});
    case TRunNote::ShortRun:
      return Note(
          "The run took only %1 ms: opening and closing the file and the drive's start weigh in a run this "
          "short. A run of a second or more gives a steadier figure.",
          {FormatNumber(Facts.ElapsedNanoseconds / 1'000'000, nsLocale)});
    case TRunNote::TooShort:
      return Note("The run took less than %1 µs, too short for the clock to time it exactly: use a larger size.",
                  {FormatNumber(Facts.ClockBoundNanoseconds / 1000, nsLocale)});
    case TRunNote::DeviceBusy:
      return Note(
          "The disk %1 moved %2 during the run, far more than the run's %3: other programs used it "
          "meanwhile and the speed is lower than the disk alone gives.",
          {Facts.Disk, FormatByteSize(Facts.DiskBytes, nsLocale),
           FormatByteSize(std::max(Facts.OwnBytes, Facts.RunBytes), nsLocale)});
    case TRunNote::InCache:
      return CacheNoteText(Facts);
  }
  // Reached only for a value outside the enumeration.
  return {};
}

std::int64_t ClockBoundNanoseconds() {
  // A function-local static is initialised once, even with concurrent first calls, and reused
  // after that.
  static const std::int64_t Bound = MeasureClockBound();
  return Bound;
}

std::int64_t MemoryFillSpeed() {
  // The first call costs up to some tens of milliseconds and 64 MiB; later calls return the stored
  // value, -1 included.
  static const std::int64_t Speed = MeasureFillSpeed();
  return Speed;
}

void TRunWatch::Begin(const TBenchmarkPlan& Plan) {
  FFacts = FactsOfPlan(Plan);
  // FBegun is set before any return, so End and FactsFor use these facts. The memory test stops
  // after the clock bound.
  FBegun = true;
  FFacts.ClockBoundNanoseconds = ClockBoundNanoseconds();
  if (!IsFileTest(FFacts)) return;
  FFacts.AvailableMemory = os::MemoryStatus().AvailPhys;
  const os::TFileSystemTraits Traits = os::FileSystemTraits(Plan.FileName);
  FFacts.FileSystem = Traits.Name;
  FFacts.MemoryBacked = Traits.MemoryBacked;
  FFacts.Compressing = Traits.Compressing;
  os::TFileFacts File = os::PathFacts(Plan.FileName).Value();
  // Only a regular file is opened: a FIFO's open would wait for a writer.
  if (Plan.Test == TBenchmarkTest::Read && File.Kind == os::fkRegular)
    FFacts.ShareBefore = ShareOfFile(Plan.FileName, Plan.FileSize);
  // For a file not yet made, the folder's device names the disk.
  if (File.Kind == os::fkMissing) File = os::PathFacts(FolderOf(Plan.FileName)).Value();
  FFacts.Disk = os::DiskOf(File.Device);
  // The counters are read last, nearest the span; End subtracts these readings.
  FDiskBefore = os::DiskBytesNow(FFacts.Disk);
  FOwnBefore = os::ProcessIoBytesNow();
  FFacts.PendingBytes = os::PendingWritesNow();
}

void TRunWatch::Dropped(int Handle) {
  // Keeps the largest share over all drops, so one drop that left pages cached is enough for
  // StillCached.
  FFacts.ShareAfterDrop = std::max(FFacts.ShareAfterDrop, os::CachedShare(Handle, FFacts.FileSize));
}

void TRunWatch::End(const TBenchmarkPlan& Plan, int Handle) {
  // Begin runs here when it was not called, so its counters are read only now.
  if (!FBegun) Begin(Plan);
  if (!IsFileTest(FFacts)) return;
  // Only unbuffered runs take this share, with the handle still open, as CacheNotBypassed needs.
  if (!FFacts.Buffered) FFacts.ShareAfterRun = os::CachedShare(Handle, FFacts.FileSize);
  FFacts.DiskBytes = Difference(FDiskBefore, os::DiskBytesNow(FFacts.Disk));
  FFacts.OwnBytes = Difference(FOwnBefore, os::ProcessIoBytesNow());
}

TRunFacts TRunWatch::FactsFor(const TBenchmarkResult& Result) const {
  // Without Begin the plan's facts stand alone, and their unknown -1 values keep the system checks
  // quiet.
  TRunFacts Facts = FBegun ? FFacts : FactsOfPlan(Result.Plan);
  if (!FBegun) Facts.ClockBoundNanoseconds = ClockBoundNanoseconds();
  Facts.Speed = Result.Speed;
  Facts.ElapsedNanoseconds = Result.ElapsedNanoseconds;
  Facts.RunBytes = Result.Bytes;
  // Memory is measured only when a file test reached 512 MiB/s, so slower runs never pay for the
  // fill.
  if (IsFileTest(Facts) && Facts.Speed >= MemoryCheckFloor) Facts.MemorySpeed = MemoryFillSpeed();
  return Facts;
}

std::vector<std::string> TRunWatch::Notes(const TBenchmarkResult& Result) const {
  // A run that moved nothing gets no notes.
  if (Result.Bytes <= 0) return {};
  const TRunFacts Facts = FactsFor(Result);
  std::vector<std::string> Texts;
  for (const TRunNote Kind : DecideNotes(Facts)) Texts.push_back(NoteText(Kind, Facts));
  return Texts;
}
