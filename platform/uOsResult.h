// What a system call gives back: its value, or the errno code together with
// the name of the call that failed ("open", "pwrite"), so that a report made
// later still says what failed and why.
#pragma once

#include <cerrno>
#include <utility>

namespace os {

// A failure: the errno value and the name of the failed call. Call points to a
// string literal, so results are copied and returned without allocating.
struct TOsError {
  int Code;
  const char* Call;
};

// The failure of Call with the code it has just left in errno. Made at once
// after the call, before anything else can overwrite errno.
inline TOsError ErrnoError(const char* Call) { return TOsError{errno, Call}; }

template <typename T>
class TOsResult;

// The outcome of a call that gives no value. Every result type derives from
// it, so one report routine serves them all.
template <>
class [[nodiscard]] TOsResult<void> {
 public:
  TOsResult() = default;
  TOsResult(TOsError Failure) : FCall(Failure.Call ? Failure.Call : "?"), FError(Failure.Code) {}

  explicit operator bool() const { return FCall == nullptr; }
  // The errno value of the failure; 0 after a success.
  int Error() const { return FError; }
  // The failed call's name; empty after a success.
  const char* Call() const { return FCall ? FCall : ""; }

 private:
  const char* FCall = nullptr;
  int FError = 0;
};

using TOsStatus = TOsResult<void>;

// The value of a call that succeeded, or its failure.
template <typename T>
class [[nodiscard]] TOsResult : public TOsResult<void> {
 public:
  TOsResult(T Value) : FValue(std::move(Value)) {}
  TOsResult(TOsError Failure) : TOsResult<void>(Failure) {}

  // After a failure: T's default value.
  const T& Value() const& { return FValue; }
  T& Value() & { return FValue; }
  T Value() && { return std::move(FValue); }

 private:
  T FValue{};
};

}  // namespace os
