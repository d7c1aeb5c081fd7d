#include "framework/messages/uLog.h"

#include <array>
#include <cctype>
#include <utility>

#include "framework/files/uEscapes.h"
#include "framework/files/uFile.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uOutputFormat.h"
#include "platform/uOsFile.h"
#include "platform/uOsProcess.h"
#include "platform/uOsText.h"
#include "platform/uOsTime.h"

namespace {

// The log of InitializeLog, installed as MainLog.
TLog* FileLog = nullptr;

constexpr std::int64_t kRotationSize = 4194304;
constexpr int kOpenAttempts = 9;
constexpr const char* kHeader = ";Local Date Time\tType\tMessage\r\n";

// The lock of the log's folder, held while a log file is opened, rotated and
// given its header: of several processes only one rotates, and only one writes
// the header of a new file. The folder's, since a rotation renames the file.
class TFolderLock {
 public:
  explicit TFolderLock(const std::string& FileName) : Lock(os::LockPath(FolderOf(FileName))) {}
  ~TFolderLock() {
    if (Lock) static_cast<void>(os::CloseFile(Lock.Value()));
  }
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

 private:
  // Without the lock (a folder that cannot be opened) the log goes on unlocked.
  const os::TOsResult<int> Lock;
};

std::string ExtensionOf(const std::string& Name) { return Name.substr(DelFileExt(Name).size()); }

// An old-layout log: "S" or "F" (or any first field), TAB, the time.
std::string ConvertOldLog(const std::string& Text) {
  std::string Result = kHeader;
  for (const std::string& Line : TextLines(Text)) {
    const std::size_t Tab = Line.find('\t');
    std::string First = Line.substr(0, Tab);
    const std::string Rest = Tab == std::string::npos ? std::string() : Line.substr(Tab + 1);
    std::string Named;
    for (char c : First) Named += c == 'S' ? "Started" : c == 'F' ? "Finished" : std::string(1, c);
    Result += Rest + "\tI\t" + Named + "\r\n";
  }
  return Result;
}

void MigrateOldLog() {
  const std::string OldName = WorkDir + GetProjectInfo(piInternalName) + ".log";
  std::string Text;
  if (OldName == LogFile || !os::FileExists(OldName) || !ReadStringFromFile(OldName, Text)) return;
  if (Text.empty() || Text[0] == ';') {
    RenameFileEx(OldName, LogFile);
    return;
  }
  if (WriteStringToFile(LogFile, ConvertOldLog(Text), false, csUtf8)) DeleteFileEx(OldName);
}

}  // namespace

TLog::TLog(const std::string& Name, TMessageLevel Level, bool Direct)
    : TLogger(Level), FileName(ExpandDir(Name)), DirectWrite(Direct) {
  if (!OpenAppending()) return;
  Add("Started Version " + GetProjectInfo(piFileVersion), mlInformation);
}

TLog::~TLog() {
  Add("Finished", mlInformation);
  if (!Opened()) return;
  Flush();
  // The last-write time is that of the close, as for every file the framework writes (not the null device's).
  const os::TOsResult<os::TNodeKind> Kind = os::HandleKind(Handle);
  if (Kind && Kind.Value() == os::nkRegular) static_cast<void>(os::TouchFile(Handle));
  const os::TOsStatus Closed = os::CloseFile(Handle);
  if (Closed) return;
  Reporting = true;
  ReportIOError(FileName, Closed);
}

bool TLog::Opened() const { return Handle >= 0; }

// Each failed name gets the attempt's number before its extension, on top of
// the numbers before: X.log, X1.log, X12.log, ... X12345678.log.
bool TLog::OpenAppending() {
  for (int Attempt = 1;; ++Attempt) {
    if (OpenLocked(true, true)) return true;
    // Without its folder no numbered name can open either.
    if (Attempt == kOpenAttempts || !os::DirectoryExists(FolderOf(FileName))) return false;
    FileName = DelFileExt(FileName) + std::to_string(Attempt) + ExtensionOf(FileName);
  }
}

bool TLog::OpenLocked(bool Rotate, bool Ask) {
  const TFolderLock Lock(FileName);
  if (!OpenHandle(Ask)) return false;
  if (Rotate) RotateWhenLarge();
  if (!Opened()) return false;
  const os::TOsResult<std::int64_t> Size = os::FileSize(Handle);
  if (Size && Size.Value() == 0) Append(CharsetMark(csUtf8) + kHeader);
  return true;
}

// Ask: a failure asks Retry or Ignore, as for every file the framework opens,
// and a name that is no file is reported. Looked at by name first, since
// opening a device may act on it, then on the handle.
bool TLog::OpenHandle(bool Ask) {
  Handle = -1;
  if (!KindAccepted(os::PathKind(FileName), Ask)) return false;
  const os::TOsResult<int> Opened =
      CallWithRetry([&] { return os::OpenAppending(FileName); },
                    [&](const os::TOsStatus& Failure) { return Ask && AskRetry(Failure); });
  if (!Opened) return false;
  if (KindAccepted(os::HandleKind(Opened.Value()), Ask)) {
    Handle = Opened.Value();
    return true;
  }
  static_cast<void>(os::CloseFile(Opened.Value()));
  return false;
}

// A kind that cannot be told counts as a file: its open or write then says why.
bool TLog::KindAccepted(const os::TOsResult<os::TNodeKind>& Kind, bool Ask) {
  if (!Kind || IsFileKind(Kind.Value())) return true;
  if (Ask) AcceptFileKind(FileName, Kind.Value());
  return false;
}

// A file above 4 MiB gets its date (that of this close) in its name and a new one begins.
void TLog::RotateWhenLarge() {
  const os::TOsResult<std::int64_t> Size = os::FileSize(Handle);
  if (!Size || Size.Value() <= kRotationSize) return;
  static_cast<void>(os::TouchFile(Handle));
  static_cast<void>(os::CloseFile(Handle));
  Handle = -1;
  TFileTime Modified = 0;
  GetFileModified(FileName, Modified);
  const std::string Dated =
      DelFileExt(FileName) + "_" + FormatDate(FileTimeToDateTime(Modified), nsPlain) + ExtensionOf(FileName);
  if (!os::FileExists(Dated)) RenameFileEx(FileName, Dated);
  OpenHandle(true);
}

// Another process rotated the file (or it was deleted): the lines go on into
// the file of the name. When that cannot be opened they go where they went.
void TLog::ReopenWhenMoved() {
  if (os::SameFile(Handle, FileName)) return;
  const int Previous = std::exchange(Handle, -1);
  if (OpenLocked(false, false))
    static_cast<void>(os::CloseFile(Previous));
  else
    Handle = Previous;
}

void TLog::Add(const std::string& Line, TMessageLevel Level) {
  if (Level < LoggingLevel) return;
  Add(os::LocalDateTimeNow(), Line, Level);
}

void TLog::Add(double Time, const std::string& Line, TMessageLevel Level) {
  if (Level < LoggingLevel) return;
  WriteLine(FormatDateAndTime(Time, 3, nsPlain) + "\t" + MessageLevelStr(Level).substr(0, 1) + "\t" +
            EscapeString(Line) + "\r\n");
}

void TLog::WriteLine(const std::string& Line) {
  if (Line.empty()) return;
  const std::lock_guard Lock(Writing);
  if (DirectWrite)
    WriteBytes(os::AnsiToUtf8(Line));
  else
    Buffer += Line;
}

void TLog::WriteBytes(const std::string& Bytes) {
  if (!Opened() || Reporting) return;
  ReopenWhenMoved();
  Append(Bytes);
}

// One write: the bytes stay together whatever other processes append. A retry
// writes only what is missing. A line that a full disk cut short is ended
// before the next one, so every later entry keeps a line of its own.
void TLog::Append(const std::string& Bytes) {
  const bool EndCut = std::exchange(LineCut, false);
  const std::string Text = EndCut ? "\r\n" + Bytes : Bytes;
  std::size_t Written = 0;
  const os::TOsStatus Done =
      CallWithRetry([&] { return os::AppendToFile(Handle, Text.data() + Written, Text.size() - Written, Written); },
                    [this](const os::TOsStatus& Failure) { return AskWriteRetry(Failure); });
  LineCut = !Done && (Written > 0 || EndCut);
}

bool TLog::AskRetry(const os::TOsStatus& Failure) {
  Reporting = true;
  const bool Retry = IOErrorRetry(FileName, Failure);
  Reporting = false;
  return Retry;
}

// Once per run: a full disk would otherwise ask at every line.
bool TLog::AskWriteRetry(const os::TOsStatus& Failure) {
  if (WriteWarned) return false;
  WriteWarned = !AskRetry(Failure);
  return !WriteWarned;
}

void TLog::Flush() {
  if (!Opened()) return;
  const std::lock_guard Lock(Writing);
  if (!Buffer.empty()) WriteBytes(os::AnsiToUtf8(Buffer));
  Buffer.clear();
  static_cast<void>(CallWithRetry([&] { return os::FlushFile(Handle); },
                                  [this](const os::TOsStatus& Failure) { return AskWriteRetry(Failure); }));
}

TMessageLevel StrToMessageLevel(const std::string& Text) {
  if (Text.empty()) return mlInformation;
  if (Text[0] == '0') return mlNone;
  std::string Capitalised;
  if (Text.size() > 1) {
    Capitalised = Text;
    Capitalised[0] = char(std::toupper(static_cast<unsigned char>(Capitalised[0])));
    for (std::size_t i = 1; i < Capitalised.size(); ++i)
      Capitalised[i] = char(std::tolower(static_cast<unsigned char>(Capitalised[i])));
  }
  for (int Level = mlConfirmation; Level <= mlNone; ++Level)
    if (MessageLevelStr(TMessageLevel(Level)) == Capitalised) return TMessageLevel(Level);
  return mlInformation;
}

std::string MessageLevelNames() {
  std::string Names;
  for (int Level = mlConfirmation; Level <= mlNone; ++Level)
    Names += (Level ? "|" : "") + MessageLevelStr(TMessageLevel(Level));
  return Names;
}

// The "Log" command-line parameter that sets its threshold is registered by
// the framework's start-up (RegisterLogParam), beside the other parameters.
void InitializeLog() {
  if (FileLog) return;
  // Before the first file opens, so that the log never takes the number of standard output or error.
  static_cast<void>(os::ReserveStandardHandles());
  InitializeFiles();
  CreateDir(FolderOf(LogFile));
  MigrateOldLog();
  FileLog = new TLog(LogFile, mlInformation, true);
  MainLog = FileLog;
}

void FinalizeLog() {
  if (MainLog == FileLog) MainLog = nullptr;
  // Its own "Finished" line still goes through the object.
  delete std::exchange(FileLog, nullptr);
}
