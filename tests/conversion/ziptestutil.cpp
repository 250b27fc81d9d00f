#include "ziptestutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace ziptest {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "orvo-ziptest-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Make every folder writable again so that everything can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory() && !it->is_symlink())
      ::chmod(it->path().c_str(), 0700);
  fs::remove_all(path_, ec);
}

void writeFile(const fs::path &path, const std::string &data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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
    case Kind::Dir:
      fs::create_directories(p);
      break;
    case Kind::Link:
      fs::create_symlink(item.data, p);
      break;
    }
  }
  // Folder modes and times last: writing into a folder changes its time.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    fs::path p = root / it->path;
    if (it->kind == Kind::Dir)
      ::chmod(p.c_str(), it->mode);
    setTimes(p, it->mtime, it->kind == Kind::Link);
  }
}

std::map<std::string, Seen> readTree(const fs::path &root) {
  std::map<std::string, Seen> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    ::lstat(it->path().c_str(), &st);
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
    out[fs::relative(it->path(), root).string()] = seen;
  }
  return out;
}

std::string describe(const std::map<std::string, Seen> &tree) {
  std::ostringstream s;
  for (const auto &[name, seen] : tree) {
    const char *kind = seen.kind == Kind::Dir ? "dir" : seen.kind == Kind::Link ? "link" : "file";
    s << "  " << name << " " << kind << " mode=" << std::oct << seen.mode << std::dec
      << " mtime=" << seen.mtime << " size=" << seen.data.size();
    if (seen.kind == Kind::Link)
      s << " -> " << seen.data;
    s << "\n";
  }
  return s.str();
}

std::string shellQuote(const std::string &text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string run(const std::string &command, int *status) {
  std::string out;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    throw std::runtime_error("popen failed");
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  int rc = ::pclose(pipe);
  if (status)
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::string python(const std::string &script, const std::vector<std::string> &args, int *status) {
  std::string command = "python3 -c " + shellQuote(script);
  for (const std::string &a : args)
    command += " " + shellQuote(a);
  return run(command, status);
}

std::vector<std::string> namesContaining(const fs::path &dir, const std::string &part) {
  std::vector<std::string> out;
  for (const auto &e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(part) != std::string::npos)
      out.push_back(e.path().filename().string());
  return out;
}

std::string pseudoRandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(n, '\0');
  for (char &c : out)
    c = static_cast<char>(random() & 0xff);
  return out;
}

}  // namespace ziptest
