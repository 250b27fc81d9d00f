// Decoder for -lh1- (LHarc 1.x): LZ77 over a 4 KiB window, literals and
// lengths coded with an adaptive Huffman tree, positions with a fixed code
// for the upper 6 bits plus 6 raw bits.
//
// The tree keeps its 627 nodes sorted by frequency; after every symbol the
// path from its leaf to the root is incremented, swapping a node forward
// past the nodes it now outweighs. When the root count reaches 0x8000 all
// counts are halved and the tree is rebuilt. The tree is the decoder's own
// state; the input only chooses branches, so no input can corrupt it. Every
// token emits at least one byte, so the loop ends by the original size.
#include "lzh/decode_frame.h"

#include <array>

namespace lzh {
namespace {

constexpr int NSYM = 314;  // 256 literals + lengths 3..60
constexpr int NODES = 2 * NSYM - 1;
constexpr int ROOT = NODES - 1;

struct AdaptiveTree {
  std::uint16_t freq[NODES + 1];
  std::uint16_t child[NODES];
  std::uint16_t parent[NODES + NSYM];

  void init() {
    for (int s = 0; s < NSYM; ++s) {
      freq[s] = 1;
      child[s] = static_cast<std::uint16_t>(NODES + s);
      parent[NODES + s] = static_cast<std::uint16_t>(s);
    }
    int i = 0;
    for (int j = NSYM; j < NODES; ++j) {
      freq[j] = static_cast<std::uint16_t>(freq[i] + freq[i + 1]);
      child[j] = static_cast<std::uint16_t>(i);
      parent[i] = parent[i + 1] = static_cast<std::uint16_t>(j);
      i += 2;
    }
    freq[NODES] = 0xFFFF;  // sentinel that stops the forward scans
    parent[ROOT] = 0;
  }

  void rebuild() {
    int j = 0;
    for (int i = 0; i < NODES; ++i) {
      if (child[i] >= NODES) {
        freq[j] = static_cast<std::uint16_t>((freq[i] + 1) / 2);
        child[j] = child[i];
        ++j;
      }
    }
    int i = 0;
    for (j = NSYM; j < NODES; ++j) {
      const unsigned f = freq[i] + freq[i + 1];
      int k = j - 1;
      while (f < freq[k]) --k;
      ++k;
      for (int m = j; m > k; --m) {
        freq[m] = freq[m - 1];
        child[m] = child[m - 1];
      }
      freq[k] = static_cast<std::uint16_t>(f);
      child[k] = static_cast<std::uint16_t>(i);
      i += 2;
    }
    for (i = 0; i < NODES; ++i) {
      const int c = child[i];
      if (c >= NODES) parent[c] = static_cast<std::uint16_t>(i);
      else parent[c] = parent[c + 1] = static_cast<std::uint16_t>(i);
    }
  }

  void update(int s) {
    if (freq[ROOT] == 0x8000) rebuild();
    int n = parent[NODES + s];
    do {
      const unsigned k = ++freq[n];
      if (k > freq[n + 1]) {
        int l = n + 1;
        while (k > freq[l + 1]) ++l;
        freq[n] = freq[l];
        freq[l] = static_cast<std::uint16_t>(k);
        const int a = child[n];
        parent[a] = static_cast<std::uint16_t>(l);
        if (a < NODES) parent[a + 1] = static_cast<std::uint16_t>(l);
        const int b = child[l];
        child[l] = static_cast<std::uint16_t>(a);
        parent[b] = static_cast<std::uint16_t>(n);
        if (b < NODES) parent[b + 1] = static_cast<std::uint16_t>(n);
        child[n] = static_cast<std::uint16_t>(b);
        n = l;
      }
      n = parent[n];
    } while (n != 0);
  }
};

// The fixed position-prefix code, as (u << 8 | length) per 8-bit lookahead.
constexpr std::array<std::uint16_t, 256> positionTable() {
  std::array<std::uint16_t, 256> t{};
  unsigned code = 0, u = 0;
  const unsigned counts[9] = {0, 0, 0, 1, 3, 8, 12, 24, 16};
  for (unsigned len = 3; len <= 8; ++len) {
    for (unsigned k = 0; k < counts[len]; ++k, ++u, ++code) {
      const unsigned first = code << (8 - len);
      for (unsigned m = 0; m < (1u << (8 - len)); ++m) t[first + m] = static_cast<std::uint16_t>((u << 8) | len);
    }
    code <<= 1;
  }
  return t;
}
constexpr auto POSITION_TABLE = positionTable();
static_assert(POSITION_TABLE[0] == 3 && POSITION_TABLE[255] == ((63 << 8) | 8));

}  // namespace

Result decodeLh1(DecoderState &st) {
  BitReader &br = st.in;
  AdaptiveTree tree;
  tree.init();
  return runDecodeFrame(st, [&](std::uint8_t *&op, std::uint8_t *) {
    int n = tree.child[ROOT];
    while (n < NODES) n = tree.child[n + static_cast<int>(br.getBits(1))];
    const int s = n - NODES;
    tree.update(s);
    if (s < static_cast<int>(NUM_LITERALS)) {
      *op++ = static_cast<std::uint8_t>(s);
      return Result::ok;
    }
    br.refill();
    const unsigned e = POSITION_TABLE[br.peek(8)];
    br.consume(e & 0xFF);
    const std::uint32_t dist = (((e >> 8) << 6) | br.getBits(6)) + 1;
    copyBytes(op, dist, static_cast<unsigned>(s) - MATCH_SYMBOL_BIAS);
    return Result::ok;
  });
}

}  // namespace lzh
