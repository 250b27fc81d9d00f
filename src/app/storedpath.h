// Folder and file paths as the settings file holds them. They are stored
// plain. Earlier versions of Orvo stored them as POSIX shell words (a path
// with a blank or a quote in single quotes, each ' written as '\''); such a
// value still reads as the path it stood for.
#pragma once

#include <QString>

namespace storedpath {

// The path a stored value stands for: a value in the earlier quoted form
// (it begins with ', which no absolute path does) is unquoted; any other
// value is the path itself. A quoted value that no earlier version could
// have written (an unclosed quote, text between the quoted runs) gives an
// empty string.
QString read(const QString &stored);

}  // namespace storedpath
