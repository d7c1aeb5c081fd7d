/*
 * Wraps one liburing ring for reads and writes at file offsets, with at most one registered buffer
 * and one registered file kept in TState. Queue chooses fixed-buffer operations when the whole
 * range lies in the registered buffer, and marks the registered file by its table index. Submit
 * hands queued entries to the kernel and can wait for a completion, and Reap copies ready
 * completions out with their tags. RingAvailable probes a depth-1 ring once and caches its errno,
 * and FailRingSetupForTest injects a setup error and clears that cache so the next probe sees it.
 */
#include "platform/uOsRing.h"

#include <liburing.h>
#include <sys/uio.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace os {

namespace {

// errno of the simulated setup failure; 0 when setups go to the kernel.
std::atomic<int> InjectedSetupError{0};
// The remembered answer of RingAvailable: -1 not yet tried, else its errno (0 for a ring).
std::atomic<int> AvailableError{-1};

// liburing returns failures as negated errno values, so -EINVAL becomes the code EINVAL.
TOsError RingError(int NegatedCode, const char* Call) { return TOsError{-NegatedCode, Call}; }

}  // namespace

struct TRing::TState {
  io_uring Ring{};
  char* Buffer = nullptr;
  std::size_t BufferSize = 0;
  int FixedHandle = -1;
};

// Threads that arrive before the store may each probe; they store the same answer.
TOsStatus RingAvailable() {
  int Error = AvailableError.load(std::memory_order_acquire);
  if (Error < 0) {
    TRing Probe;
    Error = Probe.Init(1).Error();
    AvailableError.store(Error, std::memory_order_release);
  }
  if (Error == 0) return {};
  return TOsError{Error, "io_uring_setup"};
}

// -1 when the setting cannot be opened or holds no number.
int RingDisabledSetting() {
  std::FILE* Setting = std::fopen("/proc/sys/kernel/io_uring_disabled", "re");
  if (!Setting) return -1;
  int Value = -1;
  if (std::fscanf(Setting, "%d", &Value) != 1) Value = -1;
  std::fclose(Setting);
  return Value;
}

void FailRingSetupForTest(int Error) {
  InjectedSetupError.store(Error);
  AvailableError.store(-1);
}

TRing::TRing() : FState(std::make_unique<TState>()) {}

TRing::~TRing() {
  if (FOpened) io_uring_queue_exit(&FState->Ring);
}

// A second Init closes the earlier ring and resets TState, so registered buffer and file must be
// registered again.
TOsStatus TRing::Init(unsigned Depth) {
  if (FOpened) {
    io_uring_queue_exit(&FState->Ring);
    *FState = TState{};
    FOpened = false;
  }
  if (const int Injected = InjectedSetupError.load()) return TOsError{Injected, "io_uring_setup"};
  // One thread submits and reaps, so the kernel may leave completion work for
  // that thread's next wait instead of interrupting it; kernels before 6.1 refuse the flags.
  int Result = io_uring_queue_init(Depth, &FState->Ring, IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN);
  // Only EINVAL, a refusal of the flags, is retried with no flags; other errors fail at once.
  if (Result == -EINVAL) Result = io_uring_queue_init(Depth, &FState->Ring, 0);
  if (Result < 0) return RingError(Result, "io_uring_setup");
  FOpened = true;
  return {};
}

TOsStatus TRing::RegisterBuffer(void* Buffer, std::size_t Size) {
  iovec Range{Buffer, Size};
  const int Result = io_uring_register_buffers(&FState->Ring, &Range, 1);
  if (Result < 0) return RingError(Result, "io_uring_register");
  FState->Buffer = static_cast<char*>(Buffer);
  FState->BufferSize = Size;
  return {};
}

TOsStatus TRing::RegisterFile(int Handle) {
  const int Result = io_uring_register_files(&FState->Ring, &Handle, 1);
  if (Result < 0) return RingError(Result, "io_uring_register");
  FState->FixedHandle = Handle;
  return {};
}

bool TRing::Queue(bool Write, int Handle, void* Buffer, std::uint32_t Length, std::int64_t Offset, std::uint64_t Tag) {
  io_uring_sqe* Entry = io_uring_get_sqe(&FState->Ring);
  if (!Entry) return false;
  TState& State = *FState;
  const auto* Start = static_cast<const char*>(Buffer);
  // The whole range must lie inside: with a 4096-byte buffer at B, B+4000 with Length 96 passes
  // but Length 97 does not.
  const bool FixedBuffer = State.Buffer && Start >= State.Buffer && Start + Length <= State.Buffer + State.BufferSize;
  const bool FixedFile = Handle == State.FixedHandle;
  // The registered file is entry 0 of a one-entry fixed-file table, so IOSQE_FIXED_FILE is set
  // with 0 as the target.
  const int Target = FixedFile ? 0 : Handle;
  const auto At = std::uint64_t(Offset);
  if (FixedBuffer && Write)
    io_uring_prep_write_fixed(Entry, Target, Buffer, Length, At, 0);
  else if (FixedBuffer)
    io_uring_prep_read_fixed(Entry, Target, Buffer, Length, At, 0);
  else if (Write)
    io_uring_prep_write(Entry, Target, Buffer, Length, At);
  else
    io_uring_prep_read(Entry, Target, Buffer, Length, At);
  if (FixedFile) Entry->flags |= IOSQE_FIXED_FILE;
  io_uring_sqe_set_data64(Entry, Tag);
  return true;
}

bool TRing::QueueRead(int Handle, void* Buffer, std::uint32_t Length, std::int64_t Offset, std::uint64_t Tag) {
  return Queue(false, Handle, Buffer, Length, Offset, Tag);
}

bool TRing::QueueWrite(int Handle, const void* Buffer, std::uint32_t Length, std::int64_t Offset, std::uint64_t Tag) {
  // The kernel only reads from a write's buffer.
  return Queue(true, Handle, const_cast<void*>(Buffer), Length, Offset, Tag);
}

TOsResult<int> TRing::Submit(bool Wait) {
  // The requests are handed over before a wait can be interrupted, so a
  // repeated call only waits.
  int Result = Wait ? io_uring_submit_and_wait(&FState->Ring, 1) : io_uring_submit(&FState->Ring);
  int Submitted = Result > 0 ? Result : 0;
  // Waiting returns only once a completion is ready, so a wait that ends empty or with EINTR is
  // repeated, and requests handed over on a retry add to Submitted.
  while (Result == -EINTR || (Wait && Result >= 0 && io_uring_cq_ready(&FState->Ring) == 0)) {
    Result = io_uring_submit_and_wait(&FState->Ring, 1);
    if (Result > 0) Submitted += Result;
  }
  if (Result < 0) return RingError(Result, "io_uring_enter");
  return Submitted;
}

TOsResult<int> TRing::Reap(TRingCompletion* Out, int Max, bool Wait) {
  io_uring* Ring = &FState->Ring;
  if (Wait) {
    io_uring_cqe* First = nullptr;
    int Result;
    do Result = io_uring_wait_cqe(Ring, &First);
    while (Result == -EINTR);
    if (Result < 0) return RingError(Result, "io_uring_enter");
  }
  int Taken = 0;
  unsigned Head;
  io_uring_cqe* Entry;
  io_uring_for_each_cqe(Ring, Head, Entry) {
    if (Taken == Max) break;
    Out[Taken].Tag = io_uring_cqe_get_data64(Entry);
    Out[Taken].Result = Entry->res;
    ++Taken;
  }
  // Only the entries copied are consumed; any past Max stay for the next call.
  io_uring_cq_advance(Ring, unsigned(Taken));
  return Taken;
}

}  // namespace os
