// MacBinary, as Mac LHA tools store each file: a 128-byte header, the data
// fork and the resource fork, each padded to 128 bytes. MacBinary II and III
// are recognised by the CRC of the header's first 124 bytes; MacBinary I has
// no CRC and is recognised by its zero bytes, its name length and forks whose
// padded lengths add up to the entry's size exactly. On extraction the data fork
// becomes the file; a resource fork is kept beside it as an AppleDouble file
// "._NAME", the form macOS itself writes on file systems without forks, so
// copying the folder back to a Mac (or serving it with netatalk) joins them.
#pragma once

#include "lha64/temp_cleanup.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace lha64 {

constexpr std::size_t kMacBinaryHeaderSize = 128;

struct MacBinaryLayout {
  std::uint64_t dataStart = 0, dataLength = 0;
  std::uint64_t rsrcStart = 0, rsrcLength = 0;
  std::array<std::uint8_t, 32> finderInfo{};  // FInfo + FXInfo, as AppleDouble stores them
};

// The layout of a MacBinary file of total bytes whose header is h, or
// nothing when h is not such a header (reserved bytes set, a bad name
// length, forks that do not fit in total; without a matching CRC, padded
// forks that do not fill total exactly).
std::optional<MacBinaryLayout> parseMacBinary(const std::uint8_t (&h)[kMacBinaryHeaderSize], std::uint64_t total);

// The AppleDouble header that comes before a resource fork of l.rsrcLength
// bytes: Finder info, then the resource fork entry.
std::string appleDoubleHeader(const MacBinaryLayout &l);

// The name of the AppleDouble file beside name.
inline std::string appleDoubleName(const std::string &name) { return "._" + name; }

// Replaces the decoded member in the temporary file temp (in dirFd, written
// through fd, total bytes) by its data fork when it is a MacBinary file: fd
// and temp then name a new temporary file, and rsrcTemp names a temporary
// AppleDouble file when there is a resource fork (else it is empty). Returns
// false with why when writing fails; the member is then not extracted. A
// member that is not MacBinary is left as it is. The new temporary files are
// registered with dataGuard and rsrcGuard for removal on an interrupting
// signal.
bool unwrapMacBinary(int dirFd, const std::string &name, std::uint64_t total, int &fd, std::string &temp,
                     TempGuard &dataGuard, TempGuard &rsrcGuard, std::string &rsrcTemp, std::string &why);

}  // namespace lha64
