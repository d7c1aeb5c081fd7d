/*
 * Holds every registered function in one process-wide hash table keyed by name, and fills it from
 * six libraries the first time anything reads it. Lookups go through FindFunction, which also
 * checks the argument count. CallFunction then dispatches on the registered count to the matching
 * routine shape held in the variant. AddFunction may be called from outside at any time; it forces
 * the libraries in first, so entries added later override library entries of the same name.
 */
#include "framework/numbers/uNamespace.h"

#include "framework/numbers/uEloFunctions.h"
#include "framework/numbers/uGoniometricFunctions.h"
#include "framework/numbers/uHashTable.h"
#include "framework/numbers/uLogicFunctions.h"
#include "framework/numbers/uMathFunctions.h"
#include "framework/numbers/uPhysicsFunctions.h"
#include "framework/numbers/uStatisticsFunctions.h"

namespace {

constexpr std::uint32_t SlotCount = 10240;

THashTable<TFunction>& Slots() {
  static THashTable<TFunction> Table(SlotCount);
  return Table;
}

// True only while the library fill runs, so that the AddFunction calls made by the libraries do
// not re-enter the static initialiser of Namespace.
bool Filling = false;

// The libraries register on first use, so the namespace is complete before
// anything reads it, whatever the order of static initialisation.
const THashTable<TFunction>& Namespace() {
  // The order of these calls decides which entry wins when two libraries register the same name:
  // the later one replaces the earlier.
  static const bool Filled = [] {
    Filling = true;
    AddMathFunctions();
    AddLogicFunctions();
    AddGoniometricFunctions();
    AddStatisticsFunctions();
    AddPhysicsFunctions();
    AddEloFunctions();
    Filling = false;
    return true;
  }();
  (void)Filled;
  return Slots();
}

bool CountsMatch(std::int32_t Wanted, std::int32_t Registered) {
  // Example: a request for 2 arguments matches an entry of 2 or an entry registered with
  // AnyArgCount, but not an entry of 3.
  return Wanted == AnyArgCount || Registered == AnyArgCount || Wanted == Registered;
}

template <typename TShape>
TShape ShapeOf(const TFunction& Function) {
  const TShape* Routine = std::get_if<TShape>(&Function.Routine);
  // A stored routine whose shape differs from its ArgCount is reported as an argument-count error.
  if (!Routine) throw EFunctionError("Invalid number of function arguments.");
  return *Routine;
}

}  // namespace

void AddFunction(const std::string& GroupName, const std::string& Name, TRoutine Routine,
                 const std::string& Description, std::int32_t ArgCount) {
  // A program's own entries come after the libraries' and may replace them.
  if (!Filling) Namespace();
  Slots().Add(Name, TFunction{Name, GroupName, ArgCount, Routine, Description});
}

const TFunction* FindFunction(std::string_view Name, std::int32_t ArgCount) {
  const TFunction* Function = Namespace().Find(Name);
  return Function && CountsMatch(ArgCount, Function->ArgCount) ? Function : nullptr;
}

TVector CallFunction(std::string_view Name, std::span<const TVector> Args) {
  TVector Result;
  const TFunction* Function = FindFunction(Name, std::int32_t(Args.size()));
  // A missing entry, a count mismatch and an entry without a routine all give the empty vector
  // rather than an error.
  if (!Function || std::holds_alternative<std::monostate>(Function->Routine)) return Result;
  // Dispatch follows the registered count, not Args.size(); an AnyArgCount entry receives the
  // whole span.
  switch (Function->ArgCount) {
    case 0:
      ShapeOf<TFunction0> (*Function)(Result);
      break;
    case 1:
      ShapeOf<TFunction1> (*Function)(Args[0], Result);
      break;
    case 2:
      ShapeOf<TFunction2> (*Function)(Args[0], Args[1], Result);
      break;
    case 3:
      ShapeOf<TFunction3> (*Function)(Args[0], Args[1], Args[2], Result);
      break;
    case AnyArgCount:
      ShapeOf<TFunctionN> (*Function)(Args, Result);
      break;
    default:
      throw EFunctionError("Invalid number of function arguments.");
  }
  return Result;
}

void ForEachFunction(const std::function<void(const TFunction&)>& Visit) { Namespace().ForEach(Visit); }

void AddLibrary(const std::string& GroupName, std::span<const TLibraryFunction> Functions) {
  for (const TLibraryFunction& Function : Functions)
    AddFunction(GroupName, Function.Name, Function.Routine, Function.Description, Function.ArgCount);
}

std::string ReferenceLink(std::string_view Article) { return "https://en.wikipedia.org/wiki/" + std::string(Article); }
