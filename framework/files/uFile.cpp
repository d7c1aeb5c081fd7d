#include "framework/files/uFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "framework/files/uFiles.h"
#include "framework/messages/uLogger.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uOutputFormat.h"
#include "platform/uOsFile.h"
#include "platform/uOsMounts.h"
#include "platform/uOsText.h"

std::uint32_t ReadCount = 0;
std::int64_t ReadBytes = 0;
std::uint32_t WriteCount = 0;
std::int64_t WriteBytes = 0;

namespace {

constexpr std::int64_t kWindowSize = 131072;
constexpr std::int64_t kNoWindow = INT64_MAX;

struct TByteOrderMark {
  std::uint8_t Length;
  std::uint8_t Bytes[4];
};

// Indexed by charset. Detection takes the first match from 1 on, so a UTF-32LE
// file (FF FE 00 00) reads as UTF-16LE and the mark of 14 is never detected.
constexpr std::array<TByteOrderMark, 16> kMarks = {{
    {0, {}},                        // 0: the locale's codeset
    {3, {0xEF, 0xBB, 0xBF}},        // 1: UTF-8
    {2, {0xFE, 0xFF}},              // 2: UTF-16BE
    {2, {0xFF, 0xFE}},              // 3: UTF-16LE
    {4, {0x00, 0x00, 0xFE, 0xFF}},  // 4: UTF-32BE
    {4, {0xFF, 0xFE, 0x00, 0x00}},  // 5: UTF-32LE
    {4, {0x2B, 0x2F, 0x76, 0x38}},  // 6: UTF-7
    {4, {0x2B, 0x2F, 0x76, 0x39}},  // 7: UTF-7
    {4, {0x2B, 0x2F, 0x76, 0x2B}},  // 8: UTF-7
    {4, {0x2B, 0x2F, 0x76, 0x2F}},  // 9: UTF-7
    {3, {0xF7, 0x64, 0x4C}},        // 10: UTF-1
    {4, {0xDD, 0x73, 0x66, 0x73}},  // 11: UTF-EBCDIC
    {3, {0x0E, 0xFE, 0xFF}},        // 12: SCSU
    {3, {0xFB, 0xEE, 0x28}},        // 13: BOCU-1
    {4, {0xFB, 0xEE, 0x28, 0xFF}},  // 14: BOCU-1
    {4, {0x84, 0x31, 0x95, 0x33}},  // 15: GB18030
}};

constexpr const char* kUnsupportedCharset = "Unsupported charset in file %1";

os::TFileAccess AccessOf(TFileMode Mode) {
  switch (Mode) {
    case fmReadOnly:
      return os::faRead;
    case fmRewrite:
    case fmAppend:
      return os::faWrite;
    default:
      return os::faReadWrite;
  }
}

// The counters carry the totals of many runs (from the settings file): they
// stop at their maximum instead of wrapping.
void CountTransfer(std::uint32_t& Count, std::int64_t& Bytes, std::int64_t Done) {
  if (Count < UINT32_MAX) ++Count;
  if (__builtin_add_overflow(Bytes, Done, &Bytes)) Bytes = INT64_MAX;
}

// What Name leads to; a name that cannot be looked at counts as a file, whose
// open then says why.
os::TNodeKind KindOfName(const std::string& Name) {
  const os::TOsResult<os::TNodeKind> Kind = os::PathKind(Name);
  return Kind ? Kind.Value() : os::nkRegular;
}

// The start of the names of a file's copies in Folder: Mark, the file's name
// (cut so that the whole name stays within the system's 255 bytes) and Tail.
std::string CopyPrefix(const std::string& Folder, const std::string& Mark, const std::string& Name,
                       const std::string& Tail) {
  return Folder + Mark + FilePartOf(Name).substr(0, 200) + Tail;
}

// A protected rewrite's copy, or the new file beside its target, made for
// this object alone under Prefix. Copies that ended processes left there go
// first, as nobody will finish them.
os::TOsResult<std::string> CreateCopy(const std::string& Prefix, const std::string& ReportedName) {
  for (const std::string& Left : os::RemoveUniqueLeftovers(Prefix)) LogAdd("Delete file \"" + Left + "\"", mlDebug);
  return CallWithRetry([&] { return os::CreateUniqueFile(Prefix); },
                       [&](const os::TOsStatus& Failure) { return IOErrorRetry(ReportedName, Failure); });
}

// Writes Source beside Target, on the device, before it takes Target's name in
// one rename: a crash at any moment leaves the old or the new file whole.
// Returns false after the user ignored a failure; Target is then untouched.
bool ReplaceFile(const std::string& Source, const std::string& Target) {
  // A symbolic link stays a link: the file it leads to is replaced, in that
  // file's folder; a link that leads nowhere yet gets its file made there.
  const os::TOsResult<std::string> Linked = os::LinkTarget(Target);
  const std::string& Final = Linked ? Linked.Value() : Target;
  // Only a file is replaced. The name may have turned into something else
  // since the open; the null device then drops the text, as it would have.
  const os::TNodeKind Kind = KindOfName(Final);
  if (Kind == os::nkNullDevice) return true;
  if (!AcceptFileKind(Final, Kind)) return false;
  const os::TOsResult<std::string> Made = CreateCopy(CopyPrefix(FolderOf(Final), "", Final, ".~new."), Final);
  const std::string& Staging = Made.Value();
  bool Done = Made && CopyFileEx(Source, Staging, false);
  // The target's permissions (a private file stays private), made writable as
  // CopyFileEx would; where they cannot be had the copy keeps the source's.
  const os::TOsResult<int> Permissions = os::FilePermissions(Final);
  if (Done && Permissions && os::SetFilePermissions(Staging, Permissions.Value()))
    static_cast<void>(os::MakeWritable(Staging));
  Done = Done && CallWithRetry([&] { return os::SyncPath(Staging); },
                               [&](const os::TOsStatus& Failure) { return IOErrorRetry(Staging, Failure); });
  Done = Done && CallWithRetry([&] { return os::RenameFile(Staging, Final); },
                               [&](const os::TOsStatus& Failure) {
                                 return ErrorRetry(ErrorCodeToStr(Failure) + "\n" + Staging + "\n" + Final);
                               });
  if (!Done) {
    if (Made) static_cast<void>(os::DeleteFile(Staging));
    return false;
  }
  // Makes the rename itself durable; file systems that cannot sync a folder need nothing more.
  static_cast<void>(os::SyncPath(FolderOf(Final)));
  return true;
}

const char* NoFileText(os::TNodeKind Kind) {
  switch (Kind) {
    case os::nkDirectory:
      return "%1 is a folder, not a file.";
    case os::nkFifo:
      return "%1 is a named pipe (FIFO), not a file.";
    case os::nkSocket:
      return "%1 is a socket, not a file.";
    case os::nkDevice:
      return "%1 is a device, not a file.";
    default:
      return nullptr;
  }
}

}  // namespace

bool IsFileKind(os::TNodeKind Kind) { return NoFileText(Kind) == nullptr; }

bool AcceptFileKind(const std::string& Name, os::TNodeKind Kind) {
  if (IsFileKind(Kind)) return true;
  ErrorMessage(NoFileText(Kind), {Name});
  return false;
}

std::string CharsetMark(std::uint8_t Charset) {
  if (Charset >= kMarks.size()) return std::string();
  return std::string(reinterpret_cast<const char*>(kMarks[Charset].Bytes), kMarks[Charset].Length);
}

const std::string& FileModeStr(TFileMode Mode) {
  static const std::array<std::string, 4> Names = {"Read Only", "Rewrite", "Append", "Read And Write"};
  return Names[Mode <= fmReadAndWrite ? Mode : fmReadOnly];
}

TFile::TFile() = default;

TFile::~TFile() {
  if (!Opened()) return;
  Warning("Forcing close of file %1.", {FileName});
  Close(true, true);
}

bool TFile::Opened() const { return Handle >= 0; }

bool TFile::Protected() const { return Protection && !NullDevice && (Mode == fmRewrite || Mode == fmReadAndWrite); }

void TFile::ResetWindow() {
  std::vector<std::uint8_t>().swap(Buffer);
  Dirty = false;
  BufStart = kNoWindow;
  BufEnd = 0;
  BufSize = kWindowSize;
}

bool TFile::Open(const std::string& Name, TFileMode NewMode, std::uint32_t Flags) {
  if (Opened()) {
    Warning("Forcing close file %1.", {FileName});
    Close(true, false);
  }
  FileName = Name;
  Pos = 0;
  Mode = NewMode;
  WriteFailed = false;
  NullDevice = false;
  LastStatus = os::TOsStatus();
  ResetWindow();
  OpenFlags = (Flags & ~FILE_FLAG_OVERLAPPED) | FILE_ATTRIBUTE_NORMAL;

  if (Protected()) {
    if (!PrepareCopy(Name)) return false;
  } else {
    TempFileName = ExpandName ? ExpandDir(Name) : Name;
    // Looked at before the open as well, since opening a device may act on it.
    if (!(OpenFlags & FILE_FLAG_REGULAR_ONLY) && !KindAccepted(KindOfName(TempFileName))) return false;
  }
  LogAdd("Opening for " + FileModeStr(Mode) + " " + TempFileName, mlDebug);

  for (;;) {
    const bool CreateNew = Mode != fmReadOnly && !os::FileExists(TempFileName);
    const os::TOsResult<int> Opened = os::OpenFile(TempFileName, AccessOf(Mode), CreateNew, OpenFlags);
    Created = CreateNew && Opened;
    if (Opened) {
      Handle = Opened.Value();
      break;
    }
    LastStatus = Opened;
    // tmpfs before Linux 6.6 and some FUSE file systems refuse O_DIRECT this way.
    const bool Retry = Opened.Error() == EINVAL && (OpenFlags & FILE_FLAG_NO_BUFFERING)
                           ? IOErrorMessageRetry(TempFileName, ErrorCodeToStr(Opened) +
                                                                   ": the file system does not support "
                                                                   "unbuffered access")
                           : IOErrorRetry(TempFileName, Opened);
    if (!Retry) return false;
  }

  if (!((OpenFlags & FILE_FLAG_REGULAR_ONLY) ? IsRegularStorageFile() : IsUsableFile())) return false;
  FileSize = std::max<std::int64_t>(GetFileSize64(Handle), 0);
  PrefixSize = 0;
  const bool NoPrefix = OpenFlags & FILE_FLAG_NO_PREFIX;
  switch (Mode) {
    case fmRewrite:
      // The mark then lies before Pos with PrefixSize 0: positions count from the file's first byte.
      // An empty file is not truncated: on ext4 that would make its close write back every dirty page.
      if (FileSize > 0) Truncate();
      if (!NoPrefix) WritePrefix();
      break;
    case fmAppend:
      if (FileSize > 0)
        SeekEnd();
      else if (!NoPrefix)
        WritePrefix();
      break;
    default:
      if (!NoPrefix && !(OpenFlags & FILE_FLAG_NO_BUFFERING)) DetectPrefix();
  }
  return true;
}

// The copy a protected rewrite works on, new and this object's alone. A
// target that is the null device is opened itself, as it keeps nothing.
bool TFile::PrepareCopy(const std::string& Name) {
  InitializeFiles();
  const std::string Target = ExpandDir(Name);
  TempFileName = Target;
  const os::TNodeKind Kind = KindOfName(Target);
  NullDevice = Kind == os::nkNullDevice;
  if (NullDevice) return true;
  if (!KindAccepted(Kind)) return false;
  const os::TOsResult<std::string> Copy = CreateCopy(CopyPrefix(AppTempDir, "~", Name, "."), AppTempDir);
  if (!Copy) {
    LastStatus = Copy;
    return false;
  }
  TempFileName = Copy.Value();
  // The edit starts from the current content; without it the commit would replace the target with a fresh file.
  if (Mode != fmReadAndWrite || Kind != os::nkRegular || CopyFileEx(Target, TempFileName, false)) return true;
  static_cast<void>(os::DeleteFile(TempFileName));
  return false;
}

// A name or handle of Kind that is no file is reported and refused.
bool TFile::KindAccepted(os::TNodeKind Kind) {
  if (AcceptFileKind(TempFileName, Kind)) return true;
  LastStatus = os::TOsError{Kind == os::nkDirectory ? EISDIR : EINVAL, "fstat"};
  return false;
}

// Checked on the handle as well, so a name swapped for a FIFO or device after
// the look at the name cannot slip through.
bool TFile::IsUsableFile() {
  const os::TOsResult<os::TNodeKind> Kind = os::HandleKind(Handle);
  NullDevice = Kind && Kind.Value() == os::nkNullDevice;
  if (!Kind || KindAccepted(Kind.Value())) return true;
  static_cast<void>(os::CloseFile(Handle));
  Handle = -1;
  return false;
}

// Checked on the handle, so a name swapped for a device or FIFO after any
// earlier look at it cannot slip through.
bool TFile::IsRegularStorageFile() {
  const os::TOsResult<os::TFileFacts> Facts = os::HandleFacts(Handle);
  if (Facts && Facts.Value().Kind == os::fkRegular && !Facts.Value().Pseudo) return true;
  // What the handle holds is no file to measure: the answer of fstat is what refuses it.
  LastStatus = Facts ? os::TOsStatus(os::TOsError{EINVAL, "fstat"}) : os::TOsStatus(Facts);
  static_cast<void>(os::CloseFile(Handle));
  Handle = -1;
  ErrorMessage("%1 is not a regular file on a storage device.", {TempFileName});
  return false;
}

void TFile::DetectPrefix() {
  std::uint8_t Head[4] = {' ', ' ', ' ', ' '};
  Charset = DefaultCharset;
  if (FileSize > 0) BlockRead(Head, static_cast<std::uint32_t>(std::min<std::int64_t>(4, FileSize)));
  for (std::uint8_t c = 1; c < kMarks.size(); ++c) {
    if (std::memcmp(Head, kMarks[c].Bytes, kMarks[c].Length) != 0) continue;
    Charset = c;
    PrefixSize = kMarks[c].Length;
    FileSize -= PrefixSize;
    break;
  }
  SeekBegin();
}

bool TFile::Close(bool ChangeDate, bool Forced) {
  if (!Opened()) {
    Warning("Cannot again close file %1.", {TempFileName});
    return false;
  }
  LogAdd("Closing " + TempFileName, mlDebug);
  FlushBuffer();
  ResetWindow();
  // Only the last-write time changes; a file system that refuses keeps the old one.
  if (ChangeDate && Mode != fmReadOnly && !NullDevice) static_cast<void>(os::TouchFile(Handle));
  const os::TOsStatus Closed = os::CloseFile(Handle);
  Handle = -1;
  // Linux releases the descriptor even when close fails, so there is nothing to
  // repeat: the failure (a write the device refused late) is reported once.
  if (!Closed) ReportIOError(TempFileName, Closed);
  if (!Protected() || Forced) return bool(Closed);
  // An incomplete copy never replaces the target; it stays for inspection until the next protected open.
  if (!Closed || WriteFailed) return false;
  return Commit();
}

bool TFile::Commit() {
  const std::string Target = ExpandDir(FileName);
  bool Done = false;
  if (!os::DirectoryExists(FolderOf(Target)))
    ReportIOError(FileName, ENOENT);
  else
    Done = ReplaceFile(TempFileName, Target);
  DeleteFileEx(TempFileName);
  return Done;
}

// Transfers name their position (pread/pwrite), so a seek only checks and
// records it: one system call per block, as the benchmark needs.
bool TFile::Seek(std::int64_t Position) {
  for (;;) {
    if (Position + PrefixSize >= 0) {
      Pos = Position;
      return true;
    }
    if (!IOErrorRetry(TempFileName, EINVAL)) return false;
  }
}

bool TFile::SeekBegin() { return Seek(0); }

bool TFile::SeekEnd() { return Seek(FileSize); }

bool TFile::BlockRead(void* Data, std::uint32_t Count) { return BlockTransfer(Data, Count, false); }

bool TFile::BlockWrite(const void* Data, std::uint32_t Count) {
  return BlockTransfer(const_cast<void*>(Data), Count, true);
}

// The benchmark's per-block path: the transfer and the counters, and a log
// line only when the log takes debug lines.
bool TFile::BlockTransfer(void* Data, std::uint32_t Count, bool Writing) {
  for (;;) {
    const std::int64_t At = Pos + PrefixSize;
    const os::TOsResult<std::int64_t> Moved =
        Writing ? os::WriteFileAt(Handle, Data, Count, At) : os::ReadFileAt(Handle, Data, Count, At);
    if (Moved) {
      const std::int64_t Done = Moved.Value();
      if (Writing)
        CountTransfer(WriteCount, WriteBytes, Done);
      else
        CountTransfer(ReadCount, ReadBytes, Done);
      Pos += Done;
      const char* Verb = Writing ? "Writing " : "Reading ";
      const char* Preposition = Writing ? " to " : " from ";
      if (Done == Count) {
        if (LogLevelEnabled(mlDebug))
          LogAdd(Verb + FormatByteSize(Count, nsPlain) + Preposition + TempFileName, mlDebug);
        return true;
      }
      // A short write means a full device; a short read the end of the file.
      Warning(std::string(Verb) + "only " + FormatByteSize(Done, nsPlain) + "/" + FormatByteSize(Count, nsPlain) +
              Preposition + TempFileName);
      WriteFailed = WriteFailed || Writing;
      LastStatus = Writing ? os::TOsStatus(os::TOsError{ENOSPC, "pwrite"}) : os::TOsStatus();
      return Writing;
    }
    if (!IOErrorRetry(TempFileName, Moved)) {
      WriteFailed = WriteFailed || Writing;
      LastStatus = Moved;
      return false;
    }
  }
}

bool TFile::LoadWindow() {
  if (Pos >= BufStart && Pos <= BufEnd) return true;
  if (!FlushBuffer()) return false;
  Buffer.resize(static_cast<std::size_t>(BufSize));
  const std::int64_t Wanted = Pos;
  BufStart = Pos / BufSize * BufSize;
  BufEnd = std::min(BufStart + BufSize, FileSize) - 1;
  const bool Loaded = Seek(BufStart) && BlockRead(Buffer.data(), static_cast<std::uint32_t>(BufEnd - BufStart + 1));
  Pos = Wanted;
  if (!Loaded) {
    BufStart = kNoWindow;
    BufEnd = 0;
  }
  return Loaded;
}

bool TFile::FlushBuffer() {
  if (!Dirty) return true;
  const std::int64_t Kept = Pos;
  const std::int64_t Length = std::min(BufEnd, FileSize - 1) - BufStart + 1;
  const bool Written = Length <= 0 || (Seek(BufStart) && BlockWrite(Buffer.data(), static_cast<std::uint32_t>(Length)));
  // The window's writes must not move the caller's position.
  Pos = Kept;
  if (Written)
    Dirty = false;
  else
    WriteFailed = true;
  return Written;
}

bool TFile::ReadRawLine(std::string& Line) {
  Line.clear();
  if (Eof()) return false;
  Line.reserve(256);
  // UTF-16: the low byte of a code unit at an even position, waiting for its high byte.
  int Low = -1;
  bool Loaded = true;
  while (Pos < FileSize && (Loaded = LoadWindow())) {
    const std::uint8_t* Data = Buffer.data() + (Pos - BufStart);
    const std::int64_t Count = BufEnd - Pos + 1;
    if (Charset == csUtf16LE) {
      for (std::int64_t i = 0; i < Count; ++i) {
        const std::uint8_t Byte = Data[i];
        if ((Pos++ & 1) == 0) {
          Low = Byte;
        } else if (Low < 0) {
          Line += static_cast<char>(Byte);
        } else {
          if (Byte == 0 && Low == '\n') return true;
          if (Byte != 0 || Low != '\r') {
            Line += static_cast<char>(Low);
            Line += static_cast<char>(Byte);
          }
          Low = -1;
        }
      }
      continue;
    }
    const auto* LineFeed = static_cast<const std::uint8_t*>(std::memchr(Data, '\n', static_cast<std::size_t>(Count)));
    const std::uint8_t* End = LineFeed ? LineFeed : Data + Count;
    for (const std::uint8_t* From = Data; From < End;) {
      const auto* Return = static_cast<const std::uint8_t*>(std::memchr(From, '\r', std::size_t(End - From)));
      const std::uint8_t* Stop = Return ? Return : End;
      Line.append(reinterpret_cast<const char*>(From), std::size_t(Stop - From));
      From = Return ? Return + 1 : End;
    }
    Pos += (End - Data) + (LineFeed ? 1 : 0);
    if (LineFeed) return true;
  }
  if (Low >= 0) Line += static_cast<char>(Low);
  // A window that cannot be loaded ends the reading, so a caller's loop ends too.
  return Loaded || !Line.empty();
}

bool TFile::Readln(std::string& Line) {
  const bool Result = ReadRawLine(Line);
  switch (Charset) {
    case csAnsi:
      break;
    case csUtf8:
      Line = os::Utf8ToAnsi(Line);
      break;
    case csUtf16LE: {
      std::u16string Units = os::Utf16FromLittleEndian(Line);
      // A lone last byte is half a unit: show that something was there.
      if (Line.size() % 2) Units += u'\xFFFD';
      Line = os::Utf16ToAnsi(Units);
      break;
    }
    default:
      Line.clear();
      if (Result) Warning(kUnsupportedCharset, {FileName});
  }
  return Result;
}

void TFile::Write(const void* Data, std::uint32_t Count) {
  const auto* Bytes = static_cast<const std::uint8_t*>(Data);
  while (Count > 0) {
    // Writing extends the valid bytes of the window, which may not get a gap.
    if (Pos < BufStart || Pos > BufEnd + 1 || Pos >= BufStart + BufSize) {
      if (!FlushBuffer()) return;
      Buffer.resize(static_cast<std::size_t>(BufSize));
      BufStart = Pos;
      BufEnd = Pos - 1;
    }
    const auto Part = static_cast<std::uint32_t>(std::min<std::int64_t>(Count, BufStart + BufSize - Pos));
    std::memcpy(Buffer.data() + (Pos - BufStart), Bytes, Part);
    Dirty = true;
    Pos += Part;
    BufEnd = std::max(BufEnd, Pos - 1);
    FileSize = std::max(FileSize, Pos);
    Bytes += Part;
    Count -= Part;
  }
}

void TFile::WriteRaw(const std::string& Text) { Write(Text.data(), static_cast<std::uint32_t>(Text.size())); }

void TFile::WriteText(const std::string& Text) {
  if (Text.empty()) return;
  switch (Charset) {
    case csAnsi:
      WriteRaw(Text);
      break;
    case csUtf8:
      WriteRaw(os::AnsiToUtf8(Text));
      break;
    case csUtf16LE:
      WriteRaw(os::Utf16ToLittleEndian(os::AnsiToUtf16(Text)));
      break;
    default:
      Warning(kUnsupportedCharset, {FileName});
  }
}

void TFile::WritePrefix() {
  const std::string Mark = CharsetMark(Charset);
  if (!Mark.empty()) BlockWrite(Mark.data(), static_cast<std::uint32_t>(Mark.size()));
}

// Repeats a call on the handle while it fails and the user chooses Retry. A
// failure for good is recorded, and a protected rewrite then commits nothing.
template <typename TCall>
bool TFile::CallWriting(TCall Call) {
  const os::TOsStatus Result =
      CallWithRetry(Call, [this](const os::TOsStatus& Failure) { return IOErrorRetry(TempFileName, Failure); });
  if (Result) return true;
  WriteFailed = true;
  LastStatus = Result;
  return false;
}

bool TFile::Truncate() {
  if (!FlushBuffer() || !CallWriting([&] { return os::TruncateFile(Handle, Pos + PrefixSize); })) return false;
  FileSize = Pos;
  return true;
}

bool TFile::Flush() {
  return FlushBuffer() && CallWriting([&] { return os::FlushFile(Handle); });
}

bool TFile::Eof() const { return Pos >= FileSize; }
