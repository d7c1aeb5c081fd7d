// Text formats of numbers, byte sizes, durations, dates and times: a plain
// style for files, a fixed grouped style and the style of the user's locale.
#pragma once

#include <cstdint>
#include <string>

enum TNumberStyle : std::uint8_t { nsPlain, nsGrouped, nsLocale };

enum TDurationForm : std::uint8_t { dfSeconds, dfMinutes, dfHours, dfHoursFixed, dfDays };

// A date-time: whole days since 30 December 1899, the fraction the time of day; 0 = no date.
using TDateTime = double;

struct TNumberLocale {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator = ",";
  int IntegerGroup = 0;
  int FractionGroup = 0;
  std::string NegativeSign = "-";
  int NegativeMode = 1;
  int LeadingZero = 2;
  std::string ListSeparator = ";";
  std::string TimeSeparator = ":";
};

// Digits base of every formatter, 2 .. 36; 10 by default.
extern std::uint8_t NumericBase;
// False: no grouping separator in any style.
extern bool UseThousandSeparator;
// Read once at start-up by LoadNumberLocale; tests set it themselves.
extern TNumberLocale NumberLocale;

// Fills NumberLocale from the user's locale (LC_NUMERIC, LC_TIME).
void LoadNumberLocale();

// Value read as Value * base^-abs(Decimals). Decimals < 0 drops trailing fraction zeros.
// The smallest and largest 64-bit values give "Out of 64-bit range".
std::string FormatNumber(std::int64_t Value, std::int32_t Decimals, TNumberStyle Style);
std::string FormatNumber(std::int32_t Value, TNumberStyle Style);
std::string FormatNumber(std::int32_t Value, std::int32_t Decimals, TNumberStyle Style);
std::string FormatNumber(std::int64_t Value, TNumberStyle Style);
// "1 byte", "1,023 bytes", "1.5 KiB", ... "8 EiB".
std::string FormatByteSize(std::int64_t Count, TNumberStyle Style);
std::string FormatDuration(std::int64_t Milliseconds, TDurationForm Form, std::int32_t Decimals, bool Pad,
                           TNumberStyle Style);
std::string FormatPicture(const std::string& Picture, std::int64_t Value);
std::string FormatReal(long double Value, TNumberStyle Style);
std::string FormatDate(TDateTime Value, TNumberStyle Style);
std::string FormatTime(TDateTime Value, std::int32_t Decimals, TNumberStyle Style);
std::string FormatDateAndTime(TDateTime Value, std::int32_t Decimals, TNumberStyle Style);
// "s", or empty for 1 and -1.
std::string Plural(std::int32_t Count);
