// Joins bit strings that are not byte-aligned (the chunks of a member) into
// one byte stream, in order.
//
// The bits left over from the strings so far (0..7) are held back; each new
// string's bytes are shifted right past them on their way to the sink.
// Chunks are hundreds of KiB, so the shift costs well under 1% of coding
// them.
#pragma once

#include "lzh/codec.h"

#include <cstdint>
#include <vector>

namespace lzh {

class BitJoiner {
public:
  explicit BitJoiner(ByteSink &sink) : sink_(sink) {}

  // Appends n whole bytes, then the top `tailBits` bits of `tail`.
  bool append(const std::uint8_t *bytes, std::size_t n, std::uint8_t tail, unsigned tailBits) {
    if (n > 0) {
      if (carryBits_ == 0) {
        if (!write(bytes, n)) return false;
      } else {
        shifted_.resize(n);
        const unsigned r = carryBits_;
        std::uint8_t carry = carry_;
        for (std::size_t i = 0; i < n; ++i) {
          shifted_[i] = static_cast<std::uint8_t>(carry | bytes[i] >> r);
          carry = static_cast<std::uint8_t>(bytes[i] << (8 - r));
        }
        carry_ = carry;
        if (!write(shifted_.data(), n)) return false;
      }
    }
    if (tailBits == 0) return true;
    tail = static_cast<std::uint8_t>(tail & (0xFF00u >> tailBits));
    // carry_ holds carryBits_ bits from the top; the tail goes right after.
    const unsigned joined = (static_cast<unsigned>(carry_) << 8) | (static_cast<unsigned>(tail) << (8 - carryBits_));
    carryBits_ += tailBits;
    if (carryBits_ >= 8) {
      const std::uint8_t full = static_cast<std::uint8_t>(joined >> 8);
      carryBits_ -= 8;
      carry_ = static_cast<std::uint8_t>(joined);
      return write(&full, 1);
    }
    carry_ = static_cast<std::uint8_t>(joined >> 8);
    return true;
  }

  // Pads the held bits with zeros to a byte and writes it.
  bool finish() {
    if (carryBits_ == 0) return true;
    carryBits_ = 0;
    return write(&carry_, 1);
  }

  std::uint64_t written() const { return written_; }

private:
  bool write(const std::uint8_t *p, std::size_t n) {
    written_ += n;
    return sink_.write(p, n);
  }

  ByteSink &sink_;
  std::uint8_t carry_ = 0;
  unsigned carryBits_ = 0;
  std::uint64_t written_ = 0;
  std::vector<std::uint8_t> shifted_;
};

}  // namespace lzh
