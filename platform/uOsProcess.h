// The running process's own program file. (Its environment is in uOsFile.h:
// GetEnv and EnvironmentStrings.)
#pragma once

#include <string>

namespace os {

// Absolute path of the program file (/proc/self/exe resolved); empty when
// /proc is not mounted.
std::string ExecutablePath();

}  // namespace os
