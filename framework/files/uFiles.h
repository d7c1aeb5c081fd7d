// Where everything lives (folders fixed at start-up) and the file operations
// the framework shares, each logged and asking Retry/Ignore where it may.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using TStringPair = std::pair<std::string, std::string>;

// Computes the values below and creates AppTempDir and UserDataDir; later
// calls do nothing but give the first call's answer. Programs call it first
// thing and stop when it gives false: the user has no home folder (HOME unset,
// no entry in the user database), which it reports, and the folders that lie
// there stay empty. The functions of this unit and TFile that need a folder
// call it as well, so tests and tools may skip it. Thread-safe: a second
// thread waits for the values. What it reports goes to the message presenter
// and the logger seam, neither of which comes back here.
bool InitializeFiles();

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

// The folder WorkDir names, given the program file's folder: that folder itself
// when it holds the data folders Graphics/, Languages/ or Sounds/ (a build, an
// unpacked copy), else <prefix>/share/<internal name in lower case>/ for a
// program installed in <prefix>/bin/ when that folder exists.
std::string ProgramDataDir(const std::string& ProgramDir);

// The home folder, with a "/".
std::string HomeFolder();
// The folder an environment variable names, with a "/"; Fallback when it is
// unset or, as XDG names only absolute folders, relative.
std::string FolderFromEnvironment(const char* Variable, const std::string& Fallback);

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

// The inverse of ExpandDir for storage: relative to WorkDir when inside it,
// then the first occurrence of each folder named by an environment variable
// (HOME, TMPDIR, ...; not PWD or OLDPWD) written as %NAME%.
std::string ShortDir(const std::string& Name);
// The folder part of a name, with its "/"; empty for a bare name.
std::string FolderOf(const std::string& Name);
// What follows the last "/"; the whole of a bare name.
std::string FilePartOf(const std::string& Name);
// Name without the extension of its file part.
std::string DelFileExt(const std::string& Name);
// Cuts Dir back to its parent folder, keeping the "/"; false when it has none.
bool ParentDir(std::string& Dir);
// The first Count tokens: blanks separate them; a token beginning with a double
// quote runs to the next one, quotes excluded.
std::vector<std::string> SplitCommandLine(const std::string& Text, std::size_t Count);
// The canonical absolute name of an existing file; other names unchanged.
std::string LongFileName(const std::string& Name);
bool SameFileName(const std::string& A, const std::string& B);
// Replaces an existing Dest; Retry/Ignore on failure.
bool RenameFileEx(const std::string& Source, const std::string& Dest);

// A file time: nanoseconds since 1970 UTC; 0 = none.
using TFileTime = std::int64_t;
// Status change, last access and last write; all 0 after a failure, which is reported.
bool GetFileTimes(const std::string& Name, TFileTime& Changed, TFileTime& LastAccess, TFileTime& LastWrite);
bool GetFileModified(const std::string& Name, TFileTime& LastWrite);
// A file time as a local date-time.
double FileTimeToDateTime(TFileTime Time);

// The lines of a text without their ends (CR LF, LF or CR); empty lines are left out.
std::vector<std::string> TextLines(const std::string& Text);

// Whole files through TFile. Reads leave out the byte-order mark.
bool ReadBlockFromFile(const std::string& Name, std::string& Data);
// Without a byte-order mark, replacing the file.
bool WriteBlockToFile(const std::string& Name, const void* Data, std::size_t Size);
// UTF-8 and UTF-16 text (by its mark) converted to the locale's codeset.
bool ReadStringFromFile(const std::string& Name, std::string& Text);
bool ReadWideStringFromFile(const std::string& Name, std::u16string& Text);
// The file exists and holds exactly Text after its byte-order mark.
bool SameFileContent(const std::string& Name, const std::string& Text);
// csAnsi writes Text as it is, csUtf8 converts it to UTF-8 behind the mark; any
// other is refused with a warning, the file untouched. A rewrite with the
// file's present content writes nothing (file time untouched); any other
// rewrite replaces the file in one step. False when the file was not written.
bool WriteStringToFile(const std::string& Name, const std::string& Text, bool Append, std::uint8_t Charset);

// Names below Dir (relative to it; folders end in "/"), hidden entries left
// out. Exts ("txt", ...) limit the files; Sorted orders the entries of Dir
// itself by the locale's collation (subfolders' contents follow unsorted).
std::vector<std::string> ReadDir(const std::string& Dir, bool Sorted, bool SubDirs, bool Dirs, bool Files,
                                 const std::vector<std::string>& Exts = {});

// File-dialog filters: "Description (*.a;*.b)|*.a;*.b" entries joined by "|".
std::string FilterEntry(const std::string& Description, const std::vector<std::string>& Exts);
std::string AllFilesFilter();
std::string WaveFilesFilter();
// "Any (a, b)|*.a;*.b|" for several, then "Description (*.a)|*.a|" for each.
std::string MakeFilter(const std::vector<std::string>& Exts, const std::vector<std::string>& Descriptions);
// MakeFilter followed by AllFilesFilter.
std::string MakeFilterWithAllFiles(const std::vector<std::string>& Exts, const std::vector<std::string>& Descriptions);
