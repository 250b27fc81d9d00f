// Helpers of the zip and unzip tests: temporary folders, trees written from a
// description and read back, and independent ZIP tools run as oracles.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ziptest {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const fs::path &path() const { return path_; }

private:
  fs::path path_;
};

enum class Kind { File, Dir, Link };

// One item of a tree; `data` is a file's contents or a link's target.
struct Item {
  std::string path;  // relative, "/"-separated
  Kind kind = Kind::File;
  std::string data;
  mode_t mode = 0644;
  long long mtime = 1600000000;  // seconds since the epoch
};

using Tree = std::vector<Item>;

void writeTree(const fs::path &root, const Tree &tree);

// What a tree holds, keyed by relative path: kind, data, mode, mtime.
struct Seen {
  Kind kind;
  std::string data;
  mode_t mode;
  long long mtime;
  bool operator==(const Seen &) const = default;
};
std::map<std::string, Seen> readTree(const fs::path &root);
std::string describe(const std::map<std::string, Seen> &tree);

void writeFile(const fs::path &path, const std::string &data);
std::string readFile(const fs::path &path);

// Runs a shell command; returns its stdout and sets `status` to its exit code.
std::string run(const std::string &command, int *status = nullptr);
std::string shellQuote(const std::string &text);

// Runs a python3 script with the given arguments; returns stdout.
std::string python(const std::string &script, const std::vector<std::string> &args,
                   int *status = nullptr);

// Files left in a folder whose names contain `part` (leftover temporaries).
std::vector<std::string> namesContaining(const fs::path &dir, const std::string &part);

std::string pseudoRandomBytes(size_t n, unsigned seed);

}  // namespace ziptest
