/*
 * Provides two shell runners for tests: a scripted fake and a recorder over the real runner.
 * FakeShellRunner keeps two ordered lists of substring scripts, one for start() and one for
 * runSync()/runSyncApart(). start() creates a FakeShellProcess and, when a script matches, feeds
 * its chunks from zero-delay timers before finishing it. Both runners record each command text and
 * raise overlaps when a command begins while a process they started still runs.
 */
#include "fakeshell.h"

#include "qtshellrunner.h"

#include <QTimer>
#include <utility>

FakeShellProcess::FakeShellProcess(const QString &cmd, QObject *parent) : ShellProcess(parent), command(cmd) {}

FakeShellProcess::~FakeShellProcess() = default;

// Hands over what send() buffered and empties the buffer, so a second call with no new output
// returns an empty array.
QByteArray FakeShellProcess::readAll() { return std::exchange(pending_, {}); }

void FakeShellProcess::kill() {
  killed = true;
  // Finishing waits for the next event-loop turn, so finished() is never emitted from inside the
  // caller's kill(); finish() ignores it if the process ended meanwhile.
  if (running_) QTimer::singleShot(0, this, [this] { finish(-1); });
}

void FakeShellProcess::terminate() {
  terminated = true;
  // With endsOnTerminate cleared, only the flag is set and the process keeps running until it is
  // killed or finished.
  if (running_ && endsOnTerminate) QTimer::singleShot(0, this, [this] { finish(143); });
}

void FakeShellProcess::send(const QByteArray &chunk) {
  if (!running_) return;
  pending_ += chunk;
  emit output(chunk);
}

void FakeShellProcess::finish(int exitCode) {
  if (!running_) return;
  // Cleared before emitting, so a slot that asks isRunning() sees the process ended; any later
  // finish() emits nothing.
  running_ = false;
  emit finished(exitCode);
}

void FakeShellRunner::script(const QString &part, const QList<QByteArray> &chunks, int exitCode) {
  // Scripts are tried in the order they were added and the first whose part the command contains
  // wins, so an earlier, broader part hides later ones.
  scripts_.push_back({[part](const QString &c) { return c.contains(part); }, chunks, exitCode});
}

void FakeShellRunner::scriptSync(const QString &part, const QString &output, int exitCode, const QString &errors) {
  ShellResult r;
  r.output = output;
  r.errors = errors;
  r.exitCode = exitCode;
  syncScripts_.emplace_back(part, r);
}

int FakeShellRunner::running() const {
  int n = 0;
  for (const auto &p : processes)
    if (p && p->isRunning()) ++n;
  return n;
}

ShellResult FakeShellRunner::runSyncApart(const QString &command) {
  if (running() > 0) ++overlaps;
  syncRuns << command;
  // An unmatched command gets a default ShellResult.
  for (const auto &[part, result] : syncScripts_)
    if (command.contains(part)) return result;
  return {};
}

ShellResult FakeShellRunner::runSync(const QString &command) {
  ShellResult r = runSyncApart(command);
  // Output "a" with errors "b" becomes output "ab" with empty errors.
  if (!r.errors.isEmpty()) r.output += std::exchange(r.errors, {});  // merged, as the real runner does
  return r;
}

namespace {
// Plays one chunk per event-loop turn, then finishes.
void play(QPointer<FakeShellProcess> p, QList<QByteArray> chunks, int exitCode) {
  // The timer's context is p, so Qt drops the call once the process is deleted; the check also
  // stops playing when it was finished or killed by hand. Chunks {"x","y"} take three turns: send
  // "x", send "y", then finish.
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

ShellProcess *FakeShellRunner::start(const QString &command, QObject *parent) {
  // Counted before the new process joins the list, so only earlier processes can make an overlap.
  if (running() > 0) ++overlaps;
  started << command;
  auto *p = new FakeShellProcess(command, parent);
  processes << p;
  for (const ShellScript &s : scripts_) {
    if (s.matches(command)) {
      play(p, s.chunks, s.exitCode);
      break;
    }
  }
  return p;
}

int RecordingShellRunner::running() const {
  int n = 0;
  for (const auto &p : live_)
    if (p && p->isRunning()) ++n;
  return n;
}

ShellResult RecordingShellRunner::runSync(const QString &command) {
  if (running() > 0) ++overlaps;
  syncRuns << command;
  // Each call uses a fresh QtShellRunner, so running() only sees processes started through this
  // recorder.
  return QtShellRunner().runSync(command);
}

ShellResult RecordingShellRunner::runSyncApart(const QString &command) {
  if (running() > 0) ++overlaps;
  syncRuns << command;
  return QtShellRunner().runSyncApart(command);
}

ShellProcess *RecordingShellRunner::start(const QString &command, QObject *parent) {
  if (running() > 0) ++overlaps;
  started << command;
  ShellProcess *p = QtShellRunner().start(command, parent);
  // QPointer entries turn null when their process is deleted, which drops it from running().
  live_ << p;
  return p;
}
