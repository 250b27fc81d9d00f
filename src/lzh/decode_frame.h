// The loop every compressed method's decoder runs in: flush the output
// window when its chunk is full, stop once the original size is written, give
// up once the input is certainly exhausted, and turn the reader's state into
// the member's final result. Each method supplies only its step, which
// decodes one or more tokens at `op`.
//
// A step may start a token only while `op < limit`; the window's margin
// takes whatever one token writes past the limit (at most MAX_MATCH plus the
// copy overrun of match_copy.h). Bytes past the original size are dropped by
// the flush, so a step never needs to know where the member ends.
#pragma once

#include "lzh/decoder_state.h"

namespace lzh {

// What a member's decode ends with: a failed source or a stream read past
// its packed size outranks whatever the step made of the bits it was given
// (a truncated stream often looks like a bad table first).
inline Result finalStatus(const BitReader &br, Result r) {
  if (br.ioFailed()) return Result::io_error;
  if (br.truncated()) return Result::truncated;
  return r;
}

// Step: Result(std::uint8_t *&op, std::uint8_t *limit); anything but
// Result::ok ends the member with that result.
template <class Step>
Result runDecodeFrame(DecoderState &st, Step &&step) {
  BitReader &br = st.in;
  OutputWindow &w = st.out;
  std::uint8_t *op = w.op;
  for (;;) {
    if (op >= w.limit) [[unlikely]] {
      w.op = op;
      if (!w.flush()) return Result::io_error;
      if (w.done()) break;
      op = w.op;
    }
    // Tokens and block headers consume bits, so a stream that runs on into
    // the zero padding past its end stops here instead of producing the
    // whole original size.
    if (br.pastEnd()) [[unlikely]]
      return finalStatus(br, Result::truncated);
    const Result r = step(op, w.limit);
    if (r != Result::ok) [[unlikely]]
      return finalStatus(br, r);
  }
  return finalStatus(br, Result::ok);
}

}  // namespace lzh
