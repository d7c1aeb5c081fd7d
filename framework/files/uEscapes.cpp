#include "framework/files/uEscapes.h"

#include <cstddef>
#include <cstdint>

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

// The length of the valid UTF-8 sequence at At, 0 when none begins there:
// overlong forms, surrogates and code points beyond U+10FFFF are not valid.
std::size_t Utf8Length(const std::string& Text, std::size_t At) {
  const auto Byte = [&](std::size_t i) { return At + i < Text.size() ? unsigned(std::uint8_t(Text[At + i])) : 0u; };
  const unsigned Lead = Byte(0);
  const std::size_t Length = Lead < 0x80   ? 1
                             : Lead < 0xC2 ? 0
                             : Lead < 0xE0 ? 2
                             : Lead < 0xF0 ? 3
                             : Lead < 0xF5 ? 4
                                           : 0;
  // The allowed range of the second byte narrows after E0, ED, F0 and F4.
  const unsigned Low = Lead == 0xE0 ? 0xA0 : Lead == 0xF0 ? 0x90 : 0x80;
  const unsigned High = Lead == 0xED ? 0x9F : Lead == 0xF4 ? 0x8F : 0xBF;
  for (std::size_t i = 1; i < Length; ++i) {
    const unsigned Next = Byte(i);
    if (Next < (i == 1 ? Low : 0x80) || Next > (i == 1 ? High : 0xBF)) return 0;
  }
  return Length;
}

// C0 controls, DEL, and C1 controls (U+0080 to U+009F, lead byte C2).
bool IsControl(const std::string& Text, std::size_t At, std::size_t Length) {
  const auto Lead = std::uint8_t(Text[At]);
  return Length == 1 ? Lead < 0x20 || Lead == 0x7F : Length == 2 && Lead == 0xC2 && std::uint8_t(Text[At + 1]) < 0xA0;
}

void AppendHex(std::string& Result, char Byte) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  Result += "\\x";
  Result += Digits[std::uint8_t(Byte) >> 4];
  Result += Digits[std::uint8_t(Byte) & 15];
}

}  // namespace

std::string EscapeBytes(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (std::size_t At = 0; At < Text.size();) {
    const std::size_t Length = Utf8Length(Text, At);
    if (Length == 0) {
      AppendHex(Result, Text[At++]);
    } else if (IsControl(Text, At, Length)) {
      for (std::size_t End = At + Length; At < End;) AppendHex(Result, Text[At++]);
    } else {
      if (Text[At] == '\\') Result += '\\';
      Result.append(Text, At, Length);
      At += Length;
    }
  }
  return Result;
}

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
