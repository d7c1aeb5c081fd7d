// Phrase substitution through a language dictionary, the languages found
// beside the program, and torvane-cli's --language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FileContent.h"
#include "ScopedEnvironment.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "framework/files/uDIniFile.h"
#include "framework/shell/uDictionaryFile.h"
#include "platform/uOsLocale.h"

namespace {

class DictionaryTest : public testing::Test {
 protected:
  // A dictionary whose only language, Test, holds Lines.
  TDictionary& Load(const std::string& Lines) {
    std::filesystem::create_directory(Folder / "Languages");
    WriteFileBytes(Folder / "Languages/Test.csv", Lines);
    Dictionary.emplace(Folder / "Languages/");
    EXPECT_TRUE(Dictionary->SelectLanguage("TEST"));
    return *Dictionary;
  }
  TTempFolder Folder;
  TScriptedAnswers Answers;
  std::optional<TDictionary> Dictionary;
};

struct TCase {
  std::string Text;
  std::string Expected;
};

TEST_F(DictionaryTest, WholeWordsOnly) {
  TDictionary& D = Load("File,Datei\nOpen File,Datei öffnen\nSave_As,Sichern\n");
  const TCase Cases[] = {
      {"File", "Datei"},
      {"Open File", "Datei öffnen"},
      {"Files", "Files"},
      {"Profile", "Profile"},
      {"File2", "Datei2"},
      {"/File", "/File"},
      {"a/File", "a/File"},
      {"File, File.", "Datei, Datei."},
      {"File_x", "File_x"},
      {"\xC3\xA9"
       "File",
       "\xC3\xA9"
       "File"},
      {"File\xC3\xA9", "File\xC3\xA9"},
      {"Save_As it", "Sichern it"},
      {"(file)", "(Datei)"},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(D.TranslateText(Case.Text), Case.Expected) << Case.Text;
}

TEST_F(DictionaryTest, CapitalisationAndAccelerators) {
  TDictionary& D = Load("file,datei\nopen,öffnen\nname,Name\n");
  const TCase Cases[] = {
      {"File", "Datei"},  {"file", "datei"},     {"Open", "Öffnen"},
      {"open", "öffnen"}, {"a file", "a datei"}, {"1 file", "1 datei"},
      {"NAME", "Name"},   {"&File", "Datei"},    {"Save && &Open", "Save & öffnen"},
      {"F", "F"},         {"&F", "F"},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(D.TranslateText(Case.Text), Case.Expected) << Case.Text;
}

// One pass over the text: at each place the longest phrase found there wins,
// and what a replacement inserts is never translated again, so no entry can
// break up another's translation and no dictionary makes a text grow without end.
TEST_F(DictionaryTest, LongestPhraseFirstAndEachPlaceOnce) {
  TDictionary& D = Load("File,Datei\nOpen File,Datei öffnen\nöffnen,aufmachen\nx,\n,leer\nA B,ab\nB C,bc\n");
  const TCase Cases[] = {
      {"Open File", "Datei öffnen"},
      {"to öffnen", "to aufmachen"},
      {"File x", "Datei x"},
      {"Open the File", "Open the Datei"},
      // The phrase found first from the left wins; the overlapping one later is not looked for.
      {"A B C", "Ab C"},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(D.TranslateText(Case.Text), Case.Expected) << Case.Text;
  EXPECT_EQ(D.EntryCount, 7);
  ASSERT_EQ(D.Order.size(), 7u);
  for (std::size_t i = 1; i < D.Order.size(); ++i)
    EXPECT_GE(D.Lengths[std::size_t(D.Order[i - 1])], D.Lengths[std::size_t(D.Order[i])]);
}

// Twenty entries that each double a phrase once made a text grow
// seventeen-fold per two lines; each place is now translated once.
TEST_F(DictionaryTest, ADictionaryThatRepeatsItsPhraseTranslatesOnce) {
  std::string Lines;
  for (int i = 0; i < 20; ++i) Lines += "Speed:,Speed: Speed:\n";
  TDictionary& D = Load(Lines);
  EXPECT_EQ(D.TranslateText("Speed: 12 MiB/s, Speed: 3"), "Speed: Speed: 12 MiB/s, Speed: Speed: 3");
}

TEST_F(DictionaryTest, EnglishAndBinaryFilesLeaveTextsAlone) {
  // A file that is not text loads no entry: the texts stay English, only the accelerators go as with any language.
  TDictionary& D = Load(std::string("File,Datei\n\0\x01\x02\n", 15));
  EXPECT_EQ(D.TranslateText("&File"), "File");
  EXPECT_EQ(D.EntryCount, 0);
  ASSERT_EQ(Answers.Texts().size(), 1u);
  EXPECT_NE(Answers.Texts()[0].find("is not a text file"), std::string::npos) << Answers.Texts()[0];
  EXPECT_EQ(D.TranslateText("File"), "File");
  EXPECT_EQ(Answers.Texts().size(), 1u) << "a dictionary is read once";

  EXPECT_FALSE(D.SelectLanguage("Klingon"));
  EXPECT_EQ(D.LanguageIndex, -1);
  EXPECT_EQ(D.TranslateText("&File"), "&File");
  EXPECT_EQ(D.LanguageName(-1), "English");
  EXPECT_EQ(D.LanguageName(0), "Test");
  EXPECT_EQ(D.LanguageName(1), "Unknown");
}

// A broken line costs only itself: the other lines translate, and the warning
// naming it comes once, not again when the menu asks for the language's own name.
TEST_F(DictionaryTest, ABrokenLineIsSkippedOnceAndTheOthersTranslate) {
  TDictionary& D = Load("File,Datei\n\"Open,File\nSave,Speichern\nTest,Prüfung\n");
  EXPECT_EQ(D.OwnName(0), "Prüfung");
  EXPECT_TRUE(Answers.Requests.empty());
  EXPECT_EQ(D.TranslateText("File Save"), "Datei Speichern");
  EXPECT_EQ(D.EntryCount, 3);
  ASSERT_EQ(Answers.Texts().size(), 1u);
  EXPECT_NE(Answers.Texts()[0].find("Test.csv', line '2': a double quote is not closed"), std::string::npos)
      << Answers.Texts()[0];
  EXPECT_EQ(D.TranslateText("File"), "Datei");
  EXPECT_EQ(Answers.Texts().size(), 1u);
}

// Whatever stands in a dictionary's place, choosing and loading the language
// ends at once: a file behind a link is read, the null device is an empty
// dictionary, a folder is no language, and a FIFO or a socket is reported once
// and leaves the texts in English.
TEST(DictionaryFile, WhatStandsInItsPlaceIsReadOrRefusedWithoutWaiting) {
  const THangGuard Guard;
  for (const TStandInCase& Case : StandInCases) {
    TTempFolder Folder;
    std::filesystem::create_directory(Folder / "Languages");
    const std::string Name = Folder / "Languages/Test.csv";
    ASSERT_TRUE(MakeStandIn(Name, Case.Kind, "File,Datei\n")) << Case.Name;
    TScriptedAnswers Answers;
    TDictionary D(Folder / "Languages/");
    EXPECT_EQ(D.SelectLanguage("Test"), Case.Kind != TStandIn::Folder) << Case.Name;
    EXPECT_EQ(D.TranslateText("File"), Case.Kind == TStandIn::FileLink ? "Datei" : "File") << Case.Name;
    ExpectStandInKept(Name, Case.Kind);
    const bool Refused = *Case.Refusal && Case.Kind != TStandIn::Folder;
    const std::vector<std::string> Expected = {"'" + Name + "'" + Case.Refusal};
    EXPECT_EQ(Answers.Texts(), Refused ? Expected : std::vector<std::string>()) << Case.Name;
  }
}

TEST(Translate, GoesThroughTheInstalledTranslator) {
  ASSERT_EQ(Translator, nullptr);
  EXPECT_EQ(Translate("&Retry"), "&Retry");
  TTempFolder Folder;
  TScriptedAnswers Answers;
  TDictionary D(Folder / "none/");
  EXPECT_EQ(D.LanguageCount, 0);
  EXPECT_TRUE(Answers.Requests.empty()) << "a missing Languages folder is no error";
  Translator = &D;
  EXPECT_EQ(Translate("&Retry"), "&Retry");
  Translator = nullptr;
}

// A language is listed by its own name, its dictionary's translation of its
// English one; a new choice replaces the dictionary read before.
TEST_F(DictionaryTest, OwnNamesAndAChoiceThatReadsItsOwnDictionary) {
  std::filesystem::create_directory(Folder / "Languages");
  WriteFileBytes(Folder / "Languages/Other.csv", "File,Fichier\n");
  TDictionary& D = Load("test,Testisch\nFile,Datei\n");
  ASSERT_EQ(D.LanguageCount, 2);
  const int Own = D.LanguageName(0) == "Test" ? 0 : 1, Other = 1 - Own;
  EXPECT_EQ(D.OwnName(-1), "English");
  EXPECT_EQ(D.OwnName(Own), "Testisch");
  EXPECT_EQ(D.OwnName(Other), "Other") << "a dictionary without its own name keeps the file's";
  EXPECT_EQ(D.TranslateText("File"), "Datei");
  D.ChooseLanguage(Other);
  EXPECT_EQ(D.TranslateText("File"), "Fichier");
  D.ChooseLanguage(-1);
  EXPECT_EQ(D.TranslateText("&File"), "&File");
  EXPECT_TRUE(Answers.Requests.empty());
}

// Of the languages the user wants (LANGUAGE, then the locale of messages), the
// first that is English or has a dictionary is the system's, and the one a
// first run shows.
TEST(DictionaryChoice, TheUsersFirstLanguageThatCanBeShown) {
  const struct {
    const char* Lang;
    const char* Language;
    int DefaultIndex;
    const char* System;
  } Cases[] = {{"en_GB.UTF-8", "fr:de", 0, "German"},
               {"en_GB.UTF-8", "en:de", -1, "English"},
               {"en_GB.UTF-8", "fr", -1, "English"},
               {"fr_FR.UTF-8", "", -2, "French"},
               {"de_AT.UTF-8", "", 0, "German"}};
  TTempFolder Folder;
  std::filesystem::create_directory(Folder / "Languages");
  WriteFileBytes(Folder / "Languages/German.csv", "German,Deutsch\n");
  for (const auto& Case : Cases) {
    TScopedEnvironment Environment;
    for (const char* Name : {"LC_ALL", "LC_MESSAGES"}) Environment.Set(Name, "");
    Environment.Set("LANG", Case.Lang);
    Environment.Set("LANGUAGE", Case.Language);
    TDictionary D(Folder / "Languages/");
    EXPECT_EQ(D.DefaultLanguageIndex, Case.DefaultIndex) << Case.Language;
    EXPECT_EQ(D.SystemLanguage(), Case.System) << Case.Language;
    TDIniFile Ini(Folder / "Torvane.ini");
    D.ReadWriteLanguage(Ini, false);
    EXPECT_EQ(D.LanguageIndex, std::max(Case.DefaultIndex, -1)) << Case.Language;
  }
}

TEST(LanguageNameOfLocale, NamesTheLanguage) {
  const TCase Cases[] = {{"de_DE.UTF-8", "German"},  {"de", "German"},     {"fr_CH@euro", "French"},
                         {"C", "English"},           {"POSIX", "English"}, {"C.UTF-8", "English"},
                         {"en_GB.UTF-8", "English"}, {"xx_YY", "xx"}};
  for (const TCase& Case : Cases) EXPECT_EQ(os::LanguageNameOfLocale(Case.Text), Case.Expected) << Case.Text;
}

// The first letter as ApplyEntry may raise it: ASCII and the accented letters of Latin-1 in UTF-8.
std::string RaisedFirst(std::string Text) {
  if (!Text.empty() && Text[0] >= 'a' && Text[0] <= 'z') Text[0] = char(Text[0] - 'a' + 'A');
  if (Text.size() > 1 && (unsigned char)Text[0] == 0xC3) {
    const auto Second = (unsigned char)Text[1];
    if (Second >= 0xA0 && Second <= 0xBE && Second != 0xB7) Text[1] = char(Second - 0x20);
  }
  return Text;
}

// Every entry of every dictionary in resources/Languages survives the others: translating its own phrase
// gives its translation, so no shorter translation applied earlier breaks a phrase up and no entry of the
// same phrase in another case wins over it. Only a phrase that does not start in lower case may get its
// translation's first letter raised.
TEST(ShippedDictionaries, EveryPhraseGivesItsOwnTranslation) {
  const std::string Here = __FILE__;
  const std::string Folder = Here.substr(0, Here.rfind('/')) + "/../../../resources/Languages/";
  TScriptedAnswers Answers;
  const TDictionary All(Folder);
  ASSERT_GT(All.LanguageCount, 0) << "no dictionary in " << Folder;
  for (const std::string& Language : All.Languages) {
    TDictionary Shipped(Folder);
    ASSERT_TRUE(Shipped.SelectLanguage(Language));
    Shipped.TranslateText("");
    EXPECT_EQ(Shipped.LoadState, 2) << Language << " could not be read";
    for (const TDictEntry& Entry : Shipped.Entries) {
      if (Entry.Phrase.empty() || Entry.Translation.empty()) continue;
      const std::string Got = Shipped.TranslateText(Entry.Phrase);
      const bool MayRaise = !(Entry.Phrase[0] >= 'a' && Entry.Phrase[0] <= 'z');
      EXPECT_TRUE(Got == Entry.Translation || (MayRaise && Got == RaisedFirst(Entry.Translation)))
          << Language << ": \"" << Entry.Phrase << "\" becomes \"" << Got << "\", not \"" << Entry.Translation << "\"";
    }
  }
  EXPECT_TRUE(Answers.Requests.empty()) << Answers.Texts()[0];
}

// The shipped German dictionary, as torvane-cli reads it from beside itself.
std::string RunCli(const std::string& Arguments, int& ExitCode) {
  const char* Cli = std::getenv("TORVANE_CLI");
  const std::string Command =
      std::string("LC_ALL=C LANG=de_DE.UTF-8 '") + (Cli ? Cli : "torvane-cli") + "' " + Arguments + " 2>&1";
  std::string Output;
  if (FILE* Pipe = popen(Command.c_str(), "r")) {
    char Buffer[4096];
    while (std::size_t Read = std::fread(Buffer, 1, sizeof Buffer, Pipe)) Output.append(Buffer, Read);
    const int Status = pclose(Pipe);
    ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
  return Output;
}

TEST(TorvaneCliLanguage, GermanResultLinesOnlyWhenAsked) {
  int ExitCode = -1;
  const std::string German = RunCli("memory --size 2 --buffer 1048576 --language german --no-history", ExitCode);
  EXPECT_EQ(ExitCode, 0) << German;
  for (const char* Word : {"Speicher: ", " - 2 Blöcke", "\nErfolg: ", "\nZeit: ", "\nGeschwindigkeit: "})
    EXPECT_NE(German.find(Word), std::string::npos) << Word << " in\n" << German;

  const std::string English = RunCli("memory --size 2 --buffer 1048576 --no-history", ExitCode);
  EXPECT_EQ(ExitCode, 0) << English;
  for (const char* Word : {"Memory: ", " - 2 blocks", "\nSuccess: ", "\nTime: ", "\nSpeed: "})
    EXPECT_NE(English.find(Word), std::string::npos) << Word << " in\n" << English;

  const std::string Unknown = RunCli("memory --language Klingon", ExitCode);
  EXPECT_EQ(ExitCode, 2);
  EXPECT_NE(Unknown.find("no dictionary Klingon.csv"), std::string::npos) << Unknown;
  EXPECT_NE(Unknown.find("German"), std::string::npos) << Unknown;
}

}  // namespace
