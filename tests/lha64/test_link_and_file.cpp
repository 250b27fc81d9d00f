// An archive holding a symbolic link and a regular file of the same name, in
// either order: the file is extracted with its content and the link is not
// created, with -x and with -xf alike (a link never replaces a file written
// by the same run). A file already in the target folder is still replaced by
// a link only under -xf, and nothing is written through a link.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

Member linkMember(const std::string &link, const std::string &target) {
  Member m = fileMember(link + "|" + target, "", 2);
  m.h.method = "-lhd-";
  m.h.unixMode = 0120777;
  return m;
}

struct SameNameCase {
  const char *label;
  bool linkFirst;
  bool force;
  bool inFolder;  // the pair sits in a folder "sub/" rather than at the top
};

std::string caseName(const ::testing::TestParamInfo<SameNameCase> &i) { return i.param.label; }

class LinkAndFile : public ::testing::TestWithParam<SameNameCase> {};

TEST_P(LinkAndFile, TheRegularFileWins) {
  const SameNameCase &c = GetParam();
  const std::string dir = c.inFolder ? "sub/" : "";
  TempDir d;
  Member other = fileMember(dir + "other.txt", "the link's target");
  Member link = linkMember(dir + "same.txt", "other.txt");
  Member file = fileMember(dir + "same.txt", "the file's own content");
  std::vector<Member> members =
      c.linkFirst ? std::vector<Member>{other, link, file} : std::vector<Member>{other, file, link};
  writeFile(d / "pair.lzh", buildArchive(members));
  Proc r = lha(d.str(), {c.force ? "-xf" : "-x", "-w=out", "pair.lzh"});
  EXPECT_EQ(r.status, 0) << r.all();
  EXPECT_FALSE(fs::is_symlink(d / "out" / (dir + "same.txt")));
  EXPECT_EQ(readFile(d / "out" / (dir + "same.txt")), "the file's own content");
  EXPECT_EQ(readFile(d / "out" / (dir + "other.txt")), "the link's target") << "written through the link";
  EXPECT_NE(r.err.find("lha64: warning: " + dir + "same.txt: a file of that name"), std::string::npos) << r.err;

  // A second -xf run over the same folder keeps the same outcome.
  if (c.force) {
    r = lha(d.str(), {"-xf", "-w=out", "pair.lzh"});
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_FALSE(fs::is_symlink(d / "out" / (dir + "same.txt")));
    EXPECT_EQ(readFile(d / "out" / (dir + "same.txt")), "the file's own content");
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, LinkAndFile,
                         ::testing::Values(SameNameCase{"link_first_x", true, false, false},
                                           SameNameCase{"link_first_xf", true, true, false},
                                           SameNameCase{"file_first_x", false, false, false},
                                           SameNameCase{"file_first_xf", false, true, false},
                                           SameNameCase{"link_first_xf_in_folder", true, true, true},
                                           SameNameCase{"file_first_xf_in_folder", false, true, true}),
                         caseName);

// A link alone still replaces a file that was there before the run, under
// -xf only, and is made after the files even when it comes first.
TEST(LinkAndFile, ALinkReplacesAPreexistingFileOnlyUnderForce) {
  TempDir d;
  writeFile(d / "pair.lzh", buildArchive({linkMember("l.txt", "t.txt"), fileMember("t.txt", "target")}));
  writeFile(d / "out/l.txt", "was here");
  Proc r = lha(d.str(), {"-x", "-w=out", "pair.lzh"});
  EXPECT_EQ(r.status, 0) << r.all();
  EXPECT_NE(r.out.find("Warning: skip to extract"), std::string::npos) << r.all();
  EXPECT_EQ(readFile(d / "out/l.txt"), "was here");
  r = lha(d.str(), {"-xf", "-w=out", "pair.lzh"});
  EXPECT_EQ(r.status, 0) << r.all();
  ASSERT_TRUE(fs::is_symlink(d / "out/l.txt"));
  EXPECT_EQ(fs::read_symlink(d / "out/l.txt"), "t.txt");
  EXPECT_EQ(readFile(d / "out/l.txt"), "target");
  // The link is listed after the file it points to, in the order it is made.
  EXPECT_LT(r.out.find("Extracted t.txt"), r.out.find("Extracted l.txt")) << r.out;
}

}  // namespace
