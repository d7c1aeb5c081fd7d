// Every example table of the formatters, plus the edges that catch real
// faults. Each test sets NumberLocale, NumericBase and UseThousandSeparator
// itself and restores them, so the machine's locale never matters.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "framework/numbers/uOutputFormat.h"

namespace {

// Checks the number, byte-size, duration, picture, real, date and time formatters by comparing
// their whole output with tables of expected text. Each table is an array of row structs whose
// Name field RowName turns into the gtest parameter name. Each parameterised suite except
// PluralTest is a TTableTest, whose TFormatSettings member installs the example locale, base 10
// and grouping before a row runs and puts the previous globals back after it. Rows and single
// tests that need other settings write NumberLocale, NumericBase or UseThousandSeparator inside
// the test body, and the same member then undoes them. Expected dates come from MakeDateTime,
// which counts days with std::chrono rather than with the code under test, and LocaleDateTimeTest
// also switches the C runtime locale to "C" for the strftime-based and LoadNumberLocale checks.
constexpr std::int64_t MinInt64 = std::numeric_limits<std::int64_t>::min();
// Together with MinInt64 these are the two values that FormatNumber and FormatPicture print as
// "Out of 64-bit range"; rows one step inside them show that only the exact ends are markers.
constexpr std::int64_t MaxInt64 = std::numeric_limits<std::int64_t>::max();
// Milliseconds in a day: MakeDateTime divides a time of day by it to get the day fraction, and
// duration rows multiply it, as 400 * Day does for one year and five weeks.
constexpr std::int64_t Day = 86400000;

// The example locale: ".", ",", grouping 3;0, negative mode 1, leading zero 1.
TNumberLocale ExampleLocale() {
  // Returned by value, so each TFormatSettings assigns a fresh copy and a test that edits
  // NumberLocale never changes what the next test starts from.
  TNumberLocale Locale;
  Locale.DecimalSeparator = ".";
  Locale.ThousandSeparator = ",";
  // Groups of three integer digits, so 1234567 shows as 1,234,567 in nsLocale; 0 turns grouping
  // off, as the NoGrouping row shows.
  Locale.IntegerGroup = 3;
  // Zero means the fraction digits are not grouped in nsLocale, hence 1.234567 for six decimals,
  // while nsGrouped still groups them in threes.
  Locale.FractionGroup = 0;
  Locale.NegativeSign = "-";
  // Mode 1 puts NegativeSign directly before the digits; the LocaleNumberCases rows list what the
  // other modes give.
  Locale.NegativeMode = 1;
  // 1 keeps the zero before the separator, as in 0.05; the rows that set 0 or 2 expect .05
  // instead.
  Locale.LeadingZero = 1;
  // In nsLocale durations this replaces the "; " that nsGrouped puts between years, weeks, days
  // and the clock part, so "1 day;2:03:04.500" has no space.
  Locale.ListSeparator = ";";
  // Separates hours, minutes and seconds in nsLocale durations; one test swaps it for "." to prove
  // it is read from here.
  Locale.TimeSeparator = ":";
  return Locale;
}

// Sets the example locale and the default base and grouping; restores all three.
class TFormatSettings {
 public:
  // The member initialisers below have already copied the current globals when this body runs, so
  // overwriting them here loses nothing.
  TFormatSettings() {
    NumberLocale = ExampleLocale();
    NumericBase = 10;
    UseThousandSeparator = true;
  }
  // Runs when the fixture is destroyed after the test, so whatever a row or test body wrote to the
  // three globals is put back, also after a failed expectation.
  ~TFormatSettings() {
    NumberLocale = SavedLocale;
    NumericBase = SavedBase;
    UseThousandSeparator = SavedGrouping;
  }

 private:
  // Initialised from the globals while the object is built, before the constructor body replaces
  // them; these are the values the destructor restores.
  TNumberLocale SavedLocale = NumberLocale;
  std::uint8_t SavedBase = NumericBase;
  bool SavedGrouping = UseThousandSeparator;
};

// Names a parameterised row after its Name field.
template <class T>
std::string RowName(const ::testing::TestParamInfo<T>& Info) {
  // gtest needs parameter names that are unique within a suite and made of letters, digits and
  // underscores, which every Name in the tables keeps; a test then reads as
  // Cases/FormatNumberTest.Text/ExamplePlainInteger.
  return Info.param.Name;
}

// Base of the table suites: the Settings member alone gives each row the example settings and
// restores the old ones afterwards.
template <class T>
class TTableTest : public ::testing::TestWithParam<T> {
  TFormatSettings Settings;
};

// The same settings guard for the single tests; LocaleDateTimeTest derives from it and so gets it
// too.
class OutputFormatTest : public ::testing::Test {
  TFormatSettings Settings;
};

// A TDateTime from a calendar date and a time of day, through std::chrono so
// that the day arithmetic under test is checked against an independent one.
TDateTime MakeDateTime(int Year, unsigned Month, unsigned DayOfMonth, std::int64_t Hours = 0, std::int64_t Minutes = 0,
                       std::int64_t Seconds = 0, std::int64_t Milliseconds = 0) {
  using namespace std::chrono;
  // year/month/day builds a civil date, and only its day difference to the 1899-12-30 epoch on the
  // next line is used.
  const sys_days Date{year{Year} / month{Month} / day{DayOfMonth}};
  const sys_days Epoch{year{1899} / December / day{30}};
  // Days since the epoch, e.g. 25569 for 1970-01-01, the value the UnixEpoch row writes literally;
  // dates before the epoch, such as year 1, give negative counts.
  const std::int64_t Days = (Date - Epoch).count();
  // Time of day in milliseconds: 8:05:09.250 gives ((8 * 60 + 5) * 60 + 9) * 1000 + 250 =
  // 29109250.
  const std::int64_t Ms = ((Hours * 60 + Minutes) * 60 + Seconds) * 1000 + Milliseconds;
  // The fraction of a day is added to the whole days, so 29109250 / 86400000, about 0.3369,
  // follows the day count; a date of 1899-12-30 yields the fraction alone, which MorningTime
  // relies on.
  return double(Days) + double(Ms) / double(Day);
}

// --- FormatNumber ---------------------------------------------------------

struct TNumberCase {
  const char* Name;
  std::int64_t Value;
  // Digits of Value that belong after the point: positive shows exactly that many, negative at
  // most that many with trailing zeros dropped, and 0 none.
  std::int32_t Decimals;
  // nsPlain, nsGrouped or nsLocale; the last row casts 7 to check that any other value formats as
  // grouped.
  TNumberStyle Style;
  const char* Text;
};

using FormatNumberTest = TTableTest<TNumberCase>;

TEST_P(FormatNumberTest, Text) {
  const TNumberCase& Case = GetParam();
  // Compares the full text, so separators, sign placement and the out-of-range marker must match
  // character for character.
  EXPECT_EQ(FormatNumber(Case.Value, Case.Decimals, Case.Style), Case.Text);
}

const TNumberCase NumberCases[] = {
    // The example table.
    {"ExamplePlainInteger", 1234567, 0, nsPlain, "1234567"},
    {"ExampleGroupedInteger", 1234567, 0, nsGrouped, "1,234,567"},
    {"ExampleLocaleInteger", 1234567, 0, nsLocale, "1,234,567"},
    {"ExampleGroupedTwoDecimals", 1234567, 2, nsGrouped, "12,345.67"},
    {"ExamplePlainNegativeTwoDecimals", -1234567, 2, nsPlain, "-12345.67"},
    {"ExampleFractionOnlyGetsLeadingZero", 5, 2, nsPlain, "0.05"},
    {"ExampleZeroTwoDecimals", 0, 2, nsPlain, "0.00"},
    {"ExampleZeroNegativeDecimals", 0, -2, nsPlain, "0"},
    {"ExampleTrailingZeroDroppedPlain", 150, -2, nsPlain, "1.5"},
    {"ExampleTrailingZeroDroppedGrouped", 150, -2, nsGrouped, "1.5"},
    {"ExampleTrailingZeroDroppedLocale", 150, -2, nsLocale, "1.5"},
    {"ExampleSeparatorDroppedPlain", 100, -2, nsPlain, "1"},
    {"ExampleSeparatorDroppedGrouped", 100, -2, nsGrouped, "1"},
    {"ExampleSeparatorDroppedLocale", 100, -2, nsLocale, "1"},
    {"ExampleInnerFractionZeroKept", 120300, -4, nsPlain, "12.03"},
    {"ExampleFractionGroupedFromPoint", 1234567, 6, nsGrouped, "1.234,567"},
    {"ExampleThreeDigitsNoSeparator", 999, 0, nsGrouped, "999"},
    {"ExampleFourDigitsOneSeparator", 1000, 0, nsGrouped, "1,000"},
    // Zero in every style.
    {"ZeroPlain", 0, 0, nsPlain, "0"},
    {"ZeroGrouped", 0, 0, nsGrouped, "0"},
    {"ZeroLocale", 0, 0, nsLocale, "0"},
    {"ZeroGroupedNegativeDecimals", 0, -3, nsGrouped, "0"},
    // Grouping: never before the first digit, never in plain, by the locale's groups.
    {"SixDigitsNoLeadingSeparator", 123456, 0, nsGrouped, "123,456"},
    {"NegativeSixDigitsNoLeadingSeparator", -123456, 0, nsGrouped, "-123,456"},
    {"PlainNeverGroupsFraction", 1234567, 6, nsPlain, "1.234567"},
    {"LocaleFractionGroupZero", 1234567, 6, nsLocale, "1.234567"},
    {"LocaleTwoDecimals", 1234567, 2, nsLocale, "12,345.67"},
    {"PlainThreeDecimals", 1234567, 3, nsPlain, "1234.567"},
    {"IntegerGroupAfterPoint", 123456789, 2, nsGrouped, "1,234,567.89"},
    // Negative decimals: trailing zeros go, inner zeros and integer zeros stay.
    {"NegativeDecimalsFractionGroupAfterZerosDropped", 1234500, -6, nsGrouped, "1.234,5"},
    {"NegativeDecimalsKeepIntegerZeros", 1000000, -3, nsGrouped, "1,000"},
    {"NegativeDecimalsSmallFraction", 12, -3, nsPlain, "0.012"},
    {"NegativeDecimalsNegativeValue", -1250, -3, nsPlain, "-1.25"},
    {"NegativeFractionOnly", -5, 2, nsGrouped, "-0.05"},
    {"MoreDecimalsThanDigits", 123, 5, nsPlain, "0.00123"},
    {"OneDecimalKeepsZero", 100, 1, nsGrouped, "10.0"},
    // The 64-bit ends.
    {"MinimumIsOutOfRangePlain", MinInt64, 0, nsPlain, "Out of 64-bit range"},
    {"MaximumIsOutOfRangePlain", MaxInt64, 0, nsPlain, "Out of 64-bit range"},
    {"MinimumIsOutOfRangeGrouped", MinInt64, 2, nsGrouped, "Out of 64-bit range"},
    {"MaximumIsOutOfRangeLocale", MaxInt64, -2, nsLocale, "Out of 64-bit range"},
    {"LargestInRangeGrouped", MaxInt64 - 1, 0, nsGrouped, "9,223,372,036,854,775,806"},
    {"SmallestInRangePlain", MinInt64 + 1, 0, nsPlain, "-9223372036854775807"},
    {"SmallestInRangeGroupedDecimals", MinInt64 + 1, 4, nsGrouped, "-922,337,203,685,477.580,7"},
    // Any style value other than 0 and 2 behaves as nsGrouped.
    {"UnknownStyleIsGrouped", 1234567, 2, static_cast<TNumberStyle>(7), "12,345.67"},
};

// ValuesIn makes one test per row of NumberCases, named by RowName and run under the
// TFormatSettings of TTableTest.
INSTANTIATE_TEST_SUITE_P(Cases, FormatNumberTest, ::testing::ValuesIn(NumberCases), RowName<TNumberCase>);

// nsLocale with other separators, groups, negative modes and leading-zero flags.
struct TLocaleNumberCase {
  const char* Name;
  // A captureless lambda converted to a function pointer; the test calls it on the live
  // NumberLocale after the example locale is set, so each row changes only the fields it names and
  // the fixture undoes them.
  void (*Adjust)(TNumberLocale&);
  std::int64_t Value;
  std::int32_t Decimals;
  const char* Text;
};

using LocaleNumberTest = TTableTest<TLocaleNumberCase>;

TEST_P(LocaleNumberTest, Text) {
  const TLocaleNumberCase& Case = GetParam();
  // Must come before FormatNumber, since the row's expected text depends on the changed locale.
  Case.Adjust(NumberLocale);
  EXPECT_EQ(FormatNumber(Case.Value, Case.Decimals, nsLocale), Case.Text);
}

// The NegativeMode rows use -1234 with two decimals: 0 gives (12.34), 1 -12.34, 2 - 12.34, 3
// 12.34-, 4 12.34 -, and 9 falls back to mode 1. LeadingZero 0 and 2 both drop the zero before the
// separator, yet a zero whose fraction is all dropped still prints as 0. With FractionGroup 2,
// 123456 with 4 decimals shows 12.34,56, while 123400 with -4 loses its trailing zeros before
// grouping and shows no fraction separator.
const TLocaleNumberCase LocaleNumberCases[] = {
    {"GermanSeparators",
     [](TNumberLocale& L) {
       // Swapping the two separators shows that nsLocale takes both from NumberLocale and does not
       // mix them up.
       L.DecimalSeparator = ",";
       L.ThousandSeparator = ".";
     },
     1234567, 2, "12.345,67"},
    {"NarrowNoBreakSpaceGroups", [](TNumberLocale& L) { L.ThousandSeparator = "\u202F"; }, 1234567, 0,
     "1\u202F234\u202F567"},
    {"NoGrouping", [](TNumberLocale& L) { L.IntegerGroup = 0; }, 1234567, 0, "1234567"},
    {"GroupsOfTwo", [](TNumberLocale& L) { L.IntegerGroup = 2; }, 1234567, 0, "1,23,45,67"},
    {"FractionGroupsOfTwo", [](TNumberLocale& L) { L.FractionGroup = 2; }, 123456, 4, "12.34,56"},
    {"FractionGroupOnlyAfterShownDigit", [](TNumberLocale& L) { L.FractionGroup = 2; }, 123400, -4, "12.34"},
    {"NegativeMode0Parentheses", [](TNumberLocale& L) { L.NegativeMode = 0; }, -1234, 2, "(12.34)"},
    {"NegativeMode1SignInFront", [](TNumberLocale& L) { L.NegativeMode = 1; }, -1234, 2, "-12.34"},
    {"NegativeMode2SignSpace", [](TNumberLocale& L) { L.NegativeMode = 2; }, -1234, 2, "- 12.34"},
    {"NegativeMode3SignBehind", [](TNumberLocale& L) { L.NegativeMode = 3; }, -1234, 2, "12.34-"},
    {"NegativeMode4SpaceSignBehind", [](TNumberLocale& L) { L.NegativeMode = 4; }, -1234, 2, "12.34 -"},
    {"NegativeModeUnknownAsMode1", [](TNumberLocale& L) { L.NegativeMode = 9; }, -1234, 2, "-12.34"},
    {"NegativeSignText",
     [](TNumberLocale& L) {
       L.NegativeSign = "\u2212";
       // Mode 3 appends NegativeSign after the digits, so the expected text ends in the sign text
       // set just above rather than a plain '-'.
       L.NegativeMode = 3;
     },
     -1234, 0, "1,234\u2212"},
    {"NoLeadingZero", [](TNumberLocale& L) { L.LeadingZero = 2; }, 5, 2, ".05"},
    {"NoLeadingZeroZeroValue", [](TNumberLocale& L) { L.LeadingZero = 0; }, 0, 2, ".00"},
    {"NoLeadingZeroNegative", [](TNumberLocale& L) { L.LeadingZero = 0; }, -5, 2, "-.05"},
    {"NoLeadingZeroWholeNumber", [](TNumberLocale& L) { L.LeadingZero = 0; }, 150, -2, "1.5"},
    // A choice of ours: a zero with every fraction digit dropped keeps its "0".
    {"NoLeadingZeroZeroWithoutFraction", [](TNumberLocale& L) { L.LeadingZero = 0; }, 0, -2, "0"},
    {"LeadingZeroOnlyInLocale", [](TNumberLocale& L) { L.LeadingZero = 0; }, 0, 0, "0"},
    {"MultiByteDecimalSeparator", [](TNumberLocale& L) { L.DecimalSeparator = "\u066B"; }, 150, -2, "1\u066B5"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LocaleNumberTest, ::testing::ValuesIn(LocaleNumberCases), RowName<TLocaleNumberCase>);

TEST_F(OutputFormatTest, LeadingZeroFlagIsIgnoredOutsideLocaleStyle) {
  // In nsLocale this flag would give .05, as the NoLeadingZero row shows; plain and grouped keep
  // 0.05 regardless.
  NumberLocale.LeadingZero = 0;
  EXPECT_EQ(FormatNumber(std::int64_t(5), 2, nsPlain), "0.05");
  EXPECT_EQ(FormatNumber(std::int64_t(5), 2, nsGrouped), "0.05");
}

TEST_F(OutputFormatTest, LocaleSeparatorsAreIgnoredOutsideLocaleStyle) {
  // With these settings nsLocale would wrap the value in parentheses with swapped separators; the
  // two other styles must keep '-', ',' and '.' as fixed characters.
  NumberLocale.DecimalSeparator = ",";
  NumberLocale.ThousandSeparator = ".";
  NumberLocale.NegativeMode = 0;
  EXPECT_EQ(FormatNumber(std::int64_t(-1234567), 2, nsGrouped), "-12,345.67");
  EXPECT_EQ(FormatNumber(std::int64_t(-1234567), 2, nsPlain), "-12345.67");
}

TEST_F(OutputFormatTest, ThousandSeparatorSwitchOffRemovesEveryGroup) {
  // The switch removes integer and fraction groups alike and reaches nsLocale and FormatByteSize
  // too, whose row ExampleJustBelowOneMiB prints 1,024 KiB with grouping on.
  UseThousandSeparator = false;
  EXPECT_EQ(FormatNumber(std::int64_t(1234567), 0, nsGrouped), "1234567");
  EXPECT_EQ(FormatNumber(std::int64_t(1234567), 6, nsGrouped), "1.234567");
  EXPECT_EQ(FormatNumber(std::int64_t(1234567), 0, nsLocale), "1234567");
  EXPECT_EQ(FormatByteSize(1048575, nsGrouped), "1024 KiB");
}

struct TBaseCase {
  const char* Name;
  // Radix for FormatNumber digits; rows include 0, 1 and 37 to check the fallback to 10.
  std::uint8_t Base;
  std::int64_t Value;
  std::int32_t Decimals;
  TNumberStyle Style;
  const char* Text;
};

using NumericBaseTest = TTableTest<TBaseCase>;

TEST_P(NumericBaseTest, Text) {
  const TBaseCase& Case = GetParam();
  // Set inside the body so that TFormatSettings restores base 10 when the row ends.
  NumericBase = Case.Base;
  EXPECT_EQ(FormatNumber(Case.Value, Case.Decimals, Case.Style), Case.Text);
}

// Digits above 9 are upper-case letters, so base 36 ends at Z and 36 * 36 - 1 = 1295 gives ZZ.
// Grouping stays in threes whatever the base (0xFFFF as F,FFF), Decimals counts digits of the
// chosen base (0x1234 with 2 gives 12.34), and MaxInt64 stays the out-of-range marker in hex.
// MaxInt64 - 1 is 2^63 - 2, so in binary it is 62 ones followed by a zero.
const TBaseCase BaseCases[] = {
    {"HexPlain", 16, 255, 0, nsPlain, "FF"},
    {"HexZeroPlain", 16, 0, 0, nsPlain, "0"},
    {"HexGroupedByThree", 16, 0xFFFF, 0, nsGrouped, "F,FFF"},
    {"HexNegative", 16, -0x1F, 0, nsPlain, "-1F"},
    {"HexSmallestInRange", 16, MinInt64 + 1, 0, nsPlain, "-7FFFFFFFFFFFFFFF"},
    {"HexDecimalsAreHexDigits", 16, 0x1234, 2, nsPlain, "12.34"},
    {"Binary", 2, 5, 0, nsPlain, "101"},
    {"BinaryLargest", 2, MaxInt64 - 1, 0, nsPlain, "111111111111111111111111111111111111111111111111111111111111110"},
    {"Base36", 36, 35, 0, nsPlain, "Z"},
    {"Base36TwoDigits", 36, 36 * 36 - 1, 0, nsPlain, "ZZ"},
    {"HexStillOutOfRange", 16, MaxInt64, 0, nsPlain, "Out of 64-bit range"},
    // Bases outside 2 .. 36 would divide by zero or loop: they count as 10.
    {"BaseZeroCountsAsTen", 0, 1234, 0, nsGrouped, "1,234"},
    {"BaseOneCountsAsTen", 1, 1234, 0, nsPlain, "1234"},
    {"Base37CountsAsTen", 37, 1234, 0, nsPlain, "1234"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NumericBaseTest, ::testing::ValuesIn(BaseCases), RowName<TBaseCase>);

TEST_F(OutputFormatTest, ShorthandsWidenAndDefaultDecimals) {
  // Without a decimals argument the value is shown with no fraction, as 1,234,567 here.
  EXPECT_EQ(FormatNumber(std::int32_t(1234567), nsGrouped), "1,234,567");
  // A 32-bit decimals argument is accepted too; -5 with two places gives -0.05.
  EXPECT_EQ(FormatNumber(std::int32_t(-5), std::int32_t(2), nsPlain), "-0.05");
  EXPECT_EQ(FormatNumber(std::int64_t(1234567), nsLocale), "1,234,567");
  // The 32-bit ends are ordinary values, not the 64-bit markers.
  EXPECT_EQ(FormatNumber(std::numeric_limits<std::int32_t>::min(), nsPlain), "-2147483648");
  EXPECT_EQ(FormatNumber(std::numeric_limits<std::int32_t>::max(), nsGrouped), "2,147,483,647");
  // The 64-bit overload without decimals still maps MaxInt64 to the marker, while the 32-bit ends
  // above print as digits.
  EXPECT_EQ(FormatNumber(MaxInt64, nsGrouped), "Out of 64-bit range");
}

// --- FormatByteSize ---------------------------------------------------------

struct TByteSizeCase {
  const char* Name;
  // Signed byte count; negative counts keep their sign, and MinInt64, whose magnitude 2^63 does
  // not fit in int64, is an ordinary row.
  std::int64_t Count;
  TNumberStyle Style;
  const char* Text;
};

using FormatByteSizeTest = TTableTest<TByteSizeCase>;

TEST_P(FormatByteSizeTest, Text) {
  const TByteSizeCase& Case = GetParam();
  EXPECT_EQ(FormatByteSize(Case.Count, Case.Style), Case.Text);
}

// Binary multiples: each unit is 1024 times the last, so EiB is 2^60 and MaxInt64, just below
// 2^63, is shown as 8 EiB.
constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = KiB * KiB;
constexpr std::int64_t GiB = MiB * KiB;
constexpr std::int64_t TiB = GiB * KiB;
constexpr std::int64_t PiB = TiB * KiB;
constexpr std::int64_t EiB = PiB * KiB;

// Counts below 1024 print in bytes, grouped except in nsPlain. From 1024 the largest unit not
// above the count is chosen before rounding, and the value shows two decimals below 10 units, one
// below 100 and none from 100, half rounded up and trailing zeros dropped: 1152 is 1.125 KiB,
// shown as 1.13; 10239 is about 9.999 KiB and rounds to 10; 1048063 is about 1023.499 and stays
// 1,023; 1048064 is 1023.5 and becomes 1,024; 1048575 stays in KiB though it rounds to 1,024.
const TByteSizeCase ByteSizeCases[] = {
    // The examples.
    {"ExampleZeroBytes", 0, nsLocale, "0 bytes"},
    {"ExampleOneByte", 1, nsLocale, "1 byte"},
    {"ExampleLargestByteCount", 1023, nsLocale, "1,023 bytes"},
    {"ExampleOneKiB", 1024, nsLocale, "1 KiB"},
    {"ExampleOneAndHalfKiB", 1536, nsLocale, "1.5 KiB"},
    {"ExampleJustBelowTenKiB", 10239, nsLocale, "10 KiB"},
    {"ExampleTenAndHalfKiB", 10752, nsLocale, "10.5 KiB"},
    {"ExampleJustBelowOneMiB", 1048575, nsLocale, "1,024 KiB"},
    {"ExampleOneMiB", MiB, nsLocale, "1 MiB"},
    {"ExampleOneAndHalfMiB", 1572864, nsLocale, "1.5 MiB"},
    {"ExampleJustBelowOneGiB", 1073741823, nsLocale, "1,024 MiB"},
    {"ExampleOneGiB", GiB, nsLocale, "1 GiB"},
    {"ExampleOneAndHalfGiB", 1610612736, nsLocale, "1.5 GiB"},
    {"ExampleOneTiB", TiB, nsLocale, "1 TiB"},
    {"ExampleOnePiB", PiB, nsLocale, "1 PiB"},
    {"ExampleOneEiB", EiB, nsLocale, "1 EiB"},
    {"ExampleLargest", MaxInt64, nsLocale, "8 EiB"},
    {"ExampleNegative", -1536, nsLocale, "-1.5 KiB"},
    {"ExamplePlainHasNoGrouping", 1023, nsPlain, "1023 bytes"},
    // Singular only for one; the rows' bounds and rounding.
    {"TwoBytesPlural", 2, nsPlain, "2 bytes"},
    {"MinusOneByteSingular", -1, nsPlain, "-1 byte"},
    {"RoundsHalfUp", 1152, nsPlain, "1.13 KiB"},
    {"TenKiBUsesTenthsRow", 10 * KiB, nsPlain, "10 KiB"},
    {"TenthsRowUpperEnd", 102399, nsPlain, "100 KiB"},
    {"UnitsRowStart", 100 * KiB, nsPlain, "100 KiB"},
    {"BelowHalfStaysDown", 1048063, nsGrouped, "1,023 KiB"},
    {"ExampleEdgeHalfRoundsUp", 1048064, nsGrouped, "1,024 KiB"},
    {"ExampleEdgeBoundBeforeRounding", 1048575, nsGrouped, "1,024 KiB"},
    {"PlainKiBUpperEnd", 1048575, nsPlain, "1024 KiB"},
    {"TwelveAndHalfMiB", 12 * MiB + MiB / 2, nsPlain, "12.5 MiB"},
    {"HundredTwentyFiveMiB", 125 * MiB, nsPlain, "125 MiB"},
    {"JustBelowOneEiB", EiB - 1, nsGrouped, "1,024 PiB"},
    {"OneAndHalfEiB", EiB + EiB / 2, nsPlain, "1.5 EiB"},
    {"FourEiB", 4 * EiB, nsPlain, "4 EiB"},
    // The magnitude of the smallest count is 2^63, kept in unsigned arithmetic.
    {"SmallestCount", MinInt64, nsPlain, "-8 EiB"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatByteSizeTest, ::testing::ValuesIn(ByteSizeCases), RowName<TByteSizeCase>);

TEST_F(OutputFormatTest, ByteSizeUsesLocaleDecimalSeparatorButPlainMinus) {
  NumberLocale.DecimalSeparator = ",";
  NumberLocale.ThousandSeparator = ".";
  NumberLocale.NegativeMode = 0;
  // The fraction separator comes from NumberLocale, so 1.5 KiB shows as 1,5.
  EXPECT_EQ(FormatByteSize(1536, nsLocale), "1,5 KiB");
  // Grouping uses the locale's thousands separator, yet NegativeMode 0 does not add parentheses:
  // the sign stays a leading '-'.
  EXPECT_EQ(FormatByteSize(-1048575, nsLocale), "-1.024 KiB");
}

// --- FormatDuration ---------------------------------------------------------

struct TDurationCase {
  const char* Name;
  // Signed span; a negative span prints with one leading '-' before the whole text.
  std::int64_t Milliseconds;
  // dfSeconds, dfMinutes, dfHours, dfHoursFixed or dfDays; one row casts 9 to check that an
  // unknown form is laid out as seconds.
  TDurationForm Form;
  // Fraction digits of the seconds, cut rather than rounded: 1 to 3 show that many, -1 to -3 drop
  // trailing zeros, and any other value shows none.
  std::int32_t Decimals;
  // Pads the clock part of the minute, hour and day forms with leading spaces to eight characters,
  // and in dfSeconds rows keeps the trailing zeros that negative Decimals would drop.
  bool Pad;
  TNumberStyle Style;
  const char* Text;
};

using FormatDurationTest = TTableTest<TDurationCase>;

TEST_P(FormatDurationTest, Text) {
  const TDurationCase& Case = GetParam();
  EXPECT_EQ(FormatDuration(Case.Milliseconds, Case.Form, Case.Decimals, Case.Pad, Case.Style), Case.Text);
}

// dfSeconds prints s.fff below a minute, m:ss.fff from 60000 ms and h:mm:ss.fff from an hour;
// dfMinutes always shows minutes, dfHours always hours, and dfHoursFixed two-digit hours. Hours
// are not wrapped, so 360000000 ms prints 100:00:00 in every form. dfDays first takes off years of
// 365 days, then weeks and days, joined by "; ", keeping hours below 24: 400 days is one year and
// 35 days, hence 1 year; 5 weeks. 1999 ms with one decimal is 1.9, not 2.0.
const TDurationCase DurationCases[] = {
    // The example table (nsPlain).
    {"ExampleZero", 0, dfSeconds, 3, false, nsPlain, "0.000"},
    {"ExampleSeconds", 1234, dfSeconds, 3, false, nsPlain, "1.234"},
    {"ExampleLastSecondsOnly", 59999, dfSeconds, 3, false, nsPlain, "59.999"},
    {"ExampleSecondsBecomeMinutes", 61234, dfSeconds, 3, false, nsPlain, "1:01.234"},
    {"ExampleSecondsBecomeHours", 3723004, dfSeconds, 3, false, nsPlain, "1:02:03.004"},
    {"ExampleNegativeDecimalsDropZeros", 1200, dfSeconds, -3, false, nsPlain, "1.2"},
    {"ExamplePadKeepsZeros", 1200, dfSeconds, -3, true, nsPlain, "1.200"},
    {"ExampleWholeSecondNoSeparator", 1000, dfSeconds, -3, false, nsPlain, "1"},
    {"ExampleTenthsTruncated", 1250, dfSeconds, 1, false, nsPlain, "1.2"},
    {"ExampleMinutes", 61234, dfMinutes, 0, false, nsPlain, "1:01"},
    {"ExampleMinutesPadded", 61234, dfMinutes, 0, true, nsPlain, "    1:01"},
    {"ExampleMinutesWithHoursPadded", 3723004, dfMinutes, 0, true, nsPlain, " 1:02:03"},
    {"ExampleHours", 3723004, dfHours, 0, false, nsPlain, "1:02:03"},
    {"ExampleHoursFixed", 3723004, dfHoursFixed, 0, false, nsPlain, "01:02:03"},
    {"ExampleHoursFixedThousandths", 45296789, dfHoursFixed, 3, false, nsPlain, "12:34:56.789"},
    {"ExampleOneDay", 93784000, dfDays, 0, false, nsPlain, "1 day; 2:03:04"},
    {"ExampleWeekAndDay", 694861000, dfDays, 0, false, nsPlain, "1 week; 1 day; 1:01:01"},
    {"ExampleYearAndWeeks", 400 * Day, dfDays, 0, false, nsPlain, "1 year; 5 weeks; 0:00:00"},
    {"ExampleNegative", -1500, dfSeconds, 3, false, nsPlain, "-1.500"},
    // The switch from seconds to minutes.
    {"EdgeStillSeconds", 59999, dfSeconds, 0, false, nsPlain, "59"},
    {"EdgeMinuteSwitch", 60000, dfSeconds, 3, false, nsPlain, "1:00.000"},
    {"EdgeMinuteSwitchNoFraction", 60000, dfSeconds, 0, false, nsPlain, "1:00"},
    // Decimals: shown, dropped, truncated.
    {"EdgeTenthZeroDropped", 1050, dfSeconds, -1, false, nsPlain, "1"},
    {"TenthShownWhenNotZero", 1150, dfSeconds, -1, false, nsPlain, "1.1"},
    {"TenthTruncated", 1999, dfSeconds, 1, false, nsPlain, "1.9"},
    {"TenthZeroShownWhenPositive", 1050, dfSeconds, 1, false, nsPlain, "1.0"},
    {"HundredthsTruncated", 1239, dfSeconds, 2, false, nsPlain, "1.23"},
    {"HundredthsDropZero", 1500, dfSeconds, -2, false, nsPlain, "1.5"},
    {"HundredthsInnerZeroKept", 1050, dfSeconds, -2, false, nsPlain, "1.05"},
    // A choice of ours: "00" hundredths leave no fraction at all.
    {"HundredthsAllZeroDropped", 1005, dfSeconds, -2, false, nsPlain, "1"},
    {"HundredthsAllZeroPadded", 1005, dfSeconds, -2, true, nsPlain, "1.00"},
    {"ThousandthsInnerZeroKept", 1010, dfSeconds, -3, false, nsPlain, "1.01"},
    {"TrailingZeroStripStopsAtSeparator", 10500, dfSeconds, -3, false, nsPlain, "10.5"},
    {"EdgeWholeSecondsAnyNegativeDecimals", 3000, dfSeconds, -2, false, nsPlain, "3"},
    {"WholeSecondsPositiveDecimals", 3000, dfSeconds, 2, false, nsPlain, "3.00"},
    {"DecimalsFourShowNothing", 1234, dfSeconds, 4, false, nsPlain, "1"},
    {"DecimalsMinusFourShowNothing", 1234, dfSeconds, -4, false, nsPlain, "1"},
    {"DecimalsZeroShowNothing", 1999, dfSeconds, 0, false, nsPlain, "1"},
    {"DecimalsExtremeShowNothing", 1999, dfHours, std::numeric_limits<std::int32_t>::min(), false, nsPlain, "0:00:01"},
    // Zero and padding in each form.
    {"ZeroSecondsNoDecimals", 0, dfSeconds, 0, false, nsPlain, "0"},
    {"ZeroMinutes", 0, dfMinutes, 0, false, nsPlain, "0:00"},
    {"ZeroMinutesPadded", 0, dfMinutes, 0, true, nsPlain, "    0:00"},
    {"ZeroHours", 0, dfHours, 0, false, nsPlain, "0:00:00"},
    {"ZeroHoursFixed", 0, dfHoursFixed, 0, false, nsPlain, "00:00:00"},
    {"ZeroDays", 0, dfDays, 0, false, nsPlain, "0:00:00"},
    {"TenMinutesPaddedNoSpace", 600000, dfMinutes, 0, true, nsPlain, "   10:00"},
    {"HoursPadded", 3723004, dfHours, 0, true, nsPlain, " 1:02:03"},
    {"HoursFixedPaddedNoSpace", 3723004, dfHoursFixed, 0, true, nsPlain, "01:02:03"},
    {"DaysHoursPadded", Day + 3600000, dfDays, 0, true, nsPlain, "1 day;  1:00:00"},
    // Two- and three-digit hours.
    {"MinutesTenHours", 36000000, dfMinutes, 0, false, nsPlain, "10:00:00"},
    {"MinutesTenHoursPadded", 36000000, dfMinutes, 0, true, nsPlain, "10:00:00"},
    {"MinutesHundredHours", 360000000, dfMinutes, 0, false, nsPlain, "100:00:00"},
    {"HoursHundredHours", 360000000, dfHours, 0, false, nsPlain, "100:00:00"},
    {"HoursFixedHundredHours", 360000000, dfHoursFixed, 0, false, nsPlain, "100:00:00"},
    {"SecondsFormHundredHours", 360000000, dfSeconds, 0, false, nsPlain, "100:00:00"},
    // The cap at 1000 * (2^32 - 1) ms.
    {"JustBelowCap", 4294967294999, dfHours, 3, false, nsPlain, "1193046:28:14.999"},
    {"AtCap", 4294967295000, dfHours, 3, false, nsPlain, "999:59:59.999"},
    {"AtCapNoDecimals", 4294967295000, dfHoursFixed, 0, false, nsPlain, "999:59:59"},
    {"LargestSpanSecondsForm", MaxInt64, dfSeconds, 0, false, nsPlain, "999:59:59"},
    {"SmallestSpan", MinInt64, dfHours, 3, false, nsPlain, "-999:59:59.999"},
    {"DaysAreTakenOffBeforeCap", MaxInt64, dfDays, 3, false, nsPlain, "292471208 years; 35 weeks; 2 days; 7:12:55.807"},
    // Days: plural words, hours below 24, signs.
    {"TwoWeeks", 14 * Day, dfDays, 0, false, nsPlain, "2 weeks; 0:00:00"},
    {"YearsDayAndFraction", 731 * Day + 1, dfDays, 3, false, nsPlain, "2 years; 1 day; 0:00:00.001"},
    {"LastSecondOfDay", Day - 1000, dfDays, 0, false, nsPlain, "23:59:59"},
    {"NegativeDays", -93784000, dfDays, 0, false, nsPlain, "-1 day; 2:03:04"},
    {"NegativeMinutes", -61234, dfMinutes, 0, false, nsPlain, "-1:01"},
    // Styles: grouped uses the fixed separators, locale its own.
    {"GroupedFixedSeparators", 93784500, dfDays, 3, false, nsGrouped, "1 day; 2:03:04.500"},
    {"LocaleSeparators", 93784500, dfDays, 3, false, nsLocale, "1 day;2:03:04.500"},
    {"SecondsNotGroupedInLocale", 59999, dfSeconds, 3, false, nsLocale, "59.999"},
    // An unknown form is laid out as seconds.
    {"UnknownFormAsSeconds", 1234, static_cast<TDurationForm>(9), 3, false, nsPlain, "1.234"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatDurationTest, ::testing::ValuesIn(DurationCases), RowName<TDurationCase>);

TEST_F(OutputFormatTest, DurationUsesLocaleTimeDecimalAndListSeparators) {
  // All three separators change at once, so each position in "1 day | 2.03.04,500" proves which
  // setting it came from.
  NumberLocale.TimeSeparator = ".";
  NumberLocale.DecimalSeparator = ",";
  NumberLocale.ListSeparator = " | ";
  EXPECT_EQ(FormatDuration(93784500, dfDays, 3, false, nsLocale), "1 day | 2.03.04,500");
  // Below a minute only the decimal separator appears, so 1,234 here is seconds with a comma, not
  // a grouped thousand.
  EXPECT_EQ(FormatDuration(1234, dfSeconds, 3, false, nsLocale), "1,234");
  EXPECT_EQ(FormatDuration(1200, dfSeconds, -3, false, nsLocale), "1,2");
  // nsPlain ignores all three and keeps "; ", ':' and '.'.
  EXPECT_EQ(FormatDuration(93784500, dfDays, 3, false, nsPlain), "1 day; 2:03:04.500");
}

TEST_F(OutputFormatTest, DurationDigitsStayDecimalInOtherBases) {
  // Durations ignore NumericBase: 45296789 ms is still 12:34:56.789 in base 16.
  NumericBase = 16;
  EXPECT_EQ(FormatDuration(45296789, dfHoursFixed, 3, false, nsPlain), "12:34:56.789");
}

// --- FormatPicture ---------------------------------------------------------

struct TPictureCase {
  const char* Name;
  // Each character is one output position; digits of Value fill the digit positions from the right
  // and higher digits are dropped.
  const char* Picture;
  // The sign appears only through '+' or '-' in the picture; the int64 ends give the marker
  // instead.
  std::int64_t Value;
  const char* Text;
};

using FormatPictureTest = TTableTest<TPictureCase>;

TEST_P(FormatPictureTest, Text) {
  const TPictureCase& Case = GetParam();
  EXPECT_EQ(FormatPicture(Case.Picture, Case.Value), Case.Text);
}

// '0' always prints a digit and '#' may print a space for a zero, so '#,##0' with 5 gives four
// spaces and 5. ',' shows when a digit precedes it in the output and is a space otherwise, '+'
// prints the sign either way, '-' prints '-' or a space, a space stays, and any other character is
// skipped without using a digit: x0y0 with 12 gives 12. Without a sign character -42 prints as
// 042.
const TPictureCase PictureCases[] = {
    {"ExampleTwoDigits", "00", 5, "05"},
    {"ExampleThreeDigits", "000", 42, "042"},
    {"ExampleFourDigits", "0000", 2026, "2026"},
    {"ExampleDigitsBeyondDropped", "00", 123, "23"},
    {"ZeroGivesDigit", "0", 0, "0"},
    {"ZeroPadded", "000", 0, "000"},
    {"NegativeWithoutSignCharacter", "000", -42, "042"},
    {"HashIntegerNoDigitIsSpace", "#,##0", 5, "    5"},
    {"CommaWhileDigitsRemain", "#,##0", 1234, "1,234"},
    {"CommaDigitsBeyondDropped", "#,##0", 1234567, "4,567"},
    {"PointAfterStart", "0.00", 5, "0.05"},
    {"PointWithDigits", "00.00", 12345, "23.45"},
    {"PointDigitsBeyondDropped", "0.00", 12345, "3.45"},
    {"HashFractionLeadingZeroIsSpace", "#.##", 50, " .5 "},
    {"HashFractionZeroAfterStartIsZero", "#.##", 105, "1.05"},
    {"PointBeforeStartIsSpace", ".##", 0, "   "},
    {"PlusPositive", "+0", 5, "+5"},
    {"PlusNegative", "+0", -5, "-5"},
    {"MinusPositiveIsSpace", "-0", 5, " 5"},
    {"MinusNegative", "-0", -5, "-5"},
    {"SpaceKept", "0 0", 12, "1 2"},
    {"OtherCharactersProduceNothing", "x0y0", 12, "12"},
    {"EmptyPicture", "", 12, ""},
    {"MinimumOutOfRange", "00", MinInt64, "Out of 64-bit range"},
    {"MaximumOutOfRange", "00", MaxInt64, "Out of 64-bit range"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatPictureTest, ::testing::ValuesIn(PictureCases), RowName<TPictureCase>);

TEST_F(OutputFormatTest, PictureUsesNumericBaseForColours) {
  // The options model and the colour dialog: base 16, grouping off, "00000000".
  NumericBase = 16;
  UseThousandSeparator = false;
  // Eight '0' positions in base 16 give all eight hex digits of a colour value, zeros included, so
  // 0xFF00FF shows as 00FF00FF.
  EXPECT_EQ(FormatPicture("00000000", 0xFF00FF), "00FF00FF");
  EXPECT_EQ(FormatPicture("00000000", 0), "00000000");
}

// --- FormatReal ---------------------------------------------------------------

struct TRealCase {
  const char* Name;
  long double Value;
  TNumberStyle Style;
  const char* Text;
};

using FormatRealTest = TTableTest<TRealCase>;

TEST_P(FormatRealTest, Text) {
  const TRealCase& Case = GetParam();
  EXPECT_EQ(FormatReal(Case.Value, Case.Style), Case.Text);
}

// Whole numbers print without a point and keep their integer zeros, fractions keep only their
// significant digits, and nsGrouped groups the integer part in threes. The row for
// 9223372036854775807.0 already prints as mantissa, E and decimal exponent, while
// 9223372036854775806.0 still prints grouped digits; the exponent form keeps the sign and a
// fraction such as 1.5. NaN and the infinities print as NAN, INF and -INF.
const TRealCase RealCases[] = {
    {"ExampleHalf", 0.5L, nsPlain, "0.5"},
    {"ExampleGroupedWithFraction", 1234.5L, nsGrouped, "1,234.5"},
    {"ExampleWholeNumberKeepsZeros", 1000.0L, nsGrouped, "1,000"},
    {"ExampleTwoDecimals", 2.25L, nsPlain, "2.25"},
    {"Zero", 0.0L, nsPlain, "0"},
    {"NegativeHalf", -0.5L, nsPlain, "-0.5"},
    {"WholeNumberPlain", 123456789.0L, nsPlain, "123456789"},
    {"TenPlainKeepsIntegerZero", 10.0L, nsPlain, "10"},
    // Extended values of decimal texts come back as the short text.
    {"ExtendedTenth", 0.1L, nsPlain, "0.1"},
    {"ExtendedOnePointOne", 1.1L, nsPlain, "1.1"},
    {"ExtendedPi", 3.14159L, nsPlain, "3.14159"},
    {"ExtendedSettingsValue", -273.15L, nsPlain, "-273.15"},
    {"SmallFractionLeadingZeros", 0.00001L, nsPlain, "0.00001"},
    {"LargeWithHalf", 1e17L + 0.5L, nsGrouped, "100,000,000,000,000,000.5"},
    // The epsilon is that of extended precision: a double's binary error shows
    // unless it is below it (as for 0.1), exactly as the algorithm says.
    {"DoubleTenth", static_cast<long double>(0.1), nsPlain, "0.1"},
    {"DoubleOnePointOne", static_cast<long double>(1.1), nsPlain, "1.100000000000000089"},
    // Without a short form: digits until the grown epsilon passes the fraction,
    // the last one rounded.
    {"Third", 1.0L / 3.0L, nsPlain, "0.33333333333333333"},
    {"TwoThirds", 2.0L / 3.0L, nsPlain, "0.666666666666666667"},
    // Below epsilon the fraction is not seen.
    {"Tiny", 1e-30L, nsPlain, "0"},
    // Too large for 64-bit digits: mantissa and exponent.
    {"Huge", 1e30L, nsPlain, "1E30"},
    {"HugeNegativeGroupedFraction", -1.5e30L, nsGrouped, "-1.5E30"},
    {"TwoToThe63", 9223372036854775808.0L, nsPlain, "9.223372036854775808E18"},
    {"LargestInt64", 9223372036854775807.0L, nsPlain, "9.223372036854775807E18"},
    {"BelowLargestInt64", 9223372036854775806.0L, nsGrouped, "9,223,372,036,854,775,806"},
    {"NotANumber", std::numeric_limits<long double>::quiet_NaN(), nsPlain, "NAN"},
    {"Infinity", std::numeric_limits<long double>::infinity(), nsPlain, "INF"},
    {"MinusInfinity", -std::numeric_limits<long double>::infinity(), nsPlain, "-INF"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatRealTest, ::testing::ValuesIn(RealCases), RowName<TRealCase>);

TEST_F(OutputFormatTest, RealInLocaleStyle) {
  NumberLocale.DecimalSeparator = ",";
  NumberLocale.ThousandSeparator = ".";
  EXPECT_EQ(FormatReal(2.25L, nsLocale), "2,25");
  // nsLocale swaps in both separators, for the fraction and for the groups.
  EXPECT_EQ(FormatReal(1234.5L, nsLocale), "1.234,5");
  EXPECT_EQ(FormatReal(1000.0L, nsLocale), "1.000");
  // The exponent form uses the locale's decimal separator as well.
  EXPECT_EQ(FormatReal(1.5e30L, nsLocale), "1,5E30");
  // The sign stays where the locale puts it, after the trailing zeros are gone.
  NumberLocale.NegativeMode = 3;
  EXPECT_EQ(FormatReal(-0.5L, nsLocale), "0,5-");
  NumberLocale.NegativeMode = 0;
  // Mode 0 wraps the shortened text in parentheses.
  EXPECT_EQ(FormatReal(-2.5L, nsLocale), "(2,5)");
  // Plain and grouped ignore the locale.
  EXPECT_EQ(FormatReal(-2.25L, nsPlain), "-2.25");
}

TEST_F(OutputFormatTest, RealInOtherBase) {
  NumericBase = 16;
  // Fraction digits follow the base too: 0.5 is 8/16, shown as 0.8, and 255.75 is FF plus 12/16,
  // shown as FF.C.
  EXPECT_EQ(FormatReal(0.5L, nsPlain), "0.8");
  EXPECT_EQ(FormatReal(255.75L, nsPlain), "FF.C");
}

// --- Dates and times ----------------------------------------------------------

struct TDateCase {
  const char* Name;
  // Days since 1899-12-30 with the time of day as the fraction, the layout MakeDateTime builds.
  TDateTime Value;
  TNumberStyle Style;
  const char* Text;
};

using FormatDateTest = TTableTest<TDateCase>;

TEST_P(FormatDateTest, Text) {
  const TDateCase& Case = GetParam();
  EXPECT_EQ(FormatDate(Case.Value, Case.Style), Case.Text);
}

// FormatDate prints yyyy-mm-dd in plain and grouped style. Exactly 0.0 means no date and prints
// nothing, while -0.5 still prints the epoch day. Day 2 is 1900-01-01, so day 61 is 1900-03-01
// with no 29 February 1900 between, and -1.25 counts one whole day back to 1899-12-29. Outside
// 0001-01-01 to 9999-12-31, and for NaN, the text is unknown.
const TDateCase DateCases[] = {
    {"ExamplePlain", MakeDateTime(2026, 3, 7, 8, 5, 9, 250), nsPlain, "2026-03-07"},
    {"Grouped", MakeDateTime(2026, 3, 7), nsGrouped, "2026-03-07"},
    {"ZeroIsNoDate", 0.0, nsPlain, ""},
    {"ZeroIsNoDateLocale", 0.0, nsLocale, ""},
    {"DayOne", 1.0, nsPlain, "1899-12-31"},
    {"DayTwo", 2.0, nsPlain, "1900-01-01"},
    {"NoFebruary29In1900", 61.0, nsPlain, "1900-03-01"},
    {"LeapDay2000", MakeDateTime(2000, 2, 29), nsPlain, "2000-02-29"},
    {"LeapDay2024", MakeDateTime(2024, 2, 29, 23, 59, 59, 999), nsPlain, "2024-02-29"},
    {"UnixEpoch", 25569.0, nsPlain, "1970-01-01"},
    {"NegativeDateTime", -1.25, nsPlain, "1899-12-29"},
    {"TimeOnlyBeforeEpochDay", -0.5, nsPlain, "1899-12-30"},
    {"FirstDate", MakeDateTime(1, 1, 1), nsPlain, "0001-01-01"},
    {"LastDate", MakeDateTime(9999, 12, 31, 23, 59, 59), nsPlain, "9999-12-31"},
    {"BeforeFirstDate", MakeDateTime(1, 1, 1) - 1, nsPlain, "unknown"},
    {"AfterLastDate", MakeDateTime(9999, 12, 31) + 1, nsPlain, "unknown"},
    {"HugeValue", 1e300, nsPlain, "unknown"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), nsPlain, "unknown"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatDateTest, ::testing::ValuesIn(DateCases), RowName<TDateCase>);

struct TTimeCase {
  const char* Name;
  TDateTime Value;
  // Fraction digits of the seconds; -3 trims trailing zeros, turning .250 into .25.
  std::int32_t Decimals;
  TNumberStyle Style;
  const char* Text;
};

using FormatTimeTest = TTableTest<TTimeCase>;

TEST_P(FormatTimeTest, Text) {
  const TTimeCase& Case = GetParam();
  EXPECT_EQ(FormatTime(Case.Value, Case.Decimals, Case.Style), Case.Text);
}

// Its date is the epoch itself, so the value is the fraction alone, about 0.3369 for 08:05:09.250.
const double MorningTime = MakeDateTime(1899, 12, 30, 8, 5, 9, 250);

// Hours always have two digits. Unlike durations, the time rounds to the nearest millisecond, so
// 0.5 days plus 0.4 ms gives 12:00:00.000. A value far beyond a day is capped at 999:59:59 as in
// FormatDuration, and NaN gives unknown in plain and locale style alike.
const TTimeCase TimeCases[] = {
    {"ExampleNoDecimals", MorningTime, 0, nsPlain, "08:05:09"},
    {"ExampleThreeDecimals", MorningTime, 3, nsPlain, "08:05:09.250"},
    {"NegativeDecimals", MorningTime, -3, nsPlain, "08:05:09.25"},
    {"Grouped", MorningTime, 0, nsGrouped, "08:05:09"},
    {"Midnight", 0.0, 0, nsPlain, "00:00:00"},
    {"LastMillisecond", MakeDateTime(1899, 12, 30, 23, 59, 59, 999), 3, nsPlain, "23:59:59.999"},
    {"RoundsToNearestMillisecond", 0.5 + 0.4 / double(Day), 3, nsPlain, "12:00:00.000"},
    // The whole value is converted, so hours pass 23.
    {"DayAndAHalf", 1.5, 0, nsPlain, "36:00:00"},
    {"Negative", -0.25, 0, nsPlain, "-06:00:00"},
    {"HugeIsCapped", 1e300, 0, nsPlain, "999:59:59"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0, nsPlain, "unknown"},
    {"LocaleNotANumber", std::numeric_limits<double>::quiet_NaN(), 0, nsLocale, "unknown"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatTimeTest, ::testing::ValuesIn(TimeCases), RowName<TTimeCase>);

using FormatDateAndTimeTest = TTableTest<TTimeCase>;

TEST_P(FormatDateAndTimeTest, Text) {
  const TTimeCase& Case = GetParam();
  EXPECT_EQ(FormatDateAndTime(Case.Value, Case.Decimals, Case.Style), Case.Text);
}

// 2026-03-07 with the MorningTime clock; used by the table below and by the strftime tests.
const double MorningDateTime = MakeDateTime(2026, 3, 7, 8, 5, 9, 250);

// The date and the time are joined by one space. A value below one day keeps that space before an
// empty date part, while exactly 0.0 prints nothing at all. Out of range, NaN, or a rounding that
// passes 9999-12-31 gives unknown. 0.9999999999 days is about 0.0086 ms short of midnight, so it
// rounds up into the next day.
const TTimeCase DateAndTimeCases[] = {
    {"ExampleLogFile", MorningDateTime, 3, nsPlain, "2026-03-07 08:05:09.250"},
    {"ExampleSettingsFile", MorningDateTime, -3, nsPlain, "2026-03-07 08:05:09.25"},
    {"ExampleRunStatistics", MorningDateTime, 0, nsGrouped, "2026-03-07 08:05:09"},
    {"ZeroIsNoDate", 0.0, 3, nsPlain, ""},
    {"ZeroIsNoDateLocale", 0.0, 0, nsLocale, ""},
    {"ExampleEdgeTimeOnly", 0.25, 0, nsPlain, " 06:00:00"},
    {"WholeSecondsSettings", MakeDateTime(2026, 3, 7, 8, 5, 9), -3, nsPlain, "2026-03-07 08:05:09"},
    {"MidnightKeepsTime", MakeDateTime(2026, 3, 7), 0, nsPlain, "2026-03-07 00:00:00"},
    // A time of day that rounds to 24:00 belongs to the next day.
    {"RoundsIntoNextDay", MakeDateTime(2026, 3, 7) + 0.9999999999, 3, nsPlain, "2026-03-08 00:00:00.000"},
    {"RoundsIntoNextYear", MakeDateTime(2025, 12, 31) + 0.9999999999, 0, nsPlain, "2026-01-01 00:00:00"},
    // Before 1899-12-30 the fraction still counts forward from midnight.
    {"NegativeDateTime", -1.25, 0, nsPlain, "1899-12-29 06:00:00"},
    {"LastMoment", MakeDateTime(9999, 12, 31, 23, 59, 59, 999), 3, nsPlain, "9999-12-31 23:59:59.999"},
    {"RoundsPastLastDate", MakeDateTime(9999, 12, 31) + 0.9999999999, 0, nsPlain, "unknown"},
    {"OutOfRange", 1e10, 0, nsPlain, "unknown"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0, nsPlain, "unknown"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatDateAndTimeTest, ::testing::ValuesIn(DateAndTimeCases), RowName<TTimeCase>);

// The locale style goes through strftime with the locale's formats; "C" has
// fixed ones, so this is the same on every machine.
class LocaleDateTimeTest : public OutputFormatTest {
 protected:
  void SetUp() override {
    // setlocale with a null pointer only queries, and the string it returns may be overwritten by
    // the next call, so it is copied into SavedLocale first.
    const char* Current = std::setlocale(LC_ALL, nullptr);
    SavedLocale = Current ? Current : "C";
    // A fatal assertion in SetUp stops the test when "C" cannot be set, so no expectation runs
    // under another locale.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  }
  // Puts the C runtime locale back; the inherited TFormatSettings restores the formatter's own
  // globals separately.
  void TearDown() override { std::setlocale(LC_ALL, SavedLocale.c_str()); }

 private:
  std::string SavedLocale;
};

TEST_F(LocaleDateTimeTest, CLocaleFormats) {
  // %x in the "C" locale is month/day/two-digit year.
  EXPECT_EQ(FormatDate(MorningDateTime, nsLocale), "03/07/26");
  // In nsLocale the time shows no fraction, even with three decimals asked for.
  EXPECT_EQ(FormatTime(MorningDateTime, 3, nsLocale), "08:05:09");
  EXPECT_EQ(FormatTime(MorningTime, 0, nsLocale), "08:05:09");
  // %c in the "C" locale is "%a %b %e %H:%M:%S %Y", so a single-digit day is padded with a space.
  EXPECT_EQ(FormatDateAndTime(MorningDateTime, 0, nsLocale), "Sat Mar  7 08:05:09 2026");
  // Rounding into the next day happens before the date reaches strftime, giving Sunday the 8th.
  EXPECT_EQ(FormatDateAndTime(MakeDateTime(2026, 3, 7) + 0.9999999999, 0, nsLocale), "Sun Mar  8 00:00:00 2026");
  // A negative value still maps to a date and time, 1899-12-29 06:00, as in plain style.
  EXPECT_EQ(FormatDateAndTime(-1.25, 0, nsLocale), "Fri Dec 29 06:00:00 1899");
}

TEST_F(LocaleDateTimeTest, FailedConversionsAreUnknown) {
  // Values the locale path cannot convert print unknown.
  EXPECT_EQ(FormatDate(1e10, nsLocale), "unknown");
  EXPECT_EQ(FormatDateAndTime(-1e10, 0, nsLocale), "unknown");
  // In plain style 1e300 is capped at 999:59:59; the locale style gives unknown instead.
  EXPECT_EQ(FormatTime(1e300, 0, nsLocale), "unknown");
}

TEST_F(LocaleDateTimeTest, LoadNumberLocaleFromC) {
  // Start from defaults and set two fields to odd values, so the checks below prove
  // LoadNumberLocale writes them rather than leaving them.
  NumberLocale = TNumberLocale();
  NumberLocale.DecimalSeparator = "?";
  NumberLocale.LeadingZero = 7;
  // Reads the "C" locale that SetUp installed.
  LoadNumberLocale();
  EXPECT_EQ(NumberLocale.DecimalSeparator, ".");
  // "C" has no grouping: an empty separator and group sizes of 0.
  EXPECT_EQ(NumberLocale.ThousandSeparator, "");
  EXPECT_EQ(NumberLocale.IntegerGroup, 0);
  EXPECT_EQ(NumberLocale.FractionGroup, 0);
  EXPECT_EQ(NumberLocale.NegativeSign, "-");
  EXPECT_EQ(NumberLocale.NegativeMode, 1);
  EXPECT_EQ(NumberLocale.LeadingZero, 1);
  EXPECT_EQ(NumberLocale.ListSeparator, ";");
  EXPECT_EQ(NumberLocale.TimeSeparator, ":");
  // With an empty separator and group size 0, nsLocale prints the integer part ungrouped.
  EXPECT_EQ(FormatNumber(std::int64_t(-1234567), 2, nsLocale), "-12345.67");
}

// --- Plural -------------------------------------------------------------------

struct TPluralCase {
  const char* Name;
  std::int32_t Count;
  const char* Text;
};

using PluralTest = ::testing::TestWithParam<TPluralCase>;

// This suite uses TestWithParam directly, so no settings are saved or set around its rows; Plural
// returns an empty text only for 1 and -1, and "s" for every other row, including 0 and both int32
// ends.
TEST_P(PluralTest, Text) { EXPECT_EQ(Plural(GetParam().Count), GetParam().Text); }

const TPluralCase PluralCases[] = {
    {"One", 1, ""},
    {"MinusOne", -1, ""},
    {"Zero", 0, "s"},
    {"Two", 2, "s"},
    {"MinusTwo", -2, "s"},
    {"Smallest", std::numeric_limits<std::int32_t>::min(), "s"},
    {"Largest", std::numeric_limits<std::int32_t>::max(), "s"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PluralTest, ::testing::ValuesIn(PluralCases), RowName<TPluralCase>);

}  // namespace
