// A private temporary folder for one test.
#pragma once

#include <filesystem>
#include <string>

namespace orvotest {

// A fresh folder (mode 0700, a random name) below the system's temporary
// folder, removed with everything in it when the object goes, read-only
// folders included.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

}  // namespace orvotest
