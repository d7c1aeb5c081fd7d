#include "app/uBenchmark.h"

#include <cerrno>
#include <climits>
#include <cmath>

#include "app/uClock.h"
#include "app/uMemoryFill.h"
#include "app/uProcess.h"
#include "app/uTestFiles.h"
#include "framework/files/uFile.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsClock.h"
#include "platform/uOsMemory.h"

namespace {

constexpr std::uint32_t MaxBufferSize = 1073741824;
constexpr std::uint32_t SettleMs = 40;

std::int64_t ScaleByUnit(std::int64_t Size, int UnitIndex) {
  const long double Scaled = Size * std::nearbyint(std::pow(1024.0L, UnitIndex));
  // 2^63 is exact in long double, so this catches every product beyond the 64-bit range.
  if (Scaled >= 9223372036854775808.0L)
    throw EConvertError("Value " + FormatReal(Scaled, nsPlain) + " out of range 0..9223372036854775807");
  return std::int64_t(Scaled);
}

std::uint32_t OpenFlagsFor(const TBenchmarkSettings& Settings) {
  std::uint32_t Flags = FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_NO_PREFIX;
  if (Settings.Random) {
    Flags |= FILE_FLAG_RANDOM_ACCESS;
  } else {
    Flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    if (!Settings.Buffer) Flags |= FILE_FLAG_NO_BUFFERING;
  }
  if (Settings.WriteThrough && Settings.Tag != btRead) Flags |= FILE_FLAG_WRITE_THROUGH;
  return Flags;
}

bool IsWrite(std::int32_t Tag) { return Tag % 2 != 0; }

void FillPattern(std::uint8_t* Buffer, std::int64_t Size) {
  for (std::int64_t j = 0; j < Size; ++j) Buffer[j] = std::uint8_t(j);
}

std::string TestName(std::int32_t Tag) {
  if (Tag == btMemory) return Translate("Memory:");
  return Translate(IsWrite(Tag) ? "Writing:" : "Reading:");
}

std::string Count(std::int64_t Value) { return FormatNumber(Value, 0, nsLocale); }

// i blocks of memory filled; no event is processed until the fill ends.
std::int64_t FillBlocks(TProcess& Process, const TBenchmarkPlan& Plan, void* Buffer) {
  Process.ResetStart();
  for (std::int64_t i = 0; i < Plan.BlockCount; ++i) FillMemory(Buffer, std::size_t(Plan.BufferSize), std::uint8_t(i));
  return Plan.BlockCount;
}

// The block loop of the file tests. Returns i, the blocks transferred and counted.
std::int64_t TransferBlocks(TProcess& Process, const TBenchmarkPlan& Plan, bool Random, TFile& File,
                            std::uint8_t* Buffer, TBenchmarkView& View) {
  const bool Write = IsWrite(Plan.Tag);
  const std::uint32_t Size = std::uint32_t(Plan.BufferSize);
  const std::int64_t SeekRange = Plan.FileSize - Plan.BufferSize;
  if (Random && Write && Plan.BlockCount > 0) {
    // The file gets its full length before the random writes; this block is not counted.
    File.Seek(SeekRange);
    File.BlockWrite(Buffer, Size);
  }
  std::int64_t i = 0;
  while (i < Plan.BlockCount) {
    if (Random) File.Seek(SeekRange > 0 ? Random64(SeekRange) : 0);
    if (!(Write ? File.BlockWrite(Buffer, Size) : File.BlockRead(Buffer, Size))) break;
    if (Process.UpdateDue()) {
      View.SetGaugePosition(i);
      if (Process.Interrupted()) break;
    }
    ++i;
  }
  View.SetGaugePosition(i);
  return i;
}

std::int64_t TransferFile(TProcess& Process, const TBenchmarkPlan& Plan, bool Random, std::uint8_t* Buffer,
                          TBenchmarkView& View) {
  const bool Write = IsWrite(Plan.Tag);
  if (Write) FillPattern(Buffer, Plan.BufferSize);
  TFile File;
  File.Protection = false;
  File.Charset = 0;
  if (Write) View.TestFileUsed(Plan.FileName);
  View.SetGaugeMax(Plan.BlockCount);
  View.SetGaugePosition(0);
  Process.ResetStart();
  if (!File.Open(Plan.FileName, Plan.Tag == btWrite ? fmRewrite : fmReadOnly, Plan.OpenFlags)) return 0;
  const std::int64_t i = TransferBlocks(Process, Plan, Random, File, Buffer, View);
  File.Close(true, false);
  return i;
}

void Measure(TBenchmarkResult& Result, std::int64_t Blocks, std::int64_t Elapsed) {
  const std::int64_t BufferSize = Result.Plan.BufferSize;
  Result.Blocks = Blocks;
  Result.Bytes = BufferSize * Blocks;
  Result.ElapsedTicks = Elapsed;
  if (Elapsed != 0) {
    const __int128 Product = __int128(PerformanceFrequency) * BufferSize * Blocks;
    // Kept below the largest value, which the formatter reserves for "no value".
    Result.Speed = Product / Elapsed >= INT64_MAX ? INT64_MAX - 1 : RoundDivS128(Product, Elapsed);
  } else {
    Result.Speed = Result.Bytes;
  }
  Result.Milliseconds = RoundDivS128(__int128(1000) * Elapsed, PerformanceFrequency);
}

// Ends the run however it leaves: Finish, then the controls follow.
class TRunGuard {
 public:
  TRunGuard(TProcess& AProcess, TBenchmarkView& AView) : Process(AProcess), View(AView) { View.RunStateChanged(); }
  ~TRunGuard() {
    Process.Finish();
    View.RunStateChanged();
  }
  TRunGuard(const TRunGuard&) = delete;
  TRunGuard& operator=(const TRunGuard&) = delete;

 private:
  TProcess& Process;
  TBenchmarkView& View;
};

}  // namespace

TBenchmarkPlan PlanBenchmark(const TBenchmarkSettings& Settings) {
  TBenchmarkPlan Plan;
  Plan.Tag = Settings.Tag;
  Plan.FileName = Settings.FileName;
  Plan.BufferSize = ParseInteger(Settings.BufferSizeText, true, 1, 32768, MaxBufferSize, 1, nullptr);
  const std::int64_t Typed = ParseInt64(Settings.FileSizeText, true, nullptr, 0, 0, INT64_MAX, 1);
  const std::int64_t FileSize = ScaleByUnit(Typed, Settings.UnitIndex);
  Plan.BlockCount = RoundDivS64(FileSize, Plan.BufferSize);
  // Rounding up may pass the 64-bit range by less than one block; stay a block below.
  if (__int128(Plan.BlockCount) * Plan.BufferSize > INT64_MAX) --Plan.BlockCount;
  Plan.FileSize = Plan.BufferSize * Plan.BlockCount;
  Plan.OpenFlags = Settings.Tag == btMemory ? 0 : OpenFlagsFor(Settings);
  return Plan;
}

std::string HeaderLine(const TBenchmarkPlan& Plan) {
  return TestName(Plan.Tag) + " " + Count(Plan.FileSize) + " B (" + FormatByteSize(Plan.FileSize, nsLocale) + ") " +
         " - " + Count(Plan.BlockCount) + " " + Translate(Plan.BlockCount == 1 ? "block" : "blocks");
}

std::array<std::string, 3> ResultLines(const TBenchmarkResult& Result) {
  const std::string Above = Result.ElapsedTicks == 0 ? ">" : "";
  return {
      Translate("Success:") + " " + Count(Result.Bytes) + " B (" + FormatByteSize(Result.Bytes, nsLocale) + ")",
      Translate("Time:") + " " + FormatDuration(Result.Milliseconds, dfSeconds, 3, false, nsLocale) + " " + "s",
      Translate("Speed:") + " " + Above + Count(Result.Speed) + " B/" + "s" + " (" + (Above.empty() ? "" : " >") +
          FormatByteSize(Result.Speed, nsLocale) + "/" + "s" + ")"};
}

TRunOutcome RunBenchmark(TProcess& Process, const TBenchmarkSettings& Settings, TBenchmarkView& View,
                         TBenchmarkResult& Result) {
  if (!Process.Start()) return roNotStarted;
  TRunGuard Guard(Process, View);
  View.ClearLines();
  Result = TBenchmarkResult{};
  Result.Plan = PlanBenchmark(Settings);
  const TBenchmarkPlan& Plan = Result.Plan;
  if (IsWrite(Plan.Tag) && IsForeignFile(Plan.FileName) && !View.ConfirmOverwrite(Plan.FileName)) return roCancelled;
  View.AddLine(HeaderLine(Plan));
  std::int64_t Blocks = 0;
  {
    os::TTransferBuffer Buffer{std::size_t(Plan.BufferSize)};
    auto* Data = static_cast<std::uint8_t*>(Buffer.Data());
    os::SleepMs(SettleMs);
    if (!Data) {
      ErrorMessage(ErrorCodeToStr(ENOMEM));
      Process.ResetStart();
    } else {
      Blocks = Plan.Tag == btMemory ? FillBlocks(Process, Plan, Data)
                                    : TransferFile(Process, Plan, Settings.Random, Data, View);
    }
    Measure(Result, Blocks, Process.ElapsedTicks());
  }
  if (IsWrite(Plan.Tag)) MarkTestFile(Plan.FileName);
  for (const std::string& Line : ResultLines(Result)) View.AddLine(Line);
  return roDone;
}
