// Where everything lives (folders fixed at start-up) and the file operations
// the framework shares, each logged and asking Retry/Ignore where it may.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using TStringPair = std::pair<std::string, std::string>;

// Computes the values below and creates AppTempDir and UserDataDir; later
// calls do nothing. Programs call it first thing; the functions of this unit and
// TFile that need a folder call it as well, so tests and tools may skip it.
// Thread-safe; a report made while it runs (one that asks the log for its file)
// returns at once and sees the values unfinished instead of waiting on itself.
void InitializeFiles();

// Fixed by InitializeFiles; folder names end with "/".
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

// Empty name = WorkDir; %NAME% expanded; "/..." kept; "~" or "~/..." in the
// home folder; other names appended to WorkDir.
std::string ExpandDir(const std::string& Name);
// Every %NAME% whose variable is set replaced by its value; others kept.
std::string ExpandVars(const std::string& Text);
// Appends "/" to a name that lacks it; false (and nothing appended) for an empty name.
bool CorrectDir(std::string& Dir);
// Makes the file writable by its owner first; a failure is reported, without a question.
bool DeleteFileEx(const std::string& Name);
// Retry/Ignore on failure.
bool CopyFileEx(const std::string& Source, const std::string& Dest, bool FailIfExists);
// True for an existing folder; an empty name gives false; a failure is reported.
bool CreateDir(const std::string& Dir);
// CreateDir of every folder on the way, stopping at the first failure.
bool CreateDirEx(const std::string& Dir);
// Existence tests of ExpandDir(Name); a folder is no file.
bool FileExistsEx(const std::string& Name);
bool DirectoryExistsEx(const std::string& Name);
// Size of an open file; -1 after Ignore.
std::int64_t GetFileSize64(int Handle);
