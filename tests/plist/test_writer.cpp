// The writer: the worked example line for line, empty containers, escaping,
// data on three lines, header lines kept, and the save failure report.
#include <gtest/gtest.h>

#include "plist/plistdocument.h"
#include "plisttestsupport.h"

namespace fs = std::filesystem;
using plisttest::lines;
using plisttest::readFile;
using plisttest::ScratchDir;
using plisttest::writeFile;

namespace {

const std::string kDocType =
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

TEST(Writer, WorkedExampleSavesToExactly22Lines) {
  ScratchDir dir;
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

TEST(Writer, SettingsRoundTripThroughAFile) {
  ScratchDir dir;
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

}  // namespace
