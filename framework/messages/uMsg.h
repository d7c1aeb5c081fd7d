// The reporting routines through which the framework tells the user something
// (and logs it) and gets an answer. The answer comes from one presenter
// hook that the user interface (or a test, or the command-line program) installs.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "framework/messages/uMessageLevel.h"
#include "platform/uOsResult.h"

enum TDlgButton : std::uint8_t {
  dbOK,
  dbYes,
  dbYesToAll,
  dbRetry,
  dbIgnore,
  dbAbort,
  dbDelete,
  dbDeleteAll,
  dbNo,
  dbNoToAll,
  dbCancel
};

// A set of buttons, bit n standing for the button of ordinal n.
using TDlgButtons = std::uint16_t;
constexpr TDlgButtons DlgButtonSet(std::initializer_list<TDlgButton> Buttons) {
  TDlgButtons Set = 0;
  for (TDlgButton Button : Buttons) Set |= TDlgButtons(1u << Button);
  return Set;
}

const std::string& DlgButtonCaption(TDlgButton Button);

// What the presenter is asked to show. Text is unsubstituted; Args fill %1, %2, ...
struct TMessageRequest {
  TMessageLevel Level;
  std::string Text;
  std::vector<std::string> Args;
  TDlgButtons Buttons;
  bool RetryQuestion;
  // The first button of the set destroys data (deletes, empties a file): the
  // last one keeps it and is the default, and no earlier answer answers it.
  bool Destructive = false;
};

// Returns the button chosen; dbCancel when nobody answered.
using TMessagePresenter = std::function<TDlgButton(const TMessageRequest&)>;

// Installs the presenter and returns the previous one. Without a presenter
// every question gets the negative answer.
TMessagePresenter SetMessagePresenter(TMessagePresenter Presenter);

// Monotonic nanoseconds spent inside the presenter so far, over every routine
// that shows a message or asks a question: a measurement leaves out the time a
// dialog was open by taking the difference of two readings.
std::int64_t MessageDialogNanoseconds();

// Text with each %1, %2, ... replaced by its argument as it stands, left to right
// in one pass: %10 is the tenth argument, never the first one followed by a 0; an
// inserted argument is not scanned again; a placeholder without an argument stays.
std::string FillParams(const std::string& Text, const std::vector<std::string>& Args);
// The arguments in single quotes, as messages show them, for %1 then %2 and so on:
// a placeholder that an earlier argument brought in is filled too.
std::string ReplaceParam(const std::string& Text, const std::vector<std::string>& Args);
// "Error Code " + code + " - " + the system's text for the code.
std::string ErrorCodeToStr(int ErrorCode);
// The same for a failed system call, with the call's name behind:
// "Error Code 28 - No space left on device (pwrite)". Without a failure the plain text of code 0.
std::string ErrorCodeToStr(const os::TOsStatus& Failure);

void ReportMessage(TMessageLevel Level, const std::string& Text, const std::vector<std::string>& Args = {});
void Information(const std::string& Text);
void Warning(const std::string& Text, const std::vector<std::string>& Args = {});
void ErrorMessage(const std::string& Text, const std::vector<std::string>& Args = {});
// Nothing for code 0; otherwise ErrorMessage of the code's text.
void ReportOSError(int ErrorCode);
// Not logged. The button chosen; dbCancel when none was, whatever the set.
TDlgButton Confirmation(const std::string& Text, TDlgButtons Buttons);
// The same for a question whose first button destroys data and whose last
// keeps it: Enter and Escape keep, and no remembered answer answers it.
TDlgButton ConfirmDestruction(const std::string& Text, const std::vector<std::string>& Args, TDlgButtons Buttons);
// True when the user chose Retry.
bool ErrorRetry(const std::string& Text);
void ReportIOError(const std::string& FileName, int ErrorCode);
void ReportIOError(const std::string& FileName, const os::TOsStatus& Failure);
void IOErrorMessage(const std::string& FileName, const std::string& ErrorText);
// True when the user chose Retry; the file layer then repeats the failed call.
bool IOErrorRetry(const std::string& FileName, int ErrorCode);
bool IOErrorRetry(const std::string& FileName, const os::TOsStatus& Failure);
bool IOErrorMessageRetry(const std::string& FileName, const std::string& ErrorText);
// Repeats Call (a system call giving an os::TOsResult) while it fails and
// AskRetry, given the failure, answers true; the last result.
template <typename TCall, typename TAskRetry>
auto CallWithRetry(TCall Call, TAskRetry AskRetry) {
  for (;;) {
    auto Result = Call();
    if (Result || !AskRetry(static_cast<const os::TOsStatus&>(Result))) return Result;
  }
}
// Logs the exception's text at mlFatalError, with " in class 'Name'" when a class
// is named; shows nothing and never throws.
void ReportException(const std::exception& E, const std::string& ClassName = {}) noexcept;
