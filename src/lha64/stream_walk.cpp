#include "lha64/stream_walk.h"

#include "lha64/matching.h"
#include "lzh/names.h"

#include <algorithm>
#include <cstring>

namespace lha64 {

namespace {

std::string at(std::uint64_t off) { return " at offset " + std::to_string(off); }

bool padding(const std::uint8_t *p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != 0x00 && p[i] != 0x1A) return false;
  return true;
}

// What the bytes from pos to the end of the input hold: only 0x00 and 0x1A
// padding, or something shaped like a header (a method tag and a level of 0
// to 3: more members behind damage), and how many there are.
struct Rest {
  std::uint64_t count = 0;
  bool padding = true, headerShaped = false;
};

Rest readRest(lzh::StreamReader &in, std::uint64_t pos) {
  in.unpin();
  constexpr std::size_t kKeep = 20;  // a header's level byte is 20 bytes after its start
  std::vector<std::uint8_t> buf(kKeep + 64 * 1024);
  std::size_t kept = 0;
  Rest rest;
  for (;;) {
    const std::size_t got = in.readAt(pos + rest.count, buf.data() + kept, buf.size() - kept);
    if (got == 0) return rest;
    rest.padding = rest.padding && padding(buf.data() + kept, got);
    rest.count += got;
    const std::size_t n = kept + got;
    for (std::size_t i = 0; !rest.headerShaped && i + kKeep < n; ++i)
      rest.headerShaped = lzh::isMethodTag(&buf[i + 2]) && buf[i + kKeep] <= 3;
    kept = std::min(kKeep, n);
    std::copy(buf.begin() + static_cast<std::ptrdiff_t>(n - kept), buf.begin() + static_cast<std::ptrdiff_t>(n),
              buf.begin());
  }
}

}  // namespace

void walkStream(lzh::StreamReader &in, lzh::ArchiveScan &scan,
                const std::function<void(const lzh::ArchiveMember &)> &visit) {
  scan.ok = true;
  std::uint64_t pos = 0;
  for (;;) {
    in.pin(pos);
    lzh::HeaderRead r = lzh::readHeader(in, pos);
    if (r.status == lzh::HeaderStatus::ok) {
      lzh::ArchiveMember m;
      m.header = std::move(r.header);
      m.path = lzh::entryPath(m.header);
      m.display = m.path.display();
      m.headerOffset = pos;
      m.dataOffset = r.dataOffset;
      scan.members.push_back(std::move(m));
      const lzh::ArchiveMember &member = scan.members.back();
      in.unpin();
      visit(member);
      if (!in.skipTo(member.end())) {
        scan.damage = "truncated" + at(member.headerOffset) + " (" + member.display +
                      ": member data runs past the end of the archive)";
        break;
      }
      pos = member.end();
      continue;
    }
    if (r.status == lzh::HeaderStatus::end) {
      in.drain();  // an end marker, or the end: what follows is not read as the archive
      break;
    }
    std::uint8_t head[7] = {};
    const bool claimsHeader = in.readAt(pos, head, sizeof head) == sizeof head && lzh::isMethodTag(head + 2);
    if (pos == 0 && !claimsHeader) {
      scan.ok = false;
      scan.error = "not an LHA archive (a self-extracting archive is read from a file, not from standard input)";
      in.drain();
      break;
    }
    if (claimsHeader) {
      scan.damage =
          (r.status == lzh::HeaderStatus::truncated ? "truncated" : "bad header") + at(pos) + " (" + r.error + ")";
      in.drain();
      break;
    }
    const Rest rest = readRest(in, pos);
    if (rest.headerShaped) scan.damage = "unreadable bytes" + at(pos) + " before more headers";
    else if (!rest.padding)
      scan.warning = std::to_string(rest.count) + " bytes of trailing data" + at(pos) + " are not part of the archive";
    break;
  }
  if (in.failed() && in.error() != 0 && scan.ok) {
    scan.warning.clear();
    scan.damage = std::string("cannot read standard input: ") + std::strerror(in.error());
  }
}

StreamSelection::StreamSelection(const std::vector<std::string> &names) : names_(names) {
  for (const std::string &n : names) {
    keys_.push_back(matchKey(lzh::unescapeName(n)));
    keySet_.insert(keys_.back());
  }
}

bool StreamSelection::selects(const lzh::ArchiveMember &m) {
  if (names_.empty()) return true;
  const std::string key = m.path.joined();
  bool hit = false;
  if (keySet_.count(key)) {
    matched_.insert(key);
    hit = true;
  }
  for (std::size_t p = key.find('/', 1); p != std::string::npos; p = key.find('/', p + 1)) {
    const std::string above = key.substr(0, p);
    if (keySet_.count(above)) {
      matched_.insert(above);
      hit = true;
    }
  }
  return hit;
}

std::vector<std::string> StreamSelection::unmatched() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (!matched_.count(keys_[i])) out.push_back(names_[i]);
  return out;
}

}  // namespace lha64
