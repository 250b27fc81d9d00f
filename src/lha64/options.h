// The command line of lha64: options first, then the archive, then names.
// Every argument after the archive is a name, even one that begins with "-".
#pragma once

#include "lzh/codec.h"

#include <string>
#include <vector>

namespace lha64 {

enum class Command { none, help, version, add, extract, print, list, listShort, test, remove, copyTo };

struct Options {
  Command command = Command::none;
  bool force = false;                     // -f: overwrite existing files on extraction
  bool flat = false;                      // -i: extract into the folder itself, no path
  std::string targetDir;                  // -w=DIR (extraction)
  lzh::Method method = lzh::Method::lh5;  // -o5 / -o6 / -o7
  int headerLevel = 2;                    // -0 / -1 / -2
  int compression = 0;                    // -O N / --level=N: encoder effort 0..9
  std::string archive;
  std::vector<std::string> names;
  std::string namesFrom;       // --names-from=FILE: more names, NUL separated
  bool namesShiftJis = false;  // --names=sjis: new names in CP932 (code page 932 recorded)
  bool json = false;           // --json: JSON Lines records on stdout (json_records.h)
  bool recover = false;        // --recover: read past damage (lzh::recoverArchive)
  std::string copyTo;          // --copy-to=NEW: with --recover, the entries that test good into NEW
};

// Parses argv; on failure returns false with a message for the user.
bool parseOptions(int argc, char **argv, Options &opt, std::string &error);

// Checks that the names (those of the command line and of --names-from,
// once read) suit the command; on failure returns false with a message.
bool checkNames(const Options &opt, std::string &error);

const char *usageText();

}  // namespace lha64
