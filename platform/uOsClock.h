// The system clocks: a monotonic nanosecond counter, a millisecond tick count
// and the processor's time-stamp counter.
#pragma once

#include <cstdint>

namespace os {

// Ticks per second of MonotonicCounter; 0 when the system has no monotonic clock.
std::int64_t MonotonicFrequency();
// CLOCK_MONOTONIC in nanoseconds. A vDSO call: no system entry, no allocation.
std::int64_t MonotonicCounter();
// CLOCK_MONOTONIC in milliseconds, low 32 bits (wraps like a tick count).
std::uint32_t TickCount();
std::uint64_t TimeStampCounter();
void SleepMs(std::uint32_t Milliseconds);

}  // namespace os
