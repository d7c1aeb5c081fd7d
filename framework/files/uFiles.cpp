/*
 * Works out the program's folders once per process (start, executable, data, temporary, settings
 * and log) and builds file and folder helpers on top of TFile and the platform layer.
 * InitializeFiles runs ComputeFolders a single time, and ExpandDir and ShortDir call it first so
 * that WorkDir and Environment are filled before they are read. Whole-file reads open a TFile,
 * take the bytes after the byte-order mark and convert them by the charset the mark names. Writes
 * skip a rewrite whose content is unchanged. Folder listings pass one TReadDirRequest through
 * ListEntries, EmitEntry and ReadFolderUnsorted, which collect names into it.
 */
#include "framework/files/uFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "framework/files/uFile.h"
#include "framework/files/uProjectInfo.h"
#include "framework/messages/uLogger.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uOutputFormat.h"
#include "platform/uOsFile.h"
#include "platform/uOsFolder.h"
#include "platform/uOsMounts.h"
#include "platform/uOsProcess.h"
#include "platform/uOsSystem.h"
#include "platform/uOsText.h"
#include "platform/uOsTime.h"

// These are filled by ComputeFolders; CorrectDir gives the folders among them a trailing '/', so
// names are appended to them directly.
std::string StartDir;
std::string ExeFileName;
std::string WorkDir;
std::string GraphDir;
std::string WinDir;
std::string TempDir;
std::string AppTempDir;
std::string AppDataDir;
std::string UserDataDir;
// Records whether the settings folder was there before this start, because ComputeFolders creates
// it when it is missing.
bool UserDataDirExisted = false;
std::string IniFile;
std::string LogFile;
// The process environment as name and value pairs, taken at initialization and used by ShortDir to
// put variables back into names.
std::vector<TStringPair> Environment;

namespace {

std::string Quoted(const std::string& Name) { return "\"" + Name + "\""; }

// The folder under which the private temporary folder lies, where no other
// user can make, take or plant anything: the runtime folder the login made when
// it is this user's alone (any other is ignored), else the user's cache folder,
// made when missing, when nobody else may write into it. Empty, after a
// report, when neither will do.
std::string PrivateParent(const std::string& Home) {
  const std::string Runtime = FolderFromEnvironment("XDG_RUNTIME_DIR", "");
  if (!Runtime.empty() && os::OwnFolder(Runtime, true, false)) return Runtime;
  const std::string Cache = FolderFromEnvironment("XDG_CACHE_HOME", Home + ".cache/");
  const os::TOsStatus Own = os::OwnFolder(Cache, false, true);
  if (Own) return Cache;
  ReportIOError(Cache, Own);
  return {};
}

// The program's folder there, this user's alone; empty, after a report, when
// it cannot be had. A fixed name: each start finds the one before it.
std::string PrivateTempDir(const std::string& Home, const std::string& Name) {
  const std::string Parent = PrivateParent(Home);
  if (Parent.empty()) return {};
  const os::TOsStatus Own = os::OwnFolder(Parent + Name, true, true);
  if (Own) return Parent + Name + "/";
  ReportIOError(Parent + Name, Own);
  return {};
}

// Without a home folder the settings would land in whatever folder the program
// started from: the programs stop instead.
bool ReportNoHome(const os::TOsStatus& Failure) {
  // ENOENT means the lookup worked but found no entry for this user; any other error means the
  // database itself failed.
  if (Failure.Error() == ENOENT)
    ErrorMessage(
        "The home folder is unknown: HOME is not set and the user database has no entry for user %1. Set HOME to "
        "a folder of your own and start again.",
        {std::to_string(os::UserId())});
  else
    ErrorMessage("The home folder is unknown: HOME is not set and the user database cannot be read (%1).",
                 {ErrorCodeToStr(Failure)});
  // Always false, so that ComputeFolders can return the report directly.
  return false;
}

void ComputeEnvironment() {
  for (const std::string& Entry : os::EnvironmentStrings()) {
    // The entry is split at the first '=' only: "A=b=c" gives the name "A" and the value "b=c".
    const std::size_t Equals = Entry.find('=');
    if (Equals == std::string::npos)
      Environment.emplace_back(Entry, std::string());
    else
      Environment.emplace_back(Entry.substr(0, Equals), Entry.substr(Equals + 1));
  }
}

// False, after a report, when the user has no home folder: the folders that
// lie in it stay empty and nothing is created.
bool ComputeFolders() {
  // This is the current folder at the first initialization, with a trailing '/' added by
  // CorrectDir.
  StartDir = os::CurrentDir().Value();
  CorrectDir(StartDir);
  ExeFileName = os::ExecutablePath().Value();
  WorkDir = FolderOf(ExeFileName);
  // An executable path without a '/' leaves FolderOf empty, and StartDir is used instead.
  // Otherwise ProgramDataDir may move WorkDir to an installed share folder: "/usr/bin/prog" gives
  // "/usr/bin/", and without Graphics, Languages or Sounds there it becomes
  // "/usr/share/<lower-case internal name>/" when that exists.
  WorkDir = WorkDir.empty() ? StartDir : ProgramDataDir(WorkDir);
  GraphDir = WorkDir + "Graphics/";
  WinDir = "/";
  // TMPDIR counts only when it holds an absolute path; otherwise "/tmp/" is used.
  TempDir = FolderFromEnvironment("TMPDIR", WinDir + "tmp/");
  // The environment is read before the home check, so ShortDir still has it when there is no home
  // folder.
  ComputeEnvironment();
  const os::TOsResult<std::string> Home = os::UserHome();
  if (!Home) return ReportNoHome(Home);
  std::string UserHomeDir = Home.Value();
  CorrectDir(UserHomeDir);
  const std::string InternalName = GetProjectInfo(piInternalName);
  AppTempDir = PrivateTempDir(UserHomeDir, InternalName);
  AppDataDir = FolderFromEnvironment("XDG_CONFIG_HOME", UserHomeDir + ".config/");
  // The settings folder is the config folder, then the company name, then the internal name, for
  // example "~/.config/Company/Prog/".
  UserDataDir = AppDataDir + GetProjectInfo(piCompanyName) + "/" + InternalName + "/";
  UserDataDirExisted = os::DirectoryExists(UserDataDir);
  if (!UserDataDirExisted) CreateDirEx(UserDataDir);
  // Copies of files being edited then lie beside the settings file, no more exposed than it is.
  if (AppTempDir.empty()) AppTempDir = UserDataDir;
  const std::string LocalIni = WorkDir + InternalName + ".ini";
  // A settings file beside the program data wins over the user's. The log folder follows whichever
  // one is chosen: with "/opt/p/Prog.ini" present, LogFile is "/opt/p/Log/Prog.log".
  IniFile = os::FileExists(LocalIni) ? LocalIni : UserDataDir + InternalName + ".ini";
  LogFile = FolderOf(IniFile) + "Log/" + InternalName + ".log";
  return true;
}

}  // namespace

std::string FolderFromEnvironment(const char* Variable, const std::string& Fallback) {
  std::string Dir = os::GetEnv(Variable);
  // Only absolute values count. XDG_CONFIG_HOME=cfg or an empty value both give the fallback.
  if (Dir.empty() || Dir[0] != '/') return Fallback;
  CorrectDir(Dir);
  return Dir;
}

std::string HomeFolder() {
  // An empty result stays empty, because CorrectDir adds nothing to an empty string.
  std::string Home = os::HomeDir();
  CorrectDir(Home);
  return Home;
}

bool InitializeFiles() {
  static std::once_flag Once;
  static bool HomeKnown = false;
  // Concurrent first callers wait for the one running call. The result is kept, so a missing home
  // folder keeps returning false without a second report.
  std::call_once(Once, [] {
    // Before the first file opens, so that none takes the number of standard output or error.
    static_cast<void>(os::ReserveStandardHandles());
    HomeKnown = ComputeFolders();
  });
  return HomeKnown;
}

// Replaces each %NAME% with its value. The search goes on after the inserted value, so a '%'
// inside a value is never expanded again.
std::string ExpandVars(const std::string& Text) {
  std::string Result = Text;
  std::size_t Open = Result.find('%');
  while (Open != std::string::npos) {
    const std::size_t Close = Result.find('%', Open + 1);
    if (Close == std::string::npos) break;
    // An empty variable counts as unset, as on the system this format comes from.
    const std::string Value = os::GetEnv(Result.substr(Open + 1, Close - Open - 1));
    if (Value.empty()) {
      // The closing '%' of an unknown name may open the next one. In "a%b%HOME%" with b unset, the
      // search restarts at the second '%', and "%HOME%" is then replaced.
      Open = Close;
      continue;
    }
    Result.replace(Open, Close - Open + 1, Value);
    Open = Result.find('%', Open + Value.size());
  }
  return Result;
}

// Variables are expanded first, then: "" gives WorkDir, "~" gives the home folder, "~/x" gives the
// home folder plus "x", "/etc/x" stays as it is, and "data/a.txt" gives WorkDir plus "data/a.txt".
// A form like "~user" counts as relative.
std::string ExpandDir(const std::string& Name) {
  InitializeFiles();
  const std::string Result = ExpandVars(Name);
  if (Result.empty()) return WorkDir;
  if (Result[0] == '/') return Result;
  if (Result == "~") return HomeFolder();
  if (Result.compare(0, 2, "~/") == 0) return HomeFolder() + Result.substr(2);
  return WorkDir + Result;
}

// An empty name is left empty and gives false; nothing is appended to it.
bool CorrectDir(std::string& Dir) {
  if (Dir.empty()) return false;
  if (Dir.back() != '/') Dir += '/';
  return true;
}

bool DeleteFileEx(const std::string& Name) {
  LogAdd("Delete file " + Quoted(Name), mlDebug);
  // The result is ignored, because any failure shows in the delete that follows, which is
  // reported.
  static_cast<void>(os::MakeWritable(Name));
  const os::TOsStatus Deleted = os::DeleteFile(Name);
  if (!Deleted) ReportIOError(Name, Deleted);
  return bool(Deleted);
}

bool CopyFileEx(const std::string& Source, const std::string& Dest, bool FailIfExists) {
  LogAdd("Copy file " + Quoted(Source) + " to " + Quoted(Dest), mlDebug);
  static_cast<void>(os::MakeWritable(Dest));
  return bool(CallWithRetry([&] { return os::CopyFile(Source, Dest, FailIfExists); },
                            [&](const os::TOsStatus& Failure) {
                              // Builds the message the user sees when the copy fails, naming both
                              // files.
                              return ErrorRetry(ErrorCodeToStr(Failure) + "\nDuring copying file \n" + Source +
                                                "\nto\n" + Dest);
                            }));
}

bool CreateDir(const std::string& Dir) {
  if (Dir.empty()) return false;
  // An existing folder counts as success and is not logged.
  if (os::DirectoryExists(Dir)) return true;
  LogAdd("Create folder " + Quoted(Dir), mlDebug);
  const os::TOsStatus Created = os::CreateFolder(Dir);
  // Another program may have made it in the meantime.
  if (Created || os::DirectoryExists(Dir)) return true;
  ReportIOError(Dir, Created);
  return false;
}

bool CreateDirEx(const std::string& Dir) {
  // Creates every prefix that ends in '/' from the root down: "/a/b/c" gives "/", "/a/", "/a/b/",
  // then "/a/b/c". It stops at the first failure, which CreateDir has already reported.
  for (std::size_t Slash = Dir.find('/'); Slash != std::string::npos; Slash = Dir.find('/', Slash + 1))
    if (!CreateDir(Dir.substr(0, Slash + 1))) return false;
  return CreateDir(Dir);
}

bool FileExistsEx(const std::string& Name) { return os::FileExists(ExpandDir(Name)); }

bool DirectoryExistsEx(const std::string& Name) { return os::DirectoryExists(ExpandDir(Name)); }

std::int64_t GetFileSize64(int Handle) {
  const os::TOsResult<std::int64_t> Size =
      CallWithRetry([&] { return os::FileSize(Handle); },
                    [](const os::TOsStatus& Failure) { return ErrorRetry(ErrorCodeToStr(Failure)); });
  // Gives -1 when the size cannot be had and no retry succeeded.
  return Size ? Size.Value() : -1;
}

namespace {

// Variables whose folder depends on where the program was started, not on where things live.
bool StorableFolderVariable(const TStringPair& Entry) {
  // The value must be absolute and longer than "/", since a bare "/" would match every name. PWD,
  // OLDPWD and "_" are excluded.
  return Entry.second.size() > 1 && Entry.second[0] == '/' && Entry.first != "PWD" && Entry.first != "OLDPWD" &&
         Entry.first != "_";
}

// The piece-wise read and compare use the file layer's window size.
constexpr std::size_t kPiece = 131072;

bool OpenForReading(TFile& File, const std::string& Name) {
  return File.Open(Name, fmReadOnly, FILE_FLAG_SEQUENTIAL_SCAN);
}

// The rest of an open file from its position, in pieces.
bool ReadRest(TFile& File, std::string& Data) {
  // The count is clamped to zero, so a position past the end reads nothing.
  Data.assign(static_cast<std::size_t>(std::max<std::int64_t>(File.GetFileSize() - File.GetPos(), 0)), '\0');
  for (std::size_t Done = 0; Done < Data.size();) {
    const std::size_t Part = std::min(kPiece, Data.size() - Done);
    // A failed piece leaves Data partly filled; ReadWholeFile clears it.
    if (!File.BlockRead(Data.data() + Done, static_cast<std::uint32_t>(Part))) return false;
    Done += Part;
  }
  return true;
}

// The content after the mark, and the charset the mark names.
bool ReadWholeFile(const std::string& Name, std::string& Data, std::uint8_t& Charset) {
  Data.clear();
  TFile File;
  if (!OpenForReading(File, Name)) return false;
  // After Open, Charset is the one the mark named, or DefaultCharset (csAnsi) when there was no
  // mark.
  Charset = File.Charset;
  const bool Done = ReadRest(File, Data);
  File.Close();
  if (!Done) Data.clear();
  return Done;
}

// Only ASCII letters change, whatever the locale.
std::string LowerCase(std::string Text) {
  for (char& c : Text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return Text;
}

// Compares the text from the last dot with each wanted extension, given without its dot and
// case-insensitively: "a.TXT" matches "txt". An empty list accepts every name; a name with no dot
// matches no list.
bool ExtensionWanted(const std::string& Name, const std::vector<std::string>& Exts) {
  if (Exts.empty()) return true;
  const std::size_t Dot = Name.rfind('.');
  if (Dot == std::string::npos) return false;
  const std::string Ext = LowerCase(Name.substr(Dot));
  return std::any_of(Exts.begin(), Exts.end(), [&](const std::string& E) { return Ext == "." + LowerCase(E); });
}

// Carries the root and options, and collects the names relative to Root through the recursion.
struct TReadDirRequest {
  std::string Root;
  bool SubDirs, Dirs, Files;
  std::vector<std::string> Exts;
  std::vector<std::string> Names;
};

bool ListEntries(const std::string& Folder, std::vector<os::TFolderEntry>& Entries) {
  // A folder that cannot be listed is reported and yields no entries, and the walk goes on
  // elsewhere.
  const os::TOsStatus Listed = os::ListFolder(Folder, Entries);
  if (!Listed) ReportIOError(Folder, Listed);
  return bool(Listed);
}

// Declared ahead because EmitEntry and ReadFolderUnsorted call each other.
void EmitEntry(TReadDirRequest& Request, const std::string& Relative, const os::TFolderEntry& Entry);

// Relative: the folder's name below the root, with its "/" (empty for the root).
void ReadFolderUnsorted(TReadDirRequest& Request, const std::string& Relative) {
  std::vector<os::TFolderEntry> Entries;
  ListEntries(Request.Root + Relative, Entries);
  for (const os::TFolderEntry& Entry : Entries) EmitEntry(Request, Relative, Entry);
}

void EmitEntry(TReadDirRequest& Request, const std::string& Relative, const os::TFolderEntry& Entry) {
  const std::string Name = Relative + Entry.Name;
  if (!Entry.Folder) {
    if (Request.Files && ExtensionWanted(Entry.Name, Request.Exts)) Request.Names.push_back(Name);
    return;
  }
  // A folder's name, with its '/', comes before its contents. Extensions never filter folders, and
  // SubDirs descends even when Dirs is off.
  if (Request.Dirs) Request.Names.push_back(Name + "/");
  if (Request.SubDirs) ReadFolderUnsorted(Request, Name + "/");
}

}  // namespace

// A folder holding Graphics, Languages or Sounds is its own data folder. Otherwise the parent's
// share folder is tried: "/usr/local/bin/" gives "/usr/local/share/<lower-case internal name>/".
std::string ProgramDataDir(const std::string& ProgramDir) {
  for (const char* Data : {"Graphics", "Languages", "Sounds"})
    if (os::DirectoryExists(ProgramDir + Data)) return ProgramDir;
  std::string Prefix = ProgramDir;
  if (!ParentDir(Prefix)) return ProgramDir;
  const std::string Installed = Prefix + "share/" + LowerCase(GetProjectInfo(piInternalName)) + "/";
  return os::DirectoryExists(Installed) ? Installed : ProgramDir;
}

std::string ShortDir(const std::string& Name) {
  InitializeFiles();
  std::string Result = Name;
  // Names under WorkDir become relative, and ExpandDir puts WorkDir back in front.
  if (!WorkDir.empty() && Result.compare(0, WorkDir.size(), WorkDir) == 0) Result.erase(0, WorkDir.size());
  for (const TStringPair& Entry : Environment) {
    if (!StorableFolderVariable(Entry)) continue;
    const std::size_t At = Result.find(Entry.second);
    // Only a whole folder name: /home/ann must not shorten /home/anna.
    const std::size_t End = At + Entry.second.size();
    // Each variable replaces only its first occurrence, in environment order. With HOME=/home/ann,
    // "/home/ann/x" becomes "%HOME%/x", while "/home/anna/x" is skipped.
    if (At == std::string::npos || (End < Result.size() && Result[End] != '/' && Entry.second.back() != '/')) continue;
    Result.replace(At, Entry.second.size(), "%" + Entry.first + "%");
  }
  return Result;
}

// A name without a '/' has an empty folder, because npos plus one wraps to 0. "/a/b.txt" gives
// "/a/".
std::string FolderOf(const std::string& Name) { return Name.substr(0, Name.rfind('/') + 1); }

std::string FilePartOf(const std::string& Name) { return Name.substr(Name.rfind('/') + 1); }

// A dot in a folder name is not an extension: "/a.b/c" stays as it is, and "/a/c.txt" gives
// "/a/c".
std::string DelFileExt(const std::string& Name) {
  const std::size_t Slash = Name.rfind('/');
  const std::size_t Dot = Name.rfind('.');
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return Name;
  return Name.substr(0, Dot);
}

// Trailing slashes are skipped first: "/usr/local/bin/" gives "/usr/local/". "/" and a name
// without any '/' give false and are left unchanged.
bool ParentDir(std::string& Dir) {
  std::size_t End = Dir.size();
  while (End > 0 && Dir[End - 1] == '/') --End;
  if (End == 0) return false;
  const std::size_t Slash = Dir.rfind('/', End - 1);
  if (Slash == std::string::npos) return false;
  Dir.erase(Slash + 1);
  return true;
}

// Returns at most Count tokens, separated by spaces only. A token that starts with '"' runs to the
// next '"', with no escapes, or to the end when none follows: `a "b c" d` with Count 2 gives "a"
// and "b c".
std::vector<std::string> SplitCommandLine(const std::string& Text, std::size_t Count) {
  std::vector<std::string> Tokens;
  std::size_t At = 0;
  while (Tokens.size() < Count) {
    At = Text.find_first_not_of(' ', At);
    if (At == std::string::npos) break;
    const bool Quoted = Text[At] == '"';
    const std::size_t Start = At + (Quoted ? 1 : 0);
    std::size_t End = Text.find(Quoted ? '"' : ' ', Start);
    if (End == std::string::npos) End = Text.size();
    Tokens.push_back(Text.substr(Start, End - Start));
    At = End + 1;
  }
  return Tokens;
}

std::string LongFileName(const std::string& Name) {
  const os::TOsResult<std::string> Real = os::RealPath(Name);
  // Resolves links and relative parts. When that fails, for example for a missing file, the name
  // is returned as given, so SameFileName then compares the text.
  return Real ? Real.Value() : Name;
}

bool SameFileName(const std::string& A, const std::string& B) { return LongFileName(A) == LongFileName(B); }

bool RenameFileEx(const std::string& Source, const std::string& Dest) {
  LogAdd("Rename file " + Quoted(Source) + " to " + Quoted(Dest), mlDebug);
  static_cast<void>(os::MakeWritable(Dest));
  return bool(CallWithRetry(
      [&] { return os::RenameFile(Source, Dest); },
      [&](const os::TOsStatus& Failure) { return ErrorRetry(ErrorCodeToStr(Failure) + "\n" + Source + "\n" + Dest); }));
}

bool GetFileTimes(const std::string& Name, TFileTime& Changed, TFileTime& LastAccess, TFileTime& LastWrite) {
  const os::TOsResult<os::TFileTimes> Times = os::GetFileTimes(ExpandDir(Name));
  if (!Times) ReportIOError(Name, Times);
  Changed = Times.Value().Changed;
  LastAccess = Times.Value().LastAccess;
  LastWrite = Times.Value().LastWrite;
  return bool(Times);
}

bool GetFileModified(const std::string& Name, TFileTime& LastWrite) {
  TFileTime Changed, LastAccess;
  return GetFileTimes(Name, Changed, LastAccess, LastWrite);
}

double FileTimeToDateTime(TFileTime Time) { return os::FileTimeToLocalDateTime(Time); }

// CR, LF and CRLF each end a line, and empty lines are dropped: "a\r\n\r\nb" gives "a" and "b".
std::vector<std::string> TextLines(const std::string& Text) {
  std::vector<std::string> Lines;
  for (std::size_t Start = 0; Start < Text.size();) {
    std::size_t End = Text.find_first_of("\r\n", Start);
    if (End == std::string::npos) End = Text.size();
    if (End > Start) Lines.push_back(Text.substr(Start, End - Start));
    // CRLF counts as one break, not as two.
    Start = End + (Text.compare(End, 2, "\r\n") == 0 ? 2 : 1);
  }
  return Lines;
}

bool ReadBlockFromFile(const std::string& Name, std::string& Data) {
  // Gives the bytes after the mark without converting them; the charset is dropped.
  std::uint8_t Charset = csAnsi;
  return ReadWholeFile(Name, Data, Charset);
}

bool WriteBlockToFile(const std::string& Name, const void* Data, std::size_t Size) {
  TFile File;
  // csAnsi is the charset whose mark is empty.
  File.Charset = csAnsi;
  if (!File.Open(Name, fmRewrite, FILE_FLAG_SEQUENTIAL_SCAN)) return false;
  const auto* Bytes = static_cast<const std::uint8_t*>(Data);
  for (std::size_t Done = 0; Done < Size; Done += kPiece)
    File.Write(Bytes + Done, static_cast<std::uint32_t>(std::min(kPiece, Size - Done)));
  // Cuts off whatever an older, longer content left past the new end. Close then reports whether
  // the rewrite was committed.
  File.Truncate();
  return File.Close();
}

bool ReadStringFromFile(const std::string& Name, std::string& Text) {
  std::uint8_t Charset = csAnsi;
  if (!ReadWholeFile(Name, Text, Charset)) return false;
  // Converts the text to the locale's codeset; content without a mark stays as read.
  if (Charset == csUtf8) Text = os::Utf8ToAnsi(Text);
  if (Charset == csUtf16LE) Text = os::Utf16ToAnsi(os::Utf16FromLittleEndian(Text));
  return true;
}

bool ReadWideStringFromFile(const std::string& Name, std::u16string& Text) {
  std::string Data;
  std::uint8_t Charset = csAnsi;
  Text.clear();
  if (!ReadWholeFile(Name, Data, Charset)) return false;
  // Content without a mark is taken as the locale's codeset.
  Text = Charset == csUtf8      ? os::Utf8ToUtf16(Data)
         : Charset == csUtf16LE ? os::Utf16FromLittleEndian(Data)
                                : os::AnsiToUtf16(Data);
  return true;
}

bool SameFileContent(const std::string& Name, const std::string& Text) {
  // A missing file gives false without an Open, so the user gets no report.
  if (!os::FileExists(ExpandDir(Name))) return false;
  TFile File;
  if (!OpenForReading(File, Name)) return false;
  // A different size ends the comparison before anything is read.
  bool Same = File.GetFileSize() == std::int64_t(Text.size());
  std::string Piece(kPiece, '\0');
  for (std::size_t Done = 0; Same && Done < Text.size(); Done += kPiece) {
    const std::size_t Part = std::min(kPiece, Text.size() - Done);
    Same = File.BlockRead(Piece.data(), static_cast<std::uint32_t>(Part)) &&
           std::memcmp(Piece.data(), Text.data() + Done, Part) == 0;
  }
  File.Close();
  return Same;
}

bool WriteStringToFile(const std::string& Name, const std::string& Text, bool Append, std::uint8_t Charset) {
  // Only csAnsi and csUtf8 are converted here.
  if (Charset != csAnsi && Charset != csUtf8) {
    // Writing only the charset's mark would destroy the file for nothing.
    Warning("Unsupported charset.");
    return false;
  }
  const std::string Converted = Charset == csAnsi ? Text : os::AnsiToUtf8(Text);
  // An unchanged file is not rewritten, so its time and contents stay untouched.
  if (!Append && SameFileContent(Name, Converted)) return true;
  TFile File;
  File.Charset = Charset;
  if (!File.Open(Name, Append ? fmAppend : fmRewrite, FILE_FLAG_SEQUENTIAL_SCAN)) return false;
  File.WriteRaw(Converted);
  // A rewrite that could not be completed or committed is a failure, not a success.
  return File.Close();
}

std::vector<std::string> ReadDir(const std::string& Dir, bool Sorted, bool SubDirs, bool Dirs, bool Files,
                                 const std::vector<std::string>& Exts) {
  // The initializer follows the field order: Root, SubDirs, Dirs, Files, Exts, Names.
  TReadDirRequest Request{ExpandDir(Dir), SubDirs, Dirs, Files, Exts, {}};
  CorrectDir(Request.Root);
  if (!Sorted) {
    ReadFolderUnsorted(Request, "");
  } else {
    std::vector<os::TFolderEntry> Entries;
    ListEntries(Request.Root, Entries);
    std::sort(Entries.begin(), Entries.end(), [](const os::TFolderEntry& A, const os::TFolderEntry& B) {
      // Orders the names by the locale's collation.
      return std::strcoll(A.Name.c_str(), B.Name.c_str()) < 0;
    });
    // Only the top level is sorted; subfolders reached through EmitEntry come in listing order.
    for (const os::TFolderEntry& Entry : Entries) EmitEntry(Request, "", Entry);
  }
  if (LogLevelEnabled(mlDebug))
    LogAdd(FormatNumber(std::int64_t(Request.Names.size()), nsLocale) + " files found in folder " + Request.Root + ".",
           mlDebug);
  return std::move(Request.Names);
}

// An extension without a '.' becomes "*.ext"; one with a dot is used as it stands. {"txt",
// "*.log"} gives "Text (*.txt;*.log)|*.txt;*.log".
std::string FilterEntry(const std::string& Description, const std::vector<std::string>& Exts) {
  std::string Patterns;
  for (const std::string& Ext : Exts)
    Patterns += (Patterns.empty() ? "" : ";") + (Ext.find('.') == std::string::npos ? "*." + Ext : Ext);
  return Description + " (" + Patterns + ")|" + Patterns;
}

// Gives "All Files (*.*)|*.*".
std::string AllFilesFilter() { return FilterEntry("All Files", {"*"}); }

std::string WaveFilesFilter() { return FilterEntry("Sound Wave", {"wav"}); }

// More than one extension adds a leading "Any" entry. {"wav", "mp3"} with the description {"Wave"}
// gives "Any (wav, mp3)|*.wav;*.mp3|Wave (*.wav)|*.wav|mp3 (*.mp3)|*.mp3|". Each entry ends in
// '|', so another filter can be appended directly.
std::string MakeFilter(const std::vector<std::string>& Exts, const std::vector<std::string>& Descriptions) {
  std::string Result;
  if (Exts.size() > 1) {
    std::string Names, Patterns;
    for (const std::string& Ext : Exts) {
      Names += (Names.empty() ? "" : ", ") + Ext;
      Patterns += (Patterns.empty() ? "*." : ";*.") + Ext;
    }
    Result = "Any (" + Names + ")|" + Patterns + "|";
  }
  for (std::size_t i = 0; i < Exts.size(); ++i)
    Result += (i < Descriptions.size() ? Descriptions[i] : Exts[i]) + " (*." + Exts[i] + ")|*." + Exts[i] + "|";
  return Result;
}

std::string MakeFilterWithAllFiles(const std::vector<std::string>& Exts, const std::vector<std::string>& Descriptions) {
  return MakeFilter(Exts, Descriptions) + AllFilesFilter();
}
