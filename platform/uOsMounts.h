// The mounted file systems, their space, and the home folder: where test
// files may go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/uOsResult.h"

namespace os {

struct TMountEntry {
  std::string Device;
  std::string MountPoint;
  std::string Type;
};

// In mount-table order (/proc/self/mounts).
TOsResult<std::vector<TMountEntry>> MountTable();

struct TSpaceInfo {
  std::int64_t Free = 0;
  std::int64_t Total = 0;
  std::int64_t BlockSize = 0;
};
TOsResult<TSpaceInfo> FileSystemSpace(const std::string& Path);

// The user may create files in Dir (also false on a read-only file system).
bool IsWritableDir(const std::string& Dir);
// UserHome (uOsSystem.h), empty when the user has none.
std::string HomeDir();

// Extended attributes in the "user." namespace; setting one fails (ENOTSUP)
// where the file system keeps none.
TOsStatus SetUserAttribute(const std::string& Path, const std::string& Name, const std::string& Value);
bool HasUserAttribute(const std::string& Path, const std::string& Name);
// The same on an open file, so the file marked is the one the handle holds.
TOsStatus SetHandleAttribute(int Handle, const std::string& Name, const std::string& Value);
bool HandleHasAttribute(int Handle, const std::string& Name);

enum TFileKind : std::uint8_t { fkMissing, fkRegular, fkDirectory, fkOther };

// What a name or handle leads to. Device and Inode tell one file from another
// for as long as it exists; Pseudo marks kernel file systems (proc, sysfs,
// cgroup, debugfs, ...) whose files hold no data of a disk.
struct TFileFacts {
  TFileKind Kind = fkMissing;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  bool Pseudo = false;

  bool SameFile(const TFileFacts& Other) const {
    return Kind != fkMissing && Other.Kind != fkMissing && Device == Other.Device && Inode == Other.Inode;
  }
};

// Follows symbolic links. A missing name is no failure: its Kind is fkMissing.
TOsResult<TFileFacts> PathFacts(const std::string& Path);
TOsResult<TFileFacts> HandleFacts(int Handle);

// Where a file lies, as far as the system tells; unknown text fields stay
// empty and unknown numbers -1.
struct TDeviceFacts {
  std::string MountPoint;
  std::string FileSystemType;
  std::string Device;  // the mounted source, such as /dev/nvme0n1p2
  std::string Model;   // of the disk that holds it
  std::int64_t LogicalBlockSize = -1;
  std::int64_t PhysicalBlockSize = -1;
  int Rotational = -1;  // 1 spinning disk, 0 solid state
};

// For an existing file or folder (a new file's folder).
TDeviceFacts DeviceFacts(const std::string& Path);

// What the file system under a name does with the data written to it, by its
// magic number (statfs); a missing name is looked at through its folder.
struct TFileSystemTraits {
  std::string Name;           // "tmpfs", "btrfs", ...; empty for the others
  bool MemoryBacked = false;  // tmpfs, ramfs: the data never leaves memory
  bool Compressing = false;   // compressing or copy-on-write: btrfs, zfs, bcachefs, ...
};
TFileSystemTraits FileSystemTraits(const std::string& Path);

}  // namespace os
