#include "framework/messages/uLog.h"

#include <array>
#include <cctype>
#include <utility>

#include "framework/files/uFile.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/numbers/uOutputFormat.h"
#include "platform/uOsFile.h"
#include "platform/uOsText.h"
#include "platform/uOsTime.h"

TLog* MainLog = nullptr;

namespace {

constexpr std::int64_t kRotationSize = 4194304;
constexpr int kOpenAttempts = 9;
constexpr const char* kHeader = ";Local Date Time\tType\tMessage\r\n";

// Control characters that would break a line, and the backslash that marks them.
std::string Escaped(const std::string& Line) {
  std::string Result;
  Result.reserve(Line.size());
  for (char c : Line) {
    const char* Code = nullptr;
    switch (c) {
      case '\a':
        Code = "\\a";
        break;
      case '\b':
        Code = "\\b";
        break;
      case '\t':
        Code = "\\t";
        break;
      case '\n':
        Code = "\\n";
        break;
      case '\v':
        Code = "\\v";
        break;
      case '\f':
        Code = "\\f";
        break;
      case '\r':
        Code = "\\r";
        break;
      case '\x1b':
        Code = "\\e";
        break;
      case '\\':
        Code = "\\\\";
        break;
      default:
        break;
    }
    if (Code)
      Result += Code;
    else
      Result += c;
  }
  return Result;
}

// The file layer logs its own work; with MainLog cleared those lines cannot re-enter the log.
class TLogGuard {
 public:
  TLogGuard() : Saved(MainLog) { MainLog = nullptr; }
  ~TLogGuard() { MainLog = Saved; }
  TLogGuard(const TLogGuard&) = delete;
  TLogGuard& operator=(const TLogGuard&) = delete;

 private:
  TLog* Saved;
};

std::string ExtensionOf(const std::string& Name) { return Name.substr(DelFileExt(Name).size()); }

// An old-layout log: "S" or "F" (or any first field), TAB, the time.
std::string ConvertOldLog(const std::string& Text) {
  std::string Result = kHeader;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find_first_of("\r\n", Start);
    if (End == std::string::npos) End = Text.size();
    const std::string Line = Text.substr(Start, End - Start);
    Start = End + (Text.compare(End, 2, "\r\n") == 0 ? 2 : 1);
    if (Line.empty()) continue;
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
  if (WriteStringToFile(LogFile, ConvertOldLog(Text), false, 1)) DeleteFileEx(OldName);
}

}  // namespace

TLog::TLog(const std::string& Name, TMessageLevel Level, bool Direct)
    : LoggingLevel(Level), FileName(Name), File(std::make_unique<TFile>()), DirectWrite(Direct) {
  {
    TLogGuard Guard;
    if (!OpenAppending()) return;
    RotateWhenLarge();
    if (!Opened()) return;
  }
  if (File->GetFileSize() == 0) WriteLine(kHeader);
  Add("Started Version " + GetProjectInfo(piFileVersion), mlInformation);
}

TLog::~TLog() {
  Add("Finished", mlInformation);
  if (!Opened()) return;
  Flush();
  TLogGuard Guard;
  File->Close();
}

bool TLog::Opened() const { return File && File->Opened(); }

// Each failed name gets the attempt's number before its extension, on top of
// the numbers before: X.log, X1.log, X12.log, ... X12345678.log.
bool TLog::OpenAppending() {
  for (int Attempt = 1;; ++Attempt) {
    if (File->Open(FileName, fmAppend, FILE_FLAG_SEQUENTIAL_SCAN)) return true;
    if (Attempt == kOpenAttempts) return false;
    FileName = DelFileExt(FileName) + std::to_string(Attempt) + ExtensionOf(FileName);
  }
}

// A file above 4 MiB gets its date (that of this close) in its name and a new one begins.
void TLog::RotateWhenLarge() {
  if (File->GetFileSize() <= kRotationSize) return;
  File->Close();
  TFileTime Modified = 0;
  GetFileModified(FileName, Modified);
  const std::string Dated =
      DelFileExt(FileName) + "_" + FormatDate(FileTimeToDateTime(Modified), nsPlain) + ExtensionOf(FileName);
  if (!os::FileExists(ExpandDir(Dated))) RenameFileEx(FileName, Dated);
  File->Open(FileName, fmAppend, FILE_FLAG_SEQUENTIAL_SCAN);
}

void TLog::Add(const std::string& Line, TMessageLevel Level) {
  if (Level < LoggingLevel) return;
  Add(os::LocalDateTimeNow(), Line, Level);
}

void TLog::Add(double Time, const std::string& Line, TMessageLevel Level) {
  if (Level < LoggingLevel) return;
  WriteLine(FormatDateAndTime(Time, 3, nsPlain) + "\t" + MessageLevelStr(Level).substr(0, 1) + "\t" + Escaped(Line) +
            "\r\n");
}

void TLog::WriteLine(const std::string& Line) {
  if (Line.empty()) return;
  if (!DirectWrite) {
    Buffer += Line;
    return;
  }
  if (!Opened()) return;
  TLogGuard Guard;
  const std::string Bytes = os::AnsiToUtf8(Line);
  File->BlockWrite(Bytes.data(), static_cast<std::uint32_t>(Bytes.size()));
}

void TLog::Flush() {
  if (!Opened()) return;
  TLogGuard Guard;
  if (!Buffer.empty()) {
    const std::string Bytes = os::AnsiToUtf8(Buffer);
    File->BlockWrite(Bytes.data(), static_cast<std::uint32_t>(Bytes.size()));
    Buffer.clear();
  }
  File->Flush();
}

void LogAdd(const std::string& Line, TMessageLevel Level) {
  if (MainLog) MainLog->Add(Line, Level);
}

bool LogLevelEnabled(TMessageLevel Level) { return MainLog && Level >= MainLog->LoggingLevel; }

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

// FIXME: registers the "Log" command-line parameter ("Logging level: Log[" +
// MessageLevelNames() + "]") once command-line parameters exist.
void InitializeLog() {
  if (MainLog) return;
  InitializeFiles();
  std::string LogDir = LogFile.substr(0, LogFile.rfind('/') + 1);
  CreateDir(LogDir);
  MigrateOldLog();
  MainLog = new TLog(LogFile, mlInformation, true);
}

void FinalizeLog() {
  // Its own "Finished" line still goes through the object.
  delete std::exchange(MainLog, nullptr);
}
