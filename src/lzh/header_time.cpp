// Time stamps in headers: MS-DOS date/time (local time, 2-second steps) and
// Windows FILETIME, converted to and from UNIX seconds.
#include "lzh/header.h"

#include <ctime>

namespace lzh {

// Converts the packed MS-DOS date/time word (date in the high 16 bits, time in the low 16) to UNIX
// seconds through mktime, and back through localtime_r, so both directions use the machine's local
// zone. A FILETIME is cut to whole seconds and moved to the 1970 epoch.
std::int64_t dosTimeToUnix(std::uint32_t dos) {
  unsigned time = dos & 0xFFFF, date = dos >> 16;
  if (date == 0) return 0;  // LArc writes date 0: unknown
  std::tm tm{};
  tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>(date & 0x1F);
  tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>((time & 0x1F) * 2);
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  return t == static_cast<std::time_t>(-1) ? 0 : static_cast<std::int64_t>(t);
}

std::uint32_t unixToDosTime(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  // Times before 1980, or times localtime_r cannot convert, become 1980-01-01 00:00: date 0x21
  // (month 1, day 1), time 0.
  if (!localtime_r(&tt, &tm) || tm.tm_year < 80) return (1u << 5 | 1u) << 16;  // 1980-01-01
  // The year field has 7 bits, so later years stop at 1980 + 127.
  if (tm.tm_year > 80 + 127) tm.tm_year = 80 + 127;
  std::uint32_t date = static_cast<std::uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  std::uint32_t time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return date << 16 | time;
}

std::int64_t fileTimeToUnix(std::uint64_t ft) { return static_cast<std::int64_t>(ft / 10000000ULL) - 11644473600LL; }

}  // namespace lzh
