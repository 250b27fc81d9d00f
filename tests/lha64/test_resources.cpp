// What an archive or a command line may make lha64 spend: a FIFO (or a
// device) in the archive's place is refused at once, never waited on; an
// extraction whose entries declare more than the target's free space writes
// nothing; decoding stops at the size a header declares; and a very long
// --names-from list that matches nothing is handled name by name.
#include "lha64_test_util.h"
#include "lzh/codec.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

using namespace lha64test;

namespace {

// Runs lha64 under timeout(1): a run that blocks ends with status 124.
Proc lhaBounded(const std::string &cwd, std::vector<std::string> args) {
  args.insert(args.begin(), {"timeout", "60", lha64()});
  return runIn(cwd, args);
}

struct NotRegularCase {
  const char *label;
  std::vector<std::string> args;  // ARC stands for the archive's path
};

const NotRegularCase kCommands[] = {
    {"list_short", {"-l", "ARC"}},
    {"list", {"-vv", "ARC"}},
    {"test", {"-t", "ARC"}},
    {"extract", {"-x", "-w=out", "ARC"}},
    {"extract_flat", {"-x", "-i", "-w=out", "ARC", "a.txt"}},
    {"add", {"-a", "ARC", "new.txt"}},
    {"delete", {"-d", "ARC", "a.txt"}},
};

class NotRegular : public ::testing::TestWithParam<NotRegularCase> {};

TEST_P(NotRegular, AFifoOrADeviceIsRefusedWithoutWaiting) {
  TempDir d;
  writeFile(d / "new.txt", "new");
  ASSERT_EQ(::mkfifo((d / "x.lzh").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", d / "device.lzh");
  for (const char *name : {"x.lzh", "device.lzh"}) {
    std::vector<std::string> args = GetParam().args;
    for (std::string &a : args)
      if (a == "ARC") a = name;
    Proc r = lhaBounded(d.str(), args);
    EXPECT_EQ(r.status, 1) << name << " (124: it blocked)\n" << r.all();
    EXPECT_EQ(r.err, std::string("lha64: ") + name + " is not a regular file\n") << name;
    EXPECT_EQ(r.out, "") << name;
  }
  EXPECT_FALSE(fs::exists(d / "out"));
  struct stat st {};
  ASSERT_EQ(::lstat((d / "x.lzh").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

INSTANTIATE_TEST_SUITE_P(Commands, NotRegular, ::testing::ValuesIn(kCommands),
                         [](const auto &test) { return std::string(test.param.label); });

TEST(NotRegular, AFolderIsNamedAsOne) {
  TempDir d;
  fs::create_directories(d / "dir.lzh");
  Proc r = lhaBounded(d.str(), {"-l", "dir.lzh"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "lha64: dir.lzh is a folder\n");
}

// An -lh5- member whose stream holds `real` zero bytes, declaring `declared`
// bytes with the CRC of that many zeros.
Member zeros(const std::string &name, std::size_t real, std::uint64_t declared) {
  const std::vector<std::uint8_t> plain(real, 0);
  struct Source : lzh::ByteSource {
    const std::vector<std::uint8_t> &data;
    std::size_t pos = 0;
    explicit Source(const std::vector<std::uint8_t> &d) : data(d) {}
    std::size_t read(std::uint8_t *buf, std::size_t n) override {
      n = std::min(n, data.size() - pos);
      std::copy_n(data.data() + pos, n, buf);
      pos += n;
      return n;
    }
  } src(plain);
  struct Sink : lzh::ByteSink {
    std::string bytes;
    bool write(const std::uint8_t *p, std::size_t n) override {
      bytes.append(reinterpret_cast<const char *>(p), n);
      return true;
    }
  } sink;
  lzh::EncodeOptions eo;
  if (lzh::encode(lzh::Method::lh5, src, sink, eo).result != lzh::Result::ok) throw std::runtime_error("encode");
  Member m = fileMember(name, "");
  m.h.method = "-lh5-";
  m.h.packedSize = sink.bytes.size();
  m.h.originalSize = declared;
  const std::vector<std::uint8_t> counted(static_cast<std::size_t>(std::min<std::uint64_t>(declared, real)), 0);
  m.h.crc = lzh::crc16(0, counted.data(), counted.size());
  m.data = sink.bytes;
  return m;
}

// A 1 PiB declaration cannot fit on any disk the tests run on.
constexpr std::uint64_t kPetabyte = std::uint64_t{1} << 50;

TEST(FreeSpace, EntriesDeclaringMoreThanTheDiskHoldsAreRefusedBeforeAnyWrite) {
  TempDir d;
  writeFile(d / "a.lzh", buildArchive({fileMember("small.txt", "small\n"), zeros("bomb.bin", 65536, kPetabyte)}));
  for (const std::vector<std::string> &extra : {std::vector<std::string>{}, std::vector<std::string>{"bomb.bin"}}) {
    std::vector<std::string> args = {"-x", "-w=out", "a.lzh"};
    args.insert(args.end(), extra.begin(), extra.end());
    Proc x = lhaBounded(d.str(), args);
    EXPECT_EQ(x.status, 1) << x.all();
    // 1 PiB is 2^30 MiB; the small file rounds up to one more.
    const std::string need = extra.empty() ? "1073741825" : "1073741824";
    EXPECT_EQ(x.err.rfind("lha64: not enough free space in out: the entries need " + need +
                              " MiB and 64 MiB must stay free, but ",
                          0),
              0u)
        << x.err;
    EXPECT_NE(x.err.find(" MiB are free: nothing extracted\n"), std::string::npos) << x.err;
    EXPECT_EQ(x.out, "");
    EXPECT_FALSE(fs::exists(d / "out")) << "the target folder was made";
  }
  // The sizes of the selected entries count, not those of the others.
  Proc x = lhaBounded(d.str(), {"-x", "-w=out", "a.lzh", "small.txt"});
  EXPECT_EQ(x.status, 0) << x.all();
  EXPECT_EQ(snapshot(d / "out"), (std::map<std::string, std::string>{{"small.txt", "f:small\n"}}));
}

TEST(FreeSpace, TestOfAMemberDeclaringMoreThanItHoldsFailsAtTheEndOfItsData) {
  TempDir d;
  writeFile(d / "a.lzh", buildArchive({zeros("bomb.bin", 65536, kPetabyte)}));
  Proc t = lhaBounded(d.str(), {"-t", "a.lzh"});
  EXPECT_EQ(t.status, 1) << t.all();
  EXPECT_NE(t.err.find("lha64: bomb.bin: "), std::string::npos) << t.err;
  EXPECT_EQ(t.out.find("All entries tested OK"), std::string::npos);
}

// The stream holds 1 MiB of zeros, the header declares 1000 bytes: decoding
// stops there, and exactly the declared bytes are written.
TEST(FreeSpace, DecodingStopsAtTheDeclaredSize) {
  TempDir d;
  writeFile(d / "a.lzh", buildArchive({zeros("z.bin", 1u << 20, 1000)}));
  Proc t = lhaBounded(d.str(), {"-t", "a.lzh"});
  EXPECT_EQ(t.status, 0) << t.all();
  Proc x = lhaBounded(d.str(), {"-x", "-w=out", "a.lzh"});
  EXPECT_EQ(x.status, 0) << x.all();
  EXPECT_EQ(readFile(d / "out/z.bin"), std::string(1000, '\0'));
}

// A names file of many names (a few MB) that match nothing, with the names
// that do match among them, some given many times: each matching entry is
// selected once, each name that matches nothing is reported once per time it
// was given, and nothing else happens.
TEST(ManyNames, ALongListMatchingNothingIsReportedNameByName) {
  TempDir d;
  writeFile(d / "a.lzh",
            buildArchive({fileMember("a.txt", "a\n"), fileMember("b.txt", "b\n"), fileMember("c.txt", "c\n")}));
  constexpr int kMissing = 150000;
  std::string names;
  for (int i = 0; i < kMissing; ++i) {
    names += "missing/folder/name-" + std::to_string(i) + ".txt";
    names += '\0';
    if (i % 1000 == 0) names += std::string("a.txt") + '\0' + "c.txt" + '\0';
  }
  writeFile(d / "names", names);
  const std::string arcBefore = readFile(d / "a.lzh");

  auto countMissing = [](const std::string &err) {
    std::size_t n = 0;
    for (std::size_t p = err.find("no entry \"missing/"); p != std::string::npos;
         p = err.find("no entry \"missing/", p + 1))
      ++n;
    return n;
  };
  Proc t = lhaBounded(d.str(), {"-t", "--names-from=names", "a.lzh"});
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(t.out, "OK a.txt\nOK c.txt\n");
  EXPECT_EQ(countMissing(t.err), std::size_t{kMissing});

  Proc x = lhaBounded(d.str(), {"-x", "-w=out", "--names-from=names", "a.lzh"});
  EXPECT_EQ(x.status, 1);
  EXPECT_EQ(snapshot(d / "out"), (std::map<std::string, std::string>{{"a.txt", "f:a\n"}, {"c.txt", "f:c\n"}}));
  EXPECT_EQ(countMissing(x.err), std::size_t{kMissing});

  Proc del = lhaBounded(d.str(), {"-d", "--names-from=names", "a.lzh"});
  EXPECT_EQ(del.status, 1);
  EXPECT_EQ(countMissing(del.err), std::size_t{kMissing});
  EXPECT_EQ(readFile(d / "a.lzh"), arcBefore) << "-d with names that match nothing changed the archive";
}

}  // namespace
