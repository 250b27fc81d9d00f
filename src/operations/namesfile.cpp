#include "namesfile.h"

#include <QCoreApplication>
#include <QDir>

QByteArray namesFileBytes(const QStringList &names) {
  QByteArray bytes;
  for (const QString &name : names) {
    bytes += name.toUtf8();
    bytes += '\0';
  }
  return bytes;
}

std::unique_ptr<NamesFile> NamesFile::create(const QString &folder, const QStringList &names, QString *error) {
  std::unique_ptr<NamesFile> f(new NamesFile);
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    if (error) *error = QCoreApplication::translate("Orvo", "Cannot create the temporary folder \"%1\"").arg(folder);
    return nullptr;
  }
  // QTemporaryFile creates the file with owner read and write only.
  f->file_.setFileTemplate(folder + QStringLiteral("/names-XXXXXX"));
  const QByteArray bytes = namesFileBytes(names);
  if (!f->file_.open() || f->file_.write(bytes) != bytes.size() || !f->file_.flush()) {
    if (error)
      *error = QCoreApplication::translate("Orvo", "Cannot write the list of names in \"%1\": %2")
                   .arg(folder, f->file_.errorString());
    return nullptr;
  }
  f->file_.close();
  return f;
}
