// Files opened to be changed and saved over (openForRewrite): a file that
// cannot be read as a property list is moved aside and the document starts
// empty; the save then writes a fresh, valid file holding the new value,
// through any symbolic links (which stay), and leaves no other file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "plist/fileops.h"
#include "plist/plistcheck.h"
#include "plist/plistdocument.h"
#include "plisttestsupport.h"

namespace fs = std::filesystem;
using orvotest::readFile;
using orvotest::TempDir;
using orvotest::writeFile;
using plisttest::xmlWith;

namespace {

const std::string kValid = xmlWith(
    "\t<key>comp</key>\n\t<string>6</string>\n"
    "\t<key>archivepath</key>\n\t<string>/home/u/R&D</string>\n");

std::string binaryFixture() { return readFile(fs::path(ORVO_TEST_DATA) / "settings.bplist"); }

std::string nested(int depth) {
  std::string entries;
  for (int i = 0; i < depth; ++i) entries += "<key>k</key>\n<dict>\n";
  for (int i = 0; i < depth; ++i) entries += "</dict>\n";
  return xmlWith(entries);
}

// Every file and link below `dir`, as paths relative to it.
std::set<std::string> filesBelow(const fs::path &dir) {
  std::set<std::string> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_directory() || it->is_symlink()) out.insert(it->path().lexically_relative(dir).string());
  }
  return out;
}

// One case: `make` fills the scratch folder so that "Settings.plist" is the
// file to open; `real` is where its bytes live (the end of its links).
struct RewriteCase {
  std::string name;
  std::function<void(const fs::path &)> make;
  std::string real;                // relative to the scratch folder
  bool unreadable;                 // moved aside to real + ".bad"
  std::vector<std::string> links;  // must still be links afterwards
  std::size_t limit = plistLineReader::kDefaultByteLimit;
  bool binary = false;  // the saved file is a binary list again
};

void PrintTo(const RewriteCase &c, std::ostream *os) { *os << c.name; }

void plain(const fs::path &dir, const std::string &bytes) { writeFile(dir / "Settings.plist", bytes); }

std::vector<RewriteCase> cases() {
  return {
      {"ValidXml", [](const fs::path &d) { plain(d, kValid); }, "Settings.plist", false, {}},
      {"EmptyFile", [](const fs::path &d) { plain(d, ""); }, "Settings.plist", true, {}},
      {"BrokenTextWithoutRoot",
       [](const fs::path &d) { plain(d, "this is not\na property list\n"); },
       "Settings.plist",
       true,
       {}},
      // What an earlier save made of broken text: its lines, then entries.
      {"BrokenTextWithAppendedEntries",
       [](const fs::path &d) { plain(d, "garbage\n\t<key>comp</key>\n\t<string>5</string>\n</dict>\n</plist>\n"); },
       "Settings.plist",
       true,
       {}},
      {"NulAndFfBytes",
       [](const fs::path &d) {
         plain(d, xmlWith("\t<key>comp</key>\n\t<string>5" + std::string("\0\xff\xfe", 3) + "</string>\n"));
       },
       "Settings.plist",
       true,
       {}},
      {"ZeroFilledFile", [](const fs::path &d) { plain(d, std::string(4096, '\0')); }, "Settings.plist", true, {}},
      {"TruncatedXml",
       [](const fs::path &d) { plain(d, kValid.substr(0, kValid.size() - 30)); },
       "Settings.plist",
       true,
       {}},
      {"UnclosedElement",
       [](const fs::path &d) { plain(d, xmlWith("\t<key>comp</key>\n\t<string>5\n")); },
       "Settings.plist",
       true,
       {}},
      {"UnknownElement",
       [](const fs::path &d) { plain(d, xmlWith("\t<key>comp</key>\n\t<strin>5</strin>\n")); },
       "Settings.plist",
       true,
       {}},
      // Read by the line reader as an element, and written back as a tag.
      {"CommentInsideTheDictionary",
       [](const fs::path &d) { plain(d, xmlWith("\t<!-- note -->\n\t<key>comp</key>\n\t<string>6</string>\n")); },
       "Settings.plist",
       true,
       {}},
      {"TextAfterThePlist", [](const fs::path &d) { plain(d, kValid + kValid); }, "Settings.plist", true, {}},
      {"TooLarge",
       [](const fs::path &d) {
         plain(d, xmlWith("\t<key>pad</key>\n\t<string>" + std::string(8000, 'x') + "</string>\n"));
       },
       "Settings.plist",
       true,
       {},
       4096},
      {"TooDeep",
       [](const fs::path &d) { plain(d, nested(plistLineReader::kDefaultDepthLimit + 5)); },
       "Settings.plist",
       true,
       {}},
      {"DeepButWithinBounds", [](const fs::path &d) { plain(d, nested(50)); }, "Settings.plist", false, {}},
      {"TruncatedBinary",
       [](const fs::path &d) {
         const std::string b = binaryFixture();
         plain(d, b.substr(0, b.size() / 2));
       },
       "Settings.plist",
       true,
       {}},
      // A valid binary list: converted through a " temp" copy, which goes.
      {"BinaryWithItsTempCopy",
       [](const fs::path &d) { plain(d, binaryFixture()); },
       "Settings.plist",
       false,
       {},
       plistLineReader::kDefaultByteLimit,
       true},
      {"RelativeLink",
       [](const fs::path &d) {
         fs::create_directory(d / "dots");
         writeFile(d / "dots" / "orvo.plist", kValid);
         fs::create_symlink("dots/orvo.plist", d / "Settings.plist");
       },
       "dots/orvo.plist",
       false,
       {"Settings.plist"}},
      {"ChainOfLinks",
       [](const fs::path &d) {
         fs::create_directories(d / "a" / "b");
         writeFile(d / "a" / "b" / "real.plist", kValid);
         fs::create_symlink("b/real.plist", d / "a" / "hop.plist");  // relative to a/
         fs::create_symlink(d / "a" / "hop.plist", d / "Settings.plist");
       },
       "a/b/real.plist",
       false,
       {"Settings.plist", "a/hop.plist"}},
      {"LinkToADamagedFile",
       [](const fs::path &d) {
         fs::create_directory(d / "dots");
         writeFile(d / "dots" / "orvo.plist", "");
         fs::create_symlink("dots/orvo.plist", d / "Settings.plist");
       },
       "dots/orvo.plist",
       true,
       {"Settings.plist"}},
      {"DanglingLink",
       [](const fs::path &d) {
         fs::create_directory(d / "dots");
         fs::create_symlink("dots/orvo.plist", d / "Settings.plist");
       },
       "dots/orvo.plist",
       false,
       {"Settings.plist"}},
  };
}

class Rewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, FileOnDiskAfterOpenChangeAndSave) {
  const RewriteCase &c = GetParam();
  TempDir dir;
  c.make(dir.path());
  const fs::path file = dir / "Settings.plist";
  const fs::path real = dir / c.real;
  std::error_code ec;
  const bool existed = fs::exists(real, ec);
  const std::string before = existed ? readFile(real) : std::string();

  orvo::plistcore::RewritableDocument opened = orvo::plistcore::openForRewrite(file, c.limit);
  ASSERT_TRUE(opened.document);
  EXPECT_TRUE(opened.canSave);
  EXPECT_EQ(!opened.unreadable.empty(), c.unreadable) << opened.unreadable;
  plist &doc = *opened.document;
  if (c.unreadable) {
    // Moved aside byte for byte; the document starts with nothing of it.
    EXPECT_EQ(opened.movedAside, fs::path(real.string() + ".bad"));
    EXPECT_EQ(readFile(opened.movedAside), before);
    EXPECT_FALSE(fs::exists(real, ec));
    EXPECT_EQ(doc.root->count(), 0);
  } else {
    EXPECT_TRUE(opened.movedAside.empty());
  }

  doc.root->SetString("comp", "5");
  doc.error = false;
  doc.Save(true);
  ASSERT_FALSE(doc.error) << doc.errorMessage;

  // The saved file is whole, holds the new value and, read through the
  // links, is the one at the end of them.
  EXPECT_EQ(orvo::plistcore::unreadableReason(real), "");
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(real, ec)));
  EXPECT_EQ(readFile(real).compare(0, 6, "bplist") == 0, c.binary);
  plist again(file);
  EXPECT_FALSE(again.error) << again.errorMessage;
  EXPECT_EQ(again.root->GetString("comp"), "5");
  again.Cleanup();
  for (const auto &link : c.links) EXPECT_TRUE(fs::is_symlink(dir / link)) << link;

  // Nothing else beside it: no " temp" copy, no temporary of the save.
  std::set<std::string> expected{"Settings.plist", c.real};
  for (const auto &link : c.links) expected.insert(link);
  if (c.unreadable) expected.insert(c.real + ".bad");
  EXPECT_EQ(filesBelow(dir.path()), expected);

  // Opened again, the saved file is readable and nothing more moves.
  orvo::plistcore::RewritableDocument next = orvo::plistcore::openForRewrite(file, c.limit);
  EXPECT_EQ(next.unreadable, "");
  EXPECT_EQ(next.document->root->GetString("comp"), "5");
  next.document->Cleanup();
  EXPECT_EQ(filesBelow(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(SettingsFiles, Rewrite, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<RewriteCase> &test) { return test.param.name; });

TEST(Rewrite, OnlyTheNewestBadCopyIsKept) {
  TempDir dir;
  const fs::path file = dir / "Settings.plist";
  writeFile(file, "first damage");
  auto first = orvo::plistcore::openForRewrite(file);
  first.document->Save();
  writeFile(file, "second damage");
  auto second = orvo::plistcore::openForRewrite(file);
  EXPECT_EQ(second.movedAside, dir / "Settings.plist.bad");
  EXPECT_EQ(readFile(dir / "Settings.plist.bad"), "second damage");
  EXPECT_EQ(filesBelow(dir.path()), (std::set<std::string>{"Settings.plist.bad"}));
}

TEST(Rewrite, AFileThatCannotBeMovedIsNotToBeSaved) {
  // A folder in the way of the bad copy: the rename fails, for root too.
  TempDir dir;
  const fs::path file = dir / "Settings.plist";
  writeFile(file, "damaged");
  fs::create_directory(dir / "Settings.plist.bad");
  writeFile(dir / "Settings.plist.bad" / "keep", "k");
  auto opened = orvo::plistcore::openForRewrite(file);
  EXPECT_FALSE(opened.unreadable.empty());
  EXPECT_FALSE(opened.canSave);
  EXPECT_TRUE(opened.movedAside.empty());
  EXPECT_EQ(readFile(file), "damaged");
}

TEST(Rewrite, ALoopOfLinksIsNeitherFollowedNorWritten) {
  TempDir dir;
  fs::create_symlink("b.plist", dir / "a.plist");
  fs::create_symlink("a.plist", dir / "b.plist");
  EXPECT_EQ(orvo::plistcore::followLinks(dir / "a.plist"), fs::path());
  std::string message;
  EXPECT_FALSE(orvo::plistcore::atomicWrite(dir / "a.plist", "x", message));
  EXPECT_TRUE(fs::is_symlink(dir / "a.plist"));
  EXPECT_TRUE(fs::is_symlink(dir / "b.plist"));
}

// The check on its own, for texts the store itself writes: ampersands stay
// bare, brackets become references, line breaks become carriage returns.
TEST(Rewrite, TheStoresOwnOutputIsReadable) {
  TempDir dir;
  plist doc(dir / "x.plist");
  doc.root->SetString("amp", "Bob & <Co> & &amp;");
  doc.root->SetString("lines", "one\ntwo");
  doc.root->AddChild("empty");
  doc.root->AddArray("list");
  doc.root->child("list")->AppendString("a");
  doc.Save();
  EXPECT_EQ(orvo::plistcore::unreadableReason(dir / "x.plist"), "");
}

}  // namespace
