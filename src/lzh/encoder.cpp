// Encoder: -lh0- (stored) and the -lh5-/-lh6-/-lh7- LZ77 + Huffman coder.
//
// The input is cut into chunks (encode_chunk.h), each held with the window
// before it. Tokens are parsed from a chunk (lazy matching over hash chains,
// or the price-based parsers at the tighter levels) into blocks of at most
// 65535 codes; a full block is Huffman-coded and its bytes are kept with the
// chunk, whose bit string joins the stream in order (lh_encode.cpp), so
// memory stays a chunk, the match finder and one block per thread whatever
// the input size.
#include "lzh/codec.h"

#include "lzh/block_encode.h"
#include "lzh/encoder_state.h"
#include "lzh/levels.h"

#include <algorithm>

namespace lzh {

Encoder::Encoder() : state_(new State) {}
Encoder::~Encoder() = default;

namespace {

EncodeResult storeEncode(ByteSource &in, ByteSink &out, const EncodeOptions &opt) {
  EncodeResult res;
  constexpr std::size_t PIECE = 256 * 1024;
  std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[PIECE]);
  std::uint8_t *buf = piece.get();
  for (;;) {
    const std::size_t got = in.read(buf, PIECE);
    if (got == 0) {
      if (in.failed()) res.result = Result::io_error;
      break;
    }
    res.crc = crc16(res.crc, buf, got);
    res.original += got;
    if (res.original > opt.packedLimit) {
      res.result = Result::too_big;
      break;
    }
    if (!out.write(buf, got)) {
      res.result = Result::io_error;
      break;
    }
    res.packed += got;
  }
  return res;
}

}  // namespace

EncodeResult Encoder::encode(Method method, ByteSource &in, ByteSink &out, const EncodeOptions &options) {
  EncoderState &st = *state_;
  switch (method) {
    case Method::lh0: return storeEncode(in, out, options);
    case Method::lh5:
    case Method::lh6:
    case Method::lh7: return encodeLz(st, *lhMethod(method), in, out, options);
    default: {
      EncodeResult res;
      res.result = Result::unsupported;
      return res;
    }
  }
}

EncodeResult encode(Method method, ByteSource &in, ByteSink &out, const EncodeOptions &options) {
  Encoder encoder;
  return encoder.encode(method, in, out, options);
}

}  // namespace lzh
