// The high-resolution clock every measurement uses, integer divisions that
// round to nearest, and the framework's small exact helpers and pseudo-random source.
#pragma once

#include <cstddef>
#include <cstdint>

// Ticks per second of PerformanceCounter; at least 1000 once initialised.
extern std::int64_t PerformanceFrequency;
// 0 = millisecond tick count, 1 = the high-resolution counter.
extern std::uint8_t ClockSource;
// Seed of Random; 0 at start, so every start gives the same sequence.
extern std::uint32_t RandSeed;

// Chooses the clock source. Runs at start-up; may be called again.
void InitPerformanceCounter();
std::int64_t PerformanceCounter();
// Clock ticks as nanoseconds, and back, rounded to nearest; the one place the units meet.
std::int64_t TicksToNanoseconds(std::int64_t Ticks);
std::int64_t NanosecondsToTicks(std::int64_t Nanoseconds);
std::uint64_t ReadTimeStampCounter();

// Halves away from zero for a positive Divisor; Divisor 0 is the caller's to avoid.
std::int32_t RoundDivS32(std::int32_t Dividend, std::int32_t Divisor);
// (Dividend + Divisor div 2) div Divisor: for non-negative operands only.
std::int64_t RoundDiv(std::int64_t Dividend, std::int64_t Divisor);
std::int64_t RoundDivS64(std::int64_t Dividend, std::int64_t Divisor);
// The same on 128 bits, for products of ticks and bytes; the quotient must fit 64 bits.
std::int64_t RoundDivS128(__int128 Dividend, std::int64_t Divisor);

std::int32_t Range(std::int32_t Min, std::int32_t Value, std::int32_t Max);
int Sign(long double X);
// Ties to even, saturated to 32 bits; NaN gives 2147483647.
std::int32_t RoundToInt(long double X);
// Remainder with the sign of Y.
long double FloatMod(long double X, long double Y);
void DivMod16(std::uint16_t Dividend, std::uint8_t Divisor, std::uint8_t& Quotient, std::uint8_t& Remainder);
void DivMod64(std::uint64_t Dividend, std::uint32_t Divisor, std::uint32_t& Quotient, std::uint32_t& Remainder);

// Uniform in 0 .. Range - 1; 0 for a Range of 0.
std::int32_t Random(std::int32_t Range);
std::int32_t RandomPlusMinus(std::int32_t A);
// Least k with 2^k >= N; -1 for 0.
std::int32_t CeilLog2(std::uint32_t N);
// Growth of dynamic arrays: true when the caller must resize to NewCount.
bool AllocByExp(std::int64_t Capacity, std::int64_t& NewCount);
bool SameData(const void* P, const void* Q, std::size_t Count);
std::int64_t BitsToBytes(std::int64_t Bits);

// Uniform in 0 .. Range - 1 for 64-bit ranges, from the same generator;
// equal to Random while Range fits 31 bits.
std::int64_t Random64(std::int64_t Range);
