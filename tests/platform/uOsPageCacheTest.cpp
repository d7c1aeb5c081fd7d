// How much of a file the page cache holds, before and after its pages are dropped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "FileContent.h"
#include "TestSupport.h"
#include "platform/uOsMounts.h"
#include "platform/uOsPageCache.h"

namespace {

constexpr std::int64_t FileBytes = 1 << 20;

// A file written through the cache, open for reading for the object's lifetime.
class TWrittenFile {
 public:
  explicit TWrittenFile(const std::string& Name) {
    WriteFileBytes(Name, std::string(std::size_t(FileBytes), 'x'));
    Handle = open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  }
  ~TWrittenFile() {
    if (Handle >= 0) close(Handle);
  }
  TWrittenFile(const TWrittenFile&) = delete;
  TWrittenFile& operator=(const TWrittenFile&) = delete;
  int Handle = -1;
};

// CachedShare in a child process whose kernel seems to lack cachestat, so the
// answer comes from the mapping instead.
double ShareWithoutCacheStat(int Handle, std::int64_t Size) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return -2;
  const pid_t Child = fork();
  if (Child == 0) {
    sock_filter Filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 451 /* cachestat */, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog Program{sizeof Filter / sizeof Filter[0], Filter};
    double Share = -3;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Program) == 0)
      Share = os::CachedShare(Handle, Size);
    const bool Sent = write(Pipe[1], &Share, sizeof Share) == sizeof Share;
    _exit(Sent ? 0 : 1);
  }
  close(Pipe[1]);
  double Share = -2;
  if (read(Pipe[0], &Share, sizeof Share) != sizeof Share) Share = -2;
  close(Pipe[0]);
  waitpid(Child, nullptr, 0);
  return Share;
}

// A file just written is cached; after the drop it is not, and asking again
// does not read it back in. The mapping gives the same answers as the counters.
TEST(OsPageCache, DropEmptiesTheCacheOfADiskFile) {
  TTempFolder Folder;
  if (os::FileSystemTraits(Folder.Path).MemoryBacked) GTEST_SKIP() << "the temporary folder lies in memory";
  TWrittenFile File(Folder / "file.bin");
  ASSERT_GE(File.Handle, 0);
  EXPECT_GE(os::CachedShare(File.Handle, FileBytes), 0.9);
  EXPECT_GE(ShareWithoutCacheStat(File.Handle, FileBytes), 0.9);

  ASSERT_TRUE(os::DropCachedPages(File.Handle));
  EXPECT_LT(os::CachedShare(File.Handle, FileBytes), 0.1);
  EXPECT_LT(os::CachedShare(File.Handle, FileBytes), 0.1);
  const double Mapped = ShareWithoutCacheStat(File.Handle, FileBytes);
  EXPECT_GE(Mapped, 0);
  EXPECT_LT(Mapped, 0.1);
  EXPECT_LT(os::CachedShare(File.Handle, FileBytes), 0.1);
}

// Memory is all a tmpfs has: its pages stay where they are.
TEST(OsPageCache, DropLeavesATmpfsFileCached) {
  TSmallMount Mount("size=4m");
  if (!Mount.Mounted) GTEST_SKIP() << "cannot mount a tmpfs";
  TWrittenFile File(Mount.Dir + "/file.bin");
  ASSERT_GE(File.Handle, 0);
  ASSERT_TRUE(os::DropCachedPages(File.Handle));
  EXPECT_GE(os::CachedShare(File.Handle, FileBytes), 0.9);
  EXPECT_GE(ShareWithoutCacheStat(File.Handle, FileBytes), 0.9);
}

TEST(OsPageCache, UnknownAndFailed) {
  const os::TOsStatus Dropped = os::DropCachedPages(-1);
  EXPECT_EQ(Dropped.Error(), EBADF);
  EXPECT_STREQ(Dropped.Call(), "fdatasync");
  EXPECT_EQ(os::CachedShare(-1, 4096), -1);
  EXPECT_EQ(ShareWithoutCacheStat(-1, 4096), -1);

  TTempFolder Folder;
  TWrittenFile File(Folder / "file.bin");
  EXPECT_EQ(os::CachedShare(File.Handle, 0), -1);
  // A pipe has no pages to drop; the kernel says so instead of pretending.
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  const os::TOsStatus OnPipe = os::DropCachedPages(Pipe[0]);
  close(Pipe[0]);
  close(Pipe[1]);
  EXPECT_FALSE(OnPipe);
  EXPECT_EQ(OnPipe.Error(), ESPIPE);
  EXPECT_STREQ(OnPipe.Call(), "posix_fadvise");
}

}  // namespace
