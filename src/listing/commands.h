// Every run of lha64 that Orvo starts is built here, and nowhere else. A run
// is a program with an argument list: paths are arguments of their own,
// entry and file names go in names files only, so a name or a path reaches
// lha64 byte for byte and no character of it means anything else. Entry
// names are passed exactly as the listing shows them: blanks at either end
// are part of the name, and a name with control characters is in the
// escaped form lha64 lists it in (\\, \n, \t, \xHH), which lha64 takes back.
#pragma once

#include <QString>

#include "listing/addoptions.h"
#include "platform/toolcommand.h"

namespace commands {

// Every command asks for lha64's JSON records (--json), which the window
// reads through records.h. `lha` is the tool's path.

// lha --json -vv A: the listing whose entry records make the rows.
ToolCommand list(const QString &lha, const QString &archive);

// lha --json -x -i -w=D --names-from=F A: extracts the entries named in F
// into D itself, without their folders (force: -xf, which overwrites an
// existing file).
ToolCommand extractHere(const QString &lha, const QString &dest, const QString &archive, const QString &namesFile,
                        bool force = false);

// The forms that take their entry or file names from a names file (names
// separated by NUL bytes, passed as --names-from=FILE), so that one run of the
// tool serves any number of names.

// lha --json -x -w=D --names-from=F A (force: -xf, which overwrites existing
// files).
ToolCommand extractNamesFrom(const QString &lha, const QString &dest, const QString &archive, const QString &namesFile,
                             bool force);

// lha --json -d --names-from=F A
ToolCommand removeNamesFrom(const QString &lha, const QString &archive, const QString &namesFile);

// lha --json -a -oM -L [--names=sjis] --names-from=F A, run in the folder D:
// adds the items named in F, which are names inside D: -o5/-o6/-o7 and
// -0/-1/-2 for the window's typed choices, --names=sjis for Shift_JIS names.
ToolCommand addNamesFrom(const QString &lha, CompressionMethod method, HeaderLevel level, NameEncoding names,
                         const QString &archive, const QString &folder, const QString &namesFile);

// lha --json -t A: tests every entry of the archive.
ToolCommand test(const QString &lha, const QString &archive);

// The same run reading past damage (--recover): at a damaged header the tool
// searches on for the next whole header, and only entries whose data decode
// with a matching check value are listed as tested good or written.
ToolCommand recovering(ToolCommand command);

// lha --json --recover --copy-to=NEW A: writes NEW with every entry of A that
// tests good, copied byte for byte; A is never changed, and an existing NEW
// is refused.
ToolCommand copyRepaired(const QString &lha, const QString &archive, const QString &newArchive);

}  // namespace commands
