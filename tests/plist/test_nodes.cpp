// Nodes: typed reading with defaults, typed writing with type checks, the
// error reports, the cursor, dates, number patterns and letter case of keys.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "plist/plistdocument.h"
#include "plist/plistsinks.h"
#include "plist/plistvalues.h"
#include "plisttestsupport.h"

namespace fs = std::filesystem;
using plisttest::Doc;

namespace {

TEST(Nodes, MissingKeyIsStoredWithItsDefault) {
  Doc d;
  // Reading a missing key with a default stores that default as a new entry of the matching type,
  // so it is written out on save.
  EXPECT_EQ(d.root.GetString("k", "x"), "x");
  EXPECT_TRUE(d.root.Exists("k"));
  EXPECT_EQ(d.root.GetType("k"), "string");
  // One tab per level inside the root dictionary.
  EXPECT_NE(d.doc.SaveText().find("\t<key>k</key>\n\t<string>x</string>\n"), std::string::npos);
}

TEST(Nodes, OneArgumentGetBooleanStoresTrue) {
  Doc d;
  // With no default given, a missing boolean is stored as true.
  EXPECT_TRUE(d.root.GetBoolean("flag"));
  EXPECT_EQ(d.root.GetType("flag"), "boolean");
  EXPECT_EQ(*d.root.values().find("flag"), "true");
  d.root.SetBoolean("off", false);
  EXPECT_FALSE(d.root.GetBoolean("off"));
}

struct MismatchCase {
  const char *name;
  // prepare builds the entry, act makes the refused call, message is the expected report, and
  // check confirms the entry survived.
  std::function<void(plistDict &)> prepare;
  std::function<void(plistDict &)> act;
  const char *message;
  std::function<void(plistDict &)> check;
};

class Mismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(Mismatch, ReportsAndLeavesTheEntry) {
  Doc d;
  GetParam().prepare(d.root);
  GetParam().act(d.root);
  EXPECT_TRUE(d.doc.error);
  // The document inside Doc records the error raised through its root.
  EXPECT_EQ(d.doc.errorMessage, GetParam().message);
  GetParam().check(d.root);
}

// Each report names the type already stored. Setters refuse another type, and a getter of the
// wrong type returns a fixed value (-1 for a number from a date, false, empty text) instead of the
// default.
INSTANTIATE_TEST_SUITE_P(
    Nodes, Mismatch,
    ::testing::Values(MismatchCase{"SetStringOnInteger", [](plistDict &n) { n.SetInteger("k", 4); },
                                   [](plistDict &n) { n.SetString("k", "x"); }, "Type Mismatch: k is a integer",
                                   [](plistDict &n) {
                                     EXPECT_EQ(n.GetType("k"), "integer");
                                     EXPECT_EQ(n.GetInteger("k"), 4);
                                   }},
                      MismatchCase{"SetBooleanOnString", [](plistDict &n) { n.SetString("k", "v"); },
                                   [](plistDict &n) { n.SetBoolean("k", true); }, "Type Mismatch: k is a string",
                                   [](plistDict &n) { EXPECT_EQ(n.GetString("k"), "v"); }},
                      MismatchCase{"SetDateOnReal", [](plistDict &n) { n.SetReal("k", 1.5); },
                                   [](plistDict &n) { n.SetDate("k", plistDate{}); }, "Type Mismatch: k is a real",
                                   [](plistDict &n) { EXPECT_EQ(n.GetType("k"), "real"); }},
                      MismatchCase{"GetIntegerOfDate",
                                   [](plistDict &n) {
                                     n.SetDate("when", plistDate{2024, 3, 7, 9, 5, 0});
                                   },
                                   [](plistDict &n) { EXPECT_EQ(n.GetInteger("when", 5), -1); },
                                   "Type Mismatch: when is a date",
                                   [](plistDict &n) { EXPECT_EQ(n.GetType("when"), "date"); }},
                      MismatchCase{"GetDoubleOfDate", [](plistDict &n) { n.SetDate("when", plistDate{}); },
                                   [](plistDict &n) { EXPECT_EQ(n.GetDouble("when"), -1); },
                                   "Type Mismatch: when is a date", [](plistDict &) {}},
                      MismatchCase{"GetBooleanOfString", [](plistDict &n) { n.SetString("k", "true"); },
                                   [](plistDict &n) { EXPECT_FALSE(n.GetBoolean("k", true)); },
                                   "Type Mismatch: k is a string", [](plistDict &) {}},
                      MismatchCase{"GetStringOfDictionary", [](plistDict &n) { n.AddChild("sub"); },
                                   [](plistDict &n) { EXPECT_EQ(n.GetString("sub", "d"), ""); },
                                   "Key sub does not exist", [](plistDict &n) { EXPECT_EQ(n.GetType("sub"), "dict"); }},
                      MismatchCase{"GetIntegerOfArray", [](plistDict &n) { n.AddArray("arr"); },
                                   [](plistDict &n) { EXPECT_EQ(n.GetInteger("arr"), 0); },
                                   "Illegal Type: arr is a array", [](plistDict &) {}},
                      MismatchCase{"GetDateOfDictionaryGivesNow", [](plistDict &n) { n.AddChild("sub"); },
                                   [](plistDict &n) {
                                     // GetDate of a container ignores the default and gives the
                                     // current time, so the year can only be checked against one
                                     // taken just before.
                                     plistDate before = plistDate::now();
                                     plistDate got = n.GetDate("sub", plistDate{1999, 1, 1, 0, 0, 0});
                                     EXPECT_GE(got.year, before.year);
                                   },
                                   "Illegal Type: sub is a dict", [](plistDict &) {}}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(Nodes, SetDataReplacesAnyType) {
  Doc d;
  d.root.SetInteger("k", 4);
  // SetData skips the type check and replaces the stored type.
  d.root.SetData("k", "AAEC");
  EXPECT_FALSE(d.doc.error);
  EXPECT_EQ(d.root.GetType("k"), "data");
  EXPECT_EQ(d.root.GetData("k"), "AAEC");
}

TEST(Nodes, SetDataOverAContainerDropsItsChild) {
  Doc d;
  d.root.AddChild("k");
  d.root.child("k")->SetString("inner", "x");
  // Replacing a container with data also removes its child node, so nothing under it is saved.
  d.root.SetData("k", "AA==");
  EXPECT_EQ(d.root.childCount(), 0u);
  EXPECT_EQ(d.doc.SaveText().find("inner"), std::string::npos);
}

TEST(Nodes, SetDoubleAndSetRealTwiceKeepReal) {
  Doc d;
  d.root.SetDouble("a", 1.25);
  d.root.SetDouble("a", 2.5);
  EXPECT_FALSE(d.doc.error);
  d.root.SetReal("b", 1);
  d.root.SetReal("b", -3.75);
  EXPECT_FALSE(d.doc.error);
  EXPECT_EQ(d.root.GetType("a"), "real");
  EXPECT_EQ(d.root.GetType("b"), "real");
  EXPECT_DOUBLE_EQ(d.root.GetDouble("a"), 2.5);
  // Reals are kept with one decimal, so -3.75 reads back as -3.8.
  EXPECT_DOUBLE_EQ(d.root.GetReal("b"), -3.8);
}

struct NumberCase {
  const char *text;
  std::int64_t whole;
  double real;
};

// The case's text spelled for a test name: "3.9" is text_3_point_9, "-1e400"
// text_minus_1e400, "" empty.
std::string spelled(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += c;
      continue;
    }
    // An underscore separates words but is never doubled, so "  7" gives text_space_space_7.
    if (!out.empty() && out.back() != '_') out += '_';
    out += c == '.' ? "point_" : c == '-' ? "minus_" : c == '+' ? "plus_" : "space_";
  }
  // Every character that is not a letter or digit becomes a word, so the names stay valid for the
  // test framework.
  return out.empty() ? "empty" : "text_" + out;
}

class NumberReading : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberReading, ValueTextReadsAsNumber) {
  plistDict node;                      // no document: reports nothing
  node.SetData("v", GetParam().text);  // any text, stored as it stands
  // The integer reading takes the leading number and truncates toward zero: "3.9" gives 3, "-3.9"
  // gives -3 and "12abc" gives 12.
  EXPECT_EQ(node.GetInteger("v"), GetParam().whole) << GetParam().text;
  EXPECT_DOUBLE_EQ(node.GetDouble("v"), GetParam().real) << GetParam().text;
}

// Out-of-range text clamps, so "-1e400" gives INT64_MIN and the most negative double. "nan", "inf"
// and text without a leading number give 0, while ".5" is 0 as an integer but 0.5 as a real.
INSTANTIATE_TEST_SUITE_P(Nodes, NumberReading,
                         ::testing::Values(NumberCase{"3.9", 3, 3.9}, NumberCase{"-3.9", -3, -3.9},
                                           NumberCase{"42", 42, 42}, NumberCase{"  7", 7, 7},
                                           NumberCase{"12abc", 12, 12}, NumberCase{"abc", 0, 0}, NumberCase{"", 0, 0},
                                           NumberCase{"1e3", 1000, 1000}, NumberCase{"+5", 5, 5},
                                           NumberCase{"9223372036854775807", INT64_MAX, 9223372036854775807.0},
                                           NumberCase{"99999999999999999999", INT64_MAX, 1e20},
                                           NumberCase{"-1e400", INT64_MIN, -1.7976931348623157e308},
                                           NumberCase{"nan", 0, 0}, NumberCase{"inf", 0, 0}, NumberCase{".5", 0, 0.5}),
                         [](const auto &test) { return spelled(test.param.text); });

TEST(Nodes, DefaultsComeBackAsThePatternLeavesThem) {
  Doc d;
  EXPECT_DOUBLE_EQ(d.root.GetDouble("d", 0.26), 0.3);  // "#.#": one decimal
  // The rounded text is what gets stored, not the default as passed.
  EXPECT_EQ(*d.root.values().find("d"), "0.3");
  // Halfway: either neighbour, as long as the stored text reads back as it.
  const double half = d.root.GetReal("h", 0.25);
  EXPECT_TRUE(half == 0.2 || half == 0.3) << half;
  // Whichever way the halfway value rounds, the returned number is exactly what parsing the stored
  // text gives.
  EXPECT_DOUBLE_EQ(orvo::plistcore::parseNumber(*d.root.values().find("h")), half);
  EXPECT_EQ(d.root.GetInteger("i", -12), -12);
  EXPECT_EQ(*d.root.values().find("i"), "-12");
  // An integer set from a double is rounded: 2.5 stores "3", and -0.4 stores "0" with no sign.
  d.root.SetInteger("rounded", 2.5);
  EXPECT_EQ(*d.root.values().find("rounded"), "3");
  d.root.SetInteger("neg", -0.4);
  EXPECT_EQ(*d.root.values().find("neg"), "0");
  d.root.SetInteger("big", std::int64_t{9007199254740993});
  // A value past 2^53 stays exact, so integers are not routed through a double.
  EXPECT_EQ(d.root.GetInteger("big"), 9007199254740993);
}

TEST(Nodes, DatesRoundTripToTheSecond) {
  Doc d;
  const plistDate when{2024, 3, 7, 9, 5, 0};
  d.root.SetDate("when", when);
  // Dates are stored as UTC text to the second, ending in Z.
  EXPECT_EQ(*d.root.values().find("when"), "2024-03-07T09:05:00Z");
  EXPECT_EQ(d.root.GetDate("when"), when);
  const plistDate late{1999, 12, 31, 23, 59, 58};
  d.root.SetDate("late", late);
  EXPECT_EQ(d.root.GetDate("late"), late);
}

TEST(Nodes, DateTextsInBothFormsAndOthers) {
  using orvo::plistcore::parseDate;
  EXPECT_EQ(parseDate("2024-03-07T09:05:00Z"), (plistDate{2024, 3, 7, 9, 5, 0}));
  // The form with a space and no Z is read as well.
  EXPECT_EQ(parseDate("2024-03-07 09:05:00"), (plistDate{2024, 3, 7, 9, 5, 0}));
  EXPECT_FALSE(parseDate("yesterday"));
  EXPECT_FALSE(parseDate("2024-03-07"));
  // A date alone, or anything after the Z, makes the text unreadable.
  EXPECT_FALSE(parseDate("2024-03-07T09:05:00Zjunk"));
  EXPECT_EQ(orvo::plistcore::makeTwo(5), "05");
  EXPECT_EQ(orvo::plistcore::makeTwo(10), "10");
  // An unreadable date text gives the current date and time.
  plistDict n;
  n.SetDate("d", plistDate{});
  // SetData overwrites the date text without a type check, leaving a date that cannot be read.
  n.SetData("d", "not a date");
  plistDate now = plistDate::now();
  // The default is ignored and the current time returned.
  EXPECT_GE(n.GetDate("d", plistDate{1900, 1, 1, 0, 0, 0}).year, now.year);
}

TEST(Nodes, CursorVisitsEveryKeyOnceInEntryOrder) {
  Doc d;
  const std::vector<std::string> keys = {"zeta", "alpha", "Mid", "beta"};
  for (const auto &k : keys) d.root.SetString(k, k);
  // Replacing a value keeps the entry's place in the order.
  d.root.SetString("alpha", "replaced");  // keeps its place
  std::vector<std::string> seen;
  d.root.MoveFirst();
  while (!d.root.eof) {
    seen.push_back(d.root.CurrentKey());
    d.root.MoveNext();
  }
  EXPECT_EQ(seen, keys);
  EXPECT_TRUE(d.root.eof);
  // Running past the end sets eof and puts the cursor back at 0.
  EXPECT_EQ(d.root.currentIndex, 0);
  d.root.MoveLast();
  EXPECT_EQ(d.root.CurrentKey(), "beta");
  // An index out of range gives an empty key and the same reset.
  d.root.currentIndex = 10;
  EXPECT_EQ(d.root.CurrentKey(), "");
  EXPECT_TRUE(d.root.eof);
  EXPECT_EQ(d.root.currentIndex, 0);
}

TEST(Nodes, NodeWithoutDocumentWorksAndReportsNothing) {
  plistDict n;
  // A bare node has no document, so refused calls leave the entry as it was but report nothing.
  EXPECT_EQ(n.rootClass, nullptr);
  n.SetInteger("k", 1);
  n.SetString("k", "x");  // refused, silently
  EXPECT_EQ(n.GetString("k"), "1");
  n.SetDate("d", plistDate{2020, 1, 2, 3, 4, 5});
  EXPECT_EQ(n.GetInteger("d"), -1);
  // Appending to a dictionary is ignored.
  n.AppendString("no");  // not an array
  EXPECT_EQ(n.count(), 2);
  n.AddChild("c");
  EXPECT_EQ(n.child("c")->rootClass, nullptr);
  // Children of a bare node also have no document, but they do know their parent.
  EXPECT_EQ(n.child("c")->parent, &n);
}

TEST(Nodes, KeysIgnoreLetterCaseEverywhere) {
  Doc d;
  d.root.SetString("Name", "Bob");
  // Lookups ignore letter case, while the entry keeps the spelling it was first stored under.
  EXPECT_TRUE(d.root.Exists("name"));
  EXPECT_EQ(d.root.GetString("NAME", "default"), "Bob");
  d.root.SetString("name", "Ann");  // same entry, first spelling kept
  EXPECT_EQ(d.root.count(), 1);
  EXPECT_EQ(d.root.types().keyAt(0), "Name");
  EXPECT_EQ(d.root.GetString("Name"), "Ann");
  d.root.SetInteger("NAME", 3);
  // The report names the key as passed, not as stored.
  EXPECT_EQ(d.doc.errorMessage, "Type Mismatch: NAME is a string");
  d.root.AddChild("Sub");
  // child finds the same node whatever the case, and a second AddChild in another case is refused.
  EXPECT_EQ(d.root.child("sub"), d.root.child("SUB"));
  EXPECT_EQ(d.root.childCount(), 1u);
  d.root.AddChild("SUB");
  EXPECT_EQ(d.doc.errorMessage, "Child exists: SUB already exists");
  // Remove also matches without regard to case.
  d.root.Remove("sUb");
  EXPECT_FALSE(d.root.Exists("Sub"));
  EXPECT_EQ(d.root.childCount(), 0u);
}

TEST(Nodes, ChildOfAScalarNameEndsWithNoChild) {
  Doc d;
  d.root.SetString("s", "x");
  // child on a scalar's name neither converts nor replaces it: it returns null and reports the key
  // as taken.
  EXPECT_EQ(d.root.child("s"), nullptr);
  EXPECT_EQ(d.doc.errorMessage, "Child exists: s already exists");
  EXPECT_EQ(d.root.GetString("s"), "x");
}

TEST(Nodes, IndexFindsArrayMembersAndCreatesNothing) {
  Doc d;
  d.root.AddArray("a");
  plistDict *a = d.root.child("a");
  a->AppendString("s");
  a->AppendDict();
  // index returns only container members, so the string at 0 gives null; a number past the end
  // also gives null and adds nothing.
  EXPECT_EQ(a->index(0), nullptr);
  ASSERT_NE(a->index(1), nullptr);
  EXPECT_EQ(a->index(7), nullptr);
  EXPECT_EQ(a->count(), 2);
}

TEST(Nodes, GetTypeOfMissingKeyRaises) {
  plistDict n;
  // Unlike the typed getters, GetType does not create the key; asking for a missing one throws.
  EXPECT_THROW((void)n.GetType("nope"), std::out_of_range);
}

TEST(Nodes, DebugShowsEveryFailure) {
  struct Capture : orvo::plistcore::MessageSink {
    std::vector<std::string> shown;
    void show(const std::string &m) override { shown.push_back(m); }
  } capture;
  // Failures reach the installed sink only while the document's debug flag is set.
  orvo::plistcore::setMessages(&capture);
  Doc d;
  d.doc.debug = true;
  d.root.SetString("k", "v");
  d.root.SetInteger("k", 1);
  d.doc.debug = false;
  d.root.SetBoolean("k", true);
  // The sink is removed before capture goes out of scope, so later tests do not reach it.
  orvo::plistcore::setMessages(nullptr);
  EXPECT_EQ(capture.shown, std::vector<std::string>{"Type Mismatch: k is a string"});
}

}  // namespace
