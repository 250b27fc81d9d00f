// What a window left in its settings file when it closed, read the way the
// next start reads it: the remembered folders, the recent list and the
// choices of the Settings menu.
#pragma once

#include <QDir>
#include <QString>

#include "app/settings.h"

namespace windowtest {

inline settings::Values savedSettings(const QString &preferencesFolder) {
  settings::Document doc;
  return settings::read(QDir(preferencesFolder).filePath(settings::fileName()), doc);
}

}  // namespace windowtest
