// The files through which the desktop finds a program: entries written in one
// step, symbolic links, and small text files read without a question.
#pragma once

#include <string>

#include "platform/uOsResult.h"

namespace os {

// Replaces (or creates) Name with Data in one rename of a file written and
// synced beside it, with the permission bits Mode: a crash leaves the old or
// the new file whole, never a part.
TOsStatus WriteFileAtomically(const std::string& Name, const std::string& Data, int Mode);

// Makes LinkName a symbolic link to Target, replacing what LinkName was in one rename.
TOsStatus CreateSymbolicLink(const std::string& Target, const std::string& LinkName);
// The target a symbolic link names, unresolved.
TOsResult<std::string> ReadSymbolicLink(const std::string& Name);
// Whether anything has this name, a link to nothing included.
bool PathExists(const std::string& Name);
bool IsSymbolicLink(const std::string& Name);

// A file's whole content when it holds at most MaxBytes; EFBIG when larger.
TOsResult<std::string> ReadSmallFile(const std::string& Name, std::size_t MaxBytes);

}  // namespace os
