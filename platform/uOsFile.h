// Files and folders of the system: open with the framework's flags word,
// transfers, size, times, copy, rename and existence tests. Each call that can
// fail returns a TOsResult: the value, or the code with the failed call's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/uOsResult.h"

namespace os {

enum TFileAccess : std::uint8_t { faRead, faWrite, faReadWrite };

// The flags word of OpenFile and of the file layer's Open: bits that choose how
// a file is opened and cached. OpenFile acts on NO_BUFFERING, WRITE_THROUGH,
// RANDOM_ACCESS and SEQUENTIAL_SCAN; the file layer reads NO_PREFIX and
// REGULAR_ONLY itself; the other bits have no effect on Linux.
inline constexpr std::uint32_t FILE_FLAG_NO_PREFIX = 0x00000008;  // no byte-order mark written, read or detected
// Only a regular file of a storage file system opens (not even the null device
// or a file of /proc); the file layer checks the opened file itself.
inline constexpr std::uint32_t FILE_FLAG_REGULAR_ONLY = 0x00000010;
inline constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr std::uint32_t FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
inline constexpr std::uint32_t FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;  // access-pattern advice
inline constexpr std::uint32_t FILE_FLAG_RANDOM_ACCESS = 0x10000000;    // access-pattern advice
inline constexpr std::uint32_t FILE_FLAG_NO_BUFFERING = 0x20000000;     // bypass the page cache (O_DIRECT)
inline constexpr std::uint32_t FILE_FLAG_OVERLAPPED = 0x40000000;
inline constexpr std::uint32_t FILE_FLAG_WRITE_THROUGH = 0x80000000;  // each write reaches the device (O_DSYNC)

// What a name leads to or a handle holds. The null device reads as empty and
// drops what is written, so it may stand for a file that is never kept.
enum TNodeKind : std::uint8_t { nkMissing, nkRegular, nkDirectory, nkFifo, nkSocket, nkDevice, nkNullDevice };

// The handle of Name. CreateNew fails when the file exists. The handle is not
// inherited by child programs. Opened without blocking, so a FIFO or a device
// never holds the open; a regular file then blocks as files do, while any
// other kind keeps O_NONBLOCK (HandleKind tells them apart).
TOsResult<int> OpenFile(const std::string& Name, TFileAccess Access, bool CreateNew, std::uint32_t Flags);
// Opens (creating when missing, mode 0666 less the umask) for appending: the
// system puts every write at the end of the file as it is at that moment, so
// writers in several processes never overwrite each other. Without blocking,
// as OpenFile.
TOsResult<int> OpenAppending(const std::string& Name);
// Follows symbolic links; a missing name or a link that leads nowhere is
// nkMissing, no failure.
TOsResult<TNodeKind> PathKind(const std::string& Name);
TOsResult<TNodeKind> HandleKind(int Handle);
// The name a chain of symbolic links ends at, each target taken in its link's
// folder, also when that last name does not exist yet; Name itself when it is
// no link. The canonical name when the folder exists. ELOOP after 40 links.
TOsResult<std::string> LinkTarget(const std::string& Name);
// Creates the empty file Prefix + this process's number + "-" + six random
// letters and digits, mode 0666 less the umask, exclusively: no other process
// and no earlier file shares the name. Its name.
TOsResult<std::string> CreateUniqueFile(const std::string& Prefix);
// Deletes the files that CreateUniqueFile made with Prefix for processes that
// have ended: leftovers nobody will finish. Files of running processes (also
// of another user, or of a process that took an ended one's number) stay.
// The names deleted.
std::vector<std::string> RemoveUniqueLeftovers(const std::string& Prefix);
// Appends Count bytes with one write call, as one piece that no other
// appender's bytes can split; only a full device ends it early, and the rest is
// then tried once more. A failure when not everything was written; Written
// grows by the bytes that went out, failure or not.
TOsStatus AppendToFile(int Handle, const void* Buffer, std::size_t Count, std::size_t& Written);
// True while Name is the file open as Handle (not renamed, replaced or deleted).
bool SameFile(int Handle, const std::string& Name);
// Waits for the exclusive lock of a file or folder shared by every process that
// locks the same name; closing the returned handle releases it. A FIFO of the
// name never holds the open.
TOsResult<int> LockPath(const std::string& Name);
// Transfers at Offset from the start until Count bytes, the end of the file or
// an error, repeating interrupted calls; a failure after some bytes returns
// those bytes. One system call per transfer: the caller keeps the position.
// The result is a small value and nothing is allocated, failure or not.
TOsResult<std::int64_t> ReadFileAt(int Handle, void* Buffer, std::size_t Count, std::int64_t Offset);
TOsResult<std::int64_t> WriteFileAt(int Handle, const void* Buffer, std::size_t Count, std::int64_t Offset);
// Ends the file at Offset.
TOsStatus TruncateFile(int Handle, std::int64_t Offset);
// Nothing to do, and no failure, for a file that keeps nothing (the null device).
TOsStatus FlushFile(int Handle);
// Claims the file for this process without waiting, shared (readers) or
// exclusive (a writer), until the handle is closed; EWOULDBLOCK when another
// process holds a claim that conflicts. Only processes that claim see it.
TOsStatus ClaimFile(int Handle, bool Exclusive);
// The descriptor is released even when this fails.
TOsStatus CloseFile(int Handle);
TOsResult<std::int64_t> FileSize(int Handle);
// Sets the last-write time to now, keeping the access time.
TOsStatus TouchFile(int Handle);

TOsStatus DeleteFile(const std::string& Name);
// Gives the owner write permission when the file lacks it; fails for a missing file.
TOsStatus MakeWritable(const std::string& Name);
// A new Dest gets the source's permission bits. Copying a file onto itself
// fails with EINVAL, a folder with EISDIR.
TOsStatus CopyFile(const std::string& Source, const std::string& Dest, bool FailIfExists);
// Replaces an existing Dest in one step.
TOsStatus RenameFile(const std::string& Source, const std::string& Dest);
// Writes a file's data, or a folder's entries (creations, renames), through to the device.
TOsStatus SyncPath(const std::string& Name);
// Permission bits of a file (mode & 07777).
TOsResult<int> FilePermissions(const std::string& Name);
TOsStatus SetFilePermissions(const std::string& Name, int Permissions);
TOsStatus CreateFolder(const std::string& Dir);
// A folder only this user may enter: created with mode 0700 when missing; an
// existing one must be a real folder (no link) owned by this user, and is set
// to 0700. EACCES when someone else's folder or a link is in the way.
TOsStatus CreatePrivateFolder(const std::string& Dir);
// A folder only this user may enter, taken as it is found: created with mode
// 0700 when missing; an existing one counts only when it is a real folder (no
// link) owned by this user without any permission for group or others, and is
// never changed. EACCES for any other.
TOsStatus OwnPrivateFolder(const std::string& Dir);
// A new folder named Prefix + six random characters, mode 0700; its name with a final "/".
TOsResult<std::string> CreateUniqueFolder(const std::string& Prefix);
// The effective user's number, to tell one user's folders from another's.
unsigned UserId();
bool FileExists(const std::string& Name);
bool DirectoryExists(const std::string& Name);
// The canonical absolute name of an existing file.
TOsResult<std::string> RealPath(const std::string& Name);
TOsResult<std::string> CurrentDir();

// The value of an environment variable; empty when it is not set.
std::string GetEnv(const std::string& Name);
// The process environment as "name=value" strings, in the system's order.
std::vector<std::string> EnvironmentStrings();

}  // namespace os
