/*
 * Reads and writes whole files in binary mode; an unreadable file reads as an empty string, while
 * a failed write throws.
 */
#include "files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace orvotest {

std::string readFile(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path &file, const std::string &data) {
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << data;
  out.close();
  // Closing flushes the data first, so a failed flush also shows in the stream state checked here.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace orvotest
