// Round-trip fuzzing of the encoders. Byte 0: method (low 2 bits: lh0,
// lh5, lh6, lh7) and level (high bits mod 10); the rest is the input, which
// is repeated `byte 1 % 8 + 1` times so long inputs with far matches occur.
// Requires: encoding succeeds, is deterministic (a reused encoder writes
// the same bytes as a fresh one), and decodes back to the input with the
// same CRC.
#include "lzh/codec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class VecSource : public lzh::ByteSource {
public:
  explicit VecSource(const std::vector<std::uint8_t> &v) : v_(v) {}
  std::size_t read(std::uint8_t *buf, std::size_t n) override {
    if (n > v_.size() - pos_) n = v_.size() - pos_;
    if (n == 0) return 0;
    std::memcpy(buf, v_.data() + pos_, n);
    pos_ += n;
    return n;
  }

private:
  const std::vector<std::uint8_t> &v_;
  std::size_t pos_ = 0;
};

class VecSink : public lzh::ByteSink {
public:
  bool write(const std::uint8_t *d, std::size_t n) override {
    v.insert(v.end(), d, d + n);
    return true;
  }
  std::vector<std::uint8_t> v;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2) return 0;
  static const lzh::Method methods[4] = {lzh::Method::lh0, lzh::Method::lh5, lzh::Method::lh6, lzh::Method::lh7};
  const lzh::Method m = methods[data[0] & 3];
  lzh::EncodeOptions opt;
  opt.level = (data[0] >> 2) % 10;
  std::vector<std::uint8_t> input;
  for (int r = 0; r <= data[1] % 8; ++r) input.insert(input.end(), data + 2, data + size);

  static lzh::Encoder reused;  // carries state from earlier inputs
  VecSource s1(input), s2(input);
  VecSink p1, p2;
  const lzh::EncodeResult e1 = lzh::encode(m, s1, p1, opt);
  const lzh::EncodeResult e2 = reused.encode(m, s2, p2, opt);
  if (e1.result != lzh::Result::ok || e2.result != lzh::Result::ok) std::abort();
  if (p1.v != p2.v || e1.crc != e2.crc || e1.packed != p1.v.size() || e1.original != input.size()) std::abort();

  VecSource ps(p1.v);
  VecSink out;
  const lzh::DecodeResult d = lzh::decode(m, ps, p1.v.size(), input.size(), out);
  if (d.result != lzh::Result::ok || out.v != input || d.crc != e1.crc) std::abort();
  return 0;
}
