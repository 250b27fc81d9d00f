// Files: the converted copy of a binary list, clean-up, hiding, save
// failures, the original kept when there is nothing to put in its place,
// safe names in shared folders, and hostile binary lists.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>

#include "plist/binaryconvert.h"
#include "plist/fileops.h"
#include "plist/plistdocument.h"
#include "plisttestsupport.h"

namespace fs = std::filesystem;
using orvotest::readFile;
using orvotest::TempDir;
using orvotest::writeFile;

namespace {

// Reads the committed binary fixture fresh on each call, so every test writes its own copy into a
// temporary folder.
std::string fixture() { return readFile(fs::path(ORVO_TEST_DATA) / "settings.bplist"); }

// A binary list built by hand: objects with 1-byte references and offsets.
std::string binaryList(const std::vector<std::string> &objects, unsigned top) {
  // Lays out a binary property list: the header, the objects in the order given, the offset table,
  // then a 32-byte trailer. An object's index is its position in the vector, and the one-byte
  // references inside objects point at those indices.
  std::string out = "bplist00";
  std::vector<unsigned> offsets;
  for (const auto &o : objects) {
    offsets.push_back(static_cast<unsigned>(out.size()));
    out += o;
  }
  const unsigned table = static_cast<unsigned>(out.size());
  // Every offset is below the table start, so two bytes suffice once the table starts past 255. In
  // TooDeep, 150 two-byte arrays, "Qx" and a three-byte dictionary put the table at 8 + 300 + 2 +
  // 3 = 313, giving width 2. In SharedObjectsExplode it sits at 8 + 180 + 5 = 193, giving width 1.
  const unsigned offsetSize = table > 255 ? 2 : 1;
  for (unsigned off : offsets) {
    if (offsetSize == 2) out += static_cast<char>(off >> 8);
    out += static_cast<char>(off & 0xFF);
  }
  // Trailer bytes 6 and 7 hold the offset width and the reference width. Only the low byte of the
  // object count, top object and table offset is set, so callers must keep fewer than 256 objects
  // and a table below 65536.
  std::string trailer(32, '\0');
  trailer[6] = static_cast<char>(offsetSize);
  trailer[7] = 1;
  trailer[15] = static_cast<char>(objects.size());
  trailer[23] = static_cast<char>(top);
  trailer[30] = static_cast<char>(table >> 8);
  trailer[31] = static_cast<char>(table & 0xFF);
  return out + trailer;
}

// Each int is narrowed to one char, so values above 127 become the matching raw byte.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

TEST(Files, BinaryCopySitsBesideTheFileAndCleanupRemovesIt) {
  TempDir dir;
  const fs::path file = dir / "Settings.plist";
  writeFile(file, fixture());
  plist doc(file);
  ASSERT_FALSE(doc.error) << doc.errorMessage;
  // The converted copy is named after the file with " temp" appended, in the same folder.
  EXPECT_EQ(doc.savePath, dir / "Settings.plist temp");
  const std::string copy = readFile(doc.savePath);
  EXPECT_EQ(copy.compare(0, 5, "<?xml"), 0);  // the converted, XML copy
  doc.Cleanup();
  EXPECT_FALSE(fs::exists(dir / "Settings.plist temp"));
  EXPECT_TRUE(fs::exists(file));
}

TEST(Files, CleanupOfAnXmlDocumentDoesNothing) {
  TempDir dir;
  plist doc(dir / "x.plist");
  doc.root->SetString("k", "v");
  doc.Save(true);
  EXPECT_TRUE(fs::exists(dir / "x.plist"));
  doc.Cleanup();
  EXPECT_TRUE(fs::exists(dir / "x.plist"));
}

TEST(Files, AnOldCopyThatIsALinkIsReplacedNotFollowed) {
  TempDir dir;
  writeFile(dir / "victim", "precious");
  writeFile(dir / "Settings.plist", fixture());
  // A link planted at the copy's name points at another file. Opening must put a fresh file there
  // instead of writing through the link, and saving must not touch the link target either.
  fs::create_symlink(dir / "victim", dir / "Settings.plist temp");
  plist doc(dir / "Settings.plist");
  ASSERT_FALSE(doc.error) << doc.errorMessage;
  EXPECT_EQ(readFile(dir / "victim"), "precious");
  EXPECT_FALSE(fs::is_symlink(dir / "Settings.plist temp"));
  doc.Save();
  EXPECT_EQ(readFile(dir / "victim"), "precious");
}

TEST(Files, InASharedFolderTheCopyGetsAnUnpredictableName) {
  TempDir dir;
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  // The folder was just made world-writable with the sticky bit (01777), which isSharedFolder
  // counts as shared; the plain temporary folder is not.
  ASSERT_TRUE(orvo::plistcore::isSharedFolder(shared));
  EXPECT_FALSE(orvo::plistcore::isSharedFolder(dir.path()));
  writeFile(shared / "Settings.plist", fixture());
  plist doc(shared / "Settings.plist");
  ASSERT_FALSE(doc.error) << doc.errorMessage;
  const std::string name = doc.savePath.filename().string();
  EXPECT_EQ(name.rfind("Settings.plist temp.", 0), 0u) << name;
  // The name is the predictable one plus a dot and six more characters, and the predictable name
  // itself is never created.
  EXPECT_EQ(name.size(), std::string("Settings.plist temp.").size() + 6);
  EXPECT_FALSE(fs::exists(shared / "Settings.plist temp"));
  struct stat st {};
  ASSERT_EQ(::stat(doc.savePath.c_str(), &st), 0);
  // Only the owner may read or write the copy.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  doc.root->SetString("comp", "5");
  doc.Save(true);
  // Save(true) converts the copy back into the original and removes the copy; reopening shows the
  // edit reached the binary file.
  EXPECT_FALSE(fs::exists(doc.savePath));
  plist again(shared / "Settings.plist");
  EXPECT_EQ(again.root->GetString("comp"), "5");
  again.Cleanup();
}

TEST(Files, SaveIntoAMissingFolderReportsAndWritesNothing) {
  TempDir dir;
  plist doc(dir / "no" / "such" / "x.plist");
  doc.root->SetString("k", "v");
  doc.Save();
  EXPECT_TRUE(doc.error);
  // The missing parent folders are not created on the way.
  EXPECT_EQ(doc.errorMessage, "Could not open file for saving");
  EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST(Files, BinaryOriginalStaysWhenThereIsNothingToPutInItsPlace) {
  TempDir dir;
  const fs::path file = dir / "Settings.plist";
  writeFile(file, fixture());
  plist doc(file);
  doc.Cleanup();
  // Cleanup removed the copy and its new path lies in a folder that does not exist, so Save has no
  // XML to convert and must report rather than replace the binary original.
  doc.savePath = dir / "gone" / "Settings.plist temp";  // creation will fail
  doc.root->SetString("comp", "6");
  doc.Save();
  EXPECT_TRUE(doc.error);
  EXPECT_EQ(doc.errorMessage, "Could not convert to binary");
  EXPECT_EQ(readFile(file), fixture());
}

TEST(Files, DamagedBinaryListIsNotAPlistFileAndIsNeverOverwritten) {
  TempDir dir;
  const fs::path file = dir / "Broken.plist";
  // Starts with the binary header but holds no valid structure, so it is flagged binary yet
  // unreadable.
  const std::string damaged = "bplist00\x01\x02\nnot really\n<dict>?\n" + std::string(40, '\xff');
  writeFile(file, damaged);
  plist doc(file);
  EXPECT_TRUE(doc.error);
  EXPECT_EQ(doc.errorMessage, "Not a plist file");
  EXPECT_TRUE(doc.isBinary);
  doc.root->SetString("k", "v");
  doc.Save(true);
  // Saving a document that failed to load writes neither the original nor a copy.
  EXPECT_EQ(readFile(file), damaged);
  EXPECT_FALSE(fs::exists(dir / "Broken.plist temp"));
}

TEST(Files, BinaryDefaultFileIsReadAndLeftAlone) {
  TempDir dir;
  writeFile(dir / "default.plist", fixture());
  // The second path is a default that is read because the first does not exist. org and savePath
  // follow the first path, and the default file is only read.
  plist doc(dir / "prefs.plist", dir / "default.plist");
  ASSERT_FALSE(doc.error) << doc.errorMessage;
  EXPECT_TRUE(doc.isBinary);
  EXPECT_EQ(doc.org, dir / "prefs.plist");
  EXPECT_EQ(doc.savePath, dir / "prefs.plist temp");
  EXPECT_EQ(doc.root->GetString("comp"), "7");
  doc.root->SetString("comp", "6");
  doc.Save(true);
  EXPECT_FALSE(doc.error) << doc.errorMessage;
  EXPECT_EQ(readFile(dir / "default.plist"), fixture());
  // The saved prefs file is binary, like the default it came from.
  EXPECT_EQ(readFile(dir / "prefs.plist").compare(0, 8, "bplist00"), 0);
  plist again(dir / "prefs.plist");
  EXPECT_EQ(again.root->GetString("comp"), "6");
  again.Cleanup();
}

TEST(Files, BinaryListWithAnArrayAtItsRootIsNotAPlistFile) {
  // ["x"]: well formed, but the store's documents hold a dictionary.
  const std::string data = binaryList({bytes({0xA1, 0x01}), "Qx"}, 0);
  // The structure check passes, so the refusal comes from the root not being a dictionary.
  ASSERT_TRUE(orvo::plistcore::binaryStructureIsSafe(data));
  TempDir dir;
  writeFile(dir / "a.plist", data);
  plist doc(dir / "a.plist");
  EXPECT_EQ(doc.errorMessage, "Not a plist file");
  doc.Save(true);
  // As with the damaged file, nothing is written over it.
  EXPECT_EQ(readFile(dir / "a.plist"), data);
}

struct HostileCase {
  const char *name;
  std::string data;
};

class HostileBinary : public ::testing::TestWithParam<HostileCase> {};

// Each case must fail the structure check. The constructor must then give up within five seconds
// with an error and an empty root, so a cycle or an expansion is never walked.
TEST_P(HostileBinary, IsRefusedQuickly) {
  ASSERT_FALSE(orvo::plistcore::binaryStructureIsSafe(GetParam().data));
  TempDir dir;
  writeFile(dir / "h.plist", GetParam().data);
  const auto start = std::chrono::steady_clock::now();
  plist doc(dir / "h.plist");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(doc.error);
  EXPECT_EQ(doc.root->count(), 0);
}

std::vector<HostileCase> hostileCases() {
  std::vector<HostileCase> cases;
  // A dictionary that holds itself.
  cases.push_back({"Cycle", binaryList({bytes({0xD1, 0x01, 0x00}), "Qk"}, 0)});
  // Arrays that each hold the next twice: 2^60 entries once expanded.
  {
    std::vector<std::string> objs;
    const int n = 60;
    // Object i refers to object i+1 twice, so each level doubles the expanded size: 60 levels give
    // 2^60 leaves from 62 stored objects.
    for (int i = 0; i < n; ++i) objs.push_back(bytes({0xA2, i + 1, i + 1}));
    objs.push_back("Qx");                 // object n: "x"
    objs.push_back(bytes({0xD1, n, 0}));  // object n+1: {x: object 0}
    cases.push_back({"SharedObjectsExplode", binaryList(objs, n + 1)});
  }
  // Nesting deeper than the limit.
  {
    std::vector<std::string> objs;
    const int n = 150;
    // Each array holds only the next one, a chain 150 deep below the top dictionary.
    for (int i = 0; i < n; ++i) objs.push_back(bytes({0xA1, i + 1}));
    objs.push_back("Qx");
    objs.push_back(bytes({0xD1, n, 0}));
    cases.push_back({"TooDeep", binaryList(objs, n + 1)});
  }
  // A reference past the last object, and a count past the end of the file.
  cases.push_back({"BadReference", binaryList({bytes({0xD1, 0x07, 0x01}), "Qk"}, 0)});
  cases.push_back({"CountPastEnd", binaryList({bytes({0xDF, 0x10, 0x7F, 0x01}), "Qk"}, 0)});
  // Trailer sizes that are no valid widths, and an offset table past the end.
  {
    std::string bad = binaryList({bytes({0xD0})}, 0);
    // Counting back from the end, this is trailer byte 6, the offset width, set to 3.
    bad[bad.size() - 26] = 3;
    cases.push_back({"BadOffsetWidth", bad});
    std::string far = binaryList({bytes({0xD0})}, 0);
    // The last trailer byte is the low byte of the table offset; 0xF0 puts the table at 240, far
    // past this short file.
    far[far.size() - 1] = static_cast<char>(0xF0);
    cases.push_back({"TablePastEnd", far});
  }
  // The header and one object byte, with no offset table or trailer at all.
  cases.push_back({"Truncated", std::string("bplist00\xD0", 9)});
  // Strings holding NUL, as a value and as a key, in UTF-16 and ASCII (the
  // library aborts on the UTF-16 ones), and a string running past the objects.
  const std::string utf16Nul = bytes({0x63, 0x00, 0x61, 0x00, 0x00, 0x00, 0x62});
  cases.push_back({"Utf16ValueHoldingNul", binaryList({bytes({0xD1, 0x01, 0x02}), "Qk", utf16Nul}, 0)});
  cases.push_back({"Utf16KeyHoldingNul", binaryList({bytes({0xD1, 0x01, 0x02}), utf16Nul, "Qx"}, 0)});
  cases.push_back({"AsciiValueHoldingNul", binaryList({bytes({0xD1, 0x01, 0x02}), "Qk", std::string("Sa\0b", 4)}, 0)});
  cases.push_back({"StringPastObjects", binaryList({bytes({0xD1, 0x01, 0x02}), "Qk", bytes({0x5E, 0x61, 0x62})}, 0)});
  return cases;
}

// Each instance is named after its case, so a failure shows which hostile file it was.
INSTANTIATE_TEST_SUITE_P(Files, HostileBinary, ::testing::ValuesIn(hostileCases()),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(Files, HandBuiltBinaryListWithinTheBoundsReads) {
  // {k: [x, x, x]} with one shared string: three entries once expanded.
  const std::string data = binaryList({bytes({0xD1, 0x01, 0x02}), "Qk", bytes({0xA3, 0x03, 0x03, 0x03}), "Qx"}, 0);
  // Object 3 is referenced three times; sharing is accepted when the expanded tree stays small.
  ASSERT_TRUE(orvo::plistcore::binaryStructureIsSafe(data));
  TempDir dir;
  writeFile(dir / "ok.plist", data);
  plist doc(dir / "ok.plist");
  ASSERT_FALSE(doc.error) << doc.errorMessage;
  plistDict *k = doc.root->findChild("k");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->count(), 3);
  // Array members are read by their index written as a key.
  EXPECT_EQ(k->GetString("2"), "x");
}

TEST(Files, SaveKeepsThePermissionsAndWritesThroughALink) {
  TempDir dir;
  writeFile(dir / "real.plist", "<plist version=\"1.0\">\n<dict>\n</dict>\n</plist>\n");
  ::chmod((dir / "real.plist").c_str(), 0600);
  fs::create_symlink(dir / "real.plist", dir / "link.plist");
  // The document is opened through the link.
  plist doc(dir / "link.plist");
  doc.root->SetString("k", "v");
  doc.Save();
  ASSERT_FALSE(doc.error) << doc.errorMessage;
  EXPECT_TRUE(fs::is_symlink(dir / "link.plist"));
  EXPECT_NE(readFile(dir / "real.plist").find("<string>v</string>"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "real.plist").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No stray temporary files are left beside it.
  int entries = 0;
  // Only the target and the link remain, so no temporary file from the save is left behind.
  for (const auto &e : fs::directory_iterator(dir.path())) (void)e, ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(Files, SaveAsInvisibleWritesSavePathAndHidesIt) {
  TempDir dir;
  plist doc(dir / "prefs.plist");
  doc.root->SetString("k", "v");
  // The path passed is not written. The document's own path is written instead, and its name is
  // recorded in the folder's .hidden list.
  doc.SaveAsInvisible(dir / "ignored.plist");
  EXPECT_FALSE(doc.error) << doc.errorMessage;
  EXPECT_FALSE(fs::exists(dir / "ignored.plist"));
  EXPECT_TRUE(fs::exists(dir / "prefs.plist"));
  EXPECT_TRUE(orvo::plistcore::isHiddenFile(dir / "prefs.plist"));
  EXPECT_FALSE(orvo::plistcore::isHiddenFile(dir / "other.plist"));
  doc.SaveAsInvisible(dir / "ignored.plist");  // listed once only
  // The second call does not add the name again.
  EXPECT_EQ(readFile(dir / ".hidden"), "prefs.plist\n");
}

TEST(Files, SaveAsInvisibleOfABinaryDocumentHidesTheOriginalToo) {
  TempDir dir;
  writeFile(dir / "Settings.plist", fixture());
  plist doc(dir / "Settings.plist");
  // For a binary document the original's name is hidden, the temporary copy is gone afterwards,
  // and the file stays binary.
  doc.SaveAsInvisible(dir / "x", true);
  EXPECT_FALSE(doc.error) << doc.errorMessage;
  EXPECT_TRUE(orvo::plistcore::isHiddenFile(dir / "Settings.plist"));
  EXPECT_FALSE(fs::exists(dir / "Settings.plist temp"));
  EXPECT_EQ(readFile(dir / "Settings.plist").compare(0, 8, "bplist00"), 0);
}

TEST(Files, Base64BothWays) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Lengths 0 to 4, 255 and 256 cover every remainder modulo 3, and so every padding form, with
  // every byte value included.
  for (std::size_t len : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
    std::string decoded;
    ASSERT_TRUE(orvo::plistcore::base64Decode(orvo::plistcore::base64Encode(all.substr(0, len)), decoded));
    EXPECT_EQ(decoded, all.substr(0, len));
  }
  std::string out;
  // Line breaks and tabs inside the text are skipped while decoding.
  EXPECT_TRUE(orvo::plistcore::base64Decode("AAEC\n\tAw==", out));
  EXPECT_EQ(out, std::string("\0\1\2\3", 4));
  EXPECT_FALSE(orvo::plistcore::base64Decode("not base64!", out));
  EXPECT_EQ(orvo::plistcore::base64Encode("hello"), "aGVsbG8=");
}

}  // namespace
