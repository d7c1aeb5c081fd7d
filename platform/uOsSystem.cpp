#include "platform/uOsSystem.h"

#include <sys/utsname.h>

#include <ctime>

namespace os {

std::string HostName() {
  utsname Names;
  return uname(&Names) == 0 ? std::string(Names.nodename) : std::string();
}

std::string KernelRelease() {
  utsname Names;
  return uname(&Names) == 0 ? std::string(Names.release) : std::string();
}

std::string UtcTimestamp() {
  const std::time_t Now = std::time(nullptr);
  std::tm Parts;
  char Text[32];
  if (!gmtime_r(&Now, &Parts) || std::strftime(Text, sizeof Text, "%Y-%m-%dT%H:%M:%SZ", &Parts) == 0) return {};
  return Text;
}

}  // namespace os
