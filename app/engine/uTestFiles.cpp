#include "app/engine/uTestFiles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "framework/files/uFiles.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsFile.h"
#include "platform/uOsFileStamp.h"
#include "platform/uOsLinks.h"
#include "platform/uOsMounts.h"

namespace {

constexpr std::string_view TestFileName = "Test.tmp";
constexpr std::string_view MarkAttribute = "torvane.testfile";

// Kernel and pseudo file systems that hold no user data.
bool IsPseudoFileSystem(const std::string& Type) {
  static constexpr std::array<std::string_view, 19> Pseudo = {
      "proc",    "sysfs",       "devtmpfs", "devpts",   "cgroup", "cgroup2",   "securityfs",
      "debugfs", "tracefs",     "pstore",   "bpf",      "mqueue", "hugetlbfs", "configfs",
      "fusectl", "binfmt_misc", "autofs",   "efivarfs", "nsfs"};
  return Type == "ramfs" || std::find(Pseudo.begin(), Pseudo.end(), Type) != Pseudo.end();
}

// Storage worth a proposal. A tmpfs holds its files in memory: a file there
// measures memory, which the memory test does, so it is no proposal; the user
// may still type such a name, and the run then notes where it lay.
bool IsStorage(const std::string& Type) { return Type != "tmpfs" && !IsPseudoFileSystem(Type); }

TDriveType DriveTypeOf(const std::string& Type) {
  if (Type == "tmpfs") return dtRAMDisk;
  if (Type == "nfs" || Type == "nfs4" || Type == "cifs" || Type == "smb3" || Type == "fuse.sshfs") return dtRemote;
  return dtFixed;
}

std::string InFolder(const std::string& Folder) {
  return (Folder.empty() || Folder.back() != '/' ? Folder + "/" : Folder) + std::string(TestFileName);
}

// The mark's value for a file as it stands. The attribute stays on the file
// whatever is written into it, so the mark holds what tells the run's file from
// a later state: the inode (a copy that keeps attributes and times is another
// file), the size and the modification time to the nanosecond.
std::string MarkOf(const os::TFileStamp& Stamp) {
  return "inode=" + std::to_string(Stamp.Inode) + " size=" + std::to_string(Stamp.Size) +
         " mtime=" + std::to_string(Stamp.ModifiedNs);
}

bool MarkMatches(const os::TOsResult<std::string>& Mark, const os::TOsResult<os::TFileStamp>& Stamp) {
  return Mark && Stamp && Mark.Value() == MarkOf(Stamp.Value());
}

// The file at Path is one a run left and nobody changed since.
bool CarriesItsMark(const std::string& Path) {
  return MarkMatches(os::PathUserAttribute(Path, std::string(MarkAttribute)), os::PathStamp(Path));
}

}  // namespace

TDriveInfo GetDriveInfo(const std::string& MountPoint, const std::string& Type) {
  TDriveInfo Info;
  Info.MountPoint = MountPoint;
  Info.DriveType = DriveTypeOf(Type);
  if (const os::TOsResult<os::TSpaceInfo> Space = os::FileSystemSpace(MountPoint)) {
    Info.FreeBytes = Space.Value().Free;
    Info.TotalBytes = Space.Value().Total;
    Info.ClusterSize = Space.Value().BlockSize;
  } else {
    Info.FreeBytes = Info.TotalBytes = 0;
  }
  if (Info.ClusterSize == 0) Info.ClusterSize = 4096;
  return Info;
}

std::vector<std::string> TestFileProposals() {
  std::vector<std::string> Proposals{InFolder(os::HomeDir())};
  // Without the mount table the home folder is the one proposal.
  for (const os::TMountEntry& Mount : os::MountTable().Value()) {
    if (!IsStorage(Mount.Type) || !os::IsWritableDir(Mount.MountPoint)) continue;
    std::string Name = InFolder(Mount.MountPoint);
    if (std::find(Proposals.begin(), Proposals.end(), Name) == Proposals.end()) Proposals.push_back(std::move(Name));
  }
  return Proposals;
}

std::string TestFileProposalTip(const std::string& Path) {
  const std::string Folder = os::DirectoryExists(Path) ? Path : FolderOf(Path);
  const os::TOsResult<os::TSpaceInfo> Space = os::FileSystemSpace(Folder);
  if (!Space) return {};
  const os::TDeviceFacts Device = os::DeviceFacts(Folder);
  std::string Tip;
  const auto Add = [&Tip](const std::string& Caption, const std::string& Value) {
    if (Value.empty()) return;
    if (!Tip.empty()) Tip += "\n";
    Tip += Translate(Caption) + " " + Value;
  };
  Add("Mount point:", Device.MountPoint);
  Add("File system:", Device.FileSystemType);
  Add("Device:",
      Device.Model.empty() || Device.Device.empty() ? Device.Device : Device.Device + " (" + Device.Model + ")");
  Add("Free:", FormatByteSize(Space.Value().Free, nsLocale) + " / " + FormatByteSize(Space.Value().Total, nsLocale));
  return Tip;
}

namespace {

std::string AbsoluteName(const std::string& Name, TNameBase Base) {
  if (Name.starts_with('/')) return Name;
  if (Base == TNameBase::CurrentFolder) return os::CurrentDir().Value() + "/" + Name;
  if (Name == "~" || Name.starts_with("~/")) return os::HomeDir() + Name.substr(1);
  return os::HomeDir() + "/" + Name;
}

}  // namespace

std::string ResolveTestFileName(const std::string& Name, TNameBase Base) {
  if (Name.empty() && Base == TNameBase::CurrentFolder) return Name;
  const std::string Absolute = AbsoluteName(Name, Base);
  if (!os::UntrustedLink(Absolute).empty()) return Absolute;
  if (os::TOsResult<std::string> Real = os::RealPath(Absolute)) return std::move(Real).Value();
  // A new name: its folder resolved, the last part kept as typed.
  std::size_t Slash = Absolute.find_last_not_of('/');
  Slash = Slash == std::string::npos ? 0 : Absolute.rfind('/', Slash);
  const std::string Leaf = Absolute.substr(Slash + 1);
  const std::string Folder = os::RealPath(Absolute.substr(0, Slash + 1)).Value();
  if (Folder.empty() || Leaf == "." || Leaf == "..") return Absolute;
  return (Folder == "/" ? Folder : Folder + "/") + Leaf;
}

TTestFileCheck CheckTestFile(const std::string& Path, bool Write, std::int64_t FileSize) {
  TTestFileCheck Check;
  // The kernel follows such a link only where the system asks it to; --force
  // must never lead a write through it to a file in the user's home.
  if (const std::string Link = os::UntrustedLink(Path); !Link.empty()) {
    Check.Refusal = ReplaceParam(
        Translate("%1 is a symbolic link that another user put in a shared folder; Torvane does not follow it."),
        {Link});
    return Check;
  }
  const os::TOsResult<os::TFileFacts> Facts = os::PathFacts(Path);
  if (!Facts) {
    Check.Refusal = ErrorCodeToStr(Facts) + ": " + Path;
    return Check;
  }
  Check.Facts = Facts.Value();
  const bool Missing = Check.Facts.Kind == os::fkMissing;
  if (Missing) Check.Facts.Pseudo = os::PathFacts(FolderOf(Path)).Value().Pseudo;
  if (!Missing && Check.Facts.Kind != os::fkRegular)
    Check.Refusal = ReplaceParam(
        Translate("%1 is not a regular file. A device, FIFO, socket or folder cannot be a test file."), {Path});
  else if (Check.Facts.Pseudo)
    Check.Refusal = ReplaceParam(Translate("%1 lies on a kernel file system that holds no data of a disk."), {Path});
  if (!Check.Refusal.empty() || !Write) return Check;
  Check.Foreign = !Missing && !CarriesItsMark(Path);
  if (const os::TOsResult<os::TSpaceInfo> Space = os::FileSystemSpace(FolderOf(Path))) {
    Check.Free = Space.Value().Free;
    // An existing file is emptied first, which frees its space.
    Check.Needed = std::max<std::int64_t>(0, FileSize - Check.Facts.Size - Space.Value().Free);
  }
  return Check;
}

bool TakeTestFile(int Handle, bool Created, const TTestFileCheck& Check, const std::string& Path, std::string& Reason) {
  const os::TOsResult<os::TFileFacts> Now = os::HandleFacts(Handle);
  if (!Now) {
    Reason = ErrorCodeToStr(Now);
    return false;
  }
  // Where the check found no file, the open must have made it: a file that
  // appeared meanwhile, even an empty one, is someone else's.
  const bool Same = Check.Facts.Kind == os::fkMissing ? Created : Now.Value().SameFile(Check.Facts);
  if (!Same) {
    Reason = ReplaceParam(
        Translate("%1 was replaced by another file before the run could use it; it was left untouched."), {Path});
    return false;
  }
  // Data copied over the test file since the check would be emptied without a question.
  const bool Unchanged =
      Check.Foreign || Check.Facts.Kind == os::fkMissing ||
      MarkMatches(os::HandleUserAttribute(Handle, std::string(MarkAttribute)), os::HandleStamp(Handle));
  if (!Unchanged)
    Reason = ReplaceParam(Translate("%1 was changed before the run could use it; it was left untouched."), {Path});
  return Unchanged;
}

void MarkTestFile(int Handle, TTestFile& File) {
  File.Facts = os::HandleFacts(Handle).Value();
  const os::TOsResult<os::TFileStamp> Stamp = os::HandleStamp(Handle);
  // A file system without user attributes keeps no mark; the next run then asks again.
  File.Marked = Stamp && os::SetHandleAttribute(Handle, std::string(MarkAttribute), MarkOf(Stamp.Value()));
}

void DeleteTestFiles(const std::vector<TTestFile>& TestFiles) {
  for (const TTestFile& File : TestFiles) {
    const os::TOsResult<os::TFileFacts> Now = os::PathFacts(File.Path);
    if (!Now || !Now.Value().SameFile(File.Facts)) continue;
    if (!File.Marked || CarriesItsMark(File.Path)) DeleteFileEx(File.Path);
  }
}
