/*
 * Feeds one fuzzing input to the float, integer, duration and date readers. It aborts, which the
 * fuzzer reports as a crash, when a returned value leaves the bounds it was read with. Byte 0
 * chooses the options: bit 0 turns on locale separators, bits 1 and 2 pick a Locales entry, and
 * bit 3 adds a read with comments enabled. The global NumberLocale is set from that byte before
 * any reader runs.
 */
#include "ParseFuzzTarget.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/numbers/uDParser.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uParserMsg.h"

namespace {

struct TSeparators {
  const char* Decimal;
  const char* Grouping;
};

// Plain, German, French (narrow no-break space) and no grouping at all.
constexpr TSeparators Locales[] = {{".", ","}, {",", "."}, {",", "\xE2\x80\xAF"}, {".", ""}};

// A reader's value must respect its bounds whatever the text.
void Check(bool Holds) {
  if (!Holds) std::abort();
}

void ReadFloat(const std::string& Text, bool UseLocale) {
  TParserMessages Messages;
  const long double Value = ParseFloat(Text, UseLocale, &Messages, -1000, 5, 1e6L);
  Check(Value >= -1000 && Value <= 1e6L);
  Messages.AsText();
  try {
    // Over the full long double range and with no message list, a conversion error throws
    // EConvertError, which is caught and ignored; any other exception escapes.
    ParseFloat(Text, UseLocale, nullptr, -1.1e4932L, 0, 1.1e4932L);
  } catch (const EConvertError&) {
  }
}

void ReadInt64(const std::string& Text, bool UseLocale) {
  TParserMessages Messages;
  const std::int64_t Value = ParseInt64(Text, UseLocale, &Messages, 0, 0, INT64_MAX, 1);
  Check(Value >= 0);
}

void ReadDuration(const std::string& Text, bool UseLocale) {
  TParserMessages Messages;
  const std::uint32_t Value = ParseDuration(Text, 10, 0, 3600000, UseLocale, &Messages);
  Check(Value >= 10 && Value <= 3600000);
}

void ReadDateAndTime(const std::string& Text) {
  const TDateTime Value = ParseDateAndTime(Text, 0);
  Check(!std::isnan(Value));
  ParseDate(Text, 0, [](const std::string&, TMessageLevel) {});
}

// The tokenizer's comment states, which no value reader switches on.
void ReadWithComments(const std::string& Text) {
  TParserMessages Messages;
  TDParser Parser(Text);
  Parser.Messages = &Messages;
  Parser.CommentsEnabled = true;
  Parser.ReadBoundedReal(0, 0, 1);
}

}  // namespace

void ParseFuzzInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return;
  const std::uint8_t Options = Data[0];
  // Two bits give 0 to 3, always inside the four-entry table; Options 0x0B picks entry 1 with
  // locale separators and comments on.
  const TSeparators& Locale = Locales[(Options >> 1) & 3];
  NumberLocale.DecimalSeparator = Locale.Decimal;
  NumberLocale.ThousandSeparator = Locale.Grouping;
  const bool UseLocale = Options & 1;
  const std::string Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  ReadFloat(Text, UseLocale);
  ReadInt64(Text, UseLocale);
  ReadDuration(Text, UseLocale);
  ReadDateAndTime(Text);
  if (Options & 8) ReadWithComments(Text);
}
