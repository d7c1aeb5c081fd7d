#include "platform/uOsLocale.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace os {

namespace {

// One strftime conversion: "%", flags, width, an E or O modifier and its letter.
struct TConversion {
  std::size_t Begin = 0;
  std::size_t End = 0;  // one past the letter
  char Letter = 0;      // 0 at a "%" that ends the format
};

TConversion ReadConversion(const std::string& Format, std::size_t Percent) {
  std::size_t I = Percent + 1;
  while (I < Format.size() && Format[I] != 0 && std::strchr("_-0^#", Format[I])) ++I;
  while (I < Format.size() && Format[I] >= '0' && Format[I] <= '9') ++I;
  if (I < Format.size() && (Format[I] == 'E' || Format[I] == 'O')) ++I;
  TConversion Result;
  Result.Begin = Percent;
  Result.End = I < Format.size() ? I + 1 : Format.size();
  Result.Letter = I < Format.size() ? Format[I] : 0;
  return Result;
}

std::string TwelveHourFormat() {
  const char* Format = nl_langinfo(T_FMT_AMPM);
  // Some locales have no 12-hour clock and leave the item empty.
  if (!Format || !*Format || std::strstr(Format, "%r")) return "%I:%M:%S %p";
  return Format;
}

// Replaces the composite conversions %T, %R and %r by what they stand for.
std::string ExpandTimeFormat(const std::string& Format, int Depth) {
  std::string Result;
  std::size_t I = 0;
  while (I < Format.size()) {
    if (Format[I] != '%') {
      Result += Format[I++];
      continue;
    }
    TConversion Conversion = ReadConversion(Format, I);
    switch (Conversion.Letter) {
      case 'T':
        Result += "%H:%M:%S";
        break;
      case 'R':
        Result += "%H:%M";
        break;
      case 'r':
        Result += Depth > 0 ? ExpandTimeFormat(TwelveHourFormat(), Depth - 1) : "%I:%M:%S %p";
        break;
      default:
        Result.append(Format, Conversion.Begin, Conversion.End - Conversion.Begin);
    }
    I = Conversion.End;
  }
  return Result;
}

const char* LangInfo(nl_item Item) {
  const char* Text = nl_langinfo(Item);
  return Text ? Text : "";
}

// The language part of a locale name: "de" of "de_DE.UTF-8".
std::string LanguageCodeOf(const std::string& LocaleName) {
  return LocaleName.substr(0, LocaleName.find_first_of("_.@"));
}

bool IsPlainCode(const std::string& Code) { return Code.empty() || Code == "C" || Code == "POSIX"; }

}  // namespace

std::string GroupingText(const char* Grouping) {
  std::vector<int> Sizes;
  bool Repeat = true;
  for (const char* P = Grouping ? Grouping : "";; ++P) {
    if (*P == 0) break;
    // CHAR_MAX, and a size that can't be one, end the grouping for good.
    if (*P == CHAR_MAX || *P < 0) {
      Repeat = false;
      break;
    }
    Sizes.push_back(*P);
  }
  if (Sizes.empty()) return "0";
  if (Repeat)
    while (Sizes.size() >= 2 && Sizes[Sizes.size() - 1] == Sizes[Sizes.size() - 2]) Sizes.pop_back();
  std::string Result;
  for (int Size : Sizes) {
    if (!Result.empty()) Result += ';';
    Result += std::to_string(Size);
  }
  if (Repeat) Result += ";0";
  return Result;
}

bool TimeSeparatorOf(const std::string& Format, std::string& Separator) {
  Separator.clear();
  std::string Expanded = ExpandTimeFormat(Format, 1);
  bool AfterHour = false;
  std::string Literal;
  std::size_t I = 0;
  while (I < Expanded.size()) {
    if (Expanded[I] != '%') {
      if (AfterHour) Literal += Expanded[I];
      ++I;
      continue;
    }
    TConversion Conversion = ReadConversion(Expanded, I);
    I = Conversion.End;
    if (Conversion.Letter == 0) break;
    if (Conversion.Letter == '%') {
      if (AfterHour) Literal += '%';
      continue;
    }
    if (AfterHour) {
      if (Literal.empty()) return false;
      Separator = Literal;
      return true;
    }
    if (Conversion.Letter && std::strchr("HIkl", Conversion.Letter)) AfterHour = true;
  }
  return false;
}

TOsResult<std::string> LocaleItem(TLocaleItem Item) {
  // localeconv and nl_langinfo are read once at start-up, before other threads exist.
  const lconv* Conv = localeconv();
  const TOsError NoValue{ENODATA, "localeconv"};
  switch (Item) {
    case liDecimalSeparator:
      if (!Conv || !Conv->decimal_point || !*Conv->decimal_point) return NoValue;
      return std::string(Conv->decimal_point);
    case liThousandSeparator:
      // An empty separator is the locale's own choice ("C" has none), not a failure.
      if (!Conv || !Conv->thousands_sep) return NoValue;
      return std::string(Conv->thousands_sep);
    case liGrouping:
      if (!Conv) return NoValue;
      return GroupingText(Conv->grouping);
    case liNegativeSign:
      // The C library has only the monetary sign; "C" leaves it empty.
      if (!Conv || !Conv->negative_sign || !*Conv->negative_sign) return NoValue;
      return std::string(Conv->negative_sign);
    case liNegativeMode:
    case liLeadingZero:
      return std::string("1");
    case liListSeparator:
      return std::string(";");
    case liTimeSeparator: {
      std::string Separator;
      if (!TimeSeparatorOf(LangInfo(T_FMT), Separator)) return TOsError{ENODATA, "nl_langinfo"};
      return Separator;
    }
  }
  return NoValue;
}

TOsResult<std::string> FormatLocaleDateTime(const TCivilDateTime& Value, TLocaleDateTimeFormat Format) {
  const TOsError OutOfRange{EINVAL, "timegm"};
  if (Value.Year < 1 || Value.Year > 9999 || Value.Month < 1 || Value.Month > 12 || Value.Day < 1 || Value.Day > 31 ||
      Value.Hour < 0 || Value.Hour > 23 || Value.Minute < 0 || Value.Minute > 59 || Value.Second < 0 ||
      Value.Second > 59)
    return OutOfRange;
  const char* Pattern = LangInfo(Format == ldShortDate ? D_FMT : Format == ldLongTime ? T_FMT : D_T_FMT);
  if (!*Pattern) return TOsError{ENODATA, "nl_langinfo"};

  tm Fields{};
  Fields.tm_year = Value.Year - 1900;
  Fields.tm_mon = Value.Month - 1;
  Fields.tm_mday = Value.Day;
  Fields.tm_hour = Value.Hour;
  Fields.tm_min = Value.Minute;
  Fields.tm_sec = Value.Second;
  Fields.tm_isdst = -1;
  // timegm fills the weekday and the day of the year; a day past the month's end moves.
  tm Normalised = Fields;
  timegm(&Normalised);
  if (Normalised.tm_mday != Fields.tm_mday || Normalised.tm_mon != Fields.tm_mon) return OutOfRange;
  Fields.tm_wday = Normalised.tm_wday;
  Fields.tm_yday = Normalised.tm_yday;
  // %Z and %z need the local zone of that moment; a time that the local clock
  // skips keeps no zone rather than a shifted one.
  tm Local = Fields;
  if (mktime(&Local) != time_t(-1) && Local.tm_hour == Fields.tm_hour && Local.tm_mday == Fields.tm_mday) {
    Fields.tm_isdst = Local.tm_isdst;
    Fields.tm_gmtoff = Local.tm_gmtoff;
    Fields.tm_zone = Local.tm_zone;
  }

  std::string Text;
  char Buffer[256];
  std::size_t Length = strftime(Buffer, sizeof Buffer, Pattern, &Fields);
  if (Length == 0) {
    std::vector<char> Large(4096);
    Length = strftime(Large.data(), Large.size(), Pattern, &Fields);
    Text.assign(Large.data(), Length);
  } else {
    Text.assign(Buffer, Length);
  }
  // A zone the system can't name leaves the space before %Z at the end.
  while (!Text.empty() && Text.back() == ' ') Text.pop_back();
  if (Text.empty()) return TOsError{ENODATA, "strftime"};
  return Text;
}

std::string LanguageNameOfLocale(const std::string& LocaleName) {
  static constexpr std::pair<const char*, const char*> Names[] = {
      {"cs", "Czech"},     {"da", "Danish"},  {"de", "German"},     {"el", "Greek"},     {"en", "English"},
      {"es", "Spanish"},   {"fi", "Finnish"}, {"fr", "French"},     {"hu", "Hungarian"}, {"it", "Italian"},
      {"ja", "Japanese"},  {"ko", "Korean"},  {"nb", "Norwegian"},  {"nl", "Dutch"},     {"nn", "Norwegian"},
      {"no", "Norwegian"}, {"pl", "Polish"},  {"pt", "Portuguese"}, {"ru", "Russian"},   {"sk", "Slovak"},
      {"sv", "Swedish"},   {"tr", "Turkish"}, {"uk", "Ukrainian"},  {"zh", "Chinese"}};
  const std::string Code = LanguageCodeOf(LocaleName);
  if (IsPlainCode(Code)) return "English";
  for (const auto& [Key, Name] : Names)
    if (Code == Key) return Name;
  return Code;
}

std::vector<std::string> SystemLanguageNames() {
  // The variables in the order in which they decide the locale of messages.
  std::string Locale = "C";
  for (const char* Variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* Value = std::getenv(Variable); Value && *Value) {
      Locale = Value;
      break;
    }
  std::vector<std::string> Names;
  const char* Wanted = std::getenv("LANGUAGE");
  for (std::string_view List = Wanted && !IsPlainCode(LanguageCodeOf(Locale)) ? Wanted : ""; !List.empty();) {
    const std::size_t End = std::min(List.find(':'), List.size());
    if (End > 0) Names.push_back(LanguageNameOfLocale(std::string(List.substr(0, End))));
    List.remove_prefix(std::min(End + 1, List.size()));
  }
  Names.push_back(LanguageNameOfLocale(Locale));
  return Names;
}

std::string SystemLanguageName() { return SystemLanguageNames().front(); }

}  // namespace os
