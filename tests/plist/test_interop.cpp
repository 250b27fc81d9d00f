// Property lists written by other tools read into the same tree, and what
// the store writes reads back in other tools to the same values: Python's
// plistlib (XML and binary) and libplist's plistutil.
#include <gtest/gtest.h>

#include <cmath>

#include "plist/binaryconvert.h"
#include "plist/plistdocument.h"
#include "plist/plistvalues.h"
#include "plisttestsupport.h"

namespace fs = std::filesystem;
using orvotest::readFile;
using orvotest::TempDir;
using orvotest::writeFile;

namespace {

// The same values in every tool: no ampersand (the store writes it bare) and
// no line break inside a key.
const char *kPythonValues = R"PY(
import datetime
values = {
    'name': 'Bob <Co> "quoted"',
    'count': 3,
    'negative': -5,
    'big': 9007199254740993,
    'pi': 3.25,
    'tiny': 1e-300,
    'on': True,
    'off': False,
    'when': datetime.datetime(2024, 3, 7, 9, 5, 0),
    'blob': bytes(range(256)) * 2,
    'list': ['a', 'b', {'k': 'v'}, [], [1, [2, [3]]]],
    'empty': {},
    'emptystring': '',
    'nested': {'deep': {'x': 1, 'y': 'z'}},
    'unicode': 'caf\u00e9 \u65e5\u672c',
}
)PY";

// Runs argv; returns the exit status and fills `out` with stdout.
int run(const std::vector<std::string> &argv, std::string &out) {
  // Keeps only the exit status and standard output of the shared runner.
  const orvotest::RunResult r = orvotest::run(argv);
  out = r.out;
  return r.status;
}

bool python(const std::string &script, const std::vector<std::string> &args, std::string &out) {
  // python3 -c takes the script first, so the extra arguments arrive as sys.argv[1] onward;
  // success means exit status 0.
  std::vector<std::string> argv = {"python3", "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, out) == 0;
}

// Trees equal in keys, entry order, types and values (reals by number,
// whole-number reals written as "3.0" or "3" alike).
void expectSameTree(plistDict &a, plistDict &b, const std::string &at) {
  // Entries are compared by position, so the same keys in another order fail. An ASSERT here
  // returns from this call only, and the caller carries on.
  ASSERT_EQ(a.count(), b.count()) << at;
  for (std::size_t i = 0; i < a.types().size(); ++i) {
    const std::string &key = a.types().keyAt(i);
    const std::string &type = a.types().valueAt(i);
    ASSERT_EQ(b.types().keyAt(i), key) << at;
    ASSERT_EQ(b.types().valueAt(i), type) << at << ":" << key;
    if (type == "dict" || type == "array") {
      // Containers recurse with the key path appended, so a failure names a place such as
      // ":root:list:2".
      expectSameTree(*a.findChild(key), *b.findChild(key), at + ":" + key);
    } else if (type == "real") {
      // Reals compare as numbers, so "3.0" and "3" written by different tools count as equal.
      EXPECT_DOUBLE_EQ(a.GetReal(key), b.GetReal(key)) << at << ":" << key;
    } else {
      // Every other type compares by its stored text.
      EXPECT_EQ(*a.values().find(key), *b.values().find(key)) << at << ":" << key;
    }
  }
}

class Interop : public ::testing::Test {
protected:
  void SetUp() override {
    // Both tools are external programs; without them the test is skipped rather than failed.
    if (!orvotest::haveProgram("python3") || !orvotest::haveProgram("plistutil"))
      GTEST_SKIP() << "python3 and plistutil (libplist-utils) are needed";
  }
  // Each test gets its own temporary folder.
  TempDir dir;
};

void expectPythonValues(plistDict &root) {
  // Quotes and angle brackets must survive escaping in every writer.
  EXPECT_EQ(root.GetString("name"), "Bob <Co> \"quoted\"");
  EXPECT_EQ(root.GetInteger("count"), 3);
  EXPECT_EQ(root.GetInteger("negative"), -5);
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this checks that integers stay
  // whole at 64 bits.
  EXPECT_EQ(root.GetInteger("big"), 9007199254740993);
  EXPECT_DOUBLE_EQ(root.GetReal("pi"), 3.25);
  EXPECT_DOUBLE_EQ(root.GetReal("tiny"), 1e-300);
  EXPECT_TRUE(root.GetBoolean("on", false));
  EXPECT_FALSE(root.GetBoolean("off", true));
  EXPECT_EQ(root.GetDate("when"), (plistDate{2024, 3, 7, 9, 5, 0}));
  // The expected 512 bytes: every byte value, twice.
  std::string blob;
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 256; ++i) blob += static_cast<char>(i);
  // The store keeps data as its base64 text.
  EXPECT_EQ(root.GetType("blob"), "data");
  std::string decoded;
  // GetData returns the base64 text; decoding it gives the raw bytes back.
  EXPECT_TRUE(orvo::plistcore::base64Decode(root.GetData("blob"), decoded));
  EXPECT_EQ(decoded, blob);
  plistDict *list = root.findChild("list");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 5);
  EXPECT_EQ(list->index(2)->GetString("k"), "v");
  EXPECT_EQ(list->index(3)->count(), 0);
  // In [1, [2, [3]]], member 1 is [2, [3]], its member 1 is [3], and that array's member "0" is 3.
  EXPECT_EQ(list->index(4)->index(1)->index(1)->GetInteger("0"), 3);
  EXPECT_EQ(root.findChild("empty")->count(), 0);
  // A stored empty string wins over the default.
  EXPECT_EQ(root.GetString("emptystring", "x"), "");
  EXPECT_EQ(root.findChild("nested")->findChild("deep")->GetString("y"), "z");
  EXPECT_EQ(root.GetString("unicode"), "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac");
}

TEST_F(Interop, PlistlibAndLibplistXmlReadIntoTheSameTree) {
  std::string out;
  // Python writes the values as XML and as binary, and plistutil then turns the binary into a
  // second XML, so the two XML files come from different writers.
  ASSERT_TRUE(python(std::string(kPythonValues) +
                         "import plistlib, sys\n"
                         "open(sys.argv[1], 'wb').write(plistlib.dumps(values))\n"
                         "open(sys.argv[2], 'wb').write(plistlib.dumps(values, fmt=plistlib.FMT_BINARY))\n",
                     {(dir / "py.plist").string(), (dir / "py.bin").string()}, out));
  ASSERT_EQ(run({"plistutil", "-i", (dir / "py.bin").string(), "-o", (dir / "lib.plist").string(), "-f", "xml"}, out),
            0);
  plist fromPython(dir / "py.plist");
  plist fromLibplist(dir / "lib.plist");
  ASSERT_FALSE(fromPython.error) << fromPython.errorMessage;
  ASSERT_FALSE(fromLibplist.error) << fromLibplist.errorMessage;
  // Reading an XML file leaves isBinary unset.
  EXPECT_FALSE(fromPython.isBinary);
  expectSameTree(*fromPython.root, *fromLibplist.root, ":root");
  expectPythonValues(*fromPython.root);
  expectPythonValues(*fromLibplist.root);
}

// Writes a document with every type through the store's API.
void fillDocument(plistDict &root) {
  root.SetString("name", "Bob <Co> \"quoted\"");
  root.SetInteger("count", 3);
  root.SetInteger("negative", -5);
  // Passed as int64 so the value never goes through a double.
  root.SetInteger("big", std::int64_t{9007199254740993});
  root.SetReal("half", 0.5);
  root.SetBoolean("on", true);
  root.SetBoolean("off", false);
  root.SetDate("when", plistDate{2024, 3, 7, 9, 5, 0});
  root.SetData("blob", "AAECAw==");
  root.SetString("unicode", "caf\xc3\xa9");
  root.SetString("emptystring", "");
  root.AddArray("list");
  // AddArray creates the entry, and child() fetches it so it can be filled.
  plistDict *list = root.child("list");
  list->AppendString("a");
  list->AppendInteger(-2);
  list->AppendDouble(0.1);
  list->AppendBoolean(true);
  list->AppendDict();
  // The new dictionary is member 4 of the list, reached with index.
  list->index(4)->SetString("k", "v");
  list->AppendArray();
  list->AppendDate(plistDate{2001, 1, 1, 0, 0, 0});
  root.AddChild("empty");
  root.AddChild("nested");
  root.child("nested")->AddChild("deep");
  // Stored as text, which is why the expected value is the string '1'.
  root.child("nested")->child("deep")->SetString("x", "1");
}

const char *kExpectedFromStore = R"PY(
import datetime
expected = {
    'name': 'Bob <Co> "quoted"', 'count': 3, 'negative': -5, 'big': 9007199254740993,
    'half': 0.5, 'on': True, 'off': False, 'when': datetime.datetime(2024, 3, 7, 9, 5, 0),
    'blob': b'\x00\x01\x02\x03', 'unicode': 'caf\u00e9', 'emptystring': '',
    'list': ['a', -2, 0.1, True, {'k': 'v'}, [], datetime.datetime(2001, 1, 1, 0, 0, 0)],
    'empty': {}, 'nested': {'deep': {'x': '1'}},
}
def check(got, what):
    if got != expected:
        for k in expected:
            if got.get(k) != expected[k]:
                print(what, 'differs at', k, repr(got.get(k)), repr(expected[k]))
        raise SystemExit(1)
)PY";

TEST_F(Interop, WhatTheStoreWritesReadsInPlistlibAndLibplist) {
  {
    // The scope ends the document after saving, before the outside tools read the file.
    plist doc(dir / "ours.plist");
    fillDocument(*doc.root);
    doc.Save();
    ASSERT_FALSE(doc.error) << doc.errorMessage;
  }
  std::string out;
  // libplist must read the XML the store wrote and write it out both as binary and as XML;
  // plistlib must then see the expected values in all three.
  ASSERT_EQ(
      run({"plistutil", "-i", (dir / "ours.plist").string(), "-o", (dir / "ours-lib.bin").string(), "-f", "bin"}, out),
      0);
  ASSERT_EQ(
      run({"plistutil", "-i", (dir / "ours.plist").string(), "-o", (dir / "ours-lib.xml").string(), "-f", "xml"}, out),
      0);
  EXPECT_TRUE(
      python(std::string(kExpectedFromStore) + "import plistlib, sys\n"
                                               "check(plistlib.load(open(sys.argv[1], 'rb')), 'plistlib')\n"
                                               "check(plistlib.load(open(sys.argv[2], 'rb')), 'libplist binary')\n"
                                               "check(plistlib.load(open(sys.argv[3], 'rb')), 'libplist xml')\n",
             {(dir / "ours.plist").string(), (dir / "ours-lib.bin").string(), (dir / "ours-lib.xml").string()}, out))
      << out;
}

std::string makeBinary(const fs::path &file, const std::string &how) {
  std::string out;
  const std::string script = std::string(kPythonValues) +
                             "import plistlib, sys\n"
                             "open(sys.argv[1], 'wb').write(plistlib.dumps(values, fmt=plistlib.FMT_BINARY))\n";
  // "plistlib" writes the binary file directly. Any other name has Python write XML beside it and
  // plistutil convert that to binary, so binary lists from both writers get read.
  if (how == "plistlib") {
    python(script, {file.string()}, out);
  } else {
    python(std::string(kPythonValues) +
               "import plistlib, sys\n"
               "open(sys.argv[1], 'wb').write(plistlib.dumps(values))\n",
           {file.string() + ".xml"}, out);
    // Statuses are not checked here; the caller checks the binary header of what comes back.
    run({"plistutil", "-i", file.string() + ".xml", "-o", file.string(), "-f", "bin"}, out);
    fs::remove(file.string() + ".xml");
  }
  return readFile(file);
}

// Takes the tool check and folder from Interop, with the writer's name as parameter.
class BinaryRoundTrip : public Interop, public ::testing::WithParamInterface<const char *> {};

TEST_P(BinaryRoundTrip, ReadsEditsAndWritesBackABinaryList) {
  const fs::path file = dir / "Settings.plist";
  ASSERT_EQ(makeBinary(file, GetParam()).compare(0, 8, "bplist00"), 0);
  {
    plist doc(file);
    ASSERT_FALSE(doc.error) << doc.errorMessage;
    EXPECT_TRUE(doc.isBinary);
    EXPECT_EQ(doc.org, file);
    // Opening a binary list converts it into an XML copy beside it, named with " temp".
    EXPECT_EQ(doc.savePath, dir / "Settings.plist temp");
    EXPECT_TRUE(fs::exists(dir / "Settings.plist temp"));
    EXPECT_EQ(doc.headers, plist::StandardHeaders());
    expectPythonValues(*doc.root);
    doc.root->SetString("name", "Changed");
    doc.root->child("nested")->SetInteger("added", 7);
    doc.Save();
    EXPECT_FALSE(doc.error) << doc.errorMessage;
    EXPECT_TRUE(fs::exists(dir / "Settings.plist temp"));  // Save () keeps the copy
  }
  // After the document is gone, the original holds the edits in binary form.
  EXPECT_EQ(readFile(file).compare(0, 8, "bplist00"), 0);
  std::string out;
  // The original values with the two edits applied; any key that differs is printed and the script
  // fails.
  const std::string check = std::string(kPythonValues) +
                            "import plistlib, sys\n"
                            "values['name'] = 'Changed'\n"
                            "values['nested']['added'] = 7\n"
                            "got = plistlib.load(open(sys.argv[1], 'rb'))\n"
                            "if got != values:\n"
                            "    print([k for k in values if got.get(k) != values[k]])\n"
                            "    raise SystemExit(1)\n";
  EXPECT_TRUE(python(check, {file.string()}, out)) << out;
  ASSERT_EQ(run({"plistutil", "-i", file.string(), "-o", (dir / "back.xml").string(), "-f", "xml"}, out), 0);
  // The edited binary must also read through libplist, checked via its XML output.
  EXPECT_TRUE(python(check, {(dir / "back.xml").string()}, out)) << out;

  // Read again: the same tree, and Save (true) removes the copy.
  plist again(file);
  EXPECT_TRUE(again.isBinary);
  EXPECT_EQ(again.root->GetString("name"), "Changed");
  // Save(true) writes back and removes the copy.
  again.Save(true);
  EXPECT_FALSE(fs::exists(dir / "Settings.plist temp"));
  EXPECT_EQ(readFile(file).compare(0, 8, "bplist00"), 0);
}

// Runs the round trip once for each binary writer.
INSTANTIATE_TEST_SUITE_P(Interop, BinaryRoundTrip, ::testing::Values("plistlib", "plistutil"),
                         [](const auto &test) { return std::string(test.param); });

TEST(BinaryFixture, CommittedFileFromPlistutilReads) {
  TempDir dir;
  // Copied under another name, so only the content matters to the read.
  fs::copy_file(fs::path(ORVO_TEST_DATA) / "settings.bplist", dir / "org.orvo.Orvo.plist");
  plist doc(dir / "org.orvo.Orvo.plist");
  ASSERT_FALSE(doc.error) << doc.errorMessage;
  EXPECT_TRUE(doc.isBinary);
  // The defaults passed differ from the stored values, so these prove the file was read.
  EXPECT_EQ(doc.root->GetString("comp", "5"), "7");
  EXPECT_EQ(doc.root->GetString("headerlevel", "0"), "2");
  EXPECT_TRUE(doc.root->GetBoolean("details", false));
  plistDict *recents = doc.root->findChild("recents");
  ASSERT_NE(recents, nullptr);
  EXPECT_EQ(recents->GetString("1"), "/home/user/b.lzh");
}

}  // namespace
