// The application log: dated, typed lines, one per entry, appended to LogFile,
// rotated above 4 MiB. Until InitializeLog and after FinalizeLog every line is
// dropped, so callers may log freely; LogLevelEnabled lets them skip building a line.
#pragma once

#include <memory>
#include <string>

#include "framework/messages/uMsg.h"

class TFile;

class TLogger {
 public:
  virtual ~TLogger() = default;
  // Stamped with the current local time.
  virtual void Add(const std::string& Line, TMessageLevel Level) = 0;
  // Time: a date-time (days since 30 December 1899).
  virtual void Add(double Time, const std::string& Line, TMessageLevel Level) = 0;
};

class TLog : public TLogger {
 public:
  // Tries FileName and up to eight numbered names after it; when none opens,
  // the object lives without a file and drops every line.
  TLog(const std::string& FileName, TMessageLevel Level, bool Direct);
  ~TLog() override;
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  void Add(const std::string& Line, TMessageLevel Level) override;
  void Add(double Time, const std::string& Line, TMessageLevel Level) override;
  // Writes what buffered mode holds, then has the system write its buffers.
  void Flush();
  // The name in use, which may be a numbered one.
  const std::string& GetFileName() const { return FileName; }
  bool Opened() const;

  // Lines below this level are dropped.
  TMessageLevel LoggingLevel;

 private:
  bool OpenAppending();
  void RotateWhenLarge();
  void WriteLine(const std::string& Line);

  std::string Buffer;
  std::string FileName;
  std::unique_ptr<TFile> File;
  bool DirectWrite;
};

// The application's log, or none.
extern TLog* MainLog;

void LogAdd(const std::string& Line, TMessageLevel Level = mlInformation);
// True when MainLog exists and takes lines of this level.
bool LogLevelEnabled(TMessageLevel Level);
// Empty: mlInformation; "0...": mlNone; else the capitalised text matched with
// the level names ("debug" and "DEBUG" give mlDebug); no match: mlInformation.
TMessageLevel StrToMessageLevel(const std::string& Text);
// The seven level names joined by "|".
std::string MessageLevelNames();
// Creates the log folder, moves or converts a log of the old layout (beside the
// program) and creates MainLog on LogFile. Does nothing when MainLog exists.
void InitializeLog();
// Frees MainLog, which writes "Finished".
void FinalizeLog();
