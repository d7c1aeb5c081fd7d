/*
 * Reads one named section of a 64-bit little-endian ELF file, bounds-checking every offset and
 * size taken from the file before anything is read. TElfFile records the file's size only for a
 * regular file; any other kind keeps size 0, so every non-empty read fails. Its Error starts as
 * ENOEXEC and changes only when open, fstat or pread fails. A read refused by the bounds therefore
 * reports a malformed file. ReadElfSection checks the header, loads the section-name table, then
 * walks the section headers comparing names.
 */
#include "platform/uOsElf.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace os {

namespace {

// Every offset and size comes from the file, so each one is checked against
// the file's size before anything is allocated or read.
class TElfFile {
 public:
  // The constructor itself never fails: a failed open or fstat leaves Size at 0 and Error set, so
  // the first read returns that error.
  explicit TElfFile(const std::string& Path) : Handle(open(Path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat Status;
    if (Handle < 0)
      Error = ErrnoError("open");
    else if (fstat(Handle, &Status) != 0)
      Error = ErrnoError("fstat");
    else if (S_ISREG(Status.st_mode))
      Size = std::uint64_t(Status.st_size);
  }
  ~TElfFile() {
    if (Handle >= 0) close(Handle);
  }
  TElfFile(const TElfFile&) = delete;
  TElfFile& operator=(const TElfFile&) = delete;

  // Written as a subtraction so that Offset + Count cannot overflow. For example, with Size 100,
  // Offset 90 and Count 20, the test 20 <= 10 fails.
  bool Holds(std::uint64_t Offset, std::uint64_t Count) const { return Offset <= Size && Count <= Size - Offset; }

  bool Read(std::uint64_t Offset, void* Buffer, std::uint64_t Count) const {
    if (!Holds(Offset, Count)) return false;
    auto* Target = static_cast<char*>(Buffer);
    while (Count > 0) {
      const ssize_t Done = pread(Handle, Target, Count, off_t(Offset));
      if (Done < 0 && errno == EINTR) continue;
      if (Done < 0) Error = ErrnoError("pread");
      // Zero bytes means the file ended before its recorded size; Error then keeps ENOEXEC.
      if (Done <= 0) return false;
      Target += Done;
      Offset += std::uint64_t(Done);
      Count -= std::uint64_t(Done);
    }
    return true;
  }

  bool Read(std::uint64_t Offset, std::uint64_t Count, std::string& Bytes) const {
    if (!Holds(Offset, Count)) return false;
    Bytes.assign(Count, '\0');
    return Read(Offset, Bytes.data(), Count);
  }

  // Why the reading stopped: a failed call, else what was read is no ELF file of the kind wanted.
  TOsError Failure() const { return Error; }

 private:
  int Handle;
  std::uint64_t Size = 0;
  // It is mutable so that the const Read calls can record a failed pread.
  mutable TOsError Error{ENOEXEC, "pread"};
};

}  // namespace

TOsResult<std::string> ReadElfSection(const std::string& Path, const std::string& Name) {
  const TElfFile File(Path);
  Elf64_Ehdr Header;
  if (!File.Read(0, &Header, sizeof Header)) return File.Failure();
  // An e_shoff of 0 means there is no section table. Entries are read as Elf64_Shdr, so their
  // stated size must match it.
  if (std::memcmp(Header.e_ident, ELFMAG, SELFMAG) != 0 || Header.e_ident[EI_CLASS] != ELFCLASS64 ||
      Header.e_ident[EI_DATA] != ELFDATA2LSB || Header.e_shoff == 0 || !File.Holds(Header.e_shoff, 0) ||
      Header.e_shentsize != sizeof(Elf64_Shdr))
    return File.Failure();

  auto ReadSectionHeader = [&](std::uint64_t Index, Elf64_Shdr& Section) {
    // The limit keeps Index × 64 from overflowing; Holds checks the rest.
    return Index <= UINT32_MAX && File.Read(Header.e_shoff + Index * sizeof(Elf64_Shdr), &Section, sizeof Section);
  };
  // With 0xff00 sections or more the count and the names' index live in section 0.
  std::uint64_t Count = Header.e_shnum;
  std::uint64_t NamesIndex = Header.e_shstrndx;
  if (Count == 0 || NamesIndex == SHN_XINDEX) {
    Elf64_Shdr First;
    if (!ReadSectionHeader(0, First)) return File.Failure();
    if (Count == 0) Count = First.sh_size;
    if (NamesIndex == SHN_XINDEX) NamesIndex = First.sh_link;
  }
  Elf64_Shdr NamesSection;
  std::string Names;
  // The name table must lie inside the counted sections and be a string table.
  if (NamesIndex >= Count || !ReadSectionHeader(NamesIndex, NamesSection) || NamesSection.sh_type != SHT_STRTAB ||
      !File.Read(NamesSection.sh_offset, NamesSection.sh_size, Names))
    return File.Failure();

  // The walk starts at 1 because entry 0 holds no section.
  for (std::uint64_t Index = 1; Index < Count; ++Index) {
    Elf64_Shdr Section;
    if (!ReadSectionHeader(Index, Section)) return File.Failure();
    if (Section.sh_name >= Names.size()) continue;
    const char* SectionName = Names.data() + Section.sh_name;
    // strnlen stops at the table's end, so an unterminated name cannot read past it. Requiring
    // equal lengths stops one name from matching a longer name that begins with it.
    const std::size_t Length = strnlen(SectionName, Names.size() - Section.sh_name);
    if (Length != Name.size() || std::memcmp(SectionName, Name.data(), Length) != 0) continue;
    // A section without content in the file (.bss-like) cannot hold a record.
    std::string Content;
    if (Section.sh_type == SHT_NOBITS) return TOsError{ENODATA, "pread"};
    if (!File.Read(Section.sh_offset, Section.sh_size, Content)) return File.Failure();
    return Content;
  }
  return TOsError{ENODATA, "pread"};
}

}  // namespace os
