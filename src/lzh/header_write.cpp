// Writing member headers of levels 0, 1 and 2, with the extended headers that
// every reader understands: header CRC, name, directory, UNIX mode, owner,
// UNIX time (level 1) and 64-bit sizes (level 2).
#include "lzh/codec.h"
#include "lzh/header.h"
#include "lzh/lh_format.h"

namespace lzh {

namespace {

constexpr std::uint64_t k4G = 0x100000000ULL;

// Appends little-endian fields to b. put16 overwrites two bytes already written, which patches the
// header CRC once the whole header exists.
struct Writer {
  std::vector<std::uint8_t> &b;
  void u8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void u16(unsigned v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  // Takes a 64-bit value but keeps only its low four bytes.
  void u32(std::uint64_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<unsigned>(v >> (8 * i)) & 0xFF);
  }
  void u64(std::uint64_t v) {
    u32(v & 0xFFFFFFFFu);
    u32(v >> 32);
  }
  void bytes(const std::string &s) { b.insert(b.end(), s.begin(), s.end()); }
  void put16(std::size_t at, unsigned v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
  }
};

// One extended header, its 2-byte next-size field left for the chain to fill.
struct Ext {
  ExtId type;
  std::vector<std::uint8_t> body;
};

// Each value becomes a 16-bit little-endian word; {gid, uid} gives gid-low, gid-high, uid-low,
// uid-high.
Ext ext16(ExtId type, std::initializer_list<unsigned> values) {
  Ext e{type, {}};
  for (unsigned v : values) {
    e.body.push_back(static_cast<std::uint8_t>(v & 0xFF));
    e.body.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  return e;
}

Ext extText(ExtId type, const std::string &s) { return Ext{type, std::vector<std::uint8_t>(s.begin(), s.end())}; }

// The stored size of one extended header is the type byte, the body and the 2-byte next-size
// field; the common header with body {0} is 1 + 2 + 2 = 5.
std::size_t extSize(const Ext &e) { return 1 + e.body.size() + 2; }

// Appends the chain; returns the offset of the CRC field (the first extension is the common header).
std::size_t appendChain(Writer &w, const std::vector<Ext> &exts) {
  std::size_t crcAt = 0;
  for (std::size_t i = 0; i < exts.size(); ++i) {
    const Ext &e = exts[i];
    w.u8(static_cast<unsigned>(e.type));
    // The body of the common header is the CRC field. It stays zero until the CRC-16 of the whole
    // header has been computed.
    if (e.type == ExtId::common) crcAt = w.b.size();
    w.b.insert(w.b.end(), e.body.begin(), e.body.end());
    // Each extended header ends with the size of the next one, and 0 ends the chain.
    w.u16(i + 1 < exts.size() ? static_cast<unsigned>(extSize(exts[i + 1])) : 0);
  }
  return crcAt;
}

std::string level0Path(const MemberHeader &h) {
  std::string p;
  // Level 0 has no directory extension. 0xFF separators become backslashes, and a trailing one is
  // added if missing, so directory a, 0xFF, b with name f gives a\b\f.
  for (char c : h.directory) p.push_back(static_cast<unsigned char>(c) == kDirectorySeparator ? '\\' : c);
  if (!p.empty() && p.back() != '\\') p.push_back('\\');
  return p + h.name;
}

// The code page of the byte names (ext 0x46), then the UNIX fields.
std::vector<Ext> unixExts(const MemberHeader &h, bool withTime) {
  std::vector<Ext> v;
  if (h.codePage) {
    Ext cp{ExtId::codePage, {}};
    for (int i = 0; i < 4; ++i) cp.body.push_back(static_cast<std::uint8_t>(*h.codePage >> (8 * i)));
    v.push_back(cp);
  }
  if (h.unixMode) v.push_back(ext16(ExtId::unixPermission, {*h.unixMode}));
  // The owner header is written when either id is set. The missing one is stored as 0, gid first,
  // the order the reader takes them in.
  if (h.uid || h.gid) v.push_back(ext16(ExtId::unixOwner, {h.gid.value_or(0), h.uid.value_or(0)}));
  if (withTime) {
    Ext t{ExtId::unixTime, {}};
    std::uint32_t m = static_cast<std::uint32_t>(h.mtime);
    for (int i = 0; i < 4; ++i) t.body.push_back(static_cast<std::uint8_t>(m >> (8 * i)));
    v.push_back(t);
  }
  return v;
}

void fillBase(Writer &w, const MemberHeader &h, std::uint64_t packedField) {
  w.bytes(h.method);
  // Sizes are stored as their low 32 bits. Larger values get past the checks only at level 2,
  // where ext 0x42 carries the full sizes.
  w.u32(packedField & 0xFFFFFFFFu);
  w.u32(h.originalSize & 0xFFFFFFFFu);
}

}  // namespace

bool buildHeader(const MemberHeader &h, std::vector<std::uint8_t> &out, std::string &error) {
  out.clear();
  Writer w{out};
  if (h.method.size() != 5) {
    error = "bad method tag";
    return false;
  }
  bool big = h.size64 || h.packedSize >= k4G || h.originalSize >= k4G;
  if (big && h.level != 2) {
    error = "members of 4 GiB or more need header level 2";
    return false;
  }
  // An extended header's size field is 16 bits, so 1 type byte, the body and 2 next-size bytes
  // must stay within 65535.
  if (h.level != 0 && h.name.size() + 3 > 65535) {
    error = "name too long";
    return false;
  }
  if (h.level != 0 && h.directory.size() + 3 > 65535) {
    error = "directory path too long";
    return false;
  }

  if (h.level == 0) {
    std::string path = level0Path(h);
    // The length byte 34 + N must fit in 255, so N is at most 221.
    if (path.size() > 221) {
      error = "path too long for header level 0 (at most 221 bytes; use level 1 or 2)";
      return false;
    }
    std::size_t N = path.size();
    // The bytes after the first two are 20 base bytes, the path, the CRC and the 12-byte 'U' block
    // that the reader parses, 34 + N in all.
    w.u8(static_cast<unsigned>(34 + N));
    w.u8(0);  // checksum, below
    fillBase(w, h, h.packedSize);
    w.u32(unixToDosTime(h.mtime));
    w.u8(h.attribute);
    w.u8(0);
    w.u8(static_cast<unsigned>(N));
    w.bytes(path);
    w.u16(h.crc);
    w.u8('U');
    w.u8(0);
    w.u32(static_cast<std::uint32_t>(h.mtime));
    w.u16(h.unixMode.value_or(0));
    w.u16(h.uid.value_or(0));
    w.u16(h.gid.value_or(0));
  } else if (h.level == 1) {
    // N is one byte and H = 25 + N must fit in 255, so names over 230 bytes go to ext 0x01 and N
    // becomes 0.
    bool longName = h.name.size() > 230;
    std::vector<Ext> exts{ext16(ExtId::common, {0})};
    if (longName) exts.push_back(extText(ExtId::filename, h.name));
    if (!h.directory.empty()) exts.push_back(extText(ExtId::directory, h.directory));
    for (Ext &e : unixExts(h, true)) exts.push_back(std::move(e));
    std::uint64_t extTotal = 0;
    for (const Ext &e : exts) extTotal += extSize(e);
    // The 32-bit skip field holds the packed data and every extended header together, so their sum
    // must stay under 4 GiB.
    if (h.packedSize + extTotal >= k4G) {
      error = "member too large for header level 1";
      return false;
    }
    std::size_t N = longName ? 0 : h.name.size();
    w.u8(static_cast<unsigned>(25 + N));
    w.u8(0);
    fillBase(w, h, h.packedSize + extTotal);
    w.u32(unixToDosTime(h.mtime));
    w.u8(h.attribute);
    w.u8(1);
    w.u8(static_cast<unsigned>(N));
    if (!longName) w.bytes(h.name);
    w.u16(h.crc);
    w.u8(kOsUnix);
    w.u16(static_cast<unsigned>(extSize(exts[0])));
    std::size_t crcAt = appendChain(w, exts);
    unsigned sum = 0;
    // The checksum covers bytes 2 to 26 + N, the base header up to and including the first
    // extended-header size. The extended headers fall only under the CRC-16.
    for (std::size_t i = 2; i < 27 + N; ++i) sum += out[i];
    out[1] = static_cast<std::uint8_t>(sum);
    // The CRC-16 runs over the whole header while the CRC field is still zero. The reader zeroes
    // that field the same way before it compares.
    w.put16(crcAt, crc16(0, out.data(), out.size()));
    return true;
  } else if (h.level == 2) {
    std::vector<Ext> exts{ext16(ExtId::common, {0}), extText(ExtId::filename, h.name)};
    if (!h.directory.empty()) exts.push_back(extText(ExtId::directory, h.directory));
    for (Ext &e : unixExts(h, false)) exts.push_back(std::move(e));
    if (big) {
      Ext e{ExtId::sizes64, {}};
      for (std::uint64_t v : {h.packedSize, h.originalSize})
        for (int i = 0; i < 8; ++i) e.body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
      exts.push_back(e);
    }
    // T is the whole header: 26 base bytes plus every extended header.
    std::size_t T = 26;
    for (const Ext &e : exts) T += extSize(e);
    // A total size with low byte 0 would read as the end marker: one
    // information byte in the header-CRC header moves it off zero.
    if ((T & 0xFF) == 0) {
      exts[0].body.push_back(0);
      ++T;
    }
    if (T > 65535) {
      error = "header too large for level 2";
      return false;
    }
    w.u16(static_cast<unsigned>(T));
    fillBase(w, h, h.packedSize);
    w.u32(static_cast<std::uint32_t>(h.mtime));
    w.u8(0x20);
    w.u8(2);
    w.u16(h.crc);
    w.u8(kOsUnix);
    w.u16(static_cast<unsigned>(extSize(exts[0])));
    std::size_t crcAt = appendChain(w, exts);
    w.put16(crcAt, crc16(0, out.data(), out.size()));
    return true;
  } else {
    error = "header level " + std::to_string(h.level) + " cannot be written";
    return false;
  }

  // Level 0: checksum over bytes 2 .. H+1.
  unsigned sum = 0;
  for (std::size_t i = 2; i < out.size(); ++i) sum += out[i];
  // Only the low 8 bits of the sum are kept.
  out[1] = static_cast<std::uint8_t>(sum);
  return true;
}

}  // namespace lzh
