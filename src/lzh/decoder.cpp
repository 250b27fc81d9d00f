// Decoder: per-member dispatch to the method decoders over one reusable
// state (input buffer, output window, tables).
#include "lzh/codec.h"
#include "lzh/decoder_state.h"

namespace lzh {

const std::uint8_t *lz5InitialHistory();  // larc_decode.cpp

struct Decoder::State : DecoderState {};

Decoder::Decoder() : state_(new State) {}
Decoder::~Decoder() = default;

namespace {

// -lh0-, -lz4- and -pm0-: the data is the file. Reads straight into the window's
// chunk and flushes it, so the CRC and sink handling are the same as for the
// compressed methods.
Result copyStored(ByteSource &src, std::uint64_t packedSize, OutputWindow &w) {
  std::uint64_t avail = packedSize;
  while (!w.done()) {
    std::size_t want = static_cast<std::size_t>(w.limit - w.op);
    if (want == 0) {
      if (!w.flush()) return Result::io_error;
      continue;
    }
    if (want > avail) want = static_cast<std::size_t>(avail);
    const std::size_t got = want ? src.read(w.op, want) : 0;
    if (got == 0) {
      if (!w.flush()) return Result::io_error;
      return src.failed() ? Result::io_error : Result::truncated;
    }
    w.op += got;
    avail -= got;
  }
  return Result::ok;
}

// -lh6- streams are read with the -lh7- offset alphabet: a valid -lh6-
// stream decodes identically, and some tools wrote -lh7- data under the
// -lh6- tag. The output window always reaches 64 KiB back, so only the
// offset alphabet (np, pbit) differs between the rows.
const MethodParams &decodeParams(Method m) { return *lhMethod(m == Method::lh6 ? Method::lh7 : m); }

static_assert(OutputWindow::WIDE_HISTORY >= LHX_METHOD.window, "the wide history holds every -lhx- offset");

}  // namespace

DecodeResult Decoder::decode(Method method, ByteSource &packed, std::uint64_t packedSize, std::uint64_t originalSize,
                             ByteSink &out) {
  DecoderState &st = *state_;
  DecodeResult res;
  st.out.reset(&out, originalSize, method == Method::lz5 ? lz5InitialHistory() : nullptr,
               method == Method::lhx ? OutputWindow::WIDE_HISTORY : OutputWindow::HISTORY);
  switch (method) {
    case Method::lh0:
    case Method::lz4:
    case Method::pm0: res.result = copyStored(packed, packedSize, st.out); break;
    case Method::lhd: res.result = originalSize == 0 ? Result::ok : Result::bad_data; break;
    case Method::lh1:
    case Method::lh4:
    case Method::lh5:
    case Method::lh6:
    case Method::lh7:
    case Method::lzs:
    case Method::lz5:
    case Method::lhx:
      st.in.reset(&packed, packedSize);
      if (method == Method::lh1) res.result = decodeLh1(st);
      else if (method == Method::lzs) res.result = decodeLzs(st);
      else if (method == Method::lz5) res.result = decodeLz5(st);
      else if (method == Method::lhx) res.result = decodeLhWide(st, LHX_METHOD);
      else res.result = decodeLh(st, decodeParams(method));
      break;
  }
  res.crc = st.out.crc();
  res.written = st.out.written();
  return res;
}

DecodeResult decode(Method method, ByteSource &packed, std::uint64_t packedSize, std::uint64_t originalSize,
                    ByteSink &out) {
  Decoder decoder;
  return decoder.decode(method, packed, packedSize, originalSize, out);
}

}  // namespace lzh
