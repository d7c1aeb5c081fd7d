/*
 * Picks at start-up between the platform's monotonic counter and its millisecond tick count, and
 * records the chosen rate in PerformanceFrequency, which TicksToNanoseconds and NanosecondsToTicks
 * divide by through 128-bit products. The rounding divisions share one core, RoundDivS128, into
 * which the 32- and 64-bit forms widen. Random and Random64 step one shared 32-bit linear
 * congruential seed, so their calls draw from a single sequence.
 */
#include "framework/numbers/uClock.h"

#include <cmath>
#include <cstring>

#include "platform/uOsClock.h"

// Constant-initialised, so it already holds 1000 if another module's start-up code converts ticks
// before InitPerformanceCounter has run.
std::int64_t PerformanceFrequency = 1000;
std::uint8_t ClockSource = 0;
std::uint32_t RandSeed = 0;

namespace {

// The clock must be usable by the start-up code of every other module.
const bool ClockInitialised = (InitPerformanceCounter(), true);

}  // namespace

void InitPerformanceCounter() {
  const std::int64_t Frequency = os::MonotonicFrequency();
  if (Frequency >= 1000) {
    ClockSource = 1;
    PerformanceFrequency = Frequency;
  } else {
    ClockSource = 0;
    PerformanceFrequency = 1000;
  }
}

std::int64_t PerformanceCounter() { return ClockSource == 1 ? os::MonotonicCounter() : std::int64_t(os::TickCount()); }

std::int64_t TicksToNanoseconds(std::int64_t Ticks) {
  // The product needs 128 bits: 10^10 ticks times 10^9 leaves the 64-bit range, while the quotient
  // at 10^7 ticks per second, 10^12 ns, fits.
  return RoundDivS128(__int128(Ticks) * 1000000000, PerformanceFrequency);
}

std::int64_t NanosecondsToTicks(std::int64_t Nanoseconds) {
  return RoundDivS128(__int128(Nanoseconds) * PerformanceFrequency, 1000000000);
}

std::uint64_t ReadTimeStampCounter() { return os::TimeStampCounter(); }

std::int32_t RoundDivS32(std::int32_t Dividend, std::int32_t Divisor) {
  return std::int32_t(RoundDivS64(Dividend, Divisor));
}

std::int64_t RoundDiv(std::int64_t Dividend, std::int64_t Divisor) { return (Dividend + Divisor / 2) / Divisor; }

std::int64_t RoundDivS64(std::int64_t Dividend, std::int64_t Divisor) { return RoundDivS128(Dividend, Divisor); }

std::int64_t RoundDivS128(__int128 Dividend, std::int64_t Divisor) {
  const __int128 Half = Divisor / 2;
  // Half moves the dividend away from zero before the truncating division, so ties round away from
  // zero: 7 / 2 gives 4 and -7 / 2 gives (-7 - 1) / 2 = -4.
  return std::int64_t(Dividend >= 0 ? (Dividend + Half) / Divisor : (Dividend - Half) / Divisor);
}

std::int32_t Range(std::int32_t Min, std::int32_t Value, std::int32_t Max) {
  if (Value < Min) return Min;
  if (Value > Max) return Max;
  return Value;
}

int Sign(long double X) {
  if (X == 0 || std::isnan(X)) return 0;
  return X > 0 ? 1 : -1;
}

std::int32_t RoundToInt(long double X) {
  if (std::isnan(X) || X > 2147483647.0L) return 2147483647;
  if (X < -2147483648.0L) return -2147483647 - 1;
  return std::int32_t(std::nearbyint(X));
}

// The floor makes the result follow Y's sign: FloatMod(-1, 3) is -1 - 3 * (-1) = 2.
long double FloatMod(long double X, long double Y) { return X - Y * std::floor(X / Y); }

void DivMod16(std::uint16_t Dividend, std::uint8_t Divisor, std::uint8_t& Quotient, std::uint8_t& Remainder) {
  Quotient = std::uint8_t(Dividend / Divisor);
  Remainder = std::uint8_t(Dividend % Divisor);
}

void DivMod64(std::uint64_t Dividend, std::uint32_t Divisor, std::uint32_t& Quotient, std::uint32_t& Remainder) {
  Quotient = std::uint32_t(Dividend / Divisor);
  Remainder = std::uint32_t(Dividend % Divisor);
}

std::int32_t Random(std::int32_t Range) {
  RandSeed = RandSeed * 134775813u + 1u;
  // The high 32 bits of seed times Range fall in 0 .. Range - 1: a seed of 2^31 with Range 10
  // gives 5.
  return std::int32_t((std::uint64_t(RandSeed) * std::uint32_t(Range)) >> 32);
}

std::int32_t RandomPlusMinus(std::int32_t A) { return Random(2 * A + 1) - A; }

std::int32_t CeilLog2(std::uint32_t N) {
  if (N == 0) return -1;
  std::int32_t k = 0;
  while ((std::uint64_t(1) << k) < N) ++k;
  return k;
}

bool AllocByExp(std::int64_t Capacity, std::int64_t& NewCount) {
  // Growth rounds up to a power of two, never below 8: a NewCount of 5 becomes 8 and 9 becomes 16.
  if (NewCount > Capacity) {
    // The larger of 8 and 2^CeilLog2(NewCount), on 64 bits: CeilLog2 takes 32 bits
    // and would turn a count above 2^32 into a capacity smaller than the count.
    std::int64_t Power = 8;
    while (Power < NewCount && Power <= INT64_MAX / 2) Power *= 2;
    NewCount = Power < NewCount ? NewCount : Power;
    return true;
  }
  // Apart from growth, only emptying a non-empty store asks for a resize; a count of 10 within a
  // capacity of 16 returns false.
  return NewCount == 0 && Capacity > 0;
}

bool SameData(const void* P, const void* Q, std::size_t Count) { return Count == 0 || std::memcmp(P, Q, Count) == 0; }

std::int64_t BitsToBytes(std::int64_t Bits) { return (Bits + 7) / 8; }

std::int64_t Random64(std::int64_t Range) {
  if (Range <= 0x7FFFFFFF) return Random(std::int32_t(Range));
  RandSeed = RandSeed * 134775813u + 1u;
  const std::uint64_t High = RandSeed;
  RandSeed = RandSeed * 134775813u + 1u;
  // Two successive seeds form 64 bits, the first as the high half; the top 64 bits of their
  // product with Range fall in 0 .. Range - 1.
  const unsigned __int128 Bits = (High << 32) | RandSeed;
  return std::int64_t((Bits * std::uint64_t(Range)) >> 64);
}
