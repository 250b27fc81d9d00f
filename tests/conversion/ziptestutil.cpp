/*
 * Writes file trees to disk from a list of Items and reads them back as Seen records keyed by
 * relative path, so zip tests can compare one tree with another. describe renders such a map for
 * failure messages. writeTree creates every item first, then sets folder modes and all times in a
 * second pass. python runs a python3 -c script through the shared run helper. The remaining
 * helpers list matching names in a folder and make seeded bytes.
 */
#include "ziptestutil.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <random>
#include <sstream>

namespace ziptest {

// Access and modification times both get mtime in whole seconds; with link set, the link's own
// times change, not its target's.
static void setTimes(const fs::path &path, long long mtime, bool link) {
  struct timespec times[2];
  times[0].tv_sec = mtime;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  ::utimensat(AT_FDCWD, path.c_str(), times, link ? AT_SYMLINK_NOFOLLOW : 0);
}

void writeTree(const fs::path &root, const Tree &tree) {
  for (const Item &item : tree) {
    fs::path p = root / item.path;
    fs::create_directories(p.parent_path());
    switch (item.kind) {
      case Kind::File:
        writeFile(p, item.data);
        ::chmod(p.c_str(), item.mode);
        break;
      case Kind::Dir: fs::create_directories(p); break;
      case Kind::Link: fs::create_symlink(item.data, p); break;
    }
  }
  // Folder modes and times last: writing into a folder changes its time.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    // The list is walked in reverse, so an item listed after its folder is handled before that
    // folder.
    fs::path p = root / it->path;
    // Files got their mode when written, and chmod on a link would follow it to the target.
    if (it->kind == Kind::Dir) ::chmod(p.c_str(), it->mode);
    setTimes(p, it->mtime, it->kind == Kind::Link);
  }
}

std::map<std::string, Seen> readTree(const fs::path &root) {
  std::map<std::string, Seen> out;
  // The iterator does not descend through symlinked folders by default, so links are recorded, not
  // entered.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    ::lstat(it->path().c_str(), &st);
    // The 07777 mask drops the file-type bits, so 0100644 becomes 0644, the same form as
    // Item::mode.
    Seen seen{Kind::File, {}, static_cast<mode_t>(st.st_mode & 07777), static_cast<long long>(st.st_mtime)};
    if (S_ISDIR(st.st_mode)) {
      seen.kind = Kind::Dir;
    } else if (S_ISLNK(st.st_mode)) {
      seen.kind = Kind::Link;
      seen.data = fs::read_symlink(it->path()).string();
      seen.mode = 0;  // link modes mean nothing on Linux
    } else {
      seen.data = readFile(it->path());
    }
    // The key is the path under root, so root/a/b becomes "a/b".
    out[fs::relative(it->path(), root).string()] = seen;
  }
  return out;
}

std::string describe(const std::map<std::string, Seen> &tree) {
  std::ostringstream s;
  for (const auto &[name, seen] : tree) {
    const char *kind = seen.kind == Kind::Dir ? "dir" : seen.kind == Kind::Link ? "link" : "file";
    // The mode is printed in octal, then the stream switches back to decimal for mtime and size.
    s << "  " << name << " " << kind << " mode=" << std::oct << seen.mode << std::dec << " mtime=" << seen.mtime
      << " size=" << seen.data.size();
    if (seen.kind == Kind::Link) s << " -> " << seen.data;
    s << "\n";
  }
  return s.str();
}

std::string python(const std::string &script, const std::vector<std::string> &args, int *status) {
  std::vector<std::string> argv = {"python3", "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  const orvotest::RunResult r = run(argv);
  if (status) *status = r.status;
  return r.out;
}

std::vector<std::string> namesContaining(const fs::path &dir, const std::string &part) {
  std::vector<std::string> out;
  for (const auto &e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path().filename().string());
  return out;
}

std::string pseudoRandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(n, '\0');
  // Each char takes the low byte of one 32-bit draw, so the same seed and n always give the same
  // bytes.
  for (char &c : out) c = static_cast<char>(random() & 0xff);
  return out;
}

}  // namespace ziptest
