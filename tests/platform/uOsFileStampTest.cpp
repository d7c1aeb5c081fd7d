// A file's stamp and attribute values, by name and by handle, and a second
// handle that outlives the first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "FileContent.h"
#include "TestSupport.h"
#include "platform/uOsFileStamp.h"

namespace {

TEST(OsFileStamp, StampShowsEveryWriteAndTheSecondHandleOutlivesTheFirst) {
  TTempFolder Folder;
  const std::string Name = Folder / "file.bin";
  WriteFileBytes(Name, "12345");
  // Aged before the first stamp, so the append below can be expected to raise ModifiedNs.
  AgeFile(Name);
  const os::TOsResult<os::TFileStamp> Before = os::PathStamp(Name);
  ASSERT_TRUE(Before);
  EXPECT_EQ(Before.Value().Size, 5);

  const int Handle = open(Name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(Handle, 0);
  // A handle's stamp equals the stamp taken by name for the same unchanged file.
  EXPECT_EQ(os::HandleStamp(Handle).Value(), Before.Value());
  ASSERT_EQ(write(Handle, "6", 1), 1);
  // Duplicated before the original is closed; the stamp is then read through the copy alone.
  const os::TOsResult<int> Second = os::DuplicateHandle(Handle);
  close(Handle);
  ASSERT_TRUE(Second);
  const os::TFileStamp After = os::HandleStamp(Second.Value()).Value();
  close(Second.Value());
  // After the append, both ways agree again, with the same inode and one byte more.
  EXPECT_EQ(After, os::PathStamp(Name).Value());
  EXPECT_EQ(After.Inode, Before.Value().Inode);
  EXPECT_EQ(After.Size, 6);
  EXPECT_GT(After.ModifiedNs, Before.Value().ModifiedNs);
  EXPECT_EQ(os::PathStamp(Folder / "missing").Error(), ENOENT);
}

TEST(OsFileStamp, AttributeValuesByNameAndHandle) {
  TTempFolder Folder;
  const std::string Name = Folder / "file.bin";
  WriteFileBytes(Name, "x");
  // Names are given without the user. prefix, which the setxattr call below spells out. ENODATA
  // means the file has no such attribute.
  EXPECT_EQ(os::PathUserAttribute(Name, "torvane.test").Error(), ENODATA);
  // A value of 300 bytes, which must come back unchanged by name and by handle.
  const std::string Long(300, 'v');
  if (setxattr(Name.c_str(), "user.torvane.test", Long.data(), Long.size(), 0) != 0)
    GTEST_SKIP() << "the file system keeps no user attributes";
  EXPECT_EQ(os::PathUserAttribute(Name, "torvane.test").Value(), Long);
  const int Handle = open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Handle, 0);
  EXPECT_EQ(os::HandleUserAttribute(Handle, "torvane.test").Value(), Long);
  EXPECT_EQ(os::HandleUserAttribute(Handle, "torvane.other").Error(), ENODATA);
  close(Handle);
}

}  // namespace
