/*
 * Converts text among the locale's codeset, UTF-8 and UTF-16. UTF-8 and UTF-16 are translated by
 * hand through DecodeUtf8 and EncodeUtf8, with malformed input mapped to U+FFFD. Conversions
 * involving the locale's codeset go through iconv in ConvertCodeset; the locale wrappers skip
 * iconv when LocaleIsUtf8 holds, and keep the text unchanged when iconv has no such conversion.
 */
#include "platform/uOsText.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace os {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at Text[At], advancing At; a malformed sequence gives
// U+FFFD for its first byte only, so the bytes after it are read again.
char32_t DecodeUtf8(const std::string& Text, std::size_t& At) {
  const auto Byte = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
  unsigned char Lead = Byte(At);
  if (Lead < 0x80) {
    ++At;
    return Lead;
  }
  // Lead bytes 0x80-0xBF are stray continuation bytes (Length 0). A lead of 0xF5 or above, or a
  // sequence running past the end, is rejected too.
  std::size_t Length = Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 0;
  static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (Length == 0 || Lead > 0xF4 || At + Length > Text.size()) {
    ++At;
    return kReplacement;
  }
  // 0x7F >> Length keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  char32_t Code = Lead & (0x7F >> Length);
  for (std::size_t i = 1; i < Length; ++i) {
    if ((Byte(At + i) & 0xC0) != 0x80) {
      ++At;
      return kReplacement;
    }
    Code = (Code << 6) | (Byte(At + i) & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values past
  // U+10FFFF and the surrogate range.
  if (Code < kMinimum[Length] || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) {
    ++At;
    return kReplacement;
  }
  At += Length;
  return Code;
}

void EncodeUtf8(char32_t Code, std::string& Out) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

// Returns Text unchanged when iconv_open fails.
std::string ConvertedOrSame(const std::string& Text, const std::string& From, const std::string& To) {
  TOsResult<std::string> Converted = ConvertCodeset(Text, From, To);
  return Converted ? std::move(Converted).Value() : Text;
}

}  // namespace

std::string LocaleCodeset() {
  const char* Codeset = nl_langinfo(CODESET);
  return Codeset ? std::string(Codeset) : std::string();
}

bool LocaleIsUtf8() {
  std::string Codeset = LocaleCodeset();
  // glibc names ASCII "ANSI_X3.4-1968", which is what the C locale reports until setlocale selects
  // another; an empty codeset is taken as UTF-8 as well.
  return Codeset == "UTF-8" || Codeset == "ANSI_X3.4-1968" || Codeset.empty();
}

std::string AnsiToUtf8(const std::string& Text) {
  return LocaleIsUtf8() ? Text : ConvertedOrSame(Text, LocaleCodeset(), "UTF-8");
}

std::string Utf8ToAnsi(const std::string& Text) {
  return LocaleIsUtf8() ? Text : ConvertedOrSame(Text, "UTF-8", LocaleCodeset());
}

std::u16string AnsiToUtf16(const std::string& Text) { return Utf8ToUtf16(AnsiToUtf8(Text)); }

std::string Utf16ToAnsi(const std::u16string& Text) { return Utf8ToAnsi(Utf16ToUtf8(Text)); }

std::u16string Utf8ToUtf16(const std::string& Text) {
  std::u16string Result;
  // No UTF-8 input yields more units than bytes: four bytes make at most two units, and each bad
  // byte makes one U+FFFD.
  Result.reserve(Text.size());
  for (std::size_t At = 0; At < Text.size();) {
    char32_t Code = DecodeUtf8(Text, At);
    if (Code < 0x10000) {
      Result += static_cast<char16_t>(Code);
    } else {
      Code -= 0x10000;
      // U+1F600 minus 0x10000 is 0xF600: the high unit is 0xD800 + 0x3D = 0xD83D and the low unit
      // 0xDC00 + 0x200 = 0xDE00.
      Result += static_cast<char16_t>(0xD800 + (Code >> 10));
      Result += static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
    }
  }
  return Result;
}

std::string Utf16ToUtf8(const std::u16string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    char32_t Code = Text[i];
    // A high surrogate pairs only with a low one right after it. A lone surrogate of either kind
    // becomes U+FFFD, so EncodeUtf8 never sees one.
    if (Code >= 0xD800 && Code <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      Code = 0x10000 + ((Code - 0xD800) << 10) + (Text[++i] - 0xDC00);
    } else if (Code >= 0xD800 && Code <= 0xDFFF) {
      Code = kReplacement;
    }
    EncodeUtf8(Code, Result);
  }
  return Result;
}

std::u16string Utf16FromLittleEndian(const std::string& Bytes) {
  // Integer division drops an odd last byte; each unit is built low byte first.
  std::u16string Units(Bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < Units.size(); ++i)
    Units[i] = static_cast<char16_t>(static_cast<std::uint8_t>(Bytes[2 * i]) |
                                     static_cast<std::uint8_t>(Bytes[2 * i + 1]) << 8);
  return Units;
}

std::string Utf16ToLittleEndian(const std::u16string& Units) {
  std::string Bytes(2 * Units.size(), '\0');
  for (std::size_t i = 0; i < Units.size(); ++i) {
    // Low byte first, as UTF-16LE stores it.
    Bytes[2 * i] = static_cast<char>(Units[i] & 0xFF);
    Bytes[2 * i + 1] = static_cast<char>(Units[i] >> 8);
  }
  return Bytes;
}

TOsResult<std::string> ConvertCodeset(const std::string& Text, const std::string& From, const std::string& To) {
  iconv_t Converter = iconv_open(To.c_str(), From.c_str());
  if (Converter == reinterpret_cast<iconv_t>(-1)) return ErrnoError("iconv_open");
  std::string Result;
  // Four output bytes per input byte plus slack. When a conversion needs more, iconv stops with
  // E2BIG, the filled part is appended, and the loop calls again with the chunk emptied.
  std::string Chunk(4 * Text.size() + 16, '\0');
  char* In = const_cast<char*>(Text.data());
  std::size_t InLeft = Text.size();
  while (InLeft > 0) {
    char* Out = Chunk.data();
    std::size_t OutLeft = Chunk.size();
    std::size_t Done = iconv(Converter, &In, &InLeft, &Out, &OutLeft);
    Result.append(Chunk.data(), Chunk.size() - OutLeft);
    // iconv returns (size_t)-1 on error; any other value means the whole input was consumed.
    if (Done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A character the target lacks, or malformed input: one "?" for it, then go on.
    Result += '?';
    std::size_t Skip = 1;
    // For UTF-8 input, the bad character's continuation bytes are skipped with it, so it costs one
    // "?" rather than one per byte.
    if (From == "UTF-8")
      while (Skip < InLeft && (static_cast<unsigned char>(In[Skip]) & 0xC0) == 0x80) ++Skip;
    // EINVAL is an incomplete sequence at the end of the input; the rest is dropped after its "?".
    if (errno == EINVAL) Skip = InLeft;
    In += Skip;
    InLeft -= Skip;
  }
  iconv_close(Converter);
  return Result;
}

}  // namespace os
