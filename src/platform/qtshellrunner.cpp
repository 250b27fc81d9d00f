#include "qtshellrunner.h"

#include <unistd.h>
#include <QTimer>
#include <csignal>
#include <utility>

void prepareShellProcess(QProcess &process, const QString &command) {
  process.setProgram(QStringLiteral("/bin/sh"));
  process.setArguments({QStringLiteral("-c"), command});
  process.setProcessChannelMode(QProcess::MergedChannels);
  // Runs in the child between fork and exec: the shell becomes the leader of
  // a new process group, so a signal to the group also reaches the tools it
  // started (killing only the shell would leave them running).
  process.setChildProcessModifier([] { ::setpgid(0, 0); });
  // Nothing is ever typed into a command: the tool sees end of input at once.
  process.setStandardInputFile(QProcess::nullDevice());
}

namespace {

// Runs `command` to its end. Apart: standard error goes to `errors` rather
// than into `output`.
ShellResult runToEnd(const QString &command, bool apart) {
  QProcess process;
  prepareShellProcess(process, command);
  if (apart) process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start();
  ShellResult result;
  if (!process.waitForStarted(-1)) {
    (apart ? result.errors : result.output) = process.errorString();
    result.exitCode = 127;
    return result;
  }
  process.waitForFinished(-1);
  result.output = QString::fromUtf8(process.readAllStandardOutput());
  if (apart) result.errors = QString::fromUtf8(process.readAllStandardError());
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

}  // namespace

ShellResult QtShellRunner::runSync(const QString &command) { return runToEnd(command, false); }

ShellResult QtShellRunner::runSyncApart(const QString &command) { return runToEnd(command, true); }

ShellProcess *QtShellRunner::start(const QString &command, QObject *parent) {
  return new QtShellProcess(command, parent);
}

QtShellProcess::QtShellProcess(const QString &command, QObject *parent) : ShellProcess(parent) {
  prepareShellProcess(process_, command);
  connect(&process_, &QProcess::readyRead, this, &QtShellProcess::takeOutput);
  connect(&process_, &QProcess::finished, this, &QtShellProcess::onFinished);
  connect(&process_, &QProcess::errorOccurred, this, &QtShellProcess::onError);
  process_.start();
  group_ = static_cast<pid_t>(process_.processId());
}

QtShellProcess::~QtShellProcess() {
  if (process_.state() != QProcess::NotRunning) {
    kill();
    process_.waitForFinished(5000);
  }
}

bool QtShellProcess::isRunning() const { return !ended_; }

QByteArray QtShellProcess::readAll() {
  takeOutput();
  return std::exchange(pending_, {});
}

void QtShellProcess::kill() {
  // The group outlives its leader while the tool still runs, so signal the
  // group even when the shell itself has already gone.
  if (group_ > 0) ::kill(-group_, SIGKILL);
  else process_.kill();
}

void QtShellProcess::terminate() {
  if (ended_) return;
  if (group_ > 0) ::kill(-group_, SIGTERM);
  else process_.terminate();
}

void QtShellProcess::takeOutput() {
  const QByteArray chunk = process_.readAll();
  if (chunk.isEmpty()) return;
  pending_ += chunk;
  emit output(chunk);
}

void QtShellProcess::onFinished(int exitCode, QProcess::ExitStatus status) {
  if (ended_) return;
  takeOutput();  // whatever arrived between the last read and the end
  ended_ = true;
  emit finished(status == QProcess::NormalExit ? exitCode : -1);
}

void QtShellProcess::onError(QProcess::ProcessError error) {
  if (error != QProcess::FailedToStart || ended_) return;
  // No finished() follows a failed start; report it as the shell would.
  pending_ += process_.errorString().toUtf8();
  QTimer::singleShot(0, this, [this] {
    if (ended_) return;
    ended_ = true;
    emit finished(127);
  });
}
