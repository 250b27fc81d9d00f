#include "app/toolline.h"

#include <QCoreApplication>

namespace toolline {
namespace {

struct Verb {
  const char *prefix;  // as the tool writes it, with its blank
  const char *text;    // the translatable form, %1 the rest of the line
};

// The translations are marked here, so that lupdate finds them.
constexpr Verb kVerbs[] = {
    {"Added ", QT_TRANSLATE_NOOP("Orvo", "Added %1")},
    {"Adding ", QT_TRANSLATE_NOOP("Orvo", "Adding %1")},
    {"Extracted ", QT_TRANSLATE_NOOP("Orvo", "Extracted %1")},
    {"Extracting ", QT_TRANSLATE_NOOP("Orvo", "Extracting %1")},
    {"Deleted ", QT_TRANSLATE_NOOP("Orvo", "Deleted %1")},
    {"Deleting ", QT_TRANSLATE_NOOP("Orvo", "Deleting %1")},
    {"Testing ", QT_TRANSLATE_NOOP("Orvo", "Testing %1")},
};

}  // namespace

QString shown(const QString &line) {
  for (const Verb &v : kVerbs) {
    const QLatin1String prefix(v.prefix);
    if (line.startsWith(prefix)) return QCoreApplication::translate("Orvo", v.text).arg(line.mid(prefix.size()));
  }
  return line;
}

}  // namespace toolline
