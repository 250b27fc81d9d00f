// Option parsing. Options come in clusters, with or without a dash ("-xf",
// "xf", "-o7", "-2", "a2o7"), as LHA archivers have always accepted them.
#include "lha64/options.h"

#include <cstring>

namespace lha64 {

namespace {

bool setCommand(Options &o, Command c, std::string &error) {
  if (o.command == Command::list && c == Command::list) return true;  // "vv"
  if (o.command == Command::listShort && c == Command::list) {        // "lv"
    o.command = Command::list;
    return true;
  }
  if (o.command != Command::none && o.command != c) {
    error = "more than one command given";
    return false;
  }
  o.command = c;
  return true;
}

bool parseLevel(const char *s, int &level, std::string &error) {
  char *end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!*s || *end || v < 0 || v > 9) {
    error = std::string("compression level must be 0 to 9, not \"") + s + "\"";
    return false;
  }
  level = static_cast<int>(v);
  return true;
}

// One cluster of option letters. next points at the following argument for
// options that take a value there ("-w DIR", "-O 9"); used says it was taken.
bool parseCluster(const std::string &c, const char *next, bool &used, Options &o, std::string &error) {
  for (std::size_t i = 0; i < c.size(); ++i) {
    char ch = c[i];
    switch (ch) {
      case 'a':
      case 'u':
        if (!setCommand(o, Command::add, error)) return false;
        break;
      case 'x':
      case 'e':
        if (!setCommand(o, Command::extract, error)) return false;
        break;
      case 'p':
        if (!setCommand(o, Command::print, error)) return false;
        break;
      case 'd':
        if (!setCommand(o, Command::remove, error)) return false;
        break;
      case 'l':
        if (!setCommand(o, Command::listShort, error)) return false;
        break;
      case 'v':
        if (!setCommand(o, Command::list, error)) return false;
        break;
      case 't':
        if (!setCommand(o, Command::test, error)) return false;
        break;
      case 'h':
        if (!setCommand(o, Command::help, error)) return false;
        break;
      case 'f': o.force = true; break;
      case 'i': o.flat = true; break;
      case 'q': break;  // quiet: accepted for compatibility, output stays as is
      case '0': o.headerLevel = 0; break;
      case '1': o.headerLevel = 1; break;
      case '2': o.headerLevel = 2; break;
      case 'o': {
        char m = i + 1 < c.size() ? c[i + 1] : '5';
        if (i + 1 < c.size()) ++i;
        if (m == '5') o.method = lzh::Method::lh5;
        else if (m == '6') o.method = lzh::Method::lh6;
        else if (m == '7') o.method = lzh::Method::lh7;
        else {
          error = std::string("unknown method -o") + m + " (use -o5, -o6 or -o7)";
          return false;
        }
        break;
      }
      case 'O': {
        std::string rest = c.substr(i + 1);
        if (rest.empty()) {
          if (!next) {
            error = "-O needs a level 0 to 9";
            return false;
          }
          used = true;
          return parseLevel(next, o.compression, error);
        }
        return parseLevel(rest.c_str(), o.compression, error);
      }
      case 'w': {
        std::string rest = c.substr(i + 1);
        if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
        if (rest.empty()) {
          if (!next) {
            error = "-w needs a folder";
            return false;
          }
          used = true;
          o.targetDir = next;
        } else {
          o.targetDir = rest;
        }
        return true;
      }
      default: error = std::string("unknown option '") + ch + "'"; return false;
    }
  }
  return true;
}

}  // namespace

bool parseOptions(int argc, char **argv, Options &o, std::string &error) {
  int i = 1;
  bool first = true;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
    bool used = false;
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--help") {
      o.command = Command::help;
      return true;
    }
    if (a == "--version") {
      o.command = Command::version;
      return true;
    }
    if (a == "--json") {
      o.json = true;
      first = false;
      continue;
    }
    if (a.rfind("--level=", 0) == 0) {
      if (!parseLevel(a.c_str() + 8, o.compression, error)) return false;
      first = false;
      continue;
    }
    if (a.rfind("--names-from=", 0) == 0) {
      o.namesFrom = a.substr(13);
      if (o.namesFrom.empty()) {
        error = "--names-from needs a file (- for standard input)";
        return false;
      }
      first = false;
      continue;
    }
    if (a == "--recover") {
      o.recover = true;
      first = false;
      continue;
    }
    if (a.rfind("--copy-to=", 0) == 0) {
      o.copyTo = a.substr(10);
      if (o.copyTo.empty()) {
        error = "--copy-to needs the name of the new archive";
        return false;
      }
      first = false;
      continue;
    }
    if (a.rfind("--names=", 0) == 0) {
      const std::string v = a.substr(8);
      if (v != "utf8" && v != "sjis") {
        error = "--names takes utf8 or sjis, not \"" + v + "\"";
        return false;
      }
      o.namesShiftJis = v == "sjis";
      first = false;
      continue;
    }
    if (a.rfind("--", 0) == 0) {
      error = "unknown option " + a;
      return false;
    }
    if (a.size() > 1 && a[0] == '-') {
      if (!parseCluster(a.substr(1), next, used, o, error)) return false;
    } else if (first && o.command == Command::none) {
      if (!parseCluster(a, next, used, o, error)) return false;  // dash-less command
    } else {
      break;  // the archive
    }
    if (used) ++i;
    first = false;
  }
  if (o.command == Command::help || o.command == Command::version) return true;
  if (!o.copyTo.empty()) {
    if (o.command != Command::none) {
      error = "--copy-to is a command of its own: lha64 --recover --copy-to=NEW.lzh ARCHIVE";
      return false;
    }
    if (!o.recover) {
      error = "--copy-to needs --recover: lha64 --recover --copy-to=NEW.lzh ARCHIVE";
      return false;
    }
    o.command = Command::copyTo;
  }
  if (o.recover && (o.command == Command::add || o.command == Command::remove)) {
    error = "--recover works with -vv, -l, -t, -x, -p and --copy-to only (a damaged archive is never changed)";
    return false;
  }
  if (o.command == Command::none) {
    error = "no command given (try lha64 --help)";
    return false;
  }
  if (i >= argc) {
    error = "no archive given";
    return false;
  }
  o.archive = argv[i++];
  for (; i < argc; ++i) o.names.emplace_back(argv[i]);
  if (!o.namesFrom.empty() &&
      (o.command == Command::list || o.command == Command::listShort || o.command == Command::copyTo)) {
    error = "--names-from works with -x, -p, -t, -d and -a only";
    return false;
  }
  if (o.archive == "-") {
    // Standard input is an archive to read, once, from start to end.
    if (o.command == Command::add || o.command == Command::remove) {
      error = std::string(o.command == Command::add ? "-a" : "-d") +
              " writes an archive file: it cannot write to standard output or change standard input (name a file)";
      return false;
    }
    if (o.recover) {
      error = "--recover searches an archive file: save standard input to a file first";
      return false;
    }
    if (o.namesFrom == "-") {
      error = "--names-from=- and the archive - cannot both come from standard input";
      return false;
    }
  }
  if (o.command == Command::copyTo && !o.names.empty()) {
    error = "--copy-to takes no names: every entry that tests good is copied";
    return false;
  }
  if (o.json && o.command == Command::print) {
    // Standard output carries the entries' bytes; records there would mix
    // with them, and -p has no per-entry records worth a second channel.
    error = "--json cannot be used with -p: standard output carries the entries' contents";
    return false;
  }
  return true;
}

bool checkNames(const Options &o, std::string &error) {
  if (o.command == Command::add && o.names.empty()) {
    error = "nothing to add: name files or folders after the archive";
    return false;
  }
  if (o.command == Command::remove && o.names.empty()) {
    error = "nothing to delete: name entries after the archive";
    return false;
  }
  return true;
}

const char *usageText() {
  return R"(Usage: lha64 COMMAND [OPTIONS] ARCHIVE [NAME...]

Commands (with or without the dash; letters may be combined, as -xf or a2o7):
  -vv, -v      list the archive in detail (name line + attribute line per entry)
  -l           list the archive briefly, one line per entry
  -t           test the CRC of every entry
  -x, -e       extract the named entries (all when no name is given)
  -p           print the named files' contents (all when no name is given)
               to standard output, in archive order, and nothing else
               there; folders and links are skipped with a warning. A CRC
               error is reported after the entry's bytes were written
               (exit status 1). Not with --json
  -a, -u       add files and folders (folders with everything below them);
               an entry of the same name is replaced; a missing archive is
               created
  -d           delete the named entries

Options:
  -f           extraction: overwrite existing files (without it an existing
               file is left alone and "Warning: skip to extract" is printed)
  -i           extraction: write each file into the target folder itself,
               named by the part of its path after the last "/"
  -w=DIR       extraction: target folder (default: the current folder)
  -o5 -o6 -o7  adding: method -lh5- (8 KiB window, default), -lh6- (32 KiB)
               or -lh7- (64 KiB)
  -0 -1 -2     adding: header level (default 2; files of 4 GiB or more need 2)
  -O N, --level=N
               adding: compression effort 0 (fast, default) to 9 (tightest)
  --names=utf8|sjis
               adding: the encoding of new names. utf8 (default) suits
               7-Zip, bsdtar and every UTF-8 system; sjis writes Shift_JIS
               (CP932), as Japanese Windows tools read it, and records code
               page 932 in the header; a name that has no Shift_JIS form
               (or one that reads back differently) is written in UTF-8
               with a warning
  --names-from=FILE
               -x, -p, -t, -d, -a: more names, read from FILE (- for
               standard input) and separated by NUL bytes, after those on
               the command line; matched exactly like them
  --recover    -vv, -l, -t, -x, -p: read past damage. At bytes that are
               no header, search on for the next valid header and go on
               from there; every damaged stretch is reported (offsets,
               why, the entries lost in it), and the exit status is 1.
               Entries found this way are extracted only when their CRC
               matches, like every entry
  --recover --copy-to=NEW
               write the new archive NEW with every entry of ARCHIVE that
               tests good, copied byte for byte, then the end marker.
               ARCHIVE is never changed; NEW must not exist
  --json       every command but -p: JSON Lines on standard output, one
               record per line (entries, per-entry results, progress,
               warnings, errors, damage) for programs; messages for people
               still go to standard error. lha64(1) describes the records
  --help       this text
  --version    the version

The archive "-" is read from standard input (a pipe), in one pass, by -vv,
-l, -t, -x and -p; a self-extracting archive cannot be read that way. From
standard input a name selects the entry it names and everything below it.
-a and -d need an archive file.

Names are matched exactly as -vv lists them (no wildcards); a folder's name
also matches everything below it. Every argument after the archive is a name,
even one that begins with "-".

Control characters in names are listed, and extracted, escaped: \\ for a
backslash, \n, \t, and \xHH for every other control byte; names are
accepted in that form. Adding refuses names holding a backslash or the byte
0xFF, and links whose path or target holds "|".

Names are stored as UTF-8 (or Shift_JIS with --names=sjis); names in other
encodings (Shift_JIS, Latin-1) are shown and extracted as UTF-8. Symbolic links are stored as links, not
followed. Members that would not shrink are stored (-lh0-).

Adding and deleting write a new archive beside the old one and replace it
only when everything succeeded. Extraction never writes outside the target
folder: absolute paths are made relative, entries with ".." (after the name
is decoded) and writes through symbolic links are refused. A file whose CRC check fails is not kept.

With several files to add, small files are compressed on two threads, and
a file over 1 MiB is itself compressed on two; the archive is the same as
with one. LHA64_THREADS=1 in the environment keeps everything on one thread.

Exit status: 0 on success (skipped existing files included), 1 when an
operation failed, 2 for a usage error.
)";
}

}  // namespace lha64
