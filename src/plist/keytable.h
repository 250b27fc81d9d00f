// An ordered table from text keys to values whose keys ignore letter case.
//
// The property-list node keeps its values, type names and search marks in
// three of these. Entries are walked in the order their keys were first
// added; storing under an existing key (in any letter case) replaces the
// value in place and keeps the key's first spelling. Case folding is ASCII
// only: bytes outside A-Z (UTF-8 sequences included) compare exactly.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvo::plistcore {

// Folds ASCII letters to lower case; every other byte is kept.
inline std::string foldKey(std::string_view key) {
  std::string folded(key);
  for (char &c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

inline bool sameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

template <class V>
class KeyTable {
public:
  struct Entry {
    std::string key;
    V value;
  };

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool contains(std::string_view key) const { return position(key) != npos; }

  const V *find(std::string_view key) const {
    std::size_t at = position(key);
    return at == npos ? nullptr : &entries_[at].value;
  }
  V *find(std::string_view key) {
    std::size_t at = position(key);
    return at == npos ? nullptr : &entries_[at].value;
  }

  // The table's key-not-found failure: raised to the caller.
  const V &at(std::string_view key) const {
    const V *v = find(key);
    if (!v) throw std::out_of_range("Key not found: " + std::string(key));
    return *v;
  }

  // Stores the value; a new key goes to the end, an existing one keeps its place.
  void set(std::string_view key, V value) {
    std::string folded = foldKey(key);
    auto it = index_.find(folded);
    if (it != index_.end()) {
      entries_[it->second].value = std::move(value);
      return;
    }
    index_.emplace(std::move(folded), entries_.size());
    entries_.push_back(Entry{std::string(key), std::move(value)});
  }

  bool erase(std::string_view key) {
    auto it = index_.find(foldKey(key));
    if (it == index_.end()) return false;
    std::size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < entries_.size(); ++i) index_[foldKey(entries_[i].key)] = i;
    return true;
  }

  void clear() {
    entries_.clear();
    index_.clear();
  }

  // Position of the key in entry order, npos when absent.
  std::size_t position(std::string_view key) const {
    auto it = index_.find(foldKey(key));
    return it == index_.end() ? npos : it->second;
  }

  const std::string &keyAt(std::size_t i) const { return entries_.at(i).key; }
  const V &valueAt(std::size_t i) const { return entries_.at(i).value; }
  const std::vector<Entry> &entries() const { return entries_; }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace orvo::plistcore
