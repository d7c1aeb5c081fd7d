// Value input: bounds, defaults and the conversion error of the number
// readers, durations, and dates and times in every layout.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NumbersTestSupport.h"
#include "TestSupport.h"
#include "framework/numbers/uInputFormat.h"

namespace {

// Equals 2^30. It is the upper bound in the expected out-of-range text, and it is also what the
// word "Max" reads as further down.
constexpr std::uint32_t MaxBuffer = 1073741824;

// ParseInteger takes the text, the locale flag, the minimum, the default, the maximum and the
// denominator, with the message list last. Blank text returns the default without any message,
// whether or not a list is given.
TEST(ParseInteger, EmptyTextGivesTheDefault) {
  TTestLocale Locale;
  TParserMessages Messages;
  EXPECT_EQ(ParseInteger("", true, 1, 32768, MaxBuffer, 1, &Messages), 32768u);
  EXPECT_EQ(ParseInteger(" ", true, 1, 32768, MaxBuffer, 1, nullptr), 32768u);
  EXPECT_EQ(Messages.Count(), 0);
}

// A value below the minimum is clamped to it. With a list, the error is recorded and the clamped
// value is returned; without one, the same text is raised as EConvertError. The position points
// just past the one-character text.
TEST(ParseInteger, OutOfRangeIsRecordedOrRaised) {
  TTestLocale Locale;
  const char* Line = "[Error] (1, 2..2): Value 0 out of range 1..1073741824";
  TParserMessages Messages;
  EXPECT_EQ(ParseInteger("0", true, 1, 32768, MaxBuffer, 1, &Messages), 1u);
  EXPECT_EQ(Messages.AsText(), Line);
  try {
    ParseInteger("0", true, 1, 32768, MaxBuffer, 1, nullptr);
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& Error) {
    EXPECT_STREQ(Error.what(), Line);
  }
}

// Every parser message ends up in what(), one per line, joined by CR LF in the order the messages
// were found.
TEST(ParseInteger, ConversionErrorCarriesEveryLine) {
  TTestLocale Locale;
  try {
    ParseInteger("abc+", true, 1, 32768, MaxBuffer, 1, nullptr);
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& Error) {
    EXPECT_STREQ(Error.what(),
                 "[Error] (1, 1..4): Undeclared identifier 'abc'\r\n"
                 "[Error] (1, 5..5): Expression expected but '' found");
  }
}

// A typed file size as the window and torvane-cli read it, with the value it
// gives or the message it raises (and records, in the list form).
struct TSizeCase {
  const char* Text;
  // These are the decimal and grouping separators that TTestLocale installs for this case.
  const char* Decimal;
  const char* Grouping;
  // Both forms return this value even when a message is also produced: the reader gives what it
  // parsed before the unread text.
  std::int64_t Value;
  // The '%' here is replaced by the unread-text message before comparing.
  const char* Message;  // empty: none
};

// A formula stops at the first thing it cannot continue with, and the rest is reported as unread.
// For example, "2^3^2" reads 2^3 = 8 and stops at the second caret, while "(2^3)^2" gives 64. The
// words min and max give the reader's own bounds (0 and INT64_MAX here), so "min(1;2)" reads 0 and
// leaves the bracket unread.
TEST(ParseInt64, TextAfterAFormulaIsAnError) {
  const char* Unread = "Line too long, unused chars";
  const TSizeCase Cases[] = {
      {"1k", ".", ",", 1, "[Error] (1, 2..3): %"},
      {"5 MiB", ".", ",", 5, "[Error] (1, 3..6): %"},
      {"5MiB", ".", ",", 5, "[Error] (1, 2..5): %"},
      {"2^3^2", ".", ",", 8, "[Error] (1, 4..5): %"},
      {"2**3**2", ".", ",", 8, "[Error] (1, 5..7): %"},
      {"min(1;2)", ".", ",", 0, "[Error] (1, 4..5): %"},
      {"32 768", ".", ",", 32, "[Error] (1, 4..7): %"},
      {"1 2", ".", ",", 1, "[Error] (1, 3..4): %"},
      {"", ".", ",", 0, ""},
      {" 2 ^ 40 ", ".", ",", 1099511627776, ""},
      {"(2^3)^2", ".", ",", 64, ""},
      {"32 * 1024", ".", ",", 32768, ""},
      {"Avg(1; 2; 3) * 1024", ".", ",", 2048, ""},
      {"2*Max(1;5;3)", ".", ",", 10, ""},
      {"7 mod 3", ".", ",", 1, ""},
      {"0x10 + $10", ".", ",", 32, ""},
      {"1e3", ".", ",", 1000, ""},
      {"min", ".", ",", 0, ""},
      {"MAX", ".", ",", INT64_MAX, ""},
      {"32,768", ".", ",", 32768, ""},
      {"32.768", ",", ".", 32768, ""},
      {"32 768", ",", "\xC2\xA0", 32768, ""},
      {"32 768", ",", "\xE2\x80\xAF", 32768, ""},
  };
  for (const TSizeCase& Case : Cases) {
    // Each case installs its own separators. So "32 768" reads as 32 under comma grouping but as
    // 32768 under the grouping separators of the last two cases.
    TTestLocale Locale(Case.Decimal, Case.Grouping);
    std::string Message = Case.Message;
    if (const std::size_t At = Message.find('%'); At != std::string::npos) Message.replace(At, 1, Unread);
    TParserMessages Messages;
    // The list form does not throw. It returns the parsed value and leaves the message in the
    // list.
    EXPECT_EQ(ParseInt64(Case.Text, true, &Messages, 0, 0, INT64_MAX, 1), Case.Value) << Case.Text;
    EXPECT_EQ(Messages.AsText(), Message) << Case.Text;
    // Without a list, the reader either returns, which is allowed only when no message is
    // expected, or throws with exactly the expected text.
    try {
      EXPECT_EQ(ParseInt64(Case.Text, true, nullptr, 0, 0, INT64_MAX, 1), Case.Value) << Case.Text;
      EXPECT_EQ(Message, "") << Case.Text << ": no conversion error";
    } catch (const EConvertError& Error) {
      EXPECT_EQ(Error.what(), Message) << Case.Text;
    }
  }
}

// Buffer sizes take no unit suffix: "32 KiB" raises, while the same size written as a product is
// accepted.
TEST(ParseInteger, BufferSizeWithAUnitIsRaised) {
  TTestLocale Locale;
  EXPECT_THROW(ParseInteger("32 KiB", true, 1, 32768, MaxBuffer, 1, nullptr), EConvertError);
  EXPECT_EQ(ParseInteger("32 * 1024", true, 1, 32768, MaxBuffer, 1, nullptr), 32768u);
}

// A size in a unit may have a fraction: 1.5 GiB.
TEST(ParseFloat, FractionalSize) {
  // The locale uses a decimal comma with dot grouping, so the locale flag decides how "1,5" reads.
  TTestLocale Locale(",", ".");
  // This is the largest count of GiB whose bytes still fit in int64: INT64_MAX / 2^30 is about
  // 8.59e9, which is why "1e10" is refused below.
  const long double MaxGiB = static_cast<long double>(INT64_MAX) / (1LL << 30);
  EXPECT_EQ(ParseFloat("1,5", true, nullptr, 0, 0, MaxGiB), 1.5L);
  // With the flag off, the dot is the decimal point whatever the locale.
  EXPECT_EQ(ParseFloat("1.5", false, nullptr, 0, 0, MaxGiB), 1.5L);
  EXPECT_EQ(ParseFloat("3/2", true, nullptr, 0, 0, MaxGiB), 1.5L);
  // A unit after the number is unread text, so it raises even though 1.5 alone fits.
  EXPECT_THROW(ParseFloat("1,5 GiB", true, nullptr, 0, 0, MaxGiB), EConvertError);
  EXPECT_THROW(ParseFloat("1e10", true, nullptr, 0, 0, MaxGiB), EConvertError);
}

// Fractions are rounded half to even after evaluation: "0.5" gives 0, and Avg(1;2;3;4) = 2.5 gives
// 2. ParseInt64 takes the list third, then the minimum, default, maximum and denominator; this
// order is unlike ParseInteger's.
TEST(ParseNumbers, FormulasWordsAndRounding) {
  TTestLocale Locale;
  EXPECT_EQ(ParseInt64("2^40", true, nullptr, 0, 0, INT64_MAX, 1), 1099511627776);
  EXPECT_EQ(ParseInt64("9223372036854775807", true, nullptr, 0, 0, INT64_MAX, 1), INT64_MAX);
  EXPECT_EQ(ParseInt64("max", true, nullptr, 0, 0, INT64_MAX, 1), INT64_MAX);
  EXPECT_EQ(ParseInt64("MIN", true, nullptr, -5, 0, 5, 1), -5);
  EXPECT_EQ(ParseInteger("Max", true, 1, 32768, MaxBuffer, 1, nullptr), MaxBuffer);
  EXPECT_EQ(ParseInteger("32*1024", true, 1, 32768, MaxBuffer, 1, nullptr), 32768u);
  EXPECT_EQ(ParseInteger("Avg(1;2;3)*1024", true, 1, 32768, MaxBuffer, 1, nullptr), 2048u);
  EXPECT_EQ(ParseSignedInteger("-5", true, -10, 0, 10, 1, nullptr), -5);
  EXPECT_EQ(ParseSignedInteger("2.5", true, -10, 0, 10, 1, nullptr), 2) << "ties to even";
  EXPECT_EQ(ParseSignedInteger("3.5", true, -10, 0, 10, 1, nullptr), 4);
  EXPECT_EQ(ParseInt64("0.5", true, nullptr, 0, 0, INT64_MAX, 1), 0);
  EXPECT_EQ(ParseInt64("Avg(1;2;3;4)", true, nullptr, 0, 0, INT64_MAX, 1), 2);
  // 1.5 times the denominator 1000 gives 1500, so fractions of a unit survive as whole counts.
  EXPECT_EQ(ParseInteger("1.5", true, 0, 0, 10000, 1000, nullptr), 1500u) << "read in units of the denominator";
  // -1 is below the minimum 0, and with no list it raises.
  EXPECT_THROW(ParseInt64("-1", true, nullptr, 0, 0, INT64_MAX, 1), EConvertError);
}

// With the flag off, the comma groups digits, so "1,5" reads as 15. With it on, the comma is the
// decimal separator and the dot groups, so "1.000" is 1000. Semicolons still separate Avg
// arguments under a decimal comma.
TEST(ParseNumbers, LocaleFlag) {
  TTestLocale Locale(",", ".");
  EXPECT_EQ(ParseFloat("1,5", false, nullptr, 0, 0, 100), 15) << "off: the comma groups";
  EXPECT_EQ(ParseFloat("1.5", false, nullptr, 0, 0, 100), 1.5L);
  EXPECT_EQ(ParseFloat("1,5", true, nullptr, 0, 0, 100), 1.5L) << "on: the locale's decimal comma";
  EXPECT_EQ(ParseFloat("1.000", true, nullptr, 0, 0, 10000), 1000);
  EXPECT_EQ(ParseFloat("Avg(1; 2)", true, nullptr, 0, 0, 100), 1.5L);
}

// ParseByte takes the default third. 300 clamps to 255, and the error is placed just past the
// text.
TEST(ParseByte, BoundedTo255) {
  TTestLocale Locale;
  TParserMessages Messages;
  EXPECT_EQ(ParseByte("300", true, 7, &Messages), 255);
  EXPECT_EQ(Messages.AsText(), "[Error] (1, 4..4): Value 300 out of range 0..255");
  EXPECT_EQ(ParseByte("", true, 7, nullptr), 7);
}

// ParseDuration returns milliseconds. "1:30" is minutes and seconds, and a plain "90" reads as
// seconds; both give 90000. Its second argument is the minimum, and 86400000 is one day in
// milliseconds.
TEST(ParseDuration, TimeTexts) {
  TTestLocale Locale;
  EXPECT_EQ(ParseDuration("1:30", 0, 5, 86400000, true, nullptr), 90000u);
  EXPECT_EQ(ParseDuration("90", 0, 5, 86400000, true, nullptr), 90000u);
  EXPECT_EQ(ParseDuration("", 0, 5, 86400000, true, nullptr), 0u) << "the default is not used";
  TParserMessages Messages;
  // Blank text reads as 0, is clamped up to the minimum 1000, and the error is recorded.
  EXPECT_EQ(ParseDuration("", 1000, 5, 86400000, true, &Messages), 1000u);
  EXPECT_EQ(Messages.AsText(), "[Error] (1, 1..1): Value 0 out of range 1000..86400000");
  // Unlike the integer readers, a missing list makes the out-of-range case silent rather than
  // raising.
  EXPECT_EQ(ParseDuration("", 1000, 5, 86400000, true, nullptr), 1000u) << "without a list nothing is raised";
}

// This is the serial day number that every matching layout below must produce.
constexpr TDateTime March7th2026 = 46088;

// Dotted, slashed, dashed, colon and run-together forms must all give the same day without a
// warning. Six digits are read year first, as "260307" shows, so "070326" names another day. Blank
// text and runs of five or seven digits give 0, also silently.
TEST(ParseDate, EveryLayout) {
  const std::vector<std::pair<const char*, TDateTime>> Cases = {{"07.03.2026", March7th2026},
                                                                {"3/7/2026", March7th2026},
                                                                {"2026-03-07", March7th2026},
                                                                {"2026:3:7", March7th2026},
                                                                {"260307", March7th2026},
                                                                {"20260307", March7th2026},
                                                                {"070326", 39167},
                                                                {"2026-53-07", March7th2026},
                                                                {" 2026 - 03 - 07", March7th2026},
                                                                {"2024-02-29", 45351},
                                                                {"0001-01-01", -693593},
                                                                {"9999-12-31", 2958465},
                                                                {"", 0},
                                                                {"12345", 0},
                                                                {"1234567", 0}};
  for (const auto& [Text, Date] : Cases) {
    std::vector<std::string> Warnings;
    // The callback only collects messages; any message for these texts fails the case.
    EXPECT_EQ(ParseDate(Text, 0, [&](const std::string& Message, TMessageLevel) { Warnings.push_back(Message); }), Date)
        << Text;
    EXPECT_TRUE(Warnings.empty()) << Text;
  }
}

TEST(ParseDate, InvalidDatesWarn) {
  // Impossible calendar days, years 0 and 10000, and a doubled leading sign all give 0 with
  // exactly one warning-level message quoting the text.
  for (const char* Text : {"2026-02-30", "2100-02-29", "2026-13-01", "10000-01-01", "0-1-1", "--2026-03-07"}) {
    std::vector<std::pair<std::string, TMessageLevel>> Warnings;
    EXPECT_EQ(
        ParseDate(Text, 0,
                  [&](const std::string& Message, TMessageLevel Level) { Warnings.emplace_back(Message, Level); }),
        0)
        << Text;
    ASSERT_EQ(Warnings.size(), 1u) << Text;
    EXPECT_EQ(Warnings[0].first, "Invalid date '" + std::string(Text) + "'.");
    EXPECT_EQ(Warnings[0].second, mlWarning);
  }
  // Without a callback, the message goes to the scripted answers, which record its text.
  TScriptedAnswers Answers;
  EXPECT_EQ(ParseDate("2026-02-30", 0), 0);
  EXPECT_EQ(Answers.Texts(), std::vector<std::string>{"Invalid date '2026-02-30'."});
}

TEST(ParseTime, TimeOfDayAndDateAndTime) {
  // Times come back as fractions of a day. Two fields are minutes and seconds, so "12:34" is 754
  // s, and "9:99" lets the seconds overflow to 639 s. Four fields start with days. A comma or a
  // dot may start the fraction of a second. A plain number is seconds, and "0.1239" keeps only
  // whole milliseconds, 123.
  const std::vector<std::pair<const char*, double>> Times = {
      {"12:34", 754000}, {"08:05:09.25", 29109250}, {"08:05:09,25", 29109250}, {"1:00:00:00", 86400000}, {"", 0},
      {"12.", 12000},    {"0.1239", 123},           {"9:99", 639000}};
  for (const auto& [Text, Ms] : Times) EXPECT_DOUBLE_EQ(ParseTimeOfDay(Text, 0), Ms / 86400000.0) << Text;
  EXPECT_DOUBLE_EQ(ParseDateAndTime("2026-03-07 08:05:09.25", 0), March7th2026 + 29109250 / 86400000.0);
  // Parsing stops at the line break, so later text is ignored; 12:00:00 adds half a day.
  EXPECT_DOUBLE_EQ(ParseDateAndTime("2026-03-07 12:00:00\r\nrest", 0), March7th2026 + 0.5);
  EXPECT_DOUBLE_EQ(ParseDateAndTime("2026-03-07", 0), March7th2026);
}

}  // namespace
