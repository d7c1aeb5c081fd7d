#include "app/engine/uBenchmark.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/engine/uMemoryFill.h"
#include "app/engine/uProcess.h"
#include "app/engine/uQueuedTransfer.h"
#include "app/engine/uRandomBlocks.h"
#include "app/engine/uReadBack.h"
#include "app/engine/uSelfChecks.h"
#include "app/engine/uTestFiles.h"
#include "framework/files/uDFile.h"
#include "framework/files/uFile.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/numbers/uVector.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsClock.h"
#include "platform/uOsFile.h"
#include "platform/uOsFileStamp.h"
#include "platform/uOsMemory.h"
#include "platform/uOsMounts.h"
#include "platform/uOsPageCache.h"

namespace {

constexpr std::uint32_t MaxBufferSize = 1073741824;
constexpr std::uint32_t SettleMs = 40;
// The memory test looks at the clock after this many bytes, so the check costs
// nothing beside the fill even for blocks that stay in the processor's cache.
constexpr std::int64_t MemoryCheckBytes = 4 << 20;

// Points of the throughput series kept without allocating: 25 updates a
// second for almost three minutes.
constexpr std::size_t SeriesReserve = 4096;

constexpr long double Two63 = 9223372036854775808.0L;

// The typed size times the unit, rounded to whole bytes as the integer readers round.
std::int64_t ScaleByUnit(long double Size, int UnitIndex) {
  const long double Scaled = Size * std::pow(1024.0L, UnitIndex);
  std::int64_t Bytes = 0;
  if (!TryRoundToInt64(Scaled, Bytes))
    throw EConvertError("Value " + FormatReal(Scaled, nsPlain) + " out of range 0..9223372036854775807");
  return Bytes;
}

std::uint32_t OpenFlagsFor(const TBenchmarkSettings& Settings) {
  std::uint32_t Flags = FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_NO_PREFIX | FILE_FLAG_REGULAR_ONLY;
  if (Settings.Random) {
    Flags |= FILE_FLAG_RANDOM_ACCESS;
    if (Settings.Measure.DirectRandom) Flags |= FILE_FLAG_NO_BUFFERING;
  } else {
    Flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    if (!Settings.ThroughCache) Flags |= FILE_FLAG_NO_BUFFERING;
  }
  if (Settings.WriteThrough && Settings.Test != TBenchmarkTest::Read) Flags |= FILE_FLAG_WRITE_THROUGH;
  return Flags;
}

TMeasureSettings ClampedMeasure(TMeasureSettings Measure) {
  Measure.QueueDepth = std::clamp(Measure.QueueDepth, 1, MaxQueueDepth);
  Measure.Jobs = std::clamp(Measure.Jobs, 1, MaxJobs);
  Measure.Passes = std::clamp(Measure.Passes, 1, MaxPasses);
  return Measure;
}

bool IsWrite(TBenchmarkTest Test) { return Test == TBenchmarkTest::Write; }

void FillPattern(std::uint8_t* Buffer, std::int64_t Size) {
  for (std::int64_t j = 0; j < Size; ++j) Buffer[j] = std::uint8_t(j);
}

// xoshiro256**: eight bytes a step, fast enough that a large buffer fills in
// a fraction of the time a disk takes to write it.
void FillRandom(std::uint8_t* Buffer, std::int64_t Size, std::uint64_t Seed) {
  std::uint64_t S[4];
  for (std::uint64_t& Word : S) Word = SplitMix64(Seed);
  for (std::int64_t j = 0; j < Size; j += 8) {
    const std::uint64_t Result = std::rotl(S[1] * 5, 7) * 9;
    const std::uint64_t T = S[1] << 17;
    S[2] ^= S[0];
    S[3] ^= S[1];
    S[1] ^= S[2];
    S[0] ^= S[3];
    S[2] ^= T;
    S[3] = std::rotl(S[3], 45);
    std::memcpy(Buffer + j, &Result, std::size_t(std::min<std::int64_t>(8, Size - j)));
  }
}

std::string Count(std::int64_t Value) { return FormatNumber(Value, 0, nsLocale); }

// Count per second over Ticks; Count itself when no tick elapsed.
std::int64_t PerSecond(std::int64_t Amount, std::int64_t Ticks) {
  if (Ticks == 0) return Amount;
  const __int128 Product = __int128(PerformanceFrequency) * Amount;
  // Kept below the largest value, which the formatter reserves for "no value".
  return Product / Ticks >= INT64_MAX ? INT64_MAX - 1 : RoundDivS128(Product, Ticks);
}

// The clock counts whole nanoseconds (or whole milliseconds where only the
// tick count serves), so a block's duration takes a multiplication, no division.
std::int64_t NanosecondsPerTick() { return std::max<std::int64_t>(1, TicksToNanoseconds(1)); }

// How a transfer loop ended.
struct TTransfer {
  std::int64_t Blocks = 0;        // whole blocks counted
  std::int64_t PartialBytes = 0;  // of the block that stopped short
  TRunOutcome Outcome = TRunOutcome::Done;
  std::string ErrorText;
  int ErrorCode = 0;
};

using TSeries = std::vector<TBenchmarkResult::TSeriesPoint>;

// A progress update: the gauge, a pause or an abort, and a point of the series
// taken before any pause. False when the loop must stop.
bool Progress(TProcess& Process, TBenchmarkView& View, TSeries& Series, std::int64_t Counted, std::int64_t Moved) {
  const std::int64_t Nanoseconds = TicksToNanoseconds(Process.ElapsedTicks());
  View.SetGaugePosition(Counted);
  if (Process.Interrupted()) return false;
  Series.push_back({Nanoseconds, Moved});
  return true;
}

// Every byte of every block is written with the block's number mod 256. The
// clock is read once per MemoryCheckBytes, which lets the user pause and abort.
TTransfer FillBlocks(TProcess& Process, const TBenchmarkPlan& Plan, void* Buffer, TBenchmarkView& View,
                     TSeries& Series) {
  const std::size_t Size = std::size_t(Plan.BufferSize);
  const std::int64_t Stride = std::max<std::int64_t>(1, MemoryCheckBytes / Plan.BufferSize);
  TTransfer Done;
  View.SetGaugeMax(Plan.BlockCount);
  View.SetGaugePosition(0);
  Process.ResetStart();
  std::int64_t i = 0;
  while (i < Plan.BlockCount) {
    const std::int64_t End = std::min(Plan.BlockCount, i + Stride);
    FillMemoryBlocks(Buffer, Size, i, End);
    i = End;
    if (Process.UpdateDue() && !Progress(Process, View, Series, i, i * Plan.BufferSize)) {
      Done.Outcome = TRunOutcome::Aborted;
      break;
    }
  }
  View.SetGaugePosition(i);
  Done.Blocks = i;
  return Done;
}

std::string TransferError(const TFile& File, bool Write, std::int64_t Moved) {
  if (!File.GetLastStatus()) return ErrorCodeToStr(File.GetLastStatus());
  return ReplaceParam(Translate(Write ? "only %1 of a block could be written" : "the file ends after %1 of a block"),
                      {FormatByteSize(Moved, nsPlain)});
}

// The block loop of the file tests. A block counts when it moved whole. The
// clock is read once after every block, for the progress check and for the
// block's latency, which runs from the end of the block before (or of the last
// progress update) to its own end: in between only its position is drawn.
TTransfer TransferBlocks(TProcess& Process, const TBenchmarkPlan& Plan, TFile& File, std::uint8_t* Buffer,
                         TBenchmarkView& View, TBenchmarkResult& Sink) {
  const bool Write = IsWrite(Plan.Test);
  const bool Record = Plan.Measure.RecordLatency;
  const std::int64_t TickNanoseconds = NanosecondsPerTick();
  const std::uint32_t Size = std::uint32_t(Plan.BufferSize);
  // Blocks between other processes' blocks are placed one by one; a segment of its own is sought once.
  const bool Placed = Plan.Random || Plan.Share.Stride > 1;
  if (!Placed && Plan.Share.Offset > 0) File.Seek(Plan.Share.Offset);
  TTransfer Done;
  std::int64_t i = 0;
  std::int64_t Start = PerformanceCounter();
  while (i < Plan.BlockCount) {
    if (Placed) File.Seek(SharedPosition(Plan, Plan.Random ? RandomBlockPosition(Plan) : i * Plan.BufferSize));
    const std::int64_t Before = File.GetPos();
    const bool Moved = Write ? File.BlockWrite(Buffer, Size) : File.BlockRead(Buffer, Size);
    const std::int64_t Now = PerformanceCounter();
    if (!Moved || File.GetPos() - Before != Size) {
      Done.PartialBytes = std::max<std::int64_t>(0, File.GetPos() - Before);
      Done.Outcome = TRunOutcome::Failed;
      Done.ErrorText = TransferError(File, Write, Done.PartialBytes);
      break;
    }
    const bool Due = Process.UpdateDue(Now);
    if (Due && !Progress(Process, View, Sink.Series, i, (i + 1) * Plan.BufferSize)) {
      Done.Outcome = TRunOutcome::Aborted;
      break;
    }
    if (Record) Sink.Latency.Add((Now - Start) * TickNanoseconds);
    Start = Due ? PerformanceCounter() : Now;
    ++i;
  }
  View.SetGaugePosition(i);
  Done.Blocks = i;
  return Done;
}

TTransfer Failure(std::string ErrorText, int ErrorCode = 0) {
  TTransfer Done;
  Done.Outcome = TRunOutcome::Failed;
  Done.ErrorText = std::move(ErrorText);
  Done.ErrorCode = ErrorCode;
  return Done;
}

// A failure that no framework call reported is reported here, like theirs.
TTransfer ReportedFailure(const std::string& ErrorText) {
  ErrorMessage(ErrorText);
  return Failure(ErrorText);
}

// What the passes of one run share.
struct TRun {
  TRun(TProcess& AProcess, TBenchmarkView& AView, const TBenchmarkPlan& APlan, const TTestFileCheck& ACheck)
      : Process(AProcess), View(AView), Plan(APlan), Check(ACheck) {}

  TProcess& Process;
  TBenchmarkView& View;
  const TBenchmarkPlan& Plan;
  const TTestFileCheck& Check;
  std::uint8_t* Buffer = nullptr;
  std::vector<std::string> Notes;  // the engine's own, before the checks' notes
  TRunWatch Watch;
  bool WatchEnded = false;
  bool Queued = false;  // io_uring moves the blocks
  bool LastPass = false;
  // The file the first write pass took: later passes rewrite it without asking.
  TTestFile Taken;
  bool FileTaken = false;
  std::uint32_t PositionSeed = 0;  // RandSeed when the last pass drew its first position
};

// The handle must hold the file the check found, unchanged when the check took
// it for a test file; a later pass must find the file the first one marked.
bool TakeFile(const TRun& Run, const TFile& File, std::string& Reason) {
  TTestFileCheck Check = Run.Check;
  if (Run.FileTaken) {
    Check.Facts = Run.Taken.Facts;
    Check.Foreign = !Run.Taken.Marked;
  }
  return TakeTestFile(File.GetHandle(), File.GetCreated(), Check, Run.Plan.FileName, Reason);
}

// The emptied file becomes the run's test file, marked as it stands.
void KeepFile(TRun& Run, const TFile& File) {
  TTestFile Taken{Run.Plan.FileName, {}};
  MarkTestFile(File.GetHandle(), Taken);
  if (!Run.FileTaken) Run.View.TestFileUsed(Taken);
  Run.Taken = Taken;
  Run.FileTaken = true;
}

// Closes the run's file and marks it again as the close left it (time stamped,
// everything written), through a second handle; the marking is no part of the
// figure. A file the run has not taken is closed as it is.
bool CloseTestFile(TRun& Run, TFile& File, std::int64_t& Unmeasured) {
  if (!Run.FileTaken) return File.Close(true, false);
  const os::TOsResult<int> Kept = os::DuplicateHandle(File.GetHandle());
  const bool Closed = File.Close(true, false);
  if (!Kept) return Closed;
  const std::int64_t Start = PerformanceCounter();
  MarkTestFile(Kept.Value(), Run.Taken);
  static_cast<void>(os::CloseFile(Kept.Value()));
  Unmeasured += PerformanceCounter() - Start;
  return Closed;
}

// The blocks of one file pass, on the open file; a random write first gives
// the file its full length with one block that is not counted.
TTransfer MoveBlocks(TRun& Run, TFile& File, TBenchmarkResult& Sink) {
  const TBenchmarkPlan& Plan = Run.Plan;
  // A shared file is given its length before the processes start: nobody writes another's block.
  if (Plan.Random && IsWrite(Plan.Test) && Plan.BlockCount > 0 && !Plan.Share.Shared) {
    File.Seek(Plan.FileSize - Plan.BufferSize);
    File.BlockWrite(Run.Buffer, std::uint32_t(Plan.BufferSize));
  }
  Run.PositionSeed = RandSeed;
  if (!Run.Queued) return TransferBlocks(Run.Process, Plan, File, Run.Buffer, Run.View, Sink);
  const TQueuedOutcome Queued =
      RunQueued(Run.Process, Plan, File.GetHandle(), Run.Buffer, Run.View, Sink.Latency, Sink.Series);
  return TTransfer{Queued.Blocks, Queued.PartialBytes, Queued.Outcome, Queued.ErrorText};
}

// The checks look at the file while it is still open; the time they take is
// no part of the figure.
std::int64_t EndWatch(TRun& Run, int Handle) {
  const std::int64_t Start = PerformanceCounter();
  Run.Watch.End(Run.Plan, Handle);
  Run.WatchEnded = true;
  return PerformanceCounter() - Start;
}

// Before a cold read's span: the file's dirty pages written and its cached
// pages dropped, through a handle of its own. A file that does not open is
// left to the pass's open, which reports why.
void DropCachedFile(TRun& Run) {
  const os::TOsResult<int> Opened = os::OpenFile(Run.Plan.FileName, os::faRead, false, 0);
  if (!Opened) return;
  const os::TOsStatus Dropped = os::DropCachedPages(Opened.Value());
  Run.Watch.Dropped(Opened.Value());
  static_cast<void>(os::CloseFile(Opened.Value()));
  const std::string Note =
      FillParams(Translate("The file's cached pages could not be dropped: %1."), {ErrorCodeToStr(Dropped)});
  if (!Dropped && std::find(Run.Notes.begin(), Run.Notes.end(), Note) == Run.Notes.end()) Run.Notes.push_back(Note);
}

// One pass of a file test: the measured span runs from before the open to
// after the close. Unmeasured gets the ticks inside it that are no part of the figure.
TTransfer TransferFile(TRun& Run, TBenchmarkResult& Sink, std::int64_t& Unmeasured) {
  const TBenchmarkPlan& Plan = Run.Plan;
  const bool Write = IsWrite(Plan.Test);
  if (!Write && Plan.Measure.Cold) DropCachedFile(Run);
  TFile File;
  File.Protection = false;
  File.Charset = csAnsi;
  File.ExpandName = false;
  Run.View.SetGaugeMax(Plan.BlockCount);
  Run.View.SetGaugePosition(0);
  Run.Process.ResetStart();
  // A write opens without emptying: the file is checked and marked first.
  if (!File.Open(Plan.FileName, Write ? fmReadAndWrite : fmReadOnly, Plan.OpenFlags))
    return Failure(ErrorCodeToStr(File.GetLastStatus()), File.GetLastStatus().Error());
  // Two runs on one file would measure each other and delete the other's file.
  if (!os::ClaimFile(File.GetHandle(), Write && !Plan.Share.Shared)) {
    File.Close(false, false);
    return ReportedFailure(ReplaceParam(Translate("%1 is in use by another Torvane run."), {Plan.FileName}));
  }
  if (Write && !Plan.Share.Shared) {
    std::string Reason;
    if (!TakeFile(Run, File, Reason)) {
      File.Close(false, false);
      return ReportedFailure(Reason);
    }
    if (File.GetFileSize() > 0 && !File.Truncate()) {
      CloseTestFile(Run, File, Unmeasured);
      return Failure(ErrorCodeToStr(File.GetLastStatus()));
    }
    KeepFile(Run, File);
  }
  TTransfer Done = MoveBlocks(Run, File, Sink);
  if (Run.LastPass || Done.Outcome != TRunOutcome::Done) Unmeasured = EndWatch(Run, File.GetHandle());
  // A write the device refuses only at the close is a failure like any other.
  if (!CloseTestFile(Run, File, Unmeasured) && Done.Outcome == TRunOutcome::Done)
    Done = Failure(Translate("the file could not be closed"));
  return Done;
}

// Unbuffered transfers must be whole logical blocks of the device; a file
// system that quietly went through its cache instead would give a wrong figure.
std::string UnbufferedRefusal(const TBenchmarkPlan& Plan) {
  if (!(Plan.OpenFlags & FILE_FLAG_NO_BUFFERING) || Plan.BlockCount == 0) return {};
  const std::string Existing = os::FileExists(Plan.FileName) ? Plan.FileName : FolderOf(Plan.FileName);
  const std::int64_t Logical = os::DeviceFacts(Existing).LogicalBlockSize;
  if (Logical <= 0 || Plan.BufferSize % Logical == 0) return {};
  return FillParams(Translate("A block size of %1 bytes cannot bypass the cache on the device of %2: it takes "
                              "only multiples of %3 bytes."),
                    {Count(Plan.BufferSize), Plan.FileName, Count(Logical)});
}

// The counted pass's figures join the result's sums.
void AddPass(TBenchmarkResult& Result, const TTransfer& Done, std::int64_t Ticks) {
  Result.Outcome = Done.Outcome;
  Result.ErrorText = Done.ErrorText;
  Result.ErrorCode = Done.ErrorCode;
  Result.Blocks += Done.Blocks;
  Result.Bytes += Result.Plan.BufferSize * Done.Blocks + Done.PartialBytes;
  Result.ElapsedTicks += Ticks;
}

void Derive(TBenchmarkResult& Result) {
  const std::int64_t Elapsed = Result.ElapsedTicks;
  Result.ElapsedNanoseconds = TicksToNanoseconds(Elapsed);
  Result.Speed = PerSecond(Result.Bytes, Elapsed);
  Result.Iops = PerSecond(Result.Blocks, Elapsed);
  Result.Milliseconds = RoundDivS128(__int128(1000) * Elapsed, PerformanceFrequency);
}

// Outside the measured span: the file as the pass left it against the block it wrote.
void Verify(TRun& Run, TBenchmarkResult& Result) {
  if (Run.Queued && Run.Plan.Random) {
    const std::string Note =
        Translate("Random writes with several requests in flight are not read back: their order is not known.");
    if (Run.Notes.empty() || Run.Notes.back() != Note) Run.Notes.push_back(Note);
    return;
  }
  const TReadBack Back = ReadBackWrite(Run.Process, Run.Plan, Run.Buffer, Run.PositionSeed);
  if (Back.Aborted) {
    Result.Outcome = TRunOutcome::Aborted;
    return;
  }
  if (!Back.Complete) {
    Run.Notes.push_back(FillParams(Translate("The file could not be read back to verify it: %1."), {Back.ErrorText}));
    return;
  }
  Result.Verified = true;
  Result.VerifyMismatch = Back.Mismatch;
  Result.VerifiedBytes = Back.Bytes;
}

TTransfer RunPass(TRun& Run, TBenchmarkResult& Sink, std::int64_t& Unmeasured) {
  if (Run.Plan.Test == TBenchmarkTest::Memory)
    return FillBlocks(Run.Process, Run.Plan, Run.Buffer, Run.View, Sink.Series);
  return TransferFile(Run, Sink, Unmeasured);
}

// Several requests in flight or several jobs need io_uring; without it the
// plain loop runs and a note says so.
bool UseQueue(TRun& Run, TBenchmarkResult& Result) {
  const TMeasureSettings& Measure = Run.Plan.Measure;
  if (Run.Plan.Test == TBenchmarkTest::Memory || (Measure.QueueDepth == 1 && Measure.Jobs == 1)) return false;
  const std::string Reason = QueuedTransferUnavailable();
  if (!Reason.empty()) {
    Run.Notes.push_back(FillParams(Translate("%1 The run used queue depth 1 and one job."), {Reason}));
    return false;
  }
  Result.QueueDepth = Measure.QueueDepth;
  Result.Jobs = Measure.Jobs;
  return true;
}

// The warm-up pass, when asked for, and the counted passes; an abort or a
// failure ends the run with its outcome.
void RunPasses(TRun& Run, TBenchmarkResult& Result) {
  const TMeasureSettings& Measure = Run.Plan.Measure;
  const int Total = Measure.Passes + (Measure.Warmup ? 1 : 0);
  for (int Pass = 0; Pass < Total; ++Pass) {
    const bool Counted = Pass > 0 || !Measure.Warmup;
    if (!Run.View.PassStarting()) {
      Result.Outcome = TRunOutcome::Aborted;
      return;
    }
    Result.Series.clear();
    Run.LastPass = Pass == Total - 1;
    std::int64_t Unmeasured = 0;
    const TTransfer Done = RunPass(Run, Result, Unmeasured);
    const std::int64_t Ticks = Run.Process.ElapsedTicks() - Unmeasured;
    const std::int64_t Bytes = Run.Plan.BufferSize * Done.Blocks + Done.PartialBytes;
    Result.Series.push_back({TicksToNanoseconds(Ticks), Bytes});
    if (!Counted) Result.Latency = TLatencyHistogram{};
    if (Counted || Done.Outcome != TRunOutcome::Done) AddPass(Result, Done, Ticks);
    if (Done.Outcome != TRunOutcome::Done) return;
    if (Counted && Measure.Passes > 1) Result.PassSpeeds.push_back(PerSecond(Bytes, Ticks));
    if (Counted && Measure.Verify && IsWrite(Run.Plan.Test)) {
      Verify(Run, Result);
      if (Result.Outcome != TRunOutcome::Done || Result.VerifyMismatch >= 0) return;
    }
  }
}

// The questions before a write; false when the run must not go on.
bool MayUseFile(const TBenchmarkPlan& Plan, const TTestFileCheck& Check, TBenchmarkView& View, std::string& ErrorText) {
  ErrorText = Check.Refusal;
  if (!Check.Refusal.empty()) return false;
  if (!IsWrite(Plan.Test)) return true;
  if (Check.Foreign && !View.ConfirmOverwrite(Plan.FileName)) return false;
  return Check.Needed == 0 || View.ConfirmLowSpace(Plan.FileName, Plan.FileSize, Check.Free);
}

// Ends the run however it leaves: Finish, then the controls follow. No
// settings save lands inside the run.
class TRunGuard {
 public:
  TRunGuard(TProcess& AProcess, TBenchmarkView& AView) : Process(AProcess), View(AView) {
    HoldSettingsSaves(true);
    View.RunStateChanged();
  }
  ~TRunGuard() {
    Process.Finish();
    View.RunStateChanged();
    HoldSettingsSaves(false);
  }
  TRunGuard(const TRunGuard&) = delete;
  TRunGuard& operator=(const TRunGuard&) = delete;

 private:
  TProcess& Process;
  TBenchmarkView& View;
};

}  // namespace

void FillData(std::uint8_t* Buffer, std::int64_t Size, TDataKind Kind, std::uint64_t Seed) {
  switch (Kind) {
    case TDataKind::Random:
      FillRandom(Buffer, Size, Seed);
      break;
    case TDataKind::Zeros:
      std::memset(Buffer, 0, std::size_t(Size));
      break;
    default:
      FillPattern(Buffer, Size);
  }
}

TPassStatistics PassStatistics(std::vector<std::int64_t> Speeds) {
  TPassStatistics Result;
  if (Speeds.empty()) return Result;
  std::sort(Speeds.begin(), Speeds.end());
  const std::size_t Middle = Speeds.size() / 2;
  Result.Best = Speeds.back();
  Result.Median = Speeds.size() % 2 ? Speeds[Middle] : RoundDivS128(__int128(Speeds[Middle - 1]) + Speeds[Middle], 2);
  __int128 Sum = 0;
  for (const std::int64_t Speed : Speeds) Sum += Speed;
  Result.Mean = RoundDivS128(Sum, std::int64_t(Speeds.size()));
  return Result;
}

TBenchmarkPlan PlanBenchmark(const TBenchmarkSettings& Settings) {
  TBenchmarkPlan Plan;
  Plan.Test = Settings.Test;
  Plan.Random = Settings.Random;
  Plan.ThroughCache = Settings.ThroughCache;
  Plan.WriteThrough = Settings.WriteThrough;
  Plan.Measure = ClampedMeasure(Settings.Measure);
  Plan.Share = Settings.Share;
  Plan.BufferSize = ParseInteger(Settings.BufferSizeText, true, 1, 32768, MaxBufferSize, 1, nullptr);
  const long double Typed = ParseFloat(Settings.FileSizeText, true, nullptr, 0, 0, Two63 - 1);
  const std::int64_t FileSize = ScaleByUnit(Typed, Settings.UnitIndex);
  Plan.BlockCount = RoundDivS64(FileSize, Plan.BufferSize);
  // Rounding up may pass the 64-bit range by less than one block; stay a block below.
  if (__int128(Plan.BlockCount) * Plan.BufferSize > INT64_MAX) --Plan.BlockCount;
  Plan.FileSize = Plan.BufferSize * Plan.BlockCount;
  if (Settings.Test != TBenchmarkTest::Memory) {
    Plan.FileName = ResolveTestFileName(Settings.FileName);
    Plan.OpenFlags = OpenFlagsFor(Settings);
  }
  return Plan;
}

bool TestFileAllowed(const TBenchmarkPlan& Plan, TBenchmarkView& View, TTestFileCheck& Check, std::string& ErrorText) {
  Check = CheckTestFile(Plan.FileName, IsWrite(Plan.Test), Plan.FileSize);
  return MayUseFile(Plan, Check, View, ErrorText);
}

std::string_view TestName(TBenchmarkTest Test) {
  static constexpr std::array<std::string_view, 3> Names = {"read", "write", "memory"};
  return Names[std::size_t(Test)];
}

TRunStart RunBenchmark(TProcess& Process, const TBenchmarkSettings& Settings, TBenchmarkView& View,
                       TBenchmarkResult& Result) {
  if (!Process.Start()) return TRunStart::NotStarted;
  TRunGuard Guard(Process, View);
  View.RunStarted();
  Result = TBenchmarkResult{};
  Result.Plan = PlanBenchmark(Settings);
  const TBenchmarkPlan& Plan = Result.Plan;
  const bool Memory = Plan.Test == TBenchmarkTest::Memory;
  TTestFileCheck Check;
  if (!Memory && !TestFileAllowed(Plan, View, Check, Result.ErrorText)) return TRunStart::Refused;
  View.RunPlanned(Plan);
  TRun Run(Process, View, Plan, Check);
  Result.Series.reserve(SeriesReserve);
  {
    os::TTransferBuffer Buffer{std::size_t(Plan.BufferSize)};
    Run.Buffer = static_cast<std::uint8_t*>(Buffer.Data());
    os::SleepMs(SettleMs);
    const std::string Refusal = Memory ? std::string() : UnbufferedRefusal(Plan);
    if (!Run.Buffer || !Refusal.empty()) {
      Process.ResetStart();
      const TTransfer Done = ReportedFailure(Run.Buffer ? Refusal : ErrorCodeToStr(Buffer.Status()));
      AddPass(Result, Done, Process.ElapsedTicks());
    } else {
      if (IsWrite(Plan.Test)) FillData(Run.Buffer, Plan.BufferSize, Plan.Measure.Data, ReadTimeStampCounter());
      Run.Queued = UseQueue(Run, Result);
      Run.Watch.Begin(Plan);
      RunPasses(Run, Result);
      if (!Run.WatchEnded) Run.Watch.End(Plan, -1);
    }
    Derive(Result);
  }
  Result.Notes = std::move(Run.Notes);
  for (std::string& Note : Run.Watch.Notes(Result)) Result.Notes.push_back(std::move(Note));
  View.RunFinished(Result);
  return TRunStart::Ran;
}
