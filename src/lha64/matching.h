// Matching the names given on the command line against entries: exactly as
// -vv lists them (escapes included) or as stored, and a folder's name also
// matches everything below it.
#pragma once

#include "lzh/archive.h"

#include <string>
#include <vector>

namespace lha64 {

// The entry's listed name without a trailing '/', the key names match.
std::string matchKey(const std::string &display);

// For each member, whether a name selects it; unmatched collects the names
// that selected nothing. No names select everything.
std::vector<bool> selectMembers(const lzh::MemberList &members, const std::vector<std::string> &names,
                                std::vector<std::string> &unmatched);

}  // namespace lha64
