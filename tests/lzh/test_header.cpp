// Member headers: the bytes written for levels 0, 1 and 2 (checked field by
// field against the layout, not against our own reader only), reading of
// levels 0-3 including the tolerated quirks, and rejection of bad headers.
#include "lzh/codec.h"
#include "lzh/header.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian 16-bit read, the byte order of every header field checked here.
unsigned u16(const Bytes &b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// Little-endian 32-bit read, built from two 16-bit halves.
std::uint32_t u32(const Bytes &b, std::size_t at) {
  return u16(b, at) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

// Setting TZ to UTC during static initialization, before any test runs, makes the local-time DOS
// fields match the UTC times these tests expect.
struct UtcZone {
  UtcZone() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
} utc;

// The time has an odd second, so a DOS field (two-second steps) keeps 1622542952 while a UNIX-time
// field keeps 1622542953. The directory uses 0xFF as separator, which the level-0 writer turns
// into backslashes.
lzh::MemberHeader sample(int level) {
  lzh::MemberHeader h;
  h.level = level;
  h.method = "-lh5-";
  h.packedSize = 1234;
  h.originalSize = 5678;
  h.crc = 0xBEEF;
  h.mtime = 1622542953;  // 2021-06-01 10:22:33 UTC
  h.unixMode = 0100644;
  h.uid = 501;
  h.gid = 20;
  h.name = "read me.txt";
  h.directory = "docs\xFFsub\xFF";
  return h;
}

// A failed build records a test failure and returns whatever b holds.
Bytes build(const lzh::MemberHeader &h) {
  Bytes b;
  std::string err;
  EXPECT_TRUE(lzh::buildHeader(h, b, err)) << err;
  return b;
}

lzh::HeaderRead readBack(Bytes b, std::size_t dataBytes = 0) {
  // Appends dataBytes bytes of 0x55 after the header, so a header declaring a packed size of 1234
  // has that many bytes behind it rather than being reported as truncated.
  b.resize(b.size() + dataBytes, 0x55);
  lzh::MemoryReader r(b.data(), b.size());
  return lzh::readHeader(r, 0);
}

std::uint16_t headerCrc(Bytes b, std::size_t crcAt) {
  // The header CRC is computed over the whole header with its own two bytes zeroed; b is a copy,
  // so the caller's bytes are unchanged.
  b[crcAt] = b[crcAt + 1] = 0;
  return lzh::crc16(0, b.data(), b.size());
}

// Walks a level-1/2 extended-header chain: type -> body offset and length.
std::map<int, std::pair<std::size_t, std::size_t>> chain(const Bytes &b, std::size_t at, unsigned first) {
  std::map<int, std::pair<std::size_t, std::size_t>> m;
  // Each extended header is a type byte, a body and the 2-byte size of the next header, and its
  // size counts all three, so the body is size - 3 bytes and the next size sits in its last two
  // bytes. For first = 14 at offset 26, the body spans 27..37 and the next size is read at 38; a
  // size of 0 ends the walk. A type seen twice keeps its last entry.
  for (unsigned size = first; size != 0; at += size, size = u16(b, at - 2)) m[b[at]] = {at + 1, size - 3};
  return m;
}

TEST(HeaderWrite, Level0LayoutChecksumAndUnixExtension) {
  lzh::MemberHeader h = sample(0);
  Bytes b = build(h);
  std::string path = "docs\\sub\\read me.txt";
  // 22 fixed bytes, the path, the 2-byte CRC and a 12-byte 'U' extension (type, one byte, mtime,
  // mode, UID, GID) make 36 + path bytes.
  ASSERT_EQ(b.size(), 36 + path.size());
  // The first byte leaves out itself and the checksum byte; the checksum is the low byte of the
  // sum of everything after them.
  EXPECT_EQ(b[0], b.size() - 2);
  unsigned sum = 0;
  for (std::size_t i = 2; i < b.size(); ++i) sum += b[i];
  EXPECT_EQ(b[1], sum & 0xFF);
  EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 7), "-lh5-");
  EXPECT_EQ(u32(b, 7), 1234u);
  EXPECT_EQ(u32(b, 11), 5678u);
  // Hours << 11, minutes << 5, seconds / 2: 33 seconds are stored as 16, which reads back as 32.
  EXPECT_EQ(u16(b, 15), (10u << 11) | (22u << 5) | 16u);  // 10:22:32, 2-second steps
  // Years since 1980 (41) << 9, month << 5, day.
  EXPECT_EQ(u16(b, 17), (41u << 9) | (6u << 5) | 1u);     // 2021-06-01
  EXPECT_EQ(b[19], 0x20);
  EXPECT_EQ(b[20], 0);
  EXPECT_EQ(b[21], path.size());
  EXPECT_EQ(std::string(b.begin() + 22, b.begin() + 22 + path.size()), path);
  std::size_t x = 22 + path.size();
  EXPECT_EQ(u16(b, x), 0xBEEF);
  EXPECT_EQ(b[x + 2], 'U');
  EXPECT_EQ(u32(b, x + 4), 1622542953u);
  EXPECT_EQ(u16(b, x + 8), 0100644u);
  EXPECT_EQ(u16(b, x + 10), 501u);
  EXPECT_EQ(u16(b, x + 12), 20u);
}

TEST(HeaderWrite, Level1ExtendedHeadersSkipSizeAndHeaderCrc) {
  lzh::MemberHeader h = sample(1);
  Bytes b = build(h);
  unsigned H = b[0];
  // 22 bytes up to the name, the name, the data CRC, the OS byte and the 2-byte first extended
  // size make 27 + name bytes; the size byte leaves out the first two.
  EXPECT_EQ(H, 25u + h.name.size());
  unsigned sum = 0;
  // The checksum covers only the base header, not the extended headers after it.
  for (unsigned i = 2; i < H + 2; ++i) sum += b[i];
  EXPECT_EQ(b[1], sum & 0xFF);
  EXPECT_EQ(b[20], 1);
  EXPECT_EQ(std::string(b.begin() + 22, b.begin() + 22 + b[21]), "read me.txt");
  // The OS byte follows the name and the 2-byte data CRC.
  EXPECT_EQ(b[24 + h.name.size()], 'U');
  auto ext = chain(b, H + 2, u16(b, H));
  ASSERT_TRUE(ext.count(0x00) && ext.count(0x02) && ext.count(0x50) && ext.count(0x51) && ext.count(0x54));
  EXPECT_FALSE(ext.count(0x01)) << "short names stay in the base header";
  std::size_t extTotal = b.size() - (H + 2);
  // At level 1 the size field at offset 7 counts the extended headers as well as the data, so
  // extTotal is added to the 1234 data bytes.
  EXPECT_EQ(u32(b, 7), 1234u + extTotal) << "skip size counts the extended headers";
  EXPECT_EQ(std::string(b.begin() + ext[0x02].first, b.begin() + ext[0x02].first + ext[0x02].second),
            "docs\xFFsub\xFF");
  EXPECT_EQ(u16(b, ext[0x51].first), 20u) << "GID first";
  EXPECT_EQ(u16(b, ext[0x51].first + 2), 501u);
  EXPECT_EQ(u32(b, ext[0x54].first), 1622542953u);
  // The header CRC covers the whole header, extended headers included.
  EXPECT_EQ(u16(b, ext[0x00].first), headerCrc(b, ext[0x00].first));
}

TEST(HeaderWrite, Level1LongNameMovesToExtendedHeader) {
  lzh::MemberHeader h = sample(1);
  // 231 is the first name length that cannot stay in the base header: 25 + 231 = 256 would
  // overflow the one-byte header size, while 230 gives 255.
  h.name = std::string(231, 'n');
  Bytes b = build(h);
  EXPECT_EQ(b[21], 0);
  auto ext = chain(b, b[0] + 2, u16(b, b[0]));
  ASSERT_TRUE(ext.count(0x01));
  EXPECT_EQ(ext[0x01].second, 231u);
  lzh::HeaderRead r = readBack(b, 1234);
  ASSERT_EQ(r.status, lzh::HeaderStatus::ok) << r.error;
  EXPECT_EQ(r.header.name, h.name);
}

TEST(HeaderWrite, Level2LayoutAndHeaderCrc) {
  lzh::MemberHeader h = sample(2);
  Bytes b = build(h);
  // At level 2 the first two bytes hold the total header size, and offset 7 holds the packed size
  // alone.
  EXPECT_EQ(u16(b, 0), b.size());
  EXPECT_EQ(u32(b, 7), 1234u);
  EXPECT_EQ(u32(b, 11), 5678u);
  // Offset 15 holds the UNIX time itself rather than a DOS date and time, so the odd second
  // survives.
  EXPECT_EQ(u32(b, 15), 1622542953u);
  EXPECT_EQ(b[19], 0x20);
  EXPECT_EQ(b[20], 2);
  EXPECT_EQ(u16(b, 21), 0xBEEF);
  EXPECT_EQ(b[23], 'U');
  // The first extended header's size sits at offset 24, so the chain starts at 26.
  auto ext = chain(b, 26, u16(b, 24));
  ASSERT_TRUE(ext.count(0x00) && ext.count(0x01) && ext.count(0x02) && ext.count(0x50) && ext.count(0x51));
  // No 0x42 extension is written while both sizes fit in 32 bits.
  EXPECT_FALSE(ext.count(0x42));
  EXPECT_EQ(u16(b, ext[0x00].first), headerCrc(b, ext[0x00].first));
}

// A header whose first byte is 0 reads as the end marker (see EndMarkerAndEndOfData), so the
// writer has to avoid totals with a zero low byte.
TEST(HeaderWrite, Level2TotalSizeNeverHasALowByteOfZero) {
  int padded = 0;
  for (std::size_t n = 0; n < 700; ++n) {
    lzh::MemberHeader h = sample(2);
    h.name = std::string(n, 'x');
    Bytes b = build(h);
    ASSERT_NE(b[0], 0) << "name length " << n;
    EXPECT_EQ(u16(b, 0), b.size());
    auto ext = chain(b, 26, u16(b, 24));
    // A 3-byte body instead of 2 marks where the writer added one byte to move the total off a
    // multiple of 256.
    if (ext[0x00].second == 3) ++padded;  // CRC plus one information byte
    EXPECT_EQ(u16(b, ext[0x00].first), headerCrc(b, ext[0x00].first));
    lzh::HeaderRead r = readBack(b, 1234);
    ASSERT_EQ(r.status, lzh::HeaderStatus::ok) << n << r.error;
    EXPECT_EQ(r.header.name, h.name);
    EXPECT_EQ(r.dataOffset, b.size());
  }
  EXPECT_EQ(padded, 2) << "totals of 256 and 512 are each moved by one byte";
}

TEST(HeaderWrite, SizesOf4GiBUseThe64BitExtensionAtLevel2Only) {
  lzh::MemberHeader h = sample(2);
  // Both sizes need more than 32 bits.
  h.originalSize = 0x123456789ULL;
  h.packedSize = 0x100000010ULL;
  Bytes b = build(h);
  EXPECT_EQ(u32(b, 7), 0x00000010u) << "base fields hold the low 32 bits";
  EXPECT_EQ(u32(b, 11), 0x23456789u);
  auto ext = chain(b, 26, u16(b, 24));
  ASSERT_TRUE(ext.count(0x42));
  // Packed size, then original size, each as two 32-bit little-endian halves.
  ASSERT_EQ(ext[0x42].second, 16u);
  lzh::MemoryReader dummy(b.data(), b.size());
  // Read the header fields back without 4 GiB of data behind them.
  std::uint64_t packed = u32(b, ext[0x42].first) | (static_cast<std::uint64_t>(u32(b, ext[0x42].first + 4)) << 32);
  std::uint64_t original =
      u32(b, ext[0x42].first + 8) | (static_cast<std::uint64_t>(u32(b, ext[0x42].first + 12)) << 32);
  EXPECT_EQ(packed, 0x100000010ULL);
  EXPECT_EQ(original, 0x123456789ULL);
  // With only the header in memory, the 64-bit packed size points past the end, so truncated shows
  // that the reader used the 64-bit value rather than the low 32 bits.
  lzh::HeaderRead r = lzh::readHeader(dummy, 0);
  EXPECT_EQ(r.status, lzh::HeaderStatus::truncated) << "the reader sees the 64-bit packed size";

  // The header length must not depend on the sizes when size64 is chosen up front.
  lzh::MemberHeader small = h;
  small.originalSize = small.packedSize = 0;
  // With size64 requested, the 0x42 extension is written even for zero sizes, so both headers have
  // the same length.
  small.size64 = true;
  EXPECT_EQ(build(small).size(), b.size());

  for (int level : {0, 1}) {
    lzh::MemberHeader l = h;
    l.level = level;
    Bytes out;
    std::string err;
    // Levels 0 and 1 have no field for sizes above 32 bits, so they must refuse such sizes rather
    // than cut them.
    EXPECT_FALSE(lzh::buildHeader(l, out, err));
    EXPECT_NE(err.find("level 2"), std::string::npos) << err;
  }
}

TEST(HeaderWrite, LengthDoesNotDependOnSizesCrcOrTime) {
  for (int level : {0, 1, 2}) {
    lzh::MemberHeader a = sample(level), b = sample(level);
    // Sizes, CRC and time are all changed; none of them may change the header length.
    b.packedSize = 0xFFFFFF00u;
    b.originalSize = 7;
    b.crc = 1;
    b.mtime = 0;
    EXPECT_EQ(build(a).size(), build(b).size()) << level;
  }
}

TEST(HeaderWrite, Level0RefusesPathsOver221Bytes) {
  lzh::MemberHeader h = sample(0);
  h.directory.clear();
  h.name = std::string(221, 'a');
  Bytes out;
  std::string err;
  // 22 + 221 + 2 + 12 = 257 bytes, so the size byte is exactly 255; one more path byte would need
  // 256.
  EXPECT_TRUE(lzh::buildHeader(h, out, err));
  EXPECT_EQ(out[0], 255);
  h.name.push_back('a');
  EXPECT_FALSE(lzh::buildHeader(h, out, err));
}

TEST(HeaderWrite, Level0DirectoryEntry) {
  lzh::MemberHeader h = sample(0);
  // A directory entry: method -lhd-, no name, directory attribute 0x10 and no data.
  h.method = "-lhd-";
  h.name.clear();
  h.attribute = 0x10;
  h.packedSize = h.originalSize = 0;
  Bytes b = build(h);
  // With no name, the stored path is the directory alone, its 0xFF separators written as
  // backslashes.
  EXPECT_EQ(std::string(b.begin() + 22, b.begin() + 22 + b[21]), "docs\\sub\\");
  EXPECT_EQ(b[19], 0x10);
}

class RoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(RoundTrip, EveryWrittenFieldReadsBack) {
  lzh::MemberHeader h = sample(GetParam());
  Bytes b = build(h);
  lzh::HeaderRead r = readBack(b, 1234);
  ASSERT_EQ(r.status, lzh::HeaderStatus::ok) << r.error;
  const lzh::MemberHeader &g = r.header;
  EXPECT_EQ(g.level, GetParam());
  EXPECT_EQ(g.method, "-lh5-");
  EXPECT_EQ(g.packedSize, 1234u);
  EXPECT_EQ(g.originalSize, 5678u);
  EXPECT_EQ(g.crc, 0xBEEF);
  EXPECT_EQ(g.mtime, 1622542953);
  EXPECT_EQ(g.unixMode, 0100644);
  EXPECT_EQ(g.uid, 501);
  EXPECT_EQ(g.gid, 20);
  // Level 0 has a single path field, so name and directory come back joined with backslashes;
  // levels 1 and 2 keep them apart and carry a header CRC.
  if (GetParam() == 0) {
    EXPECT_EQ(g.name, "docs\\sub\\read me.txt");
  } else {
    EXPECT_EQ(g.name, "read me.txt");
    EXPECT_EQ(g.directory, "docs\xFFsub\xFF");
    EXPECT_TRUE(g.hasHeaderCrc);
  }
  // The data begins right after the header, where the 1234 appended bytes start.
  EXPECT_EQ(r.dataOffset, b.size());
}

INSTANTIATE_TEST_SUITE_P(Levels, RoundTrip, ::testing::Values(0, 1, 2),
                         [](const auto &test) { return "level" + std::to_string(test.param); });

// Hand-built level-3 header: 4-byte size fields.
TEST(HeaderRead, Level3) {
  // Level 3 starts with a 16-bit word size of 4 in place of a header size, followed by the method
  // and the 4-byte packed, original and time fields.
  Bytes b = {4, 0, '-', 'l', 'h', '0', '-'};
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put32(3);           // packed
  put32(3);           // original
  put32(1000000000);  // mtime
  b.push_back(0x20);
  // Level byte 3, then the data CRC in little-endian order.
  b.push_back(3);
  b.push_back(0x34);  // crc
  b.push_back(0x12);
  b.push_back('U');
  std::string name = "three.txt";
  std::uint32_t extSize = static_cast<std::uint32_t>(1 + name.size() + 4);
  // The fixed part is 32 bytes (2 + 5 + 4 × 3 + 1 + 1 + 2 + 1 + 4 + 4); the single name extension
  // adds 1 + 9 + 4 = 14.
  put32(32 + extSize);  // total header size
  put32(extSize);       // first extended header
  b.push_back(0x01);
  b.insert(b.end(), name.begin(), name.end());
  // A next size of 0 ends the chain; the three bytes after it are the data.
  put32(0);
  b.insert(b.end(), {'a', 'b', 'c'});
  lzh::MemoryReader r(b.data(), b.size());
  lzh::HeaderRead h = lzh::readHeader(r, 0);
  ASSERT_EQ(h.status, lzh::HeaderStatus::ok) << h.error;
  EXPECT_EQ(h.header.level, 3);
  EXPECT_EQ(h.header.name, name);
  EXPECT_EQ(h.header.crc, 0x1234);
  EXPECT_EQ(h.header.mtime, 1000000000);
  EXPECT_EQ(h.dataOffset, b.size() - 3);
}

TEST(HeaderRead, Level2HeaderSizeQuirksUseTheLaterOfSizeAndChainEnd) {
  lzh::MemberHeader h = sample(2);
  h.hasHeaderCrc = false;
  Bytes b = build(h);
  // Strip the header CRC (old writers omit it) to edit sizes freely: make the
  // first extended header the name header.
  auto ext = chain(b, 26, u16(b, 24));
  // Keeps the 26-byte base and everything after the first extended header, dropping that header.
  Bytes noCrc(b.begin(), b.begin() + 26);
  std::size_t crcExtEnd = 26 + u16(b, 24);
  noCrc.insert(noCrc.end(), b.begin() + static_cast<long>(crcExtEnd), b.end());
  // The first-size field takes the dropped header's next size, so the chain now starts at what was
  // its second header.
  noCrc[24] = b[crcExtEnd - 2];
  noCrc[25] = b[crcExtEnd - 1];
  std::size_t chainEnd = noCrc.size();

  Bytes shortBy2 = noCrc;  // OS-9/68K: declared two bytes short
  // Only the low byte of the total is rewritten, declaring two bytes fewer than the chain spans;
  // the reader must still start the data at the chain's end.
  shortBy2[0] = static_cast<std::uint8_t>(chainEnd - 2);
  lzh::HeaderRead r = readBack(shortBy2, 1234);
  ASSERT_EQ(r.status, lzh::HeaderStatus::ok) << r.error;
  EXPECT_EQ(r.dataOffset, chainEnd);
  EXPECT_FALSE(r.header.hasHeaderCrc);

  Bytes padded = noCrc;  // a pad byte counted in the size
  padded.push_back(0);
  // The declared total is one more than the chain, and the reader must honour it and start the
  // data after the pad byte.
  padded[0] = static_cast<std::uint8_t>(chainEnd + 1);
  r = readBack(padded, 1234);
  ASSERT_EQ(r.status, lzh::HeaderStatus::ok) << r.error;
  EXPECT_EQ(r.dataOffset, chainEnd + 1);
}

TEST(HeaderRead, Level1PrefersUnixTimeThenFileTimeOverDosTime) {
  lzh::MemberHeader h = sample(1);
  Bytes b = build(h);
  lzh::HeaderRead r = readBack(b, 1234);
  ASSERT_EQ(r.status, lzh::HeaderStatus::ok);
  EXPECT_EQ(r.header.mtime, 1622542953) << "ext 0x54 keeps odd seconds the DOS time loses";
}

TEST(HeaderRead, Level0ShortUnixExtensionGivesWhatItHas) {
  lzh::MemberHeader h = sample(0);
  Bytes b = build(h);
  // Cut the 'U' extension to type, version and mtime (6 bytes).
  b.resize(b.size() - 6);
  // Size byte and checksum are recomputed so that only the shortened extension differs.
  b[0] = static_cast<std::uint8_t>(b.size() - 2);
  unsigned sum = 0;
  for (std::size_t i = 2; i < b.size(); ++i) sum += b[i];
  b[1] = static_cast<std::uint8_t>(sum);
  lzh::HeaderRead r = readBack(b, 1234);
  ASSERT_EQ(r.status, lzh::HeaderStatus::ok) << r.error;
  EXPECT_EQ(r.header.mtime, 1622542953);
  // The mode field was cut off, so it stays 0.
  EXPECT_FALSE(r.header.unixMode);
}

// Level-0 extension areas other writers leave: the header of sample(0)
// with its 'U' extension replaced by `ext`. The DOS field holds the sample's
// time rounded to two seconds; an extension that carries a UNIX time holds
// another one, so which one is read shows.
struct LevelZeroExtension {
  const char *label;
  Bytes ext;
  // When true, the expected time is kExtTime; otherwise it is the DOS field's time.
  bool extensionTime;  // the time comes from the extension, not the DOS field
};

class LevelZeroExtensions : public ::testing::TestWithParam<LevelZeroExtension> {};

constexpr std::uint32_t kExtTime = 1262325600;  // 2010-01-01 06:00:00 UTC

// The four little-endian bytes of v.
Bytes le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_P(LevelZeroExtensions, TimeComesFromAUnixTimeExtensionOnly) {
  Bytes b = build(sample(0));
  // The 'U' extension is the last 12 bytes of the sample's level-0 header.
  b.resize(b.size() - 12);  // the 'U' extension
  const Bytes &ext = GetParam().ext;
  b.insert(b.end(), ext.begin(), ext.end());
  // Size and checksum are fixed up so the header stays valid and only the extension area differs.
  b[0] = static_cast<std::uint8_t>(b.size() - 2);
  unsigned sum = 0;
  for (std::size_t i = 2; i < b.size(); ++i) sum += b[i];
  b[1] = static_cast<std::uint8_t>(sum);
  const lzh::HeaderRead r = readBack(b, 1234);
  ASSERT_EQ(r.status, lzh::HeaderStatus::ok) << r.error;
  // 1622542952 is the sample's time after the DOS field's two-second rounding.
  EXPECT_EQ(r.header.mtime, GetParam().extensionTime ? kExtTime : 1622542952);
  EXPECT_FALSE(r.header.unixMode) << "OS-9 attributes are no UNIX mode";
}

// Only the 'K' extensions that hold a full 4-byte time give kExtTime; a time cut short, the '9'
// extension, an unknown type and no extension at all fall back to the DOS field.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelZeroExtensions,
    ::testing::Values(
        // LHa for OS-9/68K: 'K', 0, the time twice, attributes 0x27, owner, group.
        LevelZeroExtension{"os9_68k", concat({{'K', 0}, le32(kExtTime), le32(kExtTime), {0x27, 0, 0, 0, 0, 0}}), true},
        LevelZeroExtension{"os9_68k_folder",
                           concat({{'K', 0}, le32(kExtTime), le32(kExtTime), {0xBF, 0xFF, 0, 0, 0, 0}}), true},
        LevelZeroExtension{"os9_68k_time_only", concat({{'K', 0}, le32(kExtTime)}), true},
        LevelZeroExtension{"os9_68k_cut_inside_the_time", concat({{'K', 0}, {0x60, 0x90, 0x3D}}), false},
        // OS-9's own extension has no UNIX time.
        LevelZeroExtension{"os9", concat({{'9', 0}, le32(kExtTime), Bytes(16, 0)}), false},
        LevelZeroExtension{"unknown_type", concat({{'Z', 0}, le32(kExtTime), le32(kExtTime)}), false},
        LevelZeroExtension{"none", {}, false}),
    [](const auto &test) { return std::string(test.param.label); });

struct BadHeader {
  const char *label;
  int level;
  // Applied to a freshly built sample header, before 4 data bytes are appended.
  std::function<void(Bytes &)> edit;
  lzh::HeaderStatus status;
};

class Rejects : public ::testing::TestWithParam<BadHeader> {};

std::vector<BadHeader> badHeaders() {
  using S = lzh::HeaderStatus;
  // Recomputes the level-0/1 checksum over bytes 2 to b[0] + 1, so an edit is caught by the check
  // it targets and not by the checksum.
  auto fixSum = [](Bytes &b) {
    unsigned sum = 0;
    for (std::size_t i = 2; i < b[0] + 2u; ++i) sum += b[i];
    b[1] = static_cast<std::uint8_t>(sum);
  };
  return {
      {"level0_checksum", 0, [](Bytes &b) { b[1] ^= 1; }, S::corrupt},
      {"level0_size_below_22", 0,
       [fixSum](Bytes &b) {
         // Below the 22 bytes a level-0 header needs before its name.
         b[0] = 21;
         fixSum(b);
       },
       S::corrupt},
      {"level0_name_past_header", 0,
       [fixSum](Bytes &b) {
         // A name length of 200 runs past the end of the header.
         b[21] = 200;
         fixSum(b);
       },
       S::corrupt},
      {"level1_skip_below_ext", 1,
       [fixSum](Bytes &b) {
         // A skip size of 1, smaller than the extended headers it has to include.
         b[7] = 1;
         b[8] = b[9] = b[10] = 0;
         fixSum(b);
       },
       S::corrupt},
      {"level1_ext_size_1", 1,
       [fixSum](Bytes &b) {
         // b[b[0]] is the first extended size, since the base header ends at b[0] + 2; a size of 1
         // is below the 3 bytes every extended header has.
         b[b[0]] = 1;
         b[b[0] + 1] = 0;
         fixSum(b);
       },
       S::corrupt},
      {"level1_header_crc", 1, [](Bytes &b) { b[b.size() - 3] ^= 1; }, S::corrupt},
      {"level2_size_below_26", 2,
       [](Bytes &b) {
         // A total size of 25, below the 26-byte base of a level-2 header.
         b[0] = 25;
         b[1] = 0;
       },
       S::corrupt},
      {"level2_header_crc", 2, [](Bytes &b) { b[b.size() - 3] ^= 1; }, S::corrupt},
      {"level2_ext_size_2", 2,
       [](Bytes &b) {
         // A first extended size of 2, below the 3-byte minimum.
         b[24] = 2;
         b[25] = 0;
       },
       S::corrupt},
      {"level2_ext_past_header", 2,
       [](Bytes &b) {
         // A first extended header of 240 bytes that runs past the header's declared total.
         b[24] = 0xF0;
         b[25] = 0x00;
       },
       S::corrupt},
      {"level2_cut", 2, [](Bytes &b) { b.resize(30); }, S::truncated},
      {"level0_data_past_end", 0,
       [fixSum](Bytes &b) {
         // Setting the top byte of the packed size (offsets 7 to 10) asks for about 2 GiB of data
         // the file does not have.
         b[10] = 0x7F;
         fixSum(b);
       },
       S::truncated},
      // A member that cannot fit in the file, whatever its extended headers.
      {"level1_skip_past_end", 1,
       [fixSum](Bytes &b) {
         b[10] = 0x7F;
         fixSum(b);
       },
       S::truncated},
      {"level2_data_past_end", 2, [](Bytes &b) { b[10] = 0x7F; }, S::truncated},
      {"level_4", 2, [](Bytes &b) { b[20] = 4; }, S::corrupt},
      {"no_method", 2, [](Bytes &b) { b[2] = 'x'; }, S::corrupt},
  };
}

TEST_P(Rejects, BadHeadersAreCorruptOrTruncated) {
  BadHeader c = GetParam();
  SCOPED_TRACE(c.label);
  lzh::MemberHeader h = sample(c.level);
  // Four data bytes matching this size are appended after the edit, so only the edit can make the
  // read fail.
  h.packedSize = 4;
  Bytes b = build(h);
  c.edit(b);
  b.insert(b.end(), {1, 2, 3, 4});
  lzh::MemoryReader r(b.data(), b.size());
  lzh::HeaderRead got = lzh::readHeader(r, 0);
  EXPECT_EQ(got.status, c.status) << got.error;
  // Every rejection must also carry a message.
  EXPECT_FALSE(got.error.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Rejects, ::testing::ValuesIn(badHeaders()),
                         [](const auto &test) { return std::string(test.param.label); });

// A level-1 header with `count` extended headers of `each` bytes (unknown
// type 0x7E), then 4 data bytes.
Bytes level1WithChain(std::size_t count, std::size_t each) {
  // 27 bytes: a level-1 base header with an empty name, a zero data CRC, the OS byte 'U' at 24 and
  // the first extended size at 25..26.
  Bytes b(27, 0);
  b[0] = 25;
  const char *tag = "-lh0-";
  std::copy(tag, tag + 5, b.begin() + 2);
  // The skip size covers all extended headers plus the 4 data bytes; the original size of 4 goes
  // at offset 11.
  std::uint32_t skip = static_cast<std::uint32_t>(count * each + 4);
  for (int i = 0; i < 4; ++i) b[7 + i] = static_cast<std::uint8_t>(skip >> (8 * i));
  b[11] = 4;
  b[20] = 1;
  b[24] = 'U';
  b[25] = static_cast<std::uint8_t>(each);
  b[26] = static_cast<std::uint8_t>(each >> 8);
  unsigned sum = 0;
  for (std::size_t i = 2; i < 27; ++i) sum += b[i];
  b[1] = static_cast<std::uint8_t>(sum);
  for (std::size_t k = 0; k < count; ++k) {
    // Each extended header has type 0x7E and is filled with spaces; its last two bytes give the
    // next size, 0 on the last one.
    Bytes e(each, 0x20);
    e[0] = 0x7E;
    std::size_t next = k + 1 < count ? each : 0;
    e[each - 2] = static_cast<std::uint8_t>(next);
    e[each - 1] = static_cast<std::uint8_t>(next >> 8);
    b.insert(b.end(), e.begin(), e.end());
  }
  b.insert(b.end(), {1, 2, 3, 4});
  return b;
}

TEST(HeaderRead, Level1ExtendedHeadersAreHeldToWhatALevel2HeaderCouldCarry) {
  // 60 × 1000 = 60000 bytes of extended headers fit in the 16-bit total of a level-2 header; 70 ×
  // 1000 = 70000 exceeds 65535 and is rejected below.
  Bytes fits = level1WithChain(60, 1000);
  lzh::MemoryReader in(fits.data(), fits.size());
  lzh::HeaderRead r = lzh::readHeader(in, 0);
  ASSERT_EQ(r.status, lzh::HeaderStatus::ok) << r.error;
  EXPECT_EQ(r.header.packedSize, 4u);
  EXPECT_EQ(r.dataOffset, fits.size() - 4);

  Bytes tooLong = level1WithChain(70, 1000);
  lzh::MemoryReader in2(tooLong.data(), tooLong.size());
  r = lzh::readHeader(in2, 0);
  EXPECT_EQ(r.status, lzh::HeaderStatus::corrupt);
  EXPECT_EQ(r.error, "extended headers too long");
}

TEST(HeaderRead, EndMarkerAndEndOfData) {
  // A single zero byte where a header size would be marks the end of the archive.
  Bytes zero = {0};
  lzh::MemoryReader r(zero.data(), zero.size());
  EXPECT_EQ(lzh::readHeader(r, 0).status, lzh::HeaderStatus::end);
  EXPECT_EQ(lzh::readHeader(r, 1).status, lzh::HeaderStatus::end);
}

TEST(HeaderTime, DosTimeRoundsDownToTwoSecondsInLocalTime) {
  // The odd second is lost on the way through the DOS format.
  EXPECT_EQ(lzh::dosTimeToUnix(lzh::unixToDosTime(1622542953)), 1622542952);
  // The date word 33 is (0 << 9) | (1 << 5) | 1, January 1 1980, with a time word of 0: the
  // earliest DOS value.
  EXPECT_EQ(lzh::unixToDosTime(0), (33u) << 16) << "before 1980: 1980-01-01";
  // 116444736000000000 is the number of 100-ns intervals from 1601 to 1970, so it maps to UNIX
  // time 0.
  EXPECT_EQ(lzh::fileTimeToUnix(116444736000000000ULL), 0);
}

}  // namespace
