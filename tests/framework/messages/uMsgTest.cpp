#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/messages/uMsg.h"

namespace {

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
  for (const auto& Case : Cases) EXPECT_EQ(ReplaceParam(Case.Text, Case.Args), Case.Expected) << Case.Name;
}

TEST(Msg, ErrorCodeToStr) {
  EXPECT_EQ(ErrorCodeToStr(ENOENT), "Error Code 2 - No such file or directory");
  // A code without a system text keeps an empty tail; the code reads unsigned.
  EXPECT_EQ(ErrorCodeToStr(-1), "Error Code 4294967295 - ");
}

TEST(Msg, IOErrorRetry) {
  const struct {
    const char* Name;
    std::vector<TDlgButton> Answers;
    bool Expected;
  } Cases[] = {{"Retry", {dbRetry}, true}, {"Ignore", {dbIgnore}, false}, {"Unanswered", {}, false}};
  for (const auto& Case : Cases) {
    TScriptedAnswers Script(dbCancel);
    Script.Answers.assign(Case.Answers.begin(), Case.Answers.end());
    EXPECT_EQ(IOErrorRetry("/tmp/a.txt", ENOENT), Case.Expected) << Case.Name;
    ASSERT_EQ(Script.Requests.size(), 1u) << Case.Name;
    const TMessageRequest& Request = Script.Requests[0];
    EXPECT_EQ(Request.Level, mlError);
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

TEST(Msg, MessageLevelStr) {
  const std::vector<std::string> Expected = {"Confirmation", "Debug",       "Information", "Warning",
                                             "Error",        "Fatal Error", "None"};
  for (int Level = mlConfirmation; Level <= mlNone; ++Level)
    EXPECT_EQ(MessageLevelStr(TMessageLevel(Level)), Expected[std::size_t(Level)]);
}

}  // namespace
