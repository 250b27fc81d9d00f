// The reader: what each kind of line reads as, the outcome table of opening
// a document, and the bounds that keep a hostile file from harming it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "plist/linereader.h"
#include "plist/plistdocument.h"
#include "plisttestsupport.h"

namespace fs = std::filesystem;
using orvotest::readFile;
using orvotest::TempDir;
using orvotest::writeFile;
using plisttest::kHead;
using plisttest::kTail;
using plisttest::lines;

namespace {

// Reads a document whose root entries are `body`.
struct Read {
  // The scratch folder is declared before `file`, so it already exists when `file` is built from
  // it; swapping these two fields would build the path from a folder not yet made.
  TempDir dir;
  fs::path file = dir / "in.plist";
  // Built by the constructor only after the text is on disk, so the document always opens a
  // complete file.
  std::unique_ptr<plist> doc;
  // Writes `head + body + kTail` and opens it; tests pass their own `head` to control the header
  // lines exactly, as HeaderLinesAreKeptVerbatim does.
  explicit Read(const std::string &body, const std::string &head = kHead) {
    writeFile(file, head + body + kTail);
    doc = std::make_unique<plist>(file);
  }
  // Dereferences the document's root pointer; every document these tests open has a root, even on
  // error.
  plistDict &root() { return *doc->root; }
};

// One reader case: `name` becomes the test-name suffix, `body` is the root entries, and `key`,
// `type` and `value` are what the lookup must return. `value` is the raw stored text, not a
// converted value.
struct ValueCase {
  const char *name;
  const char *body;
  const char *key;
  const char *type;
  const char *value;
};

class ReadsAs : public ::testing::TestWithParam<ValueCase> {};

// Looks at the stored text through `values().find`, which gives a pointer, null when the key is
// absent. This checks exactly what the reader kept, without any typed getter converting it.
TEST_P(ReadsAs, TypeAndValueText) {
  Read r(GetParam().body);
  ASSERT_FALSE(r.doc->error) << r.doc->errorMessage;
  ASSERT_TRUE(r.root().Exists(GetParam().key));
  EXPECT_EQ(r.root().GetType(GetParam().key), GetParam().type);
  const std::string *v = r.root().values().find(GetParam().key);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, GetParam().value);
}

// In TwoLines, the break between lines is kept as "\r" and the continuation's leading tab is
// stripped, so "line one\n\tline two" becomes "line one\rline two". Only &lt; and &gt; are
// decoded; &amp; and keys stay as written. Data lines are joined without indentation, and an
// unknown element's name becomes its type.
INSTANTIATE_TEST_SUITE_P(
    Reader, ReadsAs,
    ::testing::Values(
        ValueCase{"String", "\t<key>s</key>\n\t<string>hello world</string>\n", "s", "string", "hello world"},
        ValueCase{"Brackets", "\t<key>s</key>\n\t<string>&lt;b&gt;</string>\n", "s", "string", "<b>"},
        ValueCase{"AmpersandStays", "\t<key>s</key>\n\t<string>&amp;</string>\n", "s", "string", "&amp;"},
        ValueCase{"TwoLines", "\t<key>s</key>\n\t<string>line one\n\tline two</string>\n", "s", "string",
                  "line one\rline two"},
        ValueCase{"ThreeLines", "\t<key>s</key>\n\t<string>a\nb\nc</string>\n", "s", "string", "a\rb\rc"},
        ValueCase{"Integer", "\t<key>i</key>\n\t<integer>-42</integer>\n", "i", "integer", "-42"},
        ValueCase{"Real", "\t<key>r</key>\n\t<real>1.5</real>\n", "r", "real", "1.5"},
        ValueCase{"True", "\t<key>b</key>\n\t<true/>\n", "b", "boolean", "true"},
        ValueCase{"False", "\t<key>b</key>\n\t<false/>\n", "b", "boolean", "false"},
        ValueCase{"Date", "\t<key>d</key>\n\t<date>2024-03-07T09:05:00Z</date>\n", "d", "date", "2024-03-07T09:05:00Z"},
        ValueCase{"DataOneLine", "\t<key>x</key>\n\t<data>\n\tAAECAw==\n\t</data>\n", "x", "data", "AAECAw=="},
        ValueCase{"DataLinesJoined", "\t<key>x</key>\n\t<data>\n\tAAEC\n\tAwQF\n\t</data>\n", "x", "data", "AAECAwQF"},
        ValueCase{"UnknownElementIsItsType", "\t<key>u</key>\n\t<colour>red</colour>\n", "u", "colour", "red"},
        ValueCase{"EmptyStringPair", "\t<key>e</key>\n\t<string></string>\n", "e", "string", ""},
        ValueCase{"EmptyStringElement", "\t<key>e</key>\n\t<string/>\n", "e", "string", ""},
        ValueCase{"KeyAndValueOnOneLine", "\t<key>k</key><string>v</string>\n", "k", "string", "v"},
        ValueCase{"KeyTakenAsWritten", "\t<key>a&amp;b</key>\n\t<string>v</string>\n", "a&amp;b", "string", "v"},
        ValueCase{"CrLfLines", "\t<key>c</key>\r\n\t<string>v</string>\r\n", "c", "string", "v"}),
    [](const auto &test) { return std::string(test.param.name); });

// A self-closing `<string/>` must end the value on its own line; otherwise the next key would be
// read as part of the string and the count would not reach 2.
TEST(Reader, EmptyStringElementDoesNotSwallowTheFollowingKeys) {
  Read r("\t<key>e</key>\n\t<string/>\n\t<key>after</key>\n\t<integer>1</integer>\n");
  EXPECT_EQ(r.root().count(), 2);
  EXPECT_EQ(r.root().GetInteger("after"), 1);
}

// The three closing `</dict>` lines each pop one level, which is why "tail" lands back in the
// root. Each child takes its key as name, points to its parent and to the document, and
// AbsolutePath joins names with ':' from the root.
TEST(Reader, NestedDictionariesBecomeChildNodesNamedByTheirKeys) {
  Read r(
      "\t<key>a</key>\n\t<dict>\n\t\t<key>b</key>\n\t\t<dict>\n\t\t\t<key>c</key>\n"
      "\t\t\t<dict>\n\t\t\t\t<key>leaf</key>\n\t\t\t\t<string>x</string>\n\t\t\t</dict>\n"
      "\t\t</dict>\n\t</dict>\n\t<key>tail</key>\n\t<true/>\n");
  plistDict *a = r.root().findChild("a");
  ASSERT_NE(a, nullptr);
  plistDict *b = a->findChild("b");
  ASSERT_NE(b, nullptr);
  plistDict *c = b->findChild("c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a->name, "a");
  EXPECT_EQ(c->name, "c");
  EXPECT_EQ(c->parent, b);
  EXPECT_EQ(c->rootClass, r.doc.get());
  EXPECT_EQ(c->GetString("leaf"), "x");
  EXPECT_EQ(c->AbsolutePath(), ":root:a:b:c");
  EXPECT_TRUE(r.root().GetBoolean("tail", false));
}

// `<dict/>` and `<array/>` open no level, so "next" and "last" stay in the root. The count of 4
// shows that the empty child nodes count as entries alongside the plain values.
TEST(Reader, EmptyDictionaryLeavesTheFollowingKeysInTheEnclosingOne) {
  Read r(
      "\t<key>e</key>\n\t<dict/>\n\t<key>next</key>\n\t<string>n</string>\n"
      "\t<key>arr</key>\n\t<array/>\n\t<key>last</key>\n\t<integer>9</integer>\n");
  EXPECT_EQ(r.root().count(), 4);
  ASSERT_NE(r.root().findChild("e"), nullptr);
  EXPECT_EQ(r.root().findChild("e")->count(), 0);
  EXPECT_TRUE(r.root().findChild("arr")->isArray);
  EXPECT_EQ(r.root().GetString("next"), "n");
  EXPECT_EQ(r.root().GetInteger("last"), 9);
}

// Array members are keyed "0" to "4" by position, whatever their type; a dictionary member is
// reached by `index(2)` and a data member's lines are joined as in the value cases.
TEST(Reader, ArrayMembersAreNumberedInOrder) {
  Read r(
      "\t<key>a</key>\n\t<array>\n\t\t<string>x</string>\n\t\t<integer>2</integer>\n"
      "\t\t<dict>\n\t\t\t<key>k</key>\n\t\t\t<true/>\n\t\t</dict>\n"
      "\t\t<data>\n\t\tAAEC\n\t\t</data>\n\t\t<array/>\n\t</array>\n");
  plistDict *a = r.root().findChild("a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->count(), 5);
  EXPECT_EQ(a->GetType("0"), "string");
  EXPECT_EQ(a->GetType("1"), "integer");
  EXPECT_EQ(a->GetType("2"), "dict");
  EXPECT_EQ(a->GetType("3"), "data");
  EXPECT_EQ(a->GetType("4"), "array");
  EXPECT_TRUE(a->index(2)->GetBoolean("k", false));
  EXPECT_EQ(a->GetData("3"), "AAEC");
}

// The blank line uses no index, so "x" and "y" take "0" and "1". AppendString then takes "2", and
// the count rises from 2 to 3 while "1" still reads "y".
TEST(Reader, BlankLinesInAnArrayLeaveNoGapInTheKeys) {
  Read r(
      "\t<key>a</key>\n\t<array>\n\t\t<string>x</string>\n\n\t\t<string>y</string>\n"
      "\t</array>\n");
  plistDict *a = r.root().findChild("a");
  ASSERT_EQ(a->count(), 2);
  EXPECT_EQ(a->GetString("1"), "y");
  a->AppendString("z");  // lands at 2, replacing nothing
  EXPECT_EQ(a->count(), 3);
  EXPECT_EQ(a->GetString("1"), "y");
}

TEST(Reader, KeysDifferingOnlyInCaseAreOneEntry) {
  // Keys ignore letter case, so a file holding both spellings reads into
  // one entry: the first spelling in its first place, the later value.
  Read r(
      "\t<key>Name</key>\n\t<string>first</string>\n\t<key>other</key>\n\t<true/>\n"
      "\t<key>NAME</key>\n\t<string>second</string>\n");
  EXPECT_EQ(r.root().count(), 2);
  EXPECT_EQ(r.root().types().keyAt(0), "Name");
  EXPECT_EQ(r.root().GetString("name"), "second");
}

// The unclosed string records a type but no text, so GetString returns "" rather than the default
// "d", and the document's error message names the key as missing.
TEST(Reader, UnclosedValueHasATypeButNoValue) {
  Read r("\t<key>open</key>\n\t<string>never closed\n");
  EXPECT_TRUE(r.root().Exists("open"));
  EXPECT_EQ(r.root().GetString("open", "d"), "");
  EXPECT_EQ(r.doc->errorMessage, "Key open does not exist");
}

// LStripNonPrintingChars keeps spaces, as the last test shows, so these lines start with a space
// instead of '<' and are not read as entries.
TEST(Reader, BlankIndentationIsNotRead) {
  Read r("    <key>k</key>\n    <string>v</string>\n");
  EXPECT_FALSE(r.root().Exists("k"));
}

// With `<dict>` on the `<plist>` line, the reader never finds the root's opening line. Every line
// goes to `headers`, the root stays empty and unlinked from the document, and the error is "Not a
// plist file".
TEST(Reader, RootOnThePlistLineIsNotAPlistFile) {
  TempDir dir;
  const fs::path file = dir / "x.plist";
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
      "\t<key>k</key>\n\t<string>v</string>\n</dict>\n</plist>\n";
  writeFile(file, text);
  plist doc(file);
  EXPECT_TRUE(doc.error);
  EXPECT_EQ(doc.errorMessage, "Not a plist file");
  EXPECT_EQ(doc.headers, lines(text));
  EXPECT_EQ(doc.root->count(), 0);
  EXPECT_EQ(doc.root->rootClass, nullptr);
  // A save writes every kept line back, then the two closing lines.
  doc.Save();
  EXPECT_EQ(readFile(file), text + "</dict>\n</plist>\n");
}

// The comment and DOCTYPE lines are kept as read, so a save reproduces the input byte for byte.
TEST(Reader, HeaderLinesAreKeptVerbatim) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment line -->\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n";
  Read r("\t<key>k</key>\n\t<string>v</string>\n", head);
  EXPECT_EQ(r.doc->headers, lines(head));
  r.doc->Save();
  EXPECT_EQ(readFile(r.file), head + "\t<key>k</key>\n\t<string>v</string>\n" + kTail);
}

// A missing file sets `error` with an empty message, not a failure text, and gives standard
// headers and a root linked to the document. `savePath` keeps the requested path, so a later save
// creates the file there.
TEST(Reader, MissingFileGivesAnEmptyDocument) {
  TempDir dir;
  plist doc(dir / "none.plist");
  EXPECT_TRUE(doc.error);
  EXPECT_EQ(doc.errorMessage, "");
  EXPECT_EQ(doc.headers, plist::StandardHeaders());
  EXPECT_EQ(doc.root->name, "root");
  EXPECT_EQ(doc.root->rootClass, &doc);
  EXPECT_EQ(doc.savePath, dir / "none.plist");
  EXPECT_EQ(doc.headers[1],
            "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");
}

// The second path is read only because the first is missing; the save still goes to the first
// path, and the default file keeps its "6".
TEST(Reader, MissingFileWithDefaultReadsTheDefaultAndSavesTheFile) {
  TempDir dir;
  writeFile(dir / "default.plist", kHead + "\t<key>comp</key>\n\t<string>6</string>\n" + kTail);
  plist doc(dir / "prefs.plist", dir / "default.plist");
  EXPECT_FALSE(doc.error);
  EXPECT_EQ(doc.root->GetString("comp", "5"), "6");
  doc.root->SetString("comp", "7");
  doc.Save();
  EXPECT_TRUE(fs::exists(dir / "prefs.plist"));
  EXPECT_NE(readFile(dir / "prefs.plist").find("<string>7</string>"), std::string::npos);
  EXPECT_NE(readFile(dir / "default.plist").find("<string>6</string>"), std::string::npos);
}

TEST(Reader, FileWithoutNameRaises) { EXPECT_THROW(plist{fs::path()}, std::invalid_argument); }

// A folder and a FIFO both give "Could not open file". If opening a FIFO waited for a writer, this
// test would hang instead of failing.
TEST(Reader, AFolderOrFifoIsReportedNotRead) {
  TempDir dir;
  fs::create_directory(dir / "folder.plist");
  plist a(dir / "folder.plist");
  EXPECT_TRUE(a.error);
  EXPECT_EQ(a.errorMessage, "Could not open file");
  // mkfifo returns 0 on success, and 0600 limits access to the owner.
  ASSERT_EQ(::mkfifo((dir / "fifo.plist").c_str(), 0600), 0);
  plist b(dir / "fifo.plist");  // must not block
  EXPECT_TRUE(b.error);
  EXPECT_EQ(b.errorMessage, "Could not open file");
}

// At 50 levels past the limit, the whole read is thrown away: the root stays empty and the headers
// fall back to the standard set. Lines without indentation are read, since they start with '<'.
TEST(Reader, NestingPastTheLimitIsRefusedWhole) {
  std::string body;
  const int depth = plistLineReader::kDefaultDepthLimit + 50;
  for (int i = 0; i < depth; ++i) body += "<key>k</key>\n<dict>\n";
  for (int i = 0; i < depth; ++i) body += "</dict>\n";
  Read r(body);
  EXPECT_TRUE(r.doc->error);
  EXPECT_EQ(r.doc->errorMessage, "Nesting too deep");
  EXPECT_EQ(r.root().count(), 0);
  EXPECT_EQ(r.doc->headers, plist::StandardHeaders());
}

// Five levels under the limit are read in full; the loop then follows "k" down `depth` times to
// reach the leaf.
TEST(Reader, NestingWithinTheLimitIsRead) {
  std::string body;
  const int depth = plistLineReader::kDefaultDepthLimit - 5;
  for (int i = 0; i < depth; ++i) body += "<key>k</key>\n<dict>\n";
  body += "<key>leaf</key>\n<true/>\n";
  for (int i = 0; i < depth; ++i) body += "</dict>\n";
  Read r(body);
  EXPECT_FALSE(r.doc->error) << r.doc->errorMessage;
  plistDict *n = &r.root();
  for (int i = 0; i < depth; ++i) n = n->findChild("k");
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->GetBoolean("leaf", false));
}

// A single 300000-byte line under a 70000-byte limit returns at most 70000 bytes and aborts with
// "File too large". `eof()` also turns true, so reading loops stop.
TEST(Reader, LineReaderStopsAtItsByteLimit) {
  TempDir dir;
  writeFile(dir / "big", std::string(300000, 'x') + "\n");
  plistLineReader f(dir / "big");
  f.setByteLimit(70000);
  std::string line = f.readLine();
  EXPECT_LE(line.size(), 70000u);
  EXPECT_TRUE(f.aborted());
  EXPECT_EQ(f.abortMessage(), "File too large");
  EXPECT_TRUE(f.eof());
}

// The limit is inclusive: with 20 entries, a limit of 10 keeps the first 10 and aborts, while a
// limit of 20 reads all 20 without aborting. The closing `</dict>` ends the root Load.
TEST(Reader, EntriesPastTheLimitAbortTheRead) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "\t<key>k" + std::to_string(i) + "</key>\n\t<true/>\n";
  text += "</dict>\n";
  plistLineReader in(text);
  in.setEntryLimit(10);
  plistDict root;
  root.Load(&in, "root", false, nullptr, nullptr, true);
  EXPECT_TRUE(in.aborted());
  EXPECT_EQ(in.abortMessage(), "File too large");
  EXPECT_EQ(root.count(), 10);
  plistLineReader enough(text);
  enough.setEntryLimit(20);
  plistDict all;
  all.Load(&enough, "root", false, nullptr, nullptr, true);
  EXPECT_FALSE(enough.aborted());
  EXPECT_EQ(all.count(), 20);
}

// "\n", "\r\n" and a lone "\r" each end one line, and the last "d" comes back although nothing
// ends it; reading runs until `eof()`.
TEST(Reader, LineTerminatorsOfEveryKind) {
  plistLineReader in(std::string("a\nb\r\nc\rd"));
  std::vector<std::string> got;
  while (!in.eof()) got.push_back(in.readLine());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// Leading tab, CR, LF and 0x01 are stripped, but stripping stops at the space, and the trailing
// tab stays. The UTF-8 bytes of "é" are not stripped. CodeToBrackets decodes only &lt; and &gt;,
// leaving &amp; and &quot; as written.
TEST(Reader, LStripAndCodeToBrackets) {
  EXPECT_EQ(plistDict::LStripNonPrintingChars("\t\r\n\x01 x\t"), " x\t");
  EXPECT_EQ(plistDict::LStripNonPrintingChars(""), "");
  EXPECT_EQ(plistDict::LStripNonPrintingChars("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(plistDict::CodeToBrackets("&lt;a&gt; &amp; &quot;"), "<a> &amp; &quot;");
}

}  // namespace
