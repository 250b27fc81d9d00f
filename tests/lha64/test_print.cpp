// Printing entries (-p): the decoded bytes of the selected files on standard
// output, in archive order, with nothing else there, for every method the
// tool reads and for archives written by lha64 and by jlha; CRC errors are
// reported after the bytes were written, with exit status 1.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

std::string encoded(lzh::Method method, const std::string &content) {
  struct : lzh::ByteSource {
    const std::string *s = nullptr;
    std::size_t at = 0;
    std::size_t read(std::uint8_t *buf, std::size_t n) override {
      n = std::min(n, s->size() - at);
      std::copy_n(s->data() + at, n, buf);
      at += n;
      return n;
    }
  } src;
  src.s = &content;
  struct : lzh::ByteSink {
    std::string out;
    bool write(const std::uint8_t *p, std::size_t n) override {
      out.append(reinterpret_cast<const char *>(p), n);
      return true;
    }
  } sink;
  if (lzh::encode(method, src, sink).result != lzh::Result::ok) throw std::runtime_error("encode failed");
  return sink.out;
}

std::string sampleText() {
  std::string s;
  for (int i = 0; i < 5000; ++i) s += "row " + std::to_string(i * 37 % 1013) + " of the printed member\n";
  return s;
}

// A member under the method tag with its packed bytes as given.
Member packedMember(const std::string &name, const char *tag, const std::string &packed, const std::string &content,
                    int level) {
  Member m = fileMember(name, content, level);
  m.h.method = tag;
  m.data = packed;
  m.h.packedSize = packed.size();
  return m;
}

struct MethodCase {
  const char *tag;
  std::string packed;   // the member's data
  std::string content;  // what it decodes to
};

std::vector<MethodCase> methodCases() {
  const std::string text = sampleText();
  // The short streams of the older methods are the codec's own reference
  // vectors: "abcabcabcabc\n" with one back-reference each.
  const std::string abc = "abcabcabcabc\n";
  return {
      {"-lh0-", text, text},
      {"-lh1-", std::string("\xf6\xfb\xbd\xf2\x40\x2c\xb0", 7), abc},
      {"-lh5-", encoded(lzh::Method::lh5, text), text},
      {"-lh6-", encoded(lzh::Method::lh6, text), text},
      {"-lh7-", encoded(lzh::Method::lh7, text), text},
      // An -lh7- stream is a valid -lhx- stream (the same format, a larger window).
      {"-lhx-", encoded(lzh::Method::lh7, text), text},
      {"-lzs-", std::string("\xb0\xd8\xac\x6f\xde\xf0\xa0", 7), abc},
      {"-lz5-", std::string("\x17\x61\x62\x63\xee\xf6\x0a", 7), abc},
      {"-pm0-", text, text},
  };
}

TEST(Print, EveryReadMethodPrintsTheStoredBytesAtEveryLevel) {
  TempDir d;
  for (int level = 0; level <= 2; ++level) {
    std::vector<Member> members;
    std::string all;
    for (const MethodCase &c : methodCases()) {
      members.push_back(packedMember(std::string(c.tag + 1, 3) + ".txt", c.tag, c.packed, c.content, level));
      all += c.content;
    }
    const std::string archive = (d / ("methods" + std::to_string(level) + ".lzh")).string();
    writeFile(archive, buildArchive(members));
    for (const MethodCase &c : methodCases()) {
      SCOPED_TRACE(std::string(c.tag) + " level " + std::to_string(level));
      Proc p = lha(d.str(), {"-p", archive, std::string(c.tag + 1, 3) + ".txt"});
      EXPECT_EQ(p.status, 0) << p.err;
      EXPECT_TRUE(p.out == c.content) << "printed " << p.out.size() << " bytes, stored " << c.content.size();
      EXPECT_EQ(p.err, "");
    }
    // No names: every file, in archive order.
    Proc p = lha(d.str(), {"-p", archive});
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(p.out == all);
  }
}

// Archives lha64 itself writes, at every method and level: the files of the
// tree come out in archive order, whatever order the names were given in.
TEST(Print, ArchivesWrittenByLha64PrintInArchiveOrder) {
  TempDir d;
  const fs::path src = d / "src";
  const std::string text = sampleText();
  std::string noise;
  std::uint32_t x = 5;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1664525u + 1013904223u;
    noise.push_back(static_cast<char>(x >> 24));  // stored as -lh0-
  }
  writeFile(src / "a.txt", text);
  writeFile(src / "b.bin", noise);
  writeFile(src / "c/d.txt", "short\n");
  writeFile(src / "e.empty", "");
  for (const char *method : {"-o5", "-o6", "-o7"})
    for (const char *level : {"-0", "-1", "-2"}) {
      SCOPED_TRACE(std::string(method) + level);
      const std::string archive = (d / (std::string(method + 1) + level + ".lzh")).string();
      Proc add = lha(src.string(), {"-a", method, level, archive, "a.txt", "b.bin", "c", "e.empty"});
      ASSERT_EQ(add.status, 0) << add.err;
      Proc p = lha(d.str(), {"-p", archive, "e.empty", "c/d.txt", "b.bin", "a.txt"});
      EXPECT_EQ(p.status, 0) << p.err;
      EXPECT_TRUE(p.out == text + noise + "short\n") << "printed " << p.out.size() << " bytes";
    }
}

TEST(Print, ArchivesWrittenByJlhaPrintTheTreeFiles) {
  TempDir d;
  const std::string data = LHA64_TEST_DATA "/jlha";
  for (const char *fixture : {"jlha-lh5-level0.lzh", "jlha-lh6-level1.lzh", "jlha-lh7-level2.lzh"}) {
    SCOPED_TRACE(fixture);
    const std::string archive = data + "/" + fixture;
    Listed l = listed(d.str(), archive);
    ASSERT_EQ(l.error, "");
    int files = 0;
    for (const JsonRecord &e : l.entries) {
      if (e.get("kind") != "file") continue;
      ++files;
      Proc p = lha(d.str(), {"-p", archive, e.get("name")});
      EXPECT_EQ(p.status, 0) << p.err;
      EXPECT_TRUE(p.out == readFile(data + "/tree/" + e.get("name"))) << e.get("name");
    }
    EXPECT_GT(files, 0);
  }
  if (!haveProgram("jlha")) GTEST_SKIP() << "jlha not installed";
  const std::string text = sampleText();
  writeFile(d / "src/t.txt", text);
  for (const char *form : {"a0o5q", "a1o6q", "a2o7q"}) {
    SCOPED_TRACE(form);
    const std::string archive = (d / (std::string(form) + ".lzh")).string();
    Proc j = runIn((d / "src").string(), {"jlha", form, archive, "t.txt"});
    ASSERT_EQ(j.status, 0) << j.all();
    Proc p = lha(d.str(), {"-p", archive, "t.txt"});
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(p.out == text);
  }
}

// A CRC error: the entry's bytes are written all the same, the error follows
// on standard error, the next entry is still printed, and the exit status is 1.
TEST(Print, CrcErrorIsReportedAfterTheBytesWereWritten) {
  TempDir d;
  const std::string text = sampleText();
  for (const char *tag : {"-lh0-", "-lh5-"}) {
    SCOPED_TRACE(tag);
    Member bad = fileMember("bad.txt", text);
    bad.h.method = tag;
    bad.data = std::string(tag) == "-lh0-" ? text : encoded(lzh::Method::lh5, text);
    bad.h.packedSize = bad.data.size();
    bad.h.crc ^= 0x0101;  // the stored CRC no longer matches the bytes
    Member good = fileMember("good.txt", "after\n");
    const std::string archive = (d / (std::string(tag + 1, 3) + ".lzh")).string();
    writeFile(archive, buildArchive({bad, good}));
    Proc p = lha(d.str(), {"-p", archive});
    EXPECT_EQ(p.status, 1);
    EXPECT_TRUE(p.out == text + "after\n") << "printed " << p.out.size() << " bytes";
    EXPECT_NE(p.err.find("bad.txt: CRC error"), std::string::npos) << p.err;
  }
}

TEST(Print, FoldersAndLinksAreSkippedWithAWarning) {
  TempDir d;
  Member folder = fileMember("dir", "");
  folder.h.method = "-lhd-";
  folder.h.unixMode = 040755;
  folder.h.name.clear();
  folder.h.directory = "dir";
  Member inside = fileMember("inside.txt", "in the folder\n");
  inside.h.directory = "dir";
  Member link = fileMember("link", "");
  link.h.method = "-lhd-";
  link.h.unixMode = 0120777;
  link.h.name = "link|dir/inside.txt";
  const std::string archive = (d / "a.lzh").string();
  writeFile(archive, buildArchive({folder, inside, link}));
  Proc p = lha(d.str(), {"-p", archive, "dir", "link"});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "in the folder\n");
  EXPECT_NE(p.err.find("dir/: a folder: skipped"), std::string::npos) << p.err;
  EXPECT_NE(p.err.find("link: a symbolic link: skipped"), std::string::npos) << p.err;
}

TEST(Print, NamesFromAFileAndUnmatchedNames) {
  TempDir d;
  const std::string archive = (d / "a.lzh").string();
  writeFile(archive,
            buildArchive({fileMember("one\nline", "1\n"), fileMember("two", "2\n"), fileMember("three", "3\n")}));
  writeFile(d / "names", std::string("three\0one\nline\0", 15));
  Proc p = lha(d.str(), {"-p", "--names-from=" + (d / "names").string(), archive});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "1\n3\n");
  Proc missing = lha(d.str(), {"-p", archive, "two", "four"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "2\n");
  EXPECT_NE(missing.err.find("no entry \"four\""), std::string::npos) << missing.err;
}

// Standard output carries the data, so there is no room for records there:
// --json is refused before anything is read.
TEST(Print, JsonIsRefusedWithAClearError) {
  TempDir d;
  const std::string archive = (d / "a.lzh").string();
  writeFile(archive, buildArchive({fileMember("a", "data\n")}));
  Proc p = lha(d.str(), {"--json", "-p", archive});
  EXPECT_EQ(p.status, 2);
  EXPECT_EQ(p.out.find("data\n"), std::string::npos);
  EXPECT_NE(p.err.find("--json cannot be used with -p"), std::string::npos) << p.err;
}

}  // namespace
