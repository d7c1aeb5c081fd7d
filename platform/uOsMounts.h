// The mounted file systems, their space, and the home folder: where test
// files may go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os {

struct TMountEntry {
  std::string Device;
  std::string MountPoint;
  std::string Type;
};

// In mount-table order (/proc/self/mounts).
std::vector<TMountEntry> MountTable();

struct TSpaceInfo {
  std::int64_t Free = 0;
  std::int64_t Total = 0;
  std::int64_t BlockSize = 0;
};
bool FileSystemSpace(const std::string& Path, TSpaceInfo& Space);

// The user may create files in Dir (also false on a read-only file system).
bool IsWritableDir(const std::string& Dir);
// $HOME, else the password database's entry; without a trailing "/".
std::string HomeDir();

// Extended attributes in the "user." namespace; false where the file system keeps none.
bool SetUserAttribute(const std::string& Path, const std::string& Name, const std::string& Value);
bool HasUserAttribute(const std::string& Path, const std::string& Name);

}  // namespace os
