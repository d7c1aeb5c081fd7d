#include "platform/uOsProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace os {

namespace {

// Opens /dev/null as the standard descriptor Standard.
TOsStatus ReserveHandle(int Standard) {
  // The lowest free number is taken, which is this one once the lower ones are open.
  const int Handle = ::open("/dev/null", Standard == 0 ? O_RDONLY : O_WRONLY);
  if (Handle == Standard) return {};
  if (Handle < 0) return ErrnoError("open");
  const TOsStatus Duplicated = ::dup2(Handle, Standard) == Standard ? TOsStatus() : TOsStatus(ErrnoError("dup2"));
  ::close(Handle);
  return Duplicated;
}

}  // namespace

TOsResult<std::string> ExecutablePath() {
  // readlink does not report truncation, so grow the buffer until the link fits.
  std::string Buffer(256, '\0');
  for (;;) {
    const ssize_t Length = readlink("/proc/self/exe", Buffer.data(), Buffer.size());
    if (Length < 0) return ErrnoError("readlink");
    if (std::size_t(Length) < Buffer.size()) {
      Buffer.resize(std::size_t(Length));
      return Buffer;
    }
    Buffer.resize(Buffer.size() * 2);
  }
}

TOsStatus ReserveStandardHandles() {
  TOsStatus Reserved;
  for (int Standard = 0; Standard <= 2; ++Standard) {
    if (::fcntl(Standard, F_GETFD) != -1 || errno != EBADF) continue;
    // Every closed one is tried; the first failure is the one reported.
    const TOsStatus Done = ReserveHandle(Standard);
    if (Reserved && !Done) Reserved = Done;
  }
  return Reserved;
}

}  // namespace os
