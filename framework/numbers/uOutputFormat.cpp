/*
 * Turns integers, byte counts, durations, picture templates, reals and date-times into text. Three
 * globals steer all of it: NumericBase, UseThousandSeparator, and NumberLocale, which
 * LoadNumberLocale fills from the operating system and which only the nsLocale style reads.
 * FormatNumber is the core: FormatByteSize and FormatReal reduce their values to a scaled integer
 * plus a decimal count and hand both to it. The date and time routines split a day count with
 * SplitDateTime. They then either ask the platform for locale text, or build a plain date and pass
 * the time of day to FormatDuration.
 */
#include "framework/numbers/uOutputFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

#include "framework/shell/uDictionary.h"
#include "platform/uOsLocale.h"

// Any base outside 2 to 36 is treated as 10 by Base().
std::uint8_t NumericBase = 10;
bool UseThousandSeparator = true;
// Keeps its default-constructed values until LoadNumberLocale runs; nsLocale output before that
// uses those defaults.
TNumberLocale NumberLocale;

namespace {

constexpr char DigitTable[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* OutOfRangeText = "Out of 64-bit range";
constexpr const char* UnknownText = "unknown";
constexpr std::int64_t MinInt64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t MaxInt64 = std::numeric_limits<std::int64_t>::max();

constexpr std::uint64_t MsPerDay = 86400000;
// 1000 * (2^32 - 1): longer spans show as 999:59:59.999.
constexpr std::uint64_t DurationCap = 1000ull * 0xFFFFFFFFull;
// TDateTime 0 is 1899-12-30, 25 569 days before 1970-01-01.
constexpr std::int64_t DateTimeToUnixDays = 25569;
// 0001-01-01 and 9999-12-31 as TDateTime days.
constexpr std::int64_t FirstDay = -693593;
constexpr std::int64_t LastDay = 2958465;

// A digit string is at most 64 characters (base 2).
constexpr int MaxDigits = 64;

unsigned Base() { return NumericBase >= 2 && NumericBase <= 36 ? NumericBase : 10; }

std::uint64_t Magnitude(std::int64_t Value) {
  // Negating in unsigned arithmetic avoids signed overflow: the minimum int64 gives 2^63.
  return Value < 0 ? 0 - static_cast<std::uint64_t>(Value) : static_cast<std::uint64_t>(Value);
}

// Digits of Value in the current base, most significant first; 0 gives "0".
int ToDigits(std::uint64_t Value, char (&Digits)[MaxDigits]) {
  unsigned B = Base();
  if (B == 10) return static_cast<int>(std::to_chars(Digits, Digits + MaxDigits, Value).ptr - Digits);
  // Other bases build the digits backwards and then reverse them; the do-while yields "0" for
  // zero. Example: 255 in base 16 gives "FF".
  char Reversed[MaxDigits];
  int Count = 0;
  do {
    Reversed[Count++] = DigitTable[Value % B];
    Value /= B;
  } while (Value != 0);
  std::reverse_copy(Reversed, Reversed + Count, Digits);
  return Count;
}

void AppendDecimal(std::string& Text, std::uint64_t Value) {
  char Buffer[24];
  Text.append(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr);
}

// Value in decimal, at least Width digits with leading zeros (Width <= 20).
void AppendPadded(std::string& Text, std::uint64_t Value, std::size_t Width) {
  char Buffer[24];
  const char* End = std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr;
  const std::size_t Length = std::size_t(End - Buffer);
  // Example: 7 with Width 2 gives "07", while 123 with Width 2 stays "123".
  if (Length < Width) Text.append(Width - Length, '0');
  Text.append(Buffer, Length);
}

// Styles other than nsPlain and nsLocale behave as nsGrouped.
TNumberStyle Normalise(TNumberStyle Style) { return Style == nsPlain || Style == nsLocale ? Style : nsGrouped; }

std::string_view DecimalSeparatorOf(TNumberStyle Style) {
  return Style == nsLocale ? std::string_view(NumberLocale.DecimalSeparator) : std::string_view(".");
}

// Text is built from right to left, so pieces go in reversed.
void PutFront(std::string& Reversed, std::string_view Piece) { Reversed.append(Piece.rbegin(), Piece.rend()); }

// Only the locale style uses NegativeMode. Mode 0 wraps the text in parentheses; 2 and 4 add a
// space; 3 and 4 put the sign after the text; 1 or any other value puts the sign in front with no
// space. Example: mode 3 turns "5" into "5-".
std::string WithSign(std::string Text, bool Negative, TNumberStyle Style) {
  if (!Negative) return Text;
  if (Style != nsLocale) return "-" + Text;
  const std::string& Sign = NumberLocale.NegativeSign;
  switch (NumberLocale.NegativeMode) {
    case 0:
      return "(" + Text + ")";
    case 2:
      return Sign + " " + Text;
    case 3:
      return Text + Sign;
    case 4:
      return Text + " " + Sign;
    default:
      return Sign + Text;
  }
}

// The calendar date of a day count since 1970-01-01 (H. Hinnant's civil_from_days).
void CivilFromDays(std::int64_t Days, int& Year, int& Month, int& Day) {
  Days += 719468;
  const std::int64_t Era = (Days >= 0 ? Days : Days - 146096) / 146097;
  const std::int64_t DayOfEra = Days - Era * 146097;
  const std::int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const std::int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const std::int64_t MonthIndex = (5 * DayOfYear + 2) / 153;
  Day = static_cast<int>(DayOfYear - (153 * MonthIndex + 2) / 5 + 1);
  // Month index 0 is March, so indexes 10 and 11 are January and February; those belong to the
  // next civil year and add one to Year.
  Month = static_cast<int>(MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9);
  Year = static_cast<int>(YearOfEra + Era * 400 + (Month <= 2 ? 1 : 0));
}

// A date-time split the way the original's time stamps are: the whole days
// truncated towards zero, the time of day from the absolute fraction rounded to
// milliseconds (so -1.25 is 1899-12-29 06:00). With CarryDay a time that rounds
// to 24:00 becomes 00:00 of the next day; without it, the time wraps to 00:00.
struct TSplitDateTime {
  std::int64_t Days = 0;
  std::int64_t Milliseconds = 0;
};

bool SplitDateTime(TDateTime Value, bool CarryDay, TSplitDateTime& Split) {
  // Gives false for NaN, infinities and days outside FirstDay to LastDay; the final return also
  // catches a carry past LastDay.
  if (!std::isfinite(Value)) return false;
  const double Whole = std::trunc(Value);
  if (Whole < double(FirstDay) || Whole > double(LastDay)) return false;
  Split.Days = static_cast<std::int64_t>(Whole);
  // The fraction is taken in long double and rounded to the nearest millisecond, so 0.9999999999
  // of a day rounds to 86 400 000 and takes the wrap below.
  Split.Milliseconds = std::llround(std::fabs(static_cast<long double>(Value) - Whole) * MsPerDay);
  if (Split.Milliseconds >= std::int64_t(MsPerDay)) {
    Split.Milliseconds -= std::int64_t(MsPerDay);
    if (CarryDay) ++Split.Days;
  }
  return Split.Days <= LastDay;
}

os::TCivilDateTime ToCivil(const TSplitDateTime& Split) {
  os::TCivilDateTime Civil;
  // Milliseconds is below one day here, so Hour stays within 0 to 23; the sub-second part is
  // dropped.
  CivilFromDays(Split.Days - DateTimeToUnixDays, Civil.Year, Civil.Month, Civil.Day);
  const std::int64_t Seconds = Split.Milliseconds / 1000;
  Civil.Hour = static_cast<int>(Seconds / 3600);
  Civil.Minute = static_cast<int>(Seconds / 60 % 60);
  Civil.Second = static_cast<int>(Seconds % 60);
  return Civil;
}

std::string LocaleDateTime(const TSplitDateTime& Split, os::TLocaleDateTimeFormat Format) {
  os::TOsResult<std::string> Text = os::FormatLocaleDateTime(ToCivil(Split), Format);
  // A platform failure shows as "unknown" rather than as an empty text.
  return Text ? std::move(Text).Value() : std::string(UnknownText);
}

// Year-month-day of a whole day count already checked against the date range.
std::string PlainDate(std::int64_t Days) {
  int Year, Month, Day;
  CivilFromDays(Days - DateTimeToUnixDays, Year, Month, Day);
  std::string Text;
  Text.reserve(10);
  // The year is padded to four digits, so FirstDay gives "0001-01-01".
  AppendPadded(Text, static_cast<std::uint64_t>(Year), 4);
  Text += '-';
  AppendPadded(Text, static_cast<std::uint64_t>(Month), 2);
  Text += '-';
  AppendPadded(Text, static_cast<std::uint64_t>(Day), 2);
  return Text;
}

// A locale number item: its text as an integer, Default when it is not one.
int LocaleNumber(const std::string& Text, int Default) {
  int Result = 0;
  const char* End = Text.data() + Text.size();
  auto [Ptr, Error] = std::from_chars(Text.data(), End, Result);
  // The whole text must be a number: "", " 3" and "3x" all give Default.
  return Error == std::errc() && Ptr == End && !Text.empty() ? Result : Default;
}

std::string LocaleText(os::TLocaleItem Item, const char* Default) {
  os::TOsResult<std::string> Text = os::LocaleItem(Item);
  return Text ? std::move(Text).Value() : std::string(Default);
}

}  // namespace

void LoadNumberLocale() {
  TNumberLocale Locale;
  Locale.DecimalSeparator = LocaleText(os::liDecimalSeparator, ".");
  Locale.ThousandSeparator = LocaleText(os::liThousandSeparator, ",");
  // "3;2;0": the first field is the integer group, the second the fraction group.
  const std::string Grouping = LocaleText(os::liGrouping, "0");
  const std::size_t First = Grouping.find(';');
  // When the item cannot be read, the fallback "0" parses as 0 and turns integer grouping off. The
  // 3 applies only when the first field is not a number, such as an empty text.
  Locale.IntegerGroup = LocaleNumber(Grouping.substr(0, First), 3);
  if (First != std::string::npos) {
    const std::size_t Second = Grouping.find(';', First + 1);
    // The second field runs to the next ';' or to the end of the text: "3;2" gives FractionGroup
    // 2.
    const std::size_t Length = Second == std::string::npos ? std::string::npos : Second - First - 1;
    Locale.FractionGroup = LocaleNumber(Grouping.substr(First + 1, Length), 0);
  } else {
    Locale.FractionGroup = 0;
  }
  Locale.NegativeSign = LocaleText(os::liNegativeSign, "-");
  Locale.NegativeMode = LocaleNumber(LocaleText(os::liNegativeMode, "1"), 1);
  Locale.LeadingZero = LocaleNumber(LocaleText(os::liLeadingZero, "2"), 2);
  Locale.ListSeparator = LocaleText(os::liListSeparator, ";");
  Locale.TimeSeparator = LocaleText(os::liTimeSeparator, ":");
  // Built in a local and assigned once, so a failing item only falls back to its own default.
  NumberLocale = std::move(Locale);
}

std::string FormatNumber(std::int64_t Value, std::int32_t Decimals, TNumberStyle Style) {
  if (Value == MinInt64 || Value == MaxInt64) return OutOfRangeText;
  Style = Normalise(Style);
  const unsigned B = Base();
  // Fast path: to_chars writes the sign and the digits with no grouping.
  if (Style == nsPlain && B == 10 && Decimals == 0) {
    char Buffer[24];
    return std::string(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr);
  }

  std::string_view DecimalSeparator = DecimalSeparatorOf(Style);
  std::string_view GroupSeparator = Style == nsLocale    ? std::string_view(NumberLocale.ThousandSeparator)
                                    : Style == nsGrouped ? std::string_view(",")
                                                         : std::string_view();
  const int IntegerGroup = Style == nsLocale ? NumberLocale.IntegerGroup : 3;
  const int FractionGroup = Style == nsLocale ? NumberLocale.FractionGroup : 3;
  // This global switch removes separators for every style, the locale's included.
  if (!UseThousandSeparator) GroupSeparator = {};

  char Digits[MaxDigits];
  // Zero has no digits at all; the loop then emits '0' characters where positions need them.
  int Remaining = Value == 0 ? 0 : ToDigits(Magnitude(Value), Digits);
  // Position relative to the decimal point: negative in the fraction.
  std::int64_t Position = -std::abs(static_cast<std::int64_t>(Decimals));
  // With negative decimals, fraction zeros show only left of a non-zero digit.
  bool ShowZeros = Decimals >= 0;
  std::string Reversed;
  // Enough for every digit with a separator behind it; absurd decimals grow it as needed.
  Reversed.reserve(static_cast<std::size_t>(std::min<std::int64_t>(Remaining - Position, 64)) *
                       (1 + GroupSeparator.size()) +
                   DecimalSeparator.size() + 2);
  // Walks the places from the rightmost shown one leftwards, one digit per turn, using '0' once
  // the digits run out. Example: 12345 with 2 decimals, grouped, writes 5 and 4, then the point at
  // position 0, then 3, 2 and 1, giving "123.45". 1500 with -3 decimals skips both zeros before
  // the 5 and gives "1.5".
  for (;;) {
    const char Digit = Remaining > 0 ? Digits[Remaining - 1] : '0';
    if (Digit != '0') {
      Reversed += Digit;
      ShowZeros = true;
    } else if (ShowZeros) {
      Reversed += '0';
    }
    if (Remaining > 0) --Remaining;
    ++Position;
    // Stops as soon as all digits are used and the integer part has at least one place, before any
    // group separator due at that place. So 123456 gives "123,456", not ",123,456".
    if (Remaining == 0 && Position > 0) break;
    if (Position == 0) {
      // Without any shown fraction digit the separator is left out, so 1000 with -3 decimals gives
      // "1".
      if (ShowZeros) PutFront(Reversed, DecimalSeparator);
      ShowZeros = true;
      if (Remaining > 0) continue;
      // Without a leading zero the locale shows ".5"; a zero with every fraction
      // digit dropped would be empty, so it keeps its "0".
      if (Style != nsLocale || NumberLocale.LeadingZero == 1 || Reversed.empty()) Reversed += '0';
      break;
    }
    if (Position < 0) {
      // Fraction groups count outwards from the point and only start once a digit has been shown.
      if (FractionGroup > 0 && ShowZeros && -Position % FractionGroup == 0) PutFront(Reversed, GroupSeparator);
    } else if (IntegerGroup > 0 && Position % IntegerGroup == 0) {
      PutFront(Reversed, GroupSeparator);
    }
  }
  std::reverse(Reversed.begin(), Reversed.end());
  return WithSign(std::move(Reversed), Value < 0, Style);
}

std::string FormatNumber(std::int32_t Value, TNumberStyle Style) { return FormatNumber(std::int64_t(Value), 0, Style); }

std::string FormatNumber(std::int32_t Value, std::int32_t Decimals, TNumberStyle Style) {
  return FormatNumber(std::int64_t(Value), Decimals, Style);
}

std::string FormatNumber(std::int64_t Value, TNumberStyle Style) { return FormatNumber(Value, 0, Style); }

std::string FormatByteSize(std::int64_t Count, TNumberStyle Style) {
  // The sign is written here and FormatNumber only sees the magnitude, so the locale's negative
  // mode is not applied to byte sizes.
  const std::uint64_t A = Magnitude(Count);
  std::string Text = Count < 0 ? "-" : "";
  if (A < 1024) {
    Text += FormatNumber(static_cast<std::int64_t>(A), 0, Style);
    Text += " byte";
    // A count of 1 gives "1 byte"; every other count below 1024 is given in bytes, such as "1,023
    // bytes" when grouped.
    Text += Plural(static_cast<std::int32_t>(A));
    return Text;
  }
  // Each unit has three rows: below 10 units hundredths, below 100 tenths,
  // below 1024 whole units. Products stay below 2^63 by the bounds.
  static constexpr char Units[] = "KMGTP";
  std::int64_t Shown = 0;
  std::int32_t Decimals = 0;
  char Unit = 'E';
  // Each unit is 1024 times the previous one, at Shift 10, 20 and so on up to 50, and adding Half
  // rounds to nearest. Example: 1536 bytes is below 10 KiB and gives (153 600 + 512) >> 10 = 150,
  // shown with -2 decimals as "1.5 KiB".
  for (int Index = 0; Index < 5; ++Index) {
    const int Shift = 10 * (Index + 1);
    const std::uint64_t Half = 1ull << (Shift - 1);
    if (A < (10ull << Shift)) {
      Shown = static_cast<std::int64_t>((100 * A + Half) >> Shift);
      Decimals = -2;
    } else if (A < (100ull << Shift)) {
      Shown = static_cast<std::int64_t>((10 * A + Half) >> Shift);
      Decimals = -1;
    } else if (A < (1ull << (Shift + 10))) {
      Shown = static_cast<std::int64_t>((A + Half) >> Shift);
      Decimals = 0;
    } else {
      // Too large for this unit, so the next one is tried.
      continue;
    }
    Unit = Units[Index];
    break;
  }
  if (Unit == 'E') {
    // Divided by 128 first so that the product stays within 63 bits.
    Shown = static_cast<std::int64_t>(((A / 128) * 100 + (1ull << 52)) >> 53);
    Decimals = -2;
  }
  Text += FormatNumber(Shown, Decimals, Style);
  Text += ' ';
  Text += Unit;
  Text += "iB";
  return Text;
}

std::string FormatDuration(std::int64_t Milliseconds, TDurationForm Form, std::int32_t Decimals, bool Pad,
                           TNumberStyle Style) {
  // Only nsLocale changes the separators; every other style uses ':', '.' and "; ".
  Style = Normalise(Style);
  const bool Locale = Style == nsLocale;
  const std::string_view TimeSeparator = Locale ? std::string_view(NumberLocale.TimeSeparator) : ":";
  const std::string_view DecimalSeparator = DecimalSeparatorOf(Style);
  const std::string_view ListSeparator = Locale ? std::string_view(NumberLocale.ListSeparator) : "; ";
  if (Form > dfDays) Form = dfSeconds;

  std::string Text;
  Text.reserve(32);
  std::uint64_t Span = Magnitude(Milliseconds);
  if (Milliseconds < 0) Text += '-';
  // From one minute up dfSeconds becomes dfMinutes, so the seconds-only form never shows more than
  // 59.
  if (Form == dfSeconds && Span >= 60000) Form = dfMinutes;

  if (Form == dfDays) {
    static constexpr struct {
      std::uint64_t Length;
      const char* Word;
    } Units[] = {{365 * MsPerDay, "year"}, {7 * MsPerDay, "week"}, {MsPerDay, "day"}};
    // Years, weeks and days are taken off in that order. Each is written as a count, a translated
    // word and the list separator, and a unit is skipped when its count is zero. Example: 90 000
    // 000 ms gives "1 day; " and leaves one hour for the clock part, "1:00:00".
    for (const auto& Unit : Units) {
      if (Span < Unit.Length) continue;
      // At most 2^63 / 365 days, about 2.9e8: fits Plural's 32 bits.
      const std::uint64_t Count = Span / Unit.Length;
      AppendDecimal(Text, Count);
      Text += ' ';
      Text += Translate(Unit.Word + Plural(static_cast<std::int32_t>(Count)));
      Text += ListSeparator;
      Span %= Unit.Length;
    }
  }

  std::uint64_t Hours = 999, Minutes = 59, Seconds = 59, Thousandths = 999;
  if (Span < DurationCap) {
    Thousandths = Span % 1000;
    const std::uint64_t Total = Span / 1000;
    Seconds = Total % 60;
    Minutes = Total / 60 % 60;
    Hours = Total / 3600;
  }
  if (Form == dfDays) Hours %= 24;

  // Hours in each form: dfMinutes shows them only when non-zero, or three spaces with Pad. dfHours
  // and dfDays drop the leading zero below 10, with a space instead when Pad is set. dfHoursFixed
  // always uses two digits.
  switch (Form) {
    case dfMinutes:
      if (Hours == 0) {
        if (Pad) Text += "   ";
        break;
      }
      if (Hours < 10 && Pad) Text += ' ';
      AppendDecimal(Text, Hours);
      Text += TimeSeparator;
      break;
    case dfHours:
    case dfHoursFixed:
    case dfDays:
      if (Hours < 10 && Form != dfHoursFixed) {
        if (Pad) Text += ' ';
        AppendDecimal(Text, Hours);
      } else {
        AppendPadded(Text, Hours, 2);
      }
      Text += TimeSeparator;
      break;
    case dfSeconds:
      break;
  }

  if (Form != dfSeconds) {
    // Minutes lose their leading zero only in dfMinutes with no hours shown. Example: 75 500 ms in
    // dfSeconds becomes dfMinutes and gives "1:15".
    if (Minutes >= 10 || Hours != 0 || Form != dfMinutes) {
      AppendPadded(Text, Minutes, 2);
    } else {
      if (Pad) Text += ' ';
      AppendDecimal(Text, Minutes);
    }
    Text += TimeSeparator;
    AppendPadded(Text, Seconds, 2);
  } else {
    // Reached only below one minute, so this writes just the seconds: 9 500 ms gives "9".
    AppendDecimal(Text, Hours * 3600 + Minutes * 60 + Seconds);
  }

  // A positive Decimals always shows fraction digits; a zero or negative one ends here for a whole
  // second.
  if (Thousandths == 0 && Decimals <= 0) return Text;
  // Truncated, never rounded.
  const std::int64_t Places = std::abs(static_cast<std::int64_t>(Decimals));
  // More than three places shows no fraction at all.
  const std::size_t Digits = Places <= 3 ? static_cast<std::size_t>(Places) : 0;
  if (Digits == 1) {
    const std::uint64_t Tenths = Thousandths / 100;
    // A negative count hides a tenths digit of 0.
    if (Decimals > 0 || Tenths != 0) {
      Text += DecimalSeparator;
      AppendDecimal(Text, Tenths);
    }
  } else if (Digits == 2 || Digits == 3) {
    const std::size_t SeparatorAt = Text.size();
    Text += DecimalSeparator;
    const std::size_t DigitsAt = Text.size();
    AppendPadded(Text, Digits == 2 ? Thousandths / 10 : Thousandths, Digits);
    // Negative decimals without Pad trim trailing zeros: 500 thousandths at two places give "5",
    // so 75 500 ms with -2 decimals reads "1:15.5".
    if (Decimals < 0 && !Pad) {
      while (Text.size() > DigitsAt && Text.back() == '0') Text.pop_back();
      // Hundredths of a remainder below 10 ms are "00": nothing is left to show.
      if (Text.size() == DigitsAt) Text.resize(SeparatorAt);
    }
  }
  return Text;
}

std::string FormatPicture(const std::string& Picture, std::int64_t Value) {
  if (Value == MinInt64 || Value == MaxInt64) return OutOfRangeText;
  char Digits[MaxDigits];
  // The picture is read right to left, and digits are consumed from the least significant one.
  int Remaining = ToDigits(Magnitude(Value), Digits);
  const bool Negative = Value < 0;
  const std::size_t Point = Picture.find('.');
  bool Started = false;
  std::string Reversed;
  Reversed.reserve(Picture.size());
  for (std::size_t Index = Picture.size(); Index-- > 0;) {
    const char Char = Picture[Index];
    const bool InFraction = Point != std::string::npos && Index > Point;
    switch (Char) {
      case '0':
      case '#':
        if (Remaining > 0) {
          const char Digit = Digits[--Remaining];
          // In the fraction a '#' turns zeros into spaces until something has been shown from the
          // right, so trailing fraction zeros blank out while inner ones stay.
          if (Digit == '0' && Char == '#' && InFraction && !Started) {
            Reversed += ' ';
          } else {
            Reversed += Digit;
            Started = true;
          }
        } else if (Char == '#' && (!InFraction || !Started)) {
          Reversed += ' ';
        } else {
          Reversed += '0';
          Started = true;
        }
        break;
      case '.':
        // A point before any shown digit becomes a space.
        Reversed += Started ? '.' : ' ';
        break;
      case ',':
        // A ',' shows only while more digits remain to its left, so no separator comes before the
        // first digit. Example: "#,##0.00" with 123456 gives "1,234.56", the point falling between
        // the two lowest digits.
        Reversed += Remaining > 0 ? ',' : ' ';
        break;
      case ' ':
        Reversed += ' ';
        break;
      case '+':
        Reversed += Negative ? '-' : '+';
        break;
      case '-':
        Reversed += Negative ? '-' : ' ';
        break;
      // Any other picture character is dropped from the output.
      default:
        break;
    }
  }
  std::reverse(Reversed.begin(), Reversed.end());
  return Reversed;
}

std::string FormatReal(long double Value, TNumberStyle Style) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
  Style = Normalise(Style);
  const unsigned B = Base();
  // Scaling stops before one more multiply by the base could take X out of the 64-bit range.
  const long double Bound = static_cast<long double>(MaxInt64 / B);
  long double X = Value;
  long double Epsilon = 5.6e-18L;
  std::int32_t Digits = 0;
  // Multiplies by the base until the fractional part is within the scaled tolerance, counting the
  // places as it goes. Example in base 10: 2.5 becomes 25 after one step, so it is shown as 25
  // with -1 decimals, "2.5".
  while (Epsilon < std::fabs(X - std::trunc(X)) && std::fabs(X) < Bound) {
    X *= B;
    Epsilon *= B;
    ++Digits;
  }
  // Ties to even (the default rounding mode).
  const long double Rounded = std::nearbyint(X);
  if (std::fabs(Rounded) < static_cast<long double>(MaxInt64)) {
    // Negative decimals drop the trailing zeros and a separator left at the end,
    // like the trailing-zero clean-up, and keep a sign behind the digits in place.
    return FormatNumber(static_cast<std::int64_t>(Rounded), -Digits, Style);
  }
  // Beyond 64-bit digits: the shortest round-trip mantissa and a decimal exponent,
  // readable again by ParseFloat.
  char Buffer[64];
  // Shortest round-trip scientific form of the magnitude: 1e30 gives "1e+30". Below it is
  // rewritten as "1E30", with the style's decimal separator in the mantissa and the exponent's '+'
  // removed.
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, std::fabs(Value), std::chars_format::scientific);
  const std::string_view Scientific(Buffer, static_cast<std::size_t>(Result.ptr - Buffer));
  const std::size_t E = Scientific.find('e');
  const std::string_view Mantissa = Scientific.substr(0, E);
  std::string Text;
  const std::size_t Point = Mantissa.find('.');
  Text.append(Mantissa.substr(0, Point));
  if (Point != std::string_view::npos) {
    Text += DecimalSeparatorOf(Style);
    Text.append(Mantissa.substr(Point + 1));
  }
  Text += 'E';
  std::string_view Exponent = Scientific.substr(E + 1);
  if (!Exponent.empty() && Exponent.front() == '+') Exponent.remove_prefix(1);
  Text.append(Exponent);
  return WithSign(std::move(Text), Value < 0, Style);
}

std::string FormatDate(TDateTime Value, TNumberStyle Style) {
  // A zero date-time gives an empty text rather than 1899-12-30.
  if (Value == 0) return {};
  TSplitDateTime Split;
  // No day carry: a time that rounds to midnight keeps its own date.
  if (!SplitDateTime(Value, false, Split)) return UnknownText;
  if (Style == nsLocale) return LocaleDateTime(Split, os::ldShortDate);
  return PlainDate(Split.Days);
}

std::string FormatTime(TDateTime Value, std::int32_t Decimals, TNumberStyle Style) {
  if (!std::isfinite(Value)) return UnknownText;
  if (Style == nsLocale) {
    TSplitDateTime Split;
    if (!SplitDateTime(Value, false, Split)) return UnknownText;
    return LocaleDateTime(Split, os::ldLongTime);
  }
  // Spans beyond the duration cap all show 999:59:59.999; the clamp only keeps
  // the conversion to 64 bits defined.
  constexpr long double Limit = 4.0e18L;
  // The day fraction becomes milliseconds: 0.5 gives 43 200 000 ms, shown as "12:00:00"; a
  // negative value gets a leading '-'.
  const long double Span = std::clamp(static_cast<long double>(Value) * MsPerDay, -Limit, Limit);
  return FormatDuration(std::llrint(Span), dfHoursFixed, Decimals, false, Style);
}

std::string FormatDateAndTime(TDateTime Value, std::int32_t Decimals, TNumberStyle Style) {
  if (Value == 0) return {};
  TSplitDateTime Split;
  // With day carry, a time that rounds up to 24:00 moves to the next date.
  if (!SplitDateTime(Value, true, Split)) return UnknownText;
  if (Style == nsLocale) return LocaleDateTime(Split, os::ldDateAndTime);
  // A time only (no whole days) has an empty date part, so the text starts with the space.
  std::string Text = Split.Days == 0 ? std::string() : PlainDate(Split.Days);
  Text += ' ';
  // The time part always uses dfHoursFixed, so hours are two digits, as in "06:00:00".
  Text += FormatDuration(Split.Milliseconds, dfHoursFixed, Decimals, false, Style);
  return Text;
}

// Both 1 and -1 take the singular; 0 and every other count take "s".
std::string Plural(std::int32_t Count) { return Count == 1 || Count == -1 ? std::string() : std::string("s"); }
