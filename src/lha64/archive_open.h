// Opening an existing archive for a command: read and scan it, reporting any
// failure as an "lha64: " line.
#pragma once

#include "lzh/archive.h"

#include <memory>
#include <string>

namespace lha64 {

struct OpenedArchive {
  lzh::FileReader reader;
  lzh::ArchiveScan scan;
};

// Returns null after printing the reason. With allowMissing, a missing file
// yields an opened archive with no members and a closed reader. With
// recover, the walk goes on past damage (lzh::recoverArchive).
std::unique_ptr<OpenedArchive> openArchive(const std::string &path, bool allowMissing, bool &missing,
                                           bool recover = false);

// After a listing, extraction or test of what could be read: says on stderr
// where the archive broke off, or which trailing bytes were ignored. Returns
// true when the archive is damaged (the command then exits with 1). After a
// recovering walk, every damaged stretch is reported, with the entries whose
// headers were readable but whose data lies in it.
bool reportDamage(const std::string &path, const lzh::ArchiveScan &scan, const char *consequence);

// Before -a or -d rewrite the archive: true when it was read to its end.
// Otherwise prints why it stays as it is, since a rewrite would drop
// everything after the damage.
bool readyForRewrite(const std::string &path, const lzh::ArchiveScan &scan);

}  // namespace lha64
