/*
 * Routes every message and question through one replaceable presenter function; most routines
 * first log the text with its arguments quoted in. Present adds the time of each presenter call to
 * a shared atomic total, and answers dbCancel at once when no presenter is installed. Two
 * placeholder fillers share one scanner, Substitute. FillParams replaces each %N in a single pass.
 * ReplaceParam quotes one argument per pass, so text brought in by an earlier argument is filled
 * too. Confirmation answers are checked, so a button that was not offered comes back as dbCancel.
 */
#include "framework/messages/uMsg.h"

#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <utility>

#include "framework/messages/uLogger.h"
#include "platform/uOsClock.h"
#include "platform/uOsError.h"

namespace {

// Built on first use as an empty std::function, which tests false until SetMessagePresenter
// installs one.
TMessagePresenter& Presenter() {
  static TMessagePresenter Instance;
  return Instance;
}

// Relaxed order is enough: only the running total is read, and it orders no other memory.
std::atomic<std::int64_t> DialogNanoseconds{0};

// Adds the time between its creation and its end to DialogNanoseconds, also when the presenter throws.
class TDialogSpan {
 public:
  TDialogSpan() : Start(os::MonotonicCounter()) {}
  ~TDialogSpan() { DialogNanoseconds.fetch_add(os::MonotonicCounter() - Start, std::memory_order_relaxed); }
  TDialogSpan(const TDialogSpan&) = delete;
  TDialogSpan& operator=(const TDialogSpan&) = delete;

 private:
  std::int64_t Start;
};

TDlgButton Present(const TMessageRequest& Request) {
  if (!Presenter()) return dbCancel;
  TDialogSpan Span;
  return Presenter()(Request);
}

TDlgButton Present(TMessageLevel Level, const std::string& Text, const std::vector<std::string>& Args,
                   TDlgButtons Buttons, bool RetryQuestion) {
  return Present(TMessageRequest{Level, Text, Args, Buttons, RetryQuestion});
}

// Only a button that was offered is an answer.
TDlgButton Offered(TDlgButton Answer, TDlgButtons Buttons) {
  // Answer is a bit index. dbRetry (3) counts only when bit 1u << 3 = 8 is in Buttons, so a
  // presenter's dbRetry against a Yes/No set becomes dbCancel.
  return Buttons & TDlgButtons(1u << Answer) ? Answer : dbCancel;
}

// The placeholder that starts at a '%': how long it is and what replaces it (nothing: no placeholder).
struct TPlaceholder {
  std::size_t Length = 0;
  const std::string* Value = nullptr;
};

// Text with the placeholders that Recognise, given the position of a '%', finds
// replaced left to right; an inserted value is not scanned again.
template <typename TRecognise>
std::string Substitute(const std::string& Text, TRecognise Recognise) {
  static const std::string Percent = "%";
  std::string Result;
  std::size_t From = 0;
  // The search runs over Text and never over Result, so inserted values are never scanned; From
  // skips past the placeholder just consumed.
  for (std::size_t At = Text.find('%'); At != std::string::npos; At = Text.find('%', From)) {
    TPlaceholder Found = Recognise(Text, At);
    Result.append(Text, From, At - From);
    // A '%' that Recognise rejects is copied as a one-character placeholder, and scanning resumes
    // right after it.
    if (!Found.Value) Found = {1, &Percent};
    Result += *Found.Value;
    From = At + Found.Length;
  }
  return Result.append(Text, From);
}

}  // namespace

const std::string& DlgButtonCaption(TDlgButton Button) {
  static const std::array<std::string, 11> Captions = {"OK",      "&Yes",       "Yes to &All", "&Retry",
                                                       "&Ignore", "&Abort",     "&Delete",     "Delete All",
                                                       "&No",     "N&o to All", "Cancel"};
  return Captions[Button <= dbCancel ? Button : dbCancel];
}

TMessagePresenter SetMessagePresenter(TMessagePresenter NewPresenter) {
  return std::exchange(Presenter(), std::move(NewPresenter));
}

std::int64_t MessageDialogNanoseconds() { return DialogNanoseconds.load(std::memory_order_relaxed); }

std::string FillParams(const std::string& Text, const std::vector<std::string>& Args) {
  return Substitute(Text, [&](const std::string& Source, std::size_t At) -> TPlaceholder {
    std::size_t End = At + 1;
    while (End < Source.size() && std::isdigit(static_cast<unsigned char>(Source[End]))) ++End;
    std::size_t Number = 0;
    // A leading 0, a number too long to read or one without an argument is no placeholder.
    if (End == At + 1 || Source[At + 1] == '0' ||
        std::from_chars(&Source[At + 1], Source.data() + End, Number).ec != std::errc{} || Number > Args.size())
      return {};
    // Number is at least 1 here, because a digit follows and the first digit is not 0.
    return {End - At, &Args[Number - 1]};
  });
}

std::string ReplaceParam(const std::string& Text, const std::vector<std::string>& Args) {
  std::string Result = Text;
  // One pass per argument. With Args {"%2", "x"}, "%1" becomes "'%2'" in pass 1 and "''x''" in
  // pass 2.
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string Placeholder = "%" + std::to_string(i + 1);
    const std::string Quoted = "'" + Args[i] + "'";
    Result = Substitute(Result, [&](const std::string& Source, std::size_t At) -> TPlaceholder {
      // A prefix match: pass 1 also hits the start of "%10", giving the first argument followed by
      // "0".
      if (Source.compare(At, Placeholder.size(), Placeholder) != 0) return {};
      return {Placeholder.size(), &Quoted};
    });
  }
  return Result;
}

std::string ErrorCodeToStr(int ErrorCode) {
  // The cast shows a negative code as its unsigned value; with a 32-bit int, -1 appears as
  // 4294967295.
  return "Error Code " + std::to_string(static_cast<unsigned>(ErrorCode)) + " - " + os::ErrorText(ErrorCode);
}

std::string ErrorCodeToStr(const os::TOsStatus& Failure) {
  std::string Text = ErrorCodeToStr(Failure.Error());
  // Call() is used as a C string, and an empty one adds no parentheses.
  if (*Failure.Call()) Text += std::string(" (") + Failure.Call() + ")";
  return Text;
}

void ReportMessage(TMessageLevel Level, const std::string& Text, const std::vector<std::string>& Args) {
  // The log gets the quoted, substituted text; the presenter gets the raw text and arguments to
  // lay out itself.
  LogAdd(ReplaceParam(Text, Args), Level);
  Present(Level, Text, Args, DlgButtonSet({dbOK}), false);
}

void Information(const std::string& Text) { ReportMessage(mlInformation, Text); }

void Warning(const std::string& Text, const std::vector<std::string>& Args) { ReportMessage(mlWarning, Text, Args); }

void ErrorMessage(const std::string& Text, const std::vector<std::string>& Args) { ReportMessage(mlError, Text, Args); }

void ReportOSError(int ErrorCode) {
  if (ErrorCode != 0) ErrorMessage(ErrorCodeToStr(ErrorCode));
}

TDlgButton Confirmation(const std::string& Text, TDlgButtons Buttons) {
  return Offered(Present(mlConfirmation, Text, {}, Buttons, false), Buttons);
}

TDlgButton ConfirmDestruction(const std::string& Text, const std::vector<std::string>& Args, TDlgButtons Buttons) {
  TMessageRequest Request{mlConfirmation, Text, Args, Buttons, false};
  Request.Destructive = true;
  return Offered(Present(Request), Buttons);
}

bool ErrorRetry(const std::string& Text) {
  LogAdd(Text, mlError);
  // Any answer but Retry means giving up, including the dbCancel given when no presenter is
  // installed.
  return Present(mlError, Text, {}, DlgButtonSet({dbRetry, dbIgnore}), true) == dbRetry;
}

void IOErrorMessage(const std::string& FileName, const std::string& ErrorText) {
  LogAdd(ErrorText + ": " + FileName, mlError);
  // The file name goes in as an argument rather than into the text, so a '%' in the name is never
  // read as a placeholder.
  Present(mlError, ErrorText + "\n%1", {FileName}, DlgButtonSet({dbOK}), false);
}

void ReportIOError(const std::string& FileName, int ErrorCode) { IOErrorMessage(FileName, ErrorCodeToStr(ErrorCode)); }

void ReportIOError(const std::string& FileName, const os::TOsStatus& Failure) {
  IOErrorMessage(FileName, ErrorCodeToStr(Failure));
}

bool IOErrorMessageRetry(const std::string& FileName, const std::string& ErrorText) {
  LogAdd(ErrorText + ": " + FileName, mlError);
  return Present(mlError, ErrorText + "\n%1", {FileName}, DlgButtonSet({dbRetry, dbIgnore}), true) == dbRetry;
}

bool IOErrorRetry(const std::string& FileName, int ErrorCode) {
  return IOErrorMessageRetry(FileName, ErrorCodeToStr(ErrorCode));
}

bool IOErrorRetry(const std::string& FileName, const os::TOsStatus& Failure) {
  return IOErrorMessageRetry(FileName, ErrorCodeToStr(Failure));
}

void ReportException(const std::exception& E, const std::string& ClassName) noexcept {
  // Building the text allocates and may throw. The catch keeps the noexcept promise, whose breach
  // would end the program through std::terminate.
  try {
    std::string Text = E.what();
    if (!ClassName.empty()) Text = ReplaceParam(Text + " in class %1", {ClassName});
    LogAdd(Text, mlFatalError);
  } catch (...) {
    // Reporting must never add a failure of its own to the one it reports.
  }
}
