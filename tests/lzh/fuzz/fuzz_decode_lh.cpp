// Fuzzes the static-Huffman block decoder (-lh4- ... -lh7-).
#include "fuzz_decode_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const lzh::Method family[4] = {lzh::Method::lh4, lzh::Method::lh5, lzh::Method::lh6, lzh::Method::lh7};
  fuzzlzh::runDecode(family, data, size);
  return 0;
}
