// Reading the disks' counters and this process's, and finding a file's disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

#include "FileContent.h"
#include "TestSupport.h"
#include "platform/uOsDiskStats.h"

namespace {

namespace fs = std::filesystem;

// Lines as the kernel writes them: a disk with two partitions, a disk of its
// own, and lines that are no disk's.
constexpr const char* DiskStats =
    "   8       0 sda 1000 10 20000 500 300 5 6000 700 0 900 1200 0 0 0 0 0 0\n"
    "   8       1 sda1 600 5 12000 300 200 3 4000 500 0 600 800 0 0 0 0 0 0\n"
    "   8       2 sda2 400 5 8000 200 100 2 2000 200 0 300 400\n"
    " 259       0 nvme0n1 7 0 56 1 2 0 16 1 0 2 2\n"
    "   7       0 loop0 0 0 0\n"
    "garbage\n";

TEST(OsDiskStats, ParsesDisksAndPartitions) {
  const std::vector<os::TDiskCounters> Disks = os::ParseDiskStats(DiskStats);
  ASSERT_EQ(Disks.size(), 4u);
  EXPECT_EQ(Disks[1].Name, "sda1");
  EXPECT_EQ(Disks[1].Major, 8u);
  EXPECT_EQ(Disks[1].Minor, 1u);
  EXPECT_EQ(Disks[1].SectorsRead, 12000);
  EXPECT_EQ(Disks[1].SectorsWritten, 4000);

  // A disk's line already holds its partitions' transfers.
  const struct {
    const char* Name;
    std::int64_t Bytes;
  } Cases[] = {{"sda", (20000 + 6000) * 512},
               {"sda2", (8000 + 2000) * 512},
               {"nvme0n1", (56 + 16) * 512},
               {"loop0", -1},  // too few fields
               {"sdb", -1},
               {"", -1}};
  for (const auto& Case : Cases) EXPECT_EQ(os::DiskBytes(DiskStats, Case.Name), Case.Bytes) << Case.Name;
  EXPECT_EQ(os::DiskBytesNow(""), -1);
}

TEST(OsDiskStats, ProcessCounters) {
  EXPECT_EQ(os::ParseProcessIo("rchar: 9\nwchar: 8\nsyscr: 1\nsyscw: 1\nread_bytes: 4096\n"
                               "write_bytes: 8192\ncancelled_write_bytes: 4096\n"),
            12288);
  EXPECT_EQ(os::ParseProcessIo("rchar: 9\n"), -1);
  EXPECT_EQ(os::ParseProcessIo(""), -1);
  EXPECT_GE(os::ProcessIoBytesNow(), 0);

  EXPECT_EQ(os::ParsePendingWrites("MemTotal:  100 kB\nDirty:  12 kB\nWriteback:  3 kB\nWritebackTmp:  7 kB\n"),
            15 * 1024);
  EXPECT_EQ(os::ParsePendingWrites("Dirty: 5 kB\n"), 5 * 1024);
  EXPECT_EQ(os::ParsePendingWrites("MemTotal: 100 kB\n"), -1);
  EXPECT_GE(os::PendingWritesNow(), 0);
}

// A tree laid out as sysfs lays out a disk with a partition.
TEST(OsDiskStats, DiskOfDevicesAndPartitions) {
  TTempFolder Sys;
  const std::string Disk = Sys / "devices/pci0000:00/block/sda";
  fs::create_directories(Disk + "/sda1");
  WriteFileBytes(Disk + "/sda1/partition", "1\n");
  fs::create_directories(Sys / "devices/virtual/block/dm-0");
  fs::create_directories(Sys / "dev/block");
  fs::create_directory_symlink("../../devices/pci0000:00/block/sda", Sys / "dev/block/8:0");
  fs::create_directory_symlink("../../devices/pci0000:00/block/sda/sda1", Sys / "dev/block/8:1");
  fs::create_directory_symlink("../../devices/virtual/block/dm-0", Sys / "dev/block/253:0");

  EXPECT_EQ(os::DiskOf(makedev(8, 0), Sys.Path), "sda");
  EXPECT_EQ(os::DiskOf(makedev(8, 1), Sys.Path), "sda");
  EXPECT_EQ(os::DiskOf(makedev(253, 0), Sys.Path), "dm-0");
  EXPECT_EQ(os::DiskOf(makedev(8, 2), Sys.Path), "");
  // The kernel's own file systems have no block device.
  struct stat Proc;
  ASSERT_EQ(stat("/proc/self", &Proc), 0);
  EXPECT_EQ(os::DiskOf(Proc.st_dev), "");
}

}  // namespace
