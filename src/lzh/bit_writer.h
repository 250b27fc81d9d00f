// MSB-first bit writer into a caller-sized byte buffer.
//
// A u64 accumulator holds `n` pending bits at its top. put() adds up to 32
// bits; once 32 or more are pending the whole bytes are stored big-endian
// with one 8-byte store (the buffer keeps 8 bytes of slack) and the
// remainder (< 8 bits) stays in the accumulator.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace lzh {

class BitWriter {
public:
  void start(std::uint8_t *out) {
    out_ = out;
    begin_ = out;
  }

  // Adds the low k bits of v (0 <= k <= 32; v < 2^k).
  void put(std::uint32_t v, unsigned k) {
    if (k == 0) return;
    acc_ |= static_cast<std::uint64_t>(v) << (64 - n_ - k);
    n_ += k;
    if (n_ >= 32) flushWhole();
  }

  // Stores all whole bytes; up to 7 bits stay pending.
  void flushWhole() {
    std::uint64_t be = acc_;
    if constexpr (std::endian::native == std::endian::little) be = __builtin_bswap64(be);
    std::memcpy(out_, &be, 8);
    out_ += n_ >> 3;
    acc_ = (n_ & ~7u) >= 64 ? 0 : acc_ << (n_ & ~7u);
    n_ &= 7;
  }

  // Pads the pending bits with zeros to a whole byte and stores it.
  void finish() {
    flushWhole();
    if (n_) {
      *out_++ = static_cast<std::uint8_t>(acc_ >> 56);
      acc_ = 0;
      n_ = 0;
    }
  }

  // Bytes stored since start() or the last rewind(); the pending bits stay.
  std::size_t stored() const { return static_cast<std::size_t>(out_ - begin_); }
  // Restarts the byte count at the buffer's front, carrying pending bits.
  void rewind() { out_ = begin_; }
  unsigned pendingBits() const { return n_; }
  // The pending bits (after flushWhole(), fewer than 8) at the top of a byte.
  std::uint8_t pendingTop() const { return static_cast<std::uint8_t>(acc_ >> 56); }

private:
  std::uint64_t acc_ = 0;
  unsigned n_ = 0;
  std::uint8_t *out_ = nullptr;
  std::uint8_t *begin_ = nullptr;
};

}  // namespace lzh
