#include "app/uBenchmark.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "app/uMemoryFill.h"
#include "app/uProcess.h"
#include "app/uTestFiles.h"
#include "framework/files/uDFile.h"
#include "framework/files/uFile.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsClock.h"
#include "platform/uOsFile.h"
#include "platform/uOsMemory.h"

namespace {

constexpr std::uint32_t MaxBufferSize = 1073741824;
constexpr std::uint32_t SettleMs = 40;
// The memory test looks at the clock after this many bytes, so the check costs
// nothing beside the fill even for blocks that stay in the processor's cache.
constexpr std::int64_t MemoryCheckBytes = 4 << 20;

constexpr long double Two63 = 9223372036854775808.0L;

// The typed size times the unit, rounded to whole bytes.
std::int64_t ScaleByUnit(long double Size, int UnitIndex) {
  const long double Scaled = std::round(Size * std::pow(1024.0L, UnitIndex));
  // 2^63 is exact in long double, so this catches every product beyond the 64-bit range.
  if (Scaled >= Two63)
    throw EConvertError("Value " + FormatReal(Scaled, nsPlain) + " out of range 0..9223372036854775807");
  return std::int64_t(Scaled);
}

std::uint32_t OpenFlagsFor(const TBenchmarkSettings& Settings) {
  std::uint32_t Flags = FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_NO_PREFIX | FILE_FLAG_REGULAR_ONLY;
  if (Settings.Random) {
    Flags |= FILE_FLAG_RANDOM_ACCESS;
  } else {
    Flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    if (!Settings.ThroughCache) Flags |= FILE_FLAG_NO_BUFFERING;
  }
  if (Settings.WriteThrough && Settings.Test != TBenchmarkTest::Read) Flags |= FILE_FLAG_WRITE_THROUGH;
  return Flags;
}

bool IsWrite(TBenchmarkTest Test) { return Test == TBenchmarkTest::Write; }

void FillPattern(std::uint8_t* Buffer, std::int64_t Size) {
  for (std::int64_t j = 0; j < Size; ++j) Buffer[j] = std::uint8_t(j);
}

std::string HeaderWord(TBenchmarkTest Test) {
  switch (Test) {
    case TBenchmarkTest::Memory:
      return Translate("Memory:");
    case TBenchmarkTest::Write:
      return Translate("Writing:");
    default:
      return Translate("Reading:");
  }
}

std::string OutcomeWord(TRunOutcome Outcome) {
  switch (Outcome) {
    case TRunOutcome::Aborted:
      return Translate("Aborted:");
    case TRunOutcome::Failed:
      return Translate("Failed:");
    default:
      return Translate("Success:");
  }
}

std::string Count(std::int64_t Value) { return FormatNumber(Value, 0, nsLocale); }

// How a transfer loop ended.
struct TTransfer {
  std::int64_t Blocks = 0;        // whole blocks counted
  std::int64_t PartialBytes = 0;  // of the block that stopped short
  TRunOutcome Outcome = TRunOutcome::Done;
  std::string ErrorText;
};

// Every byte of every block is written with the block's number mod 256. The
// clock is read once per MemoryCheckBytes, which lets the user pause and abort.
TTransfer FillBlocks(TProcess& Process, const TBenchmarkPlan& Plan, void* Buffer, TBenchmarkView& View) {
  const std::size_t Size = std::size_t(Plan.BufferSize);
  const std::int64_t Stride = std::max<std::int64_t>(1, MemoryCheckBytes / Plan.BufferSize);
  TTransfer Done;
  View.SetGaugeMax(Plan.BlockCount);
  View.SetGaugePosition(0);
  Process.ResetStart();
  std::int64_t i = 0;
  while (i < Plan.BlockCount) {
    const std::int64_t End = std::min(Plan.BlockCount, i + Stride);
    for (; i < End; ++i) FillMemory(Buffer, Size, std::uint8_t(i));
    if (Process.UpdateDue()) {
      View.SetGaugePosition(i);
      if (Process.Interrupted()) {
        Done.Outcome = TRunOutcome::Aborted;
        break;
      }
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

// The block loop of the file tests. A block counts when it moved whole.
TTransfer TransferBlocks(TProcess& Process, const TBenchmarkPlan& Plan, TFile& File, std::uint8_t* Buffer,
                         TBenchmarkView& View) {
  const bool Write = IsWrite(Plan.Test);
  const std::uint32_t Size = std::uint32_t(Plan.BufferSize);
  const std::int64_t SeekRange = Plan.FileSize - Plan.BufferSize;
  if (Plan.Random && Write && Plan.BlockCount > 0) {
    // The file gets its full length before the random writes; this block is not counted.
    File.Seek(SeekRange);
    File.BlockWrite(Buffer, Size);
  }
  TTransfer Done;
  std::int64_t i = 0;
  while (i < Plan.BlockCount) {
    if (Plan.Random) File.Seek(SeekRange > 0 ? Random64(SeekRange) : 0);
    const std::int64_t Before = File.GetPos();
    const bool Moved = Write ? File.BlockWrite(Buffer, Size) : File.BlockRead(Buffer, Size);
    if (!Moved || File.GetPos() - Before != Size) {
      Done.PartialBytes = std::max<std::int64_t>(0, File.GetPos() - Before);
      Done.Outcome = TRunOutcome::Failed;
      Done.ErrorText = TransferError(File, Write, Done.PartialBytes);
      break;
    }
    if (Process.UpdateDue()) {
      View.SetGaugePosition(i);
      if (Process.Interrupted()) {
        Done.Outcome = TRunOutcome::Aborted;
        break;
      }
    }
    ++i;
  }
  View.SetGaugePosition(i);
  Done.Blocks = i;
  return Done;
}

TTransfer Failure(std::string ErrorText) {
  TTransfer Done;
  Done.Outcome = TRunOutcome::Failed;
  Done.ErrorText = std::move(ErrorText);
  return Done;
}

// A failure that no framework call reported is reported here, like theirs.
TTransfer ReportedFailure(const std::string& ErrorText) {
  ErrorMessage(ErrorText);
  return Failure(ErrorText);
}

TTransfer TransferFile(TProcess& Process, const TBenchmarkPlan& Plan, const TTestFileCheck& Check, std::uint8_t* Buffer,
                       TBenchmarkView& View) {
  const bool Write = IsWrite(Plan.Test);
  if (Write) FillPattern(Buffer, Plan.BufferSize);
  TFile File;
  File.Protection = false;
  File.Charset = csAnsi;
  File.ExpandName = false;
  View.SetGaugeMax(Plan.BlockCount);
  View.SetGaugePosition(0);
  Process.ResetStart();
  // A write opens without emptying: the file is checked and marked first.
  if (!File.Open(Plan.FileName, Write ? fmReadAndWrite : fmReadOnly, Plan.OpenFlags))
    return Failure(ErrorCodeToStr(File.GetLastStatus()));
  // Two runs on one file would measure each other and delete the other's file.
  if (!os::ClaimFile(File.GetHandle(), Write)) {
    File.Close(false, false);
    return ReportedFailure(ReplaceParam(Translate("%1 is in use by another Torvane run."), {Plan.FileName}));
  }
  if (Write) {
    TTestFile Taken{Plan.FileName, {}};
    std::string Reason;
    if (!TakeTestFile(File.GetHandle(), File.GetCreated(), Check, Taken, Reason)) {
      File.Close(false, false);
      return ReportedFailure(Reason);
    }
    View.TestFileUsed(Taken);
    if (File.GetFileSize() > 0 && !File.Truncate()) {
      File.Close(true, false);
      return Failure(ErrorCodeToStr(File.GetLastStatus()));
    }
  }
  TTransfer Done = TransferBlocks(Process, Plan, File, Buffer, View);
  // A write the device refuses only at the close is a failure like any other.
  if (!File.Close(true, false) && Done.Outcome == TRunOutcome::Done)
    Done = Failure(Translate("the file could not be closed"));
  return Done;
}

void Measure(TBenchmarkResult& Result, const TTransfer& Done, std::int64_t Elapsed) {
  Result.Outcome = Done.Outcome;
  Result.ErrorText = Done.ErrorText;
  Result.Blocks = Done.Blocks;
  Result.Bytes = Result.Plan.BufferSize * Done.Blocks + Done.PartialBytes;
  Result.ElapsedTicks = Elapsed;
  Result.ElapsedNanoseconds = TicksToNanoseconds(Elapsed);
  if (Elapsed != 0) {
    const __int128 Product = __int128(PerformanceFrequency) * Result.Bytes;
    // Kept below the largest value, which the formatter reserves for "no value".
    Result.Speed = Product / Elapsed >= INT64_MAX ? INT64_MAX - 1 : RoundDivS128(Product, Elapsed);
  } else {
    Result.Speed = Result.Bytes;
  }
  Result.Milliseconds = RoundDivS128(__int128(1000) * Elapsed, PerformanceFrequency);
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

// The questions before a write; false when the run must not go on.
bool MayUseFile(const TBenchmarkPlan& Plan, const TTestFileCheck& Check, TBenchmarkView& View, std::string& ErrorText) {
  ErrorText = Check.Refusal;
  if (!Check.Refusal.empty()) return false;
  if (!IsWrite(Plan.Test)) return true;
  if (Check.Foreign && !View.ConfirmOverwrite(Plan.FileName)) return false;
  return Check.Needed == 0 || View.ConfirmLowSpace(Plan.FileName, Plan.FileSize, Check.Free);
}

}  // namespace

TBenchmarkPlan PlanBenchmark(const TBenchmarkSettings& Settings) {
  TBenchmarkPlan Plan;
  Plan.Test = Settings.Test;
  Plan.Random = Settings.Random;
  Plan.ThroughCache = Settings.ThroughCache;
  Plan.WriteThrough = Settings.WriteThrough;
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

std::string_view TestName(TBenchmarkTest Test) {
  static constexpr std::array<std::string_view, 3> Names = {"read", "write", "memory"};
  return Names[std::size_t(Test)];
}

std::string HeaderLine(const TBenchmarkPlan& Plan) {
  return HeaderWord(Plan.Test) + " " + Count(Plan.FileSize) + " B (" + FormatByteSize(Plan.FileSize, nsLocale) + ") " +
         " - " + Count(Plan.BlockCount) + " " + Translate(Plan.BlockCount == 1 ? "block" : "blocks");
}

std::array<std::string, 3> ResultLines(const TBenchmarkResult& Result) {
  const std::string Above = Result.ElapsedTicks == 0 ? ">" : "";
  return {
      OutcomeWord(Result.Outcome) + " " + Count(Result.Bytes) + " B (" + FormatByteSize(Result.Bytes, nsLocale) + ")",
      Translate("Time:") + " " + FormatDuration(Result.Milliseconds, dfSeconds, 3, false, nsLocale) + " " + "s",
      Translate("Speed:") + " " + Above + Count(Result.Speed) + " B/" + "s" + " (" + (Above.empty() ? "" : " >") +
          FormatByteSize(Result.Speed, nsLocale) + "/" + "s" + ")"};
}

TRunStart RunBenchmark(TProcess& Process, const TBenchmarkSettings& Settings, TBenchmarkView& View,
                       TBenchmarkResult& Result) {
  if (!Process.Start()) return TRunStart::NotStarted;
  TRunGuard Guard(Process, View);
  View.ClearLines();
  Result = TBenchmarkResult{};
  Result.Plan = PlanBenchmark(Settings);
  const TBenchmarkPlan& Plan = Result.Plan;
  const bool Memory = Plan.Test == TBenchmarkTest::Memory;
  const TTestFileCheck Check =
      Memory ? TTestFileCheck{} : CheckTestFile(Plan.FileName, IsWrite(Plan.Test), Plan.FileSize);
  if (!Memory && !MayUseFile(Plan, Check, View, Result.ErrorText)) return TRunStart::Refused;
  View.AddLine(HeaderLine(Plan));
  View.RunPlanned(Plan);
  {
    os::TTransferBuffer Buffer{std::size_t(Plan.BufferSize)};
    auto* Data = static_cast<std::uint8_t*>(Buffer.Data());
    os::SleepMs(SettleMs);
    TTransfer Done;
    if (!Data) {
      Process.ResetStart();
      Done = Failure(ErrorCodeToStr(Buffer.Status()));
    } else {
      Done = Memory ? FillBlocks(Process, Plan, Data, View) : TransferFile(Process, Plan, Check, Data, View);
    }
    Measure(Result, Done, Process.ElapsedTicks());
  }
  for (const std::string& Line : ResultLines(Result)) View.AddLine(Line);
  return TRunStart::Ran;
}
