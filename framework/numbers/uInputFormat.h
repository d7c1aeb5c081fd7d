// Reading of typed and stored values: numbers as bounded expressions with a
// default for an empty text, durations, dates and times.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "framework/messages/uMsg.h"
#include "framework/numbers/uOutputFormat.h"

class TParserMessages;

// Raised by the readers when no message list is given; carries every message line.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Takes the warning of an invalid date instead of the message routines.
using TMessageReceiver = std::function<void(const std::string& Text, TMessageLevel Level)>;

// UseLocale: the locale's decimal and grouping separators, else "." and ",".
// Text after a complete expression is a problem like any other ("5 MiB").
// Without Messages every problem is raised at once as EConvertError; with
// Messages they are recorded there.
long double ParseFloat(const std::string& Text, bool UseLocale, TParserMessages* Messages, long double Minimum,
                       long double Default, long double Maximum);
// The integer readers read Text / Denominator between the bounds divided by it,
// multiply back and round (ties to even).
std::uint32_t ParseInteger(const std::string& Text, bool UseLocale, std::uint32_t Minimum, std::uint32_t Default,
                           std::uint32_t Maximum, std::uint32_t Denominator, TParserMessages* Messages);
std::int32_t ParseSignedInteger(const std::string& Text, bool UseLocale, std::int32_t Minimum, std::int32_t Default,
                                std::int32_t Maximum, std::int32_t Denominator, TParserMessages* Messages);
std::int64_t ParseInt64(const std::string& Text, bool UseLocale, TParserMessages* Messages, std::int64_t Minimum,
                        std::int64_t Default, std::int64_t Maximum, std::int64_t Denominator);
std::uint8_t ParseByte(const std::string& Text, bool UseLocale, std::uint8_t Default, TParserMessages* Messages);
// Milliseconds of "[[[d:]h:]m:]s"; an empty text is 0, then bounded. Without
// Messages problems are dropped.
std::uint32_t ParseDuration(const std::string& Text, std::uint32_t Minimum, std::uint32_t Default,
                            std::uint32_t Maximum, bool UseLocale, TParserMessages* Messages);

// Style 1: the locale's own date and time forms. Any other style: the layout
// by the first of "/" (M/D/Y), "-" (Y-M-D), ":" (Y:M:D), "." (D.M.Y) found, or
// YYMMDD and YYYYMMDD; a month above 50 counts 50 less. An invalid date gives 0
// and the warning "Invalid date '...'.", through Receiver when given, else
// through the message routines; an empty or unknown layout gives 0 silently.
TDateTime ParseDate(const std::string& Text, std::uint8_t Style, const TMessageReceiver& Receiver = nullptr);
// The date up to the first space, the time of day after it up to a line end.
TDateTime ParseDateAndTime(const std::string& Text, std::uint8_t Style);
// "h:m:s.fff" read from the right, as a fraction of a day.
TDateTime ParseTimeOfDay(const std::string& Text, std::uint8_t Style);
