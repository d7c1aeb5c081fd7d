// The locale items as the formatters take them: the grouping translation and the time
// separator are pure; the rest is read under "C", which is the same everywhere.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "platform/uOsLocale.h"

namespace {

// Each row pairs a grouping string, a byte per group size with CHAR_MAX ending the grouping as in
// localeconv, with the semicolon-separated text GroupingText must return; Name only labels the
// generated test.
struct TGroupingCase {
  const char* Name;
  const char* Grouping;
  const char* Text;
};

class GroupingTextTest : public ::testing::TestWithParam<TGroupingCase> {};

// Grouping is passed on unchanged, so the NullIsNoGrouping row hands GroupingText a null pointer.
TEST_P(GroupingTextTest, Text) { EXPECT_EQ(os::GroupingText(GetParam().Grouping), GetParam().Text); }

// Traced rows: "\3\2" becomes "3;2;0", where the trailing 0 says the last size repeats; "\3\x7f"
// becomes "3" with no 0, so grouping stops after one group; a 0xff size byte stops the grouping
// the same way.
const TGroupingCase GroupingCases[] = {
    {"EmptyIsNoGrouping", "", "0"},
    {"NullIsNoGrouping", nullptr, "0"},
    {"CharMaxFirstIsNoGrouping", "\x7f", "0"},
    {"ThreeRepeated", "\3", "3;0"},
    // glibc's en_US writes "\3\3"; the repeated last size is written once, so the
    // second number is not mistaken for a fraction group.
    {"ThreeThreeRepeated", "\3\3", "3;0"},
    {"IndianThreeThenTwo", "\3\2", "3;2;0"},
    {"IndianWithRepeatedTwo", "\3\2\2", "3;2;0"},
    {"ThreeOnceOnly", "\3\x7f", "3"},
    {"ThreeTwoThenStop", "\3\2\x7f", "3;2"},
    {"NegativeSizeStops", "\3\xff", "3"},
};

// The lambda turns each row's Name into the test name, so names must be unique and usable as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Os, GroupingTextTest, ::testing::ValuesIn(GroupingCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Found is what TimeSeparatorOf must return; Separator is what its out parameter must hold
// afterwards, including the rows where nothing is found.
struct TTimeSeparatorCase {
  const char* Name;
  const char* Format;
  bool Found;
  const char* Separator;
};

class TimeSeparatorTest : public ::testing::TestWithParam<TTimeSeparatorCase> {
 protected:
  // The current locale's name is copied into a string because setlocale may overwrite the text it
  // returned on its next call; switching to "C" makes %r and the other composite formats expand
  // the same way everywhere.
  void SetUp() override {
    const char* Current = std::setlocale(LC_ALL, nullptr);
    Saved = Current ? Current : "C";
    std::setlocale(LC_ALL, "C");
  }
  void TearDown() override { std::setlocale(LC_ALL, Saved.c_str()); }
  std::string Saved;
};

TEST_P(TimeSeparatorTest, Separator) {
  // "stale" seeds the out parameter, so the rows with Found false prove the function clears it to
  // "" instead of leaving the old text.
  std::string Separator = "stale";
  EXPECT_EQ(os::TimeSeparatorOf(GetParam().Format, Separator), GetParam().Found);
  EXPECT_EQ(Separator, GetParam().Separator);
}

// The separator is the literal text between the hour field and the next field: "%H Uhr %M" gives "
// Uhr ", "%H%%%M" gives "%" because %% is a literal percent, and modifiers such as %O and flags
// such as %- are stepped over.
const TTimeSeparatorCase TimeSeparatorCases[] = {
    {"Colon", "%H:%M:%S", true, ":"},
    {"FinnishDot", "%H.%M.%S", true, "."},
    {"CompositeT", "%T", true, ":"},
    {"CompositeR", "%R", true, ":"},
    // %r in "C" is "%I:%M:%S %p".
    {"CompositeTwelveHour", "%r", true, ":"},
    {"TwelveHourAfterAmPm", "%p %I:%M:%S", true, ":"},
    {"Modifiers", "%OH:%OM:%OS", true, ":"},
    {"Flags", "%-H.%M", true, "."},
    {"Letter", "%Hh%Mm", true, "h"},
    {"Words", "%H Uhr %M", true, " Uhr "},
    {"PercentLiteral", "%H%%%M", true, "%"},
    {"HourWithoutNextField", "%H Uhr", false, ""},
    {"FieldsTogether", "%H%M", false, ""},
    {"NoHour", "%M:%S", false, ""},
    {"Empty", "", false, ""},
    {"TrailingPercent", "%H:%", false, ""},
};

INSTANTIATE_TEST_SUITE_P(Os, TimeSeparatorTest, ::testing::ValuesIn(TimeSeparatorCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The derived fixture reuses the save, switch to "C" and restore steps, so every item below is
// read under "C".
class CLocaleTest : public TimeSeparatorTest {};

// liGrouping's "0" matches what GroupingText gives for an empty grouping in the EmptyIsNoGrouping
// row.
TEST_F(CLocaleTest, Items) {
  const struct {
    os::TLocaleItem Item;
    const char* Text;
  } Cases[] = {
      {os::liDecimalSeparator, "."}, {os::liThousandSeparator, ""}, {os::liGrouping, "0"},
      {os::liNegativeMode, "1"},     {os::liLeadingZero, "1"},      {os::liListSeparator, ";"},
      {os::liTimeSeparator, ":"},
  };
  for (const auto& Case : Cases) {
    const os::TOsResult<std::string> Text = os::LocaleItem(Case.Item);
    EXPECT_TRUE(Text) << int(Case.Item);
    EXPECT_EQ(Text.Value(), Case.Text) << int(Case.Item);
  }
  // "C" has no negative sign of its own: the caller's default applies.
  const os::TOsResult<std::string> Sign = os::LocaleItem(os::liNegativeSign);
  // A missing item fails with ENODATA, yet Value still yields "", so a caller can fall back to its
  // own sign without reading garbage.
  EXPECT_FALSE(Sign);
  EXPECT_EQ(Sign.Error(), ENODATA);
  EXPECT_EQ(Sign.Value(), "");
}

TEST_F(CLocaleTest, DateTimeFormats) {
  os::TCivilDateTime Value;
  Value.Year = 2026;
  Value.Month = 3;
  Value.Day = 7;
  Value.Hour = 8;
  Value.Minute = 5;
  Value.Second = 9;
  // Under "C" the short date is month/day/two-digit year, so 2026-03-07 becomes "03/07/26"; date
  // and time follow the %c layout, which pads a one-digit day with a space.
  EXPECT_EQ(os::FormatLocaleDateTime(Value, os::ldShortDate).Value(), "03/07/26");
  EXPECT_EQ(os::FormatLocaleDateTime(Value, os::ldLongTime).Value(), "08:05:09");
  EXPECT_EQ(os::FormatLocaleDateTime(Value, os::ldDateAndTime).Value(), "Sat Mar  7 08:05:09 2026");
  // Year 1 still formats, unpadded, and its weekday is worked out for it.
  Value.Year = 1;
  Value.Month = 1;
  Value.Day = 1;
  EXPECT_EQ(os::FormatLocaleDateTime(Value, os::ldDateAndTime).Value(), "Mon Jan  1 08:05:09 1");
}

// Each row breaks one field: February 30 does not exist, years 0 and 10000 are refused while year
// 1 formats above, and hour 24 is past the last hour; every row must fail with EINVAL and an empty
// Value.
TEST_F(CLocaleTest, InvalidFieldsFail) {
  const struct {
    int Year, Month, Day, Hour;
    os::TLocaleDateTimeFormat Format;
  } Cases[] = {{2026, 2, 30, 0, os::ldShortDate},
               {0, 2, 1, 0, os::ldShortDate},
               {10000, 2, 1, 0, os::ldShortDate},
               {2026, 2, 1, 24, os::ldLongTime}};
  for (const auto& Case : Cases) {
    os::TCivilDateTime Value;
    Value.Year = Case.Year;
    Value.Month = Case.Month;
    Value.Day = Case.Day;
    Value.Hour = Case.Hour;
    const os::TOsResult<std::string> Text = os::FormatLocaleDateTime(Value, Case.Format);
    EXPECT_FALSE(Text) << Case.Year << "-" << Case.Month << "-" << Case.Day << " " << Case.Hour;
    EXPECT_EQ(Text.Error(), EINVAL);
    EXPECT_EQ(Text.Value(), "");
  }
}

// The environment of one case: the locale variables and LANGUAGE, unset when empty.
struct TLanguageCase {
  // An empty string leaves the variable unset; Expected is the whole list, and its first entry is
  // what SystemLanguageName must return.
  const char* Name;
  const char* LcAll;
  const char* LcMessages;
  const char* Lang;
  const char* Language;
  std::vector<std::string> Expected;
};

void PrintTo(const TLanguageCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SystemLanguages : public ::testing::TestWithParam<TLanguageCase> {
 protected:
  TScopedEnvironment Environment;
};

// All four variables are set on every row, so no value from the outer environment affects the
// result.
TEST_P(SystemLanguages, LanguageListFirstThenTheMessagesLocale) {
  const TLanguageCase& Case = GetParam();
  Environment.Set("LC_ALL", Case.LcAll);
  Environment.Set("LC_MESSAGES", Case.LcMessages);
  Environment.Set("LANG", Case.Lang);
  Environment.Set("LANGUAGE", Case.Language);
  EXPECT_EQ(os::SystemLanguageNames(), Case.Expected);
  EXPECT_EQ(os::SystemLanguageName(), Case.Expected.front());
}

// In LanguageListComesFirst, "fr_CA:de::sv" gives French, German and Swedish, skipping the empty
// entry, and LANG's English comes last; the last two rows show LANGUAGE is ignored when the locale
// is C or not set at all.
INSTANTIATE_TEST_SUITE_P(
    Environments, SystemLanguages,
    ::testing::Values(TLanguageCase{"NothingSetIsEnglish", "", "", "", "", {"English"}},
                      TLanguageCase{"LangAlone", "", "", "de_DE.UTF-8", "", {"German"}},
                      TLanguageCase{"MessagesBeforeLang", "", "fr_FR.UTF-8", "de_DE.UTF-8", "", {"French"}},
                      TLanguageCase{"AllBeforeMessages", "it_IT.UTF-8", "fr_FR.UTF-8", "", "", {"Italian"}},
                      TLanguageCase{"LanguageListComesFirst",
                                    "",
                                    "",
                                    "en_US.UTF-8",
                                    "fr_CA:de::sv",
                                    {"French", "German", "Swedish", "English"}},
                      TLanguageCase{"LanguageListIgnoredUnderC", "", "", "C.UTF-8", "de", {"English"}},
                      TLanguageCase{"LanguageListIgnoredWithoutLocale", "", "", "", "de", {"English"}}),
    [](const testing::TestParamInfo<TLanguageCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
