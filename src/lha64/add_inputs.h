// Collecting what an add stores: each named file or folder (folders with
// everything below them, in name order), with the path it is stored under.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace lha64 {

struct AddInput {
  std::string source;              // path to open, relative to the current folder
  std::vector<std::string> parts;  // stored path components
  struct stat st {};
  std::string linkTarget;   // symbolic links
  std::string key() const;  // the name it is listed and matched under
};

// Walks the named paths. Skips the archive itself (and any file with the
// same identity, such as the temporary archive). Returns false after
// printing the first input that cannot be read.
bool collectInputs(const std::vector<std::string> &names, const struct stat *archive, std::vector<AddInput> &out);

}  // namespace lha64
