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
// yields an opened archive with no members and a closed reader.
std::unique_ptr<OpenedArchive> openArchive(const std::string &path, bool allowMissing, bool &missing);

}  // namespace lha64
