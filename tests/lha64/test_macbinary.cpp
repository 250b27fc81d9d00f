// Entries from a Mac (OS id 'm') hold MacBinary files: a 128-byte header, the
// data fork and the resource fork. A valid header (MacBinary II CRC, or a
// MacBinary I header whose padded forks fill the entry exactly) makes the
// data fork the extracted file and the resource fork an AppleDouble "._NAME"
// beside it; anything else (no MacBinary, a wrong header CRC on forks that
// do not fill the entry, a MacBinary I near miss, forks that do not fit,
// another OS id) is extracted as stored. -t and the listing
// still see the whole member.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

void putBe32(std::string &s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

std::uint16_t crcXmodem(const std::string &s, std::size_t n) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[i]) << 8);
    for (int b = 0; b < 8; ++b) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

std::string pad128(std::string s) {
  s.append((128 - s.size() % 128) % 128, '\0');
  return s;
}

enum class Header { II, IIWrongCrc, I };

// A MacBinary II file: header (name, type TEXT, creator ttxt, Finder flags
// 0x2100, location 10,20, fork lengths, version 129/129, CRC), then both
// forks padded to 128 bytes. MacBinary I has neither the version bytes, nor
// the low Finder flags, nor a CRC.
std::string macBinary(const std::string &data, const std::string &rsrc, Header kind = Header::II) {
  std::string h(128, '\0');
  const std::string name = "Read.txt";
  h[1] = static_cast<char>(name.size());
  h.replace(2, name.size(), name);
  h.replace(65, 8, "TEXTttxt");
  h[73] = 0x21;
  h[101] = 0x00;
  h[76] = 10;
  h[78] = 20;
  putBe32(h, 83, static_cast<std::uint32_t>(data.size()));
  putBe32(h, 87, static_cast<std::uint32_t>(rsrc.size()));
  if (kind != Header::I) {
    h[122] = static_cast<char>(129);
    h[123] = static_cast<char>(129);
    std::uint16_t crc = crcXmodem(h, 124);
    if (kind == Header::IIWrongCrc) crc ^= 0x0101;
    h[124] = static_cast<char>(crc >> 8);
    h[125] = static_cast<char>(crc & 0xFF);
  }
  return h + pad128(data) + (rsrc.empty() ? "" : pad128(rsrc));
}

// A level-2 -lh0- member with the given OS id (the library writes 'U'; the
// byte and the header CRC are patched).
std::string memberFrom(char os, const std::string &name, const std::string &content) {
  Member m = fileMember(name, content, 2);
  std::vector<std::uint8_t> hdr;
  std::string err;
  if (!lzh::buildHeader(m.h, hdr, err)) throw std::runtime_error(err);
  hdr[23] = static_cast<std::uint8_t>(os);
  hdr[27] = hdr[28] = 0;  // the header CRC, computed with itself zero
  std::uint16_t crc = lzh::crc16(0, hdr.data(), hdr.size());
  hdr[27] = static_cast<std::uint8_t>(crc & 0xFF);
  hdr[28] = static_cast<std::uint8_t>(crc >> 8);
  return std::string(hdr.begin(), hdr.end()) + content;
}

const std::string kData = "The data fork: what a Linux user wants to read.\n";
const std::string kRsrc = std::string("\x00\x00\x01\x00resource fork bytes\xff", 24);

struct MacCase {
  const char *label;
  char os;
  std::string stored;
  std::string expectedFile;  // what Read.txt holds after -x
  bool appleDouble;          // a ._Read.txt with kRsrc is written
};

std::vector<MacCase> cases() {
  std::string tooShort = macBinary(kData, kRsrc);
  tooShort.resize(128 + 128 + 10);  // the resource fork runs past the end
  // A bad CRC where the forks do not fill the entry exactly (the resource
  // fork's padding left out) cannot pass for MacBinary I either.
  std::string wrongCrc = macBinary(kData, kRsrc, Header::IIWrongCrc);
  wrongCrc.resize(128 + 128 + kRsrc.size());
  // MacBinary I near misses: each breaks one of its checks.
  const std::string one = macBinary(kData, kRsrc, Header::I);
  std::string oneByteMore = one + '\0';
  std::string oneByteLess = one.substr(0, one.size() - 1);
  std::string nameTooLong = one;
  nameTooLong[1] = 64;
  std::string noName = one;
  noName[1] = 0;
  std::string byte74 = one;
  byte74[74] = 1;
  std::string byte82 = one;
  byte82[82] = 1;
  std::string byte0 = one;
  byte0[0] = 1;
  return {
      {"both_forks", 'm', macBinary(kData, kRsrc), kData, true},
      {"data_fork_only", 'm', macBinary(kData, ""), kData, false},
      {"empty_data_fork", 'm', macBinary("", kRsrc), "", true},
      {"not_macbinary", 'm', "plain text from a Mac, long enough to hold a header: " + std::string(200, 'x'),
       "plain text from a Mac, long enough to hold a header: " + std::string(200, 'x'), false},
      {"wrong_header_crc", 'm', wrongCrc, wrongCrc, false},
      {"forks_past_the_end", 'm', tooShort, tooShort, false},
      {"shorter_than_a_header", 'm', "tiny", "tiny", false},
      {"macbinary_from_unix", 'U', macBinary(kData, kRsrc), macBinary(kData, kRsrc), false},
      {"macbinary_one_both_forks", 'm', one, kData, true},
      {"macbinary_one_data_fork_only", 'm', macBinary(kData, "", Header::I), kData, false},
      {"macbinary_one_empty_data_fork", 'm', macBinary("", kRsrc, Header::I), "", true},
      {"macbinary_one_a_byte_more", 'm', oneByteMore, oneByteMore, false},
      {"macbinary_one_a_byte_less", 'm', oneByteLess, oneByteLess, false},
      {"macbinary_one_name_of_64", 'm', nameTooLong, nameTooLong, false},
      {"macbinary_one_empty_name", 'm', noName, noName, false},
      {"macbinary_one_byte_74_set", 'm', byte74, byte74, false},
      {"macbinary_one_byte_82_set", 'm', byte82, byte82, false},
      {"macbinary_one_byte_0_set", 'm', byte0, byte0, false},
      {"macbinary_one_from_unix", 'U', one, one, false},
  };
}

class MacBinaryEntry : public ::testing::TestWithParam<MacCase> {};

TEST_P(MacBinaryEntry, ExtractsTheDataForkOnlyFromAValidMacEntry) {
  const MacCase c = GetParam();
  TempDir d;
  writeFile(d / "mac.lzh", memberFrom(c.os, "Read.txt", c.stored) + std::string(1, '\0'));
  Proc r = lha(d.str(), {"-x", "-w=out", "mac.lzh"});
  ASSERT_EQ(r.status, 0) << r.all();
  EXPECT_EQ(readFile(d / "out/Read.txt"), c.expectedFile);
  ASSERT_EQ(fs::exists(d / "out/._Read.txt"), c.appleDouble) << r.all();
  if (c.appleDouble) {
    const std::string ad = readFile(d / "out/._Read.txt");
    // Magic, version 2, 16 zero bytes, two entries: Finder info (id 9) at 50,
    // 32 bytes, then the resource fork (id 2) at 82.
    std::string head("\x00\x05\x16\x07\x00\x02\x00\x00", 8);
    head += std::string(16, '\0') + std::string("\x00\x02", 2);
    head += std::string("\x00\x00\x00\x09\x00\x00\x00\x32\x00\x00\x00\x20", 12);
    head += std::string("\x00\x00\x00\x02\x00\x00\x00\x52\x00\x00\x00", 11) + static_cast<char>(kRsrc.size());
    std::string finder = "TEXTttxt" + std::string("\x21\x00\x00\x0a\x00\x14\x00\x00", 8) + std::string(16, '\0');
    EXPECT_EQ(ad, head + finder + kRsrc);
    EXPECT_NE(r.out.find("._Read.txt"), std::string::npos) << r.out;
    EXPECT_EQ(fs::last_write_time(d / "out/._Read.txt"), fs::last_write_time(d / "out/Read.txt"));
  }

  // -p prints what -x writes as the file.
  r = lha(d.str(), {"-p", "mac.lzh"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.expectedFile);

  // -t checks the stored CRC of the whole member; the listing shows its size.
  r = lha(d.str(), {"-t", "mac.lzh"});
  EXPECT_EQ(r.status, 0) << r.all();
  r = lha(d.str(), {"-l", "mac.lzh"});
  EXPECT_NE(r.out.find(std::to_string(c.stored.size())), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, MacBinaryEntry, ::testing::ValuesIn(cases()),
                         [](const auto &test) { return std::string(test.param.label); });

// An AppleDouble file already there is kept unless -xf, with a warning that
// names it; the data fork is still extracted.
TEST(MacBinaryEntry, AnExistingAppleDoubleFileIsReplacedOnlyUnderForce) {
  TempDir d;
  writeFile(d / "mac.lzh", memberFrom('m', "Read.txt", macBinary(kData, kRsrc)) + std::string(1, '\0'));
  writeFile(d / "out/._Read.txt", "mine");
  Proc r = lha(d.str(), {"-x", "-w=out", "mac.lzh"});
  EXPECT_EQ(r.status, 0) << r.all();
  EXPECT_EQ(readFile(d / "out/Read.txt"), kData);
  EXPECT_EQ(readFile(d / "out/._Read.txt"), "mine");
  EXPECT_NE(r.err.find("lha64: warning: Read.txt: resource fork not kept"), std::string::npos) << r.err;
  r = lha(d.str(), {"-xf", "-w=out", "mac.lzh"});
  EXPECT_EQ(r.status, 0) << r.all();
  EXPECT_NE(readFile(d / "out/._Read.txt"), "mine");
  EXPECT_EQ(snapshot(d / "out").size(), 2u) << "a temporary file was left";
}

}  // namespace
