// The process-wide namespace of functions that every operator and name of a
// typed expression calls: filled by the function libraries on first use.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>

#include "framework/numbers/uVector.h"

// The five call shapes; each fills Result.
using TFunction0 = void (*)(TVector& Result);
using TFunction1 = void (*)(const TVector& A, TVector& Result);
using TFunction2 = void (*)(const TVector& A, const TVector& B, TVector& Result);
using TFunction3 = void (*)(const TVector& A, const TVector& B, const TVector& C, TVector& Result);
using TFunctionN = void (*)(std::span<const TVector> Args, TVector& Result);
using TRoutine = std::variant<std::monostate, TFunction0, TFunction1, TFunction2, TFunction3, TFunctionN>;

// Argument count of a function that takes any number of arguments.
constexpr std::int32_t AnyArgCount = -1;

struct TFunction {
  std::string Name;
  std::string GroupName;
  std::int32_t ArgCount = 0;  // 0 to 3, or AnyArgCount
  TRoutine Routine;
  std::string Description;
};

// Raised by CallFunction for an entry whose argument count is impossible or
// does not fit its routine's shape.
class EFunctionError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Stores the entry; a name registered again (in any letter case) replaces the earlier entry.
void AddFunction(const std::string& GroupName, const std::string& Name, TRoutine Routine,
                 const std::string& Description, std::int32_t ArgCount);
// The entry of the name, or nullptr when it is not registered or when neither
// count is AnyArgCount and they differ.
const TFunction* FindFunction(std::string_view Name, std::int32_t ArgCount);
// The result of the entry for this name and exactly this number of arguments
// (an AnyArgCount entry takes any number); the empty vector when there is none
// or it has no routine.
TVector CallFunction(std::string_view Name, std::span<const TVector> Args);
// Every entry, in slot order.
void ForEachFunction(const std::function<void(const TFunction&)>& Visit);

// One row of a library's table of functions.
struct TLibraryFunction {
  const char* Name;
  std::int32_t ArgCount;
  TRoutine Routine;
  std::string Description;
};
void AddLibrary(const std::string& GroupName, std::span<const TLibraryFunction> Functions);
// The address of a reference article about a function, for its description.
std::string ReferenceLink(std::string_view Article);

// The routine of a scalar function: [F(x)], x the first element of the argument.
template <long double (*F)(long double)>
void OfFirstElement(const TVector& A, TVector& Result) {
  Result.assign(1, F(FirstElement(A)));
}

// The routine of a scalar function of two: [F(x, y)].
template <long double (*F)(long double, long double)>
void OfFirstElements(const TVector& A, const TVector& B, TVector& Result) {
  Result.assign(1, F(FirstElement(A), FirstElement(B)));
}

// The routine of a vector operation of one or two arguments.
template <TVector (*F)(const TVector&)>
void OfVector(const TVector& A, TVector& Result) {
  Result = F(A);
}
template <TVector (*F)(const TVector&, const TVector&)>
void OfVectors(const TVector& A, const TVector& B, TVector& Result) {
  Result = F(A, B);
}
