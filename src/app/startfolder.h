// Where a file or folder picker starts: the folder remembered from the last
// time (kept in the settings, read through storedpath.h) while it is still a
// folder, else the fallback, the desktop.
#pragma once

#include <QString>

QString startFolder(const QString &rememberedPath, const QString &fallback);
