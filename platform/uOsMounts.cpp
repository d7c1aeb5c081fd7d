/*
 * Answers where a file lives and what holds it, through stat and statfs, /proc/self/mounts and
 * /proc/self/mountinfo, sysfs block-device folders and user extended attributes. DeviceFacts
 * resolves the name with realpath, then FindMount picks the deepest mount of the file's device and
 * FindDisk reads that device's disk settings. The statfs magic number is checked against two
 * tables: IsPseudoMagic for kernel-made files and KnownFileSystems for memory-backed or
 * compressing ones. Calls that can fail return TOsResult, while the device and trait lookups leave
 * unknown fields at their defaults.
 */
#include "platform/uOsMounts.h"

#include <linux/magic.h>
#include <mntent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/uOsSystem.h"

namespace os {

namespace {

// File systems whose files the kernel makes up; a benchmark there measures nothing.
bool IsPseudoMagic(unsigned long Magic) {
  static constexpr std::array<unsigned long, 17> Pseudo = {
      PROC_SUPER_MAGIC,          SYSFS_MAGIC,    CGROUP_SUPER_MAGIC,
      CGROUP2_SUPER_MAGIC,       DEBUGFS_MAGIC,  TRACEFS_MAGIC,
      SECURITYFS_MAGIC,          PSTOREFS_MAGIC, BPF_FS_MAGIC,
      0x62656570 /* configfs */, EFIVARFS_MAGIC, DEVPTS_SUPER_MAGIC,
      0x19800202 /* mqueue */,   BINFMTFS_MAGIC, NSFS_MAGIC,
      0x65735543 /* fusectl */,  HUGETLBFS_MAGIC};
  return std::find(Pseudo.begin(), Pseudo.end(), Magic) != Pseudo.end();
}

// Devices, pipes, sockets and the like are fkOther; fkMissing comes only from PathFacts returning
// a default TFileFacts.
TFileKind KindOf(mode_t Mode) {
  if (S_ISREG(Mode)) return fkRegular;
  if (S_ISDIR(Mode)) return fkDirectory;
  return fkOther;
}

TFileFacts FactsOf(const struct stat& Status, const struct statfs& FileSystem) {
  TFileFacts Facts;
  Facts.Kind = KindOf(Status.st_mode);
  Facts.Device = Status.st_dev;
  Facts.Inode = Status.st_ino;
  Facts.Size = Status.st_size;
  Facts.Pseudo = IsPseudoMagic((unsigned long)FileSystem.f_type);
  return Facts;
}

// Only the first line is read, and trailing blanks are cut so padded sysfs text compares plainly;
// a missing file gives an empty string.
std::string ReadLine(const std::string& Name) {
  std::ifstream In(Name);
  std::string Line;
  std::getline(In, Line);
  while (!Line.empty() && (Line.back() == ' ' || Line.back() == '\n')) Line.pop_back();
  return Line;
}

// For example, "512" gives 512, but an empty file or "512x" gives -1, which matches the unknown
// mark of TDeviceFacts.
std::int64_t ReadNumber(const std::string& Name) {
  const std::string Text = ReadLine(Name);
  char* End = nullptr;
  const long long Value = std::strtoll(Text.c_str(), &End, 10);
  return Text.empty() || *End ? -1 : Value;
}

// Mount-table names escape blanks and the like as \ooo.
std::string Unescape(const std::string& Text) {
  std::string Result;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // A backslash needs three characters after it, so "a\040b" becomes "a b"; one nearer the end
    // is copied as it stands.
    if (Text[i] == '\\' && i + 3 < Text.size()) {
      Result += char(std::strtol(Text.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      Result += Text[i];
    }
  }
  return Result;
}

// The mount that holds a file of device Device at the canonical name Real:
// the longest mount point on the way to it among the mounts of that device.
void FindMount(dev_t Device, const std::string& Real, TDeviceFacts& Facts) {
  std::ifstream Info("/proc/self/mountinfo");
  std::string Line;
  const std::string Wanted = std::to_string(major(Device)) + ":" + std::to_string(minor(Device));
  while (std::getline(Info, Line)) {
    std::istringstream Fields(Line);
    std::string Id, Parent, Numbers, Root, MountPoint, Word;
    // Mount ID, parent ID, major:minor (such as "259:2", compared as text), root, then mount
    // point; options and optional fields follow up to a lone "-".
    Fields >> Id >> Parent >> Numbers >> Root >> MountPoint;
    if (Numbers != Wanted) continue;
    MountPoint = Unescape(MountPoint);
    // Appending "/" keeps /mnt/a from matching /mnt/ab/file; a mount point of equal length passes
    // the test, so a later line in the table replaces an earlier one.
    const bool Inside = MountPoint == "/" || Real == MountPoint || Real.rfind(MountPoint + "/", 0) == 0;
    if (!Inside || MountPoint.size() < Facts.MountPoint.size()) continue;
    while (Fields >> Word && Word != "-") {
    }
    Facts.MountPoint = MountPoint;
    // After the "-" come the file-system type and the mount source.
    Fields >> Facts.FileSystemType >> Facts.Device;
    Facts.Device = Unescape(Facts.Device);
  }
}

// Model, block sizes and kind of the disk behind a block device; a partition
// takes them from its disk.
void FindDisk(dev_t Device, TDeviceFacts& Facts) {
  char Real[PATH_MAX];
  const std::string Link = "/sys/dev/block/" + std::to_string(major(Device)) + ":" + std::to_string(minor(Device));
  if (!realpath(Link.c_str(), Real)) return;
  std::string Disk = Real;
  // A partition's folder holds a "partition" file and sits inside its disk's folder, so cutting
  // the last component, as in .../nvme0n1/nvme0n1p2 to .../nvme0n1, reaches the disk.
  if (access((Disk + "/partition").c_str(), F_OK) == 0) Disk = Disk.substr(0, Disk.rfind('/'));
  Facts.Model = ReadLine(Disk + "/device/model");
  Facts.LogicalBlockSize = ReadNumber(Disk + "/queue/logical_block_size");
  Facts.PhysicalBlockSize = ReadNumber(Disk + "/queue/physical_block_size");
  Facts.Rotational = int(ReadNumber(Disk + "/queue/rotational"));
}

struct TKnownFileSystem {
  unsigned long Magic;
  const char* Name;
  bool MemoryBacked;
  bool Compressing;
};

// File systems whose figures are not a disk's: memory-backed ones, and those
// that may compress what is written or put it somewhere new each time.
constexpr std::array<TKnownFileSystem, 9> KnownFileSystems = {{
    {TMPFS_MAGIC, "tmpfs", true, false},
    {RAMFS_MAGIC, "ramfs", true, false},
    {BTRFS_SUPER_MAGIC, "btrfs", false, true},
    {0x2fc12fc1, "zfs", false, true},
    {0xca451a4e, "bcachefs", false, true},
    {NILFS_SUPER_MAGIC, "nilfs2", false, true},
    {SQUASHFS_MAGIC, "squashfs", false, true},
    {EROFS_SUPER_MAGIC_V1, "erofs", false, true},
    {CRAMFS_MAGIC, "cramfs", false, true},
}};

std::string ParentOf(const std::string& Path) {
  const std::size_t Slash = Path.find_last_of('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

}  // namespace

// getmntent_r points Entry's fields into Text, which the next line overwrites, so each field is
// copied into a string at once.
TOsResult<std::vector<TMountEntry>> MountTable() {
  std::vector<TMountEntry> Entries;
  FILE* Table = setmntent("/proc/self/mounts", "r");
  if (!Table) return ErrnoError("setmntent");
  mntent Entry;
  char Text[4096];
  while (getmntent_r(Table, &Entry, Text, sizeof Text))
    Entries.push_back({Entry.mnt_fsname, Entry.mnt_dir, Entry.mnt_type});
  endmntent(Table);
  return Entries;
}

// Free counts f_bavail, the blocks an unprivileged user may still take; 1000 such blocks of 4096
// bytes give 4096000.
TOsResult<TSpaceInfo> FileSystemSpace(const std::string& Path) {
  struct statvfs Info;
  if (statvfs(Path.c_str(), &Info) != 0) return ErrnoError("statvfs");
  TSpaceInfo Space;
  Space.BlockSize = std::int64_t(Info.f_frsize);
  Space.Free = std::int64_t(Info.f_bavail) * Space.BlockSize;
  Space.Total = std::int64_t(Info.f_blocks) * Space.BlockSize;
  return Space;
}

bool IsWritableDir(const std::string& Dir) { return access(Dir.c_str(), W_OK | X_OK) == 0; }

// A failed UserHome leaves the result's default value, an empty string.
std::string HomeDir() { return UserHome().Value(); }

TOsStatus SetUserAttribute(const std::string& Path, const std::string& Name, const std::string& Value) {
  if (setxattr(Path.c_str(), ("user." + Name).c_str(), Value.data(), Value.size(), 0) != 0)
    return ErrnoError("setxattr");
  return {};
}

bool HasUserAttribute(const std::string& Path, const std::string& Name) {
  // A size query with no buffer: any length, even 0 for an empty value, means present; every error
  // reads as absent.
  return getxattr(Path.c_str(), ("user." + Name).c_str(), nullptr, 0) >= 0;
}

TOsStatus SetHandleAttribute(int Handle, const std::string& Name, const std::string& Value) {
  if (fsetxattr(Handle, ("user." + Name).c_str(), Value.data(), Value.size(), 0) != 0) return ErrnoError("fsetxattr");
  return {};
}

bool HandleHasAttribute(int Handle, const std::string& Name) {
  return fgetxattr(Handle, ("user." + Name).c_str(), nullptr, 0) >= 0;
}

TOsResult<TFileFacts> PathFacts(const std::string& Path) {
  struct stat Status;
  struct statfs FileSystem;
  if (stat(Path.c_str(), &Status) != 0) {
    // Only ENOENT counts as missing; other stat errors fail, and statfs is not tried.
    if (errno == ENOENT) return TFileFacts{};
    return ErrnoError("stat");
  }
  if (statfs(Path.c_str(), &FileSystem) != 0) return ErrnoError("statfs");
  return FactsOf(Status, FileSystem);
}

TOsResult<TFileFacts> HandleFacts(int Handle) {
  struct stat Status;
  struct statfs FileSystem;
  if (fstat(Handle, &Status) != 0) return ErrnoError("fstat");
  if (fstatfs(Handle, &FileSystem) != 0) return ErrnoError("fstatfs");
  return FactsOf(Status, FileSystem);
}

TDeviceFacts DeviceFacts(const std::string& Path) {
  TDeviceFacts Facts;
  struct stat Status;
  char Real[PATH_MAX];
  // realpath removes links and dot segments so that FindMount's prefix test compares like with
  // like.
  if (stat(Path.c_str(), &Status) != 0 || !realpath(Path.c_str(), Real)) return Facts;
  FindMount(Status.st_dev, Real, Facts);
  FindDisk(Status.st_dev, Facts);
  return Facts;
}

TFileSystemTraits FileSystemTraits(const std::string& Path) {
  TFileSystemTraits Traits;
  struct statfs FileSystem;
  // For a name not created yet, its folder shows where a new file would land; any other failure
  // leaves Traits empty.
  if (statfs(Path.c_str(), &FileSystem) != 0 && (errno != ENOENT || statfs(ParentOf(Path).c_str(), &FileSystem) != 0))
    return Traits;
  for (const TKnownFileSystem& Known : KnownFileSystems)
    if ((unsigned long)FileSystem.f_type == Known.Magic) {
      Traits.Name = Known.Name;
      Traits.MemoryBacked = Known.MemoryBacked;
      Traits.Compressing = Known.Compressing;
    }
  return Traits;
}

}  // namespace os
