// Finding the members of an archive. There is no index: members are walked
// header by header. A self-extracting program before the first member is
// skipped by searching for a header that validates; skipped bytes count as
// such a program only when they start with the signature of one, otherwise
// they are damage at offset 0 (a first header zeroed or broken).
//
// How the walk ends decides whether the archive may be rewritten:
//  - cleanly: at the 0x00 marker (whatever follows it, unless it is more of
//    the archive), or at the end of the file or before nothing but 0x00 and
//    0x1A padding (CP/M and DOS copies, transfer padding) where some writers
//    leave the marker out;
//  - damaged: bytes at a member boundary that were a header (a bad checksum,
//    a changed method byte, a zeroed size byte, a header or data cut short),
//    or that stand before more headers. The members before the damage are
//    kept so that they can still be listed and extracted;
//  - at trailing data: other bytes after the last member and no marker (a
//    warning). Bytes there that are still shaped like a header (see
//    headerShaped) are damage instead: the last member lost its header.
#include "lzh/archive.h"
#include "lzh/scan_search.h"

#include <algorithm>

namespace lzh {

namespace {

// How far to search for the first header of a self-extractor, and for the
// payload that follows a stub's own small archive.
constexpr std::uint64_t kSfxSearchLimit = 16u << 20;

// Past the header budget (scan_search.h) the search for a self-extractor's
// payload gives up, as it does at the end of its range.
using scan::CountingReader;
using scan::kLevelOffset;
using scan::kProbe;
using scan::kSearchBudget;
using scan::paddingOnly;
// Enough of a damaged header for its level 0/1 checksum: the size byte, the
// checksum byte and up to 255 bytes it covers.
constexpr std::size_t kHeaderProbe = 2 + 255;

bool methodAt(const std::uint8_t *p) { return isMethodTag(p + 2); }

bool tagAt(const std::uint8_t *p) { return methodAt(p) && p[kLevelOffset] <= 3; }

// The offset of the first valid header at or after from, or -1.
std::int64_t searchHeader(RandomReader &in, std::uint64_t from) {
  constexpr std::size_t kChunk = 64 * 1024;
  std::vector<std::uint8_t> buf(kChunk + kProbe);
  CountingReader counted(in);
  std::uint64_t end = std::min<std::uint64_t>(in.size(), from + kSfxSearchLimit);
  for (std::uint64_t at = from; at < end; at += kChunk) {
    std::size_t got = in.readAt(at, buf.data(), buf.size());
    if (got < kProbe) break;
    for (std::size_t i = 0; i + kProbe <= got && i < kChunk; ++i) {
      if (!tagAt(&buf[i])) continue;
      if (counted.bytesRead() > kSearchBudget) return -1;
      HeaderRead r = readHeader(counted, at + i);
      if (r.status == HeaderStatus::ok) return static_cast<std::int64_t>(at + i);
    }
  }
  return -1;
}

// Where the member would end if the bytes at p were its header, read only
// from the base-header fields that give the sizes (no validation), or 0 when
// the level byte is none of 0-3. A damaged header whose sizes still lead to
// the next header is damage, not trailing data.
std::uint64_t declaredEnd(const std::uint8_t *h, std::size_t n, std::uint64_t p) {
  if (n < 32) return 0;
  auto u16 = [&](std::size_t i) { return static_cast<std::uint64_t>(h[i] | (h[i + 1] << 8)); };
  auto u32 = [&](std::size_t i) { return u16(i) | (u16(i + 2) << 16); };
  switch (h[kLevelOffset]) {
    case 0:
    case 1: return p + h[0] + 2 + u32(7);
    case 2: return p + u16(0) + u32(7);
    case 3: return p + u32(24) + u32(7);
    default: return 0;
  }
}

// True when the member declared by the header bytes h at p ends exactly at
// the end of the input, or at a 0x00 marker followed by nothing but padding.
bool endsTheArchive(RandomReader &in, const std::uint8_t *h, std::size_t n, std::uint64_t p) {
  const std::uint64_t end = declaredEnd(h, n, p);
  if (end <= p || end > in.size()) return false;
  if (end == in.size()) return true;
  std::uint8_t marker = 1;
  return in.readAt(end, &marker, 1) == 1 && marker == 0 && paddingOnly(in, end + 1);
}

// The first bytes of the programs that carry an archive behind them as a
// self-extractor: DOS and Windows executables ("MZ", rarely "ZM"), ELF,
// Amiga hunk files (00 00 03 F3), Human68k .x files ("HU"), Atari .TOS and
// .PRG files (60 1A), and DOS .COM files, which have no header and start
// with a jump (E9 near, EB short). Leading bytes that start otherwise are
// not a program but damage where the first header should be.
bool programSignature(const std::uint8_t *p, std::size_t n) {
  if (n >= 2 && ((p[0] == 'M' && p[1] == 'Z') || (p[0] == 'Z' && p[1] == 'M'))) return true;
  if (n >= 4 && p[0] == 0x7F && p[1] == 'E' && p[2] == 'L' && p[3] == 'F') return true;
  if (n >= 4 && p[0] == 0x00 && p[1] == 0x00 && p[2] == 0x03 && p[3] == 0xF3) return true;
  if (n >= 2 && p[0] == 'H' && p[1] == 'U') return true;
  if (n >= 2 && p[0] == 0x60 && p[1] == 0x1A) return true;
  return n >= 1 && (p[0] == 0xE9 || p[0] == 0xEB);
}

// Bytes at p that were a header before damage hit them: a level byte of 0-3
// and at least one more sign of a header: one dash of the method tag left,
// the three letters of a known method between two damaged dashes, a level 0
// or 1 checksum that still matches, or sizes that lead exactly to the end of
// the archive. Random bytes and text seldom have a level byte of 0-3, and
// almost never one of the others with it.
bool headerShaped(RandomReader &in, const std::uint8_t *h, std::size_t n, std::uint64_t p) {
  if (n < kProbe || h[kLevelOffset] > 3) return false;
  if (h[2] == '-' || h[6] == '-') return true;
  std::uint8_t tag[5] = {'-', h[3], h[4], h[5], '-'};
  Method known;
  if (parseMethod(std::string_view(reinterpret_cast<const char *>(tag), 5), known) ||
      (tag[1] == 'l' && tag[2] == 'h' && tag[3] == 'd'))
    return true;
  if (h[kLevelOffset] <= 1 && n >= std::size_t{h[0]} + 2u) {
    unsigned sum = 0;
    for (std::size_t i = 2; i < std::size_t{h[0]} + 2u; ++i) sum += h[i];
    if (static_cast<std::uint8_t>(sum) == h[1] && h[0] >= kProbe) return true;
  }
  return endsTheArchive(in, h, n, p);
}

std::string at(std::uint64_t off) { return " at offset " + std::to_string(off); }

// Bytes at a member boundary that are neither a header nor the end marker.
// Sets the damage or the trailing-data warning of s.
void classifyUnreadable(RandomReader &in, std::uint64_t pos, const HeaderRead &r, ArchiveScan &s) {
  std::uint8_t head[kHeaderProbe] = {};
  std::size_t got = in.readAt(pos, head, sizeof head);
  bool claimsHeader = got >= 7 ? methodAt(head) : (got >= 3 && head[2] == '-');
  if (claimsHeader) {
    s.damage = (r.status == HeaderStatus::truncated ? "truncated" : "bad header") + at(pos) + " (" + r.error + ")";
    return;
  }
  if (paddingOnly(in, pos)) return;
  if (headerShaped(in, head, got, pos)) {
    s.damage = "bad header" + at(pos) + " (no method tag where a header should start)";
    return;
  }
  std::uint64_t end = declaredEnd(head, got, pos);
  if (end > pos && end < in.size() && readHeader(in, end).status == HeaderStatus::ok) {
    s.damage = "bad header" + at(pos) + " (no method tag, but its sizes lead to the header" + at(end) + ")";
    return;
  }
  std::int64_t next = searchHeader(in, pos + 1);
  if (next >= 0) {
    s.damage = "unreadable bytes" + at(pos) + " before another header" + at(static_cast<std::uint64_t>(next));
    return;
  }
  s.warning = std::to_string(in.size() - pos) + " bytes of trailing data" + at(pos) + " are not part of the archive";
}

// A zero byte at a member boundary before the end of the file.
void classifyAfterMarker(RandomReader &in, std::uint64_t pos, ArchiveScan &s) {
  if (paddingOnly(in, pos + 1)) return;
  std::uint8_t head[kProbe] = {};
  std::size_t got = in.readAt(pos, head, sizeof head);
  if (got == sizeof head && tagAt(head)) {
    s.damage = "bad header" + at(pos) + " (its size byte is 0)";
    return;
  }
  std::int64_t next = searchHeader(in, pos + 1);
  if (next >= 0)
    s.damage = "end marker" + at(pos) + " followed by another header" + at(static_cast<std::uint64_t>(next));
  // Anything else after a marker is not part of the archive and is ignored.
}

}  // namespace

bool scan::paddingOnly(RandomReader &in, std::uint64_t offset) {
  std::vector<std::uint8_t> buf(64 * 1024);
  for (std::uint64_t at = offset; at < in.size();) {
    std::size_t got = in.readAt(at, buf.data(), buf.size());
    if (got == 0) return false;
    for (std::size_t i = 0; i < got; ++i)
      if (buf[i] != 0x00 && buf[i] != 0x1A) return false;
    at += got;
  }
  return true;
}

bool scan::headerShapedAt(RandomReader &in, std::uint64_t offset) {
  std::uint8_t head[kHeaderProbe] = {};
  std::size_t got = in.readAt(offset, head, sizeof head);
  if (got >= 7 && methodAt(head)) return true;
  return headerShaped(in, head, got, offset);
}

ArchiveScan scanArchive(RandomReader &in) {
  ArchiveScan s;
  std::uint64_t pos = 0;
  bool sfx = false;
  if (in.size() > 0) {
    std::uint8_t first[kHeaderProbe] = {};
    std::size_t got = in.readAt(0, first, sizeof first);
    // A method tag at offset 2 means the archive starts here, even if that
    // header is damaged: only a file that does not start like a header is
    // searched for a self-extractor's payload.
    bool plain = got >= 7 && methodAt(first);
    if (first[0] == 0 && got >= kProbe && tagAt(first)) {
      // The first header with its size byte zeroed, not an empty archive.
      s.ok = true;
      s.damage = "bad header at offset 0 (its size byte is 0)";
      return s;
    }
    if (first[0] == 0) {
      // The end marker alone is an empty archive, padding may follow it; a
      // leading zero followed by more bytes may also be a program (an Amiga
      // executable starts with 00 00 03 F3) with an archive behind it.
      if (in.size() == 1 || paddingOnly(in, 1)) {
        s.ok = true;
        return s;
      }
      std::int64_t found = searchHeader(in, 1);
      if (found < 0) {
        if (programSignature(first, got)) {
          s.error = "not an LHA archive";
          return s;
        }
        // A lone marker before bytes that hold no header: the start of an
        // archive zeroed (or a file that is none). Listing nothing and
        // calling that an empty archive would hide every entry it held.
        s.ok = true;
        s.damage = "bad header at offset 0 (a zero byte where a header should start, then " +
                   std::to_string(in.size() - 1) + " bytes without one)";
        return s;
      }
      pos = static_cast<std::uint64_t>(found);
    } else if (!plain) {
      std::int64_t found = searchHeader(in, 0);
      if (found < 0) {
        s.error = got < kProbe && got > 2 && first[2] == '-' ? "archive is truncated" : "not an LHA archive";
        return s;
      }
      pos = static_cast<std::uint64_t>(found);
      // A first header with a damaged method tag, whose sizes lead exactly to
      // the header found, is the archive's own first member, not a program.
      if (headerShaped(in, first, got, 0) && declaredEnd(first, got, 0) == pos) {
        s.ok = true;
        s.damage = "bad header at offset 0 (no method tag where a header should start)";
        return s;
      }
    }
    if (pos > 0) {
      // Bytes skipped before the first header are a self-extractor's program
      // only when they start as one; otherwise the archive's start is
      // damaged, and the entries it held would be lost without a word.
      if (!programSignature(first, got)) {
        s.ok = true;
        s.damage = "unreadable bytes at offset 0 before the first header found, at offset " + std::to_string(pos) +
                   " (they do not start as a program)";
        return s;
      }
      s.prefixLength = pos;
      sfx = true;
    }
  }

  for (;;) {
    HeaderRead r = readHeader(in, pos);
    if (r.status == HeaderStatus::ok) {
      ArchiveMember m;
      m.header = std::move(r.header);
      m.path = entryPath(m.header);
      m.display = m.path.display();
      m.headerOffset = pos;
      m.dataOffset = r.dataOffset;
      pos = m.end();
      s.members.push_back(std::move(m));
      continue;
    }
    if (r.status == HeaderStatus::end) {
      if (pos >= in.size()) break;  // no marker: the end of the file ends it
      if (sfx) {
        // A stub may carry its own small archive; the payload follows it.
        std::int64_t next = searchHeader(in, pos + 1);
        if (next >= 0) {
          s.members.clear();
          pos = static_cast<std::uint64_t>(next);
          s.prefixLength = pos;
          sfx = false;
          continue;
        }
      }
      classifyAfterMarker(in, pos, s);
      break;
    }
    classifyUnreadable(in, pos, r, s);
    break;
  }
  s.ok = true;
  return s;
}

}  // namespace lzh
