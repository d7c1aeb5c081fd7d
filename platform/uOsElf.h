// Reading a named section of an ELF file: where a program keeps its version record.
#pragma once

#include <string>

namespace os {

// The file content of the section Name of the 64-bit little-endian ELF file Path.
// False (Bytes empty) when the file cannot be read, is no such ELF file, is
// malformed, or has no section of that name with content in the file.
bool ReadElfSection(const std::string& Path, const std::string& Name, std::string& Bytes);

}  // namespace os
