// Printing (-p): the selected entries' contents, decoded, one after the
// other on standard output in archive order, and nothing else there: every
// message goes to standard error, so a program reading the bytes (a viewer
// showing an entry without extracting it) gets the data alone. The bytes are
// written as they decode, so an entry whose CRC fails has been written in
// full by the time the failure is reported; the exit status says so.
#include "lha64/archive_open.h"
#include "lha64/commands.h"
#include "lha64/json_records.h"
#include "lha64/matching.h"
#include "lha64/output.h"
#include "lha64/safe_output.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace lha64 {

namespace {

std::string hex4(std::uint16_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04x", v);
  return b;
}

// Prints one file entry; false when it could not be printed whole and right.
bool printEntry(OpenedArchive &a, const lzh::ArchiveMember &m, lzh::Decoder &decoder) {
  const lzh::MemberHeader &h = m.header;
  lzh::Method method;
  if (!lzh::parseMethod(h.method, method)) {
    printError(m.display + ": unsupported method " + lzh::replaceControls(h.method) + ": not printed");
    return false;
  }
  FdSink out(STDOUT_FILENO, nullptr);
  lzh::RangeSource src(a.reader, m.dataOffset, h.packedSize);
  lzh::DecodeResult r = decoder.decode(method, src, h.packedSize, h.originalSize, out);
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

}  // namespace

int runPrint(const Options &opt) {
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
    const lzh::ArchiveMember &m = a->scan.members[i];
    if (m.path.directory) {
      printWarning(m.display + ": a folder: skipped");
      continue;
    }
    if (m.path.symlink) {
      printWarning(m.display + ": a symbolic link: skipped");
      continue;
    }
    if (!printEntry(*a, m, decoder)) failed = true;
  }
  if (reportDamage(opt.archive, a->scan, "the entries from there on are not printed")) failed = true;
  return failed ? 1 : 0;
}

}  // namespace lha64
