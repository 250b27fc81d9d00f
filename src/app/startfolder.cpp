#include "app/startfolder.h"

#include "app/storedpath.h"

#include <QFileInfo>

QString startFolder(const QString &rememberedPath, const QString &fallback) {
  const QString remembered = storedpath::read(rememberedPath);
  return !remembered.isEmpty() && QFileInfo(remembered).isDir() ? remembered : fallback;
}
