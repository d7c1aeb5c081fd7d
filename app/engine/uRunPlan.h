// What a run is made of: the user's settings, the plan read from them, the
// result, and the view that receives progress and result. The engine's units share them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/uTestFiles.h"
#include "framework/numbers/uLatencyHistogram.h"

enum class TBenchmarkTest : std::uint8_t { Read, Write, Memory };

// The units a size is typed in: index u means 1024^u bytes.
inline constexpr std::array<std::string_view, 5> SizeUnitNames = {"bytes", "KiB", "MiB", "GiB", "TiB"};

// What a write puts into its blocks. The byte pattern compresses, so a
// compressing file system or device shows a higher figure for it.
enum class TDataKind : std::uint8_t { Pattern, Random, Zeros };
inline constexpr std::array<std::string_view, 3> DataKindNames = {"pattern", "random", "zeros"};

inline constexpr int MaxQueueDepth = 256;
inline constexpr int MaxJobs = 64;
inline constexpr int MaxPasses = 100;

// How a file test is run beyond the four choices of the window's main panel.
struct TMeasureSettings {
  bool DirectRandom = false;  // random positions aligned to the block size, bypassing the cache
  int QueueDepth = 1;         // requests in flight per job, 1 to MaxQueueDepth
  int Jobs = 1;               // threads, each moving its own share of the blocks
  int Passes = 1;             // counted runs of the test
  bool Warmup = false;        // one more run first, not counted
  TDataKind Data = TDataKind::Pattern;
  bool Verify = false;        // a write is read back and compared outside the measured span
  bool Cold = false;          // the file is flushed and its cached pages dropped before a read
  bool RecordLatency = true;  // each block's duration goes into the histogram
};

// Where a run's blocks lie in a file that several processes use at once, each
// its own blocks; by default the run has the whole file to itself.
struct TFileShare {
  bool Shared = false;      // others use the file too: opened as it is, neither emptied, marked nor claimed alone
  std::int64_t Offset = 0;  // bytes before the run's first block
  std::int64_t Stride = 1;  // blocks from one of the run's blocks to its next (others' blocks between)
};

// What the user chose.
struct TBenchmarkSettings {
  TBenchmarkTest Test = TBenchmarkTest::Read;
  // The test file as typed: an absolute name, or one relative to the current folder.
  std::string FileName;
  std::string FileSizeText = "32";
  int UnitIndex = 2;  // into SizeUnitNames
  std::string BufferSizeText = "32768";
  bool Random = false;
  bool ThroughCache = false;  // else sequential transfers bypass the system's file cache
  bool WriteThrough = false;  // each write reaches the device before it completes
  TMeasureSettings Measure;
  TFileShare Share;
};

// The settings read and rounded to whole blocks; what a run will do.
struct TBenchmarkPlan {
  TBenchmarkTest Test = TBenchmarkTest::Read;
  // The one absolute name that the checks, the open, the mark and the deletion use.
  std::string FileName;
  std::int64_t BufferSize = 0;
  std::int64_t FileSize = 0;
  std::int64_t BlockCount = 0;
  bool Random = false;
  bool ThroughCache = false;
  bool WriteThrough = false;
  std::uint32_t OpenFlags = 0;  // 0 for the memory test
  TMeasureSettings Measure;     // depth and jobs clamped to their ranges
  TFileShare Share;
};

enum class TRunOutcome : std::uint8_t {
  Done,     // every block moved
  Aborted,  // the user (or a signal) stopped the run
  Failed    // an error ended the transfer early
};

// What a run did. Bytes are the bytes that really moved: a short transfer
// counts what reached the file, never a whole block.
struct TBenchmarkResult {
  TBenchmarkPlan Plan;
  TRunOutcome Outcome = TRunOutcome::Done;
  std::string ErrorText;    // why a run failed
  int ErrorCode = 0;        // the system's error number behind ErrorText; 0 when none
  std::int64_t Blocks = 0;  // whole blocks transferred and counted
  std::int64_t Bytes = 0;
  std::int64_t ElapsedTicks = 0;  // in units of PerformanceFrequency, pauses and dialogs left out
  std::int64_t ElapsedNanoseconds = 0;
  std::int64_t Speed = 0;  // bytes per second (bytes moved when no tick elapsed)
  std::int64_t Milliseconds = 0;

  // Beyond the four lines. Transfers per second, from Blocks and the elapsed time.
  std::int64_t Iops = 0;
  // Each block's duration (file tests, when recorded); summed over the counted passes.
  TLatencyHistogram Latency;
  // The bytes moved so far at each progress update of the last counted pass,
  // for the throughput over time; the last point is the end of the pass (the
  // only one when the pass was shorter than one update).
  struct TSeriesPoint {
    std::int64_t Nanoseconds = 0;  // since the start of the pass, pauses left out
    std::int64_t Bytes = 0;
  };
  std::vector<TSeriesPoint> Series;
  // The speed (bytes per second) of each counted pass; empty for a single pass.
  std::vector<std::int64_t> PassSpeeds;
  // Where a written byte read back differently: its offset in the file; -1 when
  // everything matched or nothing was verified.
  std::int64_t VerifyMismatch = -1;
  bool Verified = false;
  std::int64_t VerifiedBytes = 0;  // the bytes compared, of the last pass read back
  // The queue depth and jobs that really ran (1 and 1 where io_uring is missing).
  int QueueDepth = 1;
  int Jobs = 1;
  // Why the figure may not be trusted, each a sentence; shown as "Note: ..." lines.
  std::vector<std::string> Notes;
};

// Where a run reports. Every call happens on the thread that runs the benchmark.
class TBenchmarkView {
 public:
  virtual ~TBenchmarkView() = default;
  virtual void SetGaugeMax(std::int64_t Max) = 0;
  virtual void SetGaugePosition(std::int64_t Position) = 0;
  // A write run created or emptied this file: it is the run's to delete.
  virtual void TestFileUsed(const TTestFile& File) = 0;
  // Asked before a write empties an existing file that carries no Torvane mark;
  // false ends the run before anything is opened.
  virtual bool ConfirmOverwrite(const std::string& FileName) = 0;
  // Asked before a write that needs more than the free space of the file system.
  virtual bool ConfirmLowSpace(const std::string& FileName, std::int64_t Needed, std::int64_t Free) = 0;
  // A run began: what the last one showed no longer holds. The settings are not read yet.
  virtual void RunStarted() {}
  // The settings are read and the file may be used; the transfer follows.
  virtual void RunPlanned(const TBenchmarkPlan&) {}
  // The run ended with Result, which holds all it did; not called for a run
  // that never planned or was refused.
  virtual void RunFinished(const TBenchmarkResult&) {}
  // The run began or ended: busy-dependent controls follow the process status.
  virtual void RunStateChanged() {}
  // Before each pass, the buffer ready: a caller that runs in step with other
  // processes waits for them here. False ends the run as aborted before the pass.
  virtual bool PassStarting() { return true; }
};

enum class TRunStart : std::uint8_t {
  NotStarted,  // a run was already under way (Start refused)
  Refused,     // the file may not be used, or the user kept it; ErrorText says why when it is not the user's choice
  Ran          // the view has the result
};
