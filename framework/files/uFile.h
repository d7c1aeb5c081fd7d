// The framework's one way to a file on disk: open modes with the system's
// flags word, protected rewrite, byte-order marks, a 128 KiB window for lines
// and small writes, direct block transfers, I/O counters and Retry/Ignore.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/uOsFile.h"

enum TFileMode : std::uint8_t { fmReadOnly, fmRewrite, fmAppend, fmReadAndWrite };

// "Read Only", "Rewrite", "Append", "Read And Write".
const std::string& FileModeStr(TFileMode Mode);

// The flags word of Open; the bits and what each does are the platform's (uOsFile.h).
using os::FILE_ATTRIBUTE_NORMAL;
using os::FILE_ATTRIBUTE_TEMPORARY;
using os::FILE_FLAG_NO_BUFFERING;
using os::FILE_FLAG_NO_PREFIX;
using os::FILE_FLAG_OVERLAPPED;
using os::FILE_FLAG_RANDOM_ACCESS;
using os::FILE_FLAG_REGULAR_ONLY;
using os::FILE_FLAG_SEQUENTIAL_SCAN;
using os::FILE_FLAG_WRITE_THROUGH;

// The charsets that TFile reads and writes as text. The byte-order marks of
// others are detected (see the table of marks in uFile.cpp), but not converted.
constexpr std::uint8_t csAnsi = 0;  // the locale's codeset, without a mark
constexpr std::uint8_t csUtf8 = 1;
constexpr std::uint8_t csUtf16LE = 3;
// The byte-order mark of a charset of the table; empty for csAnsi and numbers beyond it.
std::string CharsetMark(std::uint8_t Charset);

// What may be read or written as a file: a regular file, a new name, or the
// null device (it reads as empty and drops what is written).
bool IsFileKind(os::TNodeKind Kind);
// IsFileKind; otherwise Name is reported as the folder, FIFO, socket or device it is.
bool AcceptFileKind(const std::string& Name, os::TNodeKind Kind);

// Process-wide counters of successful system reads and writes, updated without locking.
extern std::uint32_t ReadCount;
extern std::int64_t ReadBytes;
extern std::uint32_t WriteCount;
extern std::int64_t WriteBytes;

class TFile {
 public:
  TFile();
  ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // csAnsi, csUtf8 or csUtf16LE; any other number of the table of marks is refused.
  std::uint8_t Charset = csUtf8;
  // Rewrites go to a copy in AppTempDir, made for this object alone, that
  // replaces the target only at Close. A target that is the null device (or a
  // link to it) is written directly: it keeps nothing to protect.
  bool Protection = true;
  // Taken when a read finds no byte-order mark.
  std::uint8_t DefaultCharset = csAnsi;
  // Open takes the name through ExpandDir; a caller that resolved it already
  // switches this off, so the name is used exactly as it stands.
  bool ExpandName = true;

  bool Opened() const;
  // False when the user declined to retry, or the name is no file (a folder,
  // FIFO, socket or device, reported as such; nothing waits on it).
  bool Open(const std::string& FileName, TFileMode Mode, std::uint32_t Flags);
  // Commits a protected rewrite unless Forced: the target is replaced in one
  // step, so it is always the old or the new file, whole. False when the close
  // failed, or a protected rewrite was not committed because a write had failed.
  bool Close(bool ChangeDate = true, bool Forced = false);
  // Position counted from the end of the byte-order mark.
  bool Seek(std::int64_t Position);
  bool SeekBegin();
  bool SeekEnd();
  // Direct transfers at the system position, without a copy.
  bool BlockRead(void* Buffer, std::uint32_t Count);
  bool BlockWrite(const void* Buffer, std::uint32_t Count);
  // The next line without CR and LF (the UTF-16 units of them for csUtf16LE); false at the end.
  bool ReadRawLine(std::string& Line);
  // ReadRawLine converted from Charset to the locale's codeset.
  bool Readln(std::string& Line);
  void Write(const void* Buffer, std::uint32_t Count);
  void WriteRaw(const std::string& Text);
  // Text in the locale's codeset, written in Charset.
  void WriteText(const std::string& Text);
  void WritePrefix();
  // Writes the window, then ends the file at the system position; FileSize = Pos.
  bool Truncate();
  bool Flush();
  bool Eof() const;

  const std::string& GetFileName() const { return FileName; }
  const std::string& GetTempFileName() const { return TempFileName; }
  TFileMode GetMode() const { return Mode; }
  std::int64_t GetPrefixSize() const { return PrefixSize; }
  std::int64_t GetPos() const { return Pos; }
  std::int64_t GetFileSize() const { return FileSize; }
  int GetHandle() const { return Handle; }
  // The last Open made the file: the name was free.
  bool GetCreated() const { return Created; }
  // The last failure since Open, with the call that failed (ENOSPC of pwrite
  // for a short write); a success for none, or for a read that met the end of
  // the file early.
  const os::TOsStatus& GetLastStatus() const { return LastStatus; }

 private:
  bool Protected() const;
  bool PrepareCopy(const std::string& Name);
  bool KindAccepted(os::TNodeKind Kind);
  bool IsRegularStorageFile();
  bool IsUsableFile();
  void ResetWindow();
  bool LoadWindow();
  bool FlushBuffer();
  void DetectPrefix();
  bool BlockTransfer(void* Data, std::uint32_t Count, bool Writing);
  template <typename TCall>
  bool CallWriting(TCall Call);
  bool Commit();

  int Handle = -1;
  std::string FileName;
  std::string TempFileName;
  TFileMode Mode = fmReadOnly;
  std::vector<std::uint8_t> Buffer;
  bool Dirty = false;
  // The window holds the valid bytes BufStart .. BufEnd; none while BufStart is INT64_MAX.
  std::int64_t BufStart = INT64_MAX;
  std::int64_t BufEnd = 0;
  std::int64_t BufSize = 131072;
  std::int64_t PrefixSize = 0;
  std::int64_t Pos = 0;
  std::int64_t FileSize = 0;
  std::uint32_t OpenFlags = 0;
  // The file is the null device: a protected rewrite writes it directly and
  // commits nothing, and no close stamps its time.
  bool NullDevice = false;
  // A write, flush or truncation of this file failed and the user went on: nothing to commit.
  bool WriteFailed = false;
  os::TOsStatus LastStatus;
  bool Created = false;
};
