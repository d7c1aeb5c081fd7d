#include "framework/files/uFiles.h"

#include <atomic>
#include <mutex>

#include "framework/files/uProjectInfo.h"
#include "framework/messages/uLog.h"
#include "framework/messages/uMsg.h"
#include "platform/uOsError.h"
#include "platform/uOsFile.h"
#include "platform/uOsMounts.h"
#include "platform/uOsProcess.h"

std::string StartDir;
std::string ExeFileName;
std::string WorkDir;
std::string GraphDir;
std::string WinDir;
std::string TempDir;
std::string AppTempDir;
std::string AppDataDir;
std::string UserDataDir;
bool UserDataDirExisted = false;
std::string IniFile;
std::string LogFile;
std::vector<TStringPair> Environment;

namespace {

std::string Quoted(const std::string& Name) { return "\"" + Name + "\""; }

// The folder part of a name, with its "/"; empty for a bare name.
std::string FolderOf(const std::string& Name) { return Name.substr(0, Name.rfind('/') + 1); }

// A folder from an environment variable; XDG names only absolute ones.
std::string FolderFromEnvironment(const char* Variable, const std::string& Fallback) {
  std::string Dir = os::GetEnv(Variable);
  if (Dir.empty() || Dir[0] != '/') return Fallback;
  CorrectDir(Dir);
  return Dir;
}

std::string HomeFolder() {
  std::string Home = os::HomeDir();
  CorrectDir(Home);
  return Home;
}

void ComputeFolders() {
  StartDir = os::CurrentDir();
  CorrectDir(StartDir);
  ExeFileName = os::ExecutablePath();
  WorkDir = FolderOf(ExeFileName);
  if (WorkDir.empty()) WorkDir = StartDir;
  GraphDir = WorkDir + "Graphics/";
  WinDir = "/";
  TempDir = FolderFromEnvironment("TMPDIR", WinDir + "tmp/");
  const std::string InternalName = GetProjectInfo(piInternalName);
  AppTempDir = TempDir + "_" + InternalName + "/";
  CreateDir(AppTempDir);
  AppDataDir = FolderFromEnvironment("XDG_CONFIG_HOME", HomeFolder() + ".config/");
  UserDataDir = AppDataDir + GetProjectInfo(piCompanyName) + "/" + InternalName + "/";
  UserDataDirExisted = os::DirectoryExists(UserDataDir);
  if (!UserDataDirExisted) CreateDirEx(UserDataDir);
  for (const std::string& Entry : os::EnvironmentStrings()) {
    const std::size_t Equals = Entry.find('=');
    if (Equals == std::string::npos)
      Environment.emplace_back(Entry, std::string());
    else
      Environment.emplace_back(Entry.substr(0, Equals), Entry.substr(Equals + 1));
  }
  const std::string LocalIni = WorkDir + InternalName + ".ini";
  IniFile = os::FileExists(LocalIni) ? LocalIni : UserDataDir + InternalName + ".ini";
  LogFile = FolderOf(IniFile) + "Log/" + InternalName + ".log";
}

}  // namespace

void InitializeFiles() {
  static std::atomic<bool> Ready{false};
  if (Ready.load(std::memory_order_acquire)) return;
  static std::recursive_mutex Lock;
  std::lock_guard<std::recursive_mutex> Guard(Lock);
  static bool Started = false;
  if (Started) return;
  Started = true;
  ComputeFolders();
  Ready.store(true, std::memory_order_release);
}

std::string ExpandVars(const std::string& Text) {
  std::string Result = Text;
  std::size_t Open = Result.find('%');
  while (Open != std::string::npos) {
    const std::size_t Close = Result.find('%', Open + 1);
    if (Close == std::string::npos) break;
    // An empty variable counts as unset, as on the system this format comes from.
    const std::string Value = os::GetEnv(Result.substr(Open + 1, Close - Open - 1));
    if (Value.empty()) {
      Open = Close;
      continue;
    }
    Result.replace(Open, Close - Open + 1, Value);
    Open = Result.find('%', Open + Value.size());
  }
  return Result;
}

std::string ExpandDir(const std::string& Name) {
  InitializeFiles();
  const std::string Result = ExpandVars(Name);
  if (Result.empty()) return WorkDir;
  if (Result[0] == '/') return Result;
  if (Result == "~") return HomeFolder();
  if (Result.compare(0, 2, "~/") == 0) return HomeFolder() + Result.substr(2);
  return WorkDir + Result;
}

bool CorrectDir(std::string& Dir) {
  if (Dir.empty()) return false;
  if (Dir.back() != '/') Dir += '/';
  return true;
}

bool DeleteFileEx(const std::string& Name) {
  LogAdd("Delete file " + Quoted(Name), mlDebug);
  os::MakeWritable(Name);
  if (os::DeleteFile(Name)) return true;
  ReportIOError(Name, os::LastError());
  return false;
}

bool CopyFileEx(const std::string& Source, const std::string& Dest, bool FailIfExists) {
  LogAdd("Copy file " + Quoted(Source) + " to " + Quoted(Dest), mlDebug);
  os::MakeWritable(Dest);
  while (!os::CopyFile(Source, Dest, FailIfExists)) {
    if (!ErrorRetry(ErrorCodeToStr(os::LastError()) + "\nDuring copying file \n" + Source + "\nto\n" + Dest))
      return false;
  }
  return true;
}

bool CreateDir(const std::string& Dir) {
  if (Dir.empty()) return false;
  if (os::DirectoryExists(Dir)) return true;
  LogAdd("Create folder " + Quoted(Dir), mlDebug);
  if (os::CreateFolder(Dir)) return true;
  const int Code = os::LastError();
  // Another program may have made it in the meantime.
  if (os::DirectoryExists(Dir)) return true;
  ReportIOError(Dir, Code);
  return false;
}

bool CreateDirEx(const std::string& Dir) {
  for (std::size_t Slash = Dir.find('/'); Slash != std::string::npos; Slash = Dir.find('/', Slash + 1))
    if (!CreateDir(Dir.substr(0, Slash + 1))) return false;
  return CreateDir(Dir);
}

bool FileExistsEx(const std::string& Name) { return os::FileExists(ExpandDir(Name)); }

bool DirectoryExistsEx(const std::string& Name) { return os::DirectoryExists(ExpandDir(Name)); }

std::int64_t GetFileSize64(int Handle) {
  for (;;) {
    const std::int64_t Size = os::FileSize(Handle);
    if (Size >= 0) return Size;
    if (!ErrorRetry(ErrorCodeToStr(os::LastError()))) return -1;
  }
}
