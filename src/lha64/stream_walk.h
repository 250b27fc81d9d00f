// Commands on an archive read from standard input ("-" as the archive): the
// input is a pipe, read once, so members are handled one by one as their
// headers arrive, in a single pass without seeking. Listing collects the
// headers and skips the data; testing and extraction decode each selected
// member's data as it streams past.
#pragma once

#include "lzh/archive.h"
#include "lzh/stream_reader.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace lha64 {

// What messages call the archive when it comes from standard input.
inline const char *kStdinName = "standard input";

inline bool readsStdin(const std::string &archive) { return archive == "-"; }

// Walks the members of the stream. visit sees each member as its header has
// been read and may read that member's data, in order, through in; the walk
// then skips the rest of it. scan collects the members, the damage (a bad
// header, a member cut short) and trailing bytes, as scanArchive says them.
// A self-extracting program before the first header is not searched for:
// such a stream is "not an LHA archive" (scan.ok false). Reads the input to
// its end in every case, so the writer of the pipe is never cut off.
void walkStream(lzh::StreamReader &in, lzh::ArchiveScan &scan,
                const std::function<void(const lzh::ArchiveMember &)> &visit);

// Names matched as members arrive, before the archive is known in full: a
// name selects the entry it names and everything below it. (With a file, a
// name that a file entry carries selects that entry alone; a stream cannot
// know that in advance.)
class StreamSelection {
public:
  explicit StreamSelection(const std::vector<std::string> &names);
  bool selects(const lzh::ArchiveMember &m);
  // The names that selected nothing, in the order given.
  std::vector<std::string> unmatched() const;

private:
  std::vector<std::string> names_, keys_;
  std::unordered_set<std::string> keySet_, matched_;
};

}  // namespace lha64
