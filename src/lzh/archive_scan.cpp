// Finding the members of an archive. There is no index: members are walked
// header by header. A self-extracting program before the first member is
// skipped by searching for a header that validates; an archive may end with
// the 0x00 marker, at the end of the file, or before junk (with a warning).
#include "lzh/archive.h"

#include <algorithm>

namespace lzh {

namespace {

// How far to search for the first header of a self-extractor, and for the
// payload that follows a stub's own small archive.
constexpr std::uint64_t kSfxSearchLimit = 16u << 20;

bool methodAt(const std::uint8_t *p) { return isMethodTag(p + 2); }

bool tagAt(const std::uint8_t *p) { return methodAt(p) && p[20] <= 3; }

// The offset of the first valid header at or after from, or -1.
std::int64_t searchHeader(RandomReader &in, std::uint64_t from) {
  constexpr std::size_t kChunk = 64 * 1024;
  std::vector<std::uint8_t> buf(kChunk + 21);
  std::uint64_t end = std::min<std::uint64_t>(in.size(), from + kSfxSearchLimit);
  for (std::uint64_t at = from; at < end; at += kChunk) {
    std::size_t got = in.readAt(at, buf.data(), buf.size());
    if (got < 21) break;
    for (std::size_t i = 0; i + 21 <= got && i < kChunk; ++i) {
      if (!tagAt(&buf[i])) continue;
      HeaderRead r = readHeader(in, at + i);
      if (r.status == HeaderStatus::ok) return static_cast<std::int64_t>(at + i);
    }
  }
  return -1;
}

std::string at(std::uint64_t off) { return " at offset " + std::to_string(off); }

}  // namespace

ArchiveScan scanArchive(RandomReader &in) {
  ArchiveScan s;
  std::uint64_t pos = 0;
  bool sfx = false;
  if (in.size() > 0) {
    std::uint8_t first[21] = {};
    std::size_t got = in.readAt(0, first, sizeof first);
    // A method tag at offset 2 means the archive starts here, even if that
    // header is damaged: only a file that does not start like a header is
    // searched for a self-extractor's payload.
    bool plain = got >= 7 && methodAt(first);
    if (first[0] == 0) {
      // The end marker alone is an empty archive; a leading zero followed by
      // more bytes may also be a program (an Amiga executable starts with
      // 00 00 03 F3) with an archive behind it.
      std::int64_t found = in.size() > 1 ? searchHeader(in, 1) : -1;
      if (found < 0) {
        s.ok = true;
        return s;
      }
      pos = static_cast<std::uint64_t>(found);
      s.prefixLength = pos;
      sfx = true;
    } else if (!plain) {
      std::int64_t found = searchHeader(in, 0);
      if (found < 0) {
        s.error = got < sizeof first && got > 2 && first[2] == '-' ? "archive is truncated" : "not an LHA archive";
        return s;
      }
      pos = static_cast<std::uint64_t>(found);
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
      if (sfx && pos < in.size()) {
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
      break;
    }
    std::uint8_t head[21] = {};
    std::size_t got = in.readAt(pos, head, sizeof head);
    bool claimsHeader = got >= 7 ? methodAt(head) : (got >= 3 && head[2] == '-');
    if (r.status == HeaderStatus::truncated && claimsHeader) {
      s.error = "archive is truncated (" + r.error + at(pos) + ")";
      return s;
    }
    if (claimsHeader) {
      s.error = "bad header" + at(pos) + ": " + r.error;
      return s;
    }
    s.warning = "ignored " + std::to_string(in.size() - pos) + " bytes of trailing data" + at(pos);
    break;
  }
  s.ok = true;
  return s;
}

}  // namespace lzh
