// The logging seam: what every unit logs through without knowing where the
// lines go. The file-backed log (uLog) installs itself as MainLog at start-up,
// a test may install its own; without one every line is dropped.
#pragma once

#include <string>

#include "framework/messages/uMessageLevel.h"

class TLogger {
 public:
  virtual ~TLogger() = default;
  // Stamped with the current local time.
  virtual void Add(const std::string& Line, TMessageLevel Level) = 0;
  // Time: a date-time (days since 30 December 1899).
  virtual void Add(double Time, const std::string& Line, TMessageLevel Level) = 0;

  // Lines below this level are dropped.
  TMessageLevel LoggingLevel;

 protected:
  explicit TLogger(TMessageLevel Level = mlInformation) : LoggingLevel(Level) {}
  TLogger(const TLogger&) = default;
  TLogger& operator=(const TLogger&) = default;
};

// The application's logger, or none.
extern TLogger* MainLog;

// One line to MainLog when there is one.
void LogAdd(const std::string& Line, TMessageLevel Level = mlInformation);
// True when MainLog exists and takes lines of this level.
bool LogLevelEnabled(TMessageLevel Level);
