/*
 * Checks how project information is read from a program's version record: the readable item names,
 * the record the running test program carries in an ELF section, the lookup of that section by its
 * exact name, and the parsing rules for records handed in as text. TProjectInfo is built either
 * from a file name alone, which reads the section from disk, or from a file name plus record text.
 * GetProjectInfo answers for the running program, and the two must agree. Files without a record
 * give empty items until SetDefaults fills in what can be derived from the file name.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/files/uProjectInfo.h"
#include "platform/uOsElf.h"
#include "platform/uOsProcess.h"

namespace {

// A record in the format cmake/TorvaneVersion.cmake writes.
std::string Record(const std::vector<std::string>& Lines) {
  // The first line is the header the parser requires; without it no item is read, as the
  // NoRecordHeader case shows.
  std::string Result = "TorvaneVersionRecord 1\n";
  for (const auto& Line : Lines) Result += Line + "\n";
  return Result;
}

TEST(ProjectInfo, DisplayNames) {
  const struct {
    TProjectInfoName Name;
    const char* Expected;
  } Cases[] = {{piFileVersion, "File Version"},
               {piLegalCopyright, "Legal Copyright"},
               {piOriginalFilename, "Original Filename"},
               {piEMail, "EMail"},
               {piWeb, "Web"}};
  // ProjectInfoStr gives the readable label of an item, with a space between words where the label
  // has several.
  for (const auto& Case : Cases) EXPECT_EQ(ProjectInfoStr(Case.Name), Case.Expected);
}

// This test program carries the record of the build (cmake/TorvaneVersion.cmake).
TEST(ProjectInfo, ReadsTheRecordEmbeddedInTheProgram) {
  const struct {
    TProjectInfoName Name;
    const char* Expected;
  } Cases[] = {{piFileVersion, "1.2.47.23"},  // written "1, 2, 47, 23"
               {piFileDescription, "Test speed of the I/O device"},
               {piLegalCopyright, "Copyright (c) 2011 Merrowit"},
               {piCompanyName, "Merrowit"},
               {piInternalName, "Torvane"},
               {piLegalTrademarks, ""},
               {piOriginalFilename, "Torvane"},
               {piProductName, "Torvane"},
               {piProductVersion, "1.2.47.23"},
               {piAuthor, ""},
               {piEMail, ""},
               {piRelease, "2011-01-17 21:58:14"}};
  // Reading the program's own file from disk must give the same items as the embedded lookup
  // behind GetProjectInfo.
  const TProjectInfo FromFile(os::ExecutablePath().Value());
  for (const auto& Case : Cases) {
    EXPECT_EQ(GetProjectInfo(Case.Name), Case.Expected) << ProjectInfoStr(Case.Name);
    EXPECT_EQ(FromFile.Text(Case.Name), Case.Expected) << ProjectInfoStr(Case.Name);
  }
  // The web address depends on the build, so only its scheme prefix is checked, plus agreement
  // between both ways of reading.
  EXPECT_EQ(GetProjectInfo(piWeb).rfind("http", 0), 0u) << GetProjectInfo(piWeb);
  EXPECT_EQ(FromFile.Text(piWeb), GetProjectInfo(piWeb));
}

TEST(ProjectInfo, SectionNamesMatchWhole) {
  const std::string Program = os::ExecutablePath().Value();
  const os::TOsResult<std::string> Record = os::ReadElfSection(Program, VersionSectionName);
  ASSERT_TRUE(Record);
  EXPECT_EQ(Record.Value().rfind("TorvaneVersionRecord 1\n", 0), 0u);
  // Names one character shorter and one longer than the real section must not match as prefixes;
  // each fails with ENODATA and leaves the value empty.
  for (const char* Name : {".torvane_versio", ".torvane_version2"}) {
    const os::TOsResult<std::string> None = os::ReadElfSection(Program, Name);
    EXPECT_FALSE(None) << Name;
    EXPECT_EQ(None.Error(), ENODATA) << Name;
    EXPECT_TRUE(None.Value().empty()) << Name;
  }
}

// A file that cannot be read names the call; one that is no ELF file says so.
TEST(ProjectInfo, UnreadableFilesSayWhy) {
  // A missing file fails at the open call with ENOENT, and Call names the system call that failed.
  const os::TOsResult<std::string> Missing = os::ReadElfSection("/nonexistent/program", VersionSectionName);
  EXPECT_EQ(Missing.Error(), ENOENT);
  EXPECT_STREQ(Missing.Call(), "open");
  // A procfs text file and a directory both open but are not ELF files, so both give ENOEXEC
  // rather than a read error.
  for (const char* Name : {"/proc/self/status", "/"}) {
    const os::TOsResult<std::string> NoElf = os::ReadElfSection(Name, VersionSectionName);
    EXPECT_FALSE(NoElf) << Name;
    EXPECT_EQ(NoElf.Error(), ENOEXEC) << Name;
  }
}

TEST(ProjectInfo, ReadingTheRecord) {
  const std::string English = "\\StringFileInfo\\040904E4\\";
  // Each case parses one record. A FileVersion of 47 is completed from ProductVersion 1.2.47 to
  // 1.2.47.47. Commas with spaces become dots only in the version items. Paths match without
  // regard to case. Values unescape a double backslash, \x41 to A and \n. A four-byte translation
  // entry switches to another string table whose items override earlier ones, while items it lacks
  // stay. A translation of another size is ignored. No header means empty items, and a NUL byte
  // ends the record.
  const struct {
    const char* Name;
    std::string Record;
    TProjectInfoName Item;
    std::string Expected;
  } Cases[] = {
      {"FileVersionCompletedFromProductVersion",
       Record({English + "FileVersion=47", English + "ProductVersion=1.2.47"}), piFileVersion, "1.2.47.47"},
      {"CommaAndSpaceBecomeDots", Record({English + "FileVersion=1, 2, 47, 23"}), piFileVersion, "1.2.47.23"},
      {"ProductVersionCommas", Record({English + "ProductVersion=1, 2"}), piProductVersion, "1.2"},
      {"OtherItemsKeepCommas", Record({English + "FileDescription=a, b"}), piFileDescription, "a, b"},
      {"PathsIgnoreCase", Record({"\\stringfileinfo\\040904e4\\productname=X"}), piProductName, "X"},
      {"EscapesInValues", Record({English + "Web=a\\\\b\\x41\\n"}), piWeb, "a\\bA\n"},
      {"TranslationTableOverwrites",
       Record({English + "FileDescription=English", "\\VarFileInfo\\Translation=\\x07\\x04\\xB0\\x04",
               "\\StringFileInfo\\040704B0\\FileDescription=Deutsch"}),
       piFileDescription, "Deutsch"},
      {"TranslationTableKeepsWhatItLacks",
       Record({English + "ProductName=Torvane", "\\VarFileInfo\\Translation=\\x07\\x04\\xB0\\x04"}), piProductName,
       "Torvane"},
      {"TranslationOfOtherSizeIgnored",
       Record({English + "FileDescription=English", "\\VarFileInfo\\Translation=\\x07\\x04\\xB0"}), piFileDescription,
       "English"},
      {"NoRecordHeader", English + "ProductName=Torvane\n", piProductName, ""},
      {"EndsAtNul", Record({English + "ProductName=A"}) + '\0' + English + "ProductName=B\n", piProductName, "A"},
  };
  for (const auto& Case : Cases) {
    // The path need not exist, since the record is passed in as text.
    const TProjectInfo Info("/opt/x/Program", Case.Record);
    EXPECT_EQ(Info.Text(Case.Item), Case.Expected) << Case.Name;
  }
}

TEST(ProjectInfo, FileWithoutRecordGivesDefaults) {
  TTempFolder Folder;
  // Plain.bin holds text and is no ELF file, and Missing.bin is never created, so both ways of
  // lacking a record are covered.
  std::ofstream(Folder / "Plain.bin") << "no ELF file at all";
  const struct {
    std::string FileName, InternalName;
  } Cases[] = {{Folder / "Plain.bin", "Plain"}, {Folder / "Missing.bin", "Missing"}};
  for (const auto& Case : Cases) {
    TProjectInfo Info(Case.FileName);
    EXPECT_EQ(Info.FileName(), Case.FileName);
    // The loop walks the items by their integer values from piFileVersion up to piWeb.
    for (int Item = piFileVersion; Item <= piWeb; ++Item)
      EXPECT_EQ(Info.Text(TProjectInfoName(Item)), "") << ProjectInfoStr(TProjectInfoName(Item));
    // SetDefaults fills in the company name with its fixed value and the internal name with the
    // file name's stem, Plain or Missing here; the other items stay empty.
    Info.SetDefaults();
    for (int Item = piFileVersion; Item <= piWeb; ++Item) {
      const std::string Expected = Item == piCompanyName ? "Merrowit" : Item == piInternalName ? Case.InternalName : "";
      EXPECT_EQ(Info.Text(TProjectInfoName(Item)), Expected) << ProjectInfoStr(TProjectInfoName(Item));
    }
  }
}

}  // namespace
