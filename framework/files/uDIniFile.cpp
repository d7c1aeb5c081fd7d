/*
 * Holds the settings file as a list of sections, each a list of key and value pairs, filled from
 * the file by EnsureLoaded on the first lookup and written back by Save as text built by Text.
 * Every lookup goes through FindSection and FindKey, which return the index of the first match or
 * -1. Writers add a missing section or key and clear Saved, which the destructor and RW(true) use
 * to know there is something to write. The typed readers all go through Value and ReadString, and
 * integers are parsed by a local digit scanner that either wraps or clamps. RW replays the
 * registered option handlers, either after emptying the table so that it is read again, or before
 * a final Save.
 */
#include "framework/files/uDIniFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "framework/files/uFile.h"
#include "framework/messages/uLogger.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"
#include "platform/uOsFile.h"

TDIniFile* MainIni = nullptr;

namespace {

constexpr const char* kLineEnd = "\r\n";

// The scan of an integer text: Value holds the magnitude, Negative comes from the parity of the
// minus signs, and Overflow stays set once any step goes past 64 bits.
struct TDigits {
  bool Negative = false;
  std::uint64_t Value = 0;  // wrapped when Overflow
  bool Overflow = false;
};

// Commas dropped, blanks and tabs skipped, any run of signs, then digits up to
// the first other character.
TDigits ScanDigits(const std::string& Text) {
  std::string Digits;
  for (char c : Text)
    if (c != ',') Digits += c;
  // Blank or empty text gives npos, and both loops then stop at once, so the result is 0 and not
  // negative.
  std::size_t At = Digits.find_first_not_of(" \t");
  TDigits Result;
  // Each minus flips the sign, so "--5" reads as 5 and "+-5" as -5.
  for (; At < Digits.size() && (Digits[At] == '+' || Digits[At] == '-'); ++At) Result.Negative ^= Digits[At] == '-';
  for (; At < Digits.size() && Digits[At] >= '0' && Digits[At] <= '9'; ++At) {
    std::uint64_t Times10 = 0;
    // Value keeps the low 64 bits of the wrapped product, which ParseDigits returns as it is.
    Result.Overflow |= __builtin_mul_overflow(Result.Value, 10u, &Times10);
    Result.Overflow |= __builtin_add_overflow(Times10, std::uint64_t(Digits[At] - '0'), &Result.Value);
  }
  return Result;
}

// Wraps like the machine word it fills.
std::uint64_t ParseDigits(const std::string& Text) {
  const TDigits Digits = ScanDigits(Text);
  // Negation in unsigned arithmetic: "-1" gives ~1+1, all bits set, which a signed cast reads as
  // -1. Overflow is ignored here.
  return Digits.Negative ? ~Digits.Value + 1 : Digits.Value;
}

// Held within 0 .. Limit instead of wrapping.
std::uint64_t ParseCount(const std::string& Text, std::uint64_t Limit) {
  const TDigits Digits = ScanDigits(Text);
  // Any negative value reads as 0; "-0" reaches the next line and also gives 0.
  if (Digits.Negative && Digits.Value != 0) return 0;
  // With Limit UINT32_MAX, "5000000000" gives 4294967295, and so does any text that overflowed 64
  // bits.
  return Digits.Overflow || Digits.Value > Limit ? Limit : Digits.Value;
}

}  // namespace

// Only the prefix test uses the upper-case copy; the result is cut from Name, so "EditUserName"
// gives "UserName" in its own case, and a bare "Edit" gives an empty key.
std::string ControlKey(const std::string& Name) {
  std::string Upper = Name;
  for (char& c : Upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const char* Prefix : {"DBUTTON", "BUTTON", "COMBOBOX", "EDIT", "MEMO"}) {
    const std::string P = Prefix;
    if (Upper.compare(0, P.size(), P) == 0) return Name.substr(P.size());
  }
  std::size_t End = Name.size();
  while (End > 0 && Name[End - 1] >= '0' && Name[End - 1] <= '9') --End;
  // The "_" goes only when digits were stripped after it and it is not the first character:
  // "Speed_12" gives "Speed", "A_" stays "A_", "123" gives "".
  if (End < Name.size() && End > 0 && Name[End - 1] == '_') --End;
  return Name.substr(0, End);
}

TDIniFile::TDIniFile(const std::string& Name) {
  SetFileName(Name);
  // Nothing is loaded yet, so there is nothing to save; the first lookup loads the file.
  Saved = true;
}

TDIniFile::~TDIniFile() {
  if (!Saved) Save();
}

void TDIniFile::EnsureLoaded() {
  // After a failed read this stays false, so later lookups do not try again; only RW(false) clears
  // LoadFailed.
  if (!Loaded && !LoadFailed) Load();
}

int TDIniFile::FindSection(const std::string& Name) {
  EnsureLoaded();
  for (std::size_t i = 0; i < Sections.size(); ++i)
    if (Sections[i].Name == Name) return int(i);
  return -1;
}

int TDIniFile::FindKey(int SectionIndex, const std::string& Name) {
  EnsureLoaded();
  // This takes the -1 of a failed FindSection, so callers can chain FindKey(FindSection(...))
  // without a check of their own.
  if (SectionIndex < 0 || std::size_t(SectionIndex) >= Sections.size()) return -1;
  const auto& Keys = Sections[std::size_t(SectionIndex)].Keys;
  for (std::size_t i = 0; i < Keys.size(); ++i)
    if (Keys[i].first == Name) return int(i);
  return -1;
}

bool TDIniFile::ValueExists(const std::string& Section, const std::string& Key) {
  return FindKey(FindSection(Section), Key) >= 0;
}

void TDIniFile::AddSection(const std::string& Name) {
  EnsureLoaded();
  Sections.push_back({Name, {}});
}

void TDIniFile::AddKey(int SectionIndex, const std::string& Name) {
  EnsureLoaded();
  if (SectionIndex >= 0 && std::size_t(SectionIndex) < Sections.size())
    Sections[std::size_t(SectionIndex)].Keys.emplace_back(Name, std::string());
}

void TDIniFile::EmptySection(const std::string& Name) {
  const int Index = FindSection(Name);
  if (Index < 0 || Sections[std::size_t(Index)].Keys.empty()) return;
  Sections[std::size_t(Index)].Keys.clear();
  Saved = false;
}

void TDIniFile::DeleteKey(const std::string& Section, const std::string& Key) {
  const int Index = FindSection(Section);
  const int KeyIndex = FindKey(Index, Key);
  // A missing section also gives -1 here, so Index is valid below.
  if (KeyIndex < 0) return;
  auto& Keys = Sections[std::size_t(Index)].Keys;
  Keys.erase(Keys.begin() + KeyIndex);
  Saved = false;
}

std::string TDIniFile::ReadString(const std::string& Section, const std::string& Key, const std::string& Default) {
  const int Index = FindSection(Section);
  const int KeyIndex = FindKey(Index, Key);
  // A key that is present with an empty value returns the empty value, not Default.
  return KeyIndex < 0 ? Default : Sections[std::size_t(Index)].Keys[std::size_t(KeyIndex)].second;
}

void TDIniFile::WriteString(const std::string& Section, const std::string& Key, const std::string& NewValue) {
  // Loading marks the table saved, so it must come first: a value written as
  // the first access would otherwise never reach the file.
  EnsureLoaded();
  // Marked changed even when the new value equals the old one.
  Saved = false;
  int Index = FindSection(Section);
  if (Index < 0) {
    AddSection(Section);
    // AddSection appends, so the new section is the last one.
    Index = int(Sections.size()) - 1;
  }
  int KeyIndex = FindKey(Index, Key);
  if (KeyIndex < 0) {
    AddKey(Index, Key);
    KeyIndex = int(Sections[std::size_t(Index)].Keys.size()) - 1;
  }
  Sections[std::size_t(Index)].Keys[std::size_t(KeyIndex)].second = NewValue;
}

std::string TDIniFile::Value(const std::string& Section, const std::string& Key, bool& Exists) {
  Exists = ValueExists(Section, Key);
  return Exists ? ReadString(Section, Key, {}) : std::string();
}

void TDIniFile::Parse(const std::string& Content) {
  Sections.clear();
  for (const std::string& Line : TextLines(Content)) {
    if (Line[0] == '[') {
      // Drops the "[" and a closing "]" if there is one: "[Main]" and "[Main" both give "Main".
      Sections.push_back({Line.substr(1, Line.size() - (Line.back() == ']' && Line.size() > 1 ? 2 : 1)), {}});
    } else if (!Sections.empty()) {
      const std::size_t Equals = Line.find('=');
      if (Equals == std::string::npos)
        Sections.back().Keys.emplace_back(Line, std::string());
      else
        Sections.back().Keys.emplace_back(Line.substr(0, Equals), Line.substr(Equals + 1));
    }
  }
}

std::string TDIniFile::Text() const {
  // Starts with a line end and puts a blank line between sections: one section A with k=v gives CR
  // LF, "[A]", CR LF, "k=v", CR LF.
  std::string Result = kLineEnd;
  for (std::size_t i = 0; i < Sections.size(); ++i) {
    if (i > 0) Result += kLineEnd;
    Result += "[" + Sections[i].Name + "]" + kLineEnd;
    for (const TStringPair& Key : Sections[i].Keys) Result += Key.first + "=" + Key.second + kLineEnd;
  }
  return Result;
}

bool TDIniFile::Load(const std::string& Name) {
  const std::string& Source = Name.empty() ? FileName : Name;
  // A folder, FIFO or device of the name is no missing file: reading refuses
  // it, and so the table is never saved over it.
  const os::TOsResult<os::TNodeKind> Kind = os::PathKind(ExpandDir(Source));
  // If the kind cannot be found out, control falls through to the read, which reports the failure.
  if (Kind && Kind.Value() == os::nkMissing) {
    Sections.clear();
    Loaded = Saved = true;
    LoadFailed = false;
    return true;
  }
  // A load replaces the table, so edits not yet written count as saved whether or not the read
  // succeeds.
  Saved = true;
  std::string Content;
  LoadFailed = !ReadStringFromFile(Source, Content);
  if (LoadFailed) return false;
  // Parse empties Sections first, so repeated loads never pile up entries.
  Parse(Content);
  Loaded = true;
  return true;
}

bool TDIniFile::Save(const std::string& Name) {
  // A save before any access loads the file first, so its content is written back and not an empty
  // table.
  if (!Loaded && (LoadFailed || !Load())) return false;
  Saved = WriteStringToFile(Name.empty() ? FileName : Name, Text(), false, csUtf8);
  // RW and TimerTick check this flag so that a failing save is not tried on every tick.
  SaveFailed = !Saved;
  return Saved;
}

void TDIniFile::RW(bool Save) {
  if (!Save) {
    // Emptying the table and all flags makes the next lookup read the file again, and it also
    // gives a failed load or save a new try.
    Sections.clear();
    Saved = Loaded = false;
    LoadFailed = SaveFailed = false;
  }
  // A handler may register or unregister others while the list runs.
  const std::vector<TRWOptions> Current = Handlers;
  for (const TRWOptions& Handler : Current) Handler.Call(Save);
  // After a failed save the handlers still write into the table, but nothing is saved until
  // RW(false) clears SaveFailed; the destructor still saves while Saved is false.
  if (Save && !SaveFailed) this->Save();
}

void TDIniFile::RegisterRW(const TRWOptions& Handler) {
  if (!Handler.Call) return;
  LogAdd("RegisterRW " + std::to_string(reinterpret_cast<std::uintptr_t>(Handler.Key)), mlDebug);
  Handlers.push_back(Handler);
  // The handler is added before this first read, and it reads as soon as it is registered.
  Handler.Call(false);
}

void TDIniFile::UnregisterRW(const TRWOptions& Handler) {
  LogAdd("UnregisterRW " + std::to_string(reinterpret_cast<std::uintptr_t>(Handler.Key)), mlDebug);
  // A handler without code is still removed by its key; only the first entry with that key goes.
  if (Handler.Call) Handler.Call(true);
  for (auto Entry = Handlers.begin(); Entry != Handlers.end(); ++Entry)
    if (Entry->Key == Handler.Key) {
      Handlers.erase(Entry);
      return;
    }
}

bool TDIniFile::ReadBool(const std::string& Section, const std::string& Key, bool Default) {
  // Any non-zero number is true; "abc" parses as 0 and so reads false, while an empty value gives
  // Default.
  return ReadInt64(Section, Key, Default ? 1 : 0) != 0;
}

void TDIniFile::WriteBool(const std::string& Section, const std::string& Key, bool NewValue) {
  WriteString(Section, Key, NewValue ? "1" : "0");
}

std::int32_t TDIniFile::ReadInteger(const std::string& Section, const std::string& Key, std::int32_t Default) {
  // Keeps the low 32 bits: "4294967295" reads as -1.
  return std::int32_t(std::uint32_t(ReadInt64(Section, Key, Default)));
}

void TDIniFile::WriteInteger(const std::string& Section, const std::string& Key, std::int32_t NewValue) {
  WriteString(Section, Key, std::to_string(NewValue));
}

std::int64_t TDIniFile::ReadInt64(const std::string& Section, const std::string& Key, std::int64_t Default) {
  bool Exists = false;
  const std::string Text = Value(Section, Key, Exists);
  // An empty value covers a missing key as well, so Exists is not needed here.
  return Text.empty() ? Default : std::int64_t(ParseDigits(Text));
}

std::uint64_t TDIniFile::ReadCount(const std::string& Section, const std::string& Key, std::uint64_t Default,
                                   std::uint64_t Limit) {
  bool Exists = false;
  const std::string Text = Value(Section, Key, Exists);
  return Text.empty() ? Default : ParseCount(Text, Limit);
}

void TDIniFile::WriteInt64(const std::string& Section, const std::string& Key, std::int64_t NewValue) {
  WriteString(Section, Key, std::to_string(NewValue));
}

long double TDIniFile::ReadFloat(const std::string& Section, const std::string& Key, long double Default) {
  bool Exists = false;
  const std::string Text = Value(Section, Key, Exists);
  if (Text.empty()) return Default;
  return ParseFloat(Text, false, nullptr, -1.1e4932L, Default, 1.1e4932L);
}

void TDIniFile::WriteFloat(const std::string& Section, const std::string& Key, long double NewValue) {
  WriteString(Section, Key, FormatReal(NewValue, nsPlain));
}

double TDIniFile::ReadDateTime(const std::string& Section, const std::string& Key, double Default) {
  bool Exists = false;
  const std::string Text = Value(Section, Key, Exists);
  if (!Exists) return 0;
  return Text.empty() ? Default : ParseDateAndTime(Text, 0);
}

void TDIniFile::WriteDateTime(const std::string& Section, const std::string& Key, double NewValue) {
  // The time 0 is written as an empty value, which reads back as the caller's Default.
  WriteString(Section, Key, NewValue == 0 ? std::string() : FormatDateAndTime(NewValue, -3, nsPlain));
}

void TDIniFile::RWBoolean(const std::string& Section, const std::string& Key, bool Save, bool& Data) {
  if (Save)
    WriteBool(Section, Key, Data);
  else
    Data = ReadBool(Section, Key, Data);
}

void TDIniFile::RWByteBool(const std::string& Section, const std::string& Key, bool Save, std::uint8_t& Data) {
  bool Flag = Data != 0;
  RWBoolean(Section, Key, Save, Flag);
  // On reading, true is stored as 0xFF.
  if (!Save) Data = Flag ? 0xFF : 0;
}

void TDIniFile::RWInteger(const std::string& Section, const std::string& Key, bool Save, std::int32_t& Data) {
  if (Save)
    WriteInteger(Section, Key, Data);
  else
    Data = ReadInteger(Section, Key, Data);
}

void TDIniFile::RWCardinal(const std::string& Section, const std::string& Key, bool Save, std::uint32_t& Data) {
  if (Save)
    WriteInt64(Section, Key, Data);
  else
    Data = std::uint32_t(ReadInt64(Section, Key, Data));
}

void TDIniFile::RWInt64(const std::string& Section, const std::string& Key, bool Save, std::int64_t& Data) {
  if (Save)
    WriteInt64(Section, Key, Data);
  else
    Data = ReadInt64(Section, Key, Data);
}

void TDIniFile::RWCount(const std::string& Section, const std::string& Key, bool Save, std::uint32_t& Data) {
  if (Save)
    WriteInt64(Section, Key, Data);
  else
    Data = std::uint32_t(ReadCount(Section, Key, Data, UINT32_MAX));
}

void TDIniFile::RWCount(const std::string& Section, const std::string& Key, bool Save, std::int64_t& Data) {
  if (Save)
    WriteInt64(Section, Key, Data);
  else
    Data = std::int64_t(ReadCount(Section, Key, std::uint64_t(std::max<std::int64_t>(Data, 0)), INT64_MAX));
}

void TDIniFile::RWDouble(const std::string& Section, const std::string& Key, bool Save, double& Data) {
  if (Save)
    WriteFloat(Section, Key, Data);
  else
    Data = double(ReadFloat(Section, Key, Data));
}

void TDIniFile::RWExtended(const std::string& Section, const std::string& Key, bool Save, long double& Data) {
  if (Save)
    WriteFloat(Section, Key, Data);
  else
    Data = ReadFloat(Section, Key, Data);
}

void TDIniFile::RWDateTime(const std::string& Section, const std::string& Key, bool Save, double& Data) {
  if (Save)
    WriteDateTime(Section, Key, Data);
  else
    Data = ReadDateTime(Section, Key, Data);
}

void TDIniFile::RWString(const std::string& Section, const std::string& Key, bool Save, std::string& Data) {
  if (Save)
    WriteString(Section, Key, Data);
  else
    Data = ReadString(Section, Key, Data);
}

void TDIniFile::RWEscapedString(const std::string& Section, const std::string& Key, bool Save, std::string& Data) {
  if (Save)
    WriteString(Section, Key, EscapeString(Data));
  else
    Data = UnescapeString(ReadString(Section, Key, EscapeString(Data)));
}

void TDIniFile::RWEnum(const std::string& Section, const std::string& Key, const std::vector<std::string>& Names,
                       bool Save, std::uint8_t& Data) {
  if (Save) {
    // A value without a name is written as its number, which the read path below takes back.
    WriteString(Section, Key, Data < Names.size() ? Names[Data] : std::to_string(Data));
    return;
  }
  const std::string Text = ReadString(Section, Key, {});
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (Names[i] == Text) {
      Data = std::uint8_t(i);
      return;
    }
  // Only text that begins with a digit is parsed, and the result keeps its low byte ("300" gives
  // 44); "-1" or " 5" leaves Data unchanged.
  if (!Text.empty() && Text[0] >= '0' && Text[0] <= '9') Data = std::uint8_t(ParseDigits(Text));
}
