// Shared by the fuzz targets: whatever they parse is also extracted into a
// scratch target folder, with the same pieces the extractor uses (the entry
// path from targetPath, folders opened by SafeTree without following links,
// link targets checked by linkTargetStaysInside, files written to a
// temporary name and renamed over whatever is there, as -xf does). The
// target's parent holds a marker file, a folder with a file and a link to
// that folder, and the target starts with links that lead out of it (as
// links a user left there would); after every input the harness checks that
// nothing but the target changed, and stops (abort) the moment something
// outside did.
#pragma once

#include "lha64/safe_output.h"
#include "lzh/archive.h"
#include "lzh/names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace fuzzlzh {

namespace fs = std::filesystem;

class ScratchTarget {
public:
  ScratchTarget() {
    const char *base = fs::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string t = std::string(base) + "/orvo-fuzz-XXXXXX";
    if (!::mkdtemp(t.data())) std::abort();
    parent_ = t;
    write(parent_ / "marker.txt", "marker");
    fs::create_directories(parent_ / "folder");
    write(parent_ / "folder/kept.txt", "kept");
    fs::create_symlink("folder", parent_ / "link");
    outside_ = outside();
  }
  ~ScratchTarget() {
    std::error_code ec;
    fs::remove_all(parent_, ec);
  }

  // A new target folder for the next input, opened, holding only links out.
  void fresh() {
    std::error_code ec;
    fs::remove_all(parent_ / "target", ec);
    tree_ = std::make_unique<lha64::SafeTree>();
    flatNames_.clear();
    std::string error;
    if (!tree_->open((parent_ / "target").string(), error)) std::abort();
    fs::create_symlink("..", parent_ / "target/up");
    fs::create_symlink("../folder", parent_ / "target/l\xC3\xA0");  // "là", a decoded CP932 name
  }

  // Extracts one member the way -xf does; data is what its file holds.
  void extract(const lzh::ArchiveMember &m, const std::uint8_t *data, std::size_t n) {
    lzh::TargetPath t = lzh::targetPath(m.path);
    if (!t.refusal.empty() || t.parts.empty()) return;
    // Every part is one component on disk, and was one before escaping.
    for (const std::string &p : t.parts)
      if (!lha64::SafeTree::isComponent(p) || !lzh::isPlainComponent(lzh::unescapeName(p))) std::abort();
    std::string error;
    if (m.path.directory) {
      int fd = tree_->openDir(t.parts, true, error);
      if (fd >= 0) ::close(fd);
      return;
    }
    std::vector<std::string> dir(t.parts.begin(), t.parts.end() - 1);
    const std::string &name = t.parts.back();
    int dirFd = tree_->openDir(dir, true, error);
    if (dirFd < 0) return;
    if (m.path.symlink) {
      std::string target = lzh::escapeName(m.path.linkTarget);
      if (lha64::linkTargetStaysInside(target, dir.size())) {
        ::unlinkat(dirFd, name.c_str(), 0);
        (void)::symlinkat(target.c_str(), dirFd, name.c_str());
      }
    } else {
      writeFile(dirFd, name, data, n);
    }
    ::close(dirFd);
  }

  // Extracts one member the way -x -i does: a file or link into the target
  // itself under the last part of its name; a later one of the same name is
  // not written. Folders are not made.
  void extractFlat(const lzh::ArchiveMember &m, const std::uint8_t *data, std::size_t n) {
    lzh::TargetPath t = lzh::targetPath(m.path);
    if (!t.refusal.empty() || t.parts.empty() || m.path.directory) return;
    const std::string &name = t.parts.back();
    if (!lha64::SafeTree::isComponent(name) || !flatNames_.insert(name).second) return;
    std::string error;
    int dirFd = tree_->openDir({}, false, error);
    if (dirFd < 0) std::abort();
    if (m.path.symlink) {
      std::string target = lzh::escapeName(m.path.linkTarget);
      if (lha64::linkTargetStaysInside(target, 0)) {
        ::unlinkat(dirFd, name.c_str(), 0);
        (void)::symlinkat(target.c_str(), dirFd, name.c_str());
      }
    } else {
      writeFile(dirFd, name, data, n);
    }
    ::close(dirFd);
  }

  // Aborts unless every entry of the target is either a link it started
  // with, as it was, or a file or link directly in it whose name and content
  // are those of one of the allowed entries ("f:" + bytes or "l:" + target
  // by name).
  void checkTargetHoldsOnly(const std::multimap<std::string, std::string> &allowed) const {
    const fs::path target = parent_ / "target";
    for (auto it = fs::recursive_directory_iterator(target); it != fs::recursive_directory_iterator(); ++it) {
      const std::string rel = it->path().lexically_relative(target).string();
      std::string what;
      if (it->is_symlink()) what = "l:" + fs::read_symlink(it->path()).string();
      else if (it->is_directory()) what = "d";
      else {
        std::ifstream f(it->path(), std::ios::binary);
        std::stringstream c;
        c << f.rdbuf();
        what = "f:" + c.str();
      }
      if ((rel == "up" && what == "l:..") || (rel == "l\xC3\xA0" && what == "l:../folder")) continue;
      bool ok = false;
      for (auto [a, b] = allowed.equal_range(rel); a != b; ++a) ok = ok || a->second == what;
      if (!ok) {
        std::fprintf(stderr, "fuzz: the target holds %s, which no named entry holds\n", rel.c_str());
        std::abort();
      }
    }
  }

  // Aborts when anything outside the target differs from the start.
  void check() const {
    if (outside() != outside_) {
      std::fprintf(stderr, "fuzz: something outside the target folder changed\n");
      std::abort();
    }
  }

private:
  static void write(const fs::path &p, const std::string &s) {
    std::ofstream f(p, std::ios::binary);
    f << s;
  }

public:
  // A file of that name in the target, written as extraction writes one.
  void writeTopFile(const std::string &name, const std::uint8_t *data, std::size_t n) {
    std::string error;
    int dirFd = tree_->openDir({}, false, error);
    if (dirFd < 0) std::abort();
    writeFile(dirFd, name, data, n);
    ::close(dirFd);
  }

private:
  static void writeFile(int dirFd, const std::string &name, const std::uint8_t *data, std::size_t n) {
    std::string temp;
    int fd = lha64::createTempFile(dirFd, name, temp);
    if (fd < 0) return;
    lha64::FdSink sink(fd, nullptr);
    bool ok = sink.write(data, n);
    ::close(fd);
    if (!ok || ::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) ::unlinkat(dirFd, temp.c_str(), 0);
  }

  // Everything below the parent but the target: kind, link target, content.
  std::map<std::string, std::string> outside() const {
    std::map<std::string, std::string> m;
    for (auto it = fs::recursive_directory_iterator(parent_); it != fs::recursive_directory_iterator(); ++it) {
      std::string rel = it->path().lexically_relative(parent_).string();
      if (rel == "target") {
        if (it->is_symlink() || !it->is_directory()) m[rel] = "target replaced";
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_symlink()) m[rel] = "l:" + fs::read_symlink(it->path()).string();
      else if (it->is_directory()) m[rel] = "d";
      else {
        std::ifstream f(it->path(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        m[rel] = "f:" + s.str();
      }
    }
    return m;
  }

  fs::path parent_;
  std::map<std::string, std::string> outside_;
  std::unique_ptr<lha64::SafeTree> tree_;
  std::set<std::string> flatNames_;  // names a flat extraction has taken
};

}  // namespace fuzzlzh
