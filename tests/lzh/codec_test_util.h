// Helpers shared by the codec tests: memory sources and sinks, and one-call
// encode/decode wrappers over byte vectors.
#pragma once

#include "lzh/codec.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace lzhtest {

using Bytes = std::vector<std::uint8_t>;

// Serves the bytes in pieces of at most `step` to exercise refills.
class MemSource : public lzh::ByteSource {
public:
  explicit MemSource(const Bytes &data, std::size_t step = SIZE_MAX) : data_(data), step_(step) {}
  std::size_t read(std::uint8_t *buf, std::size_t n) override {
    n = std::min({n, data_.size() - pos_, step_});
    std::copy_n(data_.data() + pos_, n, buf);
    pos_ += n;
    return n;
  }
  std::size_t position() const { return pos_; }

private:
  const Bytes &data_;
  std::size_t step_;
  std::size_t pos_ = 0;
};

class MemSink : public lzh::ByteSink {
public:
  bool write(const std::uint8_t *data, std::size_t n) override {
    bytes.insert(bytes.end(), data, data + n);
    return true;
  }
  Bytes bytes;
};

inline Bytes toBytes(const std::string &s) { return Bytes(s.begin(), s.end()); }

inline lzh::EncodeResult encodeBytes(lzh::Method m, const Bytes &in, Bytes &out, int level = 0) {
  MemSource src(in);
  MemSink sink;
  lzh::EncodeOptions opt;
  opt.level = level;
  const lzh::EncodeResult r = lzh::encode(m, src, sink, opt);
  out = std::move(sink.bytes);
  return r;
}

inline lzh::DecodeResult decodeBytes(lzh::Method m, const Bytes &packed, std::uint64_t originalSize, Bytes &out,
                                     std::size_t step = SIZE_MAX) {
  MemSource src(packed, step);
  MemSink sink;
  const lzh::DecodeResult r = lzh::decode(m, src, packed.size(), originalSize, sink);
  out = std::move(sink.bytes);
  return r;
}

inline std::uint16_t crcOf(const Bytes &b) { return lzh::crc16(0, b.data(), b.size()); }

// A one-member level-0 archive around a packed stream (name "data.bin").
inline Bytes levelZeroArchive(lzh::Method m, const Bytes &packed, std::uint32_t original, std::uint16_t crc) {
  const std::string name = "data.bin";
  Bytes body;
  const std::string_view tag = lzh::methodTag(m);
  body.insert(body.end(), tag.begin(), tag.end());
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  le(static_cast<std::uint32_t>(packed.size()), 4);
  le(original, 4);
  le(0, 2);
  le(0x5A21, 2);
  body.push_back(0x20);
  body.push_back(0);
  body.push_back(static_cast<std::uint8_t>(name.size()));
  body.insert(body.end(), name.begin(), name.end());
  le(crc, 2);
  unsigned sum = 0;
  for (auto b : body) sum += b;
  Bytes a(2 + body.size() + packed.size() + 1, 0);
  a[0] = static_cast<std::uint8_t>(body.size());
  a[1] = static_cast<std::uint8_t>(sum);
  std::copy(body.begin(), body.end(), a.begin() + 2);
  std::copy(packed.begin(), packed.end(), a.begin() + 2 + static_cast<std::ptrdiff_t>(body.size()));
  return a;
}

// Seeded data generators.
inline Bytes randomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto &x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

// Text-like data: words from a small vocabulary with a skewed choice, so it
// has both literals and matches at all distances.
inline Bytes textBytes(std::size_t n, std::uint32_t seed) {
  static const char *words[] = {"the ",      "codec ",   "window ",   "struct ",    "return ", "int ",       "const ",
                                "unsigned ", "(void)",   ";\n",       "{\n",        "}\n",     "#include <", ">\n",
                                "static ",   "inline ",  "template ", "namespace ", "if (",    ") ",         "for (",
                                "while ",    "0x",       "= ",        "+= ",        "->",      "::",         "// ",
                                "LZH ",      "huffman ", "block ",    "match "};
  std::mt19937 rng(seed);
  Bytes b;
  b.reserve(n + 16);
  while (b.size() < n) {
    const auto r = static_cast<unsigned>(rng());  // mt19937 gives 32 bits
    if (r % 7 == 0) {
      b.push_back(static_cast<std::uint8_t>('a' + (r >> 8) % 26));
      continue;
    }
    const char *w = words[(r >> 4) % 32 * ((r >> 12) % 3 == 0 ? 1 : 0) + ((r >> 4) % 8) * ((r >> 12) % 3 != 0)];
    for (const char *p = w; *p && b.size() < n; ++p) b.push_back(static_cast<std::uint8_t>(*p));
  }
  return b;
}

}  // namespace lzhtest
