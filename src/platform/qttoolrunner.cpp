#include "platform/qttoolrunner.h"

#include <unistd.h>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <csignal>
#include <utility>

void prepareToolProcess(QProcess &process, const ToolCommand &command) {
  process.setProgram(command.program);
  process.setArguments(command.arguments);
  if (!command.folder.isEmpty()) process.setWorkingDirectory(command.folder);
  process.setProcessChannelMode(QProcess::MergedChannels);
  // Runs in the child between fork and exec: the program becomes the leader
  // of a new process group, so a signal to the group also reaches whatever
  // it started (killing only the program would leave those running).
  process.setChildProcessModifier([] { ::setpgid(0, 0); });
  // Nothing is ever typed into a command: the tool sees end of input at once.
  process.setStandardInputFile(QProcess::nullDevice());
}

QString whyNotStarted(const QProcess &process) {
  const QString program = process.program();
  const bool missing =
      program.contains(u'/') ? !QFileInfo::exists(program) : QStandardPaths::findExecutable(program).isEmpty();
  return program + (missing ? QStringLiteral(": not found") : QStringLiteral(": ") + process.errorString());
}

namespace {

// Runs `command` to its end. Apart: standard error goes to `errors` rather
// than into `output`.
ToolResult runToEnd(const ToolCommand &command, bool apart) {
  QProcess process;
  prepareToolProcess(process, command);
  if (apart) process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start();
  ToolResult result;
  if (!process.waitForStarted(-1)) {
    (apart ? result.errors : result.output) = whyNotStarted(process);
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

ToolResult QtToolRunner::runSync(const ToolCommand &command) { return runToEnd(command, false); }

ToolResult QtToolRunner::runSyncApart(const ToolCommand &command) { return runToEnd(command, true); }

ToolProcess *QtToolRunner::start(const ToolCommand &command, QObject *parent) {
  return new QtToolProcess(command, parent);
}

QtToolProcess::QtToolProcess(const ToolCommand &command, QObject *parent) : ToolProcess(parent) {
  prepareToolProcess(process_, command);
  connect(&process_, &QProcess::readyRead, this, &QtToolProcess::takeOutput);
  connect(&process_, &QProcess::finished, this, &QtToolProcess::onFinished);
  connect(&process_, &QProcess::errorOccurred, this, &QtToolProcess::onError);
  process_.start();
  group_ = static_cast<pid_t>(process_.processId());
}

QtToolProcess::~QtToolProcess() {
  if (process_.state() != QProcess::NotRunning) {
    kill();
    process_.waitForFinished(5000);
  }
}

bool QtToolProcess::isRunning() const { return !ended_; }

QByteArray QtToolProcess::readAll() {
  takeOutput();
  return std::exchange(pending_, {});
}

void QtToolProcess::kill() {
  // The group outlives its leader while a child of the program still runs,
  // so signal the group even when the program itself has already gone.
  if (group_ > 0) ::kill(-group_, SIGKILL);
  else process_.kill();
}

void QtToolProcess::terminate() {
  if (ended_) return;
  if (group_ > 0) ::kill(-group_, SIGTERM);
  else process_.terminate();
}

void QtToolProcess::takeOutput() {
  const QByteArray chunk = process_.readAll();
  if (chunk.isEmpty()) return;
  pending_ += chunk;
  emit output(chunk);
}

void QtToolProcess::onFinished(int exitCode, QProcess::ExitStatus status) {
  if (ended_) return;
  takeOutput();  // whatever arrived between the last read and the end
  ended_ = true;
  emit finished(status == QProcess::NormalExit ? exitCode : -1);
}

void QtToolProcess::onError(QProcess::ProcessError error) {
  if (error != QProcess::FailedToStart || ended_) return;
  // No finished() follows a failed start; report it with the exit status a
  // missing program has (127), the reason as its output.
  pending_ += whyNotStarted(process_).toUtf8();
  QTimer::singleShot(0, this, [this] {
    if (ended_) return;
    ended_ = true;
    emit finished(127);
  });
}
