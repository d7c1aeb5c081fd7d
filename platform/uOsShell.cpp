/*
 * Writes and reads the small files and symbolic links through POSIX calls, turning errno into
 * TOsError. Both writers first build their result under a unique staging name beside the target,
 * made from StagingPattern, and then rename it over the target, so a reader sees either the old
 * entry or the new one. A staging file left by a failure is unlinked.
 */
#include "platform/uOsShell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace os {

namespace {

TOsStatus WriteAll(int Handle, const std::string& Data) {
  // Loops because write may move fewer bytes than asked; a call cut short by a signal (EINTR) is
  // repeated rather than failing.
  for (std::size_t Done = 0; Done < Data.size();) {
    const ssize_t Written = ::write(Handle, Data.data() + Done, Data.size() - Done);
    if (Written < 0 && errno == EINTR) continue;
    if (Written < 0) return ErrnoError("write");
    Done += std::size_t(Written);
  }
  return {};
}

// A fresh name beside Name for what will replace it.
std::string StagingPattern(const std::string& Name) { return Name + ".~XXXXXX"; }

}  // namespace

TOsStatus WriteFileAtomically(const std::string& Name, const std::string& Data, int Mode) {
  std::string Staging = StagingPattern(Name);
  // mkostemp replaces the six X's in Staging itself with a unique suffix and creates the file with
  // owner-only permissions, which is why fchmod follows once the data is in.
  const int Handle = ::mkostemp(Staging.data(), O_CLOEXEC);
  if (Handle < 0) return ErrnoError("mkostemp");
  TOsStatus Status = WriteAll(Handle, Data);
  if (Status && ::fchmod(Handle, mode_t(Mode)) != 0) Status = ErrnoError("fchmod");
  // The data reaches the disk before the rename makes it visible, so a crash cannot leave the name
  // pointing at an empty or partial file.
  if (Status && ::fsync(Handle) != 0) Status = ErrnoError("fsync");
  // Close runs even after an earlier failure, so the handle is never leaked; its own error is
  // reported only when nothing failed before it.
  if (::close(Handle) != 0 && Status) Status = ErrnoError("close");
  if (Status && ::rename(Staging.c_str(), Name.c_str()) != 0) Status = ErrnoError("rename");
  // Any failure, a failed rename included, removes the staging file, so no .~XXXXXX names pile up
  // beside Name.
  if (!Status) ::unlink(Staging.c_str());
  return Status;
}

TOsStatus CreateSymbolicLink(const std::string& Target, const std::string& LinkName) {
  // symlink(2) has no "replace"; a link under a fresh name is renamed over the old one.
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    std::string Staging = StagingPattern(LinkName);
    // mkostemp only reserves a unique name here: the file is closed and removed at once, and
    // symlink then creates the link under that name.
    const int Handle = ::mkostemp(Staging.data(), O_CLOEXEC);
    if (Handle < 0) return ErrnoError("mkostemp");
    ::close(Handle);
    ::unlink(Staging.c_str());
    if (::symlink(Target.c_str(), Staging.c_str()) != 0) {
      if (errno == EEXIST) continue;  // the name was taken again in between
      return ErrnoError("symlink");
    }
    if (::rename(Staging.c_str(), LinkName.c_str()) != 0) {
      const TOsError Failure = ErrnoError("rename");
      ::unlink(Staging.c_str());
      return Failure;
    }
    return {};
  }
  // Reached only after 100 attempts each found its fresh name taken between unlink and symlink.
  return TOsError{EEXIST, "symlink"};
}

TOsResult<std::string> ReadSymbolicLink(const std::string& Name) {
  std::string Target(256, '\0');
  for (;;) {
    const ssize_t Length = ::readlink(Name.c_str(), Target.data(), Target.size());
    if (Length < 0) return ErrnoError("readlink");
    // A result that fills the whole buffer may be cut short, since readlink adds no terminator and
    // does not report the full length. So the buffer doubles (256, 512, ...) and the call repeats
    // until the target fits with a byte to spare.
    if (std::size_t(Length) < Target.size()) {
      Target.resize(std::size_t(Length));
      return Target;
    }
    Target.resize(Target.size() * 2);
  }
}

bool PathExists(const std::string& Name) {
  struct stat Status;
  return ::lstat(Name.c_str(), &Status) == 0;
}

bool IsSymbolicLink(const std::string& Name) {
  struct stat Status;
  return ::lstat(Name.c_str(), &Status) == 0 && S_ISLNK(Status.st_mode);
}

TOsResult<std::string> ReadSmallFile(const std::string& Name, std::size_t MaxBytes) {
  const int Handle = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  if (Handle < 0) return ErrnoError("open");
  std::string Data;
  char Buffer[4096];
  for (;;) {
    const ssize_t Got = ::read(Handle, Buffer, sizeof Buffer);
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) {
      const TOsError Failure = ErrnoError("read");
      ::close(Handle);
      return Failure;
    }
    if (Got == 0) break;
    Data.append(Buffer, std::size_t(Got));
    // Stops as soon as the text passes MaxBytes, so a huge file is never read whole: with MaxBytes
    // 4096, a 5000-byte file fails after its second read.
    if (Data.size() > MaxBytes) {
      ::close(Handle);
      return TOsError{EFBIG, "read"};
    }
  }
  ::close(Handle);
  return Data;
}

}  // namespace os
