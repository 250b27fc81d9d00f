/*
 * Writes the JSON Lines records of lha64, each one object on its own line, and mirrors warnings
 * and errors to the text channel. One process-wide flag, set by setJsonMode, gates every record
 * writer: with it off they return at once, while entryFailed, warn and fail still print their
 * text. Records are built field by field with Record, whose strings pass through quote, so invalid
 * UTF-8 and control characters cannot break a line. emit closes the object and flushes it.
 * RunMeter is a single shared meter fed by start, entry, advance and finishEntry; it throttles its
 * progress records by a monotonic clock.
 */
#include "lha64/json_records.h"

#include "lha64/output.h"
#include "lzh/names.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace lha64 {

namespace {

// Read by every record writer below; false means no JSON is written at all.
bool jsonOn = false;

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are
// not one (overlong forms, surrogates and code points past U+10FFFF count as
// invalid).
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n;
  std::uint32_t cp;
  // Lead bytes C0, C1 and F5 to FF are rejected here, so overlong two-byte forms never get
  // further.
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1Fu;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0Fu;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07u;
  else return 0;
  // A sequence cut off by the end of the text counts as invalid rather than being read past
  // s.size().
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3Fu);
  }
  // E0 80 80 decodes to 0, below 0x800, and is rejected as overlong; ED A0 80 decodes to 0xD800, a
  // surrogate; F4 90 80 80 decodes to 0x110000, past the last code point.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8Length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

const char *encodingName(lzh::NameEncoding e) {
  switch (e) {
    case lzh::NameEncoding::utf8: return "utf8";
    case lzh::NameEncoding::shiftJis: return "shift_jis";
    case lzh::NameEncoding::cp1252: return "cp1252";
    case lzh::NameEncoding::utf16: return "utf16";
  }
  // Reached only for a value outside the listed enumerators.
  return "utf8";
}

// The stored name bytes as one path: the folder part's 0xFF separators
// become '/'.
std::string rawName(const lzh::MemberHeader &h) {
  std::string raw = h.directory;
  for (char &c : raw)
    if (static_cast<unsigned char>(c) == lzh::kDirectorySeparator) c = '/';
  return raw + h.name;
}

// steady_clock is monotonic, so changing the wall clock cannot stall or burst the progress
// throttle.
std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr std::int64_t kProgressIntervalNs = 100'000'000;  // ten records a second at most

}  // namespace

void setJsonMode(bool on) { jsonOn = on; }
bool jsonMode() { return jsonOn; }

namespace json {

std::string quote(std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\n') {
      out += "\\n", ++i;
    } else if (c == '\t') {
      out += "\\t", ++i;
    } else if (c == '\r') {
      out += "\\r", ++i;
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
      ++i;
    } else {
      const std::size_t n = utf8Length(s, i);
      // Each invalid byte becomes one U+FFFD and the scan moves on by one byte, so the next byte
      // gets its own chance to start a valid sequence.
      if (n == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(s, i, n);
        i += n;
      }
    }
  }
  out += '"';
  return out;
}

std::string base64(std::string_view in) {
  static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four output characters for every started group of three input bytes, so 4 bytes reserve 8.
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << 16 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(in[i + 1])) << 8 |
                            static_cast<unsigned char>(in[i + 2]);
    for (int k = 3; k >= 0; --k) out += table[(v >> (6 * k)) & 63];
  }
  // One leftover byte gives two characters and "==", two leftover bytes give three characters and
  // "=".
  if (const std::size_t rest = in.size() - i; rest > 0) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << 16;
    if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i + 1])) << 8;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += rest == 2 ? table[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The type field always comes first, which is why key() can put a comma before every later field.
Record::Record(std::string_view type) {
  text_ = "{\"type\":";
  text_ += quote(type);
}

void Record::key(std::string_view k) {
  text_ += ',';
  text_ += quote(k);
  text_ += ':';
}

Record &Record::str(std::string_view k, std::string_view value) {
  key(k);
  text_ += quote(value);
  return *this;
}

Record &Record::num(std::string_view k, std::uint64_t value) {
  key(k);
  text_ += std::to_string(value);
  return *this;
}

Record &Record::inum(std::string_view k, std::int64_t value) {
  key(k);
  text_ += std::to_string(value);
  return *this;
}

Record &Record::null(std::string_view k) {
  key(k);
  text_ += "null";
  return *this;
}

// Appends the closing brace only once, so fields must be added before the first call; later calls
// return the same text.
const std::string &Record::text() {
  if (!closed_) {
    text_ += '}';
    closed_ = true;
  }
  return text_;
}

// The flush after each line lets a reader act on a record while the run goes on.
void emit(Record &r) {
  if (!jsonOn) return;
  const std::string &line = r.text();
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void emitHello() {
  Record r("lha64");
  r.str("version", ORVO_VERSION).num("format", 1);
  emit(r);
}

}  // namespace json

const char *errnoCode(int err) {
  switch (err) {
    case EEXIST: return "exists";
    case ENOENT: return "not_found";
    case EROFS: return "read_only";
    // EACCES and EPERM share one code, as do ENOSPC and EDQUOT, so readers see one reason for each
    // pair.
    case EACCES:
    case EPERM: return "permission_denied";
    case ENOSPC:
    case EDQUOT: return "no_space";
    case ENAMETOOLONG: return "name_too_long";
    default: return "io";
  }
}

void emitEntry(const lzh::ArchiveMember &m, const std::string &permissions, const std::string &method) {
  if (!jsonOn) return;
  const lzh::MemberHeader &h = m.header;
  json::Record r("entry");
  r.str("name", m.display);
  // The exact stored bytes are added, base64-encoded, only when the name was not stored as UTF-16
  // and its raw form is not valid UTF-8; then the display name alone cannot give back the original
  // bytes.
  if (!h.utf16Name) {
    const std::string raw = rawName(h);
    if (!validUtf8(raw)) r.str("raw_name", json::base64(raw));
  }
  r.str("kind", m.path.symlink ? "link" : m.path.directory ? "folder" : "file");
  if (m.path.symlink) r.str("link_target", lzh::escapeName(m.path.linkTarget));
  r.num("size", h.originalSize).num("packed", h.packedSize).str("method", method).num("crc", h.crc);
  r.inum("mtime", h.mtime).str("permissions", permissions);
  // Absent header fields are written as null rather than left out, so every entry record carries
  // the same keys.
  h.unixMode ? r.num("mode", *h.unixMode) : r.null("mode");
  h.uid ? r.num("uid", *h.uid) : r.null("uid");
  h.gid ? r.num("gid", *h.gid) : r.null("gid");
  r.num("level", static_cast<std::uint64_t>(h.level));
  h.osId ? r.num("os_id", *h.osId) : r.null("os_id");
  r.str("encoding", encodingName(m.path.encoding));
  json::emit(r);
}

void emitDone(Action action, const std::string &name, const std::string &path) {
  if (!jsonOn) return;
  json::Record r("done");
  r.str("action", action).str("name", name);
  if (!path.empty()) r.str("path", path);
  json::emit(r);
}

void emitSkipped(Action action, const std::string &name, const char *code, const std::string &message,
                 const std::string &path) {
  if (!jsonOn) return;
  json::Record r("skipped");
  r.str("action", action).str("name", name).str("code", code).str("message", message);
  if (!path.empty()) r.str("path", path);
  json::emit(r);
}

void emitFailed(Action action, const std::string &name, const char *code, const std::string &message) {
  if (!jsonOn) return;
  json::Record r("failed");
  r.str("action", action).str("name", name).str("code", code).str("message", message);
  json::emit(r);
}

// The text goes through printError in either mode; the failed record appears only in JSON mode.
void entryFailed(Action action, const std::string &name, const char *code, const std::string &message) {
  printError(message);
  emitFailed(action, name, code, message);
}

namespace {

// Shared by warn and fail; their text output does not depend on the JSON mode, only this record
// does.
void notice(const char *type, const char *code, const std::string &message, const std::string &name) {
  if (!jsonOn) return;
  json::Record r(type);
  r.str("code", code).str("message", message);
  if (!name.empty()) r.str("name", name);
  json::emit(r);
}

}  // namespace

void warn(const char *code, const std::string &message, const std::string &name) {
  printWarning(message);
  notice("warning", code, message, name);
}

void fail(const char *code, const std::string &message, const std::string &name) {
  printError(message);
  notice("error", code, message, name);
}

void emitDamage(std::uint64_t offset, const std::string &message) {
  if (!jsonOn) return;
  json::Record r("damage");
  r.str("code", "damaged").num("offset", offset).str("message", message);
  json::emit(r);
}

void emitDamageRegion(const lzh::DamageRegion &d, const std::string &message) {
  if (!jsonOn) return;
  json::Record r("damage");
  // offset repeats from, so a reader that knows only the simpler damage record still finds where
  // the damage begins.
  r.str("code", "damaged").num("offset", d.from).num("from", d.from).num("to", d.to).str("why", d.why);
  r.str("message", message);
  json::emit(r);
  for (const std::string &name : d.entries) {
    json::Record e("damaged_entry");
    e.str("name", name).num("from", d.from).num("to", d.to);
    json::emit(e);
  }
}

// One meter for the whole process, created on first use.
RunMeter &RunMeter::instance() {
  static RunMeter meter;
  return meter;
}

// Setting lastNs_ to now means the first progress record comes at least 100 ms after the run
// starts.
void RunMeter::start(std::uint64_t total) {
  total_ = total;
  done_ = 0;
  lastNs_ = nowNs();
}

// Resets only the per-entry counters; done_ keeps adding up across entries.
void RunMeter::entry(const std::string &action, const std::string &name, std::uint64_t size) {
  action_ = action;
  name_ = name;
  entryDone_ = 0;
  entryTotal_ = size;
}

// Bytes count toward both the running entry and the whole run.
void RunMeter::advance(std::uint64_t bytes) {
  entryDone_ += bytes;
  done_ += bytes;
  maybeEmit();
}

// Adds to the run total only, leaving the entry counters as they were.
void RunMeter::finishEntry(std::uint64_t size) {
  done_ += size;
  maybeEmit();
}

void RunMeter::maybeEmit() {
  if (!jsonOn) return;
  const std::int64_t now = nowNs();
  // Calls within 100 ms of the last record are dropped, not queued: with calls every 30 ms,
  // roughly every fourth one writes a record.
  if (now - lastNs_ < kProgressIntervalNs) return;
  lastNs_ = now;
  json::Record r("progress");
  r.str("action", action_).str("name", name_).num("entry_done", entryDone_).num("entry_total", entryTotal_);
  r.num("done", done_).num("total", total_);
  json::emit(r);
}

}  // namespace lha64
