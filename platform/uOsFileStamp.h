// What a file was like when a program left it, so that a later look tells
// whether anyone changed it since: its inode, size and modification time to the
// nanosecond, and the values of its user attributes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/uOsResult.h"

namespace os {

struct TFileStamp {
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedNs = 0;  // nanoseconds since the epoch

  bool operator==(const TFileStamp&) const = default;
};

TOsResult<TFileStamp> HandleStamp(int Handle);
// Follows symbolic links.
TOsResult<TFileStamp> PathStamp(const std::string& Path);

// The value of the attribute "user." + Name; ENODATA when the file carries
// none, ENOTSUP where the file system keeps no attributes.
TOsResult<std::string> HandleUserAttribute(int Handle, const std::string& Name);
// Follows symbolic links.
TOsResult<std::string> PathUserAttribute(const std::string& Path, const std::string& Name);

// A second handle on the file that Handle holds: it stays open after Handle is
// closed, so the file can still be looked at as the close left it.
TOsResult<int> DuplicateHandle(int Handle);

}  // namespace os
