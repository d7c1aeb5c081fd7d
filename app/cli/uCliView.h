// torvane-cli's view of a run or a suite: the header line when a run starts,
// a progress line on a terminal, the test files to delete, and what --force
// decides; each suite case is stored in the run history as it ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/cli/uCliArguments.h"
#include "app/engine/uSuite.h"
#include "app/engine/uTestFiles.h"
#include "framework/numbers/uClock.h"
#include "platform/uOsConsole.h"

// Stores the run unless --no-history. Ctrl+C while another program holds the
// history locked ends the wait at once, and the run counts as aborted.
void StoreUnlessAsked(const TCliOptions& Options, TBenchmarkResult& Result);

// The time left as a user reads a duration, in its two largest units:
// "45 s left", "11 min 29 s left", "2 h 3 min left".
std::string TimeLeftText(std::int64_t Milliseconds);

// Where the progress line goes and what it goes by; tests give their own.
struct TCliTerminal {
  std::FILE* Stream = stderr;
  // A monotonic clock in nanoseconds.
  std::function<std::int64_t()> Nanoseconds = [] { return TicksToNanoseconds(PerformanceCounter()); };
  // The first stop signal received, 0 before any.
  std::function<int()> StopSignal = os::StopSignal;
  // Ctrl+C shows as "^C" where the cursor stands.
  std::function<bool()> EchoesInterrupt = [] { return os::EchoesInterrupt(2); };
};

class TCliView : public TSuiteView {
 public:
  // ShowProgress: draw the progress line on stderr (a terminal there).
  TCliView(const TCliOptions& AOptions, bool AShowProgress)
      : Options(AOptions), ShowProgress(AShowProgress), Quiet(AOptions.Json || AOptions.Suite) {}

  // The progress line is redrawn at most this often, and when it reaches 100 %.
  static constexpr std::int64_t RedrawNanoseconds = 250000000;

  // The rest of the lines follow once the run is stored.
  void RunPlanned(const TBenchmarkPlan& Plan) override;
  void SetGaugeMax(std::int64_t Max) override;
  void SetGaugePosition(std::int64_t Position) override;
  void TestFileUsed(const TTestFile& File) override;
  bool ConfirmOverwrite(const std::string& FileName) override;
  bool ConfirmLowSpace(const std::string& FileName, std::int64_t Needed, std::int64_t Free) override;
  void CaseStarting(std::size_t Index, std::size_t Count, const TSuiteCase& Case) override;
  void CaseRan(TBenchmarkResult& Result) override;
  // Wipes the progress line, so that the next line starts on a clean row.
  // After Ctrl+C on a terminal that showed it as "^C", the line is ended
  // instead, once, so that no part of the echo stands beside the next line.
  void ClearProgress();

  TCliTerminal Terminal;

  std::vector<TTestFile> TestFiles;
  // Why a file was refused without --force; empty otherwise.
  std::string Refusal;

 private:
  void DrawProgress(std::int64_t Position);
  bool RedrawDue(std::int64_t Position);

  const TCliOptions& Options;
  bool ShowProgress;
  bool Quiet;
  std::string Label;  // before the progress bar: which case of the suite runs
  bool Drawn = false;
  int DrawnWidth = 0;
  // The line after a "^C" was ended.
  bool InterruptEnded = false;
  std::int64_t GaugeMax = 0;
  std::int64_t StartNs = 0;
  std::int64_t DrawnNs = 0;
  std::int64_t BufferSize = 0;
};
