/*
 * Reads the program's version record, a text block stored in an ELF section of the executable, and
 * turns it into one text per TProjectInfoName. VersionQueryValue scans the record line by line for
 * a path and unescapes the value it finds. ReadRecord queries every item first in the default
 * string table, then in the table named by the translation value, so values found there replace
 * the defaults. It then joins the file and product versions. GetProjectInfo builds a single
 * instance for the running executable on first use, fills the company and internal-name defaults,
 * and answers every later request from it.
 */
#include "framework/files/uProjectInfo.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/files/uEscapes.h"
#include "framework/numbers/uOutputFormat.h"
#include "platform/uOsElf.h"
#include "platform/uOsProcess.h"

namespace {

constexpr const char* RecordHeader = "TorvaneVersionRecord 1";
constexpr const char* DefaultTable = "040904E4";
constexpr const char* DefaultCompany = "Merrowit";

// "piFileVersion" -> "File Version": drop the prefix, a blank between a lower-case letter and a capital.
std::string DisplayName(const char* Identifier) {
  std::string Name;
  // Starts two characters in to skip the "pi" prefix, so every identifier passed here needs it.
  // "piEMail" gives "EMail": the 'M' follows a capital, so no blank is inserted.
  for (const char* c = Identifier + 2; *c; ++c) {
    if (c > Identifier + 2 && *c >= 'A' && *c <= 'Z' && c[-1] >= 'a' && c[-1] <= 'z') Name += ' ';
    Name += *c;
  }
  return Name;
}

// Indexed by the enum value, so the order of this list must match the order of TProjectInfoName.
const std::array<std::string, piWeb + 1>& DisplayNames() {
  static const std::array<std::string, piWeb + 1> Names = {DisplayName("piFileVersion"),
                                                           DisplayName("piFileDescription"),
                                                           DisplayName("piLegalCopyright"),
                                                           DisplayName("piCompanyName"),
                                                           DisplayName("piInternalName"),
                                                           DisplayName("piLegalTrademarks"),
                                                           DisplayName("piOriginalFilename"),
                                                           DisplayName("piProductName"),
                                                           DisplayName("piProductVersion"),
                                                           DisplayName("piAuthor"),
                                                           DisplayName("piEMail"),
                                                           DisplayName("piRelease"),
                                                           DisplayName("piWeb")};
  return Names;
}

// The key of an item in the string table: its display name without blanks.
std::string Key(TProjectInfoName Name) {
  std::string Result;
  for (char c : ProjectInfoStr(Name))
    if (c != ' ') Result += c;
  return Result;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Paths compare without a leading backslash and without case.
bool SamePath(std::string_view A, std::string_view B) {
  if (!A.empty() && A.front() == '\\') A.remove_prefix(1);
  if (!B.empty() && B.front() == '\\') B.remove_prefix(1);
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (LowerAscii(A[i]) != LowerAscii(B[i])) return false;
  return true;
}

// Built without a leading backslash; SamePath accepts record lines written with or without one.
std::string StringValuePath(const std::string& Table, TProjectInfoName Name) {
  return "StringFileInfo\\" + Table + "\\" + Key(Name);
}

// The translation's language and code page as eight hexadecimal digits, each
// byte through FormatPicture in base 16. The base goes back to its default 10
// afterwards, also when a call throws.
std::string TranslationTable(const std::string& Translation) {
  // Reads bytes 0 to 3, so Translation needs at least four bytes; ReadRecord checks that. The
  // unsigned cast keeps a byte such as 0xE4 at 228 instead of a negative number.
  const auto Byte = [&](std::size_t i) { return std::int64_t(static_cast<unsigned char>(Translation[i])); };
  struct TBaseSwitch {
    TBaseSwitch() { NumericBase = 16; }
    ~TBaseSwitch() { NumericBase = 10; }
  } Switch;
  std::string Table;
  // Little-endian words: language in bytes 0-1, code page in bytes 2-3; high byte first.
  Table += FormatPicture("00", Byte(1));
  // For bytes 09 04 E4 04 the order 1, 0, 3, 2 gives 04, 09, 04, E4, i.e. "040904E4". The letter
  // case of the hex digits does not matter because SamePath ignores case.
  Table += FormatPicture("00", Byte(0));
  Table += FormatPicture("00", Byte(3));
  Table += FormatPicture("00", Byte(2));
  return Table;
}

}  // namespace

// A value past piWeb is clamped to piWeb rather than read out of range.
const std::string& ProjectInfoStr(TProjectInfoName Name) { return DisplayNames()[Name <= piWeb ? Name : piWeb]; }

bool VersionQueryValue(const std::string& Record, const std::string& Path, std::string& Value) {
  Value.clear();
  const std::string_view Text = std::string_view(Record).substr(0, Record.find('\0'));
  std::size_t LineStart = 0;
  bool First = true;
  while (LineStart < Text.size()) {
    std::size_t LineEnd = Text.find('\n', LineStart);
    if (LineEnd == std::string_view::npos) LineEnd = Text.size();
    std::string_view Line = Text.substr(LineStart, LineEnd - LineStart);
    LineStart = LineEnd + 1;
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    // The first line must equal the header exactly once a trailing CR is removed; otherwise, or
    // for an empty record, the result is false.
    if (First) {
      if (Line != RecordHeader) return false;
      First = false;
      continue;
    }
    const std::size_t Equals = Line.find('=');
    // The first matching line wins. Only the part after the first '=' is unescaped, so a value may
    // itself contain '=', while the path is compared exactly as written.
    if (Equals == std::string_view::npos || !SamePath(Line.substr(0, Equals), Path)) continue;
    Value = UnescapeString(std::string(Line.substr(Equals + 1)));
    return true;
  }
  return false;
}

TProjectInfo::TProjectInfo(const std::string& FileName) : FFileName(FileName) {
  // A program without a record (or a file that cannot be read) keeps empty texts.
  if (const os::TOsResult<std::string> Record = os::ReadElfSection(FileName, VersionSectionName))
    ReadRecord(Record.Value());
}

TProjectInfo::TProjectInfo(const std::string& FileName, const std::string& Record) : FFileName(FileName) {
  ReadRecord(Record);
}

void TProjectInfo::ReadRecord(const std::string& Record) {
  // Only values that are found are assigned, so items missing from the translation table keep
  // their default-table texts.
  const auto QueryAll = [&](const std::string& Table) {
    for (int i = 0; i <= piWeb; ++i) {
      const auto Name = TProjectInfoName(i);
      std::string Value;
      if (!VersionQueryValue(Record, StringValuePath(Table, Name), Value)) continue;
      if (Name == piFileVersion || Name == piProductVersion) {
        for (std::size_t At = Value.find(", "); At != std::string::npos; At = Value.find(", ", At + 1))
          Value.replace(At, 2, ".");
      }
      Texts[Name] = std::move(Value);
    }
  };
  QueryAll(DefaultTable);
  std::string Translation;
  if (VersionQueryValue(Record, "\\VarFileInfo\\Translation", Translation) && Translation.size() == 4)
    QueryAll(TranslationTable(Translation));
  std::string& FileVersion = Texts[piFileVersion];
  const std::string& ProductVersion = Texts[piProductVersion];
  // A file version without a dot is treated as a build number. For example, "23" with product
  // version "1.2" becomes "1.2.23".
  if (FileVersion.find('.') == std::string::npos && ProductVersion.find('.') != std::string::npos)
    FileVersion = ProductVersion + "." + FileVersion;
}

void TProjectInfo::SetDefaults() {
  if (Texts[piCompanyName].empty()) Texts[piCompanyName] = DefaultCompany;
  // "/usr/bin/tool.bin" gives "tool".
  if (Texts[piInternalName].empty()) Texts[piInternalName] = std::filesystem::path(FFileName).stem().string();
}

const std::string& TProjectInfo::Text(TProjectInfoName Name) const { return Texts[Name <= piWeb ? Name : piWeb]; }

std::string GetProjectInfo(TProjectInfoName Name) {
  // Made at the first request and freed at shut-down; window thread only, so no lock.
  static const std::unique_ptr<TProjectInfo> Info = [] {
    auto Result = std::make_unique<TProjectInfo>(os::ExecutablePath().Value());
    Result->SetDefaults();
    return Result;
  }();
  return Info->Text(Name);
}
