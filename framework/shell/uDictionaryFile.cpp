/*
 * Finds the language CSV files in a folder, loads the chosen one at its first translation, and
 * rewrites texts by phrase substitution. The constructor lists the languages and picks the system
 * default. SelectLanguage and ChooseLanguage set LanguageIndex. The first TranslateText then runs
 * Load, which reads the rows into Entries, and SortOrder builds a byte tree of the phrases.
 * MatchAt walks that tree from each word start, and TranslateText splices in the translation it
 * finds. StartDictionary and FreeDictionary create and free the global instance, installing it as
 * Translator.
 */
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
// The callback reads or writes the language only while both the dictionary and its settings file
// are set.
const TRWOptions LanguageOptions{&LanguageIni, [](bool Save) {
                                   if (Dictionary && LanguageIni) Dictionary->ReadWriteLanguage(*LanguageIni, Save);
                                 }};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& A, const std::string& B) {
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The edge from Node by the byte c, ASCII letters in any case.
std::uint64_t EdgeKey(std::int32_t Node, char c) { return std::uint64_t(Node) << 8 | (unsigned char)LowerAscii(c); }

// A neighbour that ends a word: 7-bit, neither a letter nor an underscore.
bool IsBoundary(char c) {
  // Bytes from 0x80 up (parts of UTF-8 characters) never end a word, so no phrase matches inside
  // an accented word; digits do, so "File" matches in "File2".
  const auto u = (unsigned char)c;
  return u < 0x80 && c != '_' && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

// A phrase may begin at At: the text's start, or a boundary that is not "/".
bool StartsWord(const std::string& Text, std::size_t At) {
  // In "and/or" the "or" after the slash is not a place a phrase may begin.
  return At == 0 || (IsBoundary(Text[At - 1]) && Text[At - 1] != '/');
}

bool EndsWord(const std::string& Text, std::size_t End) { return End >= Text.size() || IsBoundary(Text[End]); }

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
  // The user's first language that this program can show.
  for (const std::string& Name : os::SystemLanguageNames()) {
    DefaultLanguageIndex = Name == "English" ? -1 : IndexOfLanguage(Name);
    if (DefaultLanguageIndex >= 0 || Name == "English") return;
  }
  DefaultLanguageIndex = -2;
}

std::string TDictionary::SystemLanguage() const {
  // With -2 the OS's own name is returned, which then selects no file and so leaves English.
  return DefaultLanguageIndex >= -1 ? LanguageName(DefaultLanguageIndex) : os::SystemLanguageName();
}

void TDictionary::FindLanguages() {
  Languages.clear();
  LanguageCount = 0;
  // Without the folder there are no languages and every text stays as it is.
  if (!os::DirectoryExists(Folder)) return;
  // Names are kept without ".csv", which the loaders append again to Folder + Name.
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
  // No match leaves LanguageIndex at -1, English.
  LanguageIndex = IndexOfLanguage(Name);
  return LanguageIndex >= 0;
}

std::string TDictionary::LanguageName(int Index) const {
  if (Index < 0) return "English";
  return Index >= LanguageCount ? "Unknown" : Languages[std::size_t(Index)];
}

std::string TDictionary::OwnName(int Index) {
  if (Index < 0 || Index >= LanguageCount) return LanguageName(Index);
  // All own names are read in one go at the first call and cached; a row naming the language
  // itself with a non-empty second column, e.g. "German,Deutsch" in German.csv, gives "Deutsch".
  if (OwnNames.empty())
    for (const std::string& Name : Languages) {
      std::vector<TCSVRow> Rows;
      // Broken lines are named once, when the language is loaded.
      ReadCSVFile(Folder + Name + ".csv", 2, Rows, false);
      const auto Entry = std::find_if(Rows.begin(), Rows.end(), [&Name](const TCSVRow& Row) {
        return SameIgnoringCase(Row[0], Name) && !Row[1].empty();
      });
      OwnNames.push_back(Entry == Rows.end() ? Name : (*Entry)[1]);
    }
  return OwnNames[std::size_t(Index)];
}

void TDictionary::ChooseLanguage(int Index) {
  // The same index keeps the dictionary already loaded.
  if (Index == LanguageIndex) return;
  LanguageIndex = Index;
  // The next text loads the new dictionary in place of the one read.
  Entries.clear();
  EntryCount = 0;
  LoadState = 0;
}

void TDictionary::Load() {
  // Setting 1 before reading means a translation asked for while the file is read returns its text
  // unchanged instead of starting Load again.
  LoadState = 1;
  if (LanguageIndex < 0 || LanguageIndex >= LanguageCount) return;
  std::vector<TCSVRow> Rows;
  // Each row holds two columns: the phrase, then its translation.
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
  // Stable sorting keeps file order among equal lengths; lengths 5, 9, 5 give Order 1, 0, 2.
  std::stable_sort(Order.begin(), Order.end(), [this](std::int32_t a, std::int32_t b) {
    return Lengths[std::size_t(a)] > Lengths[std::size_t(b)];
  });
  Edges.clear();
  // Node 0 is the root and ends no phrase.
  Ends.assign(1, -1);
  // An empty phrase matches everywhere and an empty translation would leave a gap: such entries are skipped.
  for (const std::int32_t Index : Order) {
    const TDictEntry& Entry = Entries[std::size_t(Index)];
    if (Entry.Phrase.empty() || Entry.Translation.empty()) continue;
    std::int32_t Node = 0;
    for (const char c : Entry.Phrase) {
      // A new edge gets the next node number. "File" creates nodes 1 to 4 and "Files" reuses them,
      // adding node 5. Because letters are lower-cased, "Open" and "open" share one path.
      const auto [Edge, Added] = Edges.try_emplace(EdgeKey(Node, c), std::int32_t(Ends.size()));
      if (Added) Ends.push_back(-1);
      Node = Edge->second;
    }
    // The first entry in Order keeps a node, so among phrases equal but for case the longest
    // translation wins.
    if (Ends[std::size_t(Node)] < 0) Ends[std::size_t(Node)] = Index;
  }
}

const TDictEntry* TDictionary::MatchAt(const std::string& Text, std::size_t At) const {
  // A phrase cannot start mid-word, so "open" is not found inside "Reopen".
  if (!StartsWord(Text, At)) return nullptr;
  const TDictEntry* Found = nullptr;
  std::int32_t Node = 0;
  for (std::size_t i = At; i < Text.size(); ++i) {
    const auto Edge = Edges.find(EdgeKey(Node, Text[i]));
    if (Edge == Edges.end()) break;
    Node = Edge->second;
    const std::int32_t Index = Ends[std::size_t(Node)];
    // The deepest node with an entry and a word end is kept. With "File" and "File name", the text
    // "File names" gives "File", since 's' after "File name" is a letter.
    if (Index >= 0 && EndsWord(Text, i + 1)) Found = &Entries[std::size_t(Index)];
  }
  return Found;
}

std::string TDictionary::TranslateText(const std::string& Text) {
  // For English or an unknown index the text keeps its '&' marks; only a loaded dictionary removes
  // them.
  if (LanguageIndex < 0 || LanguageIndex >= LanguageCount) return Text;
  if (LoadState == 0) Load();
  if (LoadState != 2) return Text;
  const std::string Source = WithoutAccelerators(Text);
  // A one-character text stays as it is.
  if (Source.size() < 2) return Source;
  std::string Result;
  Result.reserve(Source.size());
  for (std::size_t At = 0; At < Source.size();) {
    const TDictEntry* Entry = MatchAt(Source, At);
    if (!Entry) {
      // Unmatched bytes are copied one at a time; a continuation byte never starts a match,
      // because the byte before it is no boundary.
      Result += Source[At++];
      continue;
    }
    // Only at the text's start, and only when the source does not begin in lower case: "File"
    // matched by phrase "file" turns translation "datei" into "Datei", while "file" keeps "datei".
    const bool Capital = At == 0 && Entry->Translation[0] != Source[0] && !(Source[0] >= 'a' && Source[0] <= 'z');
    Result += Capital ? UpperFirst(Entry->Translation) : Entry->Translation;
    // Matching is byte for byte, so the phrase's length is the length of the matched text; the
    // translation is not scanned again.
    At += Entry->Phrase.size();
  }
  return Result;
}

void TDictionary::ReadWriteLanguage(TDIniFile& Ini, bool Save) {
  // When reading, the system's language is the value kept if the key is missing; when saving,
  // index -1 is stored as "English".
  std::string Name = Save ? LanguageName(LanguageIndex) : SystemLanguage();
  Ini.RWString("Options", "Language", Save, Name);
  if (!Save) SelectLanguage(Name);
}

void StartDictionary(const std::string& Language) {
  // Freeing first lets a second start replace the old dictionary and unregister its settings file.
  FreeDictionary();
  InitializeFiles();
  Dictionary = new TDictionary(WorkDir + "Languages/");
  Dictionary->SelectLanguage(Language.empty() ? Dictionary->SystemLanguage() : Language);
  // The translator is installed only once a language has been selected.
  Translator = Dictionary;
}

void StartDictionary(TDIniFile& Ini) {
  StartDictionary();
  // LanguageIni must be set before RegisterRW, because the callback reads it.
  LanguageIni = &Ini;
  Ini.RegisterRW(LanguageOptions);
}

void FreeDictionary() {
  // Unregistering comes while Dictionary still exists, so the callback can still write the choice.
  if (LanguageIni) LanguageIni->UnregisterRW(LanguageOptions);
  LanguageIni = nullptr;
  // Another installed translator is left in place.
  if (Translator == Dictionary) Translator = nullptr;
  delete Dictionary;
  Dictionary = nullptr;
}
