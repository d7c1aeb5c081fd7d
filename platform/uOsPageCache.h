// The system's page cache for one open file: flushing and dropping its pages,
// and how much of it is cached.
#pragma once

#include <cstdint>

#include "platform/uOsResult.h"

namespace os {

// Writes the file's dirty pages (fdatasync) and asks the system to drop its
// cached pages (POSIX_FADV_DONTNEED).
TOsStatus DropCachedPages(int Handle);
// The share (0 to 1) of the file's first Size bytes held in the page cache;
// -1 when the system cannot tell.
double CachedShare(int Handle, std::int64_t Size);

}  // namespace os
