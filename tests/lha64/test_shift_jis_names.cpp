// --names=sjis: new names are written in Shift_JIS (CP932), as Japanese
// Windows tools read them, with code page 932 recorded in ext 0x46, and read
// back unchanged by lha64 and by bsdtar with its CP932 option. Names whose
// CP932 bytes hold 0x5C ('\') as a trail byte stay one component; a name
// with no CP932 form is stored in UTF-8 with a warning.
#include "lha64_test_util.h"
#include "lzh/names.h"

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

// A tree of Japanese names: ソ, 表, 能 and 予 all end in the byte 0x5C in
// CP932; "ソ.." ends in dots after such a byte.
void makeTree(const fs::path &root) {
  writeFile(root / "日本語のファイル.txt", "nihongo\n");
  writeFile(root / "ソ表能", "so hyou nou\n");
  writeFile(root / "ソ..", "dots after a trail byte\n");
  writeFile(root / "フォルダ/予定表.txt", "schedule\n");
  writeFile(root / "フォルダ/ソフト/中身", "inside\n");
  fs::create_directories(root / "フォルダ/空");
}

struct Stored {
  std::string name, directory;
  std::optional<std::uint32_t> codePage;
};

std::vector<Stored> storedNames(const fs::path &archive) {
  std::string bytes = readFile(archive);
  lzh::MemoryReader in(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
  std::vector<Stored> v;
  std::uint64_t at = 0;
  for (;;) {
    lzh::HeaderRead r = lzh::readHeader(in, at);
    if (r.status != lzh::HeaderStatus::ok) break;
    v.push_back({r.header.name, r.header.directory, r.header.codePage});
    at = r.dataOffset + r.header.packedSize;
  }
  return v;
}

class ShiftJisNames : public ::testing::TestWithParam<int> {};

TEST_P(ShiftJisNames, RoundTripThroughLha64AndBsdtar) {
  const std::string level = "-" + std::to_string(GetParam());
  TempDir d;
  makeTree(d / "src");
  Proc r = runIn((d / "src").string(), {lha64(), "-a", level, "--names=sjis", "../j.lzh", "日本語のファイル.txt",
                                        "ソ表能", "ソ..", "フォルダ"});
  ASSERT_EQ(r.status, 0) << r.all();
  EXPECT_EQ(r.err, "") << "no warning when every name maps";

  // The bytes in the headers are CP932, with the code page recorded.
  std::map<std::string, Stored> byName;
  for (const Stored &s : storedNames(d / "j.lzh")) {
    if (GetParam() != 0) {
      EXPECT_EQ(s.codePage, std::optional<std::uint32_t>(932)) << s.name;
    }
    byName[s.directory + s.name] = s;
  }
  EXPECT_TRUE(byName.count("\x83\x5C\x95\x5C\x94\x5C")) << "ソ表能 not stored in CP932";
  // Level 0 stores the whole path with '\' separators, levels 1 and 2 the
  // folder in its own field with 0xFF separators.
  const std::string sep = GetParam() == 0 ? "\\" : "\xFF";
  EXPECT_TRUE(byName.count("\x83\x74\x83\x48\x83\x8B\x83\x5F" + sep + "\x97\x5C\x92\xE8\x95\x5C.txt"))
      << "フォルダ/予定表.txt not stored in CP932";
  EXPECT_TRUE(byName.count("\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B.txt"));

  // lha64 lists and extracts the same names, each 0x5C trail byte inside
  // its character.
  r = lha(d.str(), {"-l", "j.lzh"});
  EXPECT_NE(r.out.find("フォルダ/ソフト/中身"), std::string::npos) << r.out;
  r = lha(d.str(), {"-x", "-w=back", "j.lzh"});
  ASSERT_EQ(r.status, 0) << r.all();
  const auto expected = snapshot(d / "src");
  EXPECT_EQ(snapshot(d / "back"), expected);

  // bsdtar reads the same names with its CP932 option (levels 1 and 2;
  // level 0 keeps '\' as its separator there).
  if (GetParam() != 0 && haveProgram("bsdtar")) {
    Proc b = extractWith("bsdtar", (d / "j.lzh").string(), d / "bsdtar", {"--options", "hdrcharset=CP932"});
    ASSERT_EQ(b.status, 0) << b.all();
    EXPECT_EQ(snapshot(d / "bsdtar"), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShiftJisNames, ::testing::Values(0, 1, 2),
                         [](const auto &test) { return "level" + std::to_string(test.param); });

TEST(ShiftJisNames, ANameWithoutACp932FormIsStoredInUtf8WithAWarning) {
  TempDir d;
  writeFile(d / "src/日本.txt", "a");
  writeFile(d / "src/emoji-😀.txt", "b");
  writeFile(d / "src/한국어.txt", "c");
  // These map to CP932 bytes that read back as other characters: U+301C
  // as U+FF5E, and the yen sign as the byte 0x5C, a backslash.
  writeFile(d / "src/波〜.txt", "d");
  writeFile(d / "src/¥100.txt", "e");
  Proc r = runIn((d / "src").string(), {lha64(), "-a", "--names=sjis", "../m.lzh", "日本.txt", "emoji-😀.txt",
                                        "한국어.txt", "波〜.txt", "¥100.txt"});
  ASSERT_EQ(r.status, 0) << r.all();
  for (const char *n : {"emoji-😀.txt", "한국어.txt", "波〜.txt", "¥100.txt"})
    EXPECT_NE(r.err.find(std::string("lha64: warning: ") + n + ": the name has no Shift_JIS form"), std::string::npos)
        << n << "\n"
        << r.err;
  EXPECT_EQ(r.err.find("日本.txt"), std::string::npos) << r.err;
  std::map<std::string, std::optional<std::uint32_t>> pages;
  for (const Stored &s : storedNames(d / "m.lzh")) pages[s.name] = s.codePage;
  EXPECT_EQ(pages.at("\x93\xFA\x96\x7B.txt"), std::optional<std::uint32_t>(932));
  EXPECT_EQ(pages.at("emoji-😀.txt"), std::nullopt);
  EXPECT_EQ(pages.at("한국어.txt"), std::nullopt);
  EXPECT_EQ(pages.at("¥100.txt"), std::nullopt);
  r = lha(d.str(), {"-x", "-w=back", "m.lzh"});
  ASSERT_EQ(r.status, 0) << r.all();
  EXPECT_EQ(snapshot(d / "back"), snapshot(d / "src"));
}

TEST(ShiftJisNames, DefaultAndExplicitUtf8WriteUtf8WithoutACodePage) {
  TempDir d;
  writeFile(d / "src/日本.txt", "a");
  for (const std::vector<std::string> &opts : {std::vector<std::string>{}, {"--names=utf8"}}) {
    fs::remove(d / "u.lzh");
    std::vector<std::string> args{lha64(), "-a"};
    args.insert(args.end(), opts.begin(), opts.end());
    args.insert(args.end(), {"../u.lzh", "日本.txt"});
    Proc r = runIn((d / "src").string(), args);
    ASSERT_EQ(r.status, 0) << r.all();
    std::vector<Stored> s = storedNames(d / "u.lzh");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].name, "日本.txt");
    EXPECT_EQ(s[0].codePage, std::nullopt);
  }
  Proc bad = lha(d.str(), {"-a", "--names=euc", "x.lzh", "src"});
  EXPECT_EQ(bad.status, 2) << bad.all();
  EXPECT_NE(bad.err.find("--names takes utf8 or sjis"), std::string::npos) << bad.err;
}

}  // namespace
