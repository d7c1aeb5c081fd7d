// Items of the user's locale in the shape the number formatters expect,
// read from the C library's current locale. The programs'
// main calls setlocale(LC_ALL, "") first; until then every item is that of "C".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/uOsResult.h"

namespace os {

enum TLocaleItem : std::uint8_t {
  liDecimalSeparator,
  liThousandSeparator,
  liGrouping,
  liNegativeSign,
  liNegativeMode,
  liLeadingZero,
  liListSeparator,
  liTimeSeparator
};

// The item as text: separators and signs as they are, the grouping as group
// sizes text ("3;0"), numeric items as decimal digits. A failure (ENODATA, of
// the call that was asked) when the locale gives no value; the caller then
// takes its default. Linux has no negative-number mode or leading-zero flag:
// both are "1", the list separator is ";".
TOsResult<std::string> LocaleItem(TLocaleItem Item);

// A C grouping string (localeconv) as grouping text: the group sizes
// joined by ";", with ";0" behind when the last size repeats. A repeated last
// size is written once ("\3\3" gives "3;0", "\3\2" gives "3;2;0"); CHAR_MAX ends
// the grouping ("\3\x7f" gives "3"); no grouping gives "0".
std::string GroupingText(const char* Grouping);

// The text between the hour and the next field of a strftime format ("%H.%M"
// gives "."); %T and %R count as "%H:%M:%S" and "%H:%M", %r as the locale's
// 12-hour format. False when the format has no hour followed by a separator.
bool TimeSeparatorOf(const std::string& Format, std::string& Separator);

enum TLocaleDateTimeFormat : std::uint8_t { ldShortDate, ldLongTime, ldDateAndTime };

// A local date and time by fields.
struct TCivilDateTime {
  int Year = 1970;  // 1 .. 9999
  int Month = 1;    // 1 .. 12
  int Day = 1;      // 1 .. 31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// Formats with the locale's D_FMT, T_FMT or D_T_FMT. A failure when the fields
// are out of range (EINVAL), or the locale has no such format or the result is
// empty (ENODATA).
TOsResult<std::string> FormatLocaleDateTime(const TCivilDateTime& Value, TLocaleDateTimeFormat Format);

// The English name of a locale's language ("de_DE.UTF-8" gives "German");
// "English" for C and POSIX, the bare code for a language the table lacks.
std::string LanguageNameOfLocale(const std::string& LocaleName);
// The languages of the user's messages, most wanted first: those that LANGUAGE
// lists (separated by ':'), then the one of LC_ALL, LC_MESSAGES or LANG, the
// first set. LANGUAGE counts only when that locale is not C or POSIX, as for
// every program's messages. Never empty.
std::vector<std::string> SystemLanguageNames();
// The first of SystemLanguageNames.
std::string SystemLanguageName();

}  // namespace os
