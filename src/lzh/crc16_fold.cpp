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
// it in place.
#include "crc16_fold.h"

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

constexpr std::uint64_t K_FIRST = registerForm(xPowMod(192 - 1));   // multiplies L
constexpr std::uint64_t K_SECOND = registerForm(xPowMod(128 - 1));  // multiplies H
static_assert(xPowMod(16) == (POLY & 0xFFFF));

}  // namespace

#if defined(__x86_64__)

bool crc16FoldAvailable() {
  static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return available;
}

[[gnu::target("pclmul,sse4.1")]] std::size_t crc16Fold(std::uint16_t crc, const std::uint8_t *data, std::size_t n,
                                                      std::uint8_t folded_ret[16]) {
  const __m128i k = _mm_set_epi64x(static_cast<long long>(K_SECOND), static_cast<long long>(K_FIRST));
  __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data)), _mm_cvtsi32_si128(crc));
  std::size_t i = 16;
  for (; i + 16 <= n; i += 16) {
    const __m128i first = _mm_clmulepi64_si128(a, k, 0x00);
    const __m128i second = _mm_clmulepi64_si128(a, k, 0x11);
    a = _mm_xor_si128(_mm_xor_si128(first, second), _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i)));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i *>(folded_ret), a);
  return i;
}

#else

bool crc16FoldAvailable() { return false; }
std::size_t crc16Fold(std::uint16_t, const std::uint8_t *, std::size_t, std::uint8_t[16]) { return 0; }

#endif

}  // namespace lzh::detail
