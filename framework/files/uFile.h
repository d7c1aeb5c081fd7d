// The framework's one way to a file on disk: open modes with the system's
// flags word, protected rewrite, byte-order marks, a 128 KiB window for lines
// and small writes, direct block transfers, I/O counters and Retry/Ignore.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum TFileMode : std::uint8_t { fmReadOnly, fmRewrite, fmAppend, fmReadAndWrite };

// "Read Only", "Rewrite", "Append", "Read And Write".
const std::string& FileModeStr(TFileMode Mode);

// The flags word of Open: bits that choose how the file is opened and cached.
constexpr std::uint32_t FILE_FLAG_NO_PREFIX = 0x00000008;  // no byte-order mark written, read or detected
// Only a regular file of a storage file system opens: a FIFO or device never
// holds the open, and the check is made on the opened file itself.
constexpr std::uint32_t FILE_FLAG_REGULAR_ONLY = 0x00000010;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr std::uint32_t FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr std::uint32_t FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
constexpr std::uint32_t FILE_FLAG_RANDOM_ACCESS = 0x10000000;
constexpr std::uint32_t FILE_FLAG_NO_BUFFERING = 0x20000000;  // bypass the page cache (O_DIRECT)
constexpr std::uint32_t FILE_FLAG_OVERLAPPED = 0x40000000;
constexpr std::uint32_t FILE_FLAG_WRITE_THROUGH = 0x80000000;  // each write reaches the device (O_DSYNC)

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

  // 0 = the locale's codeset, 1 = UTF-8, 3 = UTF-16LE; see the table of marks in uFile.cpp.
  std::uint8_t Charset = 1;
  // Rewrites go to a copy in AppTempDir that replaces the target only at Close.
  bool Protection = true;
  // Taken when a read finds no byte-order mark.
  std::uint8_t DefaultCharset = 0;
  // Open takes the name through ExpandDir; a caller that resolved it already
  // switches this off, so the name is used exactly as it stands.
  bool ExpandName = true;

  bool Opened() const;
  // False when the user declined to retry.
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
  // The next line without CR and LF (the UTF-16 units of them for charset 3); false at the end.
  bool ReadRawLine(std::string& Line);
  // ReadRawLine converted from Charset (0, 1 or 3) to the locale's codeset.
  bool Readln(std::string& Line);
  void Write(const void* Buffer, std::uint32_t Count);
  void WriteRaw(const std::string& Text);
  // Text in the locale's codeset, written in Charset (0, 1 or 3).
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
  // The code of the last failure (ENOSPC for a short write, 0 for a read that
  // met the end of the file early or for no failure).
  int GetLastError() const { return LastErrorCode; }

 private:
  bool Protected() const;
  bool IsRegularStorageFile();
  void ResetWindow();
  bool LoadWindow();
  bool FlushBuffer();
  void DetectPrefix();
  bool BlockTransfer(void* Data, std::uint32_t Count, bool Writing);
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
  // A write, flush or truncation of this file failed and the user went on: nothing to commit.
  bool WriteFailed = false;
  int LastErrorCode = 0;
  bool Created = false;
};
