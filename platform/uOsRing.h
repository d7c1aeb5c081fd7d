// A submission ring of the kernel (io_uring): reads and writes at offsets are
// queued, handed over with one call and reaped as they complete, so that many
// requests can be in flight from one thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/uOsResult.h"

namespace os {

// Whether a ring can be set up here, tried once and then remembered: a success,
// or the failure of io_uring_setup (ENOSYS: the kernel has no rings; EPERM:
// refused by the kernel.io_uring_disabled setting or a seccomp policy).
TOsStatus RingAvailable();
// The kernel.io_uring_disabled setting: 0 rings for everyone, 1 only for the
// group it names, 2 for no one; -1 when the kernel has no such setting.
int RingDisabledSetting();
// For tests: every later ring setup fails with Error as io_uring_setup's
// failure (0 lets them through again); the remembered answer is forgotten.
void FailRingSetupForTest(int Error);

// One finished request: the tag it was queued with, and the bytes it moved or
// the negated errno value.
struct TRingCompletion {
  std::uint64_t Tag = 0;
  std::int32_t Result = 0;
};

class TRing {
 public:
  TRing();
  ~TRing();
  TRing(const TRing&) = delete;
  TRing& operator=(const TRing&) = delete;

  // Room for Depth requests queued and as many in flight.
  TOsStatus Init(unsigned Depth);
  bool Opened() const { return FOpened; }
  // Lends the kernel Size bytes at Buffer for the ring's lifetime, so that
  // transfers within it skip pinning their pages each time (at most 1 GiB).
  // A failure leaves transfers working as before, only unregistered.
  TOsStatus RegisterBuffer(void* Buffer, std::size_t Size);
  // Lets Handle's transfers skip taking the file reference each time; a
  // failure leaves the handle working unregistered.
  TOsStatus RegisterFile(int Handle);

  // False when the submission queue is full: Submit first.
  bool QueueRead(int Handle, void* Buffer, std::uint32_t Length, std::int64_t Offset, std::uint64_t Tag);
  bool QueueWrite(int Handle, const void* Buffer, std::uint32_t Length, std::int64_t Offset, std::uint64_t Tag);
  // Hands the queued requests to the kernel and, with Wait, waits until at
  // least one request has completed. The number handed over.
  TOsResult<int> Submit(bool Wait = false);
  // Up to Max completions that are ready into Out, waiting for at least one
  // when Wait; the number taken. Interrupted waits are repeated.
  TOsResult<int> Reap(TRingCompletion* Out, int Max, bool Wait);

 private:
  bool Queue(bool Write, int Handle, void* Buffer, std::uint32_t Length, std::int64_t Offset, std::uint64_t Tag);

  struct TState;
  std::unique_ptr<TState> FState;
  bool FOpened = false;
};

}  // namespace os
