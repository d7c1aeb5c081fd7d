#include "app/engine/uQueuedTransfer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "app/engine/uProcess.h"
#include "app/engine/uRandomBlocks.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsClock.h"
#include "platform/uOsFile.h"
#include "platform/uOsMemory.h"
#include "platform/uOsRing.h"

namespace {

// Each request's buffer starts on a page, as unbuffered transfers need.
constexpr std::size_t SliceAlignment = 4096;
// The kernel lends at most this much memory to one registered buffer.
constexpr std::size_t MaxRegisteredBuffer = std::size_t(1) << 30;
constexpr int ReapBatch = 64;

// Whole blocks a job has moved, read by the caller at each update. A cache
// line of its own, so that no two jobs write into the same line.
struct alignas(64) TJobProgress {
  std::atomic<std::int64_t> Blocks{0};
};

// Why a job ended early: a failed call, or a transfer that stopped short
// (the end of the file for a read, a full device for a write).
struct TJobFailure {
  bool Failed = false;
  os::TOsStatus Status;      // the failed call; a success for a short transfer
  std::int64_t Moved = 0;    // of the block that stopped
  std::int64_t Offset = -1;  // of that block; -1 before the first request
};

// What the jobs and the caller share.
struct TShared {
  std::atomic<bool> Stop{false};
  // The user paused: the jobs queue nothing new until it is cleared.
  std::atomic<bool> Hold{false};
  std::mutex Lock;
  std::condition_variable Finished;
  int Running = 0;
};

struct TJob {
  std::int64_t FirstBlock = 0;  // of the sequential share
  std::int64_t Count = 0;       // blocks to move
  std::uint64_t Seed = 0;
  TJobProgress* Progress = nullptr;
  // Set by the job.
  std::int64_t Blocks = 0;
  std::int64_t PartialBytes = 0;
  TJobFailure Failure;
  TLatencyHistogram Latency;
};

// One request buffer and where its block goes.
struct TSlot {
  std::uint8_t* Data = nullptr;
  std::int64_t Offset = 0;
  std::uint32_t Moved = 0;
  std::int64_t Start = 0;  // nanoseconds, at the first submission
};

// The transfer of one job: its ring, its buffers and the loop that keeps
// QueueDepth requests in flight.
class TJobRunner {
 public:
  TJobRunner(const TBenchmarkPlan& APlan, int AHandle, const std::uint8_t* AData, TShared& AShared, TJob& AJob)
      : Plan(APlan),
        Handle(AHandle),
        Data(AData),
        Shared(AShared),
        Job(AJob),
        Size(std::uint32_t(Plan.BufferSize)),
        Write(Plan.Test == TBenchmarkTest::Write),
        Record(Plan.Measure.RecordLatency),
        Random(AJob.Seed) {}

  void Run() {
    if (SetUp()) Transfer();
    for (const TSlot& Slot : Slots)
      if (Slot.Moved < Size) Job.PartialBytes += Slot.Moved;
  }

 private:
  bool SetUp() {
    const int Depth = Plan.Measure.QueueDepth;
    const std::size_t Stride = (std::size_t(Size) + SliceAlignment - 1) / SliceAlignment * SliceAlignment;
    const os::TTransferBuffer& Memory = Buffer.emplace(Stride * std::size_t(Depth));
    if (!Memory.Data()) return Fail(Memory.Status(), 0, -1);
    const os::TOsStatus Opened = Ring.Init(unsigned(Depth));
    if (!Opened) return Fail(Opened, 0, -1);
    // Only a shortcut: a ring that refuses it works without.
    if (Memory.Size() <= MaxRegisteredBuffer) static_cast<void>(Ring.RegisterBuffer(Memory.Data(), Memory.Size()));
    // The file is not registered: the ring's table would hold the file open
    // until the ring's teardown, which the kernel finishes later, and keep
    // the run's claim on it past the close.
    auto* Bytes = static_cast<std::uint8_t*>(Memory.Data());
    Slots.resize(std::size_t(Depth));
    Free.resize(std::size_t(Depth));
    for (int i = 0; i < Depth; ++i) {
      Slots[std::size_t(i)].Data = Bytes + Stride * std::size_t(i);
      Slots[std::size_t(i)].Moved = Size;  // no block yet
      Free[std::size_t(i)] = Depth - 1 - i;
      if (Write) std::memcpy(Slots[std::size_t(i)].Data, Data, Size);
    }
    FreeCount = Depth;
    return true;
  }

  std::int64_t Position(std::int64_t Block) {
    if (!Plan.Random) return SharedPosition(Plan, (Job.FirstBlock + Block) * Plan.BufferSize);
    // A job's own generator, seeded from the caller's: the jobs draw at once.
    return SharedPosition(Plan, RandomBlockPosition(Plan, [this](std::int64_t Range) { return Random.Below(Range); }));
  }

  // The rest of the slot's block; the queue has room for every slot.
  void Queue(int Index) {
    TSlot& Slot = Slots[std::size_t(Index)];
    const std::uint32_t Left = Size - Slot.Moved;
    if (Write)
      Ring.QueueWrite(Handle, Slot.Data + Slot.Moved, Left, Slot.Offset + Slot.Moved, std::uint64_t(Index));
    else
      Ring.QueueRead(Handle, Slot.Data + Slot.Moved, Left, Slot.Offset + Slot.Moved, std::uint64_t(Index));
  }

  // New blocks into the free slots, unless the run stops or holds. Each goes
  // to the kernel at once rather than in one batch with the others: a batch
  // is held back until its last request is queued, and on a disk with a
  // request scheduler that left the device idle longer (measured: about 12 %
  // fewer random 4 KiB reads at depth 32). False when a submission failed.
  bool QueueNew(int& Queued) {
    Queued = 0;
    if (Shared.Stop.load(std::memory_order_relaxed) || Shared.Hold.load(std::memory_order_relaxed)) return true;
    while (FreeCount > 0 && Issued < Job.Count) {
      const int Index = Free[std::size_t(--FreeCount)];
      TSlot& Slot = Slots[std::size_t(Index)];
      Slot.Offset = Position(Issued++);
      Slot.Moved = 0;
      Queue(Index);
      ++Queued;
      if (Record) Slot.Start = os::MonotonicCounter();
      const os::TOsResult<int> Submitted = Ring.Submit(false);
      if (!Submitted) return Fail(Submitted, 0, -1);
    }
    return true;
  }

  void Transfer() {
    os::TRingCompletion Done[ReapBatch];
    for (;;) {
      int Queued = 0;
      const bool Submitted = QueueNew(Queued);
      InFlight += Queued;
      if (!Submitted) return;
      if (InFlight == 0) {
        if (Issued == Job.Count || Shared.Stop.load(std::memory_order_relaxed)) return;
        Shared.Hold.wait(true, std::memory_order_acquire);
        continue;
      }
      // Hands over what a short transfer queued again, and waits for a completion.
      const os::TOsResult<int> Waited = Ring.Submit(true);
      if (!Waited) {
        Fail(Waited, 0, -1);
        return;
      }
      for (;;) {
        const os::TOsResult<int> Taken = Ring.Reap(Done, ReapBatch, false);
        if (!Taken || Taken.Value() == 0) break;
        const std::int64_t Now = Record ? os::MonotonicCounter() : 0;
        for (int i = 0; i < Taken.Value(); ++i) Complete(int(Done[i].Tag), Done[i].Result, Now);
      }
    }
  }

  void Complete(int Index, std::int32_t Result, std::int64_t Now) {
    TSlot& Slot = Slots[std::size_t(Index)];
    if (Result == -EINTR || Result == -EAGAIN) return Queue(Index);
    if (Result > 0) {
      Slot.Moved += std::uint32_t(Result);
      if (Slot.Moved == Size) {
        Job.Progress->Blocks.store(++Job.Blocks, std::memory_order_relaxed);
        if (Record) Job.Latency.Add(Now - Slot.Start);
        return Release(Index);
      }
      // A short transfer goes on with the rest, even while the run stops: the
      // rest tells an error or the end, and the block is still in flight.
      return Queue(Index);
    }
    // After part of a block, the reason is the end of the file or a full device, whatever the call says.
    os::TOsStatus Status =
        Result < 0 && Slot.Moved == 0 ? os::TOsError{-Result, Write ? "pwrite" : "pread"} : os::TOsStatus();
    if (Write && Status) Status = os::TOsError{ENOSPC, "pwrite"};
    Fail(Status, Slot.Moved, Slot.Offset);
    Release(Index);
  }

  void Release(int Index) {
    Free[std::size_t(FreeCount++)] = Index;
    --InFlight;
  }

  // Of several failures the one nearest the start of the file tells why the
  // transfer ended; those behind it were in flight past the same end.
  bool Fail(const os::TOsStatus& Status, std::int64_t Moved, std::int64_t Offset) {
    if (!Job.Failure.Failed || Offset < Job.Failure.Offset) Job.Failure = TJobFailure{true, Status, Moved, Offset};
    Shared.Stop.store(true, std::memory_order_relaxed);
    return false;
  }

  const TBenchmarkPlan& Plan;
  const int Handle;
  const std::uint8_t* Data;
  TShared& Shared;
  TJob& Job;
  const std::uint32_t Size;
  const bool Write;
  const bool Record;
  TSplitMixRandom Random;
  std::optional<os::TTransferBuffer> Buffer;
  os::TRing Ring;
  std::vector<TSlot> Slots;
  std::vector<int> Free;  // slot numbers, the last FreeCount of them free
  int FreeCount = 0;
  int InFlight = 0;
  std::int64_t Issued = 0;
};

std::string FailureText(const TJobFailure& Failure, bool Write) {
  if (!Failure.Status) return ErrorCodeToStr(Failure.Status);
  return ReplaceParam(Translate(Write ? "only %1 of a block could be written" : "the file ends after %1 of a block"),
                      {FormatByteSize(Failure.Moved, nsPlain)});
}

std::int64_t BlocksMoved(const std::vector<TJobProgress>& Progress) {
  std::int64_t Sum = 0;
  for (const TJobProgress& Job : Progress) Sum += Job.Blocks.load(std::memory_order_relaxed);
  return Sum;
}

void Release(TShared& Shared, bool Stop) {
  if (Stop) Shared.Stop.store(true, std::memory_order_relaxed);
  Shared.Hold.store(false, std::memory_order_release);
  Shared.Hold.notify_all();
}

// The jobs' pause follows the process's for the run, beside the previous hook.
class TPauseHook {
 public:
  TPauseHook(TProcess& AProcess, TShared& Shared) : Process(AProcess), Previous(Process.PauseChanged) {
    Shared.Hold.store(Process.Status() == psPaused);
    Process.PauseChanged = [this, &Shared](bool Paused) {
      if (Paused) Shared.Hold.store(true, std::memory_order_release);
      if (Previous) Previous(Paused);
      if (!Paused) Release(Shared, false);
    };
  }
  ~TPauseHook() { Process.PauseChanged = Previous; }
  TPauseHook(const TPauseHook&) = delete;
  TPauseHook& operator=(const TPauseHook&) = delete;

 private:
  TProcess& Process;
  std::function<void(bool)> Previous;
};

// The caller's side while the jobs run: the gauge, the series, pause and abort.
// True when the user stopped the run.
bool Supervise(TProcess& Process, TShared& Shared, const std::vector<TJobProgress>& Progress, std::int64_t BufferSize,
               TBenchmarkView& View, std::vector<TBenchmarkResult::TSeriesPoint>& Series) {
  const auto Interval =
      std::chrono::nanoseconds(std::max<std::int64_t>(TicksToNanoseconds(Process.UpdateInterval), 1000000));
  bool Aborted = false;
  // The first look comes at once, as in the block loop, so that even a run
  // shorter than one interval lets the window take a click on Abort.
  bool Waited = false;
  std::unique_lock<std::mutex> Lock(Shared.Lock);
  while (Shared.Running > 0) {
    if (Waited) Shared.Finished.wait_for(Lock, Interval);
    Waited = true;
    if (Shared.Running == 0 || Aborted || Shared.Stop.load(std::memory_order_relaxed)) continue;
    Lock.unlock();
    if (Process.UpdateDue()) {
      const std::int64_t Nanoseconds = TicksToNanoseconds(Process.ElapsedTicks());
      const std::int64_t Blocks = BlocksMoved(Progress);
      View.SetGaugePosition(Blocks);
      Aborted = Process.Interrupted();
      if (!Aborted) Series.push_back({Nanoseconds, Blocks * BufferSize});
      // Interrupted has waited out any pause; a hold set before the run began ends here too.
      Release(Shared, Aborted);
    }
    Lock.lock();
  }
  return Aborted;
}

void RunJob(const TBenchmarkPlan& Plan, int Handle, const std::uint8_t* Data, TShared& Shared, TJob& Job) {
  {
    TJobRunner Runner(Plan, Handle, Data, Shared, Job);
    Runner.Run();
  }
  std::lock_guard<std::mutex> Lock(Shared.Lock);
  --Shared.Running;
  Shared.Finished.notify_all();
}

// The jobs' shares of the blocks, each with its own generator seeded here,
// on the calling thread.
std::vector<TJob> PlanJobs(const TBenchmarkPlan& Plan, std::vector<TJobProgress>& Progress) {
  const int Jobs = std::max(1, Plan.Measure.Jobs);
  std::vector<TJob> Result(static_cast<std::size_t>(Jobs));
  for (int j = 0; j < Jobs; ++j) {
    TJob& Job = Result[std::size_t(j)];
    Job.FirstBlock = std::int64_t(__int128(Plan.BlockCount) * j / Jobs);
    Job.Count = std::int64_t(__int128(Plan.BlockCount) * (j + 1) / Jobs) - Job.FirstBlock;
    Job.Seed = std::uint64_t(Random64(INT64_MAX)) << 1 ^ std::uint64_t(Random64(2));
    Job.Progress = &Progress[std::size_t(j)];
  }
  return Result;
}

TQueuedOutcome Collect(const TBenchmarkPlan& Plan, std::vector<TJob>& Jobs, TLatencyHistogram& Latency, bool Aborted) {
  TQueuedOutcome Outcome;
  for (TJob& Job : Jobs) {
    Outcome.Blocks += Job.Blocks;
    Outcome.PartialBytes += Job.PartialBytes;
    Latency.Merge(Job.Latency);
  }
  const TJobFailure* First = nullptr;
  for (const TJob& Job : Jobs)
    if (Job.Failure.Failed && (!First || Job.Failure.Offset < First->Offset)) First = &Job.Failure;
  if (First) {
    const TJobFailure& Failure = *First;
    Outcome.Outcome = TRunOutcome::Failed;
    Outcome.ErrorText = FailureText(Failure, Plan.Test == TBenchmarkTest::Write);
    if (Failure.Status)
      Warning(Outcome.ErrorText);
    else
      ErrorMessage(Outcome.ErrorText);
  } else if (Aborted) {
    Outcome.Outcome = TRunOutcome::Aborted;
  }
  return Outcome;
}

}  // namespace

std::string QueuedTransferUnavailable() {
  const os::TOsStatus Ring = os::RingAvailable();
  if (Ring) return {};
  if (Ring.Error() == ENOSYS) return Translate("This kernel has no io_uring, so requests cannot be queued.");
  if (Ring.Error() == EPERM) {
    const int Setting = os::RingDisabledSetting();
    if (Setting > 0)
      return FillParams(Translate("io_uring is switched off on this system (kernel.io_uring_disabled = %1)."),
                        {std::to_string(Setting)});
    return Translate("The system refuses io_uring to this program (a container or seccomp policy).");
  }
  return FillParams(Translate("io_uring cannot be set up here: %1."), {ErrorCodeToStr(Ring)});
}

TQueuedOutcome RunQueued(TProcess& Process, const TBenchmarkPlan& Plan, int Handle, const std::uint8_t* Data,
                         TBenchmarkView& View, TLatencyHistogram& Latency,
                         std::vector<TBenchmarkResult::TSeriesPoint>& Series) {
  if (const std::string Reason = QueuedTransferUnavailable(); !Reason.empty()) {
    ErrorMessage(Reason);
    return TQueuedOutcome{0, 0, TRunOutcome::Failed, Reason};
  }
  TShared Shared;
  std::vector<TJobProgress> Progress(static_cast<std::size_t>(std::max(1, Plan.Measure.Jobs)));
  std::vector<TJob> Jobs = PlanJobs(Plan, Progress);
  TPauseHook Pause(Process, Shared);
  std::vector<std::thread> Threads;
  std::string StartError;
  Shared.Running = int(Jobs.size());
  for (TJob& Job : Jobs) {
    try {
      Threads.emplace_back(RunJob, std::cref(Plan), Handle, Data, std::ref(Shared), std::ref(Job));
    } catch (const std::system_error& Error) {
      StartError = Error.what();
      std::lock_guard<std::mutex> Lock(Shared.Lock);
      Shared.Running -= int(Jobs.size() - Threads.size());
      Release(Shared, true);
      break;
    }
  }
  const bool Aborted = Supervise(Process, Shared, Progress, Plan.BufferSize, View, Series);
  for (std::thread& Thread : Threads) Thread.join();
  TQueuedOutcome Outcome = Collect(Plan, Jobs, Latency, Aborted);
  View.SetGaugePosition(Outcome.Blocks);
  if (!StartError.empty() && Outcome.Outcome != TRunOutcome::Failed) {
    Outcome.Outcome = TRunOutcome::Failed;
    Outcome.ErrorText = StartError;
    ErrorMessage(StartError);
  }
  return Outcome;
}
