/*
 * Builds the AddInput list an add stores. collectInputs turns each named path into stored
 * components with no leading '/' and no "..". walk lstats each path and descends through folders
 * in sorted name order, while unstorable refuses names that LHA readers would read back
 * differently. Links are recorded but not followed, and the archive's own file is skipped by
 * device and inode. Entries with the same key are dropped afterwards, keeping the first. The first
 * input that fails stops the walk and returns false.
 */
#include "lha64/add_inputs.h"

#include "lha64/json_records.h"

#include "lha64/output.h"
#include "lzh/names.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace lha64 {

std::string AddInput::key() const {
  std::string k;
  // The components are joined with '/', so {"a","b.txt"} becomes "a/b.txt" before escaping.
  for (std::size_t i = 0; i < parts.size(); ++i) k += (i ? "/" : "") + parts[i];
  return lzh::escapeName(k);
}

namespace {

// Why a file cannot be stored under its name, or nothing. Readers take '\'
// and the byte 0xFF for folder separators (so "..\x" would climb out of
// their target), and split a link's stored "path|target" at the first '|'
// of the whole path: such names would not come back as they went in.
std::string unstorable(const AddInput &in) {
  auto holds = [](const std::string &s, char c) { return s.find(c) != std::string::npos; };
  for (const std::string &p : in.parts) {
    if (holds(p, '\\')) return "the name holds \"\\\", which LHA readers take for a folder separator";
    if (holds(p, '\xFF')) return "the name holds the byte 0xFF, which LHA readers take for a folder separator";
  }
  if (S_ISLNK(in.st.st_mode)) {
    for (const std::string &p : in.parts)
      if (holds(p, '|'))
        return "a symbolic link whose path holds \"|\" cannot be stored (links are stored as path|target)";
    if (holds(in.linkTarget, '|'))
      return "a symbolic link whose target holds \"|\" cannot be stored (links are stored as path|target)";
    if (holds(in.linkTarget, '\\') || holds(in.linkTarget, '\xFF'))
      return "the link target holds \"\\\" or the byte 0xFF, which LHA readers take for a folder separator";
  }
  return "";
}

bool sameFile(const struct stat &a, const struct stat *b) {
  return b && a.st_dev == b->st_dev && a.st_ino == b->st_ino;
}

bool walk(const std::string &source, std::vector<std::string> parts, const struct stat *archive,
          std::vector<AddInput> &out) {
  AddInput in;
  in.source = source;
  in.parts = std::move(parts);
  if (::lstat(source.c_str(), &in.st) != 0) {
    entryFailed("add", source, errnoCode(errno), source + ": " + std::strerror(errno));
    return false;
  }
  // A file with the archive's device and inode is left out without a message and still counts as
  // success.
  if (sameFile(in.st, archive)) return true;
  if (S_ISLNK(in.st.st_mode)) {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink(source.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) {
      entryFailed("add", source, errnoCode(errno), source + ": " + std::strerror(errno));
      return false;
    }
    // readlink adds no terminating zero, so exactly n bytes are taken.
    in.linkTarget.assign(buf.data(), static_cast<std::size_t>(n));
    if (std::string why = unstorable(in); !why.empty()) {
      entryFailed("add", source, "unstorable", source + ": " + why + ": not added");
      return false;
    }
    // The link itself is stored; its target is never walked.
    out.push_back(std::move(in));
    return true;
  }
  if (std::string why = unstorable(in); !why.empty()) {
    entryFailed("add", source, "unstorable", source + ": " + why + ": not added");
    return false;
  }
  if (S_ISREG(in.st.st_mode)) {
    out.push_back(std::move(in));
    return true;
  }
  // Devices, sockets and pipes get a warning and are skipped, and the walk goes on.
  if (!S_ISDIR(in.st.st_mode)) {
    {
      const std::string message = source + ": not a file, folder or link: skipped";
      printWarning(message);
      emitSkipped("add", source, "not_a_file", message);
    }
    return true;
  }
  DIR *d = ::opendir(source.c_str());
  if (!d) {
    entryFailed("add", source, errnoCode(errno), source + ": " + std::strerror(errno));
    return false;
  }
  std::vector<std::string> names;
  // errno is cleared first because readdir returns null both at the end and on an error; only a
  // nonzero errno after the loop tells the two apart.
  errno = 0;
  while (dirent *e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  int readErr = errno;
  ::closedir(d);
  if (readErr) {
    entryFailed("add", source, errnoCode(readErr), source + ": " + std::strerror(readErr));
    return false;
  }
  // Sorting keeps the stored order independent of the order readdir returns entries in.
  std::sort(names.begin(), names.end());
  std::vector<std::string> base = in.parts;
  // With no stored components the folder gets no entry of its own; only its contents are added.
  bool root = in.parts.empty();  // "." or "/" itself: no entry of its own
  if (!root) out.push_back(std::move(in));
  // For "/" the separator is not doubled, so a child becomes "/etc" and not "//etc".
  std::string prefix = source == "/" ? "/" : source + "/";
  for (const std::string &n : names) {
    std::vector<std::string> p = base;
    p.push_back(n);
    if (!walk(prefix + n, std::move(p), archive, out)) return false;
  }
  return true;
}

}  // namespace

bool collectInputs(const std::vector<std::string> &names, const struct stat *archive, std::vector<AddInput> &out) {
  for (const std::string &name : names) {
    if (name.empty()) {
      fail("usage", "empty file name");
      return false;
    }
    // Stored relative: no leading '/', and ".." taken away lexically
    // ("a/../b" is stored as "b", "../x" as "x").
    std::vector<std::string> parts;
    // Traced example: "../a/../../b" sets dropped at the first "..", pushes "a", pops it, sets
    // dropped again and keeps {"b"}, with a warning.
    bool dropped = name[0] == '/';
    for (std::string &p : lzh::splitPath(name)) {
      if (p != "..") parts.push_back(std::move(p));
      else if (!parts.empty()) parts.pop_back();
      else dropped = true;
    }
    if (dropped) warn("path_shortened", name + ": stored without leading \"/\" and \"..\"", name);
    std::string source = name;
    while (source.size() > 1 && source.back() == '/') source.pop_back();
    if (!walk(source, std::move(parts), archive, out)) return false;
  }
  // The same path named twice (or inside a named folder) is stored once.
  std::set<std::string> seen;
  std::vector<AddInput> unique;
  // The first input of each key in walk order is kept, so a path named twice keeps its first
  // position.
  for (AddInput &in : out)
    if (seen.insert(in.key()).second) unique.push_back(std::move(in));
  out = std::move(unique);
  return true;
}

}  // namespace lha64
