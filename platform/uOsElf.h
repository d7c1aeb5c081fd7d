// Reading a named section of an ELF file: where a program keeps its version record.
#pragma once

#include <string>

#include "platform/uOsResult.h"

namespace os {

// The file content of the section Name of the 64-bit little-endian ELF file
// Path. A failure when the file cannot be read (the failed call's code),
// is no such ELF file or is malformed (ENOEXEC), or has no section of that
// name with content in the file (ENODATA).
TOsResult<std::string> ReadElfSection(const std::string& Path, const std::string& Name);

}  // namespace os
