// Folding for CRC-16/ARC with carry-less multiplication.
//
// The CRC is the message polynomial M(x) times x^16 modulo
// P(x) = x^16 + x^15 + x^2 + 1, so any message congruent to M modulo P has
// the same CRC. A 16-byte accumulator A followed by 16 more bytes B is
// A * x^128 + B; with A = L * x^64 + H (L its first 8 bytes, H the next 8),
// A * x^128 is congruent to L * (x^192 mod P) + H * (x^128 mod P), two
// 64 x 16-bit carry-less products that fit in 128 bits. So each step
// replaces A by those two products plus B, and the accumulator stays 16
// bytes whatever the length. The table CRC of the final 16 bytes is the CRC
// of everything folded. The running CRC enters as an XOR into the first two
// bytes, as in the table version.
//
// Bit order: the CRC is reflected, so the first message bit is bit 0 of
// the register and stands for the highest power. A carry-less product of two
// such 64-bit halves lands one bit short of that alignment, so the constants
// are taken one power lower (x^191, x^127) and the product's own shift puts
// it in place. Four accumulators 64 bytes apart fold the same way with
// x^575 and x^511.
#include "lzh/crc16_fold.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lzh::detail {
namespace {

constexpr std::uint32_t POLY = 0x18005;  // x^16 + x^15 + x^2 + 1

// x^k mod P, bit d holding the coefficient of x^d.
constexpr std::uint64_t xPowMod(unsigned k) {
  std::uint32_t r = 1;
  for (unsigned i = 0; i < k; ++i) {
    r <<= 1;
    if (r & 0x10000) r ^= POLY;
  }
  return r;
}

// Register form of a polynomial of degree < 64: bit j holds the
// coefficient of x^(63 - j).
constexpr std::uint64_t registerForm(std::uint64_t poly) {
  std::uint64_t r = 0;
  for (unsigned d = 0; d < 64; ++d)
    if ((poly >> d) & 1) r |= std::uint64_t{1} << (63 - d);
  return r;
}

// Folding across 128 bits (one accumulator onto the next 16 bytes) and
// across 512 bits (four accumulators, each onto the block 64 bytes on).
constexpr std::uint64_t K128_FIRST = registerForm(xPowMod(128 + 64 - 1));  // multiplies L
constexpr std::uint64_t K128_SECOND = registerForm(xPowMod(128 - 1));      // multiplies H
constexpr std::uint64_t K512_FIRST = registerForm(xPowMod(512 + 64 - 1));
constexpr std::uint64_t K512_SECOND = registerForm(xPowMod(512 - 1));
static_assert(xPowMod(16) == (POLY & 0xFFFF));

}  // namespace

#if defined(__x86_64__)

bool crc16FoldAvailable() {
  static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return available;
}

[[gnu::target("pclmul,sse4.1")]] inline __m128i fold(__m128i a, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), next);
}

[[gnu::target("pclmul,sse4.1")]] inline __m128i load(const std::uint8_t *p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// One accumulator waits on each multiplication before the next; four
// independent ones over 64-byte steps keep the multiplier busy, and are
// folded into one at the end.
[[gnu::target("pclmul,sse4.1")]] std::size_t crc16Fold(std::uint16_t crc, const std::uint8_t *data, std::size_t n,
                                                       std::uint8_t folded_ret[16]) {
  const __m128i k128 = _mm_set_epi64x(static_cast<long long>(K128_SECOND), static_cast<long long>(K128_FIRST));
  __m128i a = _mm_xor_si128(load(data), _mm_cvtsi32_si128(crc));
  std::size_t i = 16;
  if (n >= 128) {
    const __m128i k512 = _mm_set_epi64x(static_cast<long long>(K512_SECOND), static_cast<long long>(K512_FIRST));
    __m128i b = load(data + 16), c = load(data + 32), d = load(data + 48);
    for (i = 64; i + 64 <= n; i += 64) {
      a = fold(a, k512, load(data + i));
      b = fold(b, k512, load(data + i + 16));
      c = fold(c, k512, load(data + i + 32));
      d = fold(d, k512, load(data + i + 48));
    }
    a = fold(fold(fold(a, k128, b), k128, c), k128, d);
  }
  for (; i + 16 <= n; i += 16) a = fold(a, k128, load(data + i));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(folded_ret), a);
  return i;
}

#else

bool crc16FoldAvailable() { return false; }
std::size_t crc16Fold(std::uint16_t, const std::uint8_t *, std::size_t, std::uint8_t[16]) { return 0; }

#endif

}  // namespace lzh::detail
