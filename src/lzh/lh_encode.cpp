// The -lh5-/-lh6-/-lh7- encoder driver: input buffering and sliding, and
// the choice of parser (parse.h) for the level.
#include "parse.h"

#include <algorithm>
#include <cstring>

namespace lzh {

EncodeResult encodeLz(EncoderState &st, const MethodParams &method, ByteSource &in, ByteSink &sink,
                      const EncodeOptions &options) {
  EncodeResult res;
  const int level = std::clamp(options.level, 0, MAX_LEVEL);
  const LevelParams &lv = LEVELS[static_cast<std::size_t>(level)];
  // Distances stop one short of the window (the largest the format codes),
  // as the readers of every era accept.
  const unsigned maxDist = method.window - 1;

  std::uint8_t *buf = st.buf.get();
  st.chains.reset();
  const bool trees = lv.parser == Parser::trees;
  BlockOutput out(st, sink, method, options.packedLimit, !trees);
  st.haveBlockModel = false;
  if (trees) resetOptimal(st);
  // The tree parser wants whole 64 KiB blocks, so it keeps more input ahead
  // of the parse position.
  const std::uint32_t ahead = static_cast<std::uint32_t>(EncoderState::LOOKAHEAD) + (trees ? 65536u : 0u);
  std::uint32_t pos = 0, end = 0, inserted = 0;
  bool eof = false;

  for (;;) {
    if (!eof && end - pos <= ahead) {
      if (end == EncoderState::CAPACITY) {
        // Keep >= 64 KiB before pos; a multiple of 64 KiB keeps chain slots.
        const std::uint32_t shift = (pos - static_cast<std::uint32_t>(EncoderState::HISTORY)) & ~0xFFFFu;
        std::memmove(buf, buf + shift, end - shift);
        st.chains.slide(shift);
        if (trees) slideOptimal(st, shift);
        pos -= shift;
        end -= shift;
        inserted -= shift;
      }
      while (end < EncoderState::CAPACITY) {
        const std::size_t got = in.read(buf + end, EncoderState::CAPACITY - end);
        if (got == 0) {
          if (in.failed()) res.result = Result::io_error;
          eof = true;
          break;
        }
        res.crc = crc16(res.crc, buf + end, got);
        res.original += got;
        end += static_cast<std::uint32_t>(got);
      }
      if (res.result != Result::ok) return res;
      std::memset(buf + end, 0, EncoderState::SLACK);
      continue;
    }
    const std::uint32_t limit = eof ? end : end - ahead;
    if (pos >= limit) {
      if (eof) break;
      continue;
    }
    switch (lv.parser) {
      case Parser::lazy: parseLazy(st, lv, maxDist, pos, limit, end, inserted, out); break;
      case Parser::chains: parseChains(st, lv, maxDist, pos, limit, inserted, out); break;
      case Parser::trees: parseOptimal(st, lv, maxDist, pos, limit, inserted, out); break;
    }
    if (out.result() != Result::ok) break;
  }
  out.finish();
  res.packed = out.packed();
  if (out.result() != Result::ok) res.result = out.result();
  return res;
}

}  // namespace lzh
