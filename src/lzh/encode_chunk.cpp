// Reading and encoding one chunk (encode_chunk.h).
#include "lzh/encode_chunk.h"

#include "lzh/block_output.h"
#include "lzh/parse.h"

#include <algorithm>
#include <cstring>

namespace lzh {
namespace {

class VectorSink : public ByteSink {
public:
  explicit VectorSink(std::vector<std::uint8_t> &v) : v_(v) {}
  bool write(const std::uint8_t *data, std::size_t n) override {
    v_.insert(v_.end(), data, data + n);
    return true;
  }

private:
  std::vector<std::uint8_t> &v_;
};

}  // namespace

std::uint32_t readChunk(ByteSource &in, const ChunkInput *prev, std::uint32_t window, ChunkInput &next,
                        EncodeResult &res) {
  std::uint32_t keep = 0;
  if (prev) {
    keep = std::min(window, prev->history + prev->size);
    std::memmove(next.data() - keep, prev->data() + prev->size - keep, keep);
  }
  next.history = keep;
  std::uint32_t n = 0;
  while (n < next.capacity) {
    const std::size_t got = in.read(next.data() + n, next.capacity - n);
    if (got == 0) break;
    res.crc = crc16(res.crc, next.data() + n, got);
    res.original += got;
    n += static_cast<std::uint32_t>(got);
  }
  next.size = n;
  // Hashes of the last positions read a few bytes past the chunk: make them
  // the same whatever follows it.
  std::memset(next.data() + n, 0, ChunkInput::SLACK);
  return n;
}

void encodeChunk(EncoderState &st, const MethodParams &method, const LevelParams &lv, const ChunkInput &in,
                 std::uint64_t packedLimit, ChunkOutput &out) {
  // Distances stop one short of the window (the largest the format codes),
  // as the readers of every era accept.
  const unsigned maxDist = method.window - 1;
  const bool trees = lv.parser == Parser::trees;
  st.input = in.buf.get();
  st.chains.reset();
  st.haveBlockModel = false;
  if (trees) resetOptimal(st);
  out.bytes.clear();
  VectorSink sink(out.bytes);
  BlockOutput blocks(st, sink, method, packedLimit, !trees);

  // The parsers insert every position from `inserted` on before searching
  // past it: starting at the history primes the match finder.
  const std::uint32_t start = ChunkInput::HISTORY, end = start + in.size;
  std::uint32_t pos = start, inserted = start - in.history;
  switch (lv.parser) {
    case Parser::lazy: parseLazy(st, lv, maxDist, pos, end, end, inserted, blocks); break;
    case Parser::chains: parseChains(st, lv, maxDist, pos, end, inserted, blocks); break;
    case Parser::trees: parseOptimal(st, lv, maxDist, pos, end, inserted, blocks); break;
  }
  blocks.endChunk(out.tail, out.tailBits);
  out.result = blocks.result();
}

}  // namespace lzh
