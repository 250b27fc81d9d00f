// Reading member headers of levels 0 to 3. Every length read from the file is
// checked before it is used: a hostile header can make this return corrupt
// or truncated, never read outside the bytes it fetched or allocate more than
// a level's maximum header size.
#include "lzh/codec.h"
#include "lzh/header.h"
#include "lzh/lh_format.h"

#include <algorithm>
#include <cstring>

namespace lzh {

std::size_t MemoryReader::readAt(std::uint64_t offset, std::uint8_t *buf, std::size_t n) {
  if (offset >= size_) return 0;
  std::size_t k = std::min<std::uint64_t>(n, size_ - offset);
  std::memcpy(buf, data_ + offset, k);
  return k;
}

namespace {

// The largest level-3 header. Level 2 holds at most 65535 header bytes (a
// 16-bit total); level 1 has no total, and its extended headers are held to
// the same size as a level-2 header could carry: no writer makes them longer,
// and a bound keeps every look-alike header cheap to refuse.
constexpr std::uint64_t kMaxLevel3Header = 1u << 20;
constexpr std::uint64_t kMaxLevel1Extended = 65535;
constexpr int kMaxExtHeaders = 4096;

std::uint16_t u16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t *p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t u64(const std::uint8_t *p) {
  return static_cast<std::uint64_t>(u32(p)) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
}

HeaderRead fail(HeaderStatus s, std::string why) {
  HeaderRead r;
  r.status = s;
  r.error = std::move(why);
  return r;
}

// Walks an extended-header chain. bytes holds the whole header read so far
// and grows as extended headers are fetched; W is the width of size fields.
struct ChainWalk {
  RandomReader &in;
  std::uint64_t base;  // absolute offset of the header start
  std::vector<std::uint8_t> &bytes;
  MemberHeader &h;
  int width;
  std::size_t crcPos = 0;  // position of the header CRC inside bytes
  bool haveCrc = false;
  std::uint16_t storedCrc = 0;
  std::uint64_t packed64 = 0, original64 = 0;
  bool have64 = false;
  bool haveUnixTime = false;
  std::int64_t unixTime = 0;
  bool haveFileTime = false;
  std::int64_t fileTime = 0;

  // Reads the chain starting at bytes.size() whose first size is first; the
  // chain must end at or before limit (absolute: the size the header
  // declares, or the most a header of its level may hold) and inside the
  // data. Returns an error text.
  std::string walk(std::uint64_t first, std::uint64_t limit) {
    std::uint64_t size = first;
    for (int count = 0; size != 0; ++count) {
      if (count >= kMaxExtHeaders) return "too many extended headers";
      if (size < static_cast<std::uint64_t>(1 + width)) return "extended header size too small";
      std::uint64_t at = base + bytes.size();
      if (at + size > limit) return "extended header runs past the header";
      if (at + size > in.size()) return "truncated";
      std::size_t pos = bytes.size();
      bytes.resize(pos + size);
      if (in.readAt(at, bytes.data() + pos, size) != size) return "truncated";
      const std::uint8_t *e = bytes.data() + pos;
      std::size_t bodyLen = size - 1 - width;
      std::string err = take(static_cast<ExtId>(e[0]), e + 1, bodyLen, pos + 1);
      if (!err.empty()) return err;
      const std::uint8_t *next = e + size - width;
      size = width == 2 ? u16(next) : u32(next);
    }
    return {};
  }

  std::string take(ExtId type, const std::uint8_t *b, std::size_t n, std::size_t bodyPos) {
    auto need = [&](std::size_t k) { return n >= k; };
    switch (type) {
      case ExtId::common:
        if (!need(2)) return "short header-CRC extended header";
        haveCrc = true;
        crcPos = bodyPos;
        storedCrc = u16(b);
        break;
      case ExtId::filename: h.name.assign(reinterpret_cast<const char *>(b), n); break;
      case ExtId::directory: h.directory.assign(reinterpret_cast<const char *>(b), n); break;
      case ExtId::comment:
      case ExtId::morphosComment: h.comment.assign(reinterpret_cast<const char *>(b), n); break;
      case ExtId::dosAttribute:
        if (!need(2)) return "short attribute extended header";
        h.attribute = static_cast<std::uint8_t>(u16(b));
        break;
      case ExtId::windowsTimes:
        if (!need(24)) return "short time-stamp extended header";
        haveFileTime = true;
        fileTime = fileTimeToUnix(u64(b + 8));
        break;
      case ExtId::sizes64:
        if (!need(16)) return "short 64-bit size extended header";
        have64 = true;
        packed64 = u64(b);
        original64 = u64(b + 8);
        break;
      case ExtId::utf16Filename:
      case ExtId::utf16Directory: {
        std::u16string s;
        for (std::size_t i = 0; i + 1 < n; i += 2) s.push_back(static_cast<char16_t>(u16(b + i)));
        (type == ExtId::utf16Filename ? h.utf16Name : h.utf16Directory) = std::move(s);
        break;
      }
      case ExtId::codePage:
        if (!need(4)) return "short code-page extended header";
        h.codePage = u32(b);
        break;
      case ExtId::unixPermission:
        if (!need(2)) return "short permission extended header";
        h.unixMode = u16(b);
        break;
      case ExtId::unixOwner:
        if (!need(4)) return "short owner extended header";
        h.gid = u16(b);
        h.uid = u16(b + 2);
        break;
      case ExtId::unixTime:
        if (!need(4)) return "short time extended header";
        haveUnixTime = true;
        unixTime = u32(b);
        break;
      default: break;  // unknown or informational: skipped
    }
    return {};
  }

  bool crcMatches() {
    std::uint8_t saved[2] = {bytes[crcPos], bytes[crcPos + 1]};
    bytes[crcPos] = bytes[crcPos + 1] = 0;
    std::uint16_t c = crc16(0, bytes.data(), bytes.size());
    bytes[crcPos] = saved[0];
    bytes[crcPos + 1] = saved[1];
    return c == storedCrc;
  }
};

HeaderStatus chainStatus(const std::string &err) {
  return err == "truncated" ? HeaderStatus::truncated : HeaderStatus::corrupt;
}

// Level 0 and 1 share the base layout up to the name and its checksum.
HeaderRead readLevel01(RandomReader &in, std::uint64_t off, int level) {
  std::vector<std::uint8_t> bytes(257);
  std::size_t got = in.readAt(off, bytes.data(), 2);
  unsigned H = bytes[0];
  if (got < 2) return fail(HeaderStatus::truncated, "header cut short");
  if (H < 22) return fail(HeaderStatus::corrupt, "header size too small");
  bytes.resize(H + 2);
  if (in.readAt(off, bytes.data(), H + 2) != H + 2) return fail(HeaderStatus::truncated, "header cut short");
  unsigned sum = 0;
  for (unsigned i = 2; i < H + 2; ++i) sum += bytes[i];
  if ((sum & 0xFF) != bytes[1]) return fail(HeaderStatus::corrupt, "header checksum mismatch");

  std::uint32_t skip = u32(&bytes[7]);
  // The member (level 1: its extended headers too) must fit in the file;
  // checked before any extended header is read.
  if (off + H + 2 + static_cast<std::uint64_t>(skip) > in.size())
    return fail(HeaderStatus::truncated, "member data runs past the end of the archive");

  HeaderRead r;
  MemberHeader &h = r.header;
  h.level = level;
  h.method.assign(reinterpret_cast<const char *>(&bytes[2]), 5);
  h.originalSize = u32(&bytes[11]);
  std::uint32_t dos = u32(&bytes[15]);
  h.mtime = dosTimeToUnix(dos);
  h.attribute = bytes[19];
  unsigned N = bytes[21];
  std::uint64_t dataOffset = off + H + 2;

  if (level == 0) {
    if (22 + N + 2 > H + 2) return fail(HeaderStatus::corrupt, "name longer than the header");
    h.name.assign(reinterpret_cast<const char *>(&bytes[22]), N);
    h.crc = u16(&bytes[22 + N]);
    std::size_t extAt = 24 + N, extLen = H + 2 - extAt;
    const std::uint8_t *x = bytes.data() + extAt;
    if (extLen >= 1 && x[0] == 'U') {
      h.osId = kOsUnix;
      if (extLen >= 6) h.mtime = u32(x + 2);
      if (extLen >= 8) h.unixMode = u16(x + 6);
      if (extLen >= 10) h.uid = u16(x + 8);
      if (extLen >= 12) h.gid = u16(x + 10);
    } else if (extLen >= 6 && x[0] == 'K') {
      // LHa for OS-9/68K: the time again as UNIX seconds, which beats the
      // DOS field (the writer's local time). The OS-9 attributes and owner
      // that follow are not UNIX modes and are left alone.
      h.mtime = u32(x + 2);
    }
    h.packedSize = skip;
  } else {
    if (25 + N > H) return fail(HeaderStatus::corrupt, "name longer than the header");
    h.name.assign(reinterpret_cast<const char *>(&bytes[22]), N);
    h.crc = u16(&bytes[22 + N]);
    h.osId = bytes[24 + N];
    std::uint16_t first = u16(&bytes[H]);
    std::uint64_t extLimit = std::min<std::uint64_t>(skip, kMaxLevel1Extended);
    bytes.reserve(H + 2 + static_cast<std::size_t>(extLimit));  // one allocation, however long the chain
    ChainWalk w{in, off, bytes, h, 2};
    std::string err = w.walk(first, off + H + 2 + extLimit);
    if (!err.empty()) {
      if (err == "truncated") return fail(HeaderStatus::truncated, "header cut short");
      if (err == "extended header runs past the header")
        return fail(HeaderStatus::corrupt,
                    extLimit < skip ? "extended headers too long" : "extended headers larger than the skip size");
      return fail(HeaderStatus::corrupt, err);
    }
    std::uint64_t ext = bytes.size() - (H + 2);
    if (skip < ext) return fail(HeaderStatus::corrupt, "skip size smaller than the extended headers");
    if (w.haveCrc && !w.crcMatches()) return fail(HeaderStatus::corrupt, "header CRC mismatch");
    h.hasHeaderCrc = w.haveCrc;
    h.packedSize = skip - ext;
    if (w.have64) {
      h.size64 = true;
      h.packedSize = w.packed64;
      h.originalSize = w.original64;
    }
    if (w.haveUnixTime) h.mtime = w.unixTime;
    else if (w.haveFileTime) h.mtime = w.fileTime;
    dataOffset = off + bytes.size();
  }
  r.dataOffset = dataOffset;
  r.status = HeaderStatus::ok;
  return r;
}

HeaderRead readLevel23(RandomReader &in, std::uint64_t off, int level) {
  std::vector<std::uint8_t> bytes(32);
  std::size_t baseLen = level == 2 ? 26 : 32;
  bytes.resize(baseLen);
  if (in.readAt(off, bytes.data(), baseLen) != baseLen) return fail(HeaderStatus::truncated, "header cut short");
  std::uint64_t T;
  std::uint64_t first;
  if (level == 2) {
    T = u16(&bytes[0]);
    first = u16(&bytes[24]);
    if (T < 26) return fail(HeaderStatus::corrupt, "header size too small");
  } else {
    if (u16(&bytes[0]) != 4) return fail(HeaderStatus::corrupt, "level-3 word size is not 4");
    T = u32(&bytes[24]);
    first = u32(&bytes[28]);
    if (T < 32) return fail(HeaderStatus::corrupt, "header size too small");
    if (T > kMaxLevel3Header) return fail(HeaderStatus::corrupt, "header size too large");
  }
  if (off + T > in.size()) return fail(HeaderStatus::truncated, "header cut short");
  // The data starts at T or later: a member that cannot fit is refused before
  // its extended headers are read.
  if (off + T + u32(&bytes[7]) > in.size())
    return fail(HeaderStatus::truncated, "member data runs past the end of the archive");

  HeaderRead r;
  MemberHeader &h = r.header;
  h.level = level;
  h.method.assign(reinterpret_cast<const char *>(&bytes[2]), 5);
  h.packedSize = u32(&bytes[7]);
  h.originalSize = u32(&bytes[11]);
  h.mtime = u32(&bytes[15]);
  h.attribute = bytes[19];
  h.crc = u16(&bytes[21]);
  h.osId = bytes[23];

  bytes.reserve(static_cast<std::size_t>(T) + 2);
  ChainWalk w{in, off, bytes, h, level == 2 ? 2 : 4};
  // Some OS-9/68K writers declare the level-2 size two bytes short.
  std::string err = w.walk(first, off + T + (level == 2 ? 2 : 0));
  if (!err.empty()) return fail(chainStatus(err), err == "truncated" ? "header cut short" : err);
  std::uint64_t chainEnd = bytes.size();
  if (chainEnd < T) {  // padding counted in T (and covered by the CRC)
    bytes.resize(T);
    if (in.readAt(off + chainEnd, bytes.data() + chainEnd, T - chainEnd) != T - chainEnd)
      return fail(HeaderStatus::truncated, "header cut short");
  }
  if (w.haveCrc && !w.crcMatches()) return fail(HeaderStatus::corrupt, "header CRC mismatch");
  h.hasHeaderCrc = w.haveCrc;
  if (w.have64) {
    h.size64 = true;
    h.packedSize = w.packed64;
    h.originalSize = w.original64;
  }
  r.dataOffset = off + std::max<std::uint64_t>(T, chainEnd);
  r.status = HeaderStatus::ok;
  return r;
}

}  // namespace

bool isMethodTag(const std::uint8_t *p) {
  // Any "-xyz-" of lower-case letters and digits: tags seen in the wild go
  // well beyond -lh?- (-lz5-, -pm2-, -ah0-, -hf0-, ...), and a member with an
  // unknown method is listed and skipped rather than taken for junk.
  auto ok = [](std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  return p[0] == '-' && p[4] == '-' && ok(p[1]) && ok(p[2]) && ok(p[3]);
}

bool looksLikeHeader(const std::uint8_t *buf, std::size_t n) { return n >= 21 && isMethodTag(buf + 2) && buf[20] <= 3; }

HeaderRead readHeader(RandomReader &in, std::uint64_t offset) {
  std::uint8_t head[21];
  std::size_t got = in.readAt(offset, head, sizeof head);
  if (got == 0 || head[0] == 0) {
    HeaderRead r;
    r.status = HeaderStatus::end;
    return r;
  }
  if (got < sizeof head) return fail(HeaderStatus::truncated, "header cut short");
  if (!isMethodTag(head + 2)) return fail(HeaderStatus::corrupt, "no method tag where a header should start");
  int level = head[20];
  HeaderRead r;
  switch (level) {
    case 0:
    case 1: r = readLevel01(in, offset, level); break;
    case 2:
    case 3: r = readLevel23(in, offset, level); break;
    default: return fail(HeaderStatus::corrupt, "unknown header level " + std::to_string(level));
  }
  if (r.status != HeaderStatus::ok) return r;
  if (r.dataOffset > in.size() || r.header.packedSize > in.size() - r.dataOffset)
    return fail(HeaderStatus::truncated, "member data runs past the end of the archive");
  return r;
}

}  // namespace lzh
