#include "platform/uOsFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <random>

extern char** environ;

namespace os {

namespace {

// Largest request handed to one copy call; the kernel caps single transfers near 2 GiB anyway.
constexpr std::size_t kCopyChunk = 1 << 30;

// Repeats Move(offset, count) until Count bytes moved, the end of the file or an
// error. Regular files return short counts only at the end or after a signal.
template <typename TMove>
TOsResult<std::int64_t> TransferAll(std::size_t Count, const char* Call, TMove Move) {
  std::size_t Done = 0;
  while (Done < Count) {
    const ssize_t Moved = Move(Done, Count - Done);
    if (Moved > 0) {
      Done += static_cast<std::size_t>(Moved);
    } else if (Moved == 0) {
      break;
    } else if (errno != EINTR) {
      if (Done == 0) return ErrnoError(Call);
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
bool CopyUnsupported(const TOsStatus& Copied) {
  const int Code = Copied.Error();
  return !Copied && (Code == EXDEV || Code == ENOSYS || Code == EINVAL || Code == EOPNOTSUPP || Code == EBADF);
}

TOsStatus CopyByReadWrite(int In, int Out) {
  constexpr std::size_t kSize = 256 * 1024;
  std::unique_ptr<char[]> Buffer(new char[kSize]);
  for (std::int64_t Offset = 0;;) {
    const TOsResult<std::int64_t> Got = ReadFileAt(In, Buffer.get(), kSize, Offset);
    if (!Got || Got.Value() == 0) return Got;
    const TOsResult<std::int64_t> Put = WriteFileAt(Out, Buffer.get(), static_cast<std::size_t>(Got.Value()), Offset);
    if (!Put) return Put;
    // A short write without an error: the device is full.
    if (Put.Value() != Got.Value()) return TOsError{ENOSPC, "pwrite"};
    Offset += Got.Value();
  }
}

// Repeats a kernel-side copy call, which continues at the descriptors' file
// offsets, until the source ends.
template <typename TCopy>
TOsStatus KernelCopy(const char* Call, TCopy Copy) {
  for (;;) {
    const ssize_t Moved = Copy();
    if (Moved > 0 || (Moved < 0 && errno == EINTR)) continue;
    if (Moved == 0) return {};
    return ErrnoError(Call);
  }
}

// Kernel-side copy where the file systems allow it (reflinks on btrfs/xfs, no
// user-space copy elsewhere), else through a buffer. Both descriptors use and
// advance their file offsets, so each fallback continues where the previous stopped.
TOsStatus CopyContent(int In, int Out, bool PseudoFile) {
  // Files of /proc and /sys report size 0 and give nothing to the kernel-side calls.
  if (PseudoFile) return CopyByReadWrite(In, Out);
  TOsStatus Copied =
      KernelCopy("copy_file_range", [&] { return copy_file_range(In, nullptr, Out, nullptr, kCopyChunk, 0); });
  if (!CopyUnsupported(Copied)) return Copied;
  Copied = KernelCopy("sendfile", [&] { return sendfile(Out, In, nullptr, kCopyChunk); });
  if (!CopyUnsupported(Copied)) return Copied;
  return CopyByReadWrite(In, Out);
}

// Without O_NONBLOCK: the copy's source must give all its data.
TOsResult<int> OpenForReading(const std::string& Name) {
  const int Handle = RetryInterrupted([&] { return ::open(Name.c_str(), O_RDONLY | O_CLOEXEC); });
  if (Handle < 0) return ErrnoError("open");
  return Handle;
}

// Opens with O_NONBLOCK, then lets a regular file block again: only a FIFO or
// a device could hold the open or a transfer, and those stay non-blocking.
TOsResult<int> OpenWithoutWaiting(const std::string& Name, int Flags) {
  const int Handle = RetryInterrupted([&] { return ::open(Name.c_str(), Flags | O_NONBLOCK, 0666); });
  if (Handle < 0) return ErrnoError("open");
  struct stat Status;
  const int Current = ::fcntl(Handle, F_GETFL);
  if (::fstat(Handle, &Status) == 0 && S_ISREG(Status.st_mode) && Current >= 0)
    static_cast<void>(::fcntl(Handle, F_SETFL, Current & ~O_NONBLOCK));
  return Handle;
}

TNodeKind KindOf(const struct stat& Status) {
  if (S_ISREG(Status.st_mode)) return nkRegular;
  if (S_ISDIR(Status.st_mode)) return nkDirectory;
  if (S_ISFIFO(Status.st_mode)) return nkFifo;
  if (S_ISSOCK(Status.st_mode)) return nkSocket;
  // Linux gives the null device the fixed number 1:3 wherever its node lies.
  if (S_ISCHR(Status.st_mode) && Status.st_rdev == makedev(1, 3)) return nkNullDevice;
  return nkDevice;
}

// The folder part of a name with its "/"; empty for a bare name.
std::string FolderPart(const std::string& Name) {
  const std::size_t Slash = Name.rfind('/');
  return Slash == std::string::npos ? std::string() : Name.substr(0, Slash + 1);
}

// The last name of a chain of links, not made canonical.
TOsResult<std::string> FollowLinks(std::string Name) {
  for (int Links = 0;; ++Links) {
    struct stat Status;
    if (::lstat(Name.c_str(), &Status) != 0) {
      if (errno == ENOENT) return Name;
      return ErrnoError("lstat");
    }
    if (!S_ISLNK(Status.st_mode)) return Name;
    if (Links == 40) return TOsError{ELOOP, "readlink"};
    char Target[PATH_MAX];
    const ssize_t Length = ::readlink(Name.c_str(), Target, sizeof Target);
    if (Length < 0) return ErrnoError("readlink");
    if (std::size_t(Length) == sizeof Target) return TOsError{ENAMETOOLONG, "readlink"};
    const std::string Next(Target, std::size_t(Length));
    Name = Next[0] == '/' ? Next : FolderPart(Name) + Next;
  }
}

// Rest is what CreateUniqueFile put after its prefix: a process number, "-"
// and six characters. True unless it is such a rest and that process has ended.
bool MakerRunning(const std::string& Rest) {
  const std::size_t Dash = Rest.find('-');
  if (Dash == 0 || Dash == std::string::npos || Rest.size() != Dash + 7 || Rest.find_first_not_of("0123456789") != Dash)
    return true;
  const long Process = std::strtol(Rest.c_str(), nullptr, 10);
  // A process of another user (EPERM) still runs; only ESRCH says it has ended.
  return Process <= 0 || Process > INT_MAX || ::kill(pid_t(Process), 0) == 0 || errno != ESRCH;
}

// Makes Dir with mode 0700 when missing, then looks at what the name holds
// without following a link. Narrow sets an existing folder of this user to
// 0700; otherwise one that group or others may use is refused.
TOsStatus PrivateFolder(const std::string& Dir, bool Narrow) {
  if (::mkdir(Dir.c_str(), 0700) != 0 && errno != EEXIST) return ErrnoError("mkdir");
  struct stat Status;
  if (::lstat(Dir.c_str(), &Status) != 0) return ErrnoError("lstat");
  const bool Mine = S_ISDIR(Status.st_mode) && Status.st_uid == ::geteuid();
  if (!Mine || (!Narrow && (Status.st_mode & 077) != 0)) return TOsError{EACCES, "mkdir"};
  if (!Narrow || (Status.st_mode & 0777) == 0700) return {};
  if (::chmod(Dir.c_str(), 0700) != 0) return ErrnoError("chmod");
  return {};
}

// In a process with more than one thread (the window's), the C library's
// pread and pwrite make each call a cancellation point: two atomic operations
// around the call, a few percent of a small cached block's time. No thread
// here is ever cancelled, so the transfers go to the kernel directly and a
// block costs the same in the window as on the command line.
ssize_t DirectPread(int Handle, void* Buffer, std::size_t Count, std::int64_t Offset) {
  return ssize_t(::syscall(SYS_pread64, Handle, Buffer, Count, Offset));
}

ssize_t DirectPwrite(int Handle, const void* Buffer, std::size_t Count, std::int64_t Offset) {
  return ssize_t(::syscall(SYS_pwrite64, Handle, Buffer, Count, Offset));
}

}  // namespace

TOsResult<int> OpenFile(const std::string& Name, TFileAccess Access, bool CreateNew, std::uint32_t Flags) {
  int OpenFlags = O_CLOEXEC | (Access == faRead ? O_RDONLY : Access == faWrite ? O_WRONLY : O_RDWR);
  if (CreateNew) OpenFlags |= O_CREAT | O_EXCL;
  if (Flags & FILE_FLAG_NO_BUFFERING) OpenFlags |= O_DIRECT;
  if (Flags & FILE_FLAG_WRITE_THROUGH) OpenFlags |= O_DSYNC;
  const TOsResult<int> Opened = OpenWithoutWaiting(Name, OpenFlags);
  if (!Opened) return Opened;
  const int Handle = Opened.Value();
  // Advice only: a file system that ignores it changes nothing, so the result does not matter.
  if (Flags & FILE_FLAG_RANDOM_ACCESS)
    posix_fadvise(Handle, 0, 0, POSIX_FADV_RANDOM);
  else if (Flags & FILE_FLAG_SEQUENTIAL_SCAN)
    posix_fadvise(Handle, 0, 0, POSIX_FADV_SEQUENTIAL);
  return Handle;
}

TOsResult<int> OpenAppending(const std::string& Name) {
  return OpenWithoutWaiting(Name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC);
}

TOsResult<TNodeKind> PathKind(const std::string& Name) {
  struct stat Status;
  if (::stat(Name.c_str(), &Status) == 0) return KindOf(Status);
  if (errno == ENOENT) return nkMissing;
  return ErrnoError("stat");
}

TOsResult<TNodeKind> HandleKind(int Handle) {
  struct stat Status;
  if (::fstat(Handle, &Status) != 0) return ErrnoError("fstat");
  return KindOf(Status);
}

TOsResult<std::string> LinkTarget(const std::string& Name) {
  const TOsResult<std::string> Last = FollowLinks(Name);
  if (!Last) return Last;
  const std::string& Target = Last.Value();
  if (const TOsResult<std::string> Real = RealPath(Target)) return Real;
  const std::string Folder = FolderPart(Target);
  const TOsResult<std::string> RealFolder = RealPath(Folder.empty() ? "." : Folder);
  if (!RealFolder) return Target;
  return (RealFolder.Value() == "/" ? "" : RealFolder.Value()) + "/" + Target.substr(Folder.size());
}

TOsResult<std::string> CreateUniqueFile(const std::string& Prefix) {
  static constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::random_device Random;
  const std::string Start = Prefix + std::to_string(::getpid()) + "-";
  for (int Attempt = 0;; ++Attempt) {
    std::string Name = Start;
    for (int i = 0; i < 6; ++i) Name += kLetters[Random() % (sizeof kLetters - 1)];
    const int Handle =
        RetryInterrupted([&] { return ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (Handle >= 0) {
      ::close(Handle);
      return Name;
    }
    if (errno != EEXIST || Attempt == 100) return ErrnoError("open");
  }
}

std::vector<std::string> RemoveUniqueLeftovers(const std::string& Prefix) {
  std::vector<std::string> Removed;
  const std::string Folder = FolderPart(Prefix);
  const auto Close = [](DIR* Dir) { ::closedir(Dir); };
  const std::unique_ptr<DIR, decltype(Close)> Dir(::opendir(Folder.empty() ? "." : Folder.c_str()), Close);
  if (!Dir) return Removed;
  const std::string Start = Prefix.substr(Folder.size());
  while (const dirent* Entry = ::readdir(Dir.get())) {
    const std::string Name = Entry->d_name;
    if (Name.compare(0, Start.size(), Start) == 0 && !MakerRunning(Name.substr(Start.size())) &&
        ::unlink((Folder + Name).c_str()) == 0)
      Removed.push_back(Folder + Name);
  }
  return Removed;
}

TOsStatus AppendToFile(int Handle, const void* Buffer, std::size_t Count, std::size_t& Written) {
  const auto* Bytes = static_cast<const char*>(Buffer);
  while (Count > 0) {
    const ssize_t Moved = ::write(Handle, Bytes, Count);
    if (Moved < 0) {
      if (errno == EINTR) continue;
      return ErrnoError("write");
    }
    if (Moved == 0) return TOsError{ENOSPC, "write"};
    Bytes += Moved;
    Count -= std::size_t(Moved);
    Written += std::size_t(Moved);
  }
  return {};
}

bool SameFile(int Handle, const std::string& Name) {
  struct stat Open, Named;
  return ::fstat(Handle, &Open) == 0 && ::stat(Name.c_str(), &Named) == 0 && Open.st_dev == Named.st_dev &&
         Open.st_ino == Named.st_ino;
}

TOsResult<int> LockPath(const std::string& Name) {
  const TOsResult<int> Handle = OpenWithoutWaiting(Name, O_RDONLY | O_CLOEXEC);
  if (!Handle) return Handle;
  if (RetryInterrupted([&] { return ::flock(Handle.Value(), LOCK_EX); }) != 0) {
    const TOsError Failure = ErrnoError("flock");
    ::close(Handle.Value());
    return Failure;
  }
  return Handle;
}

TOsResult<std::int64_t> ReadFileAt(int Handle, void* Buffer, std::size_t Count, std::int64_t Offset) {
  auto* Bytes = static_cast<char*>(Buffer);
  return TransferAll(Count, "pread", [&](std::size_t Done, std::size_t Left) {
    return DirectPread(Handle, Bytes + Done, Left, Offset + std::int64_t(Done));
  });
}

TOsResult<std::int64_t> WriteFileAt(int Handle, const void* Buffer, std::size_t Count, std::int64_t Offset) {
  const auto* Bytes = static_cast<const char*>(Buffer);
  return TransferAll(Count, "pwrite", [&](std::size_t Done, std::size_t Left) {
    return DirectPwrite(Handle, Bytes + Done, Left, Offset + std::int64_t(Done));
  });
}

TOsStatus TruncateFile(int Handle, std::int64_t Offset) {
  if (RetryInterrupted([&] { return ::ftruncate(Handle, off_t(Offset)); }) != 0) return ErrnoError("ftruncate");
  return {};
}

TOsStatus ClaimFile(int Handle, bool Exclusive) {
  const int Operation = (Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  if (RetryInterrupted([&] { return ::flock(Handle, Operation); }) != 0) return ErrnoError("flock");
  return {};
}

// EINVAL: a special file such as the null device, which keeps nothing to flush.
TOsStatus FlushFile(int Handle) {
  if (RetryInterrupted([&] { return ::fsync(Handle); }) != 0 && errno != EINVAL) return ErrnoError("fsync");
  return {};
}

// Linux releases the descriptor even when close reports EINTR; repeating the
// call could close a descriptor another thread has just been given.
TOsStatus CloseFile(int Handle) {
  if (::close(Handle) != 0 && errno != EINTR) return ErrnoError("close");
  return {};
}

TOsResult<std::int64_t> FileSize(int Handle) {
  struct stat Status;
  if (::fstat(Handle, &Status) != 0) return ErrnoError("fstat");
  return std::int64_t(Status.st_size);
}

TOsStatus TouchFile(int Handle) {
  const timespec Times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  if (::futimens(Handle, Times) != 0) return ErrnoError("futimens");
  return {};
}

TOsStatus DeleteFile(const std::string& Name) {
  if (::unlink(Name.c_str()) != 0) return ErrnoError("unlink");
  return {};
}

TOsStatus MakeWritable(const std::string& Name) {
  struct stat Status;
  if (::stat(Name.c_str(), &Status) != 0) return ErrnoError("stat");
  if (Status.st_mode & S_IWUSR) return {};
  return SetFilePermissions(Name, int((Status.st_mode & 07777) | S_IWUSR));
}

TOsStatus CopyFile(const std::string& Source, const std::string& Dest, bool FailIfExists) {
  const TOsResult<int> In = OpenForReading(Source);
  if (!In) return In;
  struct stat From;
  if (::fstat(In.Value(), &From) != 0) {
    const TOsError Failure = ErrnoError("fstat");
    ::close(In.Value());
    return Failure;
  }
  // Opening the destination truncates it: refuse before that when both names
  // are one file, with the codes the copy calls themselves give for these cases.
  struct stat To;
  if (S_ISDIR(From.st_mode) ||
      (::stat(Dest.c_str(), &To) == 0 && To.st_dev == From.st_dev && To.st_ino == From.st_ino)) {
    ::close(In.Value());
    return S_ISDIR(From.st_mode) ? TOsError{EISDIR, "read"} : TOsError{EINVAL, "copy_file_range"};
  }
  const int OutFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (FailIfExists ? O_EXCL : O_TRUNC);
  const int Out = RetryInterrupted([&] { return ::open(Dest.c_str(), OutFlags, From.st_mode & 0777); });
  if (Out < 0) {
    const TOsError Failure = ErrnoError("open");
    ::close(In.Value());
    return Failure;
  }
  const TOsStatus Copied = CopyContent(In.Value(), Out, From.st_size == 0);
  ::close(In.Value());
  if (!Copied) {
    ::close(Out);
    return Copied;
  }
  return CloseFile(Out);
}

TOsStatus RenameFile(const std::string& Source, const std::string& Dest) {
  if (::rename(Source.c_str(), Dest.c_str()) != 0) return ErrnoError("rename");
  return {};
}

// fsync through a read-only descriptor: it flushes the file, not the descriptor.
TOsStatus SyncPath(const std::string& Name) {
  const TOsResult<int> Handle = OpenForReading(Name);
  if (!Handle) return Handle;
  const TOsStatus Synced = FlushFile(Handle.Value());
  ::close(Handle.Value());
  return Synced;
}

TOsResult<int> FilePermissions(const std::string& Name) {
  struct stat Status;
  if (::stat(Name.c_str(), &Status) != 0) return ErrnoError("stat");
  return static_cast<int>(Status.st_mode & 07777);
}

TOsStatus SetFilePermissions(const std::string& Name, int Permissions) {
  if (::chmod(Name.c_str(), static_cast<mode_t>(Permissions)) != 0) return ErrnoError("chmod");
  return {};
}

TOsStatus CreateFolder(const std::string& Dir) {
  if (::mkdir(Dir.c_str(), 0777) != 0) return ErrnoError("mkdir");
  return {};
}

TOsStatus CreatePrivateFolder(const std::string& Dir) { return PrivateFolder(Dir, true); }

TOsStatus OwnPrivateFolder(const std::string& Dir) { return PrivateFolder(Dir, false); }

TOsResult<std::string> CreateUniqueFolder(const std::string& Prefix) {
  std::string Name = Prefix + "XXXXXX";
  if (!::mkdtemp(Name.data())) return ErrnoError("mkdtemp");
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

TOsResult<std::string> RealPath(const std::string& Name) {
  std::unique_ptr<char, decltype(&std::free)> Resolved(::realpath(Name.c_str(), nullptr), &std::free);
  if (!Resolved) return ErrnoError("realpath");
  return std::string(Resolved.get());
}

TOsResult<std::string> CurrentDir() {
  std::unique_ptr<char, decltype(&std::free)> Dir(::getcwd(nullptr, 0), &std::free);
  if (!Dir) return ErrnoError("getcwd");
  return std::string(Dir.get());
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
