/*
 * Reads CLOCK_MONOTONIC as nanoseconds, derives a millisecond tick count from it, and sleeps for
 * whole millisecond spans, resuming after signals.
 */
#include "platform/uOsClock.h"

#include <time.h>
#include <x86intrin.h>

namespace os {

std::int64_t MonotonicFrequency() {
  timespec Resolution;
  if (clock_getres(CLOCK_MONOTONIC, &Resolution) != 0) return 0;
  return 1000000000;
}

std::int64_t MonotonicCounter() {
  timespec Now;
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return std::int64_t(Now.tv_sec) * 1000000000 + Now.tv_nsec;
}

// Truncated to 32 bits, the count wraps about every 49.7 days.
std::uint32_t TickCount() { return std::uint32_t(std::uint64_t(MonotonicCounter() / 1000000)); }

std::uint64_t TimeStampCounter() { return __rdtsc(); }

void SleepMs(std::uint32_t Milliseconds) {
  timespec Span{time_t(Milliseconds / 1000), long(Milliseconds % 1000) * 1000000};
  // Sleep out the whole span even when a signal interrupts it.
  while (nanosleep(&Span, &Span) != 0) {
  }
}

}  // namespace os
