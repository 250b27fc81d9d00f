// The machine-readable output of lha64 (--json): JSON Lines on standard
// output, one object per line, each with a "type". Programs (the window
// among them) read these records instead of the lines written for people,
// so a name can never be mistaken for a word of a message. Every string is
// valid UTF-8 and every control character is escaped, so a record is always
// exactly one line. lha64(1) documents each record type.
#pragma once

#include "lzh/archive.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lha64 {

// Turns the JSON mode on for the whole run (set once, from the options).
void setJsonMode(bool on);
bool jsonMode();

namespace json {

// A JSON string literal, quotes included. Bytes that are not valid UTF-8
// become U+FFFD (names are always valid UTF-8; this guards messages that
// quote a path given on the command line).
std::string quote(std::string_view text);

// Standard base64 (RFC 4648, with padding).
std::string base64(std::string_view bytes);

// One record, built field by field in order; text() is the line without its
// line feed.
class Record {
public:
  explicit Record(std::string_view type);
  Record &str(std::string_view key, std::string_view value);
  Record &num(std::string_view key, std::uint64_t value);
  Record &inum(std::string_view key, std::int64_t value);
  Record &null(std::string_view key);
  const std::string &text();

private:
  void key(std::string_view k);
  std::string text_;
  bool closed_ = false;
};

// Writes a record as one line and flushes it (the reader acts on it while
// the tool runs). Does nothing outside the JSON mode.
void emit(Record &r);

// The first line of every run: {"type":"lha64","version":...,"format":1}.
void emitHello();

}  // namespace json

// What a per-entry result is about: "extract", "test", "add" or "delete".
using Action = const char *;

// A stable code for an errno value: "exists", "not_found", "read_only",
// "permission_denied", "no_space", "name_too_long", or "io" for the rest.
const char *errnoCode(int err);

// The entry record of a listing.
void emitEntry(const lzh::ArchiveMember &m, const std::string &permissions, const std::string &method);

// Per-entry results. name is the entry as -vv lists it (for -a, the name it
// is stored under; for a file that could not be read, the path given).
// path, where not empty, is the file written, relative to the target folder.
void emitDone(Action action, const std::string &name, const std::string &path = {});
void emitSkipped(Action action, const std::string &name, const char *code, const std::string &message,
                 const std::string &path = {});
void emitFailed(Action action, const std::string &name, const char *code, const std::string &message);

// A failed entry said on both channels: "lha64: MESSAGE" on standard error
// and the failed record.
void entryFailed(Action action, const std::string &name, const char *code, const std::string &message);

// Warnings and errors not tied to one entry's result (or, for warnings, in
// addition to it), said on both channels. name, where given, is the entry or
// file the message is about.
void warn(const char *code, const std::string &message, const std::string &name = {});
void fail(const char *code, const std::string &message, const std::string &name = {});

// Where the archive breaks off: offset is where the readable part ends.
void emitDamage(std::uint64_t offset, const std::string &message);

// A damaged stretch that --recover walked past: the damage record with its
// range and reason, then one damaged_entry record for each entry lost in it.
void emitDamageRegion(const lzh::DamageRegion &d, const std::string &message);

// Progress of a whole run, at most ten records a second: bytes done and
// total for the running entry and for the run.
class RunMeter {
public:
  static RunMeter &instance();
  void start(std::uint64_t total);
  // action is "add", "extract" or "test", as in the per-entry records.
  void entry(const std::string &action, const std::string &name, std::uint64_t size);
  void advance(std::uint64_t bytes);
  // Counts an entry's bytes as done without progress of its own (an entry
  // encoded ahead, or one skipped).
  void finishEntry(std::uint64_t size);

private:
  void maybeEmit();
  std::string action_, name_;
  std::uint64_t entryDone_ = 0, entryTotal_ = 0, done_ = 0, total_ = 0;
  std::int64_t lastNs_ = 0;
};

}  // namespace lha64
