#include "conversion/conversionpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <filesystem>

#include "platform/scratchfolders.h"

namespace conversion {

QString baseName(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
  if (dot < 0) return fileName;
  QString base = fileName;
  base.remove(QLatin1Char('.') + extension);
  return base;
}

QStringList entriesToExtract(const QStringList &rowNames) {
  // Names are taken exactly as listed: a blank at either end is part of the
  // entry's name, and " a" is another entry than "a".
  QSet<QString> folders, taken;
  for (const QString &name : rowNames) {
    if (name.endsWith(QLatin1Char('/'))) folders.insert(name);
  }
  QStringList out;
  for (const QString &name : rowNames) {
    if (name.isEmpty() || taken.contains(name)) continue;
    bool below = false;
    for (qsizetype slash = name.indexOf(QLatin1Char('/')); slash >= 0 && slash + 1 < name.size();
         slash = name.indexOf(QLatin1Char('/'), slash + 1)) {
      if (folders.contains(name.left(slash + 1))) {
        below = true;
        break;
      }
    }
    if (below) continue;
    taken.insert(name);
    out << name;
  }
  return out;
}

QString targetBeside(const QString &source, const QString &extension) {
  const QFileInfo info(source);
  return QDir(info.absolutePath()).filePath(baseName(info.fileName()) + extension);
}

QString makeConversionFolder(const QString &temporaryRoot, const QString &base, QString *error) {
  if (temporaryRoot.isEmpty()) {
    *error = QCoreApplication::translate("Orvo", "No temporary folder is available");
    return {};
  }
  // The root is Orvo's private folder, made by mkdtemp: it is never made
  // here, where another user could have made it first.
  if (!scratch::isPrivateFolder(temporaryRoot)) {
    *error = QCoreApplication::translate("Orvo",
                                         "Cannot use the temporary folder \"%1\": it is missing or not a "
                                         "private folder of this user")
                 .arg(temporaryRoot);
    return {};
  }
  // A name of bounded length: the base name only helps a person who looks.
  QString label = base.left(40);
  label.replace(QLatin1Char('/'), QLatin1Char('_'));
  if (label.isEmpty()) label = QStringLiteral("conversion");
  QTemporaryDir dir(QDir(temporaryRoot).filePath(label + QStringLiteral("-XXXXXX")));
  if (!dir.isValid()) {
    *error = QCoreApplication::translate("Orvo", "Cannot create a folder in \"%1\": %2")
                 .arg(temporaryRoot, dir.errorString());
    return {};
  }
  dir.setAutoRemove(false);
  return dir.path();
}

void restoreOwnerRights(const QString &folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root = QFile::encodeName(folder).toStdString();
  if (fs::symlink_status(root, ec).type() != fs::file_type::directory) return;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  // Each folder is opened only after its rights were given back.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (it->symlink_status(ignored).type() == fs::file_type::directory)
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
}

bool removeConversionFolder(const QString &folder, QString *error) {
  if (folder.isEmpty()) return true;
  // By descriptor, folder by folder: an archive may bring a tree deeper
  // than any path can name, and folders without owner rights.
  if (scratch::removeTree(folder)) return true;
  *error = QCoreApplication::translate("Orvo", "Cannot remove the temporary folder \"%1\"").arg(folder);
  return false;
}

}  // namespace conversion
