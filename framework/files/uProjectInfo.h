// The texts of the program's own version record, embedded in the executable
// and read back from the program file at the first request.
#pragma once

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
std::string GetProjectInfo(TProjectInfoName Name);
