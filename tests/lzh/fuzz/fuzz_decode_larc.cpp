// Fuzzes the LArc decoders (-lzs-, -lz5-) and the stored methods.
#include "fuzz_decode_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const lzh::Method family[4] = {lzh::Method::lzs, lzh::Method::lz5, lzh::Method::lz4, lzh::Method::lh0};
  fuzzlzh::runDecode(family, data, size);
  return 0;
}
