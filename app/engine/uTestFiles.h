// Test files: the proposals for where to put one, what a mounted file system
// offers, and the mark that tells a file a Torvane write left, unchanged since,
// from a user's file.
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

// Where a relative test-file name is taken from. A terminal's user means the
// current folder. The window has no folder the user chose, and the program's
// own folder is not writable once installed: it takes the home folder, where
// "~" and "~/..." lead as well, and an empty name is the home folder itself.
enum class TNameBase : std::uint8_t { CurrentFolder, HomeFolder };

// The one absolute name a run uses: Name made absolute against Base when
// relative, "." and ".." taken out, and symbolic links followed to the file
// they lead to (a new name's folder is resolved the same way). A link that
// another user planted in a shared sticky folder is not followed: the name
// then stays as typed, and the check refuses it. An absolute name resolves to
// itself again.
std::string ResolveTestFileName(const std::string& Name, TNameBase Base = TNameBase::CurrentFolder);

// What may happen to a resolved name before a run.
struct TTestFileCheck {
  // Not empty: the name cannot be a test file (a device, FIFO, socket, folder
  // or a file of a kernel file system), with or without the user's consent.
  // A name that leads through a symbolic link that another user planted in a
  // shared sticky folder is refused too.
  std::string Refusal;
  os::TFileFacts Facts;  // what the name leads to now; Kind fkMissing for a new name
  // An existing file without Torvane's mark, or changed since a run marked it
  // (a user's data copied over it keeps the mark): emptying it needs consent.
  bool Foreign = false;
  std::int64_t Needed = 0;  // bytes a write needs beyond the free space; 0 when it fits
  std::int64_t Free = -1;   // free bytes of the file system, -1 when unknown
};
TTestFileCheck CheckTestFile(const std::string& Path, bool Write, std::int64_t FileSize);

// For a write, right after the open of Path and before anything is emptied or
// written: the handle must hold the file the check found (or one the open
// Created where it found none), and a file that the check took for a test file
// must still be as its mark says. False with Reason when the file was replaced
// or changed meanwhile.
bool TakeTestFile(int Handle, bool Created, const TTestFileCheck& Check, const std::string& Path, std::string& Reason);

// Puts Torvane's mark on the file the handle holds, recording its inode, size
// and modification time: the mark proves the file is still as the run left it
// until anything changes it. Made once the run has emptied the file (so a run
// killed before its first block leaves a file the next run recognises) and
// again on a second handle after the close. File gets the file's facts and
// whether it is marked (false where the file system keeps no marks).
void MarkTestFile(int Handle, TTestFile& File);

// Deletes, first to last, each file that its name still leads to and, when it
// was marked, that is still as its mark says; a name that now leads to another
// file (or none), or a file changed since the run (a user's data copied over
// it), is left alone. A file system may give a new file the number of a deleted
// one: the mark tells them apart.
void DeleteTestFiles(const std::vector<TTestFile>& TestFiles);
