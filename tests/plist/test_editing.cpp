// Tree editing: containers, appending, removing by key and position, moving,
// copying, renaming and absolute paths.
#include <gtest/gtest.h>

#include "plist/plistdocument.h"
#include "plisttestsupport.h"

using orvotest::TempDir;
using plisttest::Doc;

namespace {

// Keys in the order the types table keeps them, so a test sees entry order and an array's position
// keys as stored.
std::vector<std::string> keysOf(const plistDict &n) {
  std::vector<std::string> k;
  for (const auto &e : n.types().entries()) k.push_back(e.key);
  return k;
}

// Reads members by the position texts "0", "1" and so on up to count(), so it only fits arrays,
// whose keys are these positions.
std::vector<std::string> stringsOf(plistDict &n) {
  std::vector<std::string> v;
  for (std::int64_t i = 0; i < n.count(); ++i) v.push_back(n.GetString(std::to_string(i)));
  return v;
}

// A new container knows its name, its parent and its document. AddChild makes a dictionary and
// AddArray an array, and the new entry starts unmarked in searched().
TEST(Editing, AddChildAndAddArraySetUpTheNewNode) {
  Doc d;
  d.root.AddChild("opts");
  EXPECT_TRUE(d.root.AddArray("list"));
  plistDict *opts = d.root.child("opts");
  plistDict *list = d.root.child("list");
  EXPECT_EQ(opts->name, "opts");
  EXPECT_FALSE(opts->isArray);
  EXPECT_EQ(opts->parent, &d.root);
  EXPECT_EQ(opts->rootClass, &d.doc);
  EXPECT_TRUE(list->isArray);
  EXPECT_EQ(d.root.GetType("list"), "array");
  EXPECT_FALSE(d.root.searched().at("opts"));
}

// One refused edit: name labels the test instance, act runs on the fixture's root, and message is
// the exact error text the document must then hold.
struct RefusalCase {
  const char *name;
  std::function<void(plistDict &)> act;
  const char *message;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// The fixture holds a string s, an empty dict and an array arr of three members, so positions 0 to
// 2 exist and 5 or -1 do not.
TEST_P(Refusal, ReportsAndChangesNothing) {
  Doc d;
  d.root.SetString("s", "v");
  d.root.AddChild("dict");
  d.root.AddArray("arr");
  d.root.child("arr")->AppendString("a");
  d.root.child("arr")->AppendString("b");
  d.root.child("arr")->AppendString("c");
  // The saved text before the edit is the yardstick: any partial change by a refused edit would
  // alter it.
  const std::string before = d.doc.SaveText();
  GetParam().act(d.root);
  EXPECT_TRUE(d.doc.error);
  EXPECT_EQ(d.doc.errorMessage, GetParam().message);
  EXPECT_EQ(d.doc.SaveText(), before);
}

// Keys clash whatever their case, as DICT and Dict meet the existing dict. Appending to or
// removing by position from a dictionary names that dictionary in the message, root or dict.
INSTANTIATE_TEST_SUITE_P(
    Editing, Refusal,
    ::testing::Values(
        RefusalCase{"AddChildOverScalar", [](plistDict &n) { n.AddChild("s"); }, "Child exists: s already exists"},
        RefusalCase{"AddChildOverChild", [](plistDict &n) { n.AddChild("DICT"); }, "Child exists: DICT already exists"},
        RefusalCase{"AddArrayOverScalar", [](plistDict &n) { EXPECT_FALSE(n.AddArray("s")); },
                    "Array exists: s already exists"},
        RefusalCase{"AppendToDictionary", [](plistDict &n) { n.AppendString("x"); }, "root is not an array"},
        RefusalCase{"AppendDictToDictionary", [](plistDict &n) { n.child("dict")->AppendDict(); },
                    "dict is not an array"},
        RefusalCase{"RemovePositionPastEnd", [](plistDict &n) { n.child("arr")->Remove(5); }, "Subscript out of range"},
        RefusalCase{"RemoveNegativePosition", [](plistDict &n) { n.child("arr")->Remove(-1); },
                    "Subscript out of range"},
        RefusalCase{"RemovePositionFromDictionary", [](plistDict &n) { n.Remove(0); }, "root is not an array"},
        RefusalCase{"MoveToNothing", [](plistDict &n) { n.Move("s", nullptr); }, "Destination is nil"},
        RefusalCase{"MoveMissing", [](plistDict &n) { n.Move("nope", n.child("dict")); }, "Source does not exist."},
        RefusalCase{"RenameOntoExisting", [](plistDict &n) { n.Rename("s", "Dict"); }, "Key Dict already exists."},
        RefusalCase{"MoveIntoItself", [](plistDict &n) { n.Move("dict", n.child("dict")); },
                    "Destination is inside the source"}),
    [](const auto &test) { return std::string(test.param.name); });

// Members are keyed by their position as text. Removing position 1 of three moves the last member
// down, so the keys stay 0 and 1 with no gap. After three appends indexOf is 2, the position of
// the last one.
TEST(Editing, AppendingNumbersMembersAndRemoveClosesTheGap) {
  Doc d;
  d.root.AddArray("a");
  plistDict *a = d.root.child("a");
  a->AppendString("first");
  a->AppendString("second");
  a->AppendString("third");
  EXPECT_EQ(keysOf(*a), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(a->count(), 3);
  EXPECT_EQ(a->indexOf, 2);
  a->Remove(1);
  EXPECT_EQ(keysOf(*a), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(stringsOf(*a), (std::vector<std::string>{"first", "third"}));
}

// Each appended value is kept as a type name and a text: the date with zero-padded fields, and the
// reals as 0.1 and 1e+300.
TEST(Editing, AppendedValueTexts) {
  Doc d;
  d.root.AddArray("a");
  plistDict *a = d.root.child("a");
  a->AppendInteger(-7);
  a->AppendBoolean(false);
  a->AppendDouble(0.1);
  a->AppendData("AAEC");
  a->AppendDate(plistDate{2024, 3, 7, 9, 5, 0});
  a->AppendDouble(1e300);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"integer", "-7"}, {"boolean", "false"}, {"real", "0.1"}, {"data", "AAEC"}, {"date", "2024-03-07T09:05:00Z"},
      {"real", "1e+300"}};
  // Stops here if any append was refused, so the loop below never reads past the members.
  ASSERT_EQ(a->count(), 6);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(a->types().valueAt(i), expected[i].first);
    EXPECT_EQ(a->values().valueAt(i), expected[i].second);
  }
  EXPECT_TRUE(a->searched().empty());  // appending stores no search marks
}

// Removing the dictionary at position 1 of five renumbers the rest: the inner array moves from 3
// to 2 and is the one child container left. The saved text keeps s0, s2, the array and s4 in
// order, with nothing of the removed dictionary.
TEST(Editing, RemovingADictionaryBetweenScalarsKeepsTheRestInOrder) {
  Doc d;
  d.root.AddArray("a");
  plistDict *a = d.root.child("a");
  a->AppendString("s0");
  a->AppendDict();
  a->index(1)->SetString("inner", "gone");
  a->AppendString("s2");
  a->AppendArray();
  a->index(3)->AppendString("deep");
  a->AppendString("s4");
  a->Remove(1);
  EXPECT_EQ(a->count(), 4);
  EXPECT_EQ(a->childCount(), 1u);
  EXPECT_EQ(a->index(2)->name, "2");
  const std::string text = d.doc.SaveText();
  EXPECT_EQ(text.find("gone"), std::string::npos);
  EXPECT_NE(text.find("\t\t<string>s0</string>\n\t\t<string>s2</string>\n\t\t<array>\n"
                      "\t\t\t<string>deep</string>\n\t\t</array>\n\t\t<string>s4</string>\n"),
            std::string::npos)
      << text;
}

// Removing by text key drops the entry together with its child container.
TEST(Editing, RemoveByTextKey) {
  Doc d;
  d.root.SetString("a", "1");
  d.root.AddChild("b");
  d.root.SetString("c", "3");
  d.root.Remove("b");
  EXPECT_EQ(keysOf(d.root), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(d.root.childCount(), 0u);
  // A missing key throws rather than setting the document's error.
  EXPECT_THROW(d.root.Remove("missing"), std::out_of_range);
  // In a dictionary a key that reads as a number is still a key.
  d.root.SetString("2024", "year");
  d.root.Remove("2024");
  EXPECT_FALSE(d.root.Exists("2024"));
}

// In an array the text "0" is read as a position, so the first member goes and the others move
// down.
TEST(Editing, RemoveByPositionTextInAnArrayRenumbers) {
  Doc d;
  d.root.AddArray("a");
  plistDict *a = d.root.child("a");
  for (const char *s : {"x", "y", "z"}) a->AppendString(s);
  a->Remove(std::string("0"));
  EXPECT_EQ(stringsOf(*a), (std::vector<std::string>{"y", "z"}));
}

// The last argument gives the key the array takes in dest. The array keeps its kind, its three
// members in order and the nested dictionary at position 2.
TEST(Editing, MoveAnArrayIntoADictionary) {
  Doc d;
  d.root.AddArray("src");
  plistDict *src = d.root.child("src");
  src->AppendString("a");
  src->AppendInteger(2);
  src->AppendDict();
  src->index(2)->SetBoolean("flag", true);
  d.root.AddChild("dest");
  plistDict *dest = d.root.child("dest");
  d.root.Move("src", dest, true, "list");
  EXPECT_FALSE(d.root.Exists("src"));
  ASSERT_TRUE(dest->Exists("list"));
  plistDict *list = dest->child("list");
  EXPECT_TRUE(list->isArray);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->GetString("0"), "a");
  EXPECT_EQ(list->GetInteger("1"), 2);
  EXPECT_TRUE(list->index(2)->GetBoolean("flag", false));
}

// Copying into an array appends the dictionary as a new member at the next position, 1 here, and
// leaves the source in place.
TEST(Editing, CopyADictionaryIntoAnArrayAppendsOneMember) {
  Doc d;
  d.root.AddChild("win");
  d.root.child("win")->SetString("title", "T");
  d.root.child("win")->SetReal("scale", 1.5);
  d.root.AddArray("all");
  plistDict *all = d.root.child("all");
  all->AppendString("before");
  d.root.Copy("win", all);
  EXPECT_TRUE(d.root.Exists("win"));
  ASSERT_EQ(all->count(), 2);
  EXPECT_EQ(all->GetType("1"), "dict");
  EXPECT_EQ(all->index(1)->GetString("title"), "T");
  EXPECT_DOUBLE_EQ(all->index(1)->GetReal("scale"), 1.5);
}

TEST(Editing, RenameKeepsValueTextsExactly) {
  // A real with many digits and a date in no known form, read from a file,
  // keep their texts when renamed (a typed copy would cut or replace them).
  TempDir dir;
  orvotest::writeFile(dir / "r.plist",
                      "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
                      "\t<key>pi</key>\n\t<real>3.14159</real>\n\t<key>when</key>\n"
                      "\t<date>sometime</date>\n</dict>\n</plist>\n");
  plist file(dir / "r.plist");
  file.root->Rename("pi", "tau");
  file.root->Rename("when", "then");
  // values() holds the stored texts themselves, so any rounding or reformatting during the rename
  // would show here.
  EXPECT_EQ(*file.root->values().find("tau"), "3.14159");
  EXPECT_EQ(*file.root->values().find("then"), "sometime");
}

// The destination already holds name as an integer, so the move fails on the type clash; the
// document's error says so and both values stay as they were.
TEST(Editing, FailedCopyKeepsTheSource) {
  Doc d;
  d.root.SetString("name", "Bob");
  d.root.AddChild("dest");
  plistDict *dest = d.root.child("dest");
  dest->SetInteger("name", 1);
  d.root.Move("name", dest);
  EXPECT_TRUE(d.doc.error);
  EXPECT_EQ(d.doc.errorMessage, "Type Mismatch: name is a integer");
  EXPECT_EQ(d.root.GetString("name"), "Bob");  // not lost
  EXPECT_EQ(dest->GetInteger("name"), 1);
}

// The clash is one level down: dest already has its own src whose k is a boolean, so the move
// fails there and the whole source container stays with its string.
TEST(Editing, FailedNestedCopyKeepsTheSourceContainer) {
  Doc d;
  d.root.AddChild("src");
  d.root.child("src")->SetString("k", "v");
  d.root.AddChild("dest");
  d.root.child("dest")->AddChild("src");
  d.root.child("dest")->child("src")->SetBoolean("k", true);
  d.root.Move("src", d.root.child("dest"));
  EXPECT_TRUE(d.root.Exists("src"));
  EXPECT_EQ(d.root.child("src")->GetString("k"), "v");
}

// An array moved onto a dictionary of the same key is refused, the message naming the
// destination's kind, and the array keeps its member.
TEST(Editing, MoveOntoAContainerOfTheOtherKindIsRefused) {
  Doc d;
  d.root.AddArray("x");
  d.root.child("x")->AppendString("keep");
  d.root.AddChild("dest");
  d.root.child("dest")->AddChild("x");
  d.root.Move("x", d.root.child("dest"));
  EXPECT_EQ(d.doc.errorMessage, "Type Mismatch: x is a dict");
  EXPECT_EQ(d.root.child("x")->GetString("0"), "keep");
}

// Moving the entry into its own container under K, a key that differs only in case, leaves it
// where it was with its value.
TEST(Editing, MoveOntoItselfKeepsTheEntry) {
  Doc d;
  d.root.SetString("k", "v");
  d.root.Move("k", &d.root, true, "K");
  EXPECT_EQ(d.root.GetString("k"), "v");
}

// Rename puts the entry last; its child container goes with it and takes the new name, and the
// count of child containers stays 1. Renaming onto a key that exists is refused.
TEST(Editing, RenameMovesTheEntryToTheEnd) {
  Doc d;
  d.root.SetString("a", "1");
  d.root.AddChild("b");
  d.root.child("b")->SetString("inner", "i");
  d.root.SetString("c", "3");
  d.root.Rename("b", "z");
  EXPECT_EQ(keysOf(d.root), (std::vector<std::string>{"a", "c", "z"}));
  EXPECT_EQ(d.root.child("z")->GetString("inner"), "i");
  EXPECT_EQ(d.root.child("z")->name, "z");
  EXPECT_EQ(d.root.childCount(), 1u);
  d.root.Rename("a", "c");
  EXPECT_EQ(d.doc.errorMessage, "Key c already exists.");
}

// The absolute path starts at :root and joins each name with a colon. The path field holds the
// same text, and an array member uses its position as its name.
TEST(Editing, AbsolutePathTwoLevelsDown) {
  Doc d;
  d.root.AddChild("Window");
  d.root.child("Window")->AddChild("WindowPos");
  plistDict *pos = d.root.child("Window")->child("WindowPos");
  EXPECT_EQ(pos->AbsolutePath(), ":root:Window:WindowPos");
  EXPECT_EQ(pos->path, ":root:Window:WindowPos");
  d.root.AddArray("list");
  d.root.child("list")->AppendDict();
  EXPECT_EQ(d.root.child("list")->index(0)->AbsolutePath(), ":root:list:0");
}

}  // namespace
