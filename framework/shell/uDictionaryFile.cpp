#include "framework/shell/uDictionaryFile.h"

#include <algorithm>
#include <numeric>

#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/shell/uCSVFile.h"
#include "platform/uOsFile.h"
#include "platform/uOsLocale.h"

TDictionary* Dictionary = nullptr;

namespace {

// The settings file the dictionary keeps its choice in, while it has one.
TDIniFile* LanguageIni = nullptr;
const TRWOptions LanguageOptions{&LanguageIni, [](bool Save) {
                                   if (Dictionary && LanguageIni) Dictionary->ReadWriteLanguage(*LanguageIni, Save);
                                 }};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& A, const std::string& B) {
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The next occurrence of Phrase at or after From, ASCII letters in any case.
std::size_t FindIgnoringCase(const std::string& Text, const std::string& Phrase, std::size_t From) {
  const auto At = std::search(Text.begin() + std::ptrdiff_t(From), Text.end(), Phrase.begin(), Phrase.end(),
                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
  return At == Text.end() ? std::string::npos : std::size_t(At - Text.begin());
}

// A neighbour that ends a word: 7-bit, neither a letter nor an underscore.
bool IsBoundary(char c) {
  const auto u = (unsigned char)c;
  return u < 0x80 && c != '_' && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

bool Counts(const std::string& Text, std::size_t At, std::size_t Length) {
  if (At > 0 && (!IsBoundary(Text[At - 1]) || Text[At - 1] == '/')) return false;
  return At + Length >= Text.size() || IsBoundary(Text[At + Length]);
}

// The first letter in upper case, including the accented letters of Latin-1 in UTF-8.
std::string UpperFirst(std::string Text) {
  if (Text.empty()) return Text;
  if (Text[0] >= 'a' && Text[0] <= 'z') {
    Text[0] = char(Text[0] - 'a' + 'A');
  } else if (Text.size() > 1 && (unsigned char)Text[0] == 0xC3) {
    const auto Second = (unsigned char)Text[1];
    if (Second >= 0xA0 && Second <= 0xBE && Second != 0xB7) Text[1] = char(Second - 0x20);
  }
  return Text;
}

// The accelerator marks dropped: a single '&' goes, "&&" becomes '&'.
std::string WithoutAccelerators(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '&') {
      Result += Text[i];
    } else if (i + 1 < Text.size() && Text[i + 1] == '&') {
      Result += '&';
      ++i;
    }
  }
  return Result;
}

}  // namespace

TDictionary::TDictionary(const std::string& AFolder) : Folder(AFolder) {
  FindLanguages();
  const std::string System = os::SystemLanguageName();
  DefaultLanguageIndex = System == "English" ? -1 : IndexOfLanguage(System);
  if (System != "English" && DefaultLanguageIndex < 0) DefaultLanguageIndex = -2;
}

void TDictionary::FindLanguages() {
  Languages.clear();
  LanguageCount = 0;
  if (!os::DirectoryExists(Folder)) return;
  for (const std::string& Name : ReadDir(Folder, true, false, false, true, {"csv"}))
    Languages.push_back(DelFileExt(Name));
  LanguageCount = std::int32_t(Languages.size());
}

int TDictionary::IndexOfLanguage(const std::string& Name) const {
  for (int i = 0; i < LanguageCount; ++i)
    if (SameIgnoringCase(Languages[std::size_t(i)], Name)) return i;
  return -1;
}

bool TDictionary::SelectLanguage(const std::string& Name) {
  LanguageIndex = IndexOfLanguage(Name);
  return LanguageIndex >= 0;
}

std::string TDictionary::LanguageName(int Index) const {
  if (Index < 0) return "English";
  return Index >= LanguageCount ? "Unknown" : Languages[std::size_t(Index)];
}

void TDictionary::Load() {
  LoadState = 1;
  if (LanguageIndex < 0 || LanguageIndex >= LanguageCount) return;
  std::vector<TCSVRow> Rows;
  ReadCSVFile(Folder + Languages[std::size_t(LanguageIndex)] + ".csv", 2, Rows);
  for (TCSVRow& Row : Rows) Entries.push_back({std::move(Row[0]), std::move(Row[1])});
  EntryCount = std::int32_t(Entries.size());
  SortOrder();
  LoadState = 2;
}

void TDictionary::SortOrder() {
  Lengths.clear();
  for (const TDictEntry& Entry : Entries) Lengths.push_back(std::uint32_t(Entry.Translation.size()));
  Order.resize(Entries.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), [this](std::int32_t a, std::int32_t b) {
    return Lengths[std::size_t(a)] > Lengths[std::size_t(b)];
  });
}

void TDictionary::ApplyEntry(const TDictEntry& Entry, std::string& Text) const {
  // An empty phrase matches everywhere and an empty translation would leave a gap: such entries are skipped.
  if (Entry.Phrase.empty() || Entry.Translation.empty()) return;
  std::size_t p = 0;
  while (p + 1 < Text.size()) {
    const std::size_t At = FindIgnoringCase(Text, Entry.Phrase, p);
    if (At == std::string::npos) return;
    if (!Counts(Text, At, Entry.Phrase.size())) {
      p = At + Entry.Phrase.size();
      continue;
    }
    const bool Capital = At == 0 && Entry.Translation[0] != Text[0] && !(Text[0] >= 'a' && Text[0] <= 'z');
    const std::string Inserted = Capital ? UpperFirst(Entry.Translation) : Entry.Translation;
    Text.replace(At, Entry.Phrase.size(), Inserted);
    p = At + Inserted.size();
  }
}

std::string TDictionary::TranslateText(const std::string& Text) {
  if (LanguageIndex < 0 || LanguageIndex >= LanguageCount) return Text;
  if (LoadState == 0) Load();
  if (LoadState != 2) return Text;
  std::string Result = WithoutAccelerators(Text);
  for (const std::int32_t Index : Order) ApplyEntry(Entries[std::size_t(Index)], Result);
  return Result;
}

void TDictionary::ReadWriteLanguage(TDIniFile& Ini, bool Save) {
  std::string Name = Save ? LanguageName(LanguageIndex) : os::SystemLanguageName();
  Ini.RWString("Options", "Language", Save, Name);
  if (!Save) SelectLanguage(Name);
}

void StartDictionary(const std::string& Language) {
  FreeDictionary();
  InitializeFiles();
  Dictionary = new TDictionary(WorkDir + "Languages/");
  Dictionary->SelectLanguage(Language.empty() ? os::SystemLanguageName() : Language);
  Translator = Dictionary;
}

void StartDictionary(TDIniFile& Ini) {
  StartDictionary();
  LanguageIni = &Ini;
  Ini.RegisterRW(LanguageOptions);
}

void FreeDictionary() {
  if (LanguageIni) LanguageIni->UnregisterRW(LanguageOptions);
  LanguageIni = nullptr;
  if (Translator == Dictionary) Translator = nullptr;
  delete Dictionary;
  Dictionary = nullptr;
}
