// The message list: line layout with the locale's numbers, and its text forms.
#include <gtest/gtest.h>

#include "NumbersTestSupport.h"
#include "framework/numbers/uParserMsg.h"

namespace {

TEST(ParserMessages, LinesAndTextForms) {
  TNumberLocale Saved = NumberLocale;
  NumberLocale.ThousandSeparator = ".";
  NumberLocale.IntegerGroup = 3;
  TParserMessages Messages;
  Messages.Add(0, 0, 0, 3, "Undeclared identifier 'abc'", mlError);
  Messages.Add(0, 1233, 9, 9, "Compilation terminated; too many errors", mlFatalError);
  const std::string First = "[Error] (1, 1..4): Undeclared identifier 'abc'";
  const std::string Second = "[Fatal Error] (1.234, 10..10): Compilation terminated; too many errors";
  EXPECT_EQ(Messages.AsText(), First + "\r\n" + Second);
  // The stale "old" entry must be gone afterwards, so ToStrings replaces the list rather than
  // appending to it.
  std::vector<std::string> Lines = {"old"};
  Messages.ToStrings(Lines);
  EXPECT_EQ(Lines, (std::vector<std::string>{First, Second}));
  Messages.Clear();
  EXPECT_EQ(Messages.Count(), 0);
  EXPECT_EQ(Messages.AsText(), "");
  NumberLocale = Saved;
}

}  // namespace
