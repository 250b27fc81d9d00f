#include "app/singleinstance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder only this user can use: the runtime folder, or <tmp>/orvo-<uid>
// made with mode 0700. A folder of that name owned by someone else, or open
// to others, is not used.
bool isPrivateFolder(const QString &path) {
  struct stat st {};
  const QByteArray p = QFile::encodeName(path);
  if (::lstat(p.constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

SingleInstance::SingleInstance(const QString &folder, const QString &name, QObject *parent)
    : QObject(parent), folder_(folder), name_(name) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
  delete lock_;
}

QString SingleInstance::defaultFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && isPrivateFolder(runtime)) return runtime;
  const QString own = QDir::temp().filePath(QStringLiteral("orvo-%1").arg(::getuid()));
  ::mkdir(QFile::encodeName(own).constData(), 0700);
  return isPrivateFolder(own) ? own : QString();
}

QString SingleInstance::defaultName() { return QStringLiteral("org.orvo.Orvo-%1").arg(::getuid()); }

QString SingleInstance::socketPath() const { return QDir(folder_).filePath(name_); }

bool SingleInstance::listen() {
  if (folder_.isEmpty()) return false;
  lock_ = new QLockFile(socketPath() + QStringLiteral(".lock"));
  lock_->setStaleLockTime(0);  // stale only when its process is gone
  if (!lock_->tryLock(0)) {
    delete lock_;
    lock_ = nullptr;
    return false;
  }
  // We hold the lock: a socket file left by a crashed instance is ours to
  // remove.
  QLocalServer::removeServer(socketPath());
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath())) {
    delete server_;
    server_ = nullptr;
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
  return true;
}

void SingleInstance::onConnection() {
  while (QLocalSocket *socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      QDataStream in(socket);
      in.setVersion(QDataStream::Qt_6_0);
      in.startTransaction();
      QStringList files;
      in >> files;
      if (!in.commitTransaction()) return;  // wait for the rest
      socket->write("ok");
      socket->flush();
      emit filesReceived(files);
    });
  }
}

bool SingleInstance::send(const QStringList &files, int timeoutMs) {
  if (folder_.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  if (!socket.waitForConnected(timeoutMs)) return false;
  QStringList absolute;
  for (const QString &f : files) absolute << QFileInfo(f).absoluteFilePath();
  QByteArray block;
  QDataStream out(&block, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  out << absolute;
  socket.write(block);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The receiver answers once it has the whole list.
  while (socket.bytesAvailable() < 2)
    if (!socket.waitForReadyRead(timeoutMs)) return false;
  return socket.read(2) == "ok";
}
