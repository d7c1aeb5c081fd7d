// What torvane-cli does once its command line is read: a test, the suite,
// the stored runs, the machine's facts or a dry run, and the dictionary and
// signals they run with.
#pragma once

#include <string>

#include "app/cli/uCliArguments.h"

// Starts the dictionary of Options.Language; false after saying on stderr
// that no dictionary has the name (the exit status is then ExitUsage).
bool StartLanguage(const std::string& Name);

// Does what Options ask, the log and the dictionary started; the exit status.
int RunCliCommand(const TCliOptions& Options);
