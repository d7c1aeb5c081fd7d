// Facts of the running system that a report names: host, kernel and the time.
#pragma once

#include <string>

namespace os {

std::string HostName();
// The kernel's release, such as "6.1.0-18-amd64".
std::string KernelRelease();
// Now in UTC as ISO 8601 with seconds: "2026-12-16T15:03:33Z".
std::string UtcTimestamp();

}  // namespace os
