// Every command text that Orvo hands to the system shell is built here, and
// nowhere else. Paths become one shell word each (shellPath); entry and file
// names go in names files only, so a name reaches lha64 byte for byte and can
// never change what the shell runs. Entry names are passed exactly as the
// listing shows them: blanks at either end are part of the name, and a name
// with control characters is in the escaped form lha64 lists it in (\\, \n,
// \t, \xHH), which lha64 takes back.
#pragma once

#include <QString>

#include "addoptions.h"

namespace commands {

// One POSIX shell word for an absolute path: unchanged when it holds only
// safe characters (ASCII letters, digits, / . _ - + , : @ % =), otherwise
// single-quoted with each ' written as '\''. An empty path gives ''.
QString shellPath(const QString &path);

// Undoes exactly what shellPath does. A text that shellPath cannot have made
// (an unclosed quote, an unquoted unsafe character) gives an empty string.
QString fromShellPath(const QString &shellWord);

// Every command asks for lha64's JSON records (--json), which the window
// reads through records.h; entry names reach the tool only through names
// files, never through the command text.

// lha --json -vv A: the listing whose entry records make the rows.
QString list(const QString &lha, const QString &archive);

// lha --json -x -i -w=D --names-from=F A: extracts the entries named in F
// into D itself, without their folders (force: -xf, which overwrites an
// existing file).
QString extractHere(const QString &lha, const QString &dest, const QString &archive, const QString &namesFile,
                    bool force = false);

// The forms that take their entry or file names from a names file (names
// separated by NUL bytes, passed as --names-from=FILE), so that one run of the
// tool serves any number of names and no name goes through the shell.

// lha --json -x -w=D --names-from=F A (force: -xf, which overwrites existing
// files).
QString extractNamesFrom(const QString &lha, const QString &dest, const QString &archive, const QString &namesFile,
                         bool force);

// lha --json -d --names-from=F A
QString removeNamesFrom(const QString &lha, const QString &archive, const QString &namesFile);

// cd D; lha --json -a -oM -L [--names=sjis] --names-from=F A: adds the items
// named in F, which are names inside the folder D: -o5/-o6/-o7 and -0/-1/-2
// for the window's typed choices, --names=sjis for Shift_JIS names.
QString addNamesFrom(const QString &lha, CompressionMethod method, HeaderLevel level, NameEncoding names,
                     const QString &archive, const QString &folder, const QString &namesFile);

// lha --json -t A: tests every entry of the archive.
QString test(const QString &lha, const QString &archive);

}  // namespace commands
