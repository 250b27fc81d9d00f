// What both property-list fuzzers share: one private scratch folder per
// fuzzing run (removed at exit) and writing the input bytes to a file there.
// A failure to do either aborts, as the fuzzer cannot go on without them.
#pragma once

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace plistfuzz {

// The scratch folder of this run; `prefix` names it in the temporary folder.
inline const std::filesystem::path &workDir(const char *prefix) {
  static const std::filesystem::path dir = [prefix] {
    std::string templ = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(templ.data())) std::abort();
    return std::filesystem::path(templ);
  }();
  static const bool cleanupRegistered = [] {
    return std::atexit([] {
             std::error_code ec;
             std::filesystem::remove_all(dir, ec);
           }) == 0;
  }();
  (void)cleanupRegistered;
  return dir;
}

inline void writeBytes(const std::filesystem::path &file, std::string_view bytes) {
  FILE *f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

}  // namespace plistfuzz
