// The names for one run of the archive tool (--names-from=FILE): each name in
// UTF-8 followed by a NUL byte, in a file of mode 0600 inside Orvo's private
// temporary folder. No name then goes on a command line, and a run takes any
// number of names (one argument of a command line is limited to 128 KiB).
// The file is removed when the object goes.
//
// The folder must be a private one (a folder of this user's, mode 0700, not
// a link) that exists already: it is never made here, since a folder made
// under a name another user could have taken first would hand them the
// list. The file itself is a new one (O_EXCL), never reached through a link.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class NamesFile {
public:
  // nullptr, with the reason in *error, when the file cannot be written.
  static std::unique_ptr<NamesFile> create(const QString &folder, const QStringList &names, QString *error);
  ~NamesFile();
  NamesFile(const NamesFile &) = delete;
  NamesFile &operator=(const NamesFile &) = delete;

  QString path() const { return path_; }

private:
  NamesFile() = default;
  QString path_;
};

// The bytes of a names file for `names` (what create() writes).
QByteArray namesFileBytes(const QStringList &names);
