// Pieces of the member walk that the plain scan (archive_scan.cpp) and the
// recovering walk (archive_recover.cpp) share. Internal to the library.
#pragma once

#include "lzh/header.h"

#include <cstddef>
#include <cstdint>

namespace lzh::scan {

constexpr std::size_t kLevelOffset = 20;  // level byte, the same at every level
constexpr std::size_t kProbe = kLevelOffset + 1;

// Header bytes that candidates may make one search read before the search
// changes course. A real stub holds a few decoys of a few hundred bytes; a
// file packed with look-alikes whose extended headers overlap (every
// candidate walking the same long chain) would otherwise cost time quadratic
// in its size.
constexpr std::uint64_t kSearchBudget = 32u << 20;

// Counts the bytes candidate headers read, to hold a search to its budget.
class CountingReader : public RandomReader {
public:
  explicit CountingReader(RandomReader &in) : in_(in) {}
  std::size_t readAt(std::uint64_t offset, std::uint8_t *buf, std::size_t n) override {
    std::size_t got = in_.readAt(offset, buf, n);
    read_ += got;
    return got;
  }
  std::uint64_t size() const override { return in_.size(); }
  std::uint64_t bytesRead() const { return read_; }

private:
  RandomReader &in_;
  std::uint64_t read_ = 0;
};

// True when every byte from offset to the end is 0x00 or 0x1A.
bool paddingOnly(RandomReader &in, std::uint64_t offset);

// True when the bytes at offset were a header before damage hit them (see
// archive_scan.cpp), as against trailing data that never was one.
bool headerShapedAt(RandomReader &in, std::uint64_t offset);

}  // namespace lzh::scan
