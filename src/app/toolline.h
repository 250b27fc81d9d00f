// The archive tool's progress lines in the user's language: the verb at the
// start of a line ("Extracted NAME", "Adding NAME 45%") is translated, the
// name and the rest of the line are kept as the tool wrote them. Any other
// line is shown as it is.
#pragma once

#include <QString>

namespace toolline {

QString shown(const QString &line);

}  // namespace toolline
