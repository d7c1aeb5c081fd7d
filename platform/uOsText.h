// Text encodings: the locale's codeset (the system code page of every
// std::string), UTF-8 and UTF-16.
#pragma once

#include <string>

#include "platform/uOsResult.h"

namespace os {

// The codeset of LC_CTYPE, e.g. "UTF-8" or "ISO-8859-15".
std::string LocaleCodeset();
// True when the locale's text is UTF-8 already. Plain ASCII (the "C" locale)
// counts as UTF-8: it is a subset, and converting to it could only lose characters.
bool LocaleIsUtf8();

// Between the locale's codeset and UTF-8; no work when LocaleIsUtf8, and the
// text as it is when the system cannot convert it.
std::string AnsiToUtf8(const std::string& Text);
std::string Utf8ToAnsi(const std::string& Text);
// UTF-16 code units. Malformed input becomes U+FFFD; characters the locale's
// codeset cannot hold become "?".
std::u16string AnsiToUtf16(const std::string& Text);
std::string Utf16ToAnsi(const std::u16string& Text);

std::u16string Utf8ToUtf16(const std::string& Text);
std::string Utf16ToUtf8(const std::u16string& Text);
// UTF-16LE bytes as code units, two bytes a unit; an odd last byte is left out.
std::u16string Utf16FromLittleEndian(const std::string& Bytes);
std::string Utf16ToLittleEndian(const std::u16string& Units);
// iconv from one codeset to another; what the target cannot hold becomes "?".
// A failure when the system knows no conversion between the two.
TOsResult<std::string> ConvertCodeset(const std::string& Text, const std::string& From, const std::string& To);

}  // namespace os
