// The application log. Until the log file exists every line is dropped, so
// callers may log freely; LogLevelEnabled lets them skip building a line.
#pragma once

#include <string>

#include "framework/messages/uMsg.h"

void LogAdd(const std::string& Line, TMessageLevel Level = mlInformation);
// True when a line of this level would be written.
bool LogLevelEnabled(TMessageLevel Level);
