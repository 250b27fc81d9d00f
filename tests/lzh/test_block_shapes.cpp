// Property: whatever the input, every block the encoder writes is read by
// every independent reader (lhasa, 7-Zip, bsdtar). Degenerate inputs make
// the degenerate blocks: one or two symbols, runs, lengths at the window
// edges, a last block of one or two codes after full blocks of 65,535, empty
// and 1-byte inputs; seeded random mixtures add shapes nobody thought of.
//
// The streams are encoded directly (no stored fallback, which would hide the
// small and random ones) and grouped: one archive per method and level holds
// every input as a member, and each reader extracts that archive once.
#include "codec_test_util.h"

#include "lzh/header.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace lzhtest;

namespace {

namespace fs = std::filesystem;

struct Input {
  std::string name;
  Bytes data;
};

Bytes repeated(std::size_t n, std::initializer_list<std::uint8_t> pattern) {
  Bytes b;
  b.reserve(n);
  while (b.size() < n) b.insert(b.end(), pattern.begin(), pattern.end());
  b.resize(n);
  return b;
}

Bytes twoSymbolsAtRandom(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto &x : b) x = (rng() & 1) ? 'x' : 'y';
  return b;
}

// Runs, random stretches and copies of earlier data, in random order and
// sizes (some across the window sizes).
Bytes mixture(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const std::size_t len = 1 + rng() % (rng() % 4 == 0 ? 70000 : 300);
    switch (rng() % 4) {
      case 0: b.insert(b.end(), len, static_cast<std::uint8_t>(rng())); break;
      case 1:
        for (std::size_t i = 0; i < len; ++i) b.push_back(static_cast<std::uint8_t>(rng()));
        break;
      case 2:
        if (!b.empty()) {
          const std::size_t from = rng() % b.size();
          for (std::size_t i = 0; i < len; ++i) b.push_back(b[from + i % (b.size() - from)]);
        }
        break;
      default:
        for (std::size_t i = 0; i < len; ++i) b.push_back(static_cast<std::uint8_t>('a' + rng() % 3));
    }
  }
  b.resize(n);
  return b;
}

std::vector<Input> inputs() {
  std::vector<Input> v = {
      {"empty", {}},
      {"one-byte", {'A'}},
      {"two-equal", {'A', 'A'}},
      {"two-different", {'A', 'B'}},
      {"three-equal", {'A', 'A', 'A'}},
      {"all-byte-values", {}},
      {"text", textBytes(300000, 7)},
      {"run-then-other-byte", repeated(70000, {'A'})},
      {"period-3", repeated(50000, {'a', 'b', 'c'})},
      {"period-7", repeated(50000, {1, 2, 3, 4, 5, 6, 7})},
  };
  for (int i = 0; i < 256; ++i) v[5].data.push_back(static_cast<std::uint8_t>(i));
  v[7].data.push_back('B');
  // Window edges of each method, and one past them.
  for (std::size_t edge : {8192u, 32768u, 65536u})
    for (long delta : {-1L, 0L, 1L}) {
      const std::size_t n = edge + static_cast<std::size_t>(delta);
      const std::string at = std::to_string(edge / 1024) + "k" + (delta < 0 ? "-1" : delta > 0 ? "+1" : "");
      v.push_back({"one-symbol-" + at, repeated(n, {'A'})});
      v.push_back({"two-symbols-" + at, twoSymbolsAtRandom(n, static_cast<std::uint32_t>(n))});
    }
  // Random bytes are all literals: 65,535 codes fill a block exactly, so
  // one and two more codes make a last block of one or two codes.
  for (std::size_t n : {100u, 65535u, 65536u, 65537u})
    v.push_back({"random-" + std::to_string(n), randomBytes(n, static_cast<std::uint32_t>(n))});
  for (std::uint32_t seed = 1; seed <= 6; ++seed)
    v.push_back({"mixture-" + std::to_string(seed), mixture(20000 + seed * 37000, seed)});
  return v;
}

void put(const fs::path &p, const Bytes &b) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes get(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Reader {
  const char *tool;
  const char *command;  // %A archive, %D output folder
};

const Reader kReaders[] = {
    {"lhasa", "cd '%D' && lhasa xq '%A' >/dev/null 2>&1"},
    {"7zz", "7zz x -y -o'%D' '%A' >/dev/null 2>&1"},
    {"bsdtar", "bsdtar -xf '%A' -C '%D' 2>&1"},
};

struct Case {
  lzh::Method method;
  int level;
};

class BlockShapes : public ::testing::TestWithParam<Case> {};

TEST_P(BlockShapes, EveryReaderExtractsEveryInputByteForByte) {
  static const std::vector<Input> all = inputs();
  char tmpl[] = "/tmp/lzh-shapes-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;

  Bytes archive;
  for (std::size_t i = 0; i < all.size(); ++i) {
    Bytes packed;
    const lzh::EncodeResult e = encodeBytes(GetParam().method, all[i].data, packed, GetParam().level);
    ASSERT_EQ(e.result, lzh::Result::ok) << all[i].name;
    Bytes back;  // our own decoder first: a reader's failure is then the shape's
    ASSERT_EQ(decodeBytes(GetParam().method, packed, all[i].data.size(), back).result, lzh::Result::ok) << all[i].name;
    ASSERT_TRUE(back == all[i].data) << all[i].name;
    lzh::MemberHeader h;
    h.level = 2;
    h.method = std::string(lzh::methodTag(GetParam().method));
    h.name = all[i].name + ".bin";
    h.packedSize = packed.size();
    h.originalSize = all[i].data.size();
    h.crc = e.crc;
    h.mtime = 1600000000;
    h.osId = 'U';
    std::vector<std::uint8_t> header;
    std::string error;
    ASSERT_TRUE(lzh::buildHeader(h, header, error)) << error;
    archive.insert(archive.end(), header.begin(), header.end());
    archive.insert(archive.end(), packed.begin(), packed.end());
  }
  archive.push_back(0);
  const fs::path arc = dir / "shapes.lzh";
  put(arc, archive);

  for (const Reader &r : kReaders) {
    SCOPED_TRACE(r.tool);
    const fs::path out = dir / (std::string("out-") + r.tool);
    fs::create_directory(out);
    std::string cmd = r.command;
    for (std::size_t p; (p = cmd.find("%A")) != std::string::npos;) cmd.replace(p, 2, arc.string());
    for (std::size_t p; (p = cmd.find("%D")) != std::string::npos;) cmd.replace(p, 2, out.string());
    EXPECT_EQ(std::system(cmd.c_str()), 0) << r.tool << " reported an error (see its message above)";
    for (const Input &in : all) {
      const fs::path f = out / (in.name + ".bin");
      EXPECT_TRUE(fs::exists(f) && get(f) == in.data) << r.tool << " did not give back " << in.name;
    }
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    MethodsLevels, BlockShapes,
    ::testing::Values(Case{lzh::Method::lh5, 0}, Case{lzh::Method::lh5, 3}, Case{lzh::Method::lh5, 5},
                      Case{lzh::Method::lh5, 9}, Case{lzh::Method::lh6, 0}, Case{lzh::Method::lh6, 2},
                      Case{lzh::Method::lh6, 6}, Case{lzh::Method::lh6, 9}, Case{lzh::Method::lh7, 0},
                      Case{lzh::Method::lh7, 1}, Case{lzh::Method::lh7, 5}, Case{lzh::Method::lh7, 9}),
    [](const auto &test) {
      return std::string(lzh::methodTag(test.param.method)).substr(1, 3) + "_level" + std::to_string(test.param.level);
    });

}  // namespace
