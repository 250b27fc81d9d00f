// lha64's temporaries: ".NAME.lha64-SUFFIX" beside the file they will
// replace (lzh/temp_file.h says how the suffix marks them). The salt has not
// changed since the first version that marked its temporaries, so a run
// still sweeps what killed runs of earlier versions left behind.
#pragma once

#include "lzh/temp_file.h"

namespace lha64 {

inline constexpr lzh::TempFamily kTempFamily{".lha64-", 0x6c686136342d746dULL};

}  // namespace lha64
