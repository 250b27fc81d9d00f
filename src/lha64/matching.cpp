#include "lha64/matching.h"

#include "lzh/names.h"

#include <unordered_map>

namespace lha64 {

std::string matchKey(const std::string &display) {
  std::string k = display;
  while (k.size() > 1 && k.back() == '/') k.pop_back();
  return k;
}

std::vector<bool> selectMembers(const lzh::MemberList &members, const std::vector<std::string> &names,
                                std::vector<std::string> &unmatched) {
  std::vector<bool> sel(members.size(), names.empty());
  if (names.empty()) return sel;
  // Index every prefix of every key once: a name then selects in O(1) per
  // member it matches, which keeps large archives and many names fast.
  std::unordered_map<std::string, std::vector<std::size_t>> byPrefix;
  // Keys are the stored names; a given name is unescaped first, so the
  // listed (escaped) form and the stored form both select the entry.
  for (std::size_t i = 0; i < members.size(); ++i) {
    std::string key = members[i].path.joined();
    byPrefix[key].push_back(i);
    for (std::size_t p = key.find('/', 1); p != std::string::npos; p = key.find('/', p + 1))
      byPrefix[key.substr(0, p)].push_back(i);
  }
  for (const std::string &n : names) {
    auto it = byPrefix.find(matchKey(lzh::unescapeName(n)));
    if (it == byPrefix.end()) {
      unmatched.push_back(n);
      continue;
    }
    for (std::size_t i : it->second) sel[i] = true;
  }
  return sel;
}

}  // namespace lha64
