// Behaviour of the lha64 command line: the command shapes the application
// runs, dash-less forms, replacing, deleting, name matching, overwrite rules
// and error reporting.
#include "lha64_test_util.h"

#include <gtest/gtest.h>

using namespace lha64test;

namespace {

// Each test gets a fresh temporary folder: the source tree sits under src, and the archive path
// a.lzh sits beside src rather than inside it, so adding from src never picks up the archive.
struct Fixture : ::testing::Test {
  TempDir dir;
  std::string src() const { return (dir / "src").string(); }
  std::string arc() const { return (dir / "a.lzh").string(); }
  // Four files are written: a repetitive line, a file one folder down, 5000 bytes two folders down
  // (so adding "dir" must recurse twice), and a last name that sorts after the others.
  void SetUp() override {
    writeFile(dir / "src/a.txt", "alpha alpha alpha alpha\n");
    writeFile(dir / "src/dir/b.txt", "bravo\n");
    writeFile(dir / "src/dir/sub/c.txt", std::string(5000, 'c'));
    writeFile(dir / "src/z.txt", "zulu\n");
  }
  // This uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from void
  // functions. On a failed listing the test still goes on with whatever names were parsed from
  // records of kind "entry".
  std::vector<std::string> names() {
    JsonRun r = listJson(src(), arc());
    EXPECT_EQ(r.proc.status, 0) << r.proc.err;
    EXPECT_EQ(r.parseError, "") << r.proc.out;
    return r.names("entry");
  }
};

TEST_F(Fixture, AddCreatesTheArchiveWithFoldersAndEverythingBelow) {
  // Here -o5 picks the method and -2 the header level. Naming the folder "dir" stores each folder
  // as its own entry with a trailing slash, followed by everything below it, in the order shown in
  // the expected list.
  Proc r = lha(src(), {"-a", "-o5", "-2", arc(), "a.txt", "dir"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "dir/", "dir/b.txt", "dir/sub/", "dir/sub/c.txt"}));
  // One flushed line per entry as it is stored.
  EXPECT_NE(r.out.find("Added dir/sub/c.txt"), std::string::npos) << r.out;
}

// The second add uses a different method (-o7) for the same name. The listing must keep the
// original position, so a.txt stays before z.txt instead of moving to the end.
TEST_F(Fixture, AddingAnEntryOfTheSameNameReplacesItInPlace) {
  ASSERT_EQ(lha(src(), {"-a", arc(), "a.txt", "z.txt"}).status, 0);
  writeFile(dir / "src/a.txt", "new content\n");
  ASSERT_EQ(lha(src(), {"-a", "-o7", arc(), "a.txt"}).status, 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "z.txt"}));
  // This runs from the parent folder, not src, so the content check proves it came from the
  // archive; -w= names the output folder.
  ASSERT_EQ(lha(dir.str(), {"-x", "-w=" + (dir / "out").string(), arc()}).status, 0);
  EXPECT_EQ(readFile(dir / "out/a.txt"), "new content\n");
}

// The shell expands * inside src. On the first run the archive does not exist yet. On the second
// run * also matches inside.lzh and any temporary archive, and both must be skipped.
TEST_F(Fixture, StarFormAddsEveryItemButNotTheArchiveItself) {
  // The archive lives in the folder being added: neither it nor the
  // temporary archive beside it may end up inside.
  Proc r = runIn(src(), {"sh", "-c", "'" + lha64() + "' -a -o7 -2 inside.lzh *"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = runIn(src(), {"sh", "-c", "'" + lha64() + "' -a -o7 -2 inside.lzh *"});  // again, archive now exists
  ASSERT_EQ(r.status, 0) << r.err;
  JsonRun l = listJson(src(), "inside.lzh");
  ASSERT_EQ(l.parseError, "");
  for (const std::string &n : l.names("entry")) EXPECT_EQ(n.find(".lzh"), std::string::npos) << n;
  // There are six entries: a.txt, dir/, dir/b.txt, dir/sub/, dir/sub/c.txt and z.txt.
  EXPECT_EQ(l.names("entry").size(), 6u);
  // Any name containing ".lha64-" left in src counts as a temporary archive that was not cleaned
  // up.
  for (const auto &e : fs::directory_iterator(src()))
    EXPECT_EQ(e.path().filename().string().find(".lha64-"), std::string::npos) << "stray temporary file";
}

// label names the test instance, name is the argument given to -d, and remaining is the exact
// listing expected afterwards.
struct DeleteCase {
  const char *label;
  const char *name;
  std::vector<std::string> remaining;
};

class DeleteTable : public Fixture, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTable, RemovesTheEntryAndEverythingBelowAFolder) {
  ASSERT_EQ(lha(src(), {"-a", arc(), "a.txt", "dir", "z.txt"}).status, 0);
  // Deleting runs from the parent folder, which shows that -d needs only the archive and none of
  // the source files.
  Proc r = lha(dir.str(), {"-d", arc(), GetParam().name});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(names(), GetParam().remaining);
}

// The instance names come from label, so labels use only letters, digits and underscores as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteTable,
    ::testing::Values(DeleteCase{"file", "a.txt", {"dir/", "dir/b.txt", "dir/sub/", "dir/sub/c.txt", "z.txt"}},
                      DeleteCase{"folder", "dir", {"a.txt", "z.txt"}},
                      DeleteCase{"folder_with_slash", "dir/", {"a.txt", "z.txt"}},
                      DeleteCase{"inner_folder", "dir/sub", {"a.txt", "dir/", "dir/b.txt", "z.txt"}},
                      DeleteCase{
                          "file_in_folder", "dir/b.txt", {"a.txt", "dir/", "dir/sub/", "dir/sub/c.txt", "z.txt"}}),
    [](const auto &test) { return std::string(test.param.label); });

// The archive bytes are compared whole after each failed delete, so even a rewrite with identical
// entries would fail the check.
TEST_F(Fixture, DeletingAMissingNameFailsAndLeavesTheArchiveAlone) {
  ASSERT_EQ(lha(src(), {"-a", arc(), "a.txt"}).status, 0);
  std::string before = readFile(arc());
  // "a.tx" is a prefix of a name but not a name: no wildcard, no prefix match.
  for (const char *n : {"nothing.txt", "a.tx", "A.TXT"}) {
    Proc r = lha(dir.str(), {"-d", arc(), n});
    EXPECT_NE(r.status, 0) << n;
    // rfind with position 0 matches only at the start, so the error must begin with the prefix.
    EXPECT_EQ(r.err.rfind("lha64: ", 0), 0u) << r.err;
    EXPECT_EQ(readFile(arc()), before);
  }
}

// Once its last entry is deleted, the archive must still be a readable file rather than being
// removed or left corrupt.
TEST_F(Fixture, DeletingTheLastEntryLeavesAnEmptyArchiveThatLists) {
  ASSERT_EQ(lha(src(), {"-a", arc(), "a.txt"}).status, 0);
  ASSERT_EQ(lha(dir.str(), {"-d", arc(), "a.txt"}).status, 0);
  JsonRun r = listJson(dir.str(), arc());
  ASSERT_EQ(r.proc.status, 0);
  EXPECT_EQ(r.parseError, "") << r.proc.out;
  // The JSON listing holds exactly one record, the greeting, and no entry records.
  EXPECT_EQ(r.records.size(), 1u) << "the greeting alone: " << r.proc.out;
  EXPECT_EQ(r.proc.err, "");
  EXPECT_NE(lha(dir.str(), {"-vv", arc()}).out.find("Total     0 files"), std::string::npos);
}

// An existing file is left alone by plain -x, while -xf replaces it.
TEST_F(Fixture, ExtractLeavesAnExistingFileWithAWarningAndXfOverwrites) {
  ASSERT_EQ(lha(src(), {"-a", arc(), "a.txt", "z.txt"}).status, 0);
  std::string out = (dir / "out").string();
  writeFile(dir / "out/a.txt", "mine");
  Proc r = lha(dir.str(), {"-x", "-w=" + out, arc(), "a.txt"});
  // The skip must show up in the combined output, yet the exit status stays 0.
  EXPECT_EQ(r.status, 0) << "a skipped file is a warning, not a failure";
  EXPECT_NE(r.all().find("Warning: skip to extract"), std::string::npos) << r.all();
  EXPECT_EQ(readFile(dir / "out/a.txt"), "mine");
  // Extracting everything still writes the other file.
  r = lha(dir.str(), {"-x", "-w=" + out, arc()});
  EXPECT_NE(r.all().find("Warning: skip to extract"), std::string::npos);
  EXPECT_EQ(readFile(dir / "out/z.txt"), "zulu\n");
  EXPECT_EQ(readFile(dir / "out/a.txt"), "mine");
  // Adding f to the command letter forces overwriting, and then no warning of any kind appears.
  r = lha(dir.str(), {"-xf", "-w=" + out, arc(), "a.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.all().find("Warning"), std::string::npos);
  EXPECT_EQ(readFile(dir / "out/a.txt"), "alpha alpha alpha alpha\n");
}

// With -i the folder part of the entry name is dropped, so c.txt lands directly in the output
// folder. The snapshot shows no dir or sub folders created.
TEST_F(Fixture, ExtractWithIWritesIntoTheFolderItself) {
  ASSERT_EQ(lha(src(), {"-a", arc(), "dir"}).status, 0);
  std::string out = (dir / "flat").string();
  Proc r = lha(dir.str(), {"-x", "-i", "-w=" + out, arc(), "dir/sub/c.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // In a snapshot, "f:" followed by content marks a file and "d" marks a folder.
  EXPECT_EQ(snapshot(out), (std::map<std::string, std::string>{{"c.txt", "f:" + std::string(5000, 'c')}}));
}

// A folder name with a trailing slash selects it and everything below it. Its parent folder dir is
// recreated, but dir/b.txt is not extracted.
TEST_F(Fixture, AFolderNameExtractsEverythingBelowIt) {
  ASSERT_EQ(lha(src(), {"-a", arc(), "a.txt", "dir"}).status, 0);
  std::string out = (dir / "out").string();
  ASSERT_EQ(lha(dir.str(), {"-x", "-w=" + out, arc(), "dir/sub/"}).status, 0);
  EXPECT_EQ(snapshot(out), (std::map<std::string, std::string>{
                               {"dir", "d"}, {"dir/sub", "d"}, {"dir/sub/c.txt", "f:" + std::string(5000, 'c')}}));
}

// The leading dash is optional. Letters after the command can carry options: "a2o7" means add with
// header level 2 and method -o7.
TEST_F(Fixture, DashlessFormsWork) {
  ASSERT_EQ(lha(src(), {"a", arc(), "a.txt", "dir"}).status, 0);
  ASSERT_EQ(lha(src(), {"a2o7", arc(), "z.txt"}).status, 0);
  Proc v = lha(dir.str(), {"vv", arc()});
  ASSERT_EQ(v.status, 0);
  JsonRun j = listJson(dir.str(), arc());
  ASSERT_EQ(j.parseError, "");
  ASSERT_FALSE(j.of("entry").empty());
  EXPECT_EQ(j.of("entry").back().get("name"), "z.txt");
  // z.txt is only five bytes, so the chosen -lh7- method loses to storing and the entry is kept as
  // -lh0-.
  EXPECT_EQ(j.of("entry").back().get("method"), "-lh0-") << "tiny file stored";
  EXPECT_EQ(lha(dir.str(), {"t", arc()}).status, 0);
  Proc l = lha(dir.str(), {"l", arc()});
  EXPECT_NE(l.out.find("dir/sub/c.txt"), std::string::npos);
  ASSERT_EQ(lha(dir.str(), {"d", arc(), "dir"}).status, 0);
  std::string out = (dir / "out").string();
  ASSERT_EQ(lha(dir.str(), {"x", "-w=" + out, arc()}).status, 0);
  // After deleting "dir", two entries remain: a.txt and z.txt.
  EXPECT_EQ(snapshot(out).size(), 2u);
  // Here "xfw=" packs extract, force and the output folder into one word. It runs over the files
  // just written, so f is needed to avoid skips.
  ASSERT_EQ(lha(dir.str(), {"xfw=" + out, arc()}).status, 0);
}

// Only arguments before the archive are parsed as options. After it, "-n.txt" is taken as a file
// name by -a, -x and -d alike.
TEST_F(Fixture, NamesAfterTheArchiveMayStartWithADash) {
  writeFile(dir / "src/-n.txt", "dash\n");
  ASSERT_EQ(lha(src(), {"-a", arc(), "-n.txt"}).status, 0);
  EXPECT_EQ(names(), std::vector<std::string>{"-n.txt"});
  std::string out = (dir / "out").string();
  ASSERT_EQ(lha(dir.str(), {"-x", "-w=" + out, arc(), "-n.txt"}).status, 0);
  EXPECT_EQ(readFile(dir / "out/-n.txt"), "dash\n");
  ASSERT_EQ(lha(dir.str(), {"-d", arc(), "-n.txt"}).status, 0);
}

// status is the exact exit code: 1 for a failure while working on real input, 2 for a malformed
// command line, as the table below uses them.
struct ErrorCase {
  const char *label;
  std::vector<std::string> args;  // "ARC" stands for an existing archive
  int status;
};

class ErrorTable : public Fixture, public ::testing::WithParamInterface<ErrorCase> {};

// An archive with a.txt is created first, so the "ARC" cases fail for their own reason and not
// because the archive is missing.
TEST_P(ErrorTable, ReportsOnStderrWithThePrefixAndFails) {
  ASSERT_EQ(lha(src(), {"-a", arc(), "a.txt"}).status, 0);
  std::vector<std::string> args = GetParam().args;
  for (std::string &a : args)
    if (a == "ARC") a = arc();
  Proc r = lha(dir.str(), args);
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  EXPECT_EQ(r.err.rfind("lha64: ", 0), 0u) << r.err;
  // Error text must go only to stderr; stdout holds no "lha64:" line.
  EXPECT_EQ(r.out.find("lha64:"), std::string::npos);
}

// Among the status-2 cases, "-O 12" shows that the level option takes its value as a separate
// argument and rejects 12 as out of range.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorTable,
                         ::testing::Values(ErrorCase{"list_missing_archive", {"-vv", "missing.lzh"}, 1},
                                           ErrorCase{"extract_missing_archive", {"-x", "missing.lzh"}, 1},
                                           ErrorCase{"extract_missing_name", {"-x", "ARC", "nothere"}, 1},
                                           ErrorCase{"test_missing_name", {"-t", "ARC", "nothere"}, 1},
                                           ErrorCase{"add_missing_file", {"-a", "ARC", "no-such-file"}, 1},
                                           ErrorCase{"add_without_names", {"-a", "ARC"}, 2},
                                           ErrorCase{"delete_without_names", {"-d", "ARC"}, 2},
                                           ErrorCase{"unknown_command", {"-k", "ARC"}, 2},
                                           ErrorCase{"unknown_method", {"-o9", "ARC"}, 2},
                                           ErrorCase{"list_without_archive", {"-vv"}, 2},
                                           ErrorCase{"no_arguments", {}, 2},
                                           ErrorCase{"level_out_of_range", {"-a", "-O", "12", "ARC", "a.txt"}, 2}),
                         [](const auto &test) { return std::string(test.param.label); });

// One good name and one missing name: the whole add fails with status 1 and nothing is stored.
// That includes z.txt, since the archive bytes stay unchanged.
TEST_F(Fixture, AFailedAddLeavesTheArchiveUntouchedAndNoTemporaryFile) {
  ASSERT_EQ(lha(src(), {"-a", arc(), "a.txt"}).status, 0);
  std::string before = readFile(arc());
  Proc r = lha(src(), {"-a", arc(), "z.txt", "missing.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.txt"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(arc()), before);
  // The parent folder is scanned because that is where the temporary archive would sit, beside
  // a.lzh.
  for (const auto &e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".lha64-"), std::string::npos);
}

// A linear congruential generator (multiply by 1103515245, add 12345, modulo 2^32) supplies 70000
// bytes from its top eight bits, data that should not shrink. Meanwhile 3000 lines cycling through
// 50 numbers compress well.
TEST_F(Fixture, IncompressibleDataIsStoredAndTextIsPacked) {
  std::string noise;
  std::uint32_t x = 12345;
  for (int i = 0; i < 70000; ++i) {
    x = x * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(x >> 24));
  }
  writeFile(dir / "src/noise.bin", noise);
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i % 50) + " of some text\n";
  writeFile(dir / "src/text.txt", text);
  for (const char *o : {"-o5", "-o6", "-o7"}) {
    // The archive is removed on each pass; otherwise the add would replace entries in the previous
    // method's archive.
    fs::remove(arc());
    ASSERT_EQ(lha(src(), {"-a", o, arc(), "noise.bin", "text.txt"}).status, 0);
    JsonRun j = listJson(dir.str(), arc());
    ASSERT_EQ(j.parseError, "");
    std::vector<JsonRecord> e = j.of("entry");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].get("method"), "-lh0-");
    // A stored entry's packed size equals its original size, all 70000 bytes.
    EXPECT_EQ(e[0].number("packed"), noise.size());
    // o[2] is the method digit: for "-o6" it is '6', giving "-lh6-".
    EXPECT_EQ(e[1].get("method"), std::string("-lh") + o[2] + "-");
    // The text must pack to under a quarter of its size; for example, the full text must shrink
    // well below a quarter of its length.
    EXPECT_LT(e[1].number("packed"), text.size() / 4);
    std::string out = (dir / ("out" + std::string(o))).string();
    ASSERT_EQ(lha(dir.str(), {"-x", "-w=" + out, arc()}).status, 0);
    EXPECT_EQ(readFile(out + "/noise.bin"), noise);
    EXPECT_EQ(readFile(out + "/text.txt"), text);
  }
}

// The text is 20000 numbers of the form i*7919 mod 1000, plus spaces. That leaves room between a
// fast search and a thorough one at -O9.
TEST_F(Fixture, CompressionLevelOptionPacksAtLeastAsTightAndRoundTrips) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += std::to_string(i * 7919 % 1000) + " ";
  writeFile(dir / "src/t.txt", text);
  ASSERT_EQ(lha(src(), {"-a", "-o7", (dir / "fast.lzh").string(), "t.txt"}).status, 0);
  ASSERT_EQ(lha(src(), {"-a", "-o7", "-O9", (dir / "tight.lzh").string(), "t.txt"}).status, 0);
  ASSERT_EQ(lha(src(), {"-a", "-o7", "--level=9", (dir / "tight2.lzh").string(), "t.txt"}).status, 0);
  EXPECT_LE(fs::file_size(dir / "tight.lzh"), fs::file_size(dir / "fast.lzh"));
  // -O9 and --level=9 must produce byte-identical archives, so the two spellings mean the same
  // setting.
  EXPECT_EQ(readFile(dir / "tight.lzh"), readFile(dir / "tight2.lzh"));
  EXPECT_EQ(lha(dir.str(), {"-t", (dir / "tight.lzh").string()}).status, 0);
}

// The setuid bit (04000) is set on the source, but only 0755 may come back on extract. The time is
// checked to the second at every header level 0, 1 and 2.
TEST_F(Fixture, TimesAndPermissionsAreRestoredWithoutSetuid) {
  fs::path f = dir / "src/mode.sh";
  writeFile(f, "#!/bin/sh\n");
  ASSERT_EQ(chmod(f.c_str(), 04755), 0);
  struct timespec ts[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), ts, 0), 0);
  ASSERT_EQ(chmod((dir / "src/dir").c_str(), 0750), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "src/dir").c_str(), ts, 0), 0);
  // Each header level gets its own fresh archive and output folder, such as "out-0".
  for (const char *level : {"-0", "-1", "-2"}) {
    fs::remove(arc());
    ASSERT_EQ(lha(src(), {"-a", level, arc(), "mode.sh", "dir"}).status, 0);
    std::string out = (dir / (std::string("out") + level)).string();
    ASSERT_EQ(lha(dir.str(), {"-x", "-w=" + out, arc()}).status, 0);
    struct stat st {};
    ASSERT_EQ(stat((out + "/mode.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << level;
    EXPECT_EQ(st.st_mtime, 1000000000) << level;
    ASSERT_EQ(stat((out + "/dir").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u) << level;
    EXPECT_EQ(st.st_mtime, 1000000000) << level;
  }
}

// Every file is built from one numeric text, i*2654435761 mod 100003, with a newline after every
// ninth number.
TEST_F(Fixture, TwoThreadsWriteTheSameArchiveAsOne) {
  std::string text;
  for (int i = 0; i < 400000; ++i) text += std::to_string(i * 2654435761u % 100003) + (i % 9 ? " " : "\n");
  std::string large;
  while (large.size() < (9u << 20)) large += text;  // over the in-memory limit: encoded on the main thread
  writeFile(dir / "src/large.txt", large);
  // There are 40 files of different lengths (3000 + 1000*i bytes), each starting 9973*i bytes into
  // the text.
  for (int i = 0; i < 40; ++i)
    writeFile(dir / ("src/many/f" + std::to_string(i)),
              text.substr(static_cast<std::size_t>(i) * 9973, 3000 + 1000 * static_cast<std::size_t>(i)));
  std::string one = (dir / "one.lzh").string(), two = (dir / "two.lzh").string();
  // The variable is inherited by the child process. It is unset before the first ASSERT, so an
  // early return cannot leak it into later tests.
  setenv("LHA64_THREADS", "1", 1);
  JsonRun r1 = lhaJson(src(), {"-a", "-o6", one, "a.txt", "many", "large.txt", "dir"});
  setenv("LHA64_THREADS", "2", 1);
  JsonRun r2 = lhaJson(src(), {"-a", "-o6", two, "a.txt", "many", "large.txt", "dir"});
  unsetenv("LHA64_THREADS");
  ASSERT_EQ(r1.proc.status, 0) << r1.proc.err;
  ASSERT_EQ(r2.proc.status, 0) << r2.proc.err;
  // The archives must match byte for byte whether one thread or two did the encoding.
  EXPECT_EQ(readFile(one), readFile(two));
  // The per-file results come out in archive order either way.
  ASSERT_EQ(r1.parseError, "");
  ASSERT_EQ(r2.parseError, "");
  EXPECT_EQ(r1.names("done"), r2.names("done"));
  EXPECT_EQ(r1.names("done"), listedNames(dir.str(), one));
  // There are 47 results: a.txt, many/, its 40 files, large.txt, and the four entries under dir.
  EXPECT_EQ(r1.names("done").size(), 47u);
  EXPECT_EQ(lha(dir.str(), {"-t", two}).status, 0);
}

// The link target is relative and is stored as written. It is not resolved into the file's
// content.
TEST_F(Fixture, SymbolicLinksAreStoredAsLinksAtEveryLevel) {
  fs::create_symlink("dir/b.txt", dir / "src/link");
  for (const char *level : {"-0", "-1", "-2"}) {
    std::string a = (dir / (std::string("l") + level + ".lzh")).string();
    ASSERT_EQ(lha(src(), {"-a", level, a, "link", "dir"}).status, 0);
    JsonRun j = listJson(dir.str(), a);
    ASSERT_EQ(j.parseError, "");
    ASSERT_FALSE(j.of("entry").empty());
    EXPECT_EQ(j.of("entry")[0].get("name"), "link");
    // Every link is listed with full permissions, the first entry at each header level.
    EXPECT_EQ(j.of("entry")[0].get("permissions"), "lrwxrwxrwx");
    EXPECT_EQ(j.of("entry")[0].get("kind"), "link");
    EXPECT_EQ(j.of("entry")[0].get("link_target"), "dir/b.txt");
    fs::path out = dir / (std::string("out") + level);
    ASSERT_EQ(lha(dir.str(), {"-x", "-w=" + out.string(), a}).status, 0);
    EXPECT_EQ(snapshot(out)["link"], "l:dir/b.txt");
    // bsdtar is used only when it is installed, so the check is skipped on systems without it.
    if (haveProgram("bsdtar")) {  // an independent reader sees a link too
      fs::path bt = dir / (std::string("bsdtar") + level);
      fs::create_directories(bt);
      ASSERT_EQ(runIn(dir.str(), {"bsdtar", "-xf", a, "-C", bt.string()}).status, 0);
      EXPECT_EQ(snapshot(bt)["link"], "l:dir/b.txt");
    }
  }
}

// --help exits 0 and prints to stdout. Each listed token, including the skip warning text, must
// appear in it.
TEST_F(Fixture, HelpDescribesEveryCommandAndOption) {
  Proc r = lha(dir.str(), {"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char *w : {"-vv", "-l", "-t", "-x", "-a", "-d", "-f", "-i", "-w=", "-o5", "-o6", "-o7", "-0 -1 -2",
                        "--level=N", "Warning: skip to extract"})
    EXPECT_NE(r.out.find(w), std::string::npos) << w;
}

}  // namespace
