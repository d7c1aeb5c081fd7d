/*
 * Turns the wall clock and nanosecond file times into local date-time values that count days from
 * 30 December 1899. Both public conversions pass whole seconds and nanoseconds to ToDateTime.
 * ToDateTime adds the zone offset that UtcOffsetSeconds reports for that moment, then scales the
 * result to days.
 */
#include "platform/uOsTime.h"

#include <time.h>

namespace os {

namespace {

constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 counted from 1899-12-30
constexpr double kSecondsPerDay = 86400.0;
constexpr std::int64_t kNanoseconds = 1000000000;

double ToDateTime(std::int64_t Seconds, std::int64_t Nanoseconds) {
  const double Local = double(Seconds + UtcOffsetSeconds(Seconds)) + double(Nanoseconds) / double(kNanoseconds);
  // Example: 86400 seconds in a zone one hour ahead gives Local 90000, so 25569 + 90000 / 86400 ≈
  // 25570.0417.
  return kUnixEpochDays + Local / kSecondsPerDay;
}

}  // namespace

long UtcOffsetSeconds(std::int64_t Seconds) {
  const time_t Moment = time_t(Seconds);
  struct tm Local {};
  return localtime_r(&Moment, &Local) ? Local.tm_gmtoff : 0;
}

double LocalDateTimeNow() {
  struct timespec Now {};
  clock_gettime(CLOCK_REALTIME, &Now);
  return ToDateTime(Now.tv_sec, Now.tv_nsec);
}

double FileTimeToLocalDateTime(TFileTime Time) {
  if (Time == 0) return 0;
  // Floor division, so times before 1970 keep a positive fraction of a second.
  std::int64_t Seconds = Time / kNanoseconds;
  std::int64_t Rest = Time % kNanoseconds;
  // Example: Time -1 gives Seconds -1 and Rest 999999999.
  if (Rest < 0) --Seconds, Rest += kNanoseconds;
  return ToDateTime(Seconds, Rest);
}

}  // namespace os
