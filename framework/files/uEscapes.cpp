#include "framework/files/uEscapes.h"

#include <cstddef>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to MaxDigits digits of Base from At on; At moves past them.
unsigned TakeNumber(const std::string& Text, std::size_t& At, int Base, int MaxDigits) {
  unsigned Value = 0;
  for (int n = 0; n < MaxDigits && At < Text.size(); ++n, ++At) {
    const int Digit = HexDigit(Text[At]);
    if (Digit < 0 || Digit >= Base) break;
    Value = Value * unsigned(Base) + unsigned(Digit);
  }
  return Value;
}

constexpr const char kEscapeLetters[] = "abtnvfre";
constexpr const char kEscapeCodes[] = "\a\b\t\n\v\f\r\x1b";

// The character after a backslash, At just past it; At moves past the escape.
char Unescape(const std::string& Text, std::size_t& At) {
  const char c = Text[At++];
  if (c == 'E') return '\x1b';
  for (std::size_t i = 0; kEscapeLetters[i]; ++i)
    if (c == kEscapeLetters[i]) return kEscapeCodes[i];
  if (c >= '0' && c <= '7') return char(TakeNumber(Text, --At, 8, 3));
  if (c == 'x') return char(TakeNumber(Text, At, 16, 2));
  if (c == 'u' || c == 'U') return char(TakeNumber(Text, At, 16, 4) & 0xFF);
  return c;
}

}  // namespace

std::string EscapeString(const std::string& Text) {
  std::string Result;
  for (char c : Text) {
    if (c == '\\') {
      Result += "\\\\";
      continue;
    }
    const char* Code = c ? std::char_traits<char>::find(kEscapeCodes, 8, c) : nullptr;
    if (Code) {
      Result += '\\';
      Result += kEscapeLetters[Code - kEscapeCodes];
    } else {
      Result += c;
    }
  }
  return Result;
}

std::string UnescapeString(const std::string& Text) {
  std::string Result;
  for (std::size_t At = 0; At < Text.size();) {
    if (Text[At] == '\\' && At + 1 < Text.size()) {
      ++At;
      Result += Unescape(Text, At);
    } else {
      Result += Text[At++];
    }
  }
  return Result;
}
