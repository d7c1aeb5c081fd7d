// The application log: dated, typed lines, one per entry, appended to LogFile,
// rotated above 4 MiB. Several processes may log into one file at once: each
// line is appended whole in one write. Until InitializeLog and after
// FinalizeLog every line is dropped, so callers may log freely;
// LogLevelEnabled lets them skip building a line.
#pragma once

#include <string>

#include "framework/messages/uMsg.h"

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
  // the object lives without a file and drops every line. A relative name is
  // taken in WorkDir.
  TLog(const std::string& FileName, TMessageLevel Level, bool Direct);
  ~TLog() override;
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  void Add(const std::string& Line, TMessageLevel Level) override;
  void Add(double Time, const std::string& Line, TMessageLevel Level) override;
  // Writes what buffered mode holds, then has the system write its buffers.
  void Flush();
  // The name in use, which may be a numbered one (expanded as ExpandDir does).
  const std::string& GetFileName() const { return FileName; }
  bool Opened() const;

  // Lines below this level are dropped.
  TMessageLevel LoggingLevel;

 private:
  bool OpenAppending();
  bool OpenLocked(bool Rotate, bool Ask);
  bool OpenHandle(bool Ask);
  void RotateWhenLarge();
  void ReopenWhenMoved();
  void WriteLine(const std::string& Line);
  void WriteBytes(const std::string& Bytes);
  void Append(const std::string& Bytes);
  bool AskRetry();

  std::string Buffer;
  std::string FileName;
  int Handle = -1;
  bool DirectWrite;
  // Set while the log asks about a failure of its own: the lines that asking
  // logs are dropped instead of writing into the failing file again.
  bool Reporting = false;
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
