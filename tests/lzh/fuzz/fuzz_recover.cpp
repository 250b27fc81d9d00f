// Fuzz target: the recovering walk over arbitrary bytes. Nothing may read
// out of bounds, loop or take more than linear time; members lie inside the
// input in archive order; damaged stretches lie inside it, in order, without
// overlapping; an input the plain scan reads to its end reads the same.
#include "lzh/archive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  lzh::MemoryReader in(data, size);
  lzh::ArchiveScan r = lzh::recoverArchive(in);
  std::uint64_t last = 0;
  bool first = true;
  for (const auto &m : r.members) {
    if (m.end() > size || m.dataOffset < m.headerOffset) __builtin_trap();
    if (!first && m.headerOffset <= last) __builtin_trap();
    last = m.headerOffset;
    first = false;
  }
  std::uint64_t regionEnd = 0;
  for (const auto &d : r.regions) {
    if (d.from > d.to || d.to > size || d.from < regionEnd || d.why.empty()) __builtin_trap();
    regionEnd = d.to;
  }
  if (!r.ok && !r.members.empty()) __builtin_trap();
  if (!r.regions.empty() && !r.recovered) __builtin_trap();
  lzh::ArchiveScan s = lzh::scanArchive(in);
  if (s.ok && s.damage.empty() && s.warning.empty()) {
    if (r.recovered || r.members.size() != s.members.size()) __builtin_trap();
    for (std::size_t i = 0; i < s.members.size(); ++i)
      if (r.members[i].headerOffset != s.members[i].headerOffset) __builtin_trap();
  }
  return 0;
}
