// Internal: entry names of ZIP files written without the UTF-8 flag.
// Japanese Windows writes them in Shift_JIS (code page 932), western Windows
// in code page 437; libarchive hands such names over as raw bytes, which would
// become file names no desktop shows properly, nor lha64 lists.
#pragma once

#include <string>

namespace orvo::conversion {

bool isValidUtf8(const std::string &text);

// The name as UTF-8: unchanged when it is valid UTF-8 already; otherwise read
// as code page 932 when it is valid there, else as code page 437 (which
// accepts every byte). A backslash in a name so read is a folder separator.
std::string utf8EntryName(const std::string &raw);

}  // namespace orvo::conversion
