// Puts a finished file in its place: a conversion writes its result under a
// temporary name in the target's folder and renames it only once it is whole,
// so a new ZIP or archive never shows up half-written.
#pragma once

#include <filesystem>
#include <string>

namespace orvo::conversion {

enum class Placement {
  Replace,   // over the target, whatever is there (a folder is refused)
  KeepBoth,  // never over anything: the target's name when it is free, else
             // the first free of "NAME (2).ext", "NAME (3).ext", ...
};

// "NAME (n).ext" beside `target` ("Data.zip", 2 gives "Data (2).zip"; a
// name without an extension gets the number at its end).
std::filesystem::path numberedName(const std::filesystem::path &target, int number);

struct PlaceResult {
  std::filesystem::path placed;  // where the file went; empty on failure
  std::string error;             // one line for the user; empty on success
  bool ok() const { return error.empty(); }
};

// Renames `temporary` (a file in the target's folder) to `target` as
// `placement` says. The test for a free name and the rename are one step
// (RENAME_NOREPLACE), so a file that appears meanwhile is never replaced.
// On failure `temporary` is left where it was, for the caller to remove.
PlaceResult placeFile(const std::filesystem::path &temporary, const std::filesystem::path &target, Placement placement);

}  // namespace orvo::conversion
