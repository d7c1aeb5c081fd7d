// The language dictionaries: the Languages/*.csv files beside the program and
// the phrase substitution that translates texts through the chosen one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/shell/uDictionary.h"

class TDIniFile;

struct TDictEntry {
  std::string Phrase;
  std::string Translation;
};

class TDictionary : public TTranslator {
 public:
  // Finds the languages in Folder (ending in "/").
  explicit TDictionary(const std::string& AFolder);

  // The language named Name (any letter case) becomes the chosen one; English
  // (-1) when no file has that name. True when a dictionary was found.
  bool SelectLanguage(const std::string& Name);
  // "English" for a negative index, "Unknown" beyond the languages.
  std::string LanguageName(int Index) const;
  // The text with accelerator marks removed and every phrase of the chosen
  // dictionary replaced, longest translation first.
  std::string TranslateText(const std::string& Text) override;
  // The chosen language as "Options"/"Language" ("English" for none); reading
  // takes the system's language when the key is missing.
  void ReadWriteLanguage(TDIniFile& Ini, bool Save);

  std::int32_t LanguageIndex = -1;
  std::vector<std::string> Languages;
  std::int32_t LanguageCount = 0;
  // The system's language: an index, -1 for English, -2 when no file matches.
  std::int32_t DefaultLanguageIndex = -2;
  std::vector<TDictEntry> Entries;
  std::int32_t EntryCount = 0;
  // 0 not loaded yet, 1 loading or nothing to load, 2 loaded.
  std::uint8_t LoadState = 0;
  std::vector<std::int32_t> Order;
  std::vector<std::uint32_t> Lengths;

 private:
  void FindLanguages();
  int IndexOfLanguage(const std::string& Name) const;
  void Load();
  void SortOrder();
  void ApplyEntry(const TDictEntry& Entry, std::string& Text) const;

  std::string Folder;
};

// The application's dictionary, installed as the translator; none before
// StartDictionary and after FreeDictionary.
extern TDictionary* Dictionary;

// Creates the dictionary from WorkDir's Languages folder with Language chosen;
// an empty name chooses the system's language.
void StartDictionary(const std::string& Language = {});
// Creates the dictionary with the language that Ini keeps, which registers the
// choice with it: read now, written when the dictionary goes.
void StartDictionary(TDIniFile& Ini);
// Writes the choice to its settings file, if it has one, and frees the dictionary.
void FreeDictionary();
