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

// The flags word of Open (the values of the system this format came from).
constexpr std::uint32_t FILE_FLAG_NO_PREFIX = 0x00000008;  // no byte-order mark written, read or detected
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr std::uint32_t FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr std::uint32_t FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
constexpr std::uint32_t FILE_FLAG_RANDOM_ACCESS = 0x10000000;
constexpr std::uint32_t FILE_FLAG_NO_BUFFERING = 0x20000000;  // bypass the page cache (O_DIRECT)
constexpr std::uint32_t FILE_FLAG_OVERLAPPED = 0x40000000;
constexpr std::uint32_t FILE_FLAG_WRITE_THROUGH = 0x80000000;  // each write reaches the device (O_DSYNC)

// Process-wide counters of successful system reads and writes.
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

  std::uint8_t Charset = 1;
  bool Protection = true;
  std::uint8_t DefaultCharset = 0;

  bool Opened() const;
  // False when the user declined to retry.
  bool Open(const std::string& FileName, TFileMode Mode, std::uint32_t Flags);
  bool Close(bool ChangeDate = true, bool Forced = false);
  // Position counted from the end of the byte-order mark.
  bool Seek(std::int64_t Position);
  bool SeekBegin();
  bool SeekEnd();
  // Direct transfers at the system position, without a copy.
  bool BlockRead(void* Buffer, std::uint32_t Count);
  bool BlockWrite(const void* Buffer, std::uint32_t Count);
  bool ReadRawLine(std::string& Line);
  bool Readln(std::string& Line);
  void Write(const void* Buffer, std::uint32_t Count);
  void WriteRaw(const std::string& Text);
  void WriteText(const std::string& Text);
  void WritePrefix();
  bool Truncate();
  bool Flush();
  bool Eof() const;

  const std::string& GetFileName() const { return FileName; }
  const std::string& GetTempFileName() const { return TempFileName; }
  TFileMode GetMode() const { return Mode; }
  std::int64_t GetPrefixSize() const { return PrefixSize; }
  std::int64_t GetPos() const { return Pos; }
  std::int64_t GetFileSize() const { return FileSize; }

 private:
  int Handle = -1;
  std::string FileName;
  std::string TempFileName;
  TFileMode Mode = fmReadOnly;
  std::vector<std::uint8_t> Buffer;
  bool Dirty = false;
  std::int64_t BufStart = INT64_MAX;
  std::int64_t BufEnd = 0;
  std::int64_t BufSize = 131072;
  std::int64_t PrefixSize = 0;
  std::int64_t Pos = 0;
  std::int64_t FileSize = 0;
  std::uint32_t OpenFlags = 0;
};
