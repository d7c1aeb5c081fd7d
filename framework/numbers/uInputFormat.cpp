/*
 * Reads user-entered or stored text into numbers, durations, dates and times. Every number reader
 * goes through ParseFloat. ParseFloat runs the expression parser with the locale's or fixed
 * separators, and either records problems in the caller's message list or raises them together as
 * EConvertError; the integer readers scale the bounds by a denominator first. Dates outside style
 * 1 are split into year, month and day fields, checked, and counted as days from 30 December 1899.
 * Times of day are summed as milliseconds from the right and turned into a fraction of a day.
 * Style 1 hands both dates and times to the locale through std::get_time.
 */
#include "framework/numbers/uInputFormat.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "framework/numbers/uDParser.h"
#include "framework/numbers/uParserMsg.h"
#include "framework/numbers/uVector.h"
#include "framework/shell/uDictionary.h"

namespace {

// Turns milliseconds into the day units TDateTime counts in.
constexpr long double MsPerDay = 86400000;

// With UseLocale the separators come from NumberLocale; otherwise the decimal separator is "." and
// the grouping separator is ",".
void SetSeparators(TDParser& Parser, bool UseLocale) {
  Parser.DecimalSeparator = UseLocale ? NumberLocale.DecimalSeparator : ".";
  Parser.GroupingSeparator = UseLocale ? NumberLocale.ThousandSeparator : ",";
}

// Text / Denominator between the bounds divided by it, multiplied back and rounded.
template <typename TInteger>
std::int64_t ParseScaled(const std::string& Text, bool UseLocale, TParserMessages* Messages, TInteger Minimum,
                         TInteger Default, TInteger Maximum, TInteger Denominator) {
  // A denominator of 0 would make every bound infinite: it counts as none.
  const long double By = Denominator == 0 ? 1.0L : static_cast<long double>(Denominator);
  // Text is read in units of Denominator: with Denominator 1000, bounds 0 and 10000 become 0 and
  // 10, and a text of 2.5 is accepted and returned as 2500.
  const long double Value = ParseFloat(Text, UseLocale, Messages, Minimum / By, Default / By, Maximum / By);
  return RoundToInt64(Value * By);
}

// Blanks, a run of signs (an odd number of "-" is negative), then digits; an empty field is 0.
std::int32_t LenientInteger(std::string_view Text) {
  // A field that is empty or holds only blanks reads as 0.
  std::size_t At = Text.find_first_not_of(" \t");
  if (At == std::string_view::npos) return 0;
  bool Negative = false;
  // " -+-12" has two minus signs and reads as 12; any non-digit after the signs ends the number.
  for (; At < Text.size() && (Text[At] == '+' || Text[At] == '-'); ++At) Negative ^= Text[At] == '-';
  std::int32_t Value = 0;
  // No valid field has more than 4 digits: stop growing long before overflow.
  for (; At < Text.size() && Text[At] >= '0' && Text[At] <= '9'; ++At)
    if (Value < 100000000) Value = Value * 10 + (Text[At] - '0');
  return Negative ? -Value : Value;
}

bool IsLeapYear(std::int32_t Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

bool IsValidDate(std::int32_t Year, std::int32_t Month, std::int32_t Day) {
  static constexpr std::int32_t Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years outside 1..9999 are refused, which also keeps the year arithmetic of EncodeDate
  // non-negative.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1) return false;
  return Day <= Days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

// Days since 30 December 1899 of a valid date.
TDateTime EncodeDate(std::int32_t Year, std::int32_t Month, std::int32_t Day) {
  // Days from 1 March of year 0 in the proleptic Gregorian calendar.
  const std::int64_t Y = Year - (Month <= 2 ? 1 : 0);
  const std::int64_t Era = Y / 400;
  const std::int64_t YearOfEra = Y - Era * 400;
  // Months are shifted so March is 0 and February last, which puts the leap day at the end of the
  // counted year; (153 * m + 2) / 5 is the number of days before month m in that order.
  const std::int64_t DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
  const std::int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  constexpr std::int64_t To18991230 = 693899;
  // 30 December 1899 traces to Era 4, YearOfEra 299, DayOfYear 304 and DayOfEra 109511, which
  // totals 693899 and so gives 0.
  return TDateTime(Era * 146097 + DayOfEra - To18991230);
}

struct TDateFields {
  std::int32_t Year = 0, Month = 0, Day = 0;
  bool Known = false;
};

TDateFields SplitDate(const std::string& Text) {
  struct TLayout {
    char Separator;
    int Year, Month, Day;  // field positions
  };
  // The first separator in this list that occurs in the text decides the layout. The numbers give
  // the field positions of year, month and day, so "/" reads month, day, year.
  static constexpr TLayout Layouts[] = {{'/', 2, 0, 1}, {'-', 0, 1, 2}, {':', 0, 1, 2}, {'.', 2, 1, 0}};
  for (const TLayout& Layout : Layouts) {
    if (Text.find(Layout.Separator) == std::string::npos) continue;
    std::int32_t Fields[3] = {};
    std::string_view Rest = Text;
    for (std::int32_t& Field : Fields) {
      const std::size_t End = Rest.find(Layout.Separator);
      // Missing fields stay 0, which later fails IsValidDate; text after a third separator is
      // ignored.
      Field = LenientInteger(Rest.substr(0, End));
      Rest = End == std::string_view::npos ? std::string_view() : Rest.substr(End + 1);
    }
    return {Fields[Layout.Year], Fields[Layout.Month], Fields[Layout.Day], true};
  }
  const std::string_view Digits = Text;
  if (Text.size() == 6) {
    const std::int32_t Year = LenientInteger(Digits.substr(0, 2));
    // Two-digit years below 30 fall in the 2000s and the rest in the 1900s.
    return {Year < 30 ? 2000 + Year : 1900 + Year, LenientInteger(Digits.substr(2, 2)),
            LenientInteger(Digits.substr(4, 2)), true};
  }
  if (Text.size() == 8)
    return {LenientInteger(Digits.substr(0, 4)), LenientInteger(Digits.substr(4, 2)),
            LenientInteger(Digits.substr(6, 2)), true};
  // Any other length without a separator leaves Known false, which ParseDate turns into a silent
  // 0.
  return {};
}

// The locale's own forms of style 1.
bool ReadLocaleForm(const std::string& Text, const char* Format, std::tm& Time) {
  std::istringstream Stream(Text);
  // The global C++ locale supplies the forms behind %x and %X.
  Stream.imbue(std::locale());
  Stream >> std::get_time(&Time, Format);
  return !Stream.fail();
}

TDateTime LocaleDateTime(const std::string& Text, const char* Format, bool WithDate, bool WithTime) {
  std::tm Time{};
  // A text the locale cannot read gives 0 with no warning.
  if (!ReadLocaleForm(Text, Format, Time)) return 0;
  TDateTime Result = 0;
  // An invalid date leaves the date part at 0 while a time is still added.
  if (WithDate && IsValidDate(Time.tm_year + 1900, Time.tm_mon + 1, Time.tm_mday))
    Result = EncodeDate(Time.tm_year + 1900, Time.tm_mon + 1, Time.tm_mday);
  if (WithTime) Result += (Time.tm_hour * 3600 + Time.tm_min * 60 + Time.tm_sec) / 86400.0;
  return Result;
}

// The first three digits weigh 100, 10 and 1 ms, and later digits get weight 0; non-digits are
// skipped, so "25" gives 250.
std::int64_t FractionMs(std::string_view Digits) {
  std::int64_t Ms = 0, Weight = 100;
  for (char c : Digits)
    if (c >= '0' && c <= '9') {
      Ms += (c - '0') * Weight;
      Weight /= 10;
    }
  return Ms;
}

// Read from the right: seconds, then a weight for each colon (minutes, hours, days).
std::int64_t TimeMs(std::string_view Text) {
  constexpr std::int64_t Limit = 100000000;
  constexpr std::int64_t ColonWeights[] = {60000, 3600000, 86400000};
  if (Text.empty()) return 0;
  // The last character is left out of the search so a trailing point or comma starts no empty
  // fraction; that character is then skipped as a non-digit.
  const std::size_t Point = Text.substr(0, Text.size() - 1).find_last_of(".,");
  std::int64_t Sum = Point == std::string_view::npos ? 0 : FractionMs(Text.substr(Point + 1));
  const std::string_view Whole = Text.substr(0, Point);
  std::int64_t Weight = 1000;
  std::size_t Colons = 0;
  // "1:02:03.5" traces as 500 + 3 * 1000 + 0 * 10000; after the first colon it adds 2 * 60000 + 0
  // * 600000, and after the second 1 * 3600000, for 3723500.
  for (std::size_t i = Whole.size(); i-- > 0;) {
    const char c = Whole[i];
    if (c >= '0' && c <= '9') {
      Sum += (c - '0') * Weight;
      // The sum stops once it passes 10^8 ms and the weight is capped, so long digit runs cannot
      // overflow. Characters other than digits and colons are ignored, and colons past the third
      // leave the weight as it is.
      if (Sum > Limit) break;
      if (Weight < Limit) Weight *= 10;
    } else if (c == ':') {
      if (Colons < std::size(ColonWeights)) Weight = ColonWeights[Colons];
      ++Colons;
    }
  }
  return Sum;
}

}  // namespace

long double ParseFloat(const std::string& Text, bool UseLocale, TParserMessages* Messages, long double Minimum,
                       long double Default, long double Maximum) {
  TParserMessages Private;
  long double Value;
  {
    // Text left after a complete expression is reported as the parser is released:
    // "5 MiB" must not quietly read as 5.
    TDParser Parser(Text);
    SetSeparators(Parser, UseLocale);
    Parser.Messages = Messages ? Messages : &Private;
    Value = Parser.ReadBoundedReal(Minimum, Default, Maximum);
  }
  // Problems went to the local list only when the caller gave none, so only then are they raised.
  if (!Messages && Private.Count() > 0) throw EConvertError(Private.AsText());
  return Value;
}

std::uint32_t ParseInteger(const std::string& Text, bool UseLocale, std::uint32_t Minimum, std::uint32_t Default,
                           std::uint32_t Maximum, std::uint32_t Denominator, TParserMessages* Messages) {
  // The int64 result is narrowed to its low 32 bits.
  return std::uint32_t(ParseScaled(Text, UseLocale, Messages, Minimum, Default, Maximum, Denominator));
}

std::int32_t ParseSignedInteger(const std::string& Text, bool UseLocale, std::int32_t Minimum, std::int32_t Default,
                                std::int32_t Maximum, std::int32_t Denominator, TParserMessages* Messages) {
  // Going through uint32_t keeps the low 32 bits and reads them back as signed, so -5 stays -5.
  return std::int32_t(std::uint32_t(ParseScaled(Text, UseLocale, Messages, Minimum, Default, Maximum, Denominator)));
}

std::int64_t ParseInt64(const std::string& Text, bool UseLocale, TParserMessages* Messages, std::int64_t Minimum,
                        std::int64_t Default, std::int64_t Maximum, std::int64_t Denominator) {
  return ParseScaled(Text, UseLocale, Messages, Minimum, Default, Maximum, Denominator);
}

std::uint8_t ParseByte(const std::string& Text, bool UseLocale, std::uint8_t Default, TParserMessages* Messages) {
  // Bounds 0..255 with denominator 1 match the range of the byte the result is cast to.
  return std::uint8_t(ParseInteger(Text, UseLocale, 0, Default, 255, 1, Messages));
}

std::uint32_t ParseDuration(const std::string& Text, std::uint32_t Minimum, std::uint32_t, std::uint32_t Maximum,
                            bool UseLocale, TParserMessages* Messages) {
  TDParser Parser(Text);
  SetSeparators(Parser, UseLocale);
  Parser.Messages = Messages;
  // The bounds go straight to the parser's time reader, and Messages is passed on as given, null
  // included.
  return Parser.ReadTimeMs(Minimum, Maximum);
}

TDateTime ParseDate(const std::string& Text, std::uint8_t Style, const TMessageReceiver& Receiver) {
  // Style 1 skips the layout rules and never warns.
  if (Style == 1) return LocaleDateTime(Text, "%x", true, false);
  if (Text.empty()) return 0;
  TDateFields Date = SplitDate(Text);
  if (!Date.Known) return 0;
  // A month field of 53 reads as 3.
  if (Date.Month > 50) Date.Month -= 50;
  if (IsValidDate(Date.Year, Date.Month, Date.Day)) return EncodeDate(Date.Year, Date.Month, Date.Day);
  // The receiver gets the translated text with the parameter filled in; without a receiver, the
  // message routines get the message and its parameter.
  const std::string Message = "Invalid date %1.";
  if (Receiver)
    Receiver(ReplaceParam(Translate(Message), {Text}), mlWarning);
  else
    Warning(Message, {Text});
  return 0;
}

TDateTime ParseDateAndTime(const std::string& Text, std::uint8_t Style) {
  if (Style == 1) return LocaleDateTime(Text, "%x %X", true, true);
  const std::size_t Space = Text.find(' ');
  if (Space == std::string::npos) return ParseDate(Text, Style);
  // The time part ends at a carriage return if one follows the space; otherwise it runs to the end
  // of the text.
  const std::size_t LineEnd = Text.find('\r', Space + 1);
  // A date part that fails gives 0, and the time is still added on top of it.
  return ParseDate(Text.substr(0, Space), Style) +
         ParseTimeOfDay(Text.substr(Space + 1, LineEnd == std::string::npos ? LineEnd : LineEnd - Space - 1), Style);
}

TDateTime ParseTimeOfDay(const std::string& Text, std::uint8_t Style) {
  if (Style == 1) return LocaleDateTime(Text, "%X", false, true);
  // Milliseconds are divided by the day length: 3723500 ms becomes about 0.0431 of a day.
  return TDateTime(TimeMs(Text) / MsPerDay);
}
