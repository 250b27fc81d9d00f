// Every command text that Orvo hands to the system shell is built here, and
// nowhere else. Paths become one shell word each (shellPath); entry and file
// names go between double quotes with \ " $ ` escaped (quoteName). So a name
// reaches lha64 byte for byte and can never change what the shell runs.
// Entry names are passed exactly as the listing shows them: blanks at either
// end are part of the name, and a name with control characters is in the
// escaped form lha64 lists it in (\\, \n, \t, \xHH), which lha64 takes back.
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

// A name between double quotes, with \ " $ ` each preceded by a backslash.
QString quoteName(const QString &name);

// lha -vv A: the verbose listing that parseList reads.
QString list(const QString &lha, const QString &archive);

// lha -d A "E": deletes the entry E.
QString remove(const QString &lha, const QString &archive, const QString &entry);

// cd D; lha -a -oC -H A "F": adds the file or folder `item` (absolute path)
// under its bare name; D is its parent folder. comp and headerlevel are the
// settings codes; a value that is not a plain word is quoted into the option
// so that a damaged settings file cannot add shell syntax.
QString add(const QString &lha, const QString &comp, const QString &headerlevel, const QString &archive,
            const QString &item);
// The same with the window's typed choices: -o5/-o6/-o7, -0/-1/-2, and
// --names=sjis after them for Shift_JIS names.
QString add(const QString &lha, CompressionMethod method, HeaderLevel level, NameEncoding names, const QString &archive,
            const QString &item);

// cd D; lha -a -o7 -2 A *: adds every item of the folder D (ZIP to LHA).
QString addAll(const QString &lha, const QString &folder, const QString &archive);

// lha -x -w=D A "E": extracts E into D; the tool skips existing files and
// says "Warning: skip to extract".
QString extract(const QString &lha, const QString &dest, const QString &archive, const QString &entry);

// The forced form of an extract command ("-x -w=" becomes "-xf -w="). Only
// the option right after the tool's path is changed, never text inside a
// path or a name. A command of another shape is returned unchanged.
QString forceOverwrite(const QString &lha, const QString &extractCommand);

// lha -x -i -w=D A "E": extracts E into D itself, without its folders
// (force: -xf, which overwrites an existing file).
QString extractHere(const QString &lha, const QString &dest, const QString &archive, const QString &entry,
                    bool force = false);

// The forms that take their entry or file names from a names file (names
// separated by NUL bytes, passed as --names-from=FILE), so that one run of the
// tool serves any number of names and no name goes through the shell.

// lha -x -w=D --names-from=F A (force: -xf, which overwrites existing files).
QString extractNamesFrom(const QString &lha, const QString &dest, const QString &archive, const QString &namesFile,
                         bool force);

// lha -d --names-from=F A
QString removeNamesFrom(const QString &lha, const QString &archive, const QString &namesFile);

// cd D; lha -a -oC -H --names-from=F A: adds the items named in F, which
// are names inside the folder D.
QString addNamesFrom(const QString &lha, const QString &comp, const QString &headerlevel, const QString &archive,
                     const QString &folder, const QString &namesFile);
// The same with the window's typed choices (as the typed add above).
QString addNamesFrom(const QString &lha, CompressionMethod method, HeaderLevel level, NameEncoding names,
                     const QString &archive, const QString &folder, const QString &namesFile);

// lha -t A: tests every entry of the archive.
QString test(const QString &lha, const QString &archive);

}  // namespace commands
