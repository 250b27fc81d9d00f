// The free-space check before an extraction: the sizes the headers declare
// must fit on the target's file system with a reserve left over, so that an
// archive (or a small member that declares many GiB) cannot fill the disk
// before failing half-way.
#pragma once

#include <cstdint>
#include <string>

namespace lha64 {

// Space kept free beyond what the entries declare: the system, other
// programs and the file system's own bookkeeping need room too.
constexpr std::uint64_t kFreeSpaceReserve = 64u << 20;

// True when needed bytes (plus the reserve) fit on the file system of the
// folder target, or of its nearest existing parent when it does not exist
// yet; otherwise false with a message for the user. A file system that
// cannot tell its free space is not held against the extraction.
bool enoughFreeSpace(const std::string &target, std::uint64_t needed, std::string &error);

}  // namespace lha64
