// What a name or handle leads to, and how the calls that look at it say they failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "FileContent.h"
#include "TestSupport.h"
#include "platform/uOsMounts.h"

namespace {

// A 5-byte regular file must look the same through PathFacts on its name and HandleFacts on an
// open handle, and /proc/self/status must count as pseudo while the ordinary file does not.
TEST(OsMounts, FactsOfNamesAndHandles) {
  TTempFolder Folder;
  const std::string Name = Folder / "file.bin";
  WriteFileBytes(Name, "12345");
  const os::TOsResult<os::TFileFacts> Named = os::PathFacts(Name);
  ASSERT_TRUE(Named);
  EXPECT_EQ(Named.Value().Kind, os::fkRegular);
  EXPECT_EQ(Named.Value().Size, 5);
  EXPECT_FALSE(Named.Value().Pseudo);

  const int Handle = open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Handle, 0);
  const os::TOsResult<os::TFileFacts> Held = os::HandleFacts(Handle);
  // The handle is closed before the assertions, so a failing ASSERT cannot leak it.
  close(Handle);
  ASSERT_TRUE(Held);
  EXPECT_TRUE(Held.Value().SameFile(Named.Value()));

  EXPECT_EQ(os::PathFacts(Folder.Path).Value().Kind, os::fkDirectory);
  EXPECT_TRUE(os::PathFacts("/proc/self/status").Value().Pseudo);
}

// A missing name is an answer, not a failure; a name that cannot be looked at is one.
TEST(OsMounts, MissingNamesAndFailures) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "file", "x");
  const os::TOsResult<os::TFileFacts> Missing = os::PathFacts(Folder / "none");
  EXPECT_TRUE(Missing);
  EXPECT_EQ(Missing.Value().Kind, os::fkMissing);
  // SameFile is false for a missing entry even when it is compared with itself.
  EXPECT_FALSE(Missing.Value().SameFile(Missing.Value()));

  // Going below a regular file is a real failure, ENOTDIR from stat, unlike the plain missing name
  // above.
  const os::TOsResult<os::TFileFacts> Below = os::PathFacts(Folder / "file/below");
  EXPECT_FALSE(Below);
  EXPECT_EQ(Below.Error(), ENOTDIR);
  EXPECT_STREQ(Below.Call(), "stat");

  const os::TOsResult<os::TFileFacts> Closed = os::HandleFacts(-1);
  EXPECT_EQ(Closed.Error(), EBADF);
  EXPECT_STREQ(Closed.Call(), "fstat");

  // statvfs on a missing name fails with ENOENT, while the real folder reports a total greater
  // than zero.
  const os::TOsResult<os::TSpaceInfo> Space = os::FileSystemSpace(Folder / "none");
  EXPECT_EQ(Space.Error(), ENOENT);
  EXPECT_STREQ(Space.Call(), "statvfs");
  EXPECT_GT(os::FileSystemSpace(Folder.Path).Value().Total, 0);
}

// What a memory-backed file system is called and that a new name is judged by its folder.
TEST(OsMounts, FileSystemTraits) {
  TSmallMount Mount;
  if (!Mount.Mounted) GTEST_SKIP() << "cannot mount a tmpfs";
  WriteFileBytes(Mount.Dir + "/file", "x");
  // The mount folder, a file in it and a name not yet created must all report tmpfs; the missing
  // last name is judged by its folder.
  for (const std::string& Name : {Mount.Dir, Mount.Dir + "/file", Mount.Dir + "/new"}) {
    const os::TFileSystemTraits Traits = os::FileSystemTraits(Name);
    EXPECT_EQ(Traits.Name, "tmpfs") << Name;
    EXPECT_TRUE(Traits.MemoryBacked) << Name;
    EXPECT_FALSE(Traits.Compressing) << Name;
  }
  // /proc, and a name below a missing folder, give an empty Name instead of an error.
  const os::TFileSystemTraits Proc = os::FileSystemTraits("/proc/self");
  EXPECT_EQ(Proc.Name, "");
  EXPECT_FALSE(Proc.MemoryBacked || Proc.Compressing);
  EXPECT_EQ(os::FileSystemTraits(Mount.Dir + "/none/below").Name, "");
}

TEST(OsMounts, MountTableHoldsTheRoot) {
  const os::TOsResult<std::vector<os::TMountEntry>> Table = os::MountTable();
  ASSERT_TRUE(Table);
  bool Root = false;
  // The table passes if any entry is mounted at "/".
  for (const os::TMountEntry& Entry : Table.Value()) Root = Root || Entry.MountPoint == "/";
  EXPECT_TRUE(Root);
}

}  // namespace
