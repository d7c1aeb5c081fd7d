// Checks around a run that tell when its figure cannot be trusted: the cache,
// the file system, the clock and other users of the same device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/uRunPlan.h"
#include "platform/uOsMemory.h"

// What the checks found out about one run. Shares of the file's pages in the
// page cache run from 0 to 1; -1 (and a byte count of -1) means unknown.
struct TRunFacts {
  TBenchmarkTest Test = TBenchmarkTest::Read;
  bool Buffered = false;  // the file's transfers went through the page cache
  bool Cold = false;
  TDataKind Data = TDataKind::Pattern;
  bool WriteThrough = false;
  int Runs = 1;  // counted passes and the warm-up together
  std::int64_t BlockSize = 0;
  std::int64_t FileSize = 0;
  std::vector<os::TCacheLevel> Caches;  // the processor's data caches, lowest level first
  std::int64_t AvailableMemory = -1;
  std::string FileSystem;  // the name of a file system known below, else empty
  bool MemoryBacked = false;
  bool Compressing = false;    // compressing or copy-on-write
  double ShareBefore = -1;     // of a file to be read, when the run began
  double ShareAfterDrop = -1;  // the largest after any cold drop
  double ShareAfterRun = -1;   // after an unbuffered run, with the file still open
  std::int64_t Speed = 0;
  std::int64_t MemorySpeed = -1;  // this machine's memory fill, bytes per second
  std::int64_t ElapsedNanoseconds = 0;
  std::int64_t ClockBoundNanoseconds = 0;
  std::string Disk;               // the disk that holds the file, as /proc/diskstats names it
  std::int64_t DiskBytes = -1;    // read and written by that disk during the run
  std::int64_t OwnBytes = -1;     // of that, at most what this process caused
  std::int64_t PendingBytes = 0;  // written to the cache before the run, for any disk to take during it
  std::int64_t RunBytes = 0;      // what the run moved
};

enum class TRunNote : std::uint8_t {
  CachedFile,        // a buffered read of a file that fits the page cache
  CachedWrite,       // a buffered write of a file that fits the page cache, not flushed in the span
  AboveMemorySpeed,  // faster than this machine fills memory
  CacheNotBypassed,  // an unbuffered run left the file's pages cached
  StillCached,       // a cold read whose file stayed cached after the drop
  Compressing,       // compressible data on a compressing or copy-on-write file system
  MemoryBacked,      // tmpfs, ramfs
  SmallFile,         // a file a drive's own cache may hold
  TooShort,          // elapsed below the clock's bound
  ShortRun,          // above the clock's bound, but fixed costs weigh in
  DeviceBusy,        // the disk moved clearly more than the run explains
  InCache            // memory test blocks that fit one of the processor's caches
};

// File tests of files smaller than this may run in a drive's own cache, and
// shorter than this their open, close and start weigh in.
inline constexpr std::int64_t SmallFileBytes = std::int64_t(1) << 30;
inline constexpr std::int64_t ShortRunNanoseconds = 100'000'000;

// The cache that holds blocks of BlockSize bytes: the lowest level at least
// that large, except that the memory fill streams past the last level from
// its size on. Nothing when no level holds them.
const os::TCacheLevel* CacheHolding(const std::vector<os::TCacheLevel>& Caches, std::int64_t BlockSize);
// "L1 48 KiB, L2 2 MiB, L3 32 MiB".
std::string CacheSizesText(const std::vector<os::TCacheLevel>& Caches);

// The notes that hold for Facts, in the order of TRunNote. On a memory-backed
// file system the note that says so replaces those about the caches; a note
// that the figure is a cache's replaces the one about a small file, and one
// that the run was too short for the clock the one about a short run.
std::vector<TRunNote> DecideNotes(const TRunFacts& Facts);
// One sentence a user understands, translated, without "Note:".
std::string NoteText(TRunNote Note, const TRunFacts& Facts);

// A span shorter than 1000 times (the clock's smallest step + the cost of one
// reading) may be off by more than 0.2 %: each of its two readings can be late
// by up to one step and one read. Measured once per process.
std::int64_t ClockBoundNanoseconds();
// This machine's memory fill speed in bytes per second (FillMemory on a buffer
// beyond the caches, the best of a few fills in some tens of milliseconds);
// measured once per process on the first call; -1 without memory for it.
std::int64_t MemoryFillSpeed();

// The engine calls Begin before the measured span, Dropped after a cold drop
// and End after the span while the file is still open.
class TRunWatch {
 public:
  void Begin(const TBenchmarkPlan& Plan);
  // After the file was flushed and its pages dropped before a read.
  void Dropped(int Handle);
  void End(const TBenchmarkPlan& Plan, int Handle);
  // Each note one sentence, without "Note:".
  std::vector<std::string> Notes(const TBenchmarkResult& Result) const;
  // What the notes are decided from: the facts gathered and Result's.
  TRunFacts FactsFor(const TBenchmarkResult& Result) const;

 private:
  TRunFacts FFacts;
  bool FBegun = false;
  std::int64_t FDiskBefore = -1;
  std::int64_t FOwnBefore = -1;
};
