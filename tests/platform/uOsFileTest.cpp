/*
 * Exercises the os file wrappers on files in a temporary folder. Each wrapper returns a status or
 * result that is false on failure and carries the errno together with the name of the system call
 * that failed; ExpectFailure checks all three. The tests cover how access and flag words become
 * open flags, positional reads and writes, size and truncation, and permissions. They also cover
 * copying, renaming and syncing, where links lead, per-process unique files and their leftovers,
 * and private folders.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "FileContent.h"
#include "TestSupport.h"
#include "platform/uOsError.h"
#include "platform/uOsFile.h"

namespace {

// ErrorText is streamed so that a wrong code shows as readable text.
void ExpectFailure(const os::TOsStatus& Result, int Code, const std::string& Call) {
  EXPECT_FALSE(Result);
  EXPECT_EQ(Result.Error(), Code) << os::ErrorText(Result.Error());
  EXPECT_EQ(Result.Call(), Call);
}

TEST(OsFile, FlagsWordBecomesOpenFlags) {
  TTempFolder Folder;
  const std::string Name = Folder / "flags.bin";
  WriteFileBytes(Name, "x");
  // FILE_FLAG_NO_BUFFERING maps to O_DIRECT and FILE_FLAG_WRITE_THROUGH to O_DSYNC; the remaining
  // flags leave these bits untouched.
  const struct {
    os::TFileAccess Access;
    std::uint32_t Flags;
    int Expected;
  } Cases[] = {
      {os::faRead, 0, O_RDONLY},
      {os::faWrite, 0, O_WRONLY},
      {os::faReadWrite, 0, O_RDWR},
      {os::faRead, os::FILE_FLAG_NO_BUFFERING, O_RDONLY | O_DIRECT},
      {os::faWrite, os::FILE_FLAG_WRITE_THROUGH, O_WRONLY | O_DSYNC},
      {os::faRead,
       os::FILE_FLAG_RANDOM_ACCESS | os::FILE_FLAG_SEQUENTIAL_SCAN | os::FILE_ATTRIBUTE_TEMPORARY |
           os::FILE_ATTRIBUTE_NORMAL | os::FILE_FLAG_NO_PREFIX,
       O_RDONLY},
  };
  for (const auto& Case : Cases) {
    const os::TOsResult<int> Handle = os::OpenFile(Name, Case.Access, false, Case.Flags);
    ASSERT_TRUE(Handle) << os::ErrorText(Handle.Error());
    // Masks to the access mode, O_DIRECT and O_DSYNC, so other status flags the kernel reports do
    // not disturb the comparison.
    EXPECT_EQ(fcntl(Handle.Value(), F_GETFL) & (O_ACCMODE | O_DIRECT | O_DSYNC), Case.Expected) << Case.Flags;
    // Every handle is close-on-exec, whatever the flags.
    EXPECT_TRUE(fcntl(Handle.Value(), F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(os::CloseFile(Handle.Value()));
  }
}

TEST(OsFile, CreateNewFailsForAnExistingFile) {
  TTempFolder Folder;
  const std::string Name = Folder / "new.bin";
  // true asks for a new file, so a second open of the same name fails with EEXIST from open.
  const os::TOsResult<int> Handle = os::OpenFile(Name, os::faWrite, true, 0);
  ASSERT_TRUE(Handle);
  EXPECT_TRUE(os::CloseFile(Handle.Value()));
  ExpectFailure(os::OpenFile(Name, os::faWrite, true, 0), EEXIST, "open");
  ExpectFailure(os::OpenFile(Folder / "none.bin", os::faRead, false, 0), ENOENT, "open");
}

TEST(OsFile, PositionalTransfersAndTruncate) {
  TTempFolder Folder;
  const int Handle = os::OpenFile(Folder / "data.bin", os::faReadWrite, true, 0).Value();
  ASSERT_GT(Handle, 0);
  EXPECT_EQ(os::WriteFileAt(Handle, "0123456789", 10, 0).Value(), 10);
  // Writing at 12 after 10 bytes leaves bytes 10 and 11 as a hole and makes the size 14.
  EXPECT_EQ(os::WriteFileAt(Handle, "ab", 2, 12).Value(), 2) << "writing past the end leaves a hole";
  EXPECT_EQ(os::FileSize(Handle).Value(), 14);
  EXPECT_TRUE(os::TruncateFile(Handle, 6));
  EXPECT_EQ(os::FileSize(Handle).Value(), 6);
  char Buffer[8] = {};
  // Only bytes 2 to 5 remain after truncating to 6, so asking for 8 gives 4.
  EXPECT_EQ(os::ReadFileAt(Handle, Buffer, sizeof Buffer, 2).Value(), 4);
  EXPECT_EQ(std::string(Buffer, 4), "2345");
  // Reading at the end is a success of 0 bytes, not a failure.
  const os::TOsResult<std::int64_t> AtEnd = os::ReadFileAt(Handle, Buffer, sizeof Buffer, 6);
  EXPECT_TRUE(AtEnd);
  EXPECT_EQ(AtEnd.Value(), 0);
  // A negative offset is rejected by pread and pwrite themselves with EINVAL.
  ExpectFailure(os::ReadFileAt(Handle, Buffer, 1, -1), EINVAL, "pread");
  ExpectFailure(os::WriteFileAt(Handle, Buffer, 1, -1), EINVAL, "pwrite");
  EXPECT_TRUE(os::FlushFile(Handle));
  EXPECT_TRUE(os::CloseFile(Handle));
  // Once the handle is closed, every call fails with EBADF and names its own system call.
  ExpectFailure(os::ReadFileAt(Handle, Buffer, 1, 0), EBADF, "pread");
  ExpectFailure(os::FlushFile(Handle), EBADF, "fsync");
  ExpectFailure(os::TruncateFile(Handle, 0), EBADF, "ftruncate");
  ExpectFailure(os::FileSize(Handle), EBADF, "fstat");
  ExpectFailure(os::CloseFile(Handle), EBADF, "close");
}

TEST(OsFile, MakeWritableAddsOnlyTheOwnersWriteBit) {
  TTempFolder Folder;
  const std::string Name = Folder / "ro.bin";
  WriteFileBytes(Name, "x");
  chmod(Name.c_str(), 0444);
  // From 0444 only the owner's write bit is added, giving 0644.
  EXPECT_TRUE(os::MakeWritable(Name));
  EXPECT_EQ(os::FilePermissions(Name).Value(), 0644);
  ExpectFailure(os::MakeWritable(Folder / "none"), ENOENT, "stat");
}

TEST(OsFile, CopyFile) {
  TTempFolder Folder;
  const std::string Source = Folder / "source.bin";
  // 3 MiB whose bytes vary both within and between 4 KiB blocks, so a block copied to the wrong
  // place shows.
  std::string Content(3 << 20, '\0');
  for (std::size_t i = 0; i < Content.size(); ++i) Content[i] = static_cast<char>(i * 13 + i / 4096);
  WriteFileBytes(Source, Content);
  // The 0640 mode must carry over to the copy.
  chmod(Source.c_str(), 0640);

  // true refuses an existing destination, as the EEXIST case below shows; false overwrites.
  EXPECT_TRUE(os::CopyFile(Source, Folder / "copy.bin", true));
  EXPECT_EQ(ReadFileBytes(Folder / "copy.bin"), Content);
  EXPECT_EQ(os::FilePermissions(Folder / "copy.bin").Value(), 0640);
  // Overwriting a longer file leaves nothing of it behind.
  WriteFileBytes(Folder / "long.bin", std::string(4 << 20, 'x'));
  // The 4 MiB target is longer than the 3 MiB source, so the copy must also cut it to length.
  EXPECT_TRUE(os::CopyFile(Source, Folder / "long.bin", false));
  EXPECT_EQ(ReadFileBytes(Folder / "long.bin"), Content);

  ExpectFailure(os::CopyFile(Source, Folder / "copy.bin", true), EEXIST, "open");
  // Copying a file onto itself fails with EINVAL from copy_file_range and leaves the source
  // intact.
  ExpectFailure(os::CopyFile(Source, Source, false), EINVAL, "copy_file_range");
  EXPECT_EQ(ReadFileBytes(Source), Content);
  // A folder as source opens fine and fails only at read, with EISDIR.
  ExpectFailure(os::CopyFile(Folder.Path, Folder / "dir.bin", false), EISDIR, "read");
  ExpectFailure(os::CopyFile(Folder / "none", Folder / "none.bin", false), ENOENT, "open");
}

TEST(OsFile, CopyFileReadsPseudoFiles) {
  TTempFolder Folder;
  // /proc files report a size of 0, so the copy must read to the end rather than go by size.
  ASSERT_TRUE(os::CopyFile("/proc/self/status", Folder / "status", false));
  EXPECT_EQ(ReadFileBytes(Folder / "status").rfind("Name:", 0), 0u);
}

TEST(OsFile, RenameReplacesAndPathsAreTested) {
  TTempFolder Folder;
  WriteFileBytes(Folder / "a", "new");
  WriteFileBytes(Folder / "b", "old");
  // The rename replaces the existing b.
  EXPECT_TRUE(os::RenameFile(Folder / "a", Folder / "b"));
  EXPECT_EQ(ReadFileBytes(Folder / "b"), "new");
  EXPECT_FALSE(os::FileExists(Folder / "a"));
  EXPECT_TRUE(os::SyncPath(Folder / "b"));
  EXPECT_TRUE(os::SyncPath(Folder.Path));
  EXPECT_TRUE(os::CreateFolder(Folder / "sub"));
  EXPECT_TRUE(os::DirectoryExists(Folder / "sub"));
  EXPECT_FALSE(os::FileExists(Folder / "sub"));
  ExpectFailure(os::CreateFolder(Folder / "sub"), EEXIST, "mkdir");
  // The folder path is resolved too, since it may itself lie behind a link; sub/../b must land on
  // b.
  EXPECT_EQ(os::RealPath(Folder / "sub/../b").Value(), os::RealPath(Folder.Path).Value() + "/b");
  ExpectFailure(os::RealPath(Folder / "none"), ENOENT, "realpath");
  ExpectFailure(os::RenameFile(Folder / "none", Folder / "b"), ENOENT, "rename");
  ExpectFailure(os::SyncPath(Folder / "none"), ENOENT, "open");
  EXPECT_TRUE(os::DeleteFile(Folder / "b"));
  ExpectFailure(os::DeleteFile(Folder / "b"), ENOENT, "unlink");
}

// Where a chain of links ends, also when its last name does not exist yet: a
// save through a link must write the file it leads to, in that file's folder.
TEST(OsFile, LinkTargetFollowsChainsToNamesThatMayNotExistYet) {
  TTempFolder Folder;
  // Resolved once so the expectations hold even if the temporary folder is reached through a link.
  const std::string Real = os::RealPath(Folder.Path).Value();
  std::filesystem::create_directory(Folder / "sub");
  WriteFileBytes(Folder / "sub/file", "x");
  std::filesystem::create_symlink("sub/file", Folder / "relative");
  std::filesystem::create_symlink(Folder / "relative", Folder / "chain");
  std::filesystem::create_symlink("sub/new", Folder / "dangling");
  // sub/up leads to ../dangling relative to sub, that is, the folder's own dangling, which leads
  // on to sub/new, which does not exist yet.
  std::filesystem::create_symlink("../dangling", Folder / "sub/up");
  // A link to itself never ends, so LinkTarget fails with ELOOP from readlink.
  std::filesystem::create_symlink("loop", Folder / "loop");
  const struct {
    const char* Name;
    std::string Expected;
  } Cases[] = {
      {"sub/file", Real + "/sub/file"}, {"relative", Real + "/sub/file"}, {"chain", Real + "/sub/file"},
      {"dangling", Real + "/sub/new"},  {"sub/up", Real + "/sub/new"},    {"missing", Real + "/missing"},
  };
  // A name that is no link, such as missing, resolves to itself in the real folder.
  for (const auto& Case : Cases) EXPECT_EQ(os::LinkTarget(Folder / Case.Name).Value(), Case.Expected) << Case.Name;
  ExpectFailure(os::LinkTarget(Folder / "loop"), ELOOP, "readlink");
}

// Copies made for one process alone: never the same name twice, and only those
// of processes that have ended count as leftovers.
TEST(OsFile, UniqueFilesAndTheirLeftovers) {
  TTempFolder Folder;
  const std::string Prefix = Folder / "a.ini.~new.";
  const os::TOsResult<std::string> First = os::CreateUniqueFile(Prefix);
  const os::TOsResult<std::string> Second = os::CreateUniqueFile(Prefix);
  ASSERT_TRUE(First && Second);
  EXPECT_NE(First.Value(), Second.Value());
  // Names start with the prefix, this process's id and a dash.
  EXPECT_EQ(First.Value().rfind(Prefix + std::to_string(getpid()) + "-", 0), 0u) << First.Value();
  // The child exits at once; after waitpid its id names an ended process.
  const pid_t Ended = fork();
  ASSERT_GE(Ended, 0);
  if (Ended == 0) _exit(0);
  ASSERT_EQ(waitpid(Ended, nullptr, 0), Ended);
  const std::string Left = Prefix + std::to_string(Ended) + "-abcdef";
  // These are not leftovers: an id that is no number, a suffix of 3 characters rather than 6, and
  // the base file itself.
  const std::string Others[] = {Prefix + "x-abcdef", Prefix + std::to_string(Ended) + "-abc", Folder / "a.ini"};
  WriteFileBytes(Left, "");
  for (const std::string& Name : Others) WriteFileBytes(Name, "");
  // Only the ended process's file is removed and reported; this process's own files stay.
  EXPECT_EQ(os::RemoveUniqueLeftovers(Prefix), std::vector<std::string>{Left});
  for (const std::string& Name : {First.Value(), Second.Value()}) EXPECT_TRUE(os::FileExists(Name)) << Name;
  for (const std::string& Name : Others) EXPECT_TRUE(os::FileExists(Name)) << Name;
}

TEST(OsFile, PrivateFolderRefusesWhatAnotherUserCouldReach) {
  TTempFolder Folder;
  const std::string Private = Folder / "private";
  // Created 0777 less the umask, so the call must narrow it to 0700.
  ASSERT_EQ(::mkdir(Private.c_str(), 0777), 0);
  EXPECT_TRUE(os::CreatePrivateFolder(Private)) << "an existing folder of ours is narrowed";
  struct stat Status;
  ASSERT_EQ(::stat(Private.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0700u);
  EXPECT_TRUE(os::CreatePrivateFolder(Folder / "new"));

  const std::string Link = Folder / "link";
  ASSERT_EQ(::symlink(Private.c_str(), Link.c_str()), 0);
  // A link is refused with EACCES, reported as from mkdir, even when it leads to a private folder
  // of ours.
  ExpectFailure(os::CreatePrivateFolder(Link), EACCES, "mkdir");
  ExpectFailure(os::OwnPrivateFolder(Link), EACCES, "mkdir");
  // Taken as found: a folder that group or others may use is refused and left as it is.
  const std::string Shared = Folder / "shared";
  ASSERT_EQ(::mkdir(Shared.c_str(), 0700), 0);
  // chmod after mkdir sets 0750 exactly, whatever the umask.
  ASSERT_EQ(::chmod(Shared.c_str(), 0750), 0);
  ExpectFailure(os::OwnPrivateFolder(Shared), EACCES, "mkdir");
  ASSERT_EQ(::stat(Shared.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0750u);
  EXPECT_TRUE(os::OwnPrivateFolder(Private));
  const os::TOsResult<std::string> Unique = os::CreateUniqueFolder(Folder / "u-");
  ASSERT_TRUE(Unique);
  // The unique folder's name comes back ending with a slash.
  EXPECT_EQ(Unique.Value().back(), '/');
  EXPECT_TRUE(os::DirectoryExists(Unique.Value()));
  // A missing parent makes mkdtemp fail with ENOENT.
  ExpectFailure(os::CreateUniqueFolder(Folder / "none/u-"), ENOENT, "mkdtemp");
  // Only root can hand a folder to another user id, and such a folder is refused.
  if (::geteuid() == 0) {
    const std::string Foreign = Folder / "foreign";
    ASSERT_EQ(::mkdir(Foreign.c_str(), 0777), 0);
    ASSERT_EQ(::chown(Foreign.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(os::CreatePrivateFolder(Foreign));
  }
}

}  // namespace
