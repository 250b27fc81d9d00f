// Archives as other systems write them: Shift_JIS names, level 3, methods
// only read (-lhx-, -pm0-) and methods this tool cannot decode, OS-9/68K
// level-0 times, self-extractor prefixes, a missing end marker and trailing
// junk.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

// ソフト\表.txt in CP932: both ソ and 表 end in the byte of '\'.
const std::string kSjisPath = "\x83\x5C\x83\x74\x83\x67\\\x95\x5C.txt";

// With the UNIX mode removed, the test expects the stored name bytes to be read as CP932: the '\'
// trail bytes inside ソ and 表 stay inside their characters, and only the lone '\' between them
// becomes a folder separator in the UTF-8 name.
TEST(Foreign, ShiftJisNamesAreListedAndExtractedAsUtf8) {
  TempDir d;
  Member m = fileMember(kSjisPath, "sjis\n", 0);
  m.h.unixMode.reset();  // as a DOS tool writes it
  writeFile(d / "a.lzh", buildArchive({m}));
  // This -vv run is kept only so its output appears in the message if the listing assertion below
  // fails.
  Proc l = lha(d.str(), {"-vv", (d / "a.lzh").string()});
  Listed p = listed(d.str(), (d / "a.lzh").string());
  ASSERT_EQ(p.error, "") << l.out;
  EXPECT_EQ(p.names, std::vector<std::string>{"ソフト/表.txt"});
  // The member is selected by its UTF-8 name, so the name given on the command line must match the
  // decoded name, not the stored CP932 bytes.
  Proc x = lha(d.str(), {"-x", "-w=" + (d / "out").string(), (d / "a.lzh").string(), "ソフト/表.txt"});
  ASSERT_EQ(x.status, 0) << x.all();
  EXPECT_EQ(snapshot(d / "out"), (std::map<std::string, std::string>{{"ソフト", "d"}, {"ソフト/表.txt", "f:sjis\n"}}));
}

// Builds a level-3 member by hand: a 32-byte base header, one filename extended header, a zero
// next-size that ends the chain, the stored data and a zero end-marker byte.
TEST(Foreign, Level3MembersExtract) {
  TempDir d;
  std::string data = "level three\n";
  // Level-3 headers begin with a 16-bit little-endian field holding 4, then the method tag; -lh0-
  // stores the data as is.
  std::string b = std::string("\x04\x00", 2) + "-lh0-";
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  // Packed and original sizes are equal because -lh0- stores the data uncompressed.
  put32(static_cast<std::uint32_t>(data.size()));
  put32(static_cast<std::uint32_t>(data.size()));
  // A fixed time value; only the extracted content is checked.
  put32(1600000000);
  b.push_back(0x20);
  b.push_back(3);
  // The CRC-16 of the uncompressed data goes into the header low byte first.
  std::uint16_t crc = lzh::crc16(0, reinterpret_cast<const std::uint8_t *>(data.data()), data.size());
  b.push_back(static_cast<char>(crc & 0xFF));
  b.push_back(static_cast<char>(crc >> 8));
  b.push_back('U');
  std::string name = "three.txt";
  // An extended header here is a type byte, the name and the 4-byte size of the next extended
  // header: for "three.txt" that is 1 + 9 + 4 = 14.
  std::uint32_t ext = static_cast<std::uint32_t>(1 + name.size() + 4);
  // Total header size: 32 base bytes (2 + 5 + 4 + 4 + 4 + 1 + 1 + 2 + 1 + 4 + 4) plus the extended
  // header, 46 for this name.
  put32(32 + ext);
  // Size of the first extended header, which follows at once.
  put32(ext);
  // Type 0x01 marks the filename extended header.
  b.push_back(0x01);
  b += name;
  // A next-size of zero ends the extended-header chain, so the data starts right after it.
  put32(0);
  b += data;
  // A zero byte where the next header would start marks the end of the archive.
  b.push_back('\0');
  writeFile(d / "l3.lzh", b);
  Proc x = lha(d.str(), {"-x", "-w=" + (d / "out").string(), (d / "l3.lzh").string()});
  ASSERT_EQ(x.status, 0) << x.all();
  EXPECT_EQ(readFile(d / "out/three.txt"), data);
}

// Methods only read: -lhx- (here an -lh7- stream under the -lhx- tag, which
// is a valid -lhx- stream; far offsets are the codec tests' part) and
// PMarc's stored -pm0-. lha64 extracts what lhasa extracts, and -t passes.
struct ReadOnlyMethod {
  const char *tag;
  bool packed;  // the data is an -lh7- stream, else stored
};

class ReadOnlyMethods : public ::testing::TestWithParam<ReadOnlyMethod> {};

TEST_P(ReadOnlyMethods, ExtractAsLhasaDoes) {
  TempDir d;
  std::string content;
  // The numbers i*7%1000 repeat every 1000 lines, so the text compresses well enough for the size
  // check below to hold.
  for (int i = 0; i < 4000; ++i) content += "line " + std::to_string(i * 7 % 1000) + " of the member\n";
  Member m = fileMember("member.txt", content, 2);
  m.h.method = GetParam().tag;
  if (GetParam().packed) {
    // A ByteSource over content: each read is clamped to what is left, so it returns 0 once at
    // reaches the end, which ends the encoder's input.
    struct : lzh::ByteSource {
      const std::string *s;
      std::size_t at = 0;
      std::size_t read(std::uint8_t *buf, std::size_t n) override {
        n = std::min(n, s->size() - at);
        std::copy_n(s->data() + at, n, buf);
        at += n;
        return n;
      }
    } src;
    // src holds a pointer to content, so content must stay alive until encode returns.
    src.s = &content;
    struct : lzh::ByteSink {
      std::string out;
      bool write(const std::uint8_t *p, std::size_t n) override {
        out.append(reinterpret_cast<const char *>(p), n);
        return true;
      }
    } sink;
    ASSERT_EQ(lzh::encode(lzh::Method::lh7, src, sink).result, lzh::Result::ok);
    m.data = sink.out;
    // The header's packed size must match the encoded bytes, which replace the plain content in
    // m.data.
    m.h.packedSize = m.data.size();
    // Checks the -lh7- stream is really smaller, so the member is not plain data under a packed
    // tag.
    ASSERT_LT(m.data.size(), content.size());
  }
  const std::string archive = (d / "a.lzh").string();
  writeFile(archive, buildArchive({m}));
  Listed p = listed(d.str(), archive);
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.entries.size(), 1u);
  // The listing must show the tag as stored, not map it to another method name.
  EXPECT_EQ(p.entries[0].get("method"), GetParam().tag);
  Proc t = lha(d.str(), {"-t", archive});
  EXPECT_EQ(t.status, 0) << t.all();
  Proc x = extractWith("lha64", archive, d / "ours");
  ASSERT_EQ(x.status, 0) << x.all();
  EXPECT_EQ(readFile(d / "ours/member.txt"), content);
  // lha64's own results are already checked; the comparison with lhasa runs only when it is
  // installed.
  if (!haveProgram("lhasa")) GTEST_SKIP() << "lhasa is not installed";
  fs::create_directories(d / "lhasa");
  Proc l = runIn((d / "lhasa").string(), {"lhasa", "xq", archive});
  ASSERT_EQ(l.status, 0) << l.all();
  EXPECT_EQ(readFile(d / "lhasa/member.txt"), readFile(d / "ours/member.txt"));
}

// The test name is the tag without its dashes, so "-pm0-" gives "pm0".
INSTANTIATE_TEST_SUITE_P(Methods, ReadOnlyMethods,
                         ::testing::Values(ReadOnlyMethod{"-lhx-", true}, ReadOnlyMethod{"-pm0-", false}),
                         [](const auto &test) { return std::string(test.param.tag).substr(1, 3); });

// A level-0 member as LHa for OS-9/68K writes it: the DOS field holds the
// writer's local time (2010-01-01 00:00), the 'K' extension the UTC time
// (06:00) as UNIX seconds, twice, then OS-9 attributes, owner and group.
std::string os9Member(const std::string &name, const std::string &data) {
  // The level-0 header body after the size and checksum bytes: method, sizes, DOS time and date,
  // attribute, level, name length and name, CRC, then the extension area; for "os9.txt" it is 45
  // bytes long.
  std::string body = "-lh0-";
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) body.push_back(static_cast<char>(v >> (8 * i)));
  };
  le(static_cast<std::uint32_t>(data.size()), 4);
  le(static_cast<std::uint32_t>(data.size()), 4);
  le(0x0000, 2);                       // 00:00:00
  // DOS date fields: year offset from 1980 in bits 9 and up, month in bits 5 to 8, day in bits 0
  // to 4.
  le((30u << 9) | (1u << 5) | 1u, 2);  // 2010-01-01
  body.push_back(0x20);
  body.push_back(0);
  // The name length is one byte, so the name must be shorter than 256 bytes.
  body.push_back(static_cast<char>(name.size()));
  body += name;
  le(lzh::crc16(0, reinterpret_cast<const std::uint8_t *>(data.data()), data.size()), 2);
  body += std::string("K\0", 2);
  le(1262325600, 4);
  le(1262325600, 4);
  le(0x27, 2);
  le(0, 2);
  le(0, 2);
  // The checksum byte is the sum of the body bytes kept to its low 8 bits; the header starts with
  // the body length, 45 for "os9.txt".
  unsigned sum = 0;
  for (char c : body) sum += static_cast<std::uint8_t>(c);
  return std::string(1, static_cast<char>(body.size())) + static_cast<char>(sum) + body + data;
}

TEST(Foreign, Os9For68kLevelZeroTimeComesFromItsExtension) {
  TempDir d;
  const std::string archive = (d / "os9.lzh").string();
  writeFile(archive, os9Member("os9.txt", "from OS-9\n") + std::string(1, '\0'));
  // Returns the file's modification time in seconds, or -1 when stat fails, so a missing file
  // never matches the expected stamp.
  const auto stamp = [](const fs::path &p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : -1;
  };
  Proc x = extractWith("lha64", archive, d / "ours");
  ASSERT_EQ(x.status, 0) << x.all();
  EXPECT_EQ(readFile(d / "ours/os9.txt"), "from OS-9\n");
  // The stamp must equal the extension's seconds, not the DOS field read as local time.
  EXPECT_EQ(stamp(d / "ours/os9.txt"), 1262325600);
  if (!haveProgram("lhasa")) GTEST_SKIP() << "lhasa is not installed";
  fs::create_directories(d / "lhasa");
  Proc l = runIn((d / "lhasa").string(), {"lhasa", "xq", archive});
  ASSERT_EQ(l.status, 0) << l.all();
  EXPECT_EQ(stamp(d / "lhasa/os9.txt"), stamp(d / "ours/os9.txt"));
}

TEST(Foreign, UnsupportedMethodsAreListedReportedAndSkipped) {
  TempDir d;
  // A level-2 member tagged -lh2-, a method the test expects to be reported as unsupported.
  Member odd = fileMember("odd.bin", "????", 2);
  odd.h.method = "-lh2-";
  writeFile(d / "a.lzh", buildArchive({odd, fileMember("fine.txt", "fine")}));
  Listed p = listed(d.str(), (d / "a.lzh").string());
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.entries[0].get("method"), "-lh2-");
  Proc x = lha(d.str(), {"-x", "-w=" + (d / "out").string(), (d / "a.lzh").string()});
  // Exit status 1 even though fine.txt is still extracted, as the snapshot below shows.
  EXPECT_EQ(x.status, 1);
  EXPECT_NE(x.err.find("lha64: odd.bin: unsupported method -lh2-"), std::string::npos) << x.err;
  EXPECT_EQ(snapshot(d / "out"), (std::map<std::string, std::string>{{"fine.txt", "f:fine"}}));
  EXPECT_EQ(lha(d.str(), {"-t", (d / "a.lzh").string()}).status, 1);
  // Deleting the other member copies the unknown one untouched.
  ASSERT_EQ(lha(d.str(), {"-d", (d / "a.lzh").string(), "fine.txt"}).status, 0);
  // The remaining member must be byte for byte what buildArchive writes for it alone, so its
  // header and data were copied unchanged.
  EXPECT_EQ(readFile(d / "a.lzh"), buildArchive({odd}));
}

TEST(Foreign, SelfExtractorPrefixIsKeptWhenTheArchiveChanges) {
  TempDir d;
  // The stub's text holds "-lh5-", so a scan for the first header must not stop at this false
  // match.
  std::string stub = "MZ fake self-extractor -lh5- usage text ";
  // Padding to 3000 bytes puts the real archive at offset 3000 of the file.
  stub.resize(3000, '\x90');
  writeFile(d / "sfx.exe", stub + buildArchive({fileMember("inside.txt", "inside")}));
  Listed p = listed(d.str(), (d / "sfx.exe").string());
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.names, std::vector<std::string>{"inside.txt"});
  writeFile(d / "src/new.txt", "new");
  ASSERT_EQ(lha((d / "src").string(), {"-a", (d / "sfx.exe").string(), "new.txt"}).status, 0);
  std::string after = readFile(d / "sfx.exe");
  // Adding a member must rewrite only the part after the stub.
  EXPECT_EQ(after.substr(0, stub.size()), stub);
  p = listed(d.str(), (d / "sfx.exe").string());
  EXPECT_EQ(p.names, (std::vector<std::string>{"inside.txt", "new.txt"}));
  EXPECT_EQ(lha(d.str(), {"-t", (d / "sfx.exe").string()}).status, 0);
}

// A file packed with level-2 header look-alikes, each the body of a 27-byte
// extended header of one chain that every candidate walks to its end.
std::string levelTwoLookAlikes(std::size_t count) {
  std::string out = "MZ";
  // end is the file length: "MZ", count 27-byte records and 3 trailing bytes; for 3000 records
  // that is 2 + 81000 + 3 = 81005.
  std::size_t end = 2 + count * 27 + 3;
  for (std::size_t k = 0; k < count; ++k) {
    // Offset of this record's 26 bytes, just past its leading 0x7E byte.
    std::size_t at = out.size() + 1;
    std::string base(26, '\0');
    // The header size field reaches from here to the end of the file, capped at 16 bits: for the
    // first record at = 3, and 81002 is capped to 65535.
    std::size_t total = std::min<std::size_t>(end - at, 0xFFFF);
    base[0] = static_cast<char>(total | 1);  // a size byte of 0 would read as an end marker
    base[1] = static_cast<char>(total >> 8);
    base.replace(2, 5, "-lh5-");
    // Level byte 2 at offset 20, OS byte at 23, and at 24 a next extended header size of 27, which
    // points at the following record's 0x7E.
    base[20] = 2;
    base[23] = 'U';
    base[24] = 27;
    out += '\x7E' + base;
  }
  // The last record's chain runs into these three bytes, too short for a 27-byte extended header.
  return out + "\x01\x01\x01";
}

TEST(Foreign, HeaderLookAlikesAreRefusedAsNoArchive) {
  TempDir d;
  writeFile(d / "lookalike.bin", levelTwoLookAlikes(3000));
  // Listing, extracting and adding must each refuse the file before doing anything; "x" is the
  // name or file each command is given.
  for (const char *cmd : {"-vv", "-x", "-a"}) {
    Proc r = lha(d.str(), {cmd, (d / "lookalike.bin").string(), "x"});
    EXPECT_EQ(r.status, 1) << cmd;
    EXPECT_EQ(r.out, "") << cmd;
    EXPECT_EQ(r.err, "lha64: " + (d / "lookalike.bin").string() + ": not an LHA archive\n") << cmd;
  }
  // The file is regenerated to check that none of the commands, -a included, changed it.
  EXPECT_EQ(readFile(d / "lookalike.bin"), levelTwoLookAlikes(3000));
}

TEST(Foreign, MissingEndMarkerAndTrailingJunk) {
  TempDir d;
  // false leaves out the end marker, so the archive just stops after its member.
  writeFile(d / "nomark.lzh", buildArchive({fileMember("a.txt", "a")}, false));
  Proc l = lha(d.str(), {"-vv", (d / "nomark.lzh").string()});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.err, "");
  EXPECT_EQ(listedNames(d.str(), (d / "nomark.lzh").string()), std::vector<std::string>{"a.txt"});

  writeFile(d / "junk.lzh", buildArchive({fileMember("a.txt", "a")}, false) + "\x1A\x1A garbage");
  l = lha(d.str(), {"-vv", (d / "junk.lzh").string()});
  EXPECT_EQ(l.status, 0);
  // listed() parses stdout, so an empty error shows the warning went to stderr only.
  EXPECT_EQ(listed(d.str(), (d / "junk.lzh").string()).error, "") << "the warning stays off stdout";
  EXPECT_NE(l.err.find("lha64: warning:"), std::string::npos);
  Proc x = lha(d.str(), {"-x", "-w=" + (d / "out").string(), (d / "junk.lzh").string()});
  EXPECT_EQ(x.status, 0);
  EXPECT_EQ(readFile(d / "out/a.txt"), "a");
}

}  // namespace

namespace {

// A member of 4 GiB + 10 bytes (zeros, then "tail bytes"), written once by
// lha64 -a -o5 -2 from a sparse file: its sizes live in ext 0x42.
TEST(Huge, MemberOver4GiBListsItsFullSizeAndTestsClean) {
  TempDir d;
  std::string arc = LHA64_TEST_DATA "/over-4gib.lzh";
  std::string bytes = readFile(arc);
  lzh::MemoryReader in(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
  // Parses only the first member header from the in-memory bytes, at offset 0.
  lzh::HeaderRead h = lzh::readHeader(in, 0);
  ASSERT_EQ(h.status, lzh::HeaderStatus::ok) << h.error;
  EXPECT_TRUE(h.header.size64);
  EXPECT_EQ(h.header.level, 2);
  // 4294967306 is 2^32 + 10, which needs more than 32 bits.
  EXPECT_EQ(h.header.originalSize, 4294967306ULL);

  Proc l = lha(d.str(), {"-vv", arc});
  Listed p = listed(d.str(), arc);
  ASSERT_EQ(p.error, "") << l.out;
  ASSERT_EQ(p.names, std::vector<std::string>{"big.bin"});
  // The listing must print all ten digits, not the size cut to 32 bits, which would be 10.
  EXPECT_EQ(p.entries[0].get("size"), "4294967306");
  EXPECT_EQ(p.entries[0].get("method"), "-lh5-");
  EXPECT_EQ(p.totalSize(), 4294967306u);
  // Decoding the whole member checks the 64-bit length and the CRC.
  Proc t = lha(d.str(), {"-t", arc});
  EXPECT_EQ(t.status, 0) << t.all();
}

}  // namespace

namespace {

TEST(Huge, LevelsZeroAndOneRefuseFilesOf4GiBBeforeReadingThem) {
  TempDir d;
  fs::create_directories(d / "src");
  { std::ofstream f(d / "src/sparse.bin"); }
  // 2^32 bytes is one more than the largest size a 32-bit field holds, 4294967295.
  fs::resize_file(d / "src/sparse.bin", 4294967296ULL);  // sparse: no disk used
  for (const char *level : {"-0", "-1"}) {
    std::string arc = (d / (std::string("a") + level + ".lzh")).string();
    Proc r = lha((d / "src").string(), {"-a", level, arc, "sparse.bin"});
    EXPECT_EQ(r.status, 1);
    // Each level must fail with a message that names header level 2 and leave no archive behind.
    EXPECT_NE(r.err.find("need header level 2"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(arc));
  }
}

}  // namespace
