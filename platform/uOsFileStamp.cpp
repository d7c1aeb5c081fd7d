/*
 * Records a file's inode, size and modification time in nanoseconds, by open handle or by path,
 * and reads its "user." extended attributes in the same two ways. Both stamp functions convert
 * their stat result through StampOf, and both attribute readers share AttributeValue, which sizes
 * a buffer with one query before reading into it. Every failure comes back as the errno error of
 * the call that failed.
 */
#include "platform/uOsFileStamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>

namespace os {

namespace {

TFileStamp StampOf(const struct stat& Status) {
  // Seconds and nanoseconds merge into one count: tv_sec 5 and tv_nsec 7 give 5000000007.
  return {Status.st_ino, Status.st_size,
          std::int64_t(Status.st_mtim.tv_sec) * 1000000000 + std::int64_t(Status.st_mtim.tv_nsec)};
}

// Reads an attribute whose size Query(nullptr, 0) tells, by Query(buffer, size);
// a value that grows between the two calls is asked for again.
template <typename TQuery>
TOsResult<std::string> AttributeValue(const char* Call, TQuery Query) {
  for (;;) {
    const ssize_t Size = Query(nullptr, 0);
    if (Size < 0) return ErrnoError(Call);
    // A size of 0 gives an empty string whose data is still a valid buffer for the second query.
    std::string Value(std::size_t(Size), '\0');
    const ssize_t Read = Query(Value.data(), Value.size());
    if (Read >= 0) {
      // The value may have shrunk since it was sized, so the string is cut to what was really
      // read.
      Value.resize(std::size_t(Read));
      return Value;
    }
    if (errno != ERANGE) return ErrnoError(Call);
  }
}

}  // namespace

TOsResult<TFileStamp> HandleStamp(int Handle) {
  struct stat Status;
  if (fstat(Handle, &Status) != 0) return ErrnoError("fstat");
  return StampOf(Status);
}

TOsResult<TFileStamp> PathStamp(const std::string& Path) {
  struct stat Status;
  if (stat(Path.c_str(), &Status) != 0) return ErrnoError("stat");
  return StampOf(Status);
}

TOsResult<std::string> HandleUserAttribute(int Handle, const std::string& Name) {
  const std::string Key = "user." + Name;
  return AttributeValue("fgetxattr",
                        [&](char* Buffer, std::size_t Size) { return fgetxattr(Handle, Key.c_str(), Buffer, Size); });
}

TOsResult<std::string> PathUserAttribute(const std::string& Path, const std::string& Name) {
  const std::string Key = "user." + Name;
  return AttributeValue(
      "getxattr", [&](char* Buffer, std::size_t Size) { return getxattr(Path.c_str(), Key.c_str(), Buffer, Size); });
}

TOsResult<int> DuplicateHandle(int Handle) {
  // Takes the lowest free handle number from 0 up, with close-on-exec set so programs this one
  // starts do not inherit it.
  const int Copy = fcntl(Handle, F_DUPFD_CLOEXEC, 0);
  if (Copy < 0) return ErrnoError("fcntl");
  return Copy;
}

}  // namespace os
