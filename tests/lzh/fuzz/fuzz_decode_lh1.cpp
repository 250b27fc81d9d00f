// Fuzzes the adaptive-Huffman -lh1- decoder.
#include "fuzz_decode_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const lzh::Method family[4] = {lzh::Method::lh1, lzh::Method::lh1, lzh::Method::lh1, lzh::Method::lh1};
  fuzzlzh::runDecode(family, data, size);
  return 0;
}
