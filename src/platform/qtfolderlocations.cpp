#include "platform/qtfolderlocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

#include "platform/scratchfolders.h"

QtSpecialFolders::QtSpecialFolders() = default;
QtSpecialFolders::~QtSpecialFolders() {
  // Removed by descriptor: QTemporaryDir gives up on trees deeper than a
  // path can name.
  if (temp_ && temp_->isValid() && scratch::isPrivateFolder(temp_->path())) scratch::removeTree(temp_->path());
  dropTemporary();
}

QString QtSpecialFolders::resources() const { return QCoreApplication::applicationDirPath(); }

QString QtSpecialFolders::preferences() const {
  // GenericConfigLocation is $XDG_CONFIG_HOME, or ~/.config when unset.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  QDir().mkpath(folder);
  return folder;
}

QString QtSpecialFolders::desktop() const {
  // Qt reads XDG_DESKTOP_DIR from user-dirs.dirs; a desktop folder that does
  // not exist (servers, minimal installs) falls back to the home folder.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::homePath();
}

QString QtSpecialFolders::temporary() const {
  if (temp_ && !(temp_->isValid() && scratch::isPrivateFolder(temp_->path()))) dropTemporary();
  if (!temp_) {
    // QTemporaryDir creates the folder with mkdtemp: a unique name, mode 0700.
    temp_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvo-XXXXXX"));
    temp_->setAutoRemove(false);  // removed by the destructor, which checks it is still ours
    if (temp_->isValid()) {
      QFile::setPermissions(temp_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      lock_ = scratch::holdLock(temp_->path());
    }
  }
  return temp_->isValid() ? temp_->path() : QString();
}

void QtSpecialFolders::dropTemporary() const {
  // Whatever stands at the old name now is not ours to remove.
  temp_.reset();
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}
