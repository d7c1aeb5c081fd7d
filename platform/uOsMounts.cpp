#include "platform/uOsMounts.h"

#include <mntent.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>

namespace os {

std::vector<TMountEntry> MountTable() {
  std::vector<TMountEntry> Entries;
  FILE* Table = setmntent("/proc/self/mounts", "r");
  if (!Table) return Entries;
  mntent Entry;
  char Text[4096];
  while (getmntent_r(Table, &Entry, Text, sizeof Text)) Entries.push_back({Entry.mnt_fsname, Entry.mnt_dir, Entry.mnt_type});
  endmntent(Table);
  return Entries;
}

bool FileSystemSpace(const std::string& Path, TSpaceInfo& Space) {
  struct statvfs Info;
  if (statvfs(Path.c_str(), &Info) != 0) return false;
  Space.BlockSize = std::int64_t(Info.f_frsize);
  Space.Free = std::int64_t(Info.f_bavail) * Space.BlockSize;
  Space.Total = std::int64_t(Info.f_blocks) * Space.BlockSize;
  return true;
}

bool IsWritableDir(const std::string& Dir) { return access(Dir.c_str(), W_OK | X_OK) == 0; }

std::string HomeDir() {
  std::string Home;
  if (const char* Value = std::getenv("HOME"); Value && *Value) {
    Home = Value;
  } else if (const passwd* Entry = getpwuid(getuid())) {
    Home = Entry->pw_dir;
  }
  while (Home.size() > 1 && Home.back() == '/') Home.pop_back();
  return Home;
}

bool SetUserAttribute(const std::string& Path, const std::string& Name, const std::string& Value) {
  return setxattr(Path.c_str(), ("user." + Name).c_str(), Value.data(), Value.size(), 0) == 0;
}

bool HasUserAttribute(const std::string& Path, const std::string& Name) {
  return getxattr(Path.c_str(), ("user." + Name).c_str(), nullptr, 0) >= 0;
}

}  // namespace os
