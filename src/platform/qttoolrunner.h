// The tool runner on Linux: QProcess running the program itself from its
// argument list (no shell in between), stdout and stderr merged. Each
// program leads a process group of its own, so stopping a job also stops
// whatever the program started, not just the program.
#pragma once

#include "platform/platform.h"

#include <sys/types.h>
#include <QProcess>

class QtToolProcess final : public ToolProcess {
  Q_OBJECT
public:
  explicit QtToolProcess(const ToolCommand &command, QObject *parent = nullptr);
  ~QtToolProcess() override;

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
  pid_t group_ = 0;     // the program's pid, which is also its process group id
  bool ended_ = false;
};

class QtToolRunner final : public ToolRunner {
public:
  ToolResult runSync(const ToolCommand &command) override;
  ToolResult runSyncApart(const ToolCommand &command) override;
  ToolProcess *start(const ToolCommand &command, QObject *parent) override;
};

// Sets up a QProcess to run `command` as described above.
void prepareToolProcess(QProcess &process, const ToolCommand &command);

// Why a QProcess could not start its program, in one line: "PROGRAM: not
// found" when there is no such program, else the system's reason.
QString whyNotStarted(const QProcess &process);
