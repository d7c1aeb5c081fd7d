/*
 * Registers the group "Logic": two constant routines and seven bitwise routines that accept any
 * number of arguments. Each bitwise entry is Combine instantiated with a per-step routine. The
 * first argument is rounded element by element into 64-bit integers. Each further argument
 * contributes only its first element, which EachElement applies to every integer, or which NorStep
 * applies before collapsing the vector. The integers are then turned back into long doubles.
 */
#include "framework/numbers/uLogicFunctions.h"

#include <cstdint>
#include <vector>

#include "framework/numbers/uNamespace.h"

namespace {

using TBits = std::vector<std::int64_t>;

void False(TVector& Result) { Result.assign(1, 0); }
void True(TVector& Result) { Result.assign(1, 1); }

// Counts are taken mod 256; every count from 64 up shifts all bits out.
std::int64_t ShiftLeft(std::int64_t Value, std::int64_t Count) {
  // Example: Count 257 masks to 1, so the value moves by one bit, while Count -1 masks to 255 and
  // gives 0. The shift is done on the unsigned value, so ShiftRight fills with zeros, not with
  // copies of the sign bit.
  const std::uint64_t By = std::uint64_t(Count) & 255;
  return By >= 64 ? 0 : std::int64_t(std::uint64_t(Value) << By);
}
std::int64_t ShiftRight(std::int64_t Value, std::int64_t Count) {
  const std::uint64_t By = std::uint64_t(Count) & 255;
  return By >= 64 ? 0 : std::int64_t(std::uint64_t(Value) >> By);
}
std::int64_t And(std::int64_t A, std::int64_t B) { return A & B; }
std::int64_t Or(std::int64_t A, std::int64_t B) { return A | B; }
std::int64_t Xor(std::int64_t A, std::int64_t B) { return A ^ B; }
std::int64_t Xnor(std::int64_t A, std::int64_t B) { return ~(A ^ B); }

template <std::int64_t (*Operation)(std::int64_t, std::int64_t)>
void EachElement(TBits& Bits, std::int64_t N) {
  for (std::int64_t& Element : Bits) Element = Operation(Element, N);
}

void NorStep(TBits& Bits, std::int64_t N) {
  EachElement<Or>(Bits, N);
  // After the OR only the first element survives, complemented, so every step leaves a one-element
  // vector; the empty check covers a first argument with no elements.
  Bits.assign(1, ~(Bits.empty() ? 0 : Bits[0]));
}

// Starts from the first argument and combines it with the first element of each further one.
template <void (*Step)(TBits&, std::int64_t)>
void Combine(std::span<const TVector> Args, TVector& Result) {
  // With no arguments the result stays empty. Example: and([12;10], [6]) gives [4;2], and shl([1],
  // [3], [2]) gives [32].
  Result.clear();
  if (Args.empty()) return;
  TBits Bits;
  for (long double Element : Args[0]) Bits.push_back(RoundToInt64(Element));
  for (std::size_t i = 1; i < Args.size(); ++i) Step(Bits, RoundToInt64(FirstElement(Args[i])));
  for (std::int64_t Element : Bits) Result.push_back(static_cast<long double>(Element));
}

}  // namespace

void AddLogicFunctions() {
  const TLibraryFunction Functions[] = {
      {"false", 0, False, ReferenceLink("Boolean_data_type")},
      {"true", 0, True, ReferenceLink("Boolean_data_type")},
      {"shl", AnyArgCount, Combine<EachElement<ShiftLeft>>, ReferenceLink("Bitwise_operation#Bit_shifts")},
      {"shr", AnyArgCount, Combine<EachElement<ShiftRight>>, ReferenceLink("Bitwise_operation#Bit_shifts")},
      {"and", AnyArgCount, Combine<EachElement<And>>, ReferenceLink("Bitwise_operation#AND")},
      {"or", AnyArgCount, Combine<EachElement<Or>>, ReferenceLink("Bitwise_operation#OR")},
      {"xor", AnyArgCount, Combine<EachElement<Xor>>, ReferenceLink("Bitwise_operation#XOR")},
      {"nor", AnyArgCount, Combine<NorStep>, ReferenceLink("Logical_NOR")},
      {"xnor", AnyArgCount, Combine<EachElement<Xnor>>, ReferenceLink("XNOR_gate")},
  };
  AddLibrary("Logic", Functions);
}
