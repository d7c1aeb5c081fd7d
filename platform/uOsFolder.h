// Folder listings, the three times of a file, and folders only their user can
// change.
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

// Dir (a final "/" or not) is a real folder, no link, of the effective user
// into which nobody else may write; with Private nobody else may use it at
// all. With Create a missing Dir (not its parents) is made first, with mode
// 0700. Nothing existing is changed. EACCES ("lstat") for a folder of another
// kind, owner or mode.
TOsStatus OwnFolder(const std::string& Dir, bool Private, bool Create);

}  // namespace os
