#include "platform/uOsProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace os {

std::string ExecutablePath() {
  // readlink does not report truncation, so grow the buffer until the link fits.
  std::string Buffer(256, '\0');
  for (;;) {
    const ssize_t Length = readlink("/proc/self/exe", Buffer.data(), Buffer.size());
    if (Length < 0) return std::string();
    if (std::size_t(Length) < Buffer.size()) {
      Buffer.resize(std::size_t(Length));
      return Buffer;
    }
    Buffer.resize(Buffer.size() * 2);
  }
}

bool ReserveStandardHandles() {
  bool Reserved = true;
  for (int Standard = 0; Standard <= 2; ++Standard) {
    if (::fcntl(Standard, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, which is this one once the lower ones are open.
    const int Handle = ::open("/dev/null", Standard == 0 ? O_RDONLY : O_WRONLY);
    if (Handle == Standard) continue;
    Reserved = Handle >= 0 && ::dup2(Handle, Standard) == Standard && Reserved;
    if (Handle >= 0) ::close(Handle);
  }
  return Reserved;
}

}  // namespace os
