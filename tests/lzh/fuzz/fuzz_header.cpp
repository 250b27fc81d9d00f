// Fuzz target: the member-header reader and the archive scan over arbitrary
// bytes, plus path assembly of whatever headers come out, and extraction of
// every member found into a scratch folder, then of the entries one name
// selects, flat (as -x -i NAME). Nothing may read out of bounds, loop,
// allocate without bound, or change anything outside the target; and a flat
// extraction leaves nothing in the target but what the named entries hold.
#include "fuzz_extract.h"
#include "lha64/matching.h"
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

  // -x -i NAME, NAME one member's listed name. The entries NAME stands for,
  // by the rule stated plainly: those that carry it, and those below it
  // when one of them is a folder entry (or none carries it).
  if (s.members.empty()) return 0;
  const std::string name = lha64::matchKey(s.members[size % s.members.size()].display);
  const std::string key = lha64::matchKey(lzh::unescapeName(name));
  bool carried = false, folder = false;
  for (const auto &m : s.members)
    if (m.path.joined() == key) {
      carried = true;
      folder = folder || m.path.directory;
    }
  const bool below = !carried || folder;
  std::multimap<std::string, std::string> allowed;
  for (const auto &m : s.members) {
    const std::string joined = m.path.joined();
    const bool named = joined == key || (below && joined.size() > key.size() &&
                                         joined.compare(0, key.size(), key) == 0 && joined[key.size()] == '/');
    lzh::TargetPath t = lzh::targetPath(m.path);
    if (!named || m.path.directory || t.parts.empty()) continue;
    if (m.path.symlink) {
      allowed.emplace(t.parts.back(), "l:" + lzh::escapeName(m.path.linkTarget));
    } else {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(m.header.packedSize, 256));
      allowed.emplace(t.parts.back(), "f:" + std::string(reinterpret_cast<const char *>(data + m.dataOffset), n));
    }
  }
  std::vector<std::string> unmatched;
  const std::vector<bool> sel = lha64::selectMembers(s.members, {name}, unmatched);
  if (!unmatched.empty()) __builtin_trap();  // a listed name always selects its entry
  scratch.fresh();
  for (std::size_t i = 0; i < sel.size(); ++i)
    if (sel[i])
      scratch.extractFlat(s.members[i], data + s.members[i].dataOffset,
                          static_cast<std::size_t>(std::min<std::uint64_t>(s.members[i].header.packedSize, 256)));
  scratch.check();
  scratch.checkTargetHoldsOnly(allowed);
  return 0;
}
