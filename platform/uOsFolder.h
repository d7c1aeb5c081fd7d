// Folder listings and the three times of a file.
#pragma once

#include <string>
#include <vector>

#include "platform/uOsResult.h"
#include "platform/uOsTime.h"

namespace os {

struct TFolderEntry {
  std::string Name;
  bool Folder = false;
};

// Appends the entries of Dir in the system's order, without "." and ".." and
// without hidden ones (names beginning with "."). When the folder cannot be
// read to the end, Entries holds what was read before the failure.
TOsStatus ListFolder(const std::string& Dir, std::vector<TFolderEntry>& Entries);

// Status change (Linux keeps no creation time everywhere), last access and last
// write of a file or folder.
struct TFileTimes {
  TFileTime Changed = 0;
  TFileTime LastAccess = 0;
  TFileTime LastWrite = 0;
};
TOsResult<TFileTimes> GetFileTimes(const std::string& Name);

}  // namespace os
