/*
 * Gathers facts about the processor, load, memory, operating system and heap from /proc and /etc
 * text, CPUID, uname, sysinfo and mallinfo2. The text parsers share ForEachPair, which splits each
 * line at its first separator and hands trimmed key and value views to a lambda; numbers go
 * through ToInt. Each parser takes text rather than a file name. MemoryStatus and SystemVersion
 * fetch that text through ReadSystemText, and fall back to a system call or a second file when the
 * first source gives nothing.
 */
#include "platform/uOsSysInfo.h"

#include <cpuid.h>
#include <malloc.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

namespace os {

namespace {

// Gives an empty view when the text is only blanks, else the span from the first to the last
// non-blank; '\r' is included so CRLF lines trim cleanly.
std::string_view Trim(std::string_view Text) {
  const std::size_t First = Text.find_first_not_of(" \t\r");
  if (First == std::string_view::npos) return {};
  return Text.substr(First, Text.find_last_not_of(" \t\r") - First + 1);
}

// Calls Each(key, value) for every "key<Separator>value" line, both trimmed.
template <typename TEach>
void ForEachPair(const std::string& Text, char Separator, TEach Each) {
  std::istringstream Lines(Text);
  std::string Line;
  while (std::getline(Lines, Line)) {
    // Only the first separator splits, so a value may contain it: "a=b=c" gives key a and value
    // b=c. Lines without any separator are skipped.
    const std::size_t At = Line.find(Separator);
    if (At == std::string::npos) continue;
    Each(Trim(std::string_view(Line).substr(0, At)), Trim(std::string_view(Line).substr(At + 1)));
  }
}

// A decimal number; Fallback when the text is not one.
std::int64_t ToInt(std::string_view Text, std::int64_t Fallback) {
  const std::string Copy(Text);
  char* End = nullptr;
  // strtoll skips leading blanks and stops at the first non-digit, so "16318128 kB" gives
  // 16318128; only text with no number at all yields Fallback.
  const long long Value = std::strtoll(Copy.c_str(), &End, 10);
  return End == Copy.c_str() ? Fallback : Value;
}

std::string Registers(std::initializer_list<unsigned> Words) {
  std::string Text;
  // Copies each register's four bytes in memory order, which on x86 is the order of the characters
  // in CPUID's text answers.
  for (unsigned Word : Words) Text.append(reinterpret_cast<const char*>(&Word), 4);
  return Text;
}

std::string BrandString() {
  unsigned A, B, C, D;
  // Leaf 0x80000000 reports the highest extended leaf in A; the three brand leaves need it to
  // reach 0x80000004.
  if (__get_cpuid(0x80000000, &A, &B, &C, &D) == 0 || A < 0x80000004) return {};
  std::string Brand;
  for (unsigned Leaf = 0x80000002; Leaf <= 0x80000004; ++Leaf) {
    __get_cpuid(Leaf, &A, &B, &C, &D);
    Brand += Registers({A, B, C, D});
  }
  // The 48 bytes are padded with NUL; cutting at the first NUL and then trimming leaves only the
  // name.
  Brand.resize(std::strlen(Brand.c_str()));
  return std::string(Trim(Brand));
}

std::string Unquoted(std::string_view Value) {
  // Matching quotes at both ends are removed. Then each backslash is dropped and the character
  // after it kept as is, while a backslash at the very end stays.
  if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') && Value.back() == Value.front())
    Value = Value.substr(1, Value.size() - 2);
  std::string Text;
  for (std::size_t i = 0; i < Value.size(); ++i) {
    if (Value[i] == '\\' && i + 1 < Value.size()) ++i;
    Text += Value[i];
  }
  return Text;
}

}  // namespace

// Copies the stream buffer until end of file; a file that cannot be opened leaves the string
// empty.
std::string ReadSystemText(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

TCpuSignature DecodeSignature(std::uint32_t Signature) {
  const int BaseFamily = int(Signature >> 8 & 0xF);
  const int BaseModel = int(Signature >> 4 & 0xF);
  TCpuSignature Result;
  Result.Stepping = int(Signature & 0xF);
  // For 0x000906EA: stepping 0xA = 10, base model 0xE, base family 6 and extended model 9, so
  // Model = 14 + (9 << 4) = 158 and Family stays 6.
  Result.Family = BaseFamily == 15 ? BaseFamily + int(Signature >> 20 & 0xFF) : BaseFamily;
  Result.Model = BaseFamily == 6 || BaseFamily == 15 ? BaseModel + (int(Signature >> 16 & 0xF) << 4) : BaseModel;
  return Result;
}

TCpuId ReadCpuId() {
  TCpuId Id;
  unsigned A, B, C, D;
  if (__get_cpuid(0, &A, &B, &C, &D) == 0) return Id;
  Id.Available = true;
  // Leaf 0 returns the vendor text across EBX, EDX and ECX in that order, and in A the highest
  // basic leaf, which is checked before leaf 1 is asked.
  Id.Vendor = Registers({B, D, C});
  if (A >= 1 && __get_cpuid(1, &A, &B, &C, &D) != 0) {
    Id.Signature = A;
    // A reported 0 still counts as one processor.
    Id.LogicalProcessors = std::max(1, int(B >> 16 & 0xFF));
  }
  Id.Brand = BrandString();
  return Id;
}

TCpuInfo ParseCpuInfo(const std::string& Text) {
  TCpuInfo Info;
  std::set<std::string> Packages;
  std::string Package;
  // Only the first processor's entries describe the model; every entry counts.
  ForEachPair(Text, ':', [&](std::string_view Key, std::string_view Value) {
    // Taken before a processor line raises the count. Entries before the first processor line and
    // within its block see 0 or 1 and are read; later blocks only feed the counts.
    const bool First = Info.Processors <= 1;
    if (Key == "processor") {
      ++Info.Processors;
      Package.clear();
    } else if (Key == "physical id") {
      Package = Value;
    } else if (Key == "cpu cores" && Packages.insert(Package).second) {
      Info.Cores += int(ToInt(Value, 0));
    } else if (!First) {
      return;
    } else if (Key == "vendor_id") {
      Info.Vendor = Value;
    } else if (Key == "model name") {
      Info.ModelName = Value;
    } else if (Key == "cpu family") {
      Info.Family = int(ToInt(Value, -1));
    } else if (Key == "model") {
      Info.Model = int(ToInt(Value, -1));
    } else if (Key == "stepping") {
      Info.Stepping = int(ToInt(Value, -1));
    } else if (Key == "cpu MHz") {
      // "cpu MHz : 2400.000" becomes 2400000 kHz.
      Info.KHz = std::llround(std::strtod(std::string(Value).c_str(), nullptr) * 1000);
    }
  });
  return Info;
}

TCpuTimes ParseProcStat(const std::string& Text) {
  TCpuTimes Times;
  std::istringstream Lines(Text);
  std::string Line;
  while (std::getline(Lines, Line)) {
    std::istringstream Fields(Line);
    std::string Name;
    Fields >> Name;
    // Only the aggregate line counts; per-processor lines (cpu0, cpu1) have other names and are
    // skipped.
    if (Name != "cpu") continue;
    // user nice system idle iowait irq softirq steal (guest, guest_nice are inside user and nice)
    std::vector<std::uint64_t> Columns;
    std::uint64_t Value;
    while (Columns.size() < 8 && Fields >> Value) Columns.push_back(Value);
    // Fewer than four columns leaves Times invalid. At most eight are read, so guest time, already
    // inside user and nice, is not counted twice.
    if (Columns.size() < 4) return Times;
    for (std::uint64_t Column : Columns) Times.Total += Column;
    // Idle plus iowait: "cpu 100 0 50 800 50" gives Total 1000 and Idle 850.
    Times.Idle = Columns[3] + (Columns.size() > 4 ? Columns[4] : 0);
    Times.Valid = true;
    return Times;
  }
  return Times;
}

int UsageBetween(const TCpuTimes& Earlier, const TCpuTimes& Later) {
  // Total must grow and Idle must not shrink between the samples, so a reset counter or a repeated
  // sample returns -1 instead of dividing by zero.
  if (!Earlier.Valid || !Later.Valid || Later.Total <= Earlier.Total || Later.Idle < Earlier.Idle) return -1;
  const std::uint64_t Total = Later.Total - Earlier.Total;
  const std::uint64_t Idle = std::min(Later.Idle - Earlier.Idle, Total);
  // Rounded to the nearest hundredth of a percent: Total 400 and Idle 100 give (1000000 + 200) /
  // 400 = 2500 idle, so 7500 busy. Clamping Idle to Total keeps the result at 0 or more.
  return int(10000 - (Idle * 10000 + Total / 2) / Total);
}

bool ParseMemInfo(const std::string& Text, TMemoryStatus& Status) {
  // Total and Available start at -1 so that a missing line can be told from a zero one; the other
  // values default to 0.
  std::int64_t Total = -1, Available = -1, Free = 0, Buffers = 0, Cached = 0, SwapTotal = 0, SwapFree = 0;
  ForEachPair(Text, ':', [&](std::string_view Key, std::string_view Value) {
    // Every value is in kB ("kB" being the kernel's KiB).
    const std::int64_t Bytes = ToInt(Value, 0) * 1024;
    if (Key == "MemTotal") Total = Bytes;
    if (Key == "MemAvailable") Available = Bytes;
    if (Key == "MemFree") Free = Bytes;
    if (Key == "Buffers") Buffers = Bytes;
    if (Key == "Cached") Cached = Bytes;
    if (Key == "SwapTotal") SwapTotal = Bytes;
    if (Key == "SwapFree") SwapFree = Bytes;
  });
  if (Total < 0) return false;
  Status.TotalPhys = Total;
  // MemAvailable when present, else the older sum; either is capped at MemTotal.
  Status.AvailPhys = std::min(Total, Available >= 0 ? Available : Free + Buffers + Cached);
  Status.TotalSwap = SwapTotal;
  Status.AvailSwap = std::min(SwapTotal, SwapFree);
  return true;
}

TMemoryStatus MemoryStatus() {
  TMemoryStatus Status;
  if (ParseMemInfo(ReadSystemText("/proc/meminfo"), Status)) return Status;
  struct sysinfo Info;
  if (sysinfo(&Info) != 0) return Status;
  // sysinfo counts in units of mem_unit bytes, and a 0 unit is treated as 1. This path has no
  // page-cache figure, so AvailPhys is only free plus buffer memory.
  const std::int64_t Unit = Info.mem_unit ? Info.mem_unit : 1;
  Status.TotalPhys = std::int64_t(Info.totalram) * Unit;
  Status.AvailPhys = std::int64_t(Info.freeram + Info.bufferram) * Unit;
  Status.TotalSwap = std::int64_t(Info.totalswap) * Unit;
  Status.AvailSwap = std::int64_t(Info.freeswap) * Unit;
  return Status;
}

TOsRelease ParseOsRelease(const std::string& Text) {
  TOsRelease Release;
  ForEachPair(Text, '=', [&](std::string_view Key, std::string_view Value) {
    // A comment line that holds "=" gives a key starting with '#', which is skipped here; lines
    // without "=" never arrive.
    if (Key.empty() || Key.front() == '#') return;
    if (Key == "NAME") Release.Name = Unquoted(Value);
    if (Key == "PRETTY_NAME") Release.PrettyName = Unquoted(Value);
    if (Key == "VERSION_ID") Release.VersionId = Unquoted(Value);
    if (Key == "ID") Release.Id = Unquoted(Value);
  });
  return Release;
}

TSystemVersion SystemVersion() {
  TSystemVersion Version;
  utsname Names;
  if (uname(&Names) == 0) {
    Version.SysName = Names.sysname;
    Version.Release = Names.release;
    Version.Version = Names.version;
    Version.Machine = Names.machine;
  }
  std::string Text = ReadSystemText("/etc/os-release");
  // An unreadable or empty /etc/os-release falls back to /usr/lib/os-release; when both are empty,
  // every field stays empty.
  if (Text.empty()) Text = ReadSystemText("/usr/lib/os-release");
  Version.Distribution = ParseOsRelease(Text);
  return Version;
}

THeapStatus HeapStatus() {
  // mallinfo2 reports its totals as size_t; each is stored as a signed 64-bit count.
  const struct mallinfo2 Info = mallinfo2();
  THeapStatus Status;
  Status.Arena = std::int64_t(Info.arena);
  Status.FreeChunks = std::int64_t(Info.ordblks);
  Status.FastChunks = std::int64_t(Info.smblks);
  Status.MappedChunks = std::int64_t(Info.hblks);
  Status.MappedBytes = std::int64_t(Info.hblkhd);
  Status.FastFreeBytes = std::int64_t(Info.fsmblks);
  Status.InUseBytes = std::int64_t(Info.uordblks);
  Status.FreeBytes = std::int64_t(Info.fordblks);
  Status.TopPad = std::int64_t(Info.keepcost);
  return Status;
}

}  // namespace os
