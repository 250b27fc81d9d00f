// Value texts of the property-list store: dates, number patterns and the
// tolerant number reading used by the typed getters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A date value as the store holds it: its own fields, no time zone.
struct plistDate {
  int year = 2001;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  // The current local date and time, to the second.
  static plistDate now();

  bool operator==(const plistDate &) const = default;
};

namespace orvo::plistcore {

// "0" + n for n below ten, otherwise the decimal text of n.
std::string makeTwo(int n);

// 2024-03-07T09:05:00Z: the fields as they stand, "Z" always appended.
std::string formatDate(const plistDate &d);

// Reads "Y-MM-DDTHH:MM:SSZ" or "Y-MM-DD HH:MM:SS"; nothing for other texts.
std::optional<plistDate> parseDate(std::string_view text);

// The number pattern "-#": optional minus, whole number, no grouping.
std::string formatWhole(double x);
// The number pattern "#.#": at most one digit after the decimal point.
std::string formatOneDecimal(double x);
// Shortest text that reads back as the same double.
std::string formatDefaultDouble(double x);

// Reads the leading decimal number of a text (blanks skipped, optional sign,
// fraction and exponent); a text that does not start with one reads as 0.
double parseNumber(std::string_view text);
// As parseNumber, truncated toward zero and clamped to the 64-bit range;
// plain whole-number texts are read exactly.
std::int64_t parseWhole(std::string_view text);

// Seconds between 2001-01-01T00:00:00 and the date's fields read as UTC.
std::int64_t secondsSince2001(const plistDate &d);
plistDate dateFromSecondsSince2001(std::int64_t seconds);

}  // namespace orvo::plistcore
