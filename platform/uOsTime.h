// The wall clock and file times in local time, as date-time values: days since
// 30 December 1899, the fraction the time of day.
#pragma once

#include <cstdint>

namespace os {

// A file time: nanoseconds since 1 January 1970 UTC; 0 = none.
using TFileTime = std::int64_t;

// The current local date and time, to the millisecond or better.
double LocalDateTimeNow();
// A file time in local time; 0 for 0.
double FileTimeToLocalDateTime(TFileTime Time);
// How many seconds the local clock was ahead of UTC at that moment (seconds
// since 1970 UTC), daylight saving included; 0 when the zone cannot tell.
long UtcOffsetSeconds(std::int64_t Seconds);

}  // namespace os
