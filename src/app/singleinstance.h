// One Orvo window per user: the first launch listens on a per-user local
// socket; a later launch hands its files (as absolute paths) to it and ends.
// The socket lives in the user's runtime folder, or in a private 0700 folder
// of the temporary folder, never under a guessable name in shared /tmp.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
  Q_OBJECT
public:
  // `folder`: where the socket and its lock file are made; `name`: the
  // socket's file name. defaultFolder() and defaultName() suit the
  // application; tests pass a temporary folder.
  SingleInstance(const QString &folder, const QString &name, QObject *parent = nullptr);
  ~SingleInstance() override;

  static QString defaultFolder();  // empty when no private folder can be had
  static QString defaultName();    // org.orvo.Orvo-<uid>

  // Becomes the running instance: takes the lock and listens. False when
  // another live instance holds the lock (or the folder is unusable).
  bool listen();
  // Hands `files` to the running instance; true once it has received them.
  bool send(const QStringList &files, int timeoutMs = 3000);

  QString socketPath() const;

signals:
  void filesReceived(const QStringList &files);

private:
  void onConnection();

  QString folder_;
  QString name_;
  QLockFile *lock_ = nullptr;
  QLocalServer *server_ = nullptr;
};
