// torvane-cli's view of a run or a suite: the header line when a run starts,
// a progress line on a terminal, the test files to delete, and what --force
// decides; each suite case is stored in the run history as it ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/cli/uCliArguments.h"
#include "app/engine/uSuite.h"
#include "app/engine/uTestFiles.h"

// Stores the run unless --no-history. Ctrl+C while another program holds the
// history locked ends the wait at once, and the run counts as aborted.
void StoreUnlessAsked(const TCliOptions& Options, TBenchmarkResult& Result);

class TCliView : public TSuiteView {
 public:
  // ShowProgress: draw the progress line on stderr (a terminal there).
  TCliView(const TCliOptions& AOptions, bool AShowProgress)
      : Options(AOptions), ShowProgress(AShowProgress), Quiet(AOptions.Json || AOptions.Suite) {}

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
  void ClearProgress();

  std::vector<TTestFile> TestFiles;
  // Why a file was refused without --force; empty otherwise.
  std::string Refusal;

 private:
  void DrawProgress(std::int64_t Position);

  const TCliOptions& Options;
  bool ShowProgress;
  bool Quiet;
  std::string Label;  // before the progress bar: which case of the suite runs
  bool Drawn = false;
  int DrawnWidth = 0;
  std::int64_t GaugeMax = 0;
  std::int64_t StartTick = 0;
  std::int64_t BufferSize = 0;
};
