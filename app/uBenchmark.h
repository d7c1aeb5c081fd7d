// The benchmark run: reads the settings, moves a file or a memory buffer block
// by block, and reports progress and the four result lines. The window and
// torvane-cli both drive it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class TProcess;

// The Tag of the button that starts a test.
enum TBenchmarkTest : std::int32_t { btRead = 0, btWrite = 1, btMemory = 4 };

// What the window's controls hold.
struct TBenchmarkSettings {
  std::int32_t Tag = btRead;
  std::string FileName;
  std::string FileSizeText = "32";
  int UnitIndex = 2;  // 0 bytes, 1 KiB, 2 MiB, 3 GiB, 4 TiB
  std::string BufferSizeText = "32768";
  bool Random = false;        // ButtonRandom down
  bool Buffer = false;        // ButtonBuffer down: through the system's file cache
  bool WriteThrough = false;  // ButtonWriteThrough down
};

// The settings read and rounded to whole blocks; what a run will do.
struct TBenchmarkPlan {
  std::int32_t Tag = btRead;
  std::string FileName;
  std::int64_t BufferSize = 0;
  std::int64_t FileSize = 0;
  std::int64_t BlockCount = 0;
  std::uint32_t OpenFlags = 0;  // 0 for the memory test
};

// What a run did.
struct TBenchmarkResult {
  TBenchmarkPlan Plan;
  std::int64_t Blocks = 0;        // i: blocks transferred and counted
  std::int64_t Bytes = 0;         // BufferSize * Blocks
  std::int64_t ElapsedTicks = 0;  // in units of PerformanceFrequency
  std::int64_t Speed = 0;         // bytes per second (bytes moved when no tick elapsed)
  std::int64_t Milliseconds = 0;
};

// Where a run reports. Every call happens on the thread that runs the benchmark.
class TBenchmarkView {
 public:
  virtual ~TBenchmarkView() = default;
  virtual void ClearLines() = 0;
  virtual void AddLine(const std::string& Line) = 0;
  virtual void SetGaugeMax(std::int64_t Max) = 0;
  virtual void SetGaugePosition(std::int64_t Position) = 0;
  // A write run is about to use this file.
  virtual void TestFileUsed(const std::string& FileName) = 0;
  // Asked before a write empties an existing file that no Torvane write made;
  // false ends the run before anything is opened.
  virtual bool ConfirmOverwrite(const std::string& FileName) = 0;
  // The run began or ended: busy-dependent controls follow the process status.
  virtual void RunStateChanged() {}
};

// Reads the sizes (raising EConvertError for a bad text) and rounds the file
// size to whole blocks. Allocates, opens and transfers nothing.
TBenchmarkPlan PlanBenchmark(const TBenchmarkSettings& Settings);

// "Reading: 32 MiB ..." and so on, in the locale style.
std::string HeaderLine(const TBenchmarkPlan& Plan);
std::array<std::string, 3> ResultLines(const TBenchmarkResult& Result);

enum TRunOutcome : std::uint8_t {
  roNotStarted,  // a run was already under way (Start refused)
  roCancelled,   // the user kept an existing file from being overwritten
  roDone         // the lines were written (also after an abort or an I/O failure)
};

// One run from Start to Finish. A bad size text raises EConvertError after the
// process has finished, with the panel cleared.
TRunOutcome RunBenchmark(TProcess& Process, const TBenchmarkSettings& Settings, TBenchmarkView& View,
                         TBenchmarkResult& Result);
