// Whole files in one call.
#pragma once

#include <filesystem>
#include <string>

namespace orvotest {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path &file);

// Replaces the file with `data`, making its folder first; throws when the
// file cannot be written.
void writeFile(const std::filesystem::path &file, const std::string &data);

}  // namespace orvotest
