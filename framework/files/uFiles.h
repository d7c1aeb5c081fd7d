// Where everything lives (folders fixed at start-up) and the file operations
// the framework shares, each logged and asking Retry/Ignore where it may.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using TStringPair = std::pair<std::string, std::string>;

// Fixed at start-up; folder names end with "/".
extern std::string StartDir;
extern std::string ExeFileName;
extern std::string WorkDir;
extern std::string GraphDir;
extern std::string WinDir;
extern std::string TempDir;
extern std::string AppTempDir;
extern std::string AppDataDir;
extern std::string UserDataDir;
extern bool UserDataDirExisted;
extern std::string IniFile;
extern std::string LogFile;
extern std::vector<TStringPair> Environment;

// Empty name = WorkDir; %NAME% expanded; "~" = home; relative names appended to WorkDir.
std::string ExpandDir(const std::string& Name);
std::string ExpandVars(const std::string& Text);
bool CorrectDir(std::string& Dir);
bool DeleteFileEx(const std::string& Name);
bool CopyFileEx(const std::string& Source, const std::string& Dest, bool FailIfExists);
bool CreateDir(const std::string& Dir);
bool CreateDirEx(const std::string& Dir);
bool FileExistsEx(const std::string& Name);
bool DirectoryExistsEx(const std::string& Name);
// Size of an open file; -1 after Ignore.
std::int64_t GetFileSize64(int Handle);
