// The running process's own program file and its standard descriptors. (Its environment is in uOsFile.h:
// GetEnv and EnvironmentStrings.)
#pragma once

#include <string>

#include "platform/uOsResult.h"

namespace os {

// Absolute path of the program file (/proc/self/exe resolved); a failure when
// /proc is not mounted.
TOsResult<std::string> ExecutablePath();

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that is
// closed, so that no file opened later takes its number and receives what the
// program prints (or is read as its input). A failure when one stays closed.
TOsStatus ReserveStandardHandles();

}  // namespace os
