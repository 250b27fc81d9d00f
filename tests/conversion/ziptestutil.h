// Helpers of the zip and unzip tests, on the shared test support: trees
// written from a description and read back, and python3's zipfile run as an
// oracle.
#pragma once

#include "files.h"
#include "process.h"
#include "tempdir.h"

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ziptest {

namespace fs = std::filesystem;

using orvotest::readFile;
using orvotest::run;
using orvotest::TempDir;
using orvotest::writeFile;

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

// Runs a python3 script with the given arguments; returns stdout and sets
// `status` to the exit status.
std::string python(const std::string &script, const std::vector<std::string> &args, int *status = nullptr);

// Files left in a folder whose names contain `part` (leftover temporaries).
std::vector<std::string> namesContaining(const fs::path &dir, const std::string &part);

std::string pseudoRandomBytes(size_t n, unsigned seed);

}  // namespace ziptest
