// Test files: the proposals for where to put one, what a mounted file system
// offers, and the mark that tells a file a Torvane write made from a user's file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/uOsMounts.h"

// Drive types as the window knows them.
enum TDriveType : std::uint8_t {
  dtUnknown = 0,
  dtNoRoot = 1,
  dtRemovable = 2,
  dtFixed = 3,
  dtRemote = 4,
  dtCDROM = 5,
  dtRAMDisk = 6
};

struct TDriveInfo {
  std::string MountPoint;
  TDriveType DriveType = dtUnknown;
  std::int64_t FreeBytes = -1;
  std::int64_t TotalBytes = -1;
  std::int64_t ClusterSize = 0;
};

// Free, total and block size of the file system mounted at MountPoint with Type.
TDriveInfo GetDriveInfo(const std::string& MountPoint, const std::string& Type);

// Home folder + "/Test.tmp" first (the one to select), then one per writable
// storage file system in mount-table order, without duplicates.
std::vector<std::string> TestFileProposals();
// What lies under a proposal, one fact a line for its tooltip: mount point,
// file-system type, device with the disk's model, and free space. Unknown facts
// are left out; empty when the name's folder does not exist.
std::string TestFileProposalTip(const std::string& Path);

// A file that a write run created or emptied: the name it used and the file
// that name led to then.
struct TTestFile {
  std::string Path;
  os::TFileFacts Facts;
  // The file took Torvane's mark; where the file system keeps no marks only
  // the device and inode tell the file.
  bool Marked = false;
};

// The one absolute name a run uses: Name made absolute against the current
// folder when relative, "." and ".." taken out, and symbolic links followed to
// the file they lead to (a new name's folder is resolved the same way).
std::string ResolveTestFileName(const std::string& Name);

// What may happen to a resolved name before a run.
struct TTestFileCheck {
  // Not empty: the name cannot be a test file (a device, FIFO, socket, folder
  // or a file of a kernel file system), with or without the user's consent.
  std::string Refusal;
  os::TFileFacts Facts;     // what the name leads to now; Kind fkMissing for a new name
  bool Foreign = false;     // an existing file without Torvane's mark: emptying it needs consent
  std::int64_t Needed = 0;  // bytes a write needs beyond the free space; 0 when it fits
  std::int64_t Free = -1;   // free bytes of the file system, -1 when unknown
};
TTestFileCheck CheckTestFile(const std::string& Path, bool Write, std::int64_t FileSize);

// For a write, right after the open and before anything is written: the handle
// must hold the file the check found (or one the open Created where it found none); then
// the file gets Torvane's mark, so a run that is killed leaves a file the next
// run recognises. False with Reason when the file was replaced meanwhile.
bool TakeTestFile(int Handle, bool Created, const TTestFileCheck& Check, TTestFile& Taken, std::string& Reason);

// Deletes, first to last, each file that its name still leads to, still marked
// when it was marked; a name that now leads to another file (or none) is left
// alone. A file system may give a new file the number of a deleted one: the
// mark tells them apart.
void DeleteTestFiles(const std::vector<TTestFile>& TestFiles);
