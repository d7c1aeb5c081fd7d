#include "app/cli/uCliCommands.h"

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/cli/uCliOutput.h"
#include "app/cli/uCliSystem.h"
#include "app/cli/uCliView.h"
#include "app/cli/uHistoryTable.h"
#include "app/engine/uProcess.h"
#include "app/report/uResultJson.h"
#include "app/report/uResultText.h"
#include "app/report/uSuiteTable.h"
#include "framework/files/uFiles.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/shell/uDictionaryFile.h"
#include "framework/shell/uLongOperation.h"
#include "platform/uOsConsole.h"

namespace {

using json = nlohmann::ordered_json;

// A run that did not go ahead: why, on stderr; the exit status for it.
int NotRun(const std::string& ErrorText, const TCliView& View) {
  Say(ErrorText.empty() ? View.Refusal : ErrorText);
  return ExitUsage;
}

// Why a read of the checked file would fail at its first block; empty when it can go ahead.
std::string ReadFailure(const TBenchmarkPlan& Plan, const TTestFileCheck& Check) {
  if (Plan.Test != TBenchmarkTest::Read) return {};
  if (Check.Facts.Kind == os::fkMissing)
    return Plan.FileName + " does not exist: a read needs a test file, such as one that a write left with --keep";
  if (Check.Facts.Size < Plan.FileSize)
    return Plan.FileName + " holds " + FormatByteSize(Check.Facts.Size, nsPlain) + ", less than the " +
           FormatByteSize(Plan.FileSize, nsPlain) + " that the read needs";
  return {};
}

// What a run would do, from the settings read and the test file checked
// exactly as the run does; the exit status the run would end with.
int DryRun(const TCliOptions& Options) {
  try {
    const TBenchmarkPlan Plan = PlanBenchmark(Options.Settings);
    TTestFileCheck Check;
    std::string Refusal;
    TCliView View(Options, false);
    if (Plan.Test != TBenchmarkTest::Memory && !TestFileAllowed(Plan, View, Check, Refusal))
      return NotRun(Refusal, View);
    if (Options.Json)
      PrintJson(PlanJson(Plan));
    else
      std::cout << HeaderLine(Plan) << '\n';
    const std::string Failure = ReadFailure(Plan, Check);
    if (!Failure.empty()) Say(Failure);
    return Printed(Failure.empty() ? ExitOk : ExitFailure);
  } catch (const EConvertError& Error) {
    Say(Error.what());
    return ExitUsage;
  }
}

int ExitCodeOf(const TBenchmarkResult& Result) {
  if (os::StopSignal() != 0) return 128 + os::StopSignal();
  return Result.Outcome == TRunOutcome::Failed ? ExitFailure : ExitOk;
}

// Every failure that ended the run has been reported on stderr by then.
int RunTest(TProcess& Process, const TCliOptions& Options, TCliView& View) {
  TBenchmarkResult Result;
  const TRunStart Start = RunBenchmark(Process, Options.Settings, View, Result);
  View.ClearProgress();
  if (Start != TRunStart::Ran) return NotRun(Result.ErrorText, View);
  StoreUnlessAsked(Options, Result);
  if (Options.Json)
    PrintJson(ResultJson(Result));
  else
    for (const std::string& Line :
         LinesAfterHeader(Result, Options.Details ? TDetails::With : TDetails::Without, TReader::CommandLine))
      std::cout << Line << '\n';
  return Printed(ExitCodeOf(Result));
}

// A stop signal's status, 1 when a case failed or was aborted, else 0.
int SuiteExitCode(const std::vector<TBenchmarkResult>& Results) {
  if (os::StopSignal() != 0) return 128 + os::StopSignal();
  const bool AllDone = std::all_of(Results.begin(), Results.end(),
                                   [](const TBenchmarkResult& Result) { return Result.Outcome == TRunOutcome::Done; });
  return AllDone ? ExitOk : ExitFailure;
}

// The cases as the suite runs them; then the table, or one object with every case.
int SuiteCommand(TProcess& Process, const TCliOptions& Options, TCliView& View) {
  const TSuiteRun Suite = RunSuite(Process, Options.Settings, View);
  View.ClearProgress();
  const int Code = Suite.Start == TRunStart::Ran ? SuiteExitCode(Suite.Results) : NotRun(Suite.ErrorText, View);
  if (Suite.Results.empty()) return Code;
  if (Options.Json) {
    json Objects = json::array();
    for (const TBenchmarkResult& Result : Suite.Results) Objects.push_back(ResultJson(Result));
    PrintJson({{"cases", Objects}});
  } else {
    std::cout << SuiteTable(Suite.Results, Options.Units) << std::flush;
  }
  return Printed(Code);
}

// A bad size text ends the test or the suite with the parser's message.
int RunCommand(TProcess& Process, const TCliOptions& Options, TCliView& View) {
  try {
    return Options.Suite ? SuiteCommand(Process, Options, View) : RunTest(Process, Options, View);
  } catch (const EConvertError& Error) {
    View.ClearProgress();
    Say(Error.what());
    return ExitUsage;
  }
}

// A test or the suite, aborted by a stop signal, its test files deleted unless --keep.
int Measure(const TCliOptions& Options) {
  TProcess Process;
  // A stop signal aborts the run at its next progress update.
  SetLongOperationHooks({nullptr,
                         [&Process] {
                           if (os::StopSignal() != 0) Process.Abort();
                         },
                         nullptr});
  os::InstallStopSignals();
  SetMessagePresenter(TCliPresenter());
  TCliView View(Options, os::IsTerminal(2));
  const int Code = RunCommand(Process, Options, View);
  if (!Options.Keep) DeleteTestFiles(View.TestFiles);
  os::SetLeftoverFile({}, 0, 0);
  return Code;
}

}  // namespace

bool StartLanguage(const std::string& Name) {
  if (Name.empty()) return true;
  StartDictionary(Name);
  if (Dictionary->LanguageIndex >= 0) return true;
  std::string Known;
  for (const std::string& Language : Dictionary->Languages) Known += ", " + Language;
  UsageError("--language: no dictionary " + Name + ".csv in " + WorkDir + "Languages (English" + Known + ")");
  FreeDictionary();
  return false;
}

int RunCliCommand(const TCliOptions& Options) {
  if (Options.System) return PrintSystem(Options.Json);
  if (Options.DryRun) return DryRun(Options);
  if (Options.History) {
    SetMessagePresenter(TCliPresenter());
    if (!Options.ImportFiles.empty()) return Printed(ImportHistory(std::cout, Options.ImportFiles));
    return Printed(PrintHistory(std::cout, Options.Filter, Options.Json, Options.Units));
  }
  return Measure(Options);
}
