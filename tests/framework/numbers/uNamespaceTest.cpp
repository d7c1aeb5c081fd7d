// The namespace of functions: registration, look-up by name and count, calls.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "NumbersTestSupport.h"
#include "framework/numbers/uHashTable.h"
#include "framework/numbers/uNamespace.h"

namespace {

struct TEntry {
  // Group holds the expected group name and ArgCount the expected argument count, where -1 stands
  // for any count.
  const char* Group;
  std::int32_t ArgCount;
};

// Every name the libraries register, with its group and argument count.
const std::map<std::string, TEntry>& LibraryNames() {
  // The map is built once and kept, since each test reads it more than once.
  static const std::map<std::string, TEntry> Names = [] {
    std::map<std::string, TEntry> Result = {{"x", {"Variable", 0}},       {"IfElse", {"Conditional Tests", 3}},
                                            {"E", {"Arithmetic", 0}},     {"C", {"Physics", 0}},
                                            {"Gravity", {"Physics", -1}}, {"false", {"Logic", 0}},
                                            {"true", {"Logic", 0}},       {"PI", {"Goniometic", 0}}};
    for (const char* Name : {"Equal", "Greater", "Less", "GreaterOrEqual", "LessOrEqual", "plus", "minus", "mul", "div",
                             "mod", "power", "log"})
      Result[Name] = {"Arithmetic", 2};
    for (const char* Name : {"neg", "inv", "ln", "sqr", "sqrt", "trunc", "floor", "round", "ceil", "frac", "abs", "not",
                             "inc", "dec", "exp", "fact", "gamma"})
      Result[Name] = {"Arithmetic", 1};
    // Logic, statistics and chess functions take any number of arguments, so they are registered
    // with -1.
    for (const char* Name : {"shl", "shr", "and", "or", "xor", "nor", "xnor"}) Result[Name] = {"Logic", -1};
    for (const char* Name :
         {"Sin", "Cos", "Tan", "ArcSin", "ArcCos", "Sinh", "Cosh", "Tanh", "ArcSinh", "ArcCosh", "ArcTanh"})
      Result[Name] = {"Goniometic", 1};
    for (const char* Name : {"Count", "Sum", "Avg", "AvgG", "AvgH", "Min", "Max", "dx", "Variance0", "ex",
                             "VarianceCoef", "Skew", "Random"})
      Result[Name] = {"Statistics", -1};
    for (const char* Name : {"Elo", "ArcElo", "EloC", "EloDif", "EloPerfo"}) Result[Name] = {"Chess", -1};
    return Result;
  }();
  return Names;
}

// These give a one-argument routine and a no-argument routine; their shapes are what the
// registered counts below are checked against.
void Twice(const TVector& A, TVector& Result) { Result = VectorAdd(A, A); }
void Nothing(TVector& Result) { Result.clear(); }

// Every library name must be found with its group and count. HashKey modulo 10240 must differ for
// all of them, because a name that shares a slot replaces the other one, as the hash table test
// shows.
TEST(Namespace, LibrariesRegisterEveryNameInItsOwnSlot) {
  std::set<std::uint32_t> Slots;
  for (const auto& [Name, Entry] : LibraryNames()) {
    const TFunction* Function = FindFunction(Name, AnyArgCount);
    ASSERT_NE(Function, nullptr) << Name;
    EXPECT_EQ(Function->Name, Name);
    EXPECT_EQ(Function->GroupName, Entry.Group) << Name;
    EXPECT_EQ(Function->ArgCount, Entry.ArgCount) << Name;
    Slots.insert(HashKey(Name) % 10240);
  }
  EXPECT_EQ(Slots.size(), LibraryNames().size());
  std::set<std::string> Registered;
  // ForEachFunction must also visit every library name.
  ForEachFunction([&](const TFunction& Function) { Registered.insert(Function.Name); });
  for (const auto& [Name, Entry] : LibraryNames()) EXPECT_TRUE(Registered.count(Name)) << Name;
}

TEST(Namespace, DescriptionsWithTheirOwnTexts) {
  EXPECT_EQ(FindFunction("x", 0)->Description, "Variable X.");
  EXPECT_EQ(FindFunction("VarianceCoef", -1)->Description, "");
  EXPECT_EQ(FindFunction("EloC", -1)->Description,
            "([Coef.]; Your elo; 1st opponent elo; 1st opponent result; 2nd opponent elo; 2nd opponent result...)");
  // rfind at position 0 tests a prefix, so only the text before the link is checked.
  EXPECT_EQ(FindFunction("div", 2)->Description.rfind("(Dividend;Divisor) https://", 0), 0u);
  EXPECT_EQ(FindFunction("power", 2)->Description.rfind("(Base;Exponent) https://", 0), 0u);
  EXPECT_EQ(FindFunction("Elo", -1)->Description.rfind("Probably Elo difference for result <0..1>. https://", 0), 0u);
}

TEST(Namespace, LookUpByNameAndCount) {
  // Look-up ignores case. A function registered for any count matches every requested count, while
  // a fixed count must match exactly.
  EXPECT_NE(FindFunction("SIN", 1), nullptr);
  EXPECT_NE(FindFunction("sin", AnyArgCount), nullptr);
  EXPECT_EQ(FindFunction("Sin", 2), nullptr);
  EXPECT_NE(FindFunction("Avg", 5), nullptr) << "any count matches";
  EXPECT_EQ(FindFunction("NoSuchName", AnyArgCount), nullptr);
  EXPECT_EQ(Call("PLUS", {{1}, {2}}), TVector{3});
  // plus is registered for two arguments, so a one-argument call finds nothing and yields an empty
  // vector.
  EXPECT_EQ(Call("plus", {{1}}), TVector{}) << "no entry for this count";
  EXPECT_EQ(Call("NoSuchName", {{1}}), TVector{});
  EXPECT_EQ(Call("x"), TVector{}) << "the variable is never set";
}

TEST(Namespace, RegisteringAgainReplacesTheEntry) {
  // A second registration under the same name in another case replaces the first, even with a
  // different count, so the one-argument look-up then fails. A std::monostate routine is accepted,
  // and calling it yields an empty vector.
  AddFunction("Test", "Doubled", Twice, "", 1);
  EXPECT_EQ(Call("doubled", {{4}}), TVector{8});
  AddFunction("Test", "DOUBLED", Nothing, "", 0);
  EXPECT_EQ(FindFunction("Doubled", 1), nullptr);
  EXPECT_EQ(Call("Doubled"), TVector{});
  AddFunction("Test", "NoRoutine", std::monostate(), "", 1);
  EXPECT_EQ(Call("NoRoutine", {{1}}), TVector{});
}

TEST(Namespace, ImpossibleArgumentCountRaises) {
  // Registering a routine with a count its shape cannot take is accepted, but calling it raises
  // EFunctionError.
  AddFunction("Test", "Five", Twice, "", 5);
  EXPECT_THROW(Call("Five", {{1}, {2}, {3}, {4}, {5}}), EFunctionError);
  AddFunction("Test", "WrongShape", Nothing, "", 2);
  try {
    Call("WrongShape", {{1}, {2}});
    ADD_FAILURE() << "no error";
  } catch (const EFunctionError& Error) {
    EXPECT_STREQ(Error.what(), "Invalid number of function arguments.");
  }
}

}  // namespace
