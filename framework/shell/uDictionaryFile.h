// The language dictionaries: the Languages/*.csv files beside the program and
// the phrase substitution that translates texts through the chosen one.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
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
  // The language's name in itself: its dictionary's translation of its own
  // name ("German" gives "Deutsch"), else LanguageName.
  std::string OwnName(int Index);
  // Index (-1 for English) becomes the chosen language; a dictionary read for
  // another one gives way to its own at the next text.
  void ChooseLanguage(int Index);
  // The name of the user's first language that has a dictionary or is English
  // (DefaultLanguageIndex), else of the first one the user wants.
  std::string SystemLanguage() const;
  // The text with accelerator marks removed and its phrases replaced in one
  // pass from its start: at each place the longest phrase found there whole
  // wins (of equal ones the first in Order), and what a replacement inserts is
  // never looked at again. Time grows with the text, not with what it becomes.
  std::string TranslateText(const std::string& Text) override;
  // The chosen language as "Options"/"Language" ("English" for none); reading
  // takes the system's language when the key is missing.
  void ReadWriteLanguage(TDIniFile& Ini, bool Save);

  std::int32_t LanguageIndex = -1;
  std::vector<std::string> Languages;
  std::int32_t LanguageCount = 0;
  // The system's language: an index, -1 for English, -2 when no file matches.
  // Of the languages the user lists, the first that is English or has a file.
  std::int32_t DefaultLanguageIndex = -2;
  std::vector<TDictEntry> Entries;
  std::int32_t EntryCount = 0;
  // 0 not loaded yet, 1 loading or nothing to load, 2 loaded.
  std::uint8_t LoadState = 0;
  // Entry indexes by the length of their translation, longest first; equal ones in file order.
  std::vector<std::int32_t> Order;
  std::vector<std::uint32_t> Lengths;

 private:
  void FindLanguages();
  int IndexOfLanguage(const std::string& Name) const;
  void Load();
  void SortOrder();
  const TDictEntry* MatchAt(const std::string& Text, std::size_t At) const;

  std::string Folder;
  // OwnName of every language, read on first use.
  std::vector<std::string> OwnNames;
  // The phrases as a tree of their bytes (ASCII letters in lower case), so a
  // place costs the length of the longest phrase found there, whatever the
  // dictionary's size. Node 0 is the root; an edge's key is its node's number
  // times 256 plus the byte. Ends holds per node the entry whose phrase ends
  // there (the first in Order), or -1. Entries with an empty phrase or
  // translation are left out.
  std::unordered_map<std::uint64_t, std::int32_t> Edges;
  std::vector<std::int32_t> Ends;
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
