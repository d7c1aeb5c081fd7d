// Test files: the proposals for where to put one, what a mounted file system
// offers, and the mark that tells a file a Torvane write made from a user's file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Drive types as the window knows them.
enum TDriveType : std::uint8_t { dtUnknown = 0, dtNoRoot = 1, dtRemovable = 2, dtFixed = 3, dtRemote = 4, dtCDROM = 5, dtRAMDisk = 6 };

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

// Deletes, first to last, those of the files a write run used that exist.
void DeleteTestFiles(const std::vector<std::string>& TestFiles);

// Marks a file that a write run made or emptied.
void MarkTestFile(const std::string& FileName);
// The file exists, is not empty and carries no mark: emptying it could lose a user's data.
bool IsForeignFile(const std::string& FileName);
