#include "app/mpi/uMpiRun.h"

#include <algorithm>
#include <iostream>

#include "app/cli/uCliOutput.h"
#include "app/cli/uCliView.h"
#include "app/engine/uProcess.h"
#include "app/history/uHistory.h"
#include "app/mpi/uMpiLink.h"
#include "app/mpi/uMpiReport.h"
#include "app/report/uResultJson.h"
#include "app/report/uResultText.h"
#include "framework/files/uEscapes.h"
#include "framework/messages/uMessageLevel.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uLongOperation.h"
#include "platform/uOsConsole.h"
#include "platform/uOsFile.h"
#include "platform/uOsSystem.h"

namespace {

using json = nlohmann::ordered_json;

// What this rank is and does.
struct TRank {
  TMpiLink& Link;
  const TCliOptions& Options;
  const TMpiOptions& Mpi;
  std::string Host;
  TBenchmarkSettings Settings;  // with this rank's file and share
  std::int64_t Start = 0;       // of the last pass begun, on the common clock
  std::int64_t FirstStart = 0;  // of the first counted pass
  int Passes = 0;               // begun
  bool Stonewalled = false;
  bool Refused = false;
};

// Each message on one line of stderr, naming the rank that has it; a question
// gets the negative answer, as in torvane-cli.
class TRankPresenter {
 public:
  explicit TRankPresenter(std::string APrefix) : Prefix(std::move(APrefix)) {}
  TDlgButton operator()(const TMessageRequest& Request) const {
    std::string Text = Request.Text;
    std::replace(Text.begin(), Text.end(), '\n', ' ');
    std::vector<std::string> Args;
    for (const std::string& Arg : Request.Args) Args.push_back(EscapeBytes(Arg));
    std::cerr << Prefix << MessageLevelStr(Request.Level) << ": " << ReplaceParam(EscapeBytes(Text), Args) << '\n';
    return Request.RetryQuestion ? dbIgnore : dbCancel;
  }

 private:
  std::string Prefix;
};

// torvane-cli's view without its lines: rank 0 prints once all have ended.
// Each pass starts at a gate that all ranks pass together.
class TRankView : public TCliView {
 public:
  explicit TRankView(TRank& ARank) : TCliView(ARank.Options, false), Rank(ARank) {}
  void RunPlanned(const TBenchmarkPlan&) override {}
  bool PassStarting() override {
    if (!Rank.Link.Gate()) return false;
    Rank.Start = Rank.Link.CommonNanoseconds();
    // A warm-up pass is no part of the figure.
    if (++Rank.Passes == (Rank.Settings.Measure.Warmup ? 2 : 1)) Rank.FirstStart = Rank.Start;
    return true;
  }

 private:
  TRank& Rank;
};

// At each progress update: a stop signal or another rank's stop aborts this
// rank's run, and so does the stonewall, which counts as the end of the test.
void WatchRun(TRank& Rank, TProcess& Process) {
  if (os::StopSignal() != 0) Rank.Link.RaiseStop();
  const std::int64_t Limit = Rank.Mpi.StonewallMs * 1000000;
  if (Limit > 0 && Rank.Start > 0 && Rank.Link.CommonNanoseconds() - Rank.Start >= Limit) {
    Rank.Stonewalled = true;
    Process.Abort();
  }
  if (Rank.Link.Poll()) Process.Abort();
}

// The result of a run that a refusal kept from starting, as a failure of this rank.
void Refused(TRank& Rank, TBenchmarkResult& Result, const std::string& Why) {
  Rank.Refused = true;
  Result.Outcome = TRunOutcome::Failed;
  Result.ErrorText = Why;
  Rank.Link.RaiseStop();
}

// The outcome as the ranks see it: a stonewall stop is the planned end.
void Settle(TRank& Rank, TBenchmarkResult& Result) {
  if (Rank.Stonewalled && Result.Outcome == TRunOutcome::Aborted && Rank.Link.StoppedBy() < 0) {
    Result.Outcome = TRunOutcome::Done;
    Result.Notes.push_back(FillParams(Translate("The stonewall stopped the rank after %1 s."),
                                      {FormatReal(double(Rank.Mpi.StonewallMs) / 1000, nsLocale)}));
  }
  if (Result.Outcome == TRunOutcome::Failed) Rank.Link.RaiseStop();
}

// The one file that all ranks share, made ready by rank 0 before the start as
// torvane-cli's write would take it: checked, emptied with consent, given the
// length of all segments and marked. Empty when it is ready, else why not.
std::string PrepareSharedFile(TRank& Rank, TRankView& View, std::int64_t Total) {
  const std::string& Name = Rank.Settings.FileName;
  const TTestFileCheck Check = CheckTestFile(Name, true, Total);
  if (!Check.Refusal.empty()) return Check.Refusal;
  if ((Check.Foreign && !View.ConfirmOverwrite(Name)) ||
      (Check.Needed > 0 && !View.ConfirmLowSpace(Name, Total, Check.Free)))
    return View.Refusal;
  const bool Create = Check.Facts.Kind == os::fkMissing;
  const os::TOsResult<int> Opened = os::OpenFile(Name, os::faReadWrite, Create, 0);
  if (!Opened) return ErrorCodeToStr(Opened);
  const int Handle = Opened.Value();
  std::string Reason;
  if (TakeTestFile(Handle, Create, Check, Name, Reason)) {
    os::TOsStatus Sized = os::TruncateFile(Handle, 0);
    if (Sized) Sized = os::TruncateFile(Handle, Total);
    TTestFile File{Name, {}};
    MarkTestFile(Handle, File);
    View.TestFileUsed(File);
    if (!Sized) Reason = ErrorCodeToStr(Sized);
  }
  static_cast<void>(os::CloseFile(Handle));
  return Reason;
}

// After every rank has written the shared file, its mark again, so that the
// deletion knows it as the run left it.
void RemarkSharedFile(TRankView& View) {
  if (View.TestFiles.empty()) return;
  TTestFile& File = View.TestFiles.front();
  const os::TOsResult<int> Opened = os::OpenFile(File.Path, os::faReadWrite, false, 0);
  if (!Opened) return;
  const os::TOsResult<os::TFileFacts> Now = os::HandleFacts(Opened.Value());
  if (Now && Now.Value().SameFile(File.Facts)) MarkTestFile(Opened.Value(), File);
  static_cast<void>(os::CloseFile(Opened.Value()));
}

bool SharedWrite(const TRank& Rank) { return Rank.Mpi.SharedFile && Rank.Settings.Test == TBenchmarkTest::Write; }

// This rank's run from the first gate to its end; Result holds what it did.
void RunRank(TRank& Rank, TRankView& View, TBenchmarkResult& Result) {
  if (SharedWrite(Rank) && Rank.Link.Rank() == 0) {
    const TBenchmarkPlan Plan = PlanBenchmark(Rank.Settings);
    const std::string Why = PrepareSharedFile(Rank, View, Plan.FileSize * Rank.Link.Size());
    if (!Why.empty()) Refused(Rank, Result, Why);
  }
  // The shared file is ready before any rank checks it.
  if (!Rank.Link.Gate()) {
    if (!Rank.Refused) Result.Outcome = TRunOutcome::Aborted;
    return;
  }
  TProcess Process;
  SetLongOperationHooks({nullptr, [&Rank, &Process] { WatchRun(Rank, Process); }, nullptr});
  const TRunStart Started = RunBenchmark(Process, Rank.Settings, View, Result);
  if (Started != TRunStart::Ran)
    return Refused(Rank, Result, Result.ErrorText.empty() ? View.Refusal : Result.ErrorText);
  Settle(Rank, Result);
}

// This rank's status as torvane-cli's would be.
int RankExitCode(const TRank& Rank, const TBenchmarkResult& Result) {
  if (os::StopSignal() != 0) return 128 + os::StopSignal();
  if (Rank.Refused) return ExitUsage;
  return Result.Outcome == TRunOutcome::Done ? ExitOk : ExitFailure;
}

// Of the ranks' statuses the one that tells most: a signal, a refusal, a failure.
int JobExitCode(const std::vector<int>& Codes) {
  int Code = ExitOk;
  for (const int Each : Codes)
    if (Each > 128 || (Code <= 128 && Each > Code)) Code = Each;
  return Code;
}

std::string RankRecord(const TRank& Rank, const TBenchmarkResult& Result, int Code) {
  TRankRun Run{Rank.Link.Rank(), Rank.Host, Result, {}, 0, 0};
  if (Rank.FirstStart > 0 && !Result.Series.empty()) {
    Run.Start = Rank.FirstStart;
    Run.End = Rank.Start + Result.Series.back().Nanoseconds;
  }
  json Object = RankJson(Run);
  Object["exit_status"] = Code;
  return JsonOutput(Object, -1);
}

// Rank 0: the ranks' records read back; their statuses into Codes.
std::vector<TRankRun> ReadRecords(const std::vector<std::string>& Records, std::vector<int>& Codes) {
  std::vector<TRankRun> Runs;
  for (const std::string& Record : Records) {
    const json Object = json::parse(Record, nullptr, false);
    TRankRun Run;
    std::string Error;
    if (!ReadRankJson(Object, Run, Error)) {
      std::cerr << "torvane-mpi: a rank's result could not be read: " << Error << '\n';
      Codes.push_back(ExitFailure);
      continue;
    }
    Codes.push_back(Object.value("exit_status", ExitFailure));
    Runs.push_back(std::move(Run));
  }
  return Runs;
}

// The aggregate in the run history with its ranks and hosts, unless --no-history;
// Ctrl+C while another program holds the history ends the wait, and the run counts as aborted.
void StoreAggregate(const TCliOptions& Options, TBenchmarkResult& Aggregate, const std::vector<TRankRun>& Runs) {
  if (Options.NoHistory) return;
  THistoryRun Run;
  Run.Result = Aggregate;
  Run.Ranks = int(Runs.size());
  Run.Hosts = int(RankHosts(Runs).size());
  const THistoryWait Wait{THistoryWait().Milliseconds, [] { return os::StopSignal() != 0; }};
  if (StoreRun(Run, Wait) == TStoreOutcome::Interrupted) Aggregate.Outcome = TRunOutcome::Aborted;
}

// Rank 0: the aggregate and the ranks, as lines or as one object; the job's status.
int Report(const TRank& Rank, const std::vector<std::string>& Records) {
  std::vector<int> Codes;
  const std::vector<TRankRun> Runs = ReadRecords(Records, Codes);
  TBenchmarkResult Aggregate = AggregateResult(Runs, Rank.Options.Settings.FileName);
  StoreAggregate(Rank.Options, Aggregate, Runs);
  if (Rank.Options.Json) {
    PrintJson(AggregateJson(Aggregate, Runs));
  } else {
    for (const std::string& Line : AggregateLines(Aggregate, Runs)) std::cout << Line << '\n';
    std::cout << '\n' << RankTable(Runs);
    for (const std::string& Line : NoteLines(Aggregate)) std::cout << Line << '\n';
  }
  return Printed(JobExitCode(Codes));
}

}  // namespace

int RunMpiTest(TMpiLink& Link, const TCliOptions& Options, const TMpiOptions& Mpi) {
  TRank Rank{Link, Options, Mpi, os::HostName(), Options.Settings};
  SetMessagePresenter(TRankPresenter("torvane-mpi: rank " + std::to_string(Link.Rank()) + " (" + Rank.Host + "): "));
  os::InstallStopSignals();
  TBenchmarkSettings& Settings = Rank.Settings;
  Settings.FileName = ResolveTestFileName(RankFileName(Settings.FileName, Link.Rank(), Rank.Host));
  // A rank stopped before its run still reports what it was to do.
  TBenchmarkResult Result;
  try {
    Result.Plan = PlanBenchmark(Settings);
    Settings.Share = RankShare(Mpi, Link.Rank(), Link.Size(), Result.Plan.BlockCount, Result.Plan.BufferSize);
  } catch (const EConvertError& Error) {
    // Every rank reads the same sizes: rank 0 says what is wrong for all.
    return Link.Rank() == 0 ? RefuseArguments(Error.what()) : ExitUsage;
  }
  Link.SynchroniseClock();
  TRankView View(Rank);
  RunRank(Rank, View, Result);
  Link.Finish();
  if (SharedWrite(Rank) && Link.Rank() == 0) RemarkSharedFile(View);
  if (!Options.Keep) DeleteTestFiles(View.TestFiles);
  os::SetLeftoverFile({}, 0, 0);
  const std::vector<std::string> Records = Link.Gather(RankRecord(Rank, Result, RankExitCode(Rank, Result)));
  return Link.Broadcast(Link.Rank() == 0 ? Report(Rank, Records) : ExitOk);
}
