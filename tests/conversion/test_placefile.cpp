// Putting a finished file in its place, and what a ZIP declares before it is
// unpacked: numbered names, Replace and Keep Both, the free room asked while
// unpacking, and the sizes read from the central directory.
#include "conversion/placefile.h"
#include "conversion/zipfolder.h"
#include "ziptestutil.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace ziptest;
namespace oc = orvo::conversion;

namespace {

struct PlaceCase {
  std::string label;
  std::vector<std::string> existing;  // files there before, each holding "old"
  oc::Placement placement;
  std::string placed;  // where the new file goes; "" when refused
};

class PlaceFile : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceFile, GoesWhereTheAnswerSaysAndNeverOverAnotherFile) {
  const PlaceCase &c = GetParam();
  TempDir dir;
  for (const std::string &name : c.existing) {
    // A trailing slash marks a folder: the case puts a directory where a file could go, cutting
    // off the slash before creating it.
    if (name.back() == '/') fs::create_directory(dir.path() / name.substr(0, name.size() - 1));
    else writeFile(dir.path() / name, "old");
  }
  // The finished file starts as a hidden partial beside the target and holds "new", so it can be
  // told apart from the "old" files.
  const fs::path partial = dir.path() / ".Data.zip.part-1";
  writeFile(partial, "new");
  const oc::PlaceResult r = oc::placeFile(partial, dir.path() / "Data.zip", c.placement);
  // An empty expected name means placeFile must refuse. The error must name the target, and the
  // partial must stay as it was.
  if (c.placed.empty()) {
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("Data.zip"), std::string::npos) << r.error;
    EXPECT_EQ(readFile(partial), "new");  // left for the caller to remove
    return;
  }
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.placed, dir.path() / c.placed);
  EXPECT_EQ(readFile(dir.path() / c.placed), "new");
  EXPECT_FALSE(fs::exists(partial));
  // Every other existing file, folders aside, must still hold "old": placing never writes over a
  // file it was not asked to replace.
  for (const std::string &name : c.existing) {
    if (name != c.placed && name.back() != '/') {
      EXPECT_EQ(readFile(dir.path() / name), "old") << name;
    }
  }
}

// Keep Both takes the first free number from 2, so with Data.zip and Data (2).zip taken it lands
// on Data (3).zip. A folder named Data.zip counts as taken for Keep Both but makes Replace refuse.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceFile,
    ::testing::Values(PlaceCase{"KeepBothFree", {}, oc::Placement::KeepBoth, "Data.zip"},
                      PlaceCase{"KeepBothTaken", {"Data.zip"}, oc::Placement::KeepBoth, "Data (2).zip"},
                      PlaceCase{
                          "KeepBothTwoTaken", {"Data.zip", "Data (2).zip"}, oc::Placement::KeepBoth, "Data (3).zip"},
                      PlaceCase{"KeepBothPastAFolder", {"Data.zip/"}, oc::Placement::KeepBoth, "Data (2).zip"},
                      PlaceCase{"ReplaceFile", {"Data.zip", "Data (2).zip"}, oc::Placement::Replace, "Data.zip"},
                      PlaceCase{"ReplaceRefusesAFolder", {"Data.zip/"}, oc::Placement::Replace, ""}),
    [](const auto &test) { return test.param.label; });

// The number goes before the last extension only, and a name whose only dot leads it, like
// .hidden, counts as having no extension.
TEST(NumberedName, NumberGoesBeforeTheExtension) {
  EXPECT_EQ(oc::numberedName("/a/Data.zip", 2), fs::path("/a/Data (2).zip"));
  EXPECT_EQ(oc::numberedName("/a/my.notes.lha", 12), fs::path("/a/my.notes (12).lha"));
  EXPECT_EQ(oc::numberedName("/a/README", 3), fs::path("/a/README (3)"));
  EXPECT_EQ(oc::numberedName("/a/.hidden", 2), fs::path("/a/.hidden (2)"));
}

// A ZIP of three files of 3 MiB each.
fs::path threeFileZip(const TempDir &dir) {
  const fs::path src = dir.path() / "src";
  writeTree(src, {{"a.bin", Kind::File, pseudoRandomBytes(3 << 20, 1)},
                  {"b.bin", Kind::File, pseudoRandomBytes(3 << 20, 2)},
                  {"sub", Kind::Dir, {}},
                  {"sub/c.bin", Kind::File, pseudoRandomBytes(3 << 20, 3)}});
  const fs::path zip = dir.path() / "three.zip";
  // EXPECT rather than ASSERT, because googletest's ASSERT macros only work in functions returning
  // void.
  EXPECT_TRUE(oc::zipFolder(src, zip).ok());
  return zip;
}

TEST(DeclaredUnpackedSize, SumsWholeBlocksOfEveryEntry) {
  TempDir dir;
  const fs::path zip = threeFileZip(dir);
  // 4096 is the block size each entry is rounded up to.
  const oc::DeclaredSize d = oc::declaredUnpackedSize(zip, 4096);
  ASSERT_TRUE(d.error.empty()) << d.error;
  EXPECT_EQ(d.entries, 4u);
  // Each file is 3 MiB = 3,145,728 bytes, already a multiple of 4096, so the three give 9,437,184;
  // the folder adds one block, 9,441,280 in all.
  EXPECT_EQ(d.bytes, 3u * (3u << 20) + 4096u);  // the folder takes one block

  // A file that is not a ZIP is reported through the error text, not thrown.
  writeFile(dir.path() / "text.zip", "not a zip");
  EXPECT_NE(oc::declaredUnpackedSize(dir.path() / "text.zip", 4096).error.find("not a readable ZIP"),
            std::string::npos);
}

// The free room falls below the reserve after the first few MiB: the
// unpacking stops in the middle and says the disk is full.
TEST(UnzipFile, StopsWhenTheDiskRunsOutOfRoom) {
  TempDir dir;
  const fs::path zip = threeFileZip(dir);
  std::atomic<int> asked{0};
  oc::UnzipOptions options;
  // The first two queries of free room report 1 TiB and every later one 100 bytes, below the
  // reserve of 1000, so unpacking starts and must then stop.
  options.freeBytes = [&] { return asked++ < 2 ? std::uint64_t(1) << 40 : std::uint64_t(100); };
  options.reserve = 1000;
  const oc::ZipResult r = oc::unzipFile(zip, dir.path() / "out", options);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.diskFull);
  EXPECT_NE(r.error.find("is full"), std::string::npos) << r.error;
  // The third file must not be there once the room has run out.
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "sub" / "c.bin"));
}

TEST(UnzipFile, StopsWhenTheStopFlagIsRaised) {
  TempDir dir;
  const fs::path zip = threeFileZip(dir);
  // The flag is raised before the call, so unpacking must stop before even the first file is
  // written.
  std::atomic<bool> stop{true};
  oc::UnzipOptions options;
  options.stop = &stop;
  const oc::ZipResult r = oc::unzipFile(zip, dir.path() / "out", options);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "a.bin"));
}

TEST(ZipFolder, StopFlagLeavesNoZipAndNoTemporaryFile) {
  TempDir dir;
  writeTree(dir.path() / "src", {{"a.bin", Kind::File, pseudoRandomBytes(1 << 20, 1)}});
  std::atomic<bool> stop{true};
  oc::ZipOptions options;
  options.stop = &stop;
  const oc::ZipResult r = oc::zipFolder(dir.path() / "src", dir.path() / "a.zip", options);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.stopped);
  // A stopped run reports no written file.
  EXPECT_TRUE(r.written.empty());
  EXPECT_FALSE(fs::exists(dir.path() / "a.zip"));
  // No hidden .part- file may be left behind in the folder.
  EXPECT_TRUE(namesContaining(dir.path(), ".part-").empty());
}

}  // namespace
