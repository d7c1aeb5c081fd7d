/*
 * Tests the message routines: filling placeholders in message texts, turning error codes into
 * text, and the dialogs that pass a TMessageRequest to the current presenter and log what they
 * show. ReplaceParam wraps each argument in single quotes, while FillParams inserts it as it
 * stands and never rescans what it inserted. Most dialog tests install a TScriptedAnswers, which
 * supplies answers, records each request in Requests and lists the shown texts through Texts(). A
 * TCapturedLog gathers log lines as a level letter, a tab and the text. SetMessagePresenter
 * returns the previous presenter, and tests that replace it put it back.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "framework/messages/uLogger.h"
#include "framework/messages/uMsg.h"
#include "platform/uOsClock.h"

namespace {

// Arguments are numbered from 1, and an argument replaces every occurrence of its placeholder. The
// last case shows that each argument is applied in turn to the whole current text: "%1" becomes
// "'%2'", and then %2, now inside the inserted text, becomes "'b'", which gives "''b''". The
// previous case shows that the inserted "%1" is not replaced again for the same placeholder.
TEST(Msg, ReplaceParam) {
  const struct {
    const char* Name;
    std::string Text;
    std::vector<std::string> Args;
    std::string Expected;
  } Cases[] = {
      {"TwoArguments", "File %1 has %2 bytes", {"a.txt", "12"}, "File 'a.txt' has '12' bytes"},
      {"NoPlaceholders", "Nothing to fill", {"a"}, "Nothing to fill"},
      {"NoArguments", "File %1", {}, "File %1"},
      {"PlaceholderWithoutArgument", "%1 and %3", {"a", "b"}, "'a' and %3"},
      {"EveryOccurrence", "%1-%1", {"x"}, "'x'-'x'"},
      {"InsertedTextNotRescannedForSamePlaceholder", "%1", {"%1"}, "'%1'"},
      {"LaterPlaceholderReplacedInInsertedText", "%1", {"%2", "b"}, "''b''"},
  };
  // The case name is streamed into the failure message so that a failed row can be identified.
  for (const auto& Case : Cases) EXPECT_EQ(ReplaceParam(Case.Text, Case.Args), Case.Expected) << Case.Name;
}

// A placeholder is read as a whole number, so %10 selects the tenth argument rather than %1
// followed by a 0. Inserted text is never scanned again, so "%2 %1" with {"a", "%1"} gives "%1 a".
// A %0, a %01, a lone % and a number too long to read all stay as written.
TEST(Msg, FillParams) {
  // Ten arguments give %10 an argument of its own, separate from %1.
  const std::vector<std::string> Ten = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10"};
  const struct {
    const char* Name;
    std::string Text;
    std::vector<std::string> Args;
    std::string Expected;
  } Cases[] = {
      {"AsTheyStand", "File %1 has %2 bytes", {"a.txt", "12"}, "File a.txt has 12 bytes"},
      {"EveryOccurrence", "%1-%1", {"x"}, "x-x"},
      {"TenthIsNotFirstAndZero", "%10 %1 %2", Ten, "a10 a1 a2"},
      {"TwoDigitsWithoutArgument", "%10 %1", {"a"}, "%10 a"},
      {"MissingArgument", "%1 and %3", {"a", "b"}, "a and %3"},
      {"ArgumentHoldingLaterPlaceholder", "%1 %2", {"%2", "b"}, "%2 b"},
      {"ArgumentHoldingEarlierPlaceholder", "%2 %1", {"a", "%1"}, "%1 a"},
      {"PercentSignsThatAreNoPlaceholders", "100% %0 %01 %", {"a"}, "100% %0 %01 %"},
      {"NumberTooLongToRead", "%99999999999999999999999", {"a"}, "%99999999999999999999999"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(FillParams(Case.Text, Case.Args), Case.Expected) << Case.Name;
}

TEST(Msg, ErrorCodeToStr) {
  // The text has the form "Error Code <n> - <system text>".
  EXPECT_EQ(ErrorCodeToStr(ENOENT), "Error Code 2 - No such file or directory");
  // A code without a system text keeps an empty tail; the code reads unsigned.
  EXPECT_EQ(ErrorCodeToStr(-1), "Error Code 4294967295 - ");
  // A failed call adds its name behind the same text; a success adds none.
  EXPECT_EQ(ErrorCodeToStr(os::TOsStatus(os::TOsError{ENOSPC, "pwrite"})),
            "Error Code 28 - No space left on device (pwrite)");
  // A TOsResult that holds an error is reported in the same way as a TOsStatus that holds one.
  EXPECT_EQ(ErrorCodeToStr(os::TOsResult<int>(os::TOsError{ENOENT, "open"})),
            "Error Code 2 - No such file or directory (open)");
  EXPECT_EQ(ErrorCodeToStr(os::TOsStatus()), ErrorCodeToStr(0));
}

// IOErrorRetry asks a single error-level question with Retry and Ignore. It returns true only for
// Retry, so Ignore and an unanswered question both give false.
TEST(Msg, IOErrorRetry) {
  const struct {
    const char* Name;
    std::vector<TDlgButton> Answers;
    bool Expected;
  } Cases[] = {{"Retry", {dbRetry}, true}, {"Ignore", {dbIgnore}, false}, {"Unanswered", {}, false}};
  for (const auto& Case : Cases) {
    // A new script for each case keeps Requests limited to this case's one request.
    TScriptedAnswers Script(dbCancel);
    Script.Answers.assign(Case.Answers.begin(), Case.Answers.end());
    EXPECT_EQ(IOErrorRetry("/tmp/a.txt", ENOENT), Case.Expected) << Case.Name;
    ASSERT_EQ(Script.Requests.size(), 1u) << Case.Name;
    const TMessageRequest& Request = Script.Requests[0];
    EXPECT_EQ(Request.Level, mlError);
    // The path is not pasted into the question text. It travels in Args, and the text refers to it
    // as %1.
    EXPECT_EQ(Request.Text, "Error Code 2 - No such file or directory\n%1");
    EXPECT_EQ(Request.Args, std::vector<std::string>{"/tmp/a.txt"});
    EXPECT_EQ(Request.Buttons, DlgButtonSet({dbRetry, dbIgnore}));
    EXPECT_TRUE(Request.RetryQuestion);
  }
  // Without any presenter nobody answers.
  const TMessagePresenter Previous = SetMessagePresenter(nullptr);
  EXPECT_FALSE(IOErrorRetry("/tmp/a.txt", ENOENT));
  SetMessagePresenter(Previous);
}

// The presenter holds each message for at least Hold nanoseconds of the monotonic clock.
TEST(Msg, MessageDialogNanosecondsCountsOnlyTheTimeInsideThePresenter) {
  // 2000000 ns is 2 ms for each message.
  constexpr std::int64_t Hold = 2000000;
  int Shown = 0;
  // The presenter busy-waits on the monotonic counter until Hold has passed, counts each call, and
  // answers dbRetry so that both retry routines return true.
  const TMessagePresenter Previous = SetMessagePresenter([&](const TMessageRequest&) {
    ++Shown;
    for (const std::int64_t Start = os::MonotonicCounter(); os::MonotonicCounter() - Start < Hold;) {
    }
    return dbRetry;
  });
  // MessageDialogNanoseconds is a running total, so the test measures the difference from this
  // starting value.
  const std::int64_t Before = MessageDialogNanoseconds();
  const std::int64_t Start = os::MonotonicCounter();
  ErrorMessage("shown");
  EXPECT_TRUE(IOErrorRetry("/tmp/a.txt", ENOENT));
  EXPECT_TRUE(ErrorRetry("again?"));
  Confirmation("sure?", DlgButtonSet({dbYes, dbNo}));
  const std::int64_t Outside = os::MonotonicCounter() - Start;
  const std::int64_t Inside = MessageDialogNanoseconds() - Before;
  // Each of the four routines shows exactly one message.
  EXPECT_EQ(Shown, 4);
  // The four messages take at least 4 × 2 ms = 8 ms inside the presenter. That time cannot exceed
  // the wall time measured around the calls.
  EXPECT_GE(Inside, 4 * Hold);
  EXPECT_LE(Inside, Outside);
  // Without a presenter nothing is shown and no time is counted.
  SetMessagePresenter(nullptr);
  ErrorMessage("not shown");
  // The total is unchanged, so nothing was counted while no presenter was installed.
  EXPECT_EQ(MessageDialogNanoseconds() - Before, Inside);
  SetMessagePresenter(Previous);
}

TEST(Msg, MessageLevelStr) {
  const std::vector<std::string> Expected = {"Confirmation", "Debug",       "Information", "Warning",
                                             "Error",        "Fatal Error", "None"};
  // The levels run in order from mlConfirmation to mlNone, and mlConfirmation converts to 0,
  // because each level is used directly as an index into the seven names.
  for (int Level = mlConfirmation; Level <= mlNone; ++Level)
    EXPECT_EQ(MessageLevelStr(TMessageLevel(Level)), Expected[std::size_t(Level)]);
}

// A question that destroys data is asked as one, so the dialog keeps on Enter and reuses no answer.
TEST(Msg, ConfirmationAnswersOnlyWithAnOfferedButtonAndIsNotLogged) {
  const TDlgButtons YesNo = DlgButtonSet({dbYes, dbNo});
  const struct {
    const char* Name;
    std::vector<TDlgButton> Answers;
    TDlgButton Expected;
  } Cases[] = {
      {"Yes", {dbYes}, dbYes}, {"No", {dbNo}, dbNo}, {"Closed", {}, dbCancel}, {"NotOffered", {dbOK}, dbCancel}};
  // One log capture spans every case, so the check at the end proves that no confirmation of
  // either kind wrote a log line.
  TCapturedLog Log;
  // Each case runs once through Confirmation and once through ConfirmDestruction. The second takes
  // its arguments separately from the text.
  for (const bool Destructive : {false, true})
    for (const auto& Case : Cases) {
      TScriptedAnswers Script(dbCancel);
      Script.Answers.assign(Case.Answers.begin(), Case.Answers.end());
      // An answer that is not among the offered buttons, such as dbOK, is treated like a closed
      // dialog and gives dbCancel.
      EXPECT_EQ(Destructive ? ConfirmDestruction("Delete %1?", {"a.txt"}, YesNo) : Confirmation("Reload %1?", YesNo),
                Case.Expected)
          << Case.Name;
      ASSERT_EQ(Script.Requests.size(), 1u);
      EXPECT_EQ(Script.Requests[0].Level, mlConfirmation);
      EXPECT_EQ(Script.Requests[0].Buttons, YesNo);
      // The two routines send the same level and buttons. Only the Destructive flag tells their
      // requests apart.
      EXPECT_EQ(Script.Requests[0].Destructive, Destructive) << Case.Name;
    }
  EXPECT_TRUE(Log.Entries().empty());
}

// The log joins a path after the text with ": ". The shown message instead puts the quoted path on
// a new line. ReportOSError(0) neither logs nor shows anything. ReportException logs at the F
// level with the class name added.
TEST(Msg, RoutinesLogWhatTheyShow) {
  TCapturedLog Log;
  TScriptedAnswers Script;
  Information("Done.");
  ReportOSError(0);
  ReportOSError(ENOENT);
  ReportIOError("/x/a.txt", EACCES);
  ReportException(std::runtime_error("Out of range"), "TDImage");
  EXPECT_EQ(Log.Entries(), (std::vector<std::string>{"I\tDone.", "E\tError Code 2 - No such file or directory",
                                                     "E\tError Code 13 - Permission denied: /x/a.txt",
                                                     "F\tOut of range in class 'TDImage'"}));
  // Code 0 shows nothing, and an exception is only logged.
  EXPECT_EQ(Script.Texts(), (std::vector<std::string>{"Done.", "Error Code 2 - No such file or directory",
                                                      "Error Code 13 - Permission denied\n'/x/a.txt'"}));
}

// The report of a failed call names it, in the log and in the question.
TEST(Msg, IOErrorRetryNamesTheFailedCall) {
  // The script answers dbIgnore, so the retry question returns false.
  TScriptedAnswers Script(dbIgnore);
  TCapturedLog Log;
  EXPECT_FALSE(IOErrorRetry("/tmp/a.txt", os::TOsStatus(os::TOsError{EACCES, "open"})));
  ASSERT_EQ(Script.Requests.size(), 1u);
  // The failed call's name appears in parentheses straight after the system text and before the
  // line that holds the path.
  EXPECT_EQ(Script.Requests[0].Text, "Error Code 13 - Permission denied (open)\n%1");
  ReportIOError("/tmp/b.txt", os::TOsStatus(os::TOsError{EIO, "fsync"}));
  EXPECT_EQ(Log.Entries(), (std::vector<std::string>{"E\tError Code 13 - Permission denied (open): /tmp/a.txt",
                                                     "E\tError Code 5 - Input/output error (fsync): /tmp/b.txt"}));
}

}  // namespace
