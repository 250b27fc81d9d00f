// Which entries a name selects, the same for -t, -x, -x -i, -d and
// --names-from: a file or link entry's name selects that entry alone (never
// entries stored as if below it, "README.txt/evil.desktop"); a folder
// entry's name, or a folder part that no entry carries, selects everything
// below it. And with -i, two selected entries that land on one file name:
// the second is reported and not written, whatever -f says.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace lha64test;

namespace {

// A file at path "a/b/c.txt": folder parts in the directory field.
Member fileAt(const std::string &path, const std::string &content) {
  Member m = fileMember(path.substr(path.rfind('/') + 1), content);
  std::size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    std::string dir = path.substr(0, slash + 1);
    for (char &c : dir)
      if (c == '/') c = '\xFF';
    m.h.directory = dir;
  }
  return m;
}

Member folderAt(const std::string &path) {
  Member m = fileAt(path + "/", "");
  m.h.method = "-lhd-";
  m.h.unixMode = 040755;
  return m;
}

Member linkAt(const std::string &path, const std::string &target) {
  Member m = fileAt(path + "|" + target, "");
  m.h.method = "-lhd-";
  m.h.unixMode = 0120777;
  return m;
}

// The archive: a file that other entries are stored below, a link likewise,
// a folder entry with contents, and contents of a folder with no entry.
std::vector<Member> entries() {
  return {fileAt("README.txt", "read me\n"),
          fileAt("README.txt/evil.desktop", "[Desktop Entry]\nExec=evil\n"),
          fileAt("README.txt/.hidden_payload", "payload\n"),
          linkAt("lnk", "README.txt"),
          fileAt("lnk/inside.txt", "below the link\n"),
          folderAt("docs"),
          fileAt("docs/a.txt", "doc a\n"),
          fileAt("docs/sub/b.txt", "doc b\n"),
          fileAt("implicit/c.txt", "no folder entry\n")};
}

// Listed names of the entries, in archive order.
const std::vector<std::string> kAll = {"README.txt", "README.txt/evil.desktop", "README.txt/.hidden_payload",
                                       "lnk",        "lnk/inside.txt",          "docs/",
                                       "docs/a.txt", "docs/sub/b.txt",          "implicit/c.txt"};

struct SelectionCase {
  const char *label;
  std::string name;
  std::set<std::string> selected;  // listed names
};

const SelectionCase kSelections[] = {
    {"file_with_entries_below_its_name", "README.txt", {"README.txt"}},
    {"link_with_entries_below_its_name", "lnk", {"lnk"}},
    {"folder_entry", "docs", {"docs/", "docs/a.txt", "docs/sub/b.txt"}},
    {"folder_entry_with_slash", "docs/", {"docs/", "docs/a.txt", "docs/sub/b.txt"}},
    {"folder_without_entry", "implicit", {"implicit/c.txt"}},
    {"inner_folder_without_entry", "docs/sub", {"docs/sub/b.txt"}},
    {"entry_below_a_file_named_exactly", "README.txt/evil.desktop", {"README.txt/evil.desktop"}},
};

class NameSelection : public ::testing::TestWithParam<SelectionCase> {
protected:
  void SetUp() override { writeFile(arc, buildArchive(entries())); }
  // The content of the file entry listed as name.
  static std::string content(const std::string &name) {
    for (const Member &e : entries()) {
      std::string path = e.h.directory + e.h.name;
      for (char &c : path)
        if (c == '\xFF') c = '/';
      if (path == name) return e.data;
    }
    return "";
  }
  static bool isFile(const std::string &name) { return name.back() != '/' && name != "lnk"; }

  TempDir d;
  std::string arc = (d / "a.lzh").string();
};

TEST_P(NameSelection, TestChecksTheSelectedFilesOnly) {
  const SelectionCase &c = GetParam();
  for (bool fromFile : {false, true}) {
    std::vector<std::string> args = {"-t", arc};
    if (fromFile) {
      writeFile(d / "names", c.name + '\0');
      args = {"-t", "--names-from=" + (d / "names").string(), arc};
    } else {
      args.push_back(c.name);
    }
    Proc t = lha(d.str(), args);
    EXPECT_EQ(t.status, 0) << t.all();
    std::set<std::string> tested;
    std::istringstream lines(t.out);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("OK ", 0) == 0) tested.insert(line.substr(3));
    std::set<std::string> files;
    for (const std::string &n : c.selected)
      if (isFile(n)) files.insert(n);
    EXPECT_EQ(tested, files) << (fromFile ? "--names-from" : "command line");
  }
}

TEST_P(NameSelection, ExtractWritesTheSelectedEntriesOnly) {
  const SelectionCase &c = GetParam();
  Proc x = lha(d.str(), {"-x", "-w=" + (d / "out").string(), arc, c.name});
  EXPECT_EQ(x.status, 0) << x.all();
  std::map<std::string, std::string> want;
  for (const std::string &n : c.selected) {
    std::string path = n.back() == '/' ? n.substr(0, n.size() - 1) : n;
    if (n == "lnk") want[path] = "l:README.txt";
    else if (!isFile(n)) want[path] = "d";
    else want[path] = "f:" + content(n);
    for (std::size_t p = path.find('/'); p != std::string::npos; p = path.find('/', p + 1))
      want[path.substr(0, p)] = "d";
  }
  EXPECT_EQ(snapshot(d / "out"), want);
}

TEST_P(NameSelection, FlatExtractWritesTheSelectedFilesOnly) {
  const SelectionCase &c = GetParam();
  Proc x = lha(d.str(), {"-x", "-i", "-w=" + (d / "out").string(), arc, c.name});
  EXPECT_EQ(x.status, 0) << x.all();
  std::map<std::string, std::string> want;
  for (const std::string &n : c.selected) {
    if (n.back() == '/') continue;
    const std::string base = n.substr(n.rfind('/') + 1);
    want[base] = n == "lnk" ? "l:README.txt" : "f:" + content(n);
  }
  fs::create_directories(d / "out");
  EXPECT_EQ(snapshot(d / "out"), want);
}

TEST_P(NameSelection, DeleteRemovesTheSelectedEntriesOnly) {
  const SelectionCase &c = GetParam();
  Proc del = lha(d.str(), {"-d", arc, c.name});
  ASSERT_EQ(del.status, 0) << del.all();
  std::vector<std::string> left;
  for (const std::string &n : kAll)
    if (!c.selected.count(n)) left.push_back(n);
  EXPECT_EQ(listedNames(d.str(), arc), left);
}

INSTANTIATE_TEST_SUITE_P(Names, NameSelection, ::testing::ValuesIn(kSelections),
                         [](const auto &test) { return std::string(test.param.label); });

// -i puts every selected file into one folder: the first of two entries that
// land on one name is written, the second is reported by its own name and
// not written, with or without -f, and whether or not the name existed.
struct CollisionCase {
  const char *label;
  bool force;
  bool existing;  // the target already holds a file of that name
  bool secondIsLink;
};

class FlatCollision : public ::testing::TestWithParam<CollisionCase> {};

TEST_P(FlatCollision, TheSecondEntryIsAnErrorAndNotWritten) {
  const CollisionCase &c = GetParam();
  TempDir d;
  Member second = c.secondIsLink ? linkAt("b/same.txt", "../outside") : fileAt("b/same.txt", "second bytes\n");
  writeFile(d / "a.lzh",
            buildArchive({fileAt("a/same.txt", "first bytes\n"), second, fileAt("c/other.txt", "other\n")}));
  fs::create_directories(d / "out");
  if (c.existing) writeFile(d / "out/same.txt", "the user's own\n");
  Proc x = lha(d.str(), {c.force ? "-xf" : "-x", "-i", "-w=out", "a.lzh", "a", "b", "c"});
  EXPECT_EQ(x.status, 1) << x.all();
  EXPECT_NE(x.err.find("lha64: b/same.txt: another entry of this extraction is also named same.txt: not extracted"),
            std::string::npos)
      << x.err;
  EXPECT_EQ(x.out.find("Extracted b/same.txt"), std::string::npos) << x.out;
  const std::string first = c.existing && !c.force ? "the user's own\n" : "first bytes\n";
  EXPECT_EQ(snapshot(d / "out"),
            (std::map<std::string, std::string>{{"same.txt", "f:" + first}, {"other.txt", "f:other\n"}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatCollision,
                         ::testing::Values(CollisionCase{"two_files", false, false, false},
                                           CollisionCase{"two_files_forced", true, false, false},
                                           CollisionCase{"two_files_over_an_existing_file", false, true, false},
                                           CollisionCase{"two_files_forced_over_an_existing_file", true, true, false},
                                           CollisionCase{"file_then_link_forced", true, false, true}),
                         [](const auto &test) { return std::string(test.param.label); });

// Without -i the same entries keep their folders and all are written.
TEST(FlatCollision, WithoutFlatBothAreWrittenInTheirFolders) {
  TempDir d;
  writeFile(d / "a.lzh", buildArchive({fileAt("a/same.txt", "first\n"), fileAt("b/same.txt", "second\n")}));
  Proc x = lha(d.str(), {"-x", "-w=out", "a.lzh"});
  EXPECT_EQ(x.status, 0) << x.all();
  EXPECT_EQ(readFile(d / "out/a/same.txt"), "first\n");
  EXPECT_EQ(readFile(d / "out/b/same.txt"), "second\n");
}

}  // namespace
