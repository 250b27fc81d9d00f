// Entry names: encoding detection (UTF-8, Shift_JIS, Windows-1252, UTF-16,
// stored code page), path assembly from the name fields of each level with
// its quirks, control-character replacement, and the writing side.
#include "lzh/names.h"

#include <gtest/gtest.h>

namespace {

// Builds a -lh5- header at the given level, with name and directory holding raw bytes. Both sizes
// are 1; only the amiga directory case sets them to 0.
lzh::MemberHeader named(int level, std::string name, std::string dir = "") {
  lzh::MemberHeader h;
  h.level = level;
  h.method = "-lh5-";
  h.name = std::move(name);
  h.directory = std::move(dir);
  h.originalSize = h.packedSize = 1;
  return h;
}

const std::string kSjisNihongo = "\x93\xFA\x96\x7B\x8C\xEA";  // 日本語 in CP932
// ソフト\表.txt: both ソ (83 5C) and 表 (95 5C) end in the byte of '\'.
const std::string kSjisTrap = "\x83\x5C\x83\x74\x83\x67\\\x95\x5C.txt";

// display is the expected display() result; it is empty for the two cases the test body checks by
// hand.
struct EncodingCase {
  const char *label;
  lzh::MemberHeader h;
  lzh::NameEncoding encoding;
  std::string display;
};

std::vector<EncodingCase> encodingCases() {
  using E = lzh::NameEncoding;
  // osId 'A' marks an Amiga header, whose Latin-1 byte must read as Windows-1252.
  lzh::MemberHeader amiga = named(2, "caf\xE9.txt");
  amiga.osId = 'A';
  lzh::MemberHeader amigaSjis = named(2, kSjisNihongo);
  amigaSjis.osId = 'A';
  // osId 'M' with a Shift_JIS name at level 1.
  lzh::MemberHeader dos = named(1, kSjisNihongo + ".txt");
  dos.osId = 'M';
  lzh::MemberHeader cp = named(2, "\xE6\x97\xA5.txt");  // valid UTF-8, but the header says CP932
  cp.codePage = 932;
  // The expected display comes from utf16Name, not from the 8-bit name field.
  lzh::MemberHeader wide = named(2, "_.txt");
  wide.utf16Name = u"名前.txt";
  lzh::MemberHeader wideDir = named(2, "f.txt", "_\xFF");
  // 0xFFFF ends a UTF-16 directory component the way 0xFF does in the 8-bit field, giving
  // フォルダ/f.txt.
  wideDir.utf16Directory = std::u16string(u"フォルダ") + char16_t(0xFFFF);
  // Pure ASCII is reported as UTF-8, and 0xFF in a directory field shows as '/'. Latin-1 bytes
  // such as E9 are invalid UTF-8 and fall to Windows-1252.
  return {
      {"ascii", named(2, "plain.txt", "dir\xFF"), E::utf8, "dir/plain.txt"},
      {"utf8", named(2, "日本語.txt"), E::utf8, "日本語.txt"},
      {"sjis_level0", named(0, kSjisNihongo + ".txt"), E::shiftJis, "日本語.txt"},
      {"sjis_dos", dos, E::shiftJis, "日本語.txt"},
      {"sjis_separator_trap", named(0, kSjisTrap), E::shiftJis, "ソフト/表.txt"},
      {"sjis_in_directory_ext", named(2, "\x95\x5C.txt", "\x83\x5C\x83\x74\x83\x67\xFF"), E::shiftJis, "ソフト/表.txt"},
      {"latin1", named(2, "caf\xE9 cr\xE8me.txt"), E::cp1252, "café crème.txt"},
      {"cp1252_high", named(2, "\x80uro.txt"), E::cp1252, "€uro.txt"},
      {"amiga_latin1", amiga, E::cp1252, "café.txt"},
      {"amiga_never_sjis", amigaSjis, E::cp1252, ""},
      {"code_page_932", cp, E::shiftJis, ""},
      {"utf16_name", wide, E::utf16, "名前.txt"},
      {"utf16_directory", wideDir, E::utf16, "フォルダ/f.txt"},
  };
}

class Encodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, DetectedAndDecodedToUtf8) {
  EncodingCase c = GetParam();
  SCOPED_TRACE(c.label);
  EXPECT_EQ(lzh::detectEncoding(c.h), c.encoding);
  lzh::EntryPath p = lzh::entryPath(c.h);
  std::string shown = p.display();
  // These two labels have display strings that are not compared whole, so they are checked here
  // instead.
  if (std::string(c.label) == "amiga_never_sjis") {
    // Windows-1252 for Amiga names, never Shift_JIS.
    EXPECT_EQ(shown, "“ú–{Œê");
  } else if (std::string(c.label) == "code_page_932") {
    // E6 97 is one CP932 character and A5 a half-width katakana dot.
    EXPECT_NE(shown, "日.txt") << "the stored code page wins over UTF-8 validity";
    // The last seven bytes are the UTF-8 half-width dot EF BD A5 followed by ".txt".
    EXPECT_EQ(shown.substr(shown.size() - 7), "･.txt");
  } else {
    EXPECT_EQ(shown, c.display);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Encodings, ::testing::ValuesIn(encodingCases()),
                         [](const auto &test) { return std::string(test.param.label); });

struct PathCase {
  const char *label;
  lzh::MemberHeader h;
  std::vector<std::string> parts;
  bool absolute;
  std::string display;
};

std::vector<PathCase> pathCases() {
  // -lhd- marks a directory entry: the name is empty and display() ends with '/'.
  lzh::MemberHeader dir2 = named(2, "", "docs\xFFsub\xFF");
  dir2.method = "-lhd-";
  lzh::MemberHeader dir0 = named(0, "docs\\sub\\");
  dir0.method = "-lhd-";
  lzh::MemberHeader dirNoSep = named(0, "docs");
  dirNoSep.method = "-lhd-";
  // An empty name with -lh0- and zero sizes is also read as a directory, without -lhd-.
  lzh::MemberHeader amigaDir = named(2, "", "empty\xFF");
  amigaDir.method = "-lh0-";
  amigaDir.originalSize = amigaDir.packedSize = 0;
  // The length 18 keeps the NUL and the comment after it; built from the literal alone, the string
  // would end at the NUL.
  lzh::MemberHeader comment = named(1, std::string("file.txt\0a comment", 18));
  // A CP932 lead byte takes the '/' after it into one undecodable character:
  // the separator is found again after decoding.
  lzh::MemberHeader leadSlash = named(2, "x", "l\xE0/..\xFF");
  // Code page 932 makes E0 a lead byte. The expected parts show it as U+00E0 (C3 A0), with '..'
  // split off after decoding.
  leadSlash.codePage = 932;
  // 0xFF splits directory fields, and '\', '/' and 0xFF split level 0 and 1 names. A final
  // directory component without 0xFF still splits, while '.' and empty components are dropped. A
  // leading separator sets absolute, '..' is kept, and '|' splits nothing outside symlink mode.
  return {
      {"level2_dir_and_name",
       named(2, "c.txt",
             "a\xFF"
             "b\xFF"),
       {"a", "b", "c.txt"},
       false,
       "a/b/c.txt"},
      {"amiga_no_trailing_ff",
       named(2, "c.txt",
             "a\xFF"
             "b"),
       {"a", "b", "c.txt"},
       false,
       "a/b/c.txt"},
      {"level0_backslashes", named(0, "a\\b\\c.txt"), {"a", "b", "c.txt"}, false, "a/b/c.txt"},
      {"level0_slashes_and_ff",
       named(0,
             "a/b\xFF"
             "c.txt"),
       {"a", "b", "c.txt"},
       false,
       "a/b/c.txt"},
      {"level1_atari_path_in_base_name", named(1, "x\\y.txt"), {"x", "y.txt"}, false, "x/y.txt"},
      {"dot_and_empty_dropped",
       named(2, "f",
             "a\xFF.\xFF\xFF"
             "b\xFF"),
       {"a", "b", "f"},
       false,
       "a/b/f"},
      {"absolute_dir_ext",
       named(2, "passwd",
             "\xFF"
             "etc\xFF"),
       {"etc", "passwd"},
       true,
       "/etc/passwd"},
      {"absolute_level0", named(0, "\\etc\\passwd"), {"etc", "passwd"}, true, "/etc/passwd"},
      {"dotdot_kept_for_the_extractor", named(2, "x", "..\xFF"), {"..", "x"}, false, "../x"},
      {"directory_level2", dir2, {"docs", "sub"}, false, "docs/sub/"},
      {"directory_level0", dir0, {"docs", "sub"}, false, "docs/sub/"},
      {"directory_level0_no_separator", dirNoSep, {"docs"}, false, "docs/"},
      {"amiga_directory_as_empty_lh0", amigaDir, {"empty"}, false, "empty/"},
      {"comment_after_nul", comment, {"file.txt"}, false, "file.txt"},
      {"bar_without_link_mode", named(2, "a|b"), {"a|b"}, false, "a|b"},
      {"cp932_lead_byte_before_slash", leadSlash, {"l\xC3\xA0", "..", "x"}, false, "l\xC3\xA0/../x"},
  };
}

class Paths : public ::testing::TestWithParam<PathCase> {};

TEST_P(Paths, AssembledFromTheNameFields) {
  PathCase c = GetParam();
  SCOPED_TRACE(c.label);
  lzh::EntryPath p = lzh::entryPath(c.h);
  EXPECT_EQ(p.parts, c.parts);
  EXPECT_EQ(p.absolute, c.absolute);
  EXPECT_EQ(p.display(), c.display);
  // None of these headers carries a symlink mode.
  EXPECT_FALSE(p.symlink);
}

INSTANTIATE_TEST_SUITE_P(Table, Paths, ::testing::ValuesIn(pathCases()),
                         [](const auto &test) { return std::string(test.param.label); });

// 0120777 is the POSIX symlink file type 0120000 with rwx for everyone, set on a zero-size -lhd-
// header.
lzh::MemberHeader link(std::string name, std::string dir) {
  lzh::MemberHeader h = named(2, std::move(name), std::move(dir));
  h.method = "-lhd-";
  h.unixMode = 0120777;
  h.originalSize = h.packedSize = 0;
  return h;
}

// Directory and name are assembled first, then split at the first '|'. "symlink|path", "to" and
// "target" give the link "symlink" and the target "path/to/target".
TEST(Symlinks, SplitAtTheFirstBarOfTheAssembledPath) {
  lzh::EntryPath p = lzh::entryPath(link("target", "symlink|path\xFFto\xFF"));
  EXPECT_TRUE(p.symlink);
  EXPECT_EQ(p.parts, std::vector<std::string>{"symlink"});
  EXPECT_EQ(p.linkTarget, "path/to/target");
  // A '|' right before a 0xFF makes the target start with '/', so it is absolute.
  p = lzh::entryPath(link("path",
                          "subdir\xFFsymlink|\xFF"
                          "absolute\xFF"));
  EXPECT_EQ(p.parts, (std::vector<std::string>{"subdir", "symlink"}));
  EXPECT_EQ(p.linkTarget, "/absolute/path");
  p = lzh::entryPath(link("l|../up", ""));
  EXPECT_EQ(p.linkTarget, "../up");
  // display() shows only the link side.
  EXPECT_EQ(p.display(), "l");
}

struct TargetCase {
  const char *label;
  lzh::MemberHeader h;
  std::vector<std::string> parts;  // empty: refused
  bool stripped;
};

std::vector<TargetCase> targetCases() {
  // The same CP932 case as in pathCases: the '..' that appears only after decoding must still
  // refuse the entry.
  lzh::MemberHeader leadSlash = named(2, "marker.txt", "l\xE0/..\xFF");
  leadSlash.codePage = 932;
  lzh::MemberHeader wideNul = named(2, "x");
  // A NUL decoded from UTF-16 refuses the entry, whether it is in the name or the directory.
  wideNul.utf16Name = std::u16string(u"..") + char16_t(0) + u"x/f.txt";
  lzh::MemberHeader wideDirNul = named(2, "f.txt");
  wideDirNul.utf16Directory = std::u16string(u"a") + char16_t(0) + u"b" + char16_t(0xFFFF);
  // A leading separator and a drive prefix such as "C:" are removed and reported as stripped,
  // while '..' anywhere refuses the entry.
  return {
      {"plain",
       named(2, "c.txt",
             "a\xFF"
             "b\xFF"),
       {"a", "b", "c.txt"},
       false},
      {"absolute_stripped", named(0, "\\etc\\passwd"), {"etc", "passwd"}, true},
      {"drive_stripped", named(0, "C:\\x.txt"), {"x.txt"}, true},
      {"dotdot_refused", named(2, "x", "a\xFF..\xFF"), {}, false},
      {"cp932_slash_dotdot_refused", leadSlash, {}, false},
      {"utf16_nul_refused", wideNul, {}, false},
      {"utf16_directory_nul_refused", wideDirNul, {}, false},
  };
}

class Targets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(Targets, EveryPartIsOneComponentOrTheEntryIsRefused) {
  TargetCase c = GetParam();
  lzh::TargetPath t = lzh::targetPath(lzh::entryPath(c.h));
  EXPECT_EQ(t.parts, c.parts);
  // A refusal carries reason text, and only refused entries have any; stripped is checked only for
  // accepted entries.
  EXPECT_EQ(t.refusal.empty(), !c.parts.empty()) << t.refusal;
  if (!c.parts.empty()) {
    EXPECT_EQ(t.stripped, c.stripped);
  }
  for (const std::string &p : t.parts) EXPECT_TRUE(lzh::isPlainComponent(p)) << p;
}

INSTANTIATE_TEST_SUITE_P(Table, Targets, ::testing::ValuesIn(targetCases()),
                         [](const auto &test) { return std::string(test.param.label); });

TEST(Targets, PlainComponents) {
  // Only "." and ".." are special, so "..." passes, and so does multibyte UTF-8.
  for (const char *ok : {"a", "...", "a b", "\xE6\x97\xA5"}) EXPECT_TRUE(lzh::isPlainComponent(ok)) << ok;
  // Empty names, dot names, either slash and an embedded NUL all fail.
  for (const std::string &bad : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", std::string("a\0b", 3)})
    EXPECT_FALSE(lzh::isPlainComponent(bad)) << bad;
}

TEST(Controls, ReplacedSoNoNameBreaksALine) {
  // Each control byte, ESC and DEL included, becomes one '?', so an escape sequence's ESC is
  // replaced and "[2J" is left as plain text.
  EXPECT_EQ(lzh::replaceControls("a\nb\rc\td\x1b[2J\x7f"), "a?b?c?d?[2J?");
  EXPECT_EQ(lzh::replaceControls("x\xC2\x85y\xC2\xA0z"), "x?y\xC2\xA0z") << "C1 NEL replaced, NBSP kept";
}

struct EscapeCase {
  const char *label;
  std::string name, escaped;
};

std::vector<EscapeCase> escapeCases() {
  // Newline and tab get short escapes, and carriage return and other controls use lower-case \xHH.
  // The two bytes of C1 NEL are escaped one each. A backslash is doubled, so the literal text "\n"
  // cannot read back as a newline.
  return {
      {"plain", "a b/c.txt", "a b/c.txt"},
      {"newline", "a\nb", "a\\nb"},
      {"tab", "a\tb", "a\\tb"},
      {"carriage_return", "a\rb", "a\\x0db"},
      {"escape_sequence", "\x1b[2J", "\\x1b[2J"},
      {"nul_and_del", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
      {"c1_next_line", "x\xC2\x85y", "x\\xc2\\x85y"},
      {"nbsp_kept", "x\xC2\xA0y", "x\xC2\xA0y"},
      {"backslash", "a\\b", "a\\\\b"},
      {"escape_lookalike", "a\\nb", "a\\\\nb"},
      {"japanese", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
  };
}

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, OneEscapeThatReadsBackExactly) {
  EscapeCase c = GetParam();
  std::string e = lzh::escapeName(c.name);
  EXPECT_EQ(e, c.escaped);
  EXPECT_EQ(lzh::unescapeName(e), c.name);
  // Bytes of 0x80 and above pass this check, so UTF-8 names such as the Japanese case stay
  // unescaped.
  for (unsigned char ch : e) EXPECT_TRUE(ch >= 0x20 && ch != 0x7F) << "control character left";
}

INSTANTIATE_TEST_SUITE_P(Table, Escapes, ::testing::ValuesIn(escapeCases()),
                         [](const auto &test) { return std::string(test.param.label); });

TEST(Escapes, UnescapingTakesBothFormsAndLeavesOtherBackslashes) {
  // Upper-case hex digits are accepted on reading, though escapeName writes lower case.
  EXPECT_EQ(lzh::unescapeName("a\\x4A\\x4a"), "aJJ") << "hex digits in either case";
  EXPECT_EQ(lzh::unescapeName("new\nline"), "new\nline") << "an unescaped name is itself";
  EXPECT_EQ(lzh::unescapeName("a\\qb\\x4"), "a\\qb\\x4") << "unknown or short escapes stay";
  EXPECT_EQ(lzh::unescapeName("end\\"), "end\\");
  // display() escapes a newline in a name rather than turning it into '?'.
  EXPECT_EQ(lzh::entryPath(named(2, "bad\nname")).display(), "bad\\nname");
}

TEST(Writing, PartsBecomeNameAndDirectoryFields) {
  lzh::MemberHeader h;
  // The last part becomes the name; the rest form the directory field, each followed by 0xFF.
  lzh::setHeaderPath(h, {"a", "b", "c.txt"}, false);
  EXPECT_EQ(h.name, "c.txt");
  EXPECT_EQ(h.directory,
            "a\xFF"
            "b\xFF");
  // With the directory flag set, every part goes into the directory field and the name stays
  // empty.
  lzh::setHeaderPath(h, {"a", "b"}, true);
  EXPECT_EQ(h.name, "");
  EXPECT_EQ(h.directory,
            "a\xFF"
            "b\xFF");
  // A single part clears the directory field left by the previous call.
  lzh::setHeaderPath(h, {"top.txt"}, false);
  EXPECT_EQ(h.directory, "");
  // What is written reads back the same, Japanese included.
  lzh::setHeaderPath(h, {"日本", "ソ表.txt"}, false);
  EXPECT_EQ(lzh::entryPath(h).display(), "日本/ソ表.txt");
}

struct SjisCase {
  const char *label;
  const char *utf8;
  const char *cp932;  // nullptr: no CP932 form that reads back the same
};

class ShiftJisWriting : public ::testing::TestWithParam<SjisCase> {};

TEST_P(ShiftJisWriting, EncodesOnlyNamesThatReadBackTheSame) {
  const SjisCase &c = GetParam();
  std::string out;
  // encodeShiftJis succeeds only when the CP932 bytes decode back to the same UTF-8.
  ASSERT_EQ(lzh::encodeShiftJis(c.utf8, out), c.cp932 != nullptr) << out;
  lzh::MemberHeader h;
  bool sjis = lzh::setHeaderPathShiftJis(h, {"フォルダ", c.utf8}, false);
  EXPECT_EQ(sjis, c.cp932 != nullptr);
  if (c.cp932) {
    EXPECT_EQ(out, c.cp932);
    EXPECT_EQ(h.name, c.cp932);
    // A Shift_JIS header records code page 932, so reading decodes its name as CP932.
    EXPECT_EQ(h.codePage, std::optional<std::uint32_t>(932));
  } else {
    EXPECT_EQ(h.name, c.utf8) << "falls back to UTF-8";
    EXPECT_EQ(h.directory, "フォルダ\xFF");
    // The fallback writes UTF-8 bytes, 0xFF directory separators and no code page.
    EXPECT_EQ(h.codePage, std::nullopt);
  }
  // Either way the header reads back as the same path, 0x5C trail bytes
  // inside their characters.
  EXPECT_EQ(lzh::entryPath(h).parts, (std::vector<std::string>{"フォルダ", c.utf8}));
}

// 〜 would read back as ～, whose CP932 form is 81 60, so only ～ is accepted. ¥ would become 0x5C
// and read back as a backslash. Hangul and emoji have no CP932 form.
INSTANTIATE_TEST_SUITE_P(Names, ShiftJisWriting,
                         ::testing::Values(SjisCase{"ascii", "plain.txt", "plain.txt"},
                                           SjisCase{"trail_5c", "ソ表能", "\x83\x5C\x95\x5C\x94\x5C"},
                                           SjisCase{"trail_5c_then_dots", "ソ..", "\x83\x5C.."},
                                           SjisCase{"half_width_kana", "ｶﾀｶﾅ", "\xB6\xC0\xB6\xC5"},
                                           SjisCase{"fullwidth_tilde", "～", "\x81\x60"},
                                           SjisCase{"wave_dash_reads_back_as_tilde", "〜", nullptr},
                                           SjisCase{"yen_becomes_backslash", "¥100", nullptr},
                                           SjisCase{"hangul", "한국어", nullptr}, SjisCase{"emoji", "😀", nullptr}),
                         [](const auto &test) { return std::string(test.param.label); });

TEST(Writing, SplitPathDropsEmptyAndDotComponents) {
  // Empty and '.' components disappear, and a leading '/' is dropped without any absolute flag.
  EXPECT_EQ(lzh::splitPath("a//b/./c/"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(lzh::splitPath("/abs"), std::vector<std::string>{"abs"});
  // A drive prefix is exactly one letter followed by a colon.
  EXPECT_TRUE(lzh::isDrivePrefix("C:"));
  EXPECT_FALSE(lzh::isDrivePrefix("C:x"));
  EXPECT_FALSE(lzh::isDrivePrefix("1:"));
}

}  // namespace
