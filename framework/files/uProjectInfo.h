// The texts of the program's own version record, embedded in the executable
// and read back from the program file at the first request.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum TProjectInfoName : std::uint8_t {
  piFileVersion,
  piFileDescription,
  piLegalCopyright,
  piCompanyName,
  piInternalName,
  piLegalTrademarks,
  piOriginalFilename,
  piProductName,
  piProductVersion,
  piAuthor,
  piEMail,
  piRelease,
  piWeb
};

// "File Version", ..., "EMail", "Release", "Web".
const std::string& ProjectInfoStr(TProjectInfoName Name);
// The text of one item of the running program's record, with the defaults
// "Merrowit" (company) and the program file's name (internal name) when empty.
std::string GetProjectInfo(TProjectInfoName Name);

// The version record (docs/platform.md, "Version record") is the content of the
// ELF section VersionSectionName: the line "TorvaneVersionRecord 1", then one line
// "<path>=<value>" per value, e.g. "\StringFileInfo\040904E4\FileVersion=1, 2, 47, 23"
// and "\VarFileInfo\Translation=\x09\x04\xE4\x04" (language and code page as
// little-endian 16-bit words). A value is read with UnescapeString (uEscapes.h):
// the build writes "\\", "\n", "\r" and "\xHH" for a backslash, LF, CR and any
// byte. The record ends at the end of the section or at its first NUL byte.
inline constexpr const char* VersionSectionName = ".torvane_version";

// The counterpart of VerQueryValue: the value at Path ("\StringFileInfo\040904E4\Web";
// the leading backslash is optional, letters compare without case). False when
// Record is no version record or has no such value.
bool VersionQueryValue(const std::string& Record, const std::string& Path, std::string& Value);

// One program file's version record, as GetProjectInfo reads it.
class TProjectInfo {
 public:
  // Reads the record embedded in FileName; every text stays empty when the file
  // cannot be read or has no record.
  explicit TProjectInfo(const std::string& FileName);
  // Reads the texts from Record, the content of a version section of FileName.
  TProjectInfo(const std::string& FileName, const std::string& Record);

  // Fills what GetProjectInfo completes: an empty company becomes "Merrowit", an
  // empty internal name the file name without its folder and extension.
  void SetDefaults();

  const std::string& FileName() const { return FFileName; }
  const std::string& Text(TProjectInfoName Name) const;

 private:
  void ReadRecord(const std::string& Record);

  std::string FFileName;
  std::array<std::string, piWeb + 1> Texts;
};
