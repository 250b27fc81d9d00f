// Saving what can be saved of a damaged archive (--recover --copy-to=NEW):
// every entry that tests good is copied into a new archive byte for byte,
// header and data, in archive order, then the end marker. Nothing is
// compressed again, so each entry keeps its method, name bytes, times and
// CRC exactly. The damaged archive is only read. The new archive is written
// to a temporary file beside its name and renamed into place at the end, and
// only when nothing stands at that name (no -f: a repaired copy never
// replaces a file).
#include "lha64/archive_open.h"
#include "lha64/commands.h"
#include "lha64/json_records.h"
#include "lha64/output.h"
#include "lha64/temp_cleanup.h"
#include "lha64/temp_family.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace lha64 {

namespace {

const char *kCopy = "copy";

class DiscardSink : public lzh::ByteSink {
public:
  explicit DiscardSink(Progress &p) : progress_(p) {}
  bool write(const std::uint8_t *, std::size_t n) override {
    progress_.advance(n);
    return true;
  }

private:
  Progress &progress_;
};

// Why the member does not test good, or empty when it does.
std::string testMember(OpenedArchive &a, const lzh::ArchiveMember &m, lzh::Decoder &decoder, const char *&code) {
  const lzh::MemberHeader &h = m.header;
  if (m.path.directory || m.path.symlink) return {};
  lzh::Method method;
  if (!lzh::parseMethod(h.method, method)) {
    code = "unsupported_method";
    return "unsupported method " + lzh::replaceControls(h.method);
  }
  Progress progress("Testing", m.display, h.originalSize);
  DiscardSink sink(progress);
  lzh::RangeSource src(a.reader, m.dataOffset, h.packedSize);
  lzh::DecodeResult r = decoder.decode(method, src, h.packedSize, h.originalSize, sink);
  if (r.result != lzh::Result::ok) {
    code = "corrupt_data";
    return std::string(lzh::resultText(r.result));
  }
  if (r.written != h.originalSize) {
    code = "wrong_size";
    return "wrong size";
  }
  if (r.crc != h.crc) {
    code = "crc";
    return "CRC error";
  }
  return {};
}

// Copies the members that test good and commits the new archive; the exit
// status of the run.
int copyGoodEntries(const Options &opt, OpenedArchive &a, lzh::ArchiveWriter &w) {
  std::string error;
  lzh::Decoder decoder;
  std::size_t copied = 0;
  bool failed = false;
  for (const lzh::ArchiveMember &m : a.scan.members) {
    const char *code = "io";
    const std::string why = testMember(a, m, decoder, code);
    if (!why.empty()) {
      entryFailed(kCopy, m.display, code, m.display + ": " + why + ": not copied");
      failed = true;
      continue;
    }
    if (!w.copyFrom(a.reader, m.headerOffset, m.end() - m.headerOffset)) {
      fail("io", opt.copyTo + ": " + w.lastError() + ": not written");
      return 1;
    }
    ++copied;
    printLine("Copied " + m.display);
    emitDone(kCopy, m.display);
  }
  const bool damaged = reportDamage(opt.archive, a.scan, "the entries from there on are not copied");
  if (copied == 0) {
    fail("nothing_to_copy", opt.archive + ": no entry tests good: " + opt.copyTo + " not written");
    return 1;
  }
  const std::uint8_t end = 0;
  if (!w.write(&end, 1) || !w.commit(error, false)) {
    fail(errno == EEXIST ? "exists" : "io", (error.empty() ? w.lastError() : error) + ": not written", opt.copyTo);
    return 1;
  }
  printLine("Wrote " + opt.copyTo + " with " + std::to_string(copied) + " of " + std::to_string(a.scan.members.size()) +
            " entries");
  return failed || damaged ? 1 : 0;
}

}  // namespace

int runCopyTo(const Options &opt) {
  struct stat st {};
  if (::lstat(opt.copyTo.c_str(), &st) == 0) {
    fail("exists", opt.copyTo + " exists: not written (give the repaired copy a new name)", opt.copyTo);
    return 1;
  }
  bool missing = false;
  auto a = openArchive(opt.archive, false, missing, true);
  if (!a) return 1;
  lzh::ArchiveWriter w(kTempFamily);
  std::string error;
  {
    SignalBlock held;
    if (!w.begin(opt.copyTo, error)) {
      fail(errnoCode(errno), error);
      return 1;
    }
    setCleanupPath(w.tempPath());
  }
  const int status = copyGoodEntries(opt, *a, w);
  setCleanupPath("");
  return status;
}

}  // namespace lha64
