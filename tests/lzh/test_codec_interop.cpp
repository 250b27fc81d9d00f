// Streams from every encoder level must be read by the independent LHA
// readers (lhasa, 7-Zip, bsdtar). Each case wraps one stream in a minimal
// level-0 archive in a private temporary folder and extracts it with each
// installed reader; a reader that is not installed is skipped.
#include "codec_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace lzhtest;

namespace {

namespace fs = std::filesystem;

// Asks the shell whether the tool is on PATH; "command -v" exits with 0 only when it is found.
bool installed(const char *tool) {
  const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A file the reader did not create comes back empty, so the comparison below fails instead of
// throwing.
Bytes readFile(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Reader {
  const char *tool;
  const char *command;  // %A archive, %D output folder (both quoted by us)
};

// %A and %D are replaced with the archive and output paths, which sit inside the single quotes;
// the readers' output is discarded.
const Reader READERS[] = {
    {"lhasa", "cd '%D' && lhasa xq '%A' >/dev/null 2>&1"},
    {"7zz", "7zz x -y -o'%D' '%A' >/dev/null 2>&1"},
    {"bsdtar", "bsdtar -xf '%A' -C '%D' >/dev/null 2>&1"},
};

struct Case {
  lzh::Method method;
  int level;
};

class ReaderInterop : public ::testing::TestWithParam<Case> {};

TEST_P(ReaderInterop, ReadersExtractOurStreams) {
  // Text, then noise, then a long run of zeros, then a copy of the start, so matches, literals and
  // long distances all appear in one stream.
  Bytes input = textBytes(400000, 21);
  const Bytes rnd = randomBytes(70000, 22);
  input.insert(input.end(), rnd.begin(), rnd.end());
  input.insert(input.end(), 100000, 0);
  input.insert(input.end(), input.begin(), input.begin() + 70000);  // far repeats
  Bytes packed;
  const lzh::EncodeResult e = encodeBytes(GetParam().method, input, packed, GetParam().level);
  ASSERT_EQ(e.result, lzh::Result::ok);

  char tmpl[] = "/tmp/lzh-interop-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  const fs::path archive = dir / "a.lzh";
  {
    // The original size is cast to 32 bits for the level-0 header; this input stays well below
    // that limit.
    const Bytes a = levelZeroArchive(GetParam().method, packed, static_cast<std::uint32_t>(input.size()), e.crc);
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char *>(a.data()), static_cast<std::streamsize>(a.size()));
  }
  // Counts the readers that actually ran, so that a machine with none is reported as skipped
  // rather than passed.
  int ran = 0;
  for (const Reader &r : READERS) {
    if (!installed(r.tool)) continue;
    ++ran;
    const fs::path out = dir / (std::string("out-") + r.tool);
    fs::create_directory(out);
    std::string cmd = r.command;
    // Each loop replaces every occurrence of its placeholder, not just the first.
    for (std::size_t p; (p = cmd.find("%A")) != std::string::npos;) cmd.replace(p, 2, archive.string());
    for (std::size_t p; (p = cmd.find("%D")) != std::string::npos;) cmd.replace(p, 2, out.string());
    EXPECT_EQ(std::system(cmd.c_str()), 0) << r.tool;
    // data.bin is the member name read back here for every reader.
    EXPECT_TRUE(readFile(out / "data.bin") == input) << r.tool << " extracted different bytes";
  }
  fs::remove_all(dir);
  // The skip comes after remove_all, so the temporary folder is removed either way.
  if (ran == 0) GTEST_SKIP() << "no LHA reader installed";
}

INSTANTIATE_TEST_SUITE_P(MethodsLevels, ReaderInterop,
                         ::testing::Values(Case{lzh::Method::lh5, 0}, Case{lzh::Method::lh6, 0},
                                           Case{lzh::Method::lh7, 0}, Case{lzh::Method::lh7, 1},
                                           Case{lzh::Method::lh6, 2}, Case{lzh::Method::lh5, 4},
                                           Case{lzh::Method::lh7, 5}, Case{lzh::Method::lh5, 7},
                                           Case{lzh::Method::lh6, 8}, Case{lzh::Method::lh7, 9}),
                         [](const auto &test) {
                           return std::string(lzh::methodTag(test.param.method)).substr(1, 3) + "_level" +
                                  std::to_string(test.param.level);
                         });

}  // namespace
