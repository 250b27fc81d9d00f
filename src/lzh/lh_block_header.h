// Block headers of -lh4- ... -lh7-: the code count and the three code
// tables (T, then C coded with T, then P), read into decode tables. Every
// table the stream describes is checked: lengths over 16 bits, codes that
// are oversubscribed or incomplete, counts beyond the alphabet and zero runs
// past its end are bad data.
#pragma once

#include "lzh/bit_reader.h"
#include "lzh/huffman_decode.h"
#include "lzh/lh_format.h"

#include <cstdint>

namespace lzh {

struct LhTables {
  huff::Table c, t, p;
};

// Reads one block header; `codes_ret` gets its code count (1..65535). For a
// method with more than NP_MAX offset symbols (-lhx-) the P entries hold the
// offset symbol, not its base and extra bits.
Result readBlockHeader(BitReader &br, LhTables &tables, const MethodParams &method, std::uint32_t &codes_ret);

}  // namespace lzh
