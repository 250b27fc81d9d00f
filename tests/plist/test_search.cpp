// Search one match at a time, and the dump with its search marks.
#include <gtest/gtest.h>

#include "plist/plistdocument.h"
#include "plist/plistsinks.h"
#include "plisttestsupport.h"

namespace fs = std::filesystem;
using orvotest::TempDir;
using orvotest::writeFile;
using plisttest::Doc;
using plisttest::lines;

namespace {

// Find searches from the root down and compares without regard to case, so "Red" under "nested"
// also matches. FindNext skips values already marked, so here it yields "first", then "third",
// then false. A fresh Find starts again from "first".
TEST(Search, RedGreenRed) {
  Doc d;
  d.root.SetString("first", "red");
  d.root.SetString("second", "green");
  d.root.AddChild("nested");
  d.root.child("nested")->SetString("third", "Red");
  EXPECT_TRUE(d.doc.Find("red"));
  EXPECT_EQ(d.doc.foundKey, "first");
  EXPECT_EQ(d.doc.foundValue, "red");
  EXPECT_EQ(d.doc.foundType, "string");
  // foundDict points at the dictionary that holds the match, here the root itself; for "third" it
  // is the nested child.
  EXPECT_EQ(d.doc.foundDict, &d.root);
  EXPECT_EQ(d.doc.lastSearch, "red");
  EXPECT_TRUE(d.doc.FindNext("red"));
  EXPECT_EQ(d.doc.foundKey, "third");
  EXPECT_EQ(d.doc.foundValue, "Red");
  EXPECT_EQ(d.doc.foundDict, d.root.child("nested"));
  // Both values containing "red" are now marked, so FindNext has nothing left to return.
  EXPECT_FALSE(d.doc.FindNext("red"));
  EXPECT_TRUE(d.doc.Find("red"));
  EXPECT_EQ(d.doc.foundKey, "first");
}

// One row of the table: name becomes the test name, text is searched for, and found and key are
// the expected result, with key "" whenever nothing matches.
struct MatchCase {
  const char *name;
  const char *text;
  bool found;
  const char *key;
};

class Matches : public ::testing::TestWithParam<MatchCase> {};

// Keys, dictionary names and array names are never searched. Data, date and integer values are
// matched through their text, for example "03-07T09" inside the date 2024-03-07T09:05:00Z. An
// array member reports its index "0" as the found key.
TEST_P(Matches, OnlyScalarValuesMatch) {
  Doc d;
  d.root.SetString("colourKey", "plain");
  d.root.SetData("blob", "QUJD");
  d.root.SetDate("when", plistDate{2024, 3, 7, 9, 5, 0});
  d.root.SetInteger("count", 42);
  d.root.AddChild("dictName");
  d.root.AddArray("arrayName");
  d.root.child("arrayName")->AppendString("member");
  EXPECT_EQ(d.doc.Find(GetParam().text), GetParam().found);
  EXPECT_EQ(d.doc.foundKey, GetParam().key);
}

// The lambda turns each row's name into the gtest test name.
INSTANTIATE_TEST_SUITE_P(Search, Matches,
                         ::testing::Values(MatchCase{"KeyNeverMatches", "colourKey", false, ""},
                                           MatchCase{"DictionaryNameNeverMatches", "dictName", false, ""},
                                           MatchCase{"ArrayNameNeverMatches", "arrayName", false, ""},
                                           MatchCase{"DataText", "qUj", true, "blob"},
                                           MatchCase{"DateText", "03-07T09", true, "when"},
                                           MatchCase{"IntegerText", "42", true, "count"},
                                           MatchCase{"ArrayMember", "MEMB", true, "0"},
                                           MatchCase{"NoMatch", "absent", false, ""}),
                         [](const auto &test) { return std::string(test.param.name); });

// Calling FindNext with a text other than lastSearch starts over from the top each time, so all
// three calls find "a". lastSearch keeps "red" from the Find call.
TEST(Search, FindNextWithAnotherTextStartsAgainEachTime) {
  Doc d;
  d.root.SetString("a", "blue one");
  d.root.SetString("b", "red one");
  d.root.SetString("c", "blue two");
  ASSERT_TRUE(d.doc.Find("red"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(d.doc.FindNext("blue"));
    EXPECT_EQ(d.doc.foundKey, "a");
  }
  EXPECT_EQ(d.doc.lastSearch, "red");
}

// After the only match is marked, FindNext fails. Storing a new value through the setter clears
// that key's mark, so the same key can match again.
TEST(Search, SetterResetsTheMark) {
  Doc d;
  d.root.SetString("a", "x");
  ASSERT_TRUE(d.doc.Find("x"));
  EXPECT_FALSE(d.doc.FindNext("x"));
  d.root.SetString("a", "xx");
  EXPECT_TRUE(d.doc.FindNext("x"));
}

// Find sets the matched key's flag in its own dictionary's searched() map. ClearSearch on the root
// reaches nested dictionaries too.
TEST(Search, ClearSearchMarksEveryScalarBelow) {
  Doc d;
  d.root.AddChild("n");
  d.root.child("n")->SetString("k", "v");
  ASSERT_TRUE(d.doc.Find("v"));
  EXPECT_TRUE(d.root.child("n")->searched().at("k"));
  d.doc.ClearSearch(&d.root);
  EXPECT_FALSE(d.root.child("n")->searched().at("k"));
}

// Clipboard sink held in memory, with reads and writes counting the calls. value starts as
// "previous" so that an append shows up as text after it.
class ClipboardCapture : public orvo::plistcore::ClipboardSink {
public:
  std::string text() override {
    ++reads;
    return value;
  }
  void setText(const std::string &t) override {
    ++writes;
    value = t;
  }
  std::string value = "previous";
  int reads = 0;
  int writes = 0;
};

// Installs the capture for one scope and removes it in the destructor, so later code never writes
// into a destroyed sink.
struct UseClipboard {
  ClipboardCapture board;
  UseClipboard() { orvo::plistcore::setClipboard(&board); }
  ~UseClipboard() { orvo::plistcore::setClipboard(nullptr); }
};

// Keys read from the file, containers included, are dumped with a <nosearch/> line after the key.
// A key stored through a setter afterwards gets <search/>, and array members get no mark. Each
// line ends in a single \r, the text ends with \r, and it equals DumpText.
TEST(Dump, SetterKeyShowsSearchAndReadKeyNoSearch) {
  TempDir dir;
  writeFile(dir / "f.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
            "\t<key>read</key>\n\t<string>r</string>\n\t<key>sub</key>\n\t<dict>\n"
            "\t\t<key>inner</key>\n\t\t<integer>1</integer>\n\t</dict>\n"
            "\t<key>list</key>\n\t<array>\n\t\t<true/>\n\t</array>\n</dict>\n</plist>\n");
  plist doc(dir / "f.plist");
  doc.root->SetString("set", "s");
  UseClipboard use;
  doc.Dump();
  const std::vector<std::string> expected = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<plist version=\"1.0\">",
      "<dict>",
      "\t<key>read</key>",
      "\t<nosearch/>",
      "\t<string>r</string>",
      "\t<key>sub</key>",
      "\t<nosearch/>",
      "\t<dict>",
      "\t\t<key>inner</key>",
      "\t\t<nosearch/>",
      "\t\t<integer>1</integer>",
      "\t</dict>",
      "\t<key>list</key>",
      "\t<nosearch/>",
      "\t<array>",
      "\t\t<true/>",
      "\t</array>",
      "\t<key>set</key>",
      "\t<search/>",
      "\t<string>s</string>",
      "</dict>",
      "</plist>",
  };
  EXPECT_EQ(lines(use.board.value, '\r'), expected);
  EXPECT_EQ(use.board.value.back(), '\r');
  EXPECT_EQ(use.board.value.find('\n'), std::string::npos);
  EXPECT_EQ(use.board.value, doc.DumpText());
  // The old clipboard text was replaced, and each addition read it back.
  EXPECT_GE(use.board.reads, 2);
}

// A node dump appends to the existing clipboard text instead of replacing it. Level 2 indents
// every line by two tabs, and the value's angle brackets are escaped.
TEST(Dump, NodeDumpAppendsToTheClipboard) {
  UseClipboard use;
  plistDict n;
  n.SetString("k", "<v>");
  n.Dump(2);
  EXPECT_EQ(use.board.value, "previous\t\t<key>k</key>\r\t\t<search/>\r\t\t<string>&lt;v&gt;</string>\r");
}

}  // namespace
