#include "platform/uOsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

extern char** environ;

namespace os {

namespace {

constexpr std::uint32_t kRegularOnly = 0x00000010;
constexpr std::uint32_t kSequentialScan = 0x08000000;
constexpr std::uint32_t kRandomAccess = 0x10000000;
constexpr std::uint32_t kNoBuffering = 0x20000000;
constexpr std::uint32_t kWriteThrough = 0x80000000;

// Largest request handed to one copy call; the kernel caps single transfers near 2 GiB anyway.
constexpr std::size_t kCopyChunk = 1 << 30;

// Repeats Call(offset, count) until Count bytes moved, the end of the file or an
// error. Regular files return short counts only at the end or after a signal.
template <typename TCall>
std::int64_t TransferAll(std::size_t Count, TCall Call) {
  std::size_t Done = 0;
  while (Done < Count) {
    ssize_t Moved = Call(Done, Count - Done);
    if (Moved > 0) {
      Done += static_cast<std::size_t>(Moved);
    } else if (Moved == 0) {
      break;
    } else if (errno != EINTR) {
      if (Done == 0) return -1;
      break;
    }
  }
  return static_cast<std::int64_t>(Done);
}

template <typename TCall>
int RetryInterrupted(TCall Call) {
  int Result;
  do Result = Call();
  while (Result < 0 && errno == EINTR);
  return Result;
}

// Errors that mean "this way of copying is not available here", not "the copy failed".
bool CopyUnsupported(int Code) {
  return Code == EXDEV || Code == ENOSYS || Code == EINVAL || Code == EOPNOTSUPP || Code == EBADF;
}

bool CopyByReadWrite(int In, int Out) {
  constexpr std::size_t kSize = 256 * 1024;
  std::unique_ptr<char[]> Buffer(new char[kSize]);
  for (std::int64_t Offset = 0;;) {
    std::int64_t Got = ReadFileAt(In, Buffer.get(), kSize, Offset);
    if (Got <= 0) return Got == 0;
    if (WriteFileAt(Out, Buffer.get(), static_cast<std::size_t>(Got), Offset) != Got) {
      if (errno == 0) errno = ENOSPC;
      return false;
    }
    Offset += Got;
  }
}

// Kernel-side copy where the file systems allow it (reflinks on btrfs/xfs, no
// user-space copy elsewhere), else through a buffer. Both descriptors use and
// advance their file offsets, so each fallback continues where the previous stopped.
bool CopyContent(int In, int Out, bool PseudoFile) {
  // Files of /proc and /sys report size 0 and give nothing to the kernel-side calls.
  if (PseudoFile) return CopyByReadWrite(In, Out);
  for (;;) {
    ssize_t Moved = copy_file_range(In, nullptr, Out, nullptr, kCopyChunk, 0);
    if (Moved > 0) continue;
    if (Moved == 0) return true;
    if (errno == EINTR) continue;
    if (!CopyUnsupported(errno)) return false;
    break;
  }
  for (;;) {
    ssize_t Moved = sendfile(Out, In, nullptr, kCopyChunk);
    if (Moved > 0) continue;
    if (Moved == 0) return true;
    if (errno == EINTR) continue;
    if (!CopyUnsupported(errno)) return false;
    break;
  }
  return CopyByReadWrite(In, Out);
}

// Closes a descriptor without disturbing errno.
void CloseQuietly(int Handle) {
  int Code = errno;
  ::close(Handle);
  errno = Code;
}

}  // namespace

int OpenFile(const std::string& Name, TFileAccess Access, bool CreateNew, std::uint32_t Flags) {
  int OpenFlags = O_CLOEXEC | (Access == faRead ? O_RDONLY : Access == faWrite ? O_WRONLY : O_RDWR);
  if (CreateNew) OpenFlags |= O_CREAT | O_EXCL;
  if (Flags & kNoBuffering) OpenFlags |= O_DIRECT;
  if (Flags & kWriteThrough) OpenFlags |= O_DSYNC;
  // A FIFO or a device must not hold the open; regular files ignore the flag.
  if (Flags & kRegularOnly) OpenFlags |= O_NONBLOCK;
  int Handle = RetryInterrupted([&] { return ::open(Name.c_str(), OpenFlags, 0666); });
  if (Handle < 0) return -1;
  // Advice only: a file system that ignores it changes nothing, so the result does not matter.
  if (Flags & kRandomAccess)
    posix_fadvise(Handle, 0, 0, POSIX_FADV_RANDOM);
  else if (Flags & kSequentialScan)
    posix_fadvise(Handle, 0, 0, POSIX_FADV_SEQUENTIAL);
  return Handle;
}

int OpenAppending(const std::string& Name) {
  return RetryInterrupted([&] { return ::open(Name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666); });
}

bool AppendToFile(int Handle, const void* Buffer, std::size_t Count) {
  const auto* Bytes = static_cast<const char*>(Buffer);
  while (Count > 0) {
    const ssize_t Written = ::write(Handle, Bytes, Count);
    if (Written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (Written == 0) {
      errno = ENOSPC;
      return false;
    }
    Bytes += Written;
    Count -= std::size_t(Written);
  }
  return true;
}

bool SameFile(int Handle, const std::string& Name) {
  struct stat Open, Named;
  return ::fstat(Handle, &Open) == 0 && ::stat(Name.c_str(), &Named) == 0 && Open.st_dev == Named.st_dev &&
         Open.st_ino == Named.st_ino;
}

int LockPath(const std::string& Name) {
  const int Handle = RetryInterrupted([&] { return ::open(Name.c_str(), O_RDONLY | O_CLOEXEC); });
  if (Handle < 0) return -1;
  if (RetryInterrupted([&] { return ::flock(Handle, LOCK_EX); }) != 0) {
    CloseQuietly(Handle);
    return -1;
  }
  return Handle;
}

std::int64_t ReadFileAt(int Handle, void* Buffer, std::size_t Count, std::int64_t Offset) {
  auto* Bytes = static_cast<char*>(Buffer);
  return TransferAll(Count, [&](std::size_t Done, std::size_t Left) {
    return ::pread(Handle, Bytes + Done, Left, off_t(Offset + std::int64_t(Done)));
  });
}

std::int64_t WriteFileAt(int Handle, const void* Buffer, std::size_t Count, std::int64_t Offset) {
  const auto* Bytes = static_cast<const char*>(Buffer);
  return TransferAll(Count, [&](std::size_t Done, std::size_t Left) {
    return ::pwrite(Handle, Bytes + Done, Left, off_t(Offset + std::int64_t(Done)));
  });
}

bool TruncateFile(int Handle, std::int64_t Offset) {
  return RetryInterrupted([&] { return ::ftruncate(Handle, off_t(Offset)); }) == 0;
}

bool FlushFile(int Handle) {
  return RetryInterrupted([&] { return ::fsync(Handle); }) == 0;
}

// Linux releases the descriptor even when close reports EINTR; repeating the
// call could close a descriptor another thread has just been given.
bool CloseFile(int Handle) { return ::close(Handle) == 0 || errno == EINTR; }

bool RegularFileSize(const std::string& Path, std::int64_t& Size) {
  struct stat Status;
  if (::stat(Path.c_str(), &Status) != 0 || !S_ISREG(Status.st_mode)) return false;
  Size = Status.st_size;
  return true;
}

std::int64_t FileSize(int Handle) {
  struct stat Status;
  return ::fstat(Handle, &Status) == 0 ? Status.st_size : -1;
}

bool TouchFile(int Handle) {
  const timespec Times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  return ::futimens(Handle, Times) == 0;
}

bool DeleteFile(const std::string& Name) { return ::unlink(Name.c_str()) == 0; }

bool MakeWritable(const std::string& Name) {
  struct stat Status;
  if (::stat(Name.c_str(), &Status) != 0) return false;
  if (Status.st_mode & S_IWUSR) return true;
  return ::chmod(Name.c_str(), (Status.st_mode & 07777) | S_IWUSR) == 0;
}

bool CopyFile(const std::string& Source, const std::string& Dest, bool FailIfExists) {
  int In = RetryInterrupted([&] { return ::open(Source.c_str(), O_RDONLY | O_CLOEXEC); });
  if (In < 0) return false;
  struct stat From;
  if (::fstat(In, &From) != 0) {
    CloseQuietly(In);
    return false;
  }
  // Opening the destination truncates it: refuse before that when both names are one file.
  struct stat To;
  if (S_ISDIR(From.st_mode) ||
      (::stat(Dest.c_str(), &To) == 0 && To.st_dev == From.st_dev && To.st_ino == From.st_ino)) {
    ::close(In);
    errno = S_ISDIR(From.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  int OutFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (FailIfExists ? O_EXCL : O_TRUNC);
  int Out = RetryInterrupted([&] { return ::open(Dest.c_str(), OutFlags, From.st_mode & 0777); });
  if (Out < 0) {
    CloseQuietly(In);
    return false;
  }
  bool Done = CopyContent(In, Out, From.st_size == 0);
  CloseQuietly(In);
  if (!Done) {
    CloseQuietly(Out);
    return false;
  }
  return CloseFile(Out);
}

bool RenameFile(const std::string& Source, const std::string& Dest) {
  return ::rename(Source.c_str(), Dest.c_str()) == 0;
}

// fsync through a read-only descriptor: it flushes the file, not the descriptor.
bool SyncPath(const std::string& Name) {
  int Handle = RetryInterrupted([&] { return ::open(Name.c_str(), O_RDONLY | O_CLOEXEC); });
  if (Handle < 0) return false;
  bool Done = FlushFile(Handle);
  CloseQuietly(Handle);
  return Done;
}

int FilePermissions(const std::string& Name) {
  struct stat Status;
  return ::stat(Name.c_str(), &Status) == 0 ? static_cast<int>(Status.st_mode & 07777) : -1;
}

bool SetFilePermissions(const std::string& Name, int Permissions) {
  return ::chmod(Name.c_str(), static_cast<mode_t>(Permissions)) == 0;
}

bool CreateFolder(const std::string& Dir) { return ::mkdir(Dir.c_str(), 0777) == 0; }

bool CreatePrivateFolder(const std::string& Dir) {
  if (::mkdir(Dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat Status;
  if (::lstat(Dir.c_str(), &Status) != 0) return false;
  if (!S_ISDIR(Status.st_mode) || Status.st_uid != ::geteuid()) {
    errno = EACCES;
    return false;
  }
  return (Status.st_mode & 0777) == 0700 || ::chmod(Dir.c_str(), 0700) == 0;
}

bool OwnPrivateFolder(const std::string& Dir) {
  if (::mkdir(Dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat Status;
  if (::lstat(Dir.c_str(), &Status) != 0) return false;
  if (!S_ISDIR(Status.st_mode) || Status.st_uid != ::geteuid() || (Status.st_mode & 077) != 0) {
    errno = EACCES;
    return false;
  }
  return true;
}

std::string CreateUniqueFolder(const std::string& Prefix) {
  std::string Name = Prefix + "XXXXXX";
  if (!::mkdtemp(Name.data())) return std::string();
  return Name + "/";
}

unsigned UserId() { return ::geteuid(); }

bool FileExists(const std::string& Name) {
  struct stat Status;
  return ::stat(Name.c_str(), &Status) == 0 && !S_ISDIR(Status.st_mode);
}

bool DirectoryExists(const std::string& Name) {
  struct stat Status;
  return ::stat(Name.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode);
}

std::string RealPath(const std::string& Name) {
  std::unique_ptr<char, decltype(&std::free)> Resolved(::realpath(Name.c_str(), nullptr), &std::free);
  return Resolved ? std::string(Resolved.get()) : std::string();
}

std::string CurrentDir() {
  std::unique_ptr<char, decltype(&std::free)> Dir(::getcwd(nullptr, 0), &std::free);
  return Dir ? std::string(Dir.get()) : std::string();
}

std::string GetEnv(const std::string& Name) {
  const char* Value = std::getenv(Name.c_str());
  return Value ? std::string(Value) : std::string();
}

std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> Strings;
  for (char** Entry = environ; Entry && *Entry; ++Entry) Strings.emplace_back(*Entry);
  return Strings;
}

}  // namespace os
