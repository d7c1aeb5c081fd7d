// Text formats of numbers, byte sizes, durations, dates and times: a plain
// style for files, a fixed grouped style and the style of the user's locale.
#pragma once

#include <cstdint>
#include <string>

enum TNumberStyle : std::uint8_t { nsPlain, nsGrouped, nsLocale };

enum TDurationForm : std::uint8_t { dfSeconds, dfMinutes, dfHours, dfHoursFixed, dfDays };

// A date-time: whole days since 30 December 1899, the fraction the time of day; 0 = no date.
using TDateTime = double;

// The separators and rules of nsLocale. The initial values are those used when
// a locale item can't be read, except LeadingZero: Linux locales have no such
// flag, and their numbers show the "0" (the fallback for an unreadable item is 2).
struct TNumberLocale {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator = ",";
  int IntegerGroup = 0;   // digits per group left of the point; 0 = no grouping
  int FractionGroup = 0;  // digits per group right of the point, counted from it
  std::string NegativeSign = "-";
  int NegativeMode = 1;  // 0 "(1)", 1 "-1", 2 "- 1", 3 "1-", 4 "1 -"; others as 1
  int LeadingZero = 1;   // 1 = "0.5"; anything else ".5"
  std::string ListSeparator = ";";
  std::string TimeSeparator = ":";
};

// Digits base of every formatter, 2 .. 36 (any other value counts as 10); 10 by
// default. Change it only around a single call and restore it afterwards.
extern std::uint8_t NumericBase;
// False: no grouping separator in any style.
extern bool UseThousandSeparator;
// Read once at start-up by LoadNumberLocale; tests set it themselves.
extern TNumberLocale NumberLocale;

// Fills NumberLocale from the C library's current locale (LC_NUMERIC, LC_TIME).
// Not run by static initialisation, which would come before the program selects
// the user's locale: each program's main calls setlocale(LC_ALL, "") and then
// this, once, before anything is formatted in nsLocale.
void LoadNumberLocale();

// Value read as Value * base^-abs(Decimals). Decimals < 0 drops trailing fraction zeros.
// The smallest and largest 64-bit values give "Out of 64-bit range".
std::string FormatNumber(std::int64_t Value, std::int32_t Decimals, TNumberStyle Style);
std::string FormatNumber(std::int32_t Value, TNumberStyle Style);
std::string FormatNumber(std::int32_t Value, std::int32_t Decimals, TNumberStyle Style);
std::string FormatNumber(std::int64_t Value, TNumberStyle Style);
// "1 byte", "1,023 bytes", "1.5 KiB", ... "8 EiB"; a negative count gets "-" in front.
std::string FormatByteSize(std::int64_t Count, TNumberStyle Style);
// Decimals 1, 2, 3: tenths, hundredths, thousandths (negative: without trailing
// zeros, and without the separator when no digit is left); other values none.
// Spans of 1000 * (2^32 - 1) ms or more show 999:59:59.999 (dfDays: after the days).
std::string FormatDuration(std::int64_t Milliseconds, TDurationForm Form, std::int32_t Decimals, bool Pad,
                           TNumberStyle Style);
// Zero padding and the like: "0" digit, "#" digit or space, "." "," "+" "-" " ".
std::string FormatPicture(const std::string& Picture, std::int64_t Value);
// Shortest decimal text (trailing fraction zeros dropped). A value too large for
// 64-bit digits gives mantissa "E" exponent ("1.5E30"); NaN "NAN", infinities "INF", "-INF".
std::string FormatReal(long double Value, TNumberStyle Style);
// Dates from 0001-01-01 to 9999-12-31; other values, NaN and failed locale
// conversions give "unknown". In nsLocale the decimals are ignored (strftime
// has no fractions of a second).
std::string FormatDate(TDateTime Value, TNumberStyle Style);
// nsPlain, nsGrouped: Value * 86 400 000 ms as hh:mm:ss (hours may pass 23).
std::string FormatTime(TDateTime Value, std::int32_t Decimals, TNumberStyle Style);
// Date, " ", time of day; a time that rounds up to 24:00 moves to the next day.
std::string FormatDateAndTime(TDateTime Value, std::int32_t Decimals, TNumberStyle Style);
// "s", or empty for 1 and -1.
std::string Plural(std::int32_t Count);
