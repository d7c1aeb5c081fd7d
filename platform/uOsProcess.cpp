#include "platform/uOsProcess.h"

#include <unistd.h>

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

}  // namespace os
