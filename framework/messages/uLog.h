// The application log: dated, typed lines, one per entry, appended to LogFile,
// rotated above 4 MiB. Several processes may log into one file at once: each
// line is appended whole in one write. It sits above the file layer and
// installs itself as MainLog (uLogger.h), through which everything logs.
#pragma once

#include <mutex>
#include <string>

#include "framework/messages/uLogger.h"
#include "platform/uOsFile.h"

class TLog : public TLogger {
 public:
  // Tries FileName and up to eight numbered names after it; when none opens,
  // the object lives without a file and drops every line. A relative name is
  // taken in WorkDir. A folder, FIFO, socket or device of the name is refused
  // (the null device is taken: it drops the lines), and nothing waits on it.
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

 private:
  bool OpenAppending();
  bool OpenLocked(bool Rotate, bool Ask);
  bool OpenHandle(bool Ask);
  bool KindAccepted(const os::TOsResult<os::TNodeKind>& Kind, bool Ask);
  void RotateWhenLarge();
  void ReopenWhenMoved();
  void WriteLine(const std::string& Line);
  void WriteBytes(const std::string& Bytes);
  void Append(const std::string& Bytes);
  bool AskRetry(const os::TOsStatus& Failure);
  bool AskWriteRetry(const os::TOsStatus& Failure);

  // The update check logs from a thread of its own. Recursive: asking about a
  // failed write logs on the same thread.
  std::recursive_mutex Writing;
  std::string Buffer;
  std::string FileName;
  int Handle = -1;
  bool DirectWrite;
  // Set while the log asks about a failure of its own: the lines that asking
  // logs are dropped instead of writing into the failing file again.
  bool Reporting = false;
  // A failed write was reported and ignored: later failures (a full disk)
  // drop their lines without asking again, and the lines go on once writing works.
  bool WriteWarned = false;
  // The last line went out only in part: the next one begins with a line end.
  bool LineCut = false;
};

// Empty: mlInformation; "0...": mlNone; else the capitalised text matched with
// the level names ("debug" and "DEBUG" give mlDebug); no match: mlInformation.
TMessageLevel StrToMessageLevel(const std::string& Text);
// The seven level names joined by "|".
std::string MessageLevelNames();
// Creates the log folder, moves or converts a log of the old layout (beside the
// program) and installs a TLog on LogFile as MainLog. Does nothing when it exists.
void InitializeLog();
// Takes the log of InitializeLog out of MainLog and frees it, which writes "Finished".
void FinalizeLog();
