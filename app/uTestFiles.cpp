/*
 * Proposes test file names, describes a mount's free space and kind, and marks, recognizes and
 * deletes test files. Each proposal is Test.tmp in a folder: the home folder first, then each
 * writable mount that is not a pseudo file system. A file counts as the program's own when it
 * carries the user attribute that MarkTestFile sets. IsForeignFile reports only non-empty regular
 * files that lack it.
 */
#include "app/uTestFiles.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "framework/files/uFiles.h"
#include "platform/uOsFile.h"
#include "platform/uOsMounts.h"

namespace {

constexpr std::string_view TestFileName = "Test.tmp";
constexpr std::string_view MarkAttribute = "torvane.testfile";

// Kernel and pseudo file systems that hold no user data.
bool IsPseudoFileSystem(const std::string& Type) {
  static constexpr std::array<std::string_view, 19> Pseudo = {
      "proc",     "sysfs",   "devtmpfs", "devpts",  "cgroup",  "cgroup2",  "securityfs",
      "debugfs",  "tracefs", "pstore",   "bpf",     "mqueue",  "hugetlbfs", "configfs",
      "fusectl",  "binfmt_misc", "autofs", "efivarfs", "nsfs"};
  // ramfs is excluded as well, although it is not in the array.
  return Type == "ramfs" || std::find(Pseudo.begin(), Pseudo.end(), Type) != Pseudo.end();
}

TDriveType DriveTypeOf(const std::string& Type) {
  // tmpfs counts as a RAM disk, the listed network types as remote, and every other type as fixed.
  if (Type == "tmpfs") return dtRAMDisk;
  if (Type == "nfs" || Type == "nfs4" || Type == "cifs" || Type == "smb3" || Type == "fuse.sshfs") return dtRemote;
  return dtFixed;
}

std::string InFolder(const std::string& Folder) {
  // Adds a slash only when one is missing: "/mnt" and "/mnt/" both give "/mnt/Test.tmp", and an
  // empty folder gives "/Test.tmp".
  return (Folder.empty() || Folder.back() != '/' ? Folder + "/" : Folder) + std::string(TestFileName);
}

}  // namespace

TDriveInfo GetDriveInfo(const std::string& MountPoint, const std::string& Type) {
  TDriveInfo Info;
  Info.MountPoint = MountPoint;
  Info.DriveType = DriveTypeOf(Type);
  os::TSpaceInfo Space;
  if (os::FileSystemSpace(MountPoint, Space)) {
    Info.FreeBytes = Space.Free;
    Info.TotalBytes = Space.Total;
    Info.ClusterSize = Space.BlockSize;
  } else {
    Info.FreeBytes = Info.TotalBytes = 0;
  }
  // A cluster size of 0 becomes 4096.
  if (Info.ClusterSize == 0) Info.ClusterSize = 4096;
  return Info;
}

std::vector<std::string> TestFileProposals() {
  std::vector<std::string> Proposals{InFolder(os::HomeDir())};
  for (const os::TMountEntry& Mount : os::MountTable()) {
    if (IsPseudoFileSystem(Mount.Type) || !os::IsWritableDir(Mount.MountPoint)) continue;
    std::string Name = InFolder(Mount.MountPoint);
    // A mount point that is the home folder, or that appears twice in the table, adds no second
    // entry.
    if (std::find(Proposals.begin(), Proposals.end(), Name) == Proposals.end()) Proposals.push_back(std::move(Name));
  }
  return Proposals;
}

void DeleteTestFiles(const std::vector<std::string>& TestFiles) {
  for (const std::string& Name : TestFiles)
    if (FileExistsEx(Name)) DeleteFileEx(Name);
}

void MarkTestFile(const std::string& FileName) {
  os::SetUserAttribute(FileName, std::string(MarkAttribute), "1");
}

bool IsForeignFile(const std::string& FileName) {
  std::int64_t Size = 0;
  // A missing, non-regular or empty file is never foreign.
  if (!os::RegularFileSize(FileName, Size) || Size == 0) return false;
  return !os::HasUserAttribute(FileName, std::string(MarkAttribute));
}
