// MSB-first bit reader over a ByteSource, with a 64-bit container.
//
// `bb` holds the upcoming stream bits left-aligned (the next bit is bit 63);
// `left` of them may be consumed. Bits below those are either zero or the true
// following bits, so a refill may OR the same bytes in twice. The fast refill
// loads 8 bytes big-endian and counts only whole bytes, leaving 56..63 valid
// bits; it needs no branch on the bit count. Near the end of the packed data
// the slow refill goes byte by byte and, once the data is exhausted, supplies
// zero bytes that it counts as "virtual": consuming any of them means the
// stream was truncated.
#pragma once

#include "lzh/codec.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace lzh {

inline std::uint64_t loadBe64(const std::uint8_t *p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

class BitReader {
public:
  static constexpr std::size_t CAPACITY = 256 * 1024;
  // Real bytes at `in` that canFast() promises: two fast refills' worth
  // (each reads 8 and counts at most 7), so a loop that refills once ahead
  // and once per iteration runs at least one iteration.
  static constexpr std::size_t FAST_BYTES = 16;
  // Bits a refill leaves consumable: whole bytes below the at most 7 bits
  // still pending, in a container that keeps at most 63 valid bits.
  static constexpr unsigned REFILL_MIN_BITS = 56;
  static_assert(REFILL_MIN_BITS % 8 == 0 && REFILL_MIN_BITS + 7 <= 63);

  BitReader() : buf_(new std::uint8_t[CAPACITY + 16]) {}

  void reset(ByteSource *src, std::uint64_t packedSize) {
    src_ = src;
    packedLeft_ = packedSize;
    srcDone_ = packedSize == 0;
    ioFailed_ = false;
    base_ = 0;
    in_ = 0;
    end_ = 0;
    virt_ = 0;
    bb_ = 0;
    left_ = 0;
    std::memset(buf_.get(), 0, 16);
  }

  // True when a fast refill plus one token's reads stay inside real data.
  bool canFast() const { return end_ - in_ >= FAST_BYTES; }

  // Requires canFast().
  void refillFast() {
    bb_ |= loadBe64(buf_.get() + in_) >> (left_ & 63);
    in_ += 7 - ((left_ >> 3) & 7);
    left_ |= REFILL_MIN_BITS;
  }

  // Any position: after it at least REFILL_MIN_BITS bits may be consumed.
  void refill() {
    if (left_ >= REFILL_MIN_BITS) return;
    if (end_ - in_ < FAST_BYTES && !srcDone_) fill();
    if (end_ - in_ >= 8) {
      refillFast();
      return;
    }
    while (left_ < REFILL_MIN_BITS) {
      std::uint64_t b = 0;
      if (in_ < end_) b = buf_[in_++];
      else ++virt_;
      bb_ |= b << (REFILL_MIN_BITS - left_);
      left_ += 8;
    }
  }

  // The reader's state for a loop that keeps it in locals: stores through
  // the output pointer may alias anything, so a loop working on the members
  // would write them back and reload them around every output byte.
  struct Cursor {
    const std::uint8_t *in;  // first byte not yet counted into bb
    std::uint64_t bb;
    unsigned left;
  };
  Cursor cursor() const { return {buf_.get() + in_, bb_, left_}; }
  void setCursor(const Cursor &c) {
    in_ = static_cast<std::size_t>(c.in - buf_.get());
    bb_ = c.bb;
    left_ = c.left;
  }
  // A cursor may refill as refillFast() does while its `in` is below this:
  // the 8 bytes it loads are real data. canFast() leaves room for more than
  // one such refill.
  const std::uint8_t *fastRefillEnd() const { return buf_.get() + end_ - 7; }

  std::uint32_t peek(unsigned k) const { return static_cast<std::uint32_t>(bb_ >> (64 - k)); }
  void consume(unsigned n) {
    bb_ <<= n;
    left_ -= n;
  }
  std::uint64_t container() const { return bb_; }

  // Reads n <= 32 bits (n >= 1), refilling as needed.
  std::uint32_t getBits(unsigned n) {
    if (left_ < n) refill();
    const std::uint32_t v = peek(n);
    consume(n);
    return v;
  }

  // More bits consumed than the packed data holds.
  bool truncated() const {
    const std::uint64_t counted = (base_ + in_ + virt_) * 8;
    return counted - left_ > (base_ + end_) * 8 && virt_ > 0;
  }
  // Far enough past the end that truncated() is certain: loops use this
  // cheap test to stop early.
  bool pastEnd() const { return virt_ > 8; }
  bool ioFailed() const { return ioFailed_; }

private:
  void fill() {
    std::uint8_t *b = buf_.get();
    if (in_ > 0) {
      std::memmove(b, b + in_, end_ - in_);
      base_ += in_;
      end_ -= in_;
      in_ = 0;
    }
    while (end_ < CAPACITY && packedLeft_ > 0) {
      std::size_t want = CAPACITY - end_;
      if (want > packedLeft_) want = static_cast<std::size_t>(packedLeft_);
      const std::size_t got = src_->read(b + end_, want);
      if (got == 0) {
        if (src_->failed()) ioFailed_ = true;
        packedLeft_ = 0;
        break;
      }
      end_ += got;
      packedLeft_ -= got;
    }
    if (packedLeft_ == 0) srcDone_ = true;
    std::memset(b + end_, 0, 16);
  }

  std::unique_ptr<std::uint8_t[]> buf_;
  ByteSource *src_ = nullptr;
  std::uint64_t packedLeft_ = 0;
  bool srcDone_ = true;
  bool ioFailed_ = false;
  std::uint64_t base_ = 0;  // bytes dropped from the front of buf_
  std::size_t in_ = 0;      // first byte not yet counted into bb_
  std::size_t end_ = 0;     // end of real data in buf_
  std::uint64_t virt_ = 0;  // zero bytes supplied past the end of the data
  std::uint64_t bb_ = 0;
  unsigned left_ = 0;
};

}  // namespace lzh
