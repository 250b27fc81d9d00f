#include "startfolder.h"

#include "listing/commands.h"

#include <QFileInfo>

QString startFolder(const QString &rememberedShellPath, const QString &fallback) {
  const QString remembered = commands::fromShellPath(rememberedShellPath.trimmed());
  return !remembered.isEmpty() && QFileInfo(remembered).isDir() ? remembered : fallback;
}
