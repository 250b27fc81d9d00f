#include "lha64/matching.h"

#include "lzh/names.h"

#include <unordered_map>
#include <unordered_set>

namespace lha64 {

std::string matchKey(const std::string &display) {
  std::string k = display;
  while (k.size() > 1 && k.back() == '/') k.pop_back();
  return k;
}

namespace {

// The entries of an archive by name: those that carry a key exactly, and
// those that lie below a key (every folder part of their names).
struct NameIndex {
  struct Exact {
    std::vector<std::size_t> members;
    bool folder = false;  // one of them is a folder entry
  };
  std::unordered_map<std::string, Exact> exact;
  std::unordered_map<std::string, std::vector<std::size_t>> below;

  explicit NameIndex(const lzh::MemberList &members) {
    // Keys are the stored names; a given name is unescaped first, so the
    // listed (escaped) form and the stored form both select the entry.
    for (std::size_t i = 0; i < members.size(); ++i) {
      const std::string key = members[i].path.joined();
      Exact &e = exact[key];
      e.members.push_back(i);
      e.folder = e.folder || members[i].path.directory;
      for (std::size_t p = key.find('/', 1); p != std::string::npos; p = key.find('/', p + 1))
        below[key.substr(0, p)].push_back(i);
    }
  }
};

}  // namespace

std::vector<bool> selectMembers(const lzh::MemberList &members, const std::vector<std::string> &names,
                                std::vector<std::string> &unmatched) {
  std::vector<bool> sel(members.size(), names.empty());
  if (names.empty()) return sel;
  const NameIndex index(members);
  // A name given twice selects nothing new: each key is resolved once, so
  // repeated names cost a lookup each, not another pass over their entries.
  std::unordered_set<std::string> done;
  for (const std::string &n : names) {
    std::string key = matchKey(lzh::unescapeName(n));
    auto exact = index.exact.find(key);
    auto below = index.below.find(key);
    if (exact == index.exact.end() && below == index.below.end()) {
      unmatched.push_back(n);
      continue;
    }
    if (!done.insert(std::move(key)).second) continue;
    bool withContents = true;  // a folder the archive holds no entry for
    if (exact != index.exact.end()) {
      for (std::size_t i : exact->second.members) sel[i] = true;
      // A file or link selects itself alone, even when other entries are
      // named as if below it: "a.txt" never selects "a.txt/x".
      withContents = exact->second.folder;
    }
    if (withContents && below != index.below.end())
      for (std::size_t i : below->second) sel[i] = true;
  }
  return sel;
}

}  // namespace lha64
