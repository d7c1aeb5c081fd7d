// Folder listings and the three times of a file.
#pragma once

#include <string>
#include <vector>

#include "platform/uOsTime.h"

namespace os {

struct TFolderEntry {
  std::string Name;
  bool Folder = false;
};

// The entries of Dir in the system's order, without "." and ".." and without
// hidden ones (names beginning with "."). False, with the code in LastError,
// when the folder cannot be read; Entries then holds what was read before.
bool ListFolder(const std::string& Dir, std::vector<TFolderEntry>& Entries);

// Status change (Linux keeps no creation time everywhere), last access and last
// write of a file or folder. False, with the code in LastError, when it cannot be examined.
bool GetFileTimes(const std::string& Name, TFileTime& Changed, TFileTime& LastAccess, TFileTime& LastWrite);

}  // namespace os
