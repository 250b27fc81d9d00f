// Shell runners for tests.
//  - FakeShellRunner: scripted. A command that matches a script plays its
//    output chunks from the event loop, one per turn, then finishes with the
//    script's exit code; an unscripted command stays running until the test
//    drives its FakeShellProcess by hand. Every command text is recorded.
//  - RecordingShellRunner: runs the real /bin/sh through QtShellRunner and
//    records every command; it also counts overlaps (a command started while
//    another one still runs), which must never happen on one archive.
#pragma once

#include "platform.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class FakeShellProcess final : public ShellProcess {
  Q_OBJECT
public:
  explicit FakeShellProcess(const QString &command, QObject *parent = nullptr);
  ~FakeShellProcess() override;

  bool isRunning() const override { return running_; }
  QByteArray readAll() override;
  void kill() override;
  void terminate() override;

  // Driven by the test or by a script.
  void send(const QByteArray &chunk);
  void finish(int exitCode = 0);

  const QString command;
  bool killed = false;
  bool terminated = false;
  // When set, terminate() ends the process (as a tool that handles SIGTERM).
  bool endsOnTerminate = true;

private:
  QByteArray pending_;
  bool running_ = true;
};

struct ShellScript {
  std::function<bool(const QString &)> matches;
  QList<QByteArray> chunks;
  int exitCode = 0;
};

class FakeShellRunner final : public ShellRunner {
public:
  // Commands that contain `part` print `chunks` one per event-loop turn.
  void script(const QString &part, const QList<QByteArray> &chunks, int exitCode = 0);
  // Output of runSync for commands that contain `part` (runSyncApart gives
  // `output` as standard output and `errors` as standard error).
  void scriptSync(const QString &part, const QString &output, int exitCode = 0, const QString &errors = {});

  ShellResult runSync(const QString &command) override;
  ShellResult runSyncApart(const QString &command) override;
  ShellProcess *start(const QString &command, QObject *parent) override;

  QStringList started;   // texts given to start(), in order
  QStringList syncRuns;  // texts given to runSync(), in order
  QList<QPointer<FakeShellProcess>> processes;
  int running() const;
  int overlaps = 0;  // a command begun while another was running

private:
  std::vector<ShellScript> scripts_;
  std::vector<std::pair<QString, ShellResult>> syncScripts_;
};

class RecordingShellRunner final : public ShellRunner {
public:
  ShellResult runSync(const QString &command) override;
  ShellResult runSyncApart(const QString &command) override;
  ShellProcess *start(const QString &command, QObject *parent) override;

  QStringList started;
  QStringList syncRuns;  // both kinds of runs to the end, in order
  int overlaps = 0;
  int running() const;

private:
  QList<QPointer<ShellProcess>> live_;
};
