// The shell runner on Linux: QProcess running `/bin/sh -c TEXT` with stdout
// and stderr merged. Each shell leads a process group of its own, so stopping
// a job stops the archive tool the shell started as well, not just the shell.
#pragma once

#include "platform.h"

#include <sys/types.h>
#include <QProcess>

class QtShellProcess final : public ShellProcess {
  Q_OBJECT
public:
  explicit QtShellProcess(const QString &command, QObject *parent = nullptr);
  ~QtShellProcess() override;

  bool isRunning() const override;
  QByteArray readAll() override;
  void kill() override;
  void terminate() override;

private:
  void takeOutput();
  void onFinished(int exitCode, QProcess::ExitStatus status);
  void onError(QProcess::ProcessError error);

  QProcess process_;
  QByteArray pending_;  // output taken in and not yet read by readAll()
  pid_t group_ = 0;     // the shell's pid, which is also its process group id
  bool ended_ = false;
};

class QtShellRunner final : public ShellRunner {
public:
  ShellResult runSync(const QString &command) override;
  ShellResult runSyncApart(const QString &command) override;
  ShellProcess *start(const QString &command, QObject *parent) override;
};

// Sets up a QProcess to run TEXT through /bin/sh as described above.
void prepareShellProcess(QProcess &process, const QString &command);
