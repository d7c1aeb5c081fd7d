// Helpers of the numbers tests: fixed separators, and a reading of a text with
// its value and message lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/numbers/uDParser.h"
#include "framework/numbers/uNamespace.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/numbers/uParserMsg.h"

// Sets the separators of NumberLocale for the test's lifetime.
class TTestLocale {
 public:
  explicit TTestLocale(const std::string& Decimal = ".", const std::string& Grouping = ",") : Saved(NumberLocale) {
    NumberLocale.DecimalSeparator = Decimal;
    NumberLocale.ThousandSeparator = Grouping;
  }
  ~TTestLocale() { NumberLocale = Saved; }

 private:
  TNumberLocale Saved;
};

struct TReading {
  long double Value;
  std::string Messages;  // all lines, joined by CR LF
};

// A parser's bounded reading of Text with "." and ",", released before the messages are taken.
inline TReading ReadExpression(std::string_view Text, long double Minimum = -1e30L, long double Default = -99,
                               long double Maximum = 1e30L) {
  TParserMessages Messages;
  long double Value;
  {
    TDParser Parser(Text);
    Parser.Messages = &Messages;
    Value = Parser.ReadBoundedReal(Minimum, Default, Maximum);
  }
  return {Value, Messages.AsText()};
}

// The namespace's result for the name and these arguments.
inline TVector Call(std::string_view Name, const std::vector<TVector>& Args = {}) { return CallFunction(Name, Args); }
