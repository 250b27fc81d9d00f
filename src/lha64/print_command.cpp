// Printing (-p): the selected entries' contents, decoded, one after the
// other on standard output in archive order, and nothing else there: every
// message goes to standard error, so a program reading the bytes (a viewer
// showing an entry without extracting it) gets the data alone. The bytes are
// written as they decode, so an entry whose CRC fails has been written in
// full by the time the failure is reported; the exit status says so. An
// entry from a Mac that holds a MacBinary file prints its data fork, the
// file that extraction writes.
#include "lha64/archive_open.h"
#include "lha64/commands.h"
#include "lha64/json_records.h"
#include "lha64/macbinary.h"
#include "lha64/matching.h"
#include "lha64/output.h"
#include "lha64/safe_output.h"
#include "lha64/stream_walk.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace lha64 {

namespace {

std::string hex4(std::uint16_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04x", v);
  return b;
}

// A Mac entry printed as extraction writes it: the bytes go out as they
// decode, except that the first 128 are held until they tell whether the
// entry is a MacBinary file; if so only its data fork passes (the header and
// the resource fork are left out), otherwise everything, as stored.
class DataForkSink : public lzh::ByteSink {
public:
  DataForkSink(lzh::ByteSink &out, std::uint64_t total) : out_(out), total_(total) {}

  bool write(const std::uint8_t *p, std::size_t n) override {
    if (!decided_) {
      const std::size_t k = std::min(n, kMacBinaryHeaderSize - held_);
      std::copy_n(p, k, head_ + held_);
      held_ += k;
      p += k;
      n -= k;
      if (held_ < kMacBinaryHeaderSize) return true;
      if (!decide()) return false;
    }
    return pass(p, n);
  }

  // After the last byte: an entry shorter than a MacBinary header is
  // printed as it is.
  bool finish() { return decided_ || out_.write(head_, held_); }

private:
  bool decide() {
    decided_ = true;
    if (auto layout = parseMacBinary(head_, total_)) {
      from_ = layout->dataStart;
      to_ = layout->dataStart + layout->dataLength;
    }
    pos_ = 0;
    return pass(head_, held_);
  }

  // Writes the part of the n bytes at the current position that lies in
  // [from_, to_).
  bool pass(const std::uint8_t *p, std::size_t n) {
    const std::uint64_t start = pos_, end = pos_ + n;
    pos_ = end;
    const std::uint64_t a = std::max(start, from_), b = std::min(end, to_);
    return a >= b || out_.write(p + (a - start), static_cast<std::size_t>(b - a));
  }

  lzh::ByteSink &out_;
  std::uint64_t total_;
  std::uint8_t head_[kMacBinaryHeaderSize] = {};
  std::size_t held_ = 0;
  bool decided_ = false;
  std::uint64_t pos_ = 0, from_ = 0, to_ = UINT64_MAX;
};

// Prints one file entry; false when it could not be printed whole and right.
bool printEntry(lzh::RandomReader &in, const lzh::ArchiveMember &m, lzh::Decoder &decoder) {
  const lzh::MemberHeader &h = m.header;
  lzh::Method method;
  if (!lzh::parseMethod(h.method, method)) {
    printError(m.display + ": unsupported method " + lzh::replaceControls(h.method) + ": not printed");
    return false;
  }
  FdSink out(STDOUT_FILENO, nullptr);
  DataForkSink mac(out, h.originalSize);
  const bool fromMac = h.osId == lzh::kOsMac;
  lzh::ByteSink &sink = fromMac ? static_cast<lzh::ByteSink &>(mac) : out;
  lzh::RangeSource src(in, m.dataOffset, h.packedSize);
  lzh::DecodeResult r = decoder.decode(method, src, h.packedSize, h.originalSize, sink);
  if (fromMac && !out.error()) mac.finish();
  if (out.error()) {
    printError(m.display + ": cannot write to standard output: " + std::strerror(out.error()));
    return false;
  }
  if (r.result != lzh::Result::ok) {
    printError(m.display + ": " + std::string(lzh::resultText(r.result)) +
               " (the bytes decoded before it were written)");
    return false;
  }
  if (r.written != h.originalSize) {
    printError(m.display + ": wrong size (" + std::to_string(r.written) + " bytes written, " +
               std::to_string(h.originalSize) + " stored)");
    return false;
  }
  if (r.crc != h.crc) {
    printError(m.display + ": CRC error (stored " + hex4(h.crc) + ", computed " + hex4(r.crc) +
               "); the bytes written are damaged");
    return false;
  }
  return true;
}

// Prints a selected member; false when it failed.
bool printSelected(lzh::RandomReader &in, const lzh::ArchiveMember &m, lzh::Decoder &decoder) {
  if (m.path.directory) {
    printWarning(m.display + ": a folder: skipped");
    return true;
  }
  if (m.path.symlink) {
    printWarning(m.display + ": a symbolic link: skipped");
    return true;
  }
  return printEntry(in, m, decoder);
}

int printStream(const Options &opt) {
  lzh::StreamReader in(STDIN_FILENO);
  lzh::ArchiveScan scan;
  StreamSelection selection(opt.names);
  lzh::Decoder decoder;
  bool failed = false;
  walkStream(in, scan, [&](const lzh::ArchiveMember &m) {
    if (selection.selects(m) && !printSelected(in, m, decoder)) failed = true;
  });
  if (!scan.ok) {
    fail("not_an_archive", std::string(kStdinName) + ": " + scan.error);
    return 1;
  }
  for (const std::string &n : selection.unmatched()) {
    fail("no_entry", "no entry \"" + n + "\" in " + kStdinName, n);
    failed = true;
  }
  if (reportDamage(kStdinName, scan, "the entries from there on are not printed")) failed = true;
  return failed ? 1 : 0;
}

}  // namespace

int runPrint(const Options &opt) {
  if (readsStdin(opt.archive)) return printStream(opt);
  bool missing = false;
  auto a = openArchive(opt.archive, false, missing, opt.recover);
  if (!a) return 1;
  std::vector<std::string> unmatched;
  std::vector<bool> sel = selectMembers(a->scan.members, opt.names, unmatched);
  for (const std::string &n : unmatched) fail("no_entry", "no entry \"" + n + "\" in " + opt.archive, n);
  bool failed = !unmatched.empty();
  lzh::Decoder decoder;  // one for the run: its tables are large
  for (std::size_t i = 0; i < sel.size(); ++i) {
    if (!sel[i]) continue;
    if (!printSelected(a->reader, a->scan.members[i], decoder)) failed = true;
  }
  if (reportDamage(opt.archive, a->scan, "the entries from there on are not printed")) failed = true;
  return failed ? 1 : 0;
}

}  // namespace lha64
