// Files and folders of the system: open with the framework's flags word,
// transfers, size, times, copy, rename and existence tests. Each call returns
// its result, or -1 / false with the code in LastError (uOsError.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace os {

enum TFileAccess : std::uint8_t { faRead, faWrite, faReadWrite };

// Flags: NO_BUFFERING (0x20000000) opens with O_DIRECT, WRITE_THROUGH (0x80000000)
// with O_DSYNC; REGULAR_ONLY (0x00000010) never waits on a FIFO or device (O_NONBLOCK); RANDOM_ACCESS (0x10000000) and
// SEQUENTIAL_SCAN (0x08000000) become access-pattern advice; other bits have no effect. CreateNew fails when the file
// exists. The handle is not inherited by child programs.
int OpenFile(const std::string& Name, TFileAccess Access, bool CreateNew, std::uint32_t Flags);
// Opens (creating when missing, mode 0666 less the umask) for appending: the
// system puts every write at the end of the file as it is at that moment, so
// writers in several processes never overwrite each other.
int OpenAppending(const std::string& Name);
// Appends Count bytes with one write call, as one piece that no other
// appender's bytes can split; only a full device ends it early, and the rest is
// then tried once more. False when not everything was written.
bool AppendToFile(int Handle, const void* Buffer, std::size_t Count);
// True while Name is the file open as Handle (not renamed, replaced or deleted).
bool SameFile(int Handle, const std::string& Name);
// Waits for the exclusive lock of a file or folder shared by every process that
// locks the same name; closing the returned handle releases it. -1 when Name
// cannot be opened.
int LockPath(const std::string& Name);
// Transfers at Offset from the start until Count bytes, the end of the file or
// an error, repeating interrupted calls; a failure after some bytes returns
// those bytes. One system call per transfer: the caller keeps the position.
std::int64_t ReadFileAt(int Handle, void* Buffer, std::size_t Count, std::int64_t Offset);
std::int64_t WriteFileAt(int Handle, const void* Buffer, std::size_t Count, std::int64_t Offset);
// Ends the file at Offset.
bool TruncateFile(int Handle, std::int64_t Offset);
bool FlushFile(int Handle);
// The descriptor is released even when this fails.
bool CloseFile(int Handle);
std::int64_t FileSize(int Handle);
// Size of a regular file by name; false when Path names none.
bool RegularFileSize(const std::string& Path, std::int64_t& Size);
// Sets the last-write time to now, keeping the access time.
bool TouchFile(int Handle);

bool DeleteFile(const std::string& Name);
// Gives the owner write permission when the file lacks it; false for a missing file.
bool MakeWritable(const std::string& Name);
// A new Dest gets the source's permission bits. Copying a file onto itself fails (EINVAL).
bool CopyFile(const std::string& Source, const std::string& Dest, bool FailIfExists);
// Replaces an existing Dest in one step.
bool RenameFile(const std::string& Source, const std::string& Dest);
// Writes a file's data, or a folder's entries (creations, renames), through to the device.
bool SyncPath(const std::string& Name);
// Permission bits of a file (mode & 07777), -1 when it cannot be examined.
int FilePermissions(const std::string& Name);
bool SetFilePermissions(const std::string& Name, int Permissions);
bool CreateFolder(const std::string& Dir);
// A folder only this user may enter: created with mode 0700 when missing; an
// existing one must be a real folder (no link) owned by this user, and is set
// to 0700. False with EACCES when someone else's folder or a link is in the way.
bool CreatePrivateFolder(const std::string& Dir);
// A folder only this user may enter, taken as it is found: created with mode
// 0700 when missing; an existing one counts only when it is a real folder (no
// link) owned by this user without any permission for group or others, and is
// never changed. False with EACCES for any other.
bool OwnPrivateFolder(const std::string& Dir);
// A new folder named Prefix + six random characters, mode 0700; its name with
// a final "/", or empty on failure.
std::string CreateUniqueFolder(const std::string& Prefix);
// The effective user's number, to tell one user's folders from another's.
unsigned UserId();
bool FileExists(const std::string& Name);
bool DirectoryExists(const std::string& Name);
// The canonical absolute name of an existing file; empty otherwise.
std::string RealPath(const std::string& Name);
std::string CurrentDir();

// The value of an environment variable; empty when it is not set.
std::string GetEnv(const std::string& Name);
// The process environment as "name=value" strings, in the system's order.
std::vector<std::string> EnvironmentStrings();

}  // namespace os
