/*
 * Provides tool runners for tests, the same as the shell runners but keyed on ToolCommand::text().
 * FakeToolRunner matches that text by substring against two ordered script lists. A background
 * start() that no start script matches can be served by a sync script instead. That fake process
 * is recorded in syncRuns and never joins processes. RecordingToolRunner passes each call to a
 * fresh QtToolRunner and files listings run with -vv under syncRuns.
 */
#include "faketools.h"

#include "platform/qttoolrunner.h"

#include <QTimer>
#include <algorithm>
#include <utility>

FakeToolProcess::FakeToolProcess(const QString &cmd, QObject *parent) : ToolProcess(parent), command(cmd) {}

FakeToolProcess::~FakeToolProcess() = default;

// Returns what send() buffered since the last call and empties it.
QByteArray FakeToolProcess::readAll() { return std::exchange(pending_, {}); }

void FakeToolProcess::kill() {
  killed = true;
  // Deferred a turn, so finished() never fires inside kill().
  if (running_) QTimer::singleShot(0, this, [this] { finish(-1); });
}

void FakeToolProcess::terminate() {
  terminated = true;
  // When endsOnTerminate is cleared, only the flag is set.
  if (running_ && endsOnTerminate) QTimer::singleShot(0, this, [this] { finish(143); });
}

void FakeToolProcess::send(const QByteArray &chunk) {
  if (!running_) return;
  pending_ += chunk;
  emit output(chunk);
}

void FakeToolProcess::finish(int exitCode) {
  if (!running_) return;
  running_ = false;
  emit finished(exitCode);
}

void FakeToolRunner::script(const QString &part, const QList<QByteArray> &chunks, int exitCode) {
  scripts_.push_back({[part](const QString &c) { return c.contains(part); }, chunks, exitCode});
}

void FakeToolRunner::scriptSync(const QString &part, const QString &output, int exitCode, const QString &errors) {
  ToolResult r;
  r.output = output;
  r.errors = errors;
  r.exitCode = exitCode;
  syncScripts_.emplace_back(part, r);
}

int FakeToolRunner::running() const {
  int n = 0;
  for (const auto &p : processes)
    if (p && p->isRunning()) ++n;
  return n;
}

ToolResult FakeToolRunner::runSyncApart(const ToolCommand &run) {
  // Matching and recording both use the command's text form.
  const QString command = run.text();
  if (running() > 0) ++overlaps;
  syncRuns << command;
  for (const auto &[part, result] : syncScripts_)
    if (command.contains(part)) return result;
  return {};
}

ToolResult FakeToolRunner::runSync(const ToolCommand &command) {
  ToolResult r = runSyncApart(command);
  // Output "a" with errors "b" becomes output "ab" and empty errors.
  if (!r.errors.isEmpty()) r.output += std::exchange(r.errors, {});  // merged, as the real runner does
  return r;
}

namespace {
// Plays one chunk per event-loop turn, then finishes.
void play(QPointer<FakeToolProcess> p, QList<QByteArray> chunks, int exitCode) {
  // The call is dropped if p is deleted, and playing stops once p was finished or killed.
  QTimer::singleShot(0, p, [p, chunks, exitCode]() mutable {
    if (!p || !p->isRunning()) return;
    if (chunks.isEmpty()) {
      p->finish(exitCode);
      return;
    }
    p->send(chunks.takeFirst());
    play(p, chunks, exitCode);
  });
}
}  // namespace

ToolProcess *FakeToolRunner::start(const ToolCommand &run, QObject *parent) {
  const QString command = run.text();
  // Start scripts take precedence: a sync script is only consulted when no start script matches.
  const bool scripted =
      std::any_of(scripts_.begin(), scripts_.end(), [&](const ToolScript &s) { return s.matches(command); });
  if (!scripted) {
    for (const auto &[part, result] : syncScripts_) {
      if (!command.contains(part)) continue;
      if (running() > 0) ++overlaps;
      syncRuns << command;
      auto *p = new FakeToolProcess(command, parent);
      QList<QByteArray> chunks;
      // Output and errors become separate chunks. With output "o", errors "e" and exit 2, the
      // turns are send "o", send "e", finish(2); with both empty it simply finishes.
      if (!result.output.isEmpty()) chunks << result.output.toUtf8();
      if (!result.errors.isEmpty()) chunks << result.errors.toUtf8();
      // This process is not appended to processes, so running() and later overlap checks do not
      // see it.
      play(p, chunks, result.exitCode);
      return p;
    }
  }
  // Counted before the new process is added, so it is compared only against earlier ones.
  if (running() > 0) ++overlaps;
  started << command;
  auto *p = new FakeToolProcess(command, parent);
  processes << p;
  for (const ToolScript &s : scripts_) {
    if (s.matches(command)) {
      play(p, s.chunks, s.exitCode);
      break;
    }
  }
  return p;
}

int RecordingToolRunner::running() const {
  int n = 0;
  for (const auto &p : live_)
    if (p && p->isRunning()) ++n;
  return n;
}

ToolResult RecordingToolRunner::runSync(const ToolCommand &command) {
  if (running() > 0) ++overlaps;
  syncRuns << command.text();
  return QtToolRunner().runSync(command);
}

ToolResult RecordingToolRunner::runSyncApart(const ToolCommand &command) {
  if (running() > 0) ++overlaps;
  syncRuns << command.text();
  return QtToolRunner().runSyncApart(command);
}

ToolProcess *RecordingToolRunner::start(const ToolCommand &command, QObject *parent) {
  if (running() > 0) ++overlaps;
  (command.arguments.contains(QStringLiteral("-vv")) ? syncRuns : started) << command.text();
  ToolProcess *p = QtToolRunner().start(command, parent);
  // QPointer entries go null when a process is deleted, dropping it from running().
  live_ << p;
  return p;
}
