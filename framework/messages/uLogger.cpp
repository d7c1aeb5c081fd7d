/*
 * Holds the installed logger and forwards lines to it, or drops them when there is none.
 */
#include "framework/messages/uLogger.h"

TLogger* MainLog = nullptr;

void LogAdd(const std::string& Line, TMessageLevel Level) {
  if (MainLog) MainLog->Add(Line, Level);
}

bool LogLevelEnabled(TMessageLevel Level) { return MainLog && Level >= MainLog->LoggingLevel; }
