// The benchmark run: reads the settings, moves a file or a memory buffer block
// by block, and reports progress and what happened. The window and
// torvane-cli both drive it and report the same result in their own ways.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/uTestFiles.h"

class TProcess;

enum class TBenchmarkTest : std::uint8_t { Read, Write, Memory };

// The units a size is typed in: index u means 1024^u bytes.
inline constexpr std::array<std::string_view, 5> SizeUnitNames = {"bytes", "KiB", "MiB", "GiB", "TiB"};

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
  std::int64_t Blocks = 0;  // whole blocks transferred and counted
  std::int64_t Bytes = 0;
  std::int64_t ElapsedTicks = 0;  // in units of PerformanceFrequency, pauses and dialogs left out
  std::int64_t ElapsedNanoseconds = 0;
  std::int64_t Speed = 0;  // bytes per second (bytes moved when no tick elapsed)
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
  // A write run created or emptied this file: it is the run's to delete.
  virtual void TestFileUsed(const TTestFile& File) = 0;
  // Asked before a write empties an existing file that carries no Torvane mark;
  // false ends the run before anything is opened.
  virtual bool ConfirmOverwrite(const std::string& FileName) = 0;
  // Asked before a write that needs more than the free space of the file system.
  virtual bool ConfirmLowSpace(const std::string& FileName, std::int64_t Needed, std::int64_t Free) = 0;
  // The settings are read and the header line is out; the transfer follows.
  virtual void RunPlanned(const TBenchmarkPlan&) {}
  // The run began or ended: busy-dependent controls follow the process status.
  virtual void RunStateChanged() {}
};

// Reads the sizes (raising EConvertError for a bad text), rounds the file size
// to whole blocks and resolves the file name. Allocates, opens and transfers nothing.
TBenchmarkPlan PlanBenchmark(const TBenchmarkSettings& Settings);

std::string_view TestName(TBenchmarkTest Test);  // "read", "write", "memory"

// "Writing: 32 MiB ..." and so on, in the locale style.
std::string HeaderLine(const TBenchmarkPlan& Plan);
// The outcome ("Success:", "Aborted:" or "Failed:" with the bytes moved), Time and Speed.
std::array<std::string, 3> ResultLines(const TBenchmarkResult& Result);

enum class TRunStart : std::uint8_t {
  NotStarted,  // a run was already under way (Start refused)
  Refused,     // the file may not be used, or the user kept it; ErrorText says why when it is not the user's choice
  Ran          // the lines were written
};

// One run from Start to Finish. A bad size text raises EConvertError after the
// process has finished, with the panel cleared.
TRunStart RunBenchmark(TProcess& Process, const TBenchmarkSettings& Settings, TBenchmarkView& View,
                       TBenchmarkResult& Result);
