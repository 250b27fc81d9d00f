/*
 * Converts the store's value texts. Dates go to and from their text form and to and from a count
 * of seconds since 2001-01-01. Doubles are written in the whole, one-decimal and shortest patterns
 * and read back from tolerant leading-number text. parseWhole uses the plain flag from
 * leadingNumber to read sign-and-digit texts exactly, and falls back to parseNumber for anything
 * with a point or exponent. Date arithmetic clamps month and day, converts through a day count
 * from 1970, and shifts it by the fixed 1970–2001 offset.
 */
#include "plist/plistvalues.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

plistDate plistDate::now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // The fields are local time with no zone kept, yet formatDate still appends "Z" to them.
  localtime_r(&t, &tm);
  plistDate d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  return d;
}

namespace orvo::plistcore {

// Pads only to two places: 7 gives "07", while 12 and 123 stay as they are.
std::string makeTwo(int n) {
  if (n > 9) return std::to_string(n);
  return "0" + std::to_string(n);
}

std::string formatDate(const plistDate &d) {
  return std::to_string(d.year) + "-" + makeTwo(d.month) + "-" + makeTwo(d.day) + "T" + makeTwo(d.hour) + ":" +
         makeTwo(d.minute) + ":" + makeTwo(d.second) + "Z";
}

namespace {

// Reads 1 to 9 digits at pos; advances pos.
bool readDigits(std::string_view s, std::size_t &pos, int &out) {
  std::size_t start = pos;
  long v = 0;
  // At most nine digits are taken, so v stays below 10^9 and fits an int. A tenth digit fails the
  // read rather than being left for the next field.
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 9) {
    v = v * 10 + (s[pos] - '0');
    ++pos;
  }
  if (pos == start) return false;
  if (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') return false;  // too long
  out = static_cast<int>(v);
  return true;
}

bool expect(std::string_view s, std::size_t &pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

std::optional<plistDate> parseDate(std::string_view s) {
  plistDate d;
  std::size_t pos = 0;
  // A leading minus allows years before year 0: "-44-03-15 12:00:00" reads as year -44, month 3,
  // day 15.
  bool negative = expect(s, pos, '-');
  if (!readDigits(s, pos, d.year)) return std::nullopt;
  if (negative) d.year = -d.year;
  if (!expect(s, pos, '-') || !readDigits(s, pos, d.month)) return std::nullopt;
  if (!expect(s, pos, '-') || !readDigits(s, pos, d.day)) return std::nullopt;
  // Either separator is accepted, and any text left after the seconds (or after the optional Z in
  // the T form) fails the final length check. Field values are not range-checked here, so month 13
  // parses.
  bool tForm = expect(s, pos, 'T');
  if (!tForm && !expect(s, pos, ' ')) return std::nullopt;
  if (!readDigits(s, pos, d.hour)) return std::nullopt;
  if (!expect(s, pos, ':') || !readDigits(s, pos, d.minute)) return std::nullopt;
  if (!expect(s, pos, ':') || !readDigits(s, pos, d.second)) return std::nullopt;
  if (tForm) expect(s, pos, 'Z');
  if (pos != s.size()) return std::nullopt;
  return d;
}

std::string formatWhole(double x) {
  if (!std::isfinite(x)) return "0";
  double r = std::round(x) + 0.0;  // halves away from zero; no "-0"
  if (r == 0) return "0";
  // Below 9e18 the rounded value fits a long long, giving exact integer text: 2.5 gives "3" and
  // -2.5 gives "-3".
  if (std::fabs(r) < 9.0e18) return std::to_string(static_cast<long long>(r));
  // to_chars is locale-independent, unlike printf once the GUI sets a locale.
  char buf[400];
  // 400 bytes holds the full fixed expansion of the largest double, which has about 309 integer
  // digits.
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 0);
  return std::string(buf, res.ptr);
}

std::string formatOneDecimal(double x) {
  if (!std::isfinite(x)) return "0";
  char buf[400];
  // Always writes exactly one digit after the point: 3 gives "3.0" and 0.04 gives "0.0". -0.04
  // gives "-0.0", which the next check turns into "0.0".
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 1);
  std::string s(buf, res.ptr);
  if (s == "-0.0") s = "0.0";
  return s;
}

std::string formatDefaultDouble(double x) {
  char buf[64];
  // Without a format, to_chars gives the shortest round-trip text: 0.1 gives "0.1" and 1e21 gives
  // "1e+21".
  auto res = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, res.ptr);
}

namespace {

// The span of the leading number: [start, end) after blanks; empty when none.
std::string_view leadingNumber(std::string_view s, bool &plain) {
  std::size_t pos = 0;
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
  std::size_t start = pos;
  // The sign is included in the returned span. digits counts both sides of the point, so "-.5" is
  // a number but "-." is not.
  if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) ++pos;
  std::size_t digits = 0;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos, ++digits;
  // plain stays true only for a sign with integer digits. A point, even in "5." with no fraction,
  // makes it false, and so does a complete exponent.
  plain = true;
  if (pos < s.size() && s[pos] == '.') {
    plain = false;
    ++pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos, ++digits;
  }
  if (digits == 0) return {};
  // An e with no digits after it is not part of the number: "12e" reads as "12" and stays plain.
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    std::size_t e = pos + 1;
    if (e < s.size() && (s[e] == '-' || s[e] == '+')) ++e;
    std::size_t eDigits = e;
    while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
    if (e > eDigits) {
      plain = false;
      pos = e;
    }
  }
  return s.substr(start, pos - start);
}

}  // namespace

double parseNumber(std::string_view text) {
  bool plain = false;
  std::string_view num = leadingNumber(text, plain);
  if (num.empty()) return 0;
  // from_chars does not accept a leading plus, so it is dropped here; a minus is kept.
  if (num.front() == '+') num.remove_prefix(1);
  double v = 0;
  auto res = std::from_chars(num.data(), num.data() + num.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow reads as the largest value of its sign, underflow as zero.
    bool neg = num.front() == '-';
    std::size_t e = num.find_first_of("eE");
    // A range failure with a negative exponent is taken as underflow: "1e-400" gives 0, and
    // "-1e400" gives the lowest finite double.
    bool tiny = e != std::string_view::npos && e + 1 < num.size() && num[e + 1] == '-';
    if (tiny) return 0;
    return neg ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  }
  if (res.ec != std::errc()) return 0;
  return v;
}

std::int64_t parseWhole(std::string_view text) {
  bool plain = false;
  std::string_view num = leadingNumber(text, plain);
  if (num.empty()) return 0;
  // Plain integers go through uint64 so values beyond double precision stay exact:
  // "9007199254740993" keeps its last digit.
  if (plain) {
    bool neg = false;
    std::string_view digits = num;
    if (digits.front() == '+' || digits.front() == '-') {
      neg = digits.front() == '-';
      digits.remove_prefix(1);
    }
    std::uint64_t mag = 0;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), mag);
    // The negative limit is one larger, so "-9223372036854775808" is read exactly. That magnitude
    // cannot be negated as an int64, hence the separate min case below.
    const std::uint64_t limit = neg ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (res.ec == std::errc::result_out_of_range || mag > limit) mag = limit;
    if (neg)
      return mag == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(mag);
    return static_cast<std::int64_t>(mag);
  }
  // Non-plain text is parsed as a double and truncated: "-2.7" gives -2, "1e3" gives 1000, and
  // "1e30" clamps to the int64 maximum.
  double v = parseNumber(text);
  if (std::isnan(v)) return 0;
  // 9223372036854775807.0 rounds to 2^63 as a double, so every value that would overflow the cast
  // is caught here.
  if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);  // truncates toward zero
}

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Starts the year in March so the leap day falls last. era counts whole 400-year cycles of
  // 146097 days, rounded toward minus infinity for negative years.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// 1970 to 2001 is 31 years with 8 leap days: 31*365 + 8 = 11323.
constexpr std::int64_t kDays1970To2001 = 11323;

}  // namespace

std::int64_t secondsSince2001(const plistDate &d) {
  // Out-of-range months and days are brought into range first so the civil
  // arithmetic stays defined; a stored date from a file may hold anything.
  unsigned month = static_cast<unsigned>(d.month < 1 ? 1 : (d.month > 12 ? 12 : d.month));
  unsigned day = static_cast<unsigned>(d.day < 1 ? 1 : (d.day > 31 ? 31 : d.day));
  std::int64_t days = daysFromCivil(d.year, month, day) - kDays1970To2001;
  // Hours, minutes and seconds are not clamped, so second 75 simply adds 75. For example,
  // 2001-01-02 00:00:00 gives 86400.
  return days * 86400 + std::int64_t{d.hour} * 3600 + std::int64_t{d.minute} * 60 + d.second;
}

plistDate dateFromSecondsSince2001(std::int64_t seconds) {
  // Division truncates toward zero, so a negative remainder is moved into [0, 86400) by borrowing
  // a day. For -1 that gives day -1 with rem 86399, which is 2000-12-31 23:59:59.
  std::int64_t days = seconds / 86400;
  std::int64_t rem = seconds % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  days += kDays1970To2001;
  // civil_from_days
  days += 719468;
  // The inverse of daysFromCivil on the same March-based year; the year is bumped forward for
  // January and February at the end.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned dd = doy - (153 * mp + 2) / 5 + 1;
  const unsigned mm = mp < 10 ? mp + 3 : mp - 9;
  plistDate d;
  d.year = static_cast<int>(y + (mm <= 2));
  d.month = static_cast<int>(mm);
  d.day = static_cast<int>(dd);
  d.hour = static_cast<int>(rem / 3600);
  d.minute = static_cast<int>(rem % 3600 / 60);
  d.second = static_cast<int>(rem % 60);
  return d;
}

}  // namespace orvo::plistcore
