#include "platform/uOsFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "FileContent.h"
#include "TestSupport.h"
#include "platform/uOsError.h"
#include "platform/uOsText.h"

namespace {

TEST(OsFile, FlagsWordBecomesOpenFlags) {
  TTempFolder Folder;
  const std::string Name = Folder / "flags.bin";
  WriteFileBytes(Name, "x");
  const struct {
    os::TFileAccess Access;
    std::uint32_t Flags;
    int Expected;
  } Cases[] = {
      {os::faRead, 0, O_RDONLY},
      {os::faWrite, 0, O_WRONLY},
      {os::faReadWrite, 0, O_RDWR},
      {os::faRead, 0x20000000, O_RDONLY | O_DIRECT},
      {os::faWrite, 0x80000000, O_WRONLY | O_DSYNC},
      {os::faRead, 0x10000000 | 0x08000000 | 0x100 | 0x80, O_RDONLY},
  };
  for (const auto& Case : Cases) {
    const int Handle = os::OpenFile(Name, Case.Access, false, Case.Flags);
    ASSERT_GE(Handle, 0) << os::ErrorText(os::LastError());
    EXPECT_EQ(fcntl(Handle, F_GETFL) & (O_ACCMODE | O_DIRECT | O_DSYNC), Case.Expected) << Case.Flags;
    EXPECT_TRUE(fcntl(Handle, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(os::CloseFile(Handle));
  }
}

TEST(OsFile, CreateNewFailsForAnExistingFile) {
  TTempFolder Folder;
  const std::string Name = Folder / "new.bin";
  const int Handle = os::OpenFile(Name, os::faWrite, true, 0);
  ASSERT_GE(Handle, 0);
  os::CloseFile(Handle);
  EXPECT_EQ(os::OpenFile(Name, os::faWrite, true, 0), -1);
  EXPECT_EQ(os::LastError(), EEXIST);
  EXPECT_EQ(os::OpenFile(Folder / "none.bin", os::faRead, false, 0), -1);
  EXPECT_EQ(os::LastError(), ENOENT);
}

TEST(OsFile, PositionalTransfersAndTruncate) {
  TTempFolder Folder;
  const int Handle = os::OpenFile(Folder / "data.bin", os::faReadWrite, true, 0);
  ASSERT_GE(Handle, 0);
  EXPECT_EQ(os::WriteFileAt(Handle, "0123456789", 10, 0), 10);
  EXPECT_EQ(os::WriteFileAt(Handle, "ab", 2, 12), 2) << "writing past the end leaves a hole";
  EXPECT_EQ(os::FileSize(Handle), 14);
  EXPECT_TRUE(os::TruncateFile(Handle, 6));
  EXPECT_EQ(os::FileSize(Handle), 6);
  char Buffer[8] = {};
  EXPECT_EQ(os::ReadFileAt(Handle, Buffer, sizeof Buffer, 2), 4);
  EXPECT_EQ(std::string(Buffer, 4), "2345");
  EXPECT_EQ(os::ReadFileAt(Handle, Buffer, sizeof Buffer, 6), 0);
  EXPECT_EQ(os::ReadFileAt(Handle, Buffer, 1, -1), -1);
  EXPECT_EQ(os::LastError(), EINVAL);
  EXPECT_TRUE(os::FlushFile(Handle));
  EXPECT_TRUE(os::CloseFile(Handle));
  EXPECT_EQ(os::ReadFileAt(Handle, Buffer, 1, 0), -1);
  EXPECT_EQ(os::LastError(), EBADF);
}

TEST(OsFile, MakeWritableAddsOnlyTheOwnersWriteBit) {
  TTempFolder Folder;
  const std::string Name = Folder / "ro.bin";
  WriteFileBytes(Name, "x");
  chmod(Name.c_str(), 0444);
  EXPECT_TRUE(os::MakeWritable(Name));
  EXPECT_EQ(os::FilePermissions(Name), 0644);
  EXPECT_FALSE(os::MakeWritable(Folder / "none"));
}

TEST(OsFile, CopyFile) {
  TTempFolder Folder;
  const std::string Source = Folder / "source.bin";
  std::string Content(3 << 20, '\0');
  for (std::size_t i = 0; i < Content.size(); ++i) Content[i] = static_cast<char>(i * 13 + i / 4096);
  WriteFileBytes(Source, Content);
  chmod(Source.c_str(), 0640);

  EXPECT_TRUE(os::CopyFile(Source, Folder / "copy.bin", true));
  EXPECT_EQ(ReadFileBytes(Folder / "copy.bin"), Content);
  EXPECT_EQ(os::FilePermissions(Folder / "copy.bin"), 0640);
  // Overwriting a longer file leaves nothing of it behind.
  WriteFileBytes(Folder / "long.bin", std::string(4 << 20, 'x'));
  EXPECT_TRUE(os::CopyFile(Source, Folder / "long.bin", false));
  EXPECT_EQ(ReadFileBytes(Folder / "long.bin"), Content);

  EXPECT_FALSE(os::CopyFile(Source, Folder / "copy.bin", true));
  EXPECT_EQ(os::LastError(), EEXIST);
  EXPECT_FALSE(os::CopyFile(Source, Source, false));
  EXPECT_EQ(os::LastError(), EINVAL);
  EXPECT_EQ(ReadFileBytes(Source), Content);
  EXPECT_FALSE(os::CopyFile(Folder.Path, Folder / "dir.bin", false));
  EXPECT_EQ(os::LastError(), EISDIR);
}

TEST(OsFile, CopyFileReadsPseudoFiles) {
  TTempFolder Folder;
  ASSERT_TRUE(os::CopyFile("/proc/self/status", Folder / "status", false));
  EXPECT_EQ(ReadFileBytes(Folder / "status").rfind("Name:", 0), 0u);
}

TEST(OsFile, RenameReplacesAndPathsAreTested) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "a", "new");
  WriteFileBytes(Folder / "b", "old");
  EXPECT_TRUE(os::RenameFile(Folder / "a", Folder / "b"));
  EXPECT_EQ(ReadFileBytes(Folder / "b"), "new");
  EXPECT_FALSE(os::FileExists(Folder / "a"));
  EXPECT_TRUE(os::SyncPath(Folder / "b"));
  EXPECT_TRUE(os::SyncPath(Folder.Path));
  EXPECT_TRUE(os::CreateFolder(Folder / "sub"));
  EXPECT_TRUE(os::DirectoryExists(Folder / "sub"));
  EXPECT_FALSE(os::FileExists(Folder / "sub"));
  EXPECT_EQ(os::RealPath(Folder / "sub/../b"), os::RealPath(Folder.Path) + "/b");
  EXPECT_EQ(os::RealPath(Folder / "none"), "");
  EXPECT_TRUE(os::DeleteFile(Folder / "b"));
  EXPECT_FALSE(os::DeleteFile(Folder / "b"));
  EXPECT_EQ(os::LastError(), ENOENT);
}

TEST(OsFile, PrivateFolderRefusesWhatAnotherUserCouldReach) {
  TTempFolder Folder;
  const std::string Private = Folder / "private";
  ASSERT_EQ(::mkdir(Private.c_str(), 0777), 0);
  EXPECT_TRUE(os::CreatePrivateFolder(Private)) << "an existing folder of ours is narrowed";
  struct stat Status;
  ASSERT_EQ(::stat(Private.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0700u);
  EXPECT_TRUE(os::CreatePrivateFolder(Folder / "new"));

  const std::string Link = Folder / "link";
  ASSERT_EQ(::symlink(Private.c_str(), Link.c_str()), 0);
  EXPECT_FALSE(os::CreatePrivateFolder(Link));
  EXPECT_EQ(os::LastError(), EACCES);
  if (::geteuid() == 0) {
    const std::string Foreign = Folder / "foreign";
    ASSERT_EQ(::mkdir(Foreign.c_str(), 0777), 0);
    ASSERT_EQ(::chown(Foreign.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(os::CreatePrivateFolder(Foreign));
  }
}

TEST(OsText, Utf8AndUtf16) {
  const std::string Text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
  const std::u16string Units = u"a\u00E9\u20AC\U0001D11E";
  EXPECT_EQ(os::Utf8ToUtf16(Text), Units);
  EXPECT_EQ(os::Utf16ToUtf8(Units), Text);
  // Malformed: a stray continuation byte, an overlong "/", a cut sequence, a lone surrogate.
  EXPECT_EQ(os::Utf8ToUtf16("x\x80y\xC0\xAFz\xE2\x82"), u"x\uFFFDy\uFFFD\uFFFDz\uFFFD\uFFFD");
  EXPECT_EQ(os::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"q"), "\xEF\xBF\xBDq");
}

TEST(OsText, ConvertCodeset) {
  EXPECT_EQ(os::ConvertCodeset("caf\xC3\xA9", "UTF-8", "ISO-8859-1"), "caf\xE9");
  EXPECT_EQ(os::ConvertCodeset("caf\xE9", "ISO-8859-1", "UTF-8"), "caf\xC3\xA9");
  EXPECT_EQ(os::ConvertCodeset("\xE2\x82\xAC 5", "UTF-8", "ISO-8859-1"), "? 5");
  EXPECT_EQ(os::ConvertCodeset("a\xFF" "b", "UTF-8", "ISO-8859-1"), "a?b");
}

// Test programs run in the "C" locale: plain ASCII, taken as UTF-8 without conversion.
TEST(OsText, TheCLocaleIsTakenAsUtf8) {
  EXPECT_TRUE(os::LocaleIsUtf8());
  EXPECT_EQ(os::Utf8ToAnsi("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(os::AnsiToUtf16("caf\xC3\xA9"), u"caf\u00E9");
}

}  // namespace
