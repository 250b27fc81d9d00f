// Extraction (-x, -xf, -x -i) and testing (-t). A file is decoded into a
// temporary file beside its final name and renamed into place only when the
// CRC matches: a failed or interrupted extraction never leaves half a file,
// and never damages the file it would have replaced. An existing file is
// replaced only with -f; otherwise it is left and "Warning: skip to extract"
// is printed. Folder permissions and times are applied after their contents.
// Temporary files are removed on an interrupting signal; the temporaries of
// killed runs are cleared from the archive's own folder only.
// Symbolic links are created after every regular file of the run, so a link
// and a later file of the same name keep the file, and no file of the run is
// ever written where a link of the archive already stands.
#include "lha64/archive_open.h"
#include "lha64/commands.h"
#include "lha64/free_space.h"
#include "lha64/json_records.h"
#include "lha64/macbinary.h"
#include "lha64/matching.h"
#include "lha64/output.h"
#include "lha64/safe_output.h"
#include "lha64/stream_walk.h"
#include "lha64/temp_cleanup.h"
#include "lzh/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <set>

namespace lha64 {

namespace {

// The bytes a run decodes: the files among the selected entries.
std::uint64_t selectedBytes(const lzh::MemberList &members, const std::vector<bool> &sel) {
  // Saturating: headers may declare sizes up to 2^64 - 1, and the free-space
  // check must not see a sum that wrapped around.
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < sel.size(); ++i)
    if (sel[i] && !members[i].path.directory && !members[i].path.symlink) {
      const std::uint64_t size = members[i].header.originalSize;
      total = size > kMax - total ? kMax : total + size;
    }
  return total;
}

class NullSink : public lzh::ByteSink {
public:
  explicit NullSink(Progress &p) : progress_(p) {}
  bool write(const std::uint8_t *, std::size_t n) override {
    progress_.advance(n);
    return true;
  }

private:
  Progress &progress_;
};

std::string crcText(std::uint16_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04x", v);
  return b;
}

// Checks a decode: the codec's result, then the byte count and the CRC.
// code is the stable code of the failure ("corrupt_data", "wrong_size",
// "crc").
bool decodeOk(const lzh::DecodeResult &r, const lzh::MemberHeader &h, std::string &why, const char *&code) {
  if (r.result != lzh::Result::ok) {
    why = std::string(lzh::resultText(r.result));
    code = "corrupt_data";
    return false;
  }
  if (r.written != h.originalSize) {
    why = "wrong size";
    code = "wrong_size";
    return false;
  }
  if (r.crc != h.crc) {
    why = "CRC error (stored " + crcText(h.crc) + ", computed " + crcText(r.crc) + ")";
    code = "crc";
    return false;
  }
  return true;
}

std::string joinParts(const std::vector<std::string> &parts) {
  std::string s;
  for (const std::string &p : parts) s += (s.empty() ? "" : "/") + p;
  return s;
}

const char *kExtract = "extract";
const std::string kSkipExisting = " : Warning: skip to extract (the file exists; -xf overwrites it)";

// The path below the target folder an entry is written to, or nothing when
// it must not be written. Leading '/' and drive prefixes are dropped with a
// warning; ".." refuses the entry.
std::optional<std::vector<std::string>> safeParts(const lzh::ArchiveMember &m) {
  lzh::TargetPath t = lzh::targetPath(m.path);
  if (!t.refusal.empty()) {
    bool dotdot = false;
    for (const std::string &p : m.path.parts) dotdot = dotdot || p == "..";
    const std::string message = m.display + ": " + t.refusal + ": not extracted";
    printWarning(message);
    emitSkipped(kExtract, m.display, dotdot ? "dotdot" : "unsafe_name", message);
    return std::nullopt;
  }
  if (t.parts.empty()) {
    printWarning("entry with an empty name skipped");
    emitSkipped(kExtract, m.display, "empty_name", "entry with an empty name skipped");
    return std::nullopt;
  }
  if (t.stripped)
    warn("absolute_path", m.display + ": absolute path, extracted relative to the target folder", m.display);
  return std::move(t.parts);
}

struct PendingLink {
  const lzh::ArchiveMember *member;
  std::vector<std::string> dir;
  std::string name;
};

struct DirFix {
  std::vector<std::string> parts;
  std::optional<std::uint16_t> mode;
  std::int64_t mtime;
};

class Extractor {
public:
  // in: the archive, a file or standard input (members then in order).
  Extractor(const Options &o, lzh::RandomReader &in) : opt_(o), in_(in) {}

  bool start() {
    std::string error;
    if (!tree_.open(opt_.targetDir, error)) {
      fail(errnoCode(errno), error);
      return false;
    }
    return true;
  }

  void extract(const lzh::ArchiveMember &m) {
    auto parts = safeParts(m);
    if (!parts) {
      failed_ = true;
      return;
    }
    if (m.path.directory) {
      if (opt_.flat) return;  // -i writes files only
      makeDirectory(m, *parts);
      return;
    }
    if (opt_.flat) parts = std::vector<std::string>{parts->back()};
    std::vector<std::string> dir(parts->begin(), parts->end() - 1);
    std::string name = parts->back();
    std::string error;
    if (!SafeTree::isComponent(name)) {
      entryFailed(kExtract, m.display, "unsafe_name", m.display + ": unsafe file name: not extracted");
      failed_ = true;
      return;
    }
    if (opt_.flat && !flatNames_.insert(name).second) {
      // Two entries of one -i run would land on one file: the second would
      // replace the first, or be asked about under the first one's name.
      entryFailed(kExtract, m.display, "name_taken",
                  m.display + ": another entry of this extraction is also named " + name + ": not extracted");
      failed_ = true;
      return;
    }
    if (m.path.symlink) {  // made at the end, its folders too
      links_.push_back({&m, std::move(dir), std::move(name)});
      return;
    }
    int dirFd = tree_.openDir(dir, true, error);
    if (dirFd < 0) {
      entryFailed(kExtract, m.display, errnoCode(errno), m.display + ": " + error);
      failed_ = true;
      return;
    }
    if (writeFile(m, dirFd, name, joinParts(*parts))) {
      dir.push_back(name);
      written_.insert(std::move(dir));
    }
    ::close(dirFd);
  }

  // Links, then folder times and permissions, deepest first, after all
  // contents.
  void finish() {
    for (const PendingLink &l : links_) createLink(l);
    for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it) {
      std::string error;
      int fd = tree_.openDir(it->parts, false, error);
      if (fd < 0) continue;
      if (it->mode) ::fchmod(fd, *it->mode & 0777);
      struct timespec ts[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(it->mtime), 0}};
      ::futimens(fd, ts);
      ::close(fd);
    }
  }

  bool failed() const { return failed_; }

private:
  void makeDirectory(const lzh::ArchiveMember &m, const std::vector<std::string> &parts) {
    std::string error;
    int fd = tree_.openDir(parts, true, error);
    if (fd < 0) {
      entryFailed(kExtract, m.display, errnoCode(errno), m.display + ": " + error);
      failed_ = true;
      return;
    }
    ::close(fd);
    dirs_.push_back({parts, m.header.unixMode, m.header.mtime});
    printLine("Extracted " + m.display);
    emitDone(kExtract, m.display, joinParts(parts));
  }

  // path: where the entry goes, relative to the target folder.
  bool existing(int dirFd, const std::string &name, const lzh::ArchiveMember &m, const std::string &path, bool &skip) {
    struct stat st {};
    skip = false;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      entryFailed(kExtract, m.display, "folder_exists", m.display + ": a folder of that name exists: not extracted");
      failed_ = true;
      skip = true;
    } else if (!opt_.force) {
      skipExisting(m, path);
      skip = true;
    }
    return true;
  }

  void skipExisting(const lzh::ArchiveMember &m, const std::string &path) {
    printLine(m.display + kSkipExisting);
    emitSkipped(kExtract, m.display, "exists", m.display + kSkipExisting, path);
  }

  void createLink(const PendingLink &l) {
    std::vector<std::string> path = l.dir;
    path.push_back(l.name);
    if (written_.count(path)) {
      const std::string message =
          l.member->display + ": a file of that name was extracted from the archive: link not created";
      printWarning(message);
      emitSkipped(kExtract, l.member->display, "link_shadowed", message, joinParts(path));
      return;
    }
    std::string error;
    int dirFd = tree_.openDir(l.dir, true, error);
    if (dirFd < 0) {
      entryFailed(kExtract, l.member->display, errnoCode(errno), l.member->display + ": " + error);
      failed_ = true;
      return;
    }
    makeLink(*l.member, dirFd, l.dir.size(), l.name, joinParts(path));
    ::close(dirFd);
  }

  void makeLink(const lzh::ArchiveMember &m, int dirFd, std::size_t depth, const std::string &name,
                const std::string &path) {
    // Escaped like the names it points to, which are written escaped.
    const std::string target = lzh::escapeName(m.path.linkTarget);
    if (!linkTargetStaysInside(target, opt_.flat ? 0 : depth)) {
      const std::string message =
          m.display + ": symbolic link to \"" + target + "\" points outside the target folder: not extracted";
      printWarning(message);
      emitSkipped(kExtract, m.display, "link_outside", message, path);
      failed_ = true;
      return;
    }
    bool skip = false;
    if (existing(dirFd, name, m, path, skip)) {
      if (skip) return;
      ::unlinkat(dirFd, name.c_str(), 0);
    }
    if (::symlinkat(target.c_str(), dirFd, name.c_str()) != 0) {
      const int e = errno;
      entryFailed(kExtract, m.display, errnoCode(e), m.display + ": cannot create link: " + std::strerror(e));
      failed_ = true;
      return;
    }
    struct timespec ts[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(m.header.mtime), 0}};
    ::utimensat(dirFd, name.c_str(), ts, AT_SYMLINK_NOFOLLOW);
    printLine("Extracted " + m.display + " -> " + target);
    emitDone(kExtract, m.display, path);
  }

  // True when the file was written.
  bool writeFile(const lzh::ArchiveMember &m, int dirFd, const std::string &name, const std::string &path) {
    const lzh::MemberHeader &h = m.header;
    lzh::Method method;
    if (!lzh::parseMethod(h.method, method)) {
      entryFailed(kExtract, m.display, "unsupported_method",
                  m.display + ": unsupported method " + lzh::replaceControls(h.method) + ": not extracted");
      failed_ = true;
      RunMeter::instance().finishEntry(h.originalSize);
      return false;
    }
    bool skip = false;
    existing(dirFd, name, m, path, skip);
    if (skip) {
      RunMeter::instance().finishEntry(h.originalSize);
      return false;
    }

    std::string temp;
    TempGuard guard;  // ends after the rename or removal below
    int fd;
    {
      SignalBlock held;
      fd = createTempFile(dirFd, name, temp);
      if (fd >= 0) guard.arm(dirFd, temp, fd);
    }
    if (fd < 0) {
      const int e = errno;
      entryFailed(kExtract, m.display, errnoCode(e), m.display + ": cannot create file: " + std::strerror(e));
      failed_ = true;
      return false;
    }
    Progress progress("Extracting", m.display, h.originalSize);
    FdSink sink(fd, [&](std::uint64_t n) { progress.advance(n); });
    lzh::RangeSource src(in_, m.dataOffset, h.packedSize);
    lzh::DecodeResult r = decoder_.decode(method, src, h.packedSize, h.originalSize, sink);
    std::string why;
    const char *code = "io";
    bool ok = decodeOk(r, h, why, code);
    if (!ok && sink.error()) {
      why = std::string("cannot write: ") + std::strerror(sink.error());
      code = errnoCode(sink.error());
    }
    std::string rsrcTemp;  // AppleDouble file of a Mac entry's resource fork
    TempGuard dataGuard, rsrcGuard;
    if (ok && h.osId == lzh::kOsMac)
      ok = unwrapMacBinary(dirFd, name, h.originalSize, fd, temp, dataGuard, rsrcGuard, rsrcTemp, why);
    if (ok) {
      // No setuid, setgid or sticky bits from an archive.
      if (h.unixMode) ::fchmod(fd, *h.unixMode & 0777);
      else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
      }
      struct timespec ts[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(h.mtime), 0}};
      ::futimens(fd, ts);
    }
    if (::close(fd) != 0 && ok) {
      ok = false;
      code = errnoCode(errno);
      why = std::string("cannot write: ") + std::strerror(errno);
    }
    if (ok) {
      unsigned flags = opt_.force ? 0 : RENAME_NOREPLACE;
      int rc = ::renameat2(dirFd, temp.c_str(), dirFd, name.c_str(), flags);
      if (rc != 0 && (errno == EINVAL || errno == ENOSYS) && flags != 0) {
        // A file system without RENAME_NOREPLACE: check, then rename.
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) errno = EEXIST;
        else rc = ::renameat(dirFd, temp.c_str(), dirFd, name.c_str());
      }
      if (rc != 0) {
        int e = errno;
        ::unlinkat(dirFd, temp.c_str(), 0);
        if (!rsrcTemp.empty()) ::unlinkat(dirFd, rsrcTemp.c_str(), 0);
        if (e == EEXIST) {
          skipExisting(m, path);
        } else {
          entryFailed(kExtract, m.display, errnoCode(e), m.display + ": cannot create file: " + std::strerror(e));
          failed_ = true;
        }
        return false;
      }
      printLine("Extracted " + m.display);
      emitDone(kExtract, m.display, path);
      if (!rsrcTemp.empty()) placeResourceFork(m, dirFd, name, rsrcTemp);
      return true;
    }
    ::unlinkat(dirFd, temp.c_str(), 0);
    if (!rsrcTemp.empty()) ::unlinkat(dirFd, rsrcTemp.c_str(), 0);
    entryFailed(kExtract, m.display, code, m.display + ": " + why + ": not extracted");
    failed_ = true;
    return false;
  }

  // Renames the AppleDouble file of a Mac entry's resource fork beside the
  // file, with the file's permissions and time and the same rule for an
  // existing name.
  void placeResourceFork(const lzh::ArchiveMember &m, int dirFd, const std::string &name, const std::string &rsrcTemp) {
    const std::string side = appleDoubleName(name);
    const lzh::MemberHeader &h = m.header;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      ::fchmodat(dirFd, rsrcTemp.c_str(), st.st_mode & 0777, 0);
    struct timespec ts[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(h.mtime), 0}};
    ::utimensat(dirFd, rsrcTemp.c_str(), ts, AT_SYMLINK_NOFOLLOW);
    int rc = ::renameat2(dirFd, rsrcTemp.c_str(), dirFd, side.c_str(), opt_.force ? 0 : RENAME_NOREPLACE);
    if (rc != 0 && !opt_.force && (errno == EINVAL || errno == ENOSYS)) {
      if (::fstatat(dirFd, side.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) errno = EEXIST;
      else rc = ::renameat(dirFd, rsrcTemp.c_str(), dirFd, side.c_str());
    }
    if (rc != 0) {
      const int e = errno;
      ::unlinkat(dirFd, rsrcTemp.c_str(), 0);
      warn(e == EEXIST ? "exists" : errnoCode(e),
           m.display + ": resource fork not kept: " +
               (e == EEXIST ? std::string("the file ") + side + " exists (-xf overwrites it)" : std::strerror(e)),
           m.display);
      return;
    }
    printLine("Extracted " + m.display + " resource fork as " + side + " (AppleDouble)");
  }

  const Options &opt_;
  lzh::RandomReader &in_;
  SafeTree tree_;
  // One decoder for the whole run: its window and tables are large, and
  // setting them up afresh for each of many small files cost more than the
  // decoding itself.
  lzh::Decoder decoder_;
  std::vector<DirFix> dirs_;
  std::vector<PendingLink> links_;
  std::set<std::vector<std::string>> written_;  // regular files of this run
  std::set<std::string> flatNames_;             // with -i: the file names taken so far
  bool failed_ = false;
};

// Tests one member's data; false when it failed.
bool testMember(lzh::RandomReader &in, const lzh::ArchiveMember &m, lzh::Decoder &decoder) {
  if (m.path.directory || m.path.symlink) return true;
  lzh::Method method;
  if (!lzh::parseMethod(m.header.method, method)) {
    entryFailed("test", m.display, "unsupported_method",
                m.display + ": unsupported method " + lzh::replaceControls(m.header.method));
    RunMeter::instance().finishEntry(m.header.originalSize);
    return false;
  }
  Progress progress("Testing", m.display, m.header.originalSize);
  NullSink sink(progress);
  lzh::RangeSource src(in, m.dataOffset, m.header.packedSize);
  lzh::DecodeResult r = decoder.decode(method, src, m.header.packedSize, m.header.originalSize, sink);
  std::string why;
  const char *code = "io";
  if (decodeOk(r, m.header, why, code)) {
    printLine("OK " + m.display);
    emitDone("test", m.display);
    return true;
  }
  entryFailed("test", m.display, code, m.display + ": " + why);
  return false;
}

// -x and -t on standard input: each selected member as it streams past.
int runOnStream(const Options &opt, bool extract) {
  lzh::StreamReader in(STDIN_FILENO);
  lzh::ArchiveScan scan;
  StreamSelection selection(opt.names);
  Extractor x(opt, in);
  if (extract && !x.start()) return 1;
  lzh::Decoder decoder;
  bool failed = false;
  RunMeter::instance().start(0);  // the total is not known before the end
  walkStream(in, scan, [&](const lzh::ArchiveMember &m) {
    if (!selection.selects(m)) return;
    if (extract) x.extract(m);
    else if (!testMember(in, m, decoder)) failed = true;
  });
  if (extract) x.finish();
  if (!scan.ok) {
    fail("not_an_archive", std::string(kStdinName) + ": " + scan.error);
    return 1;
  }
  const std::vector<std::string> unmatched = selection.unmatched();
  for (const std::string &n : unmatched) fail("no_entry", "no entry \"" + n + "\" in " + kStdinName, n);
  failed = failed || x.failed() || !unmatched.empty();
  if (reportDamage(
          kStdinName, scan,
          extract ? "the entries from there on are not extracted" : "the entries from there on are not tested"))
    failed = true;
  if (!extract && !failed) printLine("All entries tested OK");
  return failed ? 1 : 0;
}

}  // namespace

int runExtract(const Options &opt) {
  if (readsStdin(opt.archive)) return runOnStream(opt, true);
  bool missing = false;
  auto a = openArchive(opt.archive, false, missing, opt.recover);
  if (!a) return 1;
  std::vector<std::string> unmatched;
  std::vector<bool> sel = selectMembers(a->scan.members, opt.names, unmatched);
  for (const std::string &n : unmatched) fail("no_entry", "no entry \"" + n + "\" in " + opt.archive, n);
  std::string error;
  if (!enoughFreeSpace(opt.targetDir, selectedBytes(a->scan.members, sel), error)) {
    fail("no_space", error + ": nothing extracted");
    return 1;
  }
  RunMeter::instance().start(selectedBytes(a->scan.members, sel));
  Extractor x(opt, a->reader);
  if (!x.start()) return 1;
  sweepArchiveFolder(opt.archive);
  for (std::size_t i = 0; i < sel.size(); ++i)
    if (sel[i]) x.extract(a->scan.members[i]);
  x.finish();
  bool damaged = reportDamage(opt.archive, a->scan, "the entries from there on are not extracted");
  return x.failed() || !unmatched.empty() || damaged ? 1 : 0;
}

int runTest(const Options &opt) {
  if (readsStdin(opt.archive)) return runOnStream(opt, false);
  bool missing = false;
  auto a = openArchive(opt.archive, false, missing, opt.recover);
  if (!a) return 1;
  std::vector<std::string> unmatched;
  std::vector<bool> sel = selectMembers(a->scan.members, opt.names, unmatched);
  for (const std::string &n : unmatched) fail("no_entry", "no entry \"" + n + "\" in " + opt.archive, n);
  RunMeter::instance().start(selectedBytes(a->scan.members, sel));
  bool failed = !unmatched.empty();
  lzh::Decoder decoder;  // reused: see Extractor::decoder_
  for (std::size_t i = 0; i < sel.size(); ++i)
    if (sel[i] && !testMember(a->reader, a->scan.members[i], decoder)) failed = true;
  if (reportDamage(opt.archive, a->scan, "the entries from there on are not tested")) failed = true;
  if (!failed) printLine("All entries tested OK");
  return failed ? 1 : 0;
}

}  // namespace lha64
