/*
 * Splits text at each terminator; a final terminator adds no empty line, so "a\nb\n" gives two
 * lines and "" none.
 */
#include "plisttestsupport.h"

namespace plisttest {

std::vector<std::string> lines(const std::string &text, char terminator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(terminator, start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace plisttest
