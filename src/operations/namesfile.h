// The names for one run of the archive tool (--names-from=FILE): each name in
// UTF-8 followed by a NUL byte, in a file of mode 0600 inside Orvo's private
// temporary folder. No name then goes through the shell, and a run takes any
// number of names (one argument of a command line is limited to 128 KiB).
// The file is removed when the object goes.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <memory>

class NamesFile {
public:
  // nullptr, with the reason in *error, when the file cannot be written.
  static std::unique_ptr<NamesFile> create(const QString &folder, const QStringList &names, QString *error);

  QString path() const { return file_.fileName(); }

private:
  NamesFile() = default;
  QTemporaryFile file_;
};

// The bytes of a names file for `names` (what create() writes).
QByteArray namesFileBytes(const QStringList &names);
