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
#include "lha64/macbinary.h"
#include "lha64/matching.h"
#include "lha64/output.h"
#include "lha64/safe_output.h"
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
bool decodeOk(const lzh::DecodeResult &r, const lzh::MemberHeader &h, std::string &why) {
  if (r.result != lzh::Result::ok) {
    why = std::string(lzh::resultText(r.result));
    return false;
  }
  if (r.written != h.originalSize) {
    why = "wrong size";
    return false;
  }
  if (r.crc != h.crc) {
    why = "CRC error (stored " + crcText(h.crc) + ", computed " + crcText(r.crc) + ")";
    return false;
  }
  return true;
}

// The path below the target folder an entry is written to, or nothing when
// it must not be written. Leading '/' and drive prefixes are dropped with a
// warning; ".." refuses the entry.
std::optional<std::vector<std::string>> safeParts(const lzh::ArchiveMember &m) {
  lzh::TargetPath t = lzh::targetPath(m.path);
  if (!t.refusal.empty()) {
    printWarning(m.display + ": " + t.refusal + ": not extracted");
    return std::nullopt;
  }
  if (t.parts.empty()) {
    printWarning("entry with an empty name skipped");
    return std::nullopt;
  }
  if (t.stripped) printWarning(m.display + ": absolute path, extracted relative to the target folder");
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
  Extractor(const Options &o, OpenedArchive &a) : opt_(o), a_(a) {}

  bool start() {
    std::string error;
    if (!tree_.open(opt_.targetDir, error)) {
      printError(error);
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
      printError(m.display + ": unsafe file name: not extracted");
      failed_ = true;
      return;
    }
    if (opt_.flat && !flatNames_.insert(name).second) {
      // Two entries of one -i run would land on one file: the second would
      // replace the first, or be asked about under the first one's name.
      printError(m.display + ": another entry of this extraction is also named " + name + ": not extracted");
      failed_ = true;
      return;
    }
    if (m.path.symlink) {  // made at the end, its folders too
      links_.push_back({&m, std::move(dir), std::move(name)});
      return;
    }
    int dirFd = tree_.openDir(dir, true, error);
    if (dirFd < 0) {
      printError(m.display + ": " + error);
      failed_ = true;
      return;
    }
    if (writeFile(m, dirFd, name)) {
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
      printError(m.display + ": " + error);
      failed_ = true;
      return;
    }
    ::close(fd);
    dirs_.push_back({parts, m.header.unixMode, m.header.mtime});
    printLine("Extracted " + m.display);
  }

  bool existing(int dirFd, const std::string &name, const lzh::ArchiveMember &m, bool &skip) {
    struct stat st {};
    skip = false;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      printError(m.display + ": a folder of that name exists: not extracted");
      failed_ = true;
      skip = true;
    } else if (!opt_.force) {
      printLine(m.display + " : Warning: skip to extract (the file exists; -xf overwrites it)");
      skip = true;
    }
    return true;
  }

  void createLink(const PendingLink &l) {
    std::vector<std::string> path = l.dir;
    path.push_back(l.name);
    if (written_.count(path)) {
      printWarning(l.member->display + ": a file of that name was extracted from the archive: link not created");
      return;
    }
    std::string error;
    int dirFd = tree_.openDir(l.dir, true, error);
    if (dirFd < 0) {
      printError(l.member->display + ": " + error);
      failed_ = true;
      return;
    }
    makeLink(*l.member, dirFd, l.dir.size(), l.name);
    ::close(dirFd);
  }

  void makeLink(const lzh::ArchiveMember &m, int dirFd, std::size_t depth, const std::string &name) {
    // Escaped like the names it points to, which are written escaped.
    const std::string target = lzh::escapeName(m.path.linkTarget);
    if (!linkTargetStaysInside(target, opt_.flat ? 0 : depth)) {
      printWarning(m.display + ": symbolic link to \"" + target + "\" points outside the target folder: not extracted");
      failed_ = true;
      return;
    }
    bool skip = false;
    if (existing(dirFd, name, m, skip)) {
      if (skip) return;
      ::unlinkat(dirFd, name.c_str(), 0);
    }
    if (::symlinkat(target.c_str(), dirFd, name.c_str()) != 0) {
      printError(m.display + ": cannot create link: " + std::strerror(errno));
      failed_ = true;
      return;
    }
    struct timespec ts[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(m.header.mtime), 0}};
    ::utimensat(dirFd, name.c_str(), ts, AT_SYMLINK_NOFOLLOW);
    printLine("Extracted " + m.display + " -> " + target);
  }

  // True when the file was written.
  bool writeFile(const lzh::ArchiveMember &m, int dirFd, const std::string &name) {
    const lzh::MemberHeader &h = m.header;
    lzh::Method method;
    if (!lzh::parseMethod(h.method, method)) {
      printError(m.display + ": unsupported method " + lzh::replaceControls(h.method) + ": not extracted");
      failed_ = true;
      return false;
    }
    bool skip = false;
    existing(dirFd, name, m, skip);
    if (skip) return false;

    std::string temp;
    TempGuard guard;  // ends after the rename or removal below
    int fd;
    {
      SignalBlock held;
      fd = createTempFile(dirFd, name, temp);
      if (fd >= 0) guard.arm(dirFd, temp, fd);
    }
    if (fd < 0) {
      printError(m.display + ": cannot create file: " + std::strerror(errno));
      failed_ = true;
      return false;
    }
    Progress progress("Extracting", m.display, h.originalSize);
    FdSink sink(fd, [&](std::uint64_t n) { progress.advance(n); });
    lzh::RangeSource src(a_.reader, m.dataOffset, h.packedSize);
    lzh::DecodeResult r = decoder_.decode(method, src, h.packedSize, h.originalSize, sink);
    std::string why;
    bool ok = decodeOk(r, h, why);
    if (!ok && sink.error()) why = std::string("cannot write: ") + std::strerror(sink.error());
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
          printLine(m.display + " : Warning: skip to extract (the file exists; -xf overwrites it)");
        } else {
          printError(m.display + ": cannot create file: " + std::strerror(e));
          failed_ = true;
        }
        return false;
      }
      printLine("Extracted " + m.display);
      if (!rsrcTemp.empty()) placeResourceFork(m, dirFd, name, rsrcTemp);
      return true;
    }
    ::unlinkat(dirFd, temp.c_str(), 0);
    if (!rsrcTemp.empty()) ::unlinkat(dirFd, rsrcTemp.c_str(), 0);
    printError(m.display + ": " + why + ": not extracted");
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
      printWarning(m.display + ": resource fork not kept: " +
                   (e == EEXIST ? std::string("the file ") + side + " exists (-xf overwrites it)" : std::strerror(e)));
      return;
    }
    printLine("Extracted " + m.display + " resource fork as " + side + " (AppleDouble)");
  }

  const Options &opt_;
  OpenedArchive &a_;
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

// What the selected files declare they hold: the bound of what extracting
// them writes.
std::uint64_t declaredSize(const lzh::MemberList &members, const std::vector<bool> &sel) {
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < sel.size(); ++i) {
    const lzh::ArchiveMember &m = members[i];
    if (!sel[i] || m.path.directory || m.path.symlink) continue;
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - total;
    total = m.header.originalSize > room ? std::numeric_limits<std::uint64_t>::max() : total + m.header.originalSize;
  }
  return total;
}

}  // namespace

int runExtract(const Options &opt) {
  bool missing = false;
  auto a = openArchive(opt.archive, false, missing);
  if (!a) return 1;
  std::vector<std::string> unmatched;
  std::vector<bool> sel = selectMembers(a->scan.members, opt.names, unmatched);
  for (const std::string &n : unmatched) printError("no entry \"" + n + "\" in " + opt.archive);
  std::string error;
  if (!enoughFreeSpace(opt.targetDir, declaredSize(a->scan.members, sel), error)) {
    printError(error + ": nothing extracted");
    return 1;
  }
  Extractor x(opt, *a);
  if (!x.start()) return 1;
  sweepArchiveFolder(opt.archive);
  for (std::size_t i = 0; i < sel.size(); ++i)
    if (sel[i]) x.extract(a->scan.members[i]);
  x.finish();
  bool damaged = reportDamage(opt.archive, a->scan, "the entries from there on are not extracted");
  return x.failed() || !unmatched.empty() || damaged ? 1 : 0;
}

int runTest(const Options &opt) {
  bool missing = false;
  auto a = openArchive(opt.archive, false, missing);
  if (!a) return 1;
  std::vector<std::string> unmatched;
  std::vector<bool> sel = selectMembers(a->scan.members, opt.names, unmatched);
  for (const std::string &n : unmatched) printError("no entry \"" + n + "\" in " + opt.archive);
  bool failed = !unmatched.empty();
  lzh::Decoder decoder;  // reused: see Extractor::decoder_
  for (std::size_t i = 0; i < sel.size(); ++i) {
    if (!sel[i]) continue;
    const lzh::ArchiveMember &m = a->scan.members[i];
    if (m.path.directory || m.path.symlink) continue;
    lzh::Method method;
    if (!lzh::parseMethod(m.header.method, method)) {
      printError(m.display + ": unsupported method " + lzh::replaceControls(m.header.method));
      failed = true;
      continue;
    }
    Progress progress("Testing", m.display, m.header.originalSize);
    NullSink sink(progress);
    lzh::RangeSource src(a->reader, m.dataOffset, m.header.packedSize);
    lzh::DecodeResult r = decoder.decode(method, src, m.header.packedSize, m.header.originalSize, sink);
    std::string why;
    if (decodeOk(r, m.header, why)) {
      printLine("OK " + m.display);
    } else {
      printError(m.display + ": " + why);
      failed = true;
    }
  }
  if (reportDamage(opt.archive, a->scan, "the entries from there on are not tested")) failed = true;
  if (!failed) printLine("All entries tested OK");
  return failed ? 1 : 0;
}

}  // namespace lha64
