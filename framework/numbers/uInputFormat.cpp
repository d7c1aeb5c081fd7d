#include "framework/numbers/uInputFormat.h"

#include <cmath>
#include <sstream>

#include "framework/numbers/uOutputFormat.h"

// FIXME: reads plain decimal numbers only, until the expression parser reads typed values.
namespace {

struct TSeparators {
  std::string Decimal;
  std::string Grouping;
};

TSeparators SeparatorsFor(bool UseLocale) {
  if (UseLocale) return {NumberLocale.DecimalSeparator, NumberLocale.ThousandSeparator};
  return {".", ","};
}

bool StartsWithAt(const std::string& Text, std::size_t At, const std::string& Part) {
  return !Part.empty() && Text.compare(At, Part.size(), Part) == 0;
}

std::string GeneralFormat(long double Value) {
  std::ostringstream Stream;
  Stream.precision(15);
  Stream << double(Value);
  return Stream.str();
}

[[noreturn]] void RaiseExpressionExpected(const std::string& Found) {
  throw EConvertError("Expression expected but '" + Found + "' found");
}

// Digits with grouping separators skipped, an optional sign and fraction.
long double ReadDecimal(const std::string& Text, const TSeparators& Separators) {
  std::size_t At = Text.find_first_not_of(" \t");
  const std::size_t End = Text.find_last_not_of(" \t") + 1;
  bool Negative = false;
  if (Text[At] == '+' || Text[At] == '-') Negative = Text[At++] == '-';
  long double Value = 0, Scale = 0;
  bool AnyDigit = false;
  while (At < End) {
    const char c = Text[At];
    if (c >= '0' && c <= '9') {
      if (Scale == 0) {
        Value = Value * 10 + (c - '0');
      } else {
        Scale /= 10;
        Value += (c - '0') * Scale;
      }
      AnyDigit = true;
      ++At;
    } else if (Scale == 0 && StartsWithAt(Text, At, Separators.Decimal)) {
      Scale = 1;
      At += Separators.Decimal.size();
    } else if (Scale == 0 && AnyDigit && StartsWithAt(Text, At, Separators.Grouping)) {
      At += Separators.Grouping.size();
    } else {
      RaiseExpressionExpected(Text.substr(At, End - At));
    }
  }
  if (!AnyDigit) RaiseExpressionExpected(Text.substr(At, End - At));
  return Negative ? -Value : Value;
}

long double ReadBounded(const std::string& Text, bool UseLocale, long double Minimum, long double Default,
                        long double Maximum) {
  const bool Blank = Text.find_first_not_of(" \t") == std::string::npos;
  const long double Value = Blank ? Default : ReadDecimal(Text, SeparatorsFor(UseLocale));
  if (Value < Minimum || !(Value <= Maximum))
    throw EConvertError("Value " + GeneralFormat(Value) + " out of range " + GeneralFormat(Minimum) + ".." +
                        GeneralFormat(Maximum));
  return Value;
}

}  // namespace

std::uint32_t ParseInteger(const std::string& Text, bool UseLocale, std::uint32_t Minimum, std::uint32_t Default,
                           std::uint32_t Maximum, std::uint32_t Denominator, TParserMessages*) {
  const long double Value = ReadBounded(Text, UseLocale, (long double)Minimum / Denominator,
                                        (long double)Default / Denominator, (long double)Maximum / Denominator);
  return std::uint32_t(std::llrint(Value * Denominator));
}

std::int64_t ParseInt64(const std::string& Text, bool UseLocale, TParserMessages*, std::int64_t Minimum,
                        std::int64_t Default, std::int64_t Maximum, std::int64_t Denominator) {
  const long double Value = ReadBounded(Text, UseLocale, (long double)Minimum / Denominator,
                                        (long double)Default / Denominator, (long double)Maximum / Denominator);
  const long double Scaled = std::nearbyint(Value * Denominator);
  // The largest bound, 2^63 - 1, is not exact in a double but is in long double.
  if (Scaled >= 9223372036854775807.0L) return INT64_MAX;
  return std::int64_t(Scaled);
}
