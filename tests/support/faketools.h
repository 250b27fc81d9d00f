// Tool runners for tests.
//  - FakeToolRunner: scripted. A command whose text (ToolCommand::text())
//    matches a script plays its output chunks from the event loop, one per
//    turn, then finishes with the script's exit code; an unscripted command
//    stays running until the test drives its FakeToolProcess by hand. Every
//    command's text is recorded.
//    A command started in the background that matches no script but a
//    scriptSync() plays that script's output and ends with its exit code; it
//    is recorded with the runs to the end (syncRuns), as a listing was when
//    the window waited for it.
//  - RecordingToolRunner: runs the real programs through QtToolRunner and
//    records every command's text; it also counts overlaps (a command
//    started while another one still runs), which must never happen on one
//    archive. Listings (-vv) are recorded with the runs to the end
//    (syncRuns), apart from the jobs (started), whichever way they run.
#pragma once

#include "platform/platform.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class FakeToolProcess final : public ToolProcess {
  Q_OBJECT
public:
  explicit FakeToolProcess(const QString &command, QObject *parent = nullptr);
  ~FakeToolProcess() override;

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

struct ToolScript {
  std::function<bool(const QString &)> matches;
  QList<QByteArray> chunks;
  int exitCode = 0;
};

class FakeToolRunner final : public ToolRunner {
public:
  // Commands that contain `part` print `chunks` one per event-loop turn.
  void script(const QString &part, const QList<QByteArray> &chunks, int exitCode = 0);
  // Output of runSync for commands that contain `part` (runSyncApart gives
  // `output` as standard output and `errors` as standard error).
  void scriptSync(const QString &part, const QString &output, int exitCode = 0, const QString &errors = {});

  ToolResult runSync(const ToolCommand &command) override;
  ToolResult runSyncApart(const ToolCommand &command) override;
  ToolProcess *start(const ToolCommand &command, QObject *parent) override;

  QStringList started;   // texts given to start(), in order
  QStringList syncRuns;  // texts given to runSync(), in order
  QList<QPointer<FakeToolProcess>> processes;
  int running() const;
  int overlaps = 0;  // a command begun while another was running

private:
  std::vector<ToolScript> scripts_;
  std::vector<std::pair<QString, ToolResult>> syncScripts_;
};

class RecordingToolRunner final : public ToolRunner {
public:
  ToolResult runSync(const ToolCommand &command) override;
  ToolResult runSyncApart(const ToolCommand &command) override;
  ToolProcess *start(const ToolCommand &command, QObject *parent) override;

  QStringList started;
  QStringList syncRuns;  // both kinds of runs to the end, in order
  int overlaps = 0;
  int running() const;

private:
  QList<QPointer<ToolProcess>> live_;
};
