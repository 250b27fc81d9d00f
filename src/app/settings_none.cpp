// Settings without the property-list store (a build without orvo_plist):
// every setting takes its default and nothing is written.
#include "settings.h"

namespace settings {

QString fileName() { return QStringLiteral("org.orvo.Orvo.plist"); }

Values read(const QString &, plist *&prefs)
{
  prefs = nullptr;
  return {};
}

bool write(const QString &, const OrvoState &, const QString &, plist *&) { return false; }

void release(plist *&prefs) { prefs = nullptr; }

}  // namespace settings
