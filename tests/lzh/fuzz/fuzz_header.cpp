// Fuzz target: the member-header reader and the archive scan over arbitrary
// bytes, plus path assembly of whatever headers come out, and extraction of
// every member found into a scratch folder. Nothing may read out of bounds,
// loop, allocate without bound, or change anything outside the target.
#include "fuzz_extract.h"
#include "lzh/archive.h"
#include "lzh/names.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lzh::MemoryReader in(data, size);
  lzh::HeaderRead r = lzh::readHeader(in, 0);
  if (r.status == lzh::HeaderStatus::ok) {
    lzh::EntryPath p = lzh::entryPath(r.header);
    (void)p.display();
    // A header that was read must be writable again at a writable level.
    lzh::MemberHeader h = r.header;
    if (h.level <= 2 && h.method.size() == 5) {
      std::vector<std::uint8_t> out;
      std::string err;
      (void)lzh::buildHeader(h, out, err);
    }
  }
  lzh::ArchiveScan s = lzh::scanArchive(in);
  for (const auto &m : s.members)
    if (m.end() > size || m.dataOffset < m.headerOffset) __builtin_trap();
  // Members follow each other without gaps from the prefix on; a scan that
  // found no archive keeps none; damage and trailing data exclude each other.
  std::uint64_t next = s.prefixLength;
  for (const auto &m : s.members) {
    if (m.headerOffset != next) __builtin_trap();
    next = m.end();
  }
  if (!s.ok && (!s.members.empty() || !s.damage.empty() || !s.warning.empty())) __builtin_trap();
  if (!s.damage.empty() && !s.warning.empty()) __builtin_trap();

  // The stored bytes stand in for the content: the decoders have their own
  // targets, and the names are what can lead a write astray.
  static fuzzlzh::ScratchTarget scratch;
  scratch.fresh();
  for (const auto &m : s.members)
    scratch.extract(m, data + m.dataOffset,
                    static_cast<std::size_t>(std::min<std::uint64_t>(m.header.packedSize, 256)));
  scratch.check();
  return 0;
}
