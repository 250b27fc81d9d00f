// Small LHA archives for the window tests, written by the real lha64.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>

#include "lha64path.h"

namespace fixture {

// Writes `files` (relative path → content) into <folder>/<name>.src and packs
// them, in map order, into <folder>/<name> with lha64. Returns the archive's
// path, or an empty string on failure.
inline QString makeArchive(const QString &folder, const QString &name, const QMap<QString, QByteArray> &files) {
  const QString src = QDir(folder).filePath(name + QStringLiteral(".src"));
  QDir().mkpath(src);
  QStringList args{QStringLiteral("-a"), QStringLiteral("-o5"), QStringLiteral("-2"), QDir(folder).filePath(name)};
  for (auto it = files.begin(); it != files.end(); ++it) {
    const QString path = QDir(src).filePath(it.key());
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(it.value());
    f.close();
    args << it.key();
  }
  QProcess p;
  p.setWorkingDirectory(src);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(orvo_test::lha64Path(), args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  QDir(src).removeRecursively();
  return QDir(folder).filePath(name);
}

}  // namespace fixture
