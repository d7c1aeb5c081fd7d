// Facts of the running system that a report names (host, kernel, the time) and
// the user's own home folder.
#pragma once

#include <string>

#include "platform/uOsResult.h"

namespace os {

std::string HostName();
// The kernel's release, such as "6.1.0-18-amd64".
std::string KernelRelease();
// Now in UTC as ISO 8601 with seconds: "2026-12-16T15:03:33Z".
std::string UtcTimestamp();

// $HOME when it holds an absolute name, else the home folder of the effective
// user's entry in the user database; without a trailing "/" (but "/" itself
// stays). ENOENT ("getpwuid_r") when the database has no entry for the user,
// or one without an absolute home folder.
TOsResult<std::string> UserHome();

}  // namespace os
