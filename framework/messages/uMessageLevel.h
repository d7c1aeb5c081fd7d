// The levels of messages and log lines, and their display names: what the
// reporting routines, the logger seam and the log share.
#pragma once

#include <cstdint>
#include <string>

enum TMessageLevel : std::uint8_t { mlConfirmation, mlDebug, mlInformation, mlWarning, mlError, mlFatalError, mlNone };

// Display names: "Confirmation", "Debug", ..., "Fatal Error", "None".
const std::string& MessageLevelStr(TMessageLevel Level);
