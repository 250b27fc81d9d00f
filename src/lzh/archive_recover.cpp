// Reading a damaged archive past its damage. LHA has no index: each member
// is a header followed by its data, so after a damaged stretch the walk can
// pick up again at the next header. Finding that header is a search through
// bytes that may be anything (compressed data, another archive stored as a
// member, junk), so a candidate counts only when everything about it that
// can be checked holds, and where the search starts decides whether stored
// archives are taken apart (see recoverArchive in archive.h).
//
// Time stays linear in the input: the stretches searched never overlap (each
// search starts at or after the header the one before found); candidate
// headers share the plain scan's budget of header bytes, after which only
// headers short enough to check inside the search buffer are read; and the
// data checked for its CRC is held to a budget proportional to the file.
#include "lzh/archive.h"
#include "lzh/scan_search.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace lzh {

namespace {

using scan::CountingReader;
using scan::kLevelOffset;
using scan::kProbe;

// Past the budget, a candidate's whole header must lie within this many
// bytes: real headers are a few hundred bytes long, and look-alikes whose
// extended headers run on are refused without reading them.
constexpr std::size_t kShortHeader = 512;
constexpr std::size_t kChunk = 64 * 1024;

std::uint16_t u16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t *p) {
  return static_cast<std::uint32_t>(u16(p)) | (static_cast<std::uint32_t>(u16(p + 2)) << 16);
}

bool knownMethod(const std::string &tag, Method &m) { return parseMethod(tag, m); }

// Methods whose data is stored as is: packed and original sizes agree.
bool storedMethod(Method m) { return m == Method::lh0 || m == Method::lz4 || m == Method::pm0; }

// The input as if it went on past its end: a header whose data runs past the
// end still reads, so the entry it names can be reported.
class EndlessReader : public RandomReader {
public:
  explicit EndlessReader(RandomReader &in) : in_(in) {}
  std::size_t readAt(std::uint64_t offset, std::uint8_t *buf, std::size_t n) override {
    return in_.readAt(offset, buf, n);
  }
  std::uint64_t size() const override { return std::numeric_limits<std::uint64_t>::max() / 4; }

private:
  RandomReader &in_;
};

// The checks on the base header that need no further read: a known method,
// a level of 0 to 3, a total size and sizes that fit in the file and, with
// shortOnly, a whole header (extended headers included) of at most
// kShortHeader bytes within the n bytes at p.
bool plausibleAt(const std::uint8_t *p, std::size_t n, std::uint64_t off, std::uint64_t fileSize, bool shortOnly) {
  Method m;
  if (!knownMethod(std::string(reinterpret_cast<const char *>(p + 2), 5), m)) return false;
  const std::uint64_t left = fileSize - off;
  switch (p[kLevelOffset]) {
    case 0:
    case 1: {
      const std::size_t h = p[0];
      if (h < 22 || std::uint64_t{h} + 2 + u32(p + 7) > left) return false;
      if (!shortOnly || p[kLevelOffset] == 0) return true;
      std::size_t at = h + 2;  // the chain of extended headers, each ending in the next one's size
      if (at > n) return false;
      for (std::size_t size = u16(p + h); size != 0; size = u16(p + at - 2)) {
        if (size < 3) return false;
        at += size;
        if (at > kShortHeader || at > n) return false;
      }
      return true;
    }
    case 2: {
      const std::uint64_t total = u16(p);
      if (n < 26 || total < 26 || total + u32(p + 7) > left) return false;
      return !shortOnly || total <= kShortHeader;
    }
    case 3: {
      if (n < 32 || u16(p) != 4) return false;
      const std::uint64_t total = u32(p + 24);
      if (total < 32 || total + u32(p + 7) > left) return false;
      return !shortOnly || total <= kShortHeader;
    }
    default: return false;
  }
}

bool saneBytes(const std::string &s, bool separators) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F || (c == kDirectorySeparator && !separators)) return false;
  return true;
}

// The checks on a header that read whole: a name that is there and holds no
// control characters, sizes that agree with the method, and for a folder or
// link (which has no data whose CRC could confirm it) a header CRC.
bool saneHeader(const MemberHeader &h) {
  Method m;
  if (!knownMethod(h.method, m)) return false;
  if (h.name.empty() && h.directory.empty() && !h.utf16Name) return false;
  if (!saneBytes(h.name, false) || !saneBytes(h.directory, true)) return false;
  if (storedMethod(m) && h.packedSize != h.originalSize) return false;
  if (m == Method::lhd) return h.packedSize == 0 && h.hasHeaderCrc;
  return true;
}

// A sink that keeps nothing: the decoder's CRC is all a check needs.
class DiscardSink : public ByteSink {
public:
  bool write(const std::uint8_t *, std::size_t) override { return true; }
};

class Walk {
public:
  explicit Walk(RandomReader &in) : in_(in), decodeBudget_(16 * in.size() + (256u << 20)) {}

  // The offset of the first candidate header at or after from, or nothing.
  std::optional<std::uint64_t> search(std::uint64_t from) {
    std::vector<std::uint8_t> buf(kChunk + kShortHeader);
    CountingReader counted(in_);
    const std::uint64_t size = in_.size();
    for (std::uint64_t at = from; at < size; at += kChunk) {
      const std::size_t got = in_.readAt(at, buf.data(), buf.size());
      if (got < kProbe) break;
      for (std::size_t i = 0; i + kProbe <= got && i < kChunk; ++i) {
        const std::uint8_t *p = &buf[i];
        if (p[2] != '-' || p[6] != '-' || p[kLevelOffset] > 3) continue;
        const bool shortOnly = counted.bytesRead() > scan::kSearchBudget;
        if (!plausibleAt(p, got - i, at + i, size, shortOnly)) continue;
        HeaderRead r = readHeader(counted, at + i);
        if (r.status == HeaderStatus::ok && saneHeader(r.header)) return at + i;
      }
    }
    return std::nullopt;
  }

  // True when the member's data decodes to its size with its CRC. The bytes
  // decoded for these checks are held to 16 times the file and 256 MiB, more
  // than real archives unpack to; past that (headers made to claim huge
  // sizes) a member counts as damaged: the search then looks inside its
  // data, which costs time in proportion to it and loses no entry.
  bool intact(const ArchiveMember &m) {
    Method method;
    if (!parseMethod(m.header.method, method)) return false;
    if (m.header.originalSize > decodeBudget_) return false;
    decodeBudget_ -= m.header.originalSize;
    RangeSource src(in_, m.dataOffset, m.header.packedSize);
    DiscardSink sink;
    DecodeResult r = decoder_.decode(method, src, m.header.packedSize, m.header.originalSize, sink);
    return r.result == Result::ok && r.written == m.header.originalSize && r.crc == m.header.crc;
  }

  // The name of the entry whose header starts at offset, when the header
  // reads whole although its data runs past the end of the file.
  std::optional<std::string> entryCutShort(std::uint64_t offset) {
    EndlessReader endless(in_);
    HeaderRead r = readHeader(endless, offset);
    if (r.status != HeaderStatus::ok || !saneHeader(r.header)) return std::nullopt;
    return entryPath(r.header).display();
  }

private:
  RandomReader &in_;
  Decoder decoder_;
  std::uint64_t decodeBudget_;
};

std::string at(std::uint64_t off) { return " at offset " + std::to_string(off); }

ArchiveMember memberFrom(HeaderRead &r, std::uint64_t offset) {
  ArchiveMember m;
  m.header = std::move(r.header);
  m.path = entryPath(m.header);
  m.display = m.path.display();
  m.headerOffset = offset;
  m.dataOffset = r.dataOffset;
  return m;
}

}  // namespace

ArchiveScan recoverArchive(RandomReader &in) {
  ArchiveScan base = scanArchive(in);
  if (base.ok && base.damage.empty() && base.warning.empty()) return base;
  ArchiveScan s;
  s.ok = true;
  s.recovered = true;
  std::uint64_t pos = 0;
  if (base.ok) {
    s.prefixLength = base.prefixLength;
    s.members = std::move(base.members);
    pos = s.members.empty() ? s.prefixLength : s.members.back().end();
  }
  Walk walk(in);
  bool lastChecked = false;  // the last member's data was found intact
  for (;;) {
    HeaderRead r = readHeader(in, pos);
    if (r.status == HeaderStatus::ok) {
      s.members.push_back(memberFrom(r, pos));
      pos = s.members.back().end();
      lastChecked = false;
      continue;
    }
    if (r.status == HeaderStatus::end && (pos >= in.size() || scan::paddingOnly(in, pos + 1))) break;

    DamageRegion region;
    region.from = pos;
    if (r.status == HeaderStatus::end) region.why = "a zero byte" + at(pos) + " where a header should start";
    else
      region.why = (r.status == HeaderStatus::truncated ? "truncated" : "bad header") + at(pos) + " (" + r.error + ")";
    if (auto cut = walk.entryCutShort(pos)) region.entries.push_back(*cut);
    std::uint64_t searchFrom = pos + 1;
    if (!s.members.empty() && s.members.back().end() == pos && !lastChecked) {
      const ArchiveMember &last = s.members.back();
      if (walk.intact(last)) {
        lastChecked = true;
      } else {
        // Bytes cut out of its data would put the next header inside it.
        region.from = last.dataOffset;
        searchFrom = last.dataOffset;
        region.why = "the data of " + last.display + at(last.dataOffset) + " fails its CRC check, then " + region.why;
        region.entries.insert(region.entries.begin(), last.display);
      }
    }
    std::optional<std::uint64_t> next = walk.search(searchFrom);
    if (!next) {
      // Bytes after the marker, or trailing bytes that never were a header,
      // are not part of the archive: the same rule as the plain scan's.
      const bool trailing = region.entries.empty() && region.from == pos &&
                            (r.status == HeaderStatus::end || !scan::headerShapedAt(in, pos));
      if (trailing) {
        if (r.status != HeaderStatus::end)
          s.warning =
              std::to_string(in.size() - pos) + " bytes of trailing data" + at(pos) + " are not part of the archive";
        break;
      }
      region.to = in.size();
      s.regions.push_back(std::move(region));
      break;
    }
    region.to = *next;
    s.regions.push_back(std::move(region));
    pos = *next;
    lastChecked = false;
  }
  if (s.members.empty()) {
    // Nothing to show: one clear message instead of a listing of nothing.
    s.ok = false;
    s.error = "no entry could be recovered: no valid header in its " + std::to_string(in.size()) + " bytes";
  } else if (s.regions.empty()) {
    // Both walks read the same headers, so this walk meets the damage the
    // plain scan met; should it ever not, the plain scan's word stands.
    s.damage = base.ok ? base.damage : base.error;
  } else {
    s.damage = s.regions.front().why;
  }
  return s;
}

}  // namespace lzh
