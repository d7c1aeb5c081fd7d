#include "framework/messages/uLog.h"

// FIXME: no log file yet; lines go nowhere until the log object arrives.
void LogAdd(const std::string&, TMessageLevel) {}

bool LogLevelEnabled(TMessageLevel) { return false; }
