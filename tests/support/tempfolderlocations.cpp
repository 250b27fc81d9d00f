/*
 * Lays out the special folders under one temporary root: config, Desktop and tmp at construction,
 * resources at the built tool's folder or a fresh folder.
 */
#include "tempfolderlocations.h"

#include "lha64path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempSpecialFolders::TempSpecialFolders() {
  QDir root(root_.path());
  root.mkpath(QStringLiteral("config"));
  root.mkpath(QStringLiteral("Desktop"));
  root.mkpath(QStringLiteral("tmp"));
  // Only the owner may read, write or enter tmp.
  QFile::setPermissions(temporary(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString tool = orvo_test::lha64Path();
  // With a tool, resources is the folder holding it.
  if (!tool.isEmpty()) resources_ = QFileInfo(tool).absolutePath();
  else resources_ = makeFolder(QStringLiteral("resources"));
}

QString TempSpecialFolders::makeFolder(const QString &relative) const {
  const QString path = root_.path() + QLatin1Char('/') + relative;
  // mkpath also succeeds when the folder exists, so a repeated name returns the same path.
  QDir().mkpath(path);
  return path;
}
