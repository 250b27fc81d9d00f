// The writer: the worked example line for line, empty containers, escaping,
// data on three lines, header lines kept, and the save failure report.
#include <gtest/gtest.h>

#include <functional>

#include "plist/plistdocument.h"
#include "plisttestsupport.h"

namespace fs = std::filesystem;
using orvotest::readFile;
using orvotest::TempDir;
using orvotest::writeFile;
using plisttest::lines;

namespace {

// The DOCTYPE line that a saved file carries right after the XML declaration.
const std::string kDocType =
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

// Opening a missing file sets error but still provides an empty root to fill. Save then writes 22
// lines ending in \n only. In the value, & stays bare while < and > are escaped, and the empty
// dictionary "empty" is written as <dict/>.
TEST(Writer, WorkedExampleSavesToExactly22Lines) {
  TempDir dir;
  const fs::path file = dir / "new.plist";
  plist doc(file);
  EXPECT_TRUE(doc.error);  // missing file
  plistDict &root = *doc.root;
  root.SetString("name", "Bob & <Co>");
  root.SetInteger("count", 3);
  root.AddChild("opts");
  root.child("opts")->SetBoolean("on", true);
  ASSERT_TRUE(root.AddArray("list"));
  root.child("list")->AppendString("a");
  root.child("list")->AppendString("b");
  root.AddChild("empty");
  // error was set by the constructor, so this save must clear it on success.
  doc.Save();
  EXPECT_FALSE(doc.error) << doc.errorMessage;

  const std::vector<std::string> expected = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      kDocType,
      "<plist version=\"1.0\">",
      "<dict>",
      "\t<key>name</key>",
      "\t<string>Bob & &lt;Co&gt;</string>",
      "\t<key>count</key>",
      "\t<integer>3</integer>",
      "\t<key>opts</key>",
      "\t<dict>",
      "\t\t<key>on</key>",
      "\t\t<true/>",
      "\t</dict>",
      "\t<key>list</key>",
      "\t<array>",
      "\t\t<string>a</string>",
      "\t\t<string>b</string>",
      "\t</array>",
      "\t<key>empty</key>",
      "\t<dict/>",
      "</dict>",
      "</plist>",
  };
  const std::string text = readFile(file);
  EXPECT_EQ(lines(text), expected);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

// Values saved in the inner scope are read back by a second plist on the same path. A key absent
// from the file, "headerlevel", yields the default passed to the getter.
TEST(Writer, SettingsRoundTripThroughAFile) {
  TempDir dir;
  const fs::path file = dir / "org.orvo.Orvo.plist";
  {
    plist doc(file);
    doc.root->SetString("comp", "7");
    doc.root->SetBoolean("details", false);
    doc.Save();
    ASSERT_FALSE(doc.error) << doc.errorMessage;
  }
  plist doc(file);
  EXPECT_FALSE(doc.error);
  EXPECT_EQ(doc.root->GetString("comp", "5"), "7");
  EXPECT_FALSE(doc.root->GetBoolean("details", true));
  EXPECT_EQ(doc.root->GetString("headerlevel", "2"), "2");
}

// fill builds the root's contents, and body lists only the entry lines, so each row leaves out the
// shared header and closing lines.
struct LinesCase {
  const char *name;
  std::function<void(plistDict &)> fill;
  std::vector<std::string> body;  // the lines between the header and the closing lines
};

class WritesAs : public ::testing::TestWithParam<LinesCase> {};

// The expected text is StandardHeaders followed by the row's body and then the closing </dict> and
// </plist> lines.
TEST_P(WritesAs, EntryLines) {
  TempDir dir;
  plist doc(dir / "w.plist");
  GetParam().fill(*doc.root);
  std::vector<std::string> expected = plist::StandardHeaders();
  expected.insert(expected.end(), GetParam().body.begin(), GetParam().body.end());
  expected.push_back("</dict>");
  expected.push_back("</plist>");
  EXPECT_EQ(lines(doc.SaveText()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Writer, WritesAs,
    ::testing::Values(LinesCase{"EmptyRoot", [](plistDict &) {}, {}},
                      LinesCase{"EmptyArray", [](plistDict &r) { r.AddArray("a"); }, {"\t<key>a</key>", "\t<array/>"}},
                      LinesCase{"DataOnThreeLinesAtItsLevel",
                                [](plistDict &r) {
                                  // Data is written on three lines at the entry's own indent: the
                                  // open tag, the encoded text, then the close tag.
                                  r.AddChild("d");
                                  r.child("d")->SetData("blob", "AAEC");
                                },
                                {"\t<key>d</key>", "\t<dict>", "\t\t<key>blob</key>", "\t\t<data>", "\t\tAAEC",
                                 "\t\t</data>", "\t</dict>"}},
                      LinesCase{"BracketsEscapedAmpersandBare",
                                [](plistDict &r) { r.SetString("s", "a<b>&c\"d"); },
                                {"\t<key>s</key>", "\t<string>a&lt;b&gt;&c\"d</string>"}},
                      LinesCase{"KeyWrittenAsHeld",
                                [](plistDict &r) { r.SetString("<k>", "v"); },
                                {"\t<key><k></key>", "\t<string>v</string>"}},
                      LinesCase{"LineBreakSpansLines",
                                [](plistDict &r) { r.SetString("m", "one\ntwo"); },
                                {"\t<key>m</key>", "\t<string>one", "two</string>"}},
                      LinesCase{"ArrayMembersWithoutKeys",
                                [](plistDict &r) {
                                  // The members are 1, false, an empty dict and an array at
                                  // indexes 0 to 3, so index(3) is the appended array. It receives
                                  // one real, while the dict stays empty and is written as
                                  // <dict/>.
                                  r.AddArray("a");
                                  plistDict *a = r.child("a");
                                  a->AppendInteger(1);
                                  a->AppendBoolean(false);
                                  a->AppendDict();
                                  a->AppendArray();
                                  a->index(3)->AppendDouble(0);
                                },
                                {"\t<key>a</key>", "\t<array>", "\t\t<integer>1</integer>", "\t\t<false/>",
                                 "\t\t<dict/>", "\t\t<array>", "\t\t\t<real>0</real>", "\t\t</array>", "\t</array>"}},
                      LinesCase{"DateAndReal",
                                [](plistDict &r) {
                                  // The date is expected in the form 2024-03-07T09:05:00Z. The
                                  // real 2.25 is expected as the text 2.2.
                                  r.SetDate("d", plistDate{2024, 3, 7, 9, 5, 0});
                                  r.SetReal("r", 2.25);
                                },
                                {"\t<key>d</key>", "\t<date>2024-03-07T09:05:00Z</date>", "\t<key>r</key>",
                                 "\t<real>2.2</real>"}}),
    [](const auto &test) { return std::string(test.param.name); });

// A <boolean> element is read with type "boolean". On save, only the text "true" becomes <true/>,
// and any other text such as "yes" becomes <false/>.
TEST(Writer, BooleanTextOtherThanTrueIsWrittenFalse) {
  TempDir dir;
  writeFile(dir / "b.plist",
            "<plist version=\"1.0\">\n<dict>\n\t<key>b</key>\n"
            "\t<boolean>yes</boolean>\n\t<key>t</key>\n\t<boolean>true</boolean>\n"
            "</dict>\n</plist>\n");
  plist doc(dir / "b.plist");
  ASSERT_EQ(doc.root->GetType("b"), "boolean");
  const std::string text = doc.SaveText();
  EXPECT_NE(text.find("\t<key>b</key>\n\t<false/>\n\t<key>t</key>\n\t<true/>\n"), std::string::npos) << text;
}

// Reading a saved file and saving it again must give the same bytes. The document covers every
// scalar type, empty containers, and a dictionary holding an array inside an array. The last check
// reaches "deep" through member 1 and then the array key "0".
TEST(Writer, ReadingWhatWasWrittenGivesTheSameFileAgain) {
  TempDir dir;
  {
    plist doc(dir / "r.plist");
    plistDict &r = *doc.root;
    r.SetString("s", "x < y");
    r.SetInteger("i", -3);
    r.SetDouble("d", 1.5);
    r.SetBoolean("b", false);
    r.SetData("data", "AAEC");
    r.SetDate("when", plistDate{2001, 2, 3, 4, 5, 6});
    r.AddChild("empty");
    r.AddArray("list");
    r.child("list")->AppendString("a");
    r.child("list")->AppendDict();
    r.child("list")->index(1)->AddArray("inner");
    r.child("list")->index(1)->child("inner")->AppendString("deep");
    r.child("list")->AppendArray();
    r.AddChild("nest");
    r.child("nest")->AddChild("nest2");
    r.child("nest")->child("nest2")->SetString("leaf", "l");
    doc.Save();
  }
  const std::string first = readFile(dir / "r.plist");
  plist again(dir / "r.plist");
  EXPECT_FALSE(again.error);
  again.Save();
  EXPECT_EQ(readFile(dir / "r.plist"), first);
  EXPECT_EQ(again.root->child("list")->index(1)->child("inner")->GetString("0"), "deep");
}

}  // namespace
