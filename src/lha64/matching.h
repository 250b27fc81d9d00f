// Matching the names given on the command line against entries: exactly as
// -vv lists them (escapes included) or as stored. A name that a file or
// link entry carries selects that entry alone; the name of a folder entry,
// and a name that no entry carries but that stands before a "/" in entry
// names (a folder the archive holds no entry for), also select everything
// below it.
#pragma once

#include "lzh/archive.h"

#include <string>
#include <vector>

namespace lha64 {

// The entry's listed name without a trailing '/', the key names match.
std::string matchKey(const std::string &display);

// For each member, whether a name selects it; unmatched collects the names
// that selected nothing. No names select everything. Time and memory grow
// linearly with the names and with the total length of the entry names.
std::vector<bool> selectMembers(const lzh::MemberList &members, const std::vector<std::string> &names,
                                std::vector<std::string> &unmatched);

}  // namespace lha64
