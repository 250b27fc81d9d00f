/*
 * Drives the tool's runs for one job through Qt signals. start() defers begin() to the next
 * event-loop turn. A subclass's begin() calls run(), and the process's output passes through a
 * records::LineReader into take(), which gathers messages, counts progress and emits one status
 * per chunk. When the process ends, onFinished() drains the rest and calls runEnded(), where the
 * subclass starts another run or calls finish(). After stop(), the job finishes instead. stop()
 * sends the tool a terminate and arms the grace timer, which kills it if it is still running when
 * the timer fires.
 */
#include "operations/tooljob.h"

#include "operations/namesfile.h"
#include "operations/toolwords.h"

ToolJob::ToolJob(ToolRunner &tools, QObject *parent) : QObject(parent), tools_(tools) {
  // Lets JobResult travel through queued signal connections.
  qRegisterMetaType<JobResult>();
  grace_.setSingleShot(true);
  grace_.setInterval(kStopGraceMs);
  connect(&grace_, &QTimer::timeout, this, [this] {
    if (process_ && process_->isRunning()) process_->kill();
  });
}

ToolJob::~ToolJob() { abandon(); }

bool ToolJob::start() {
  if (started_) return false;
  started_ = running_ = true;
  // A stop() before this turn has already finished the job and cleared running_, so begin() is
  // then skipped.
  QTimer::singleShot(0, this, [this] {
    if (running_ && !stopping_) begin();
  });
  return true;
}

void ToolJob::run(const ToolCommand &command) {
  if (!running_ || stopping_) return;
  if (process_) process_->deleteLater();
  // A fresh reader, so a half line left by the previous run cannot join this run's first line.
  lines_ = records::LineReader();
  process_ = tools_.start(command, this);
  connect(process_, &ToolProcess::output, this, &ToolJob::onOutput);
  connect(process_, &ToolProcess::finished, this, &ToolJob::onFinished);
}

void ToolJob::onOutput() {
  ToolProcess *p = process_;
  // Signals from a process that was already replaced or released are ignored.
  if (!p || sender() != p) return;
  take(lines_.feed(p->readAll()));
}

void ToolJob::onFinished(int exitCode) {
  ToolProcess *p = process_;
  if (!p || sender() != p) return;
  take(lines_.feed(p->readAll()));
  // Hands out the unfinished last line as a complete one.
  take(lines_.finish());
  grace_.stop();
  // deleteLater, since this runs inside the process's own finished signal.
  process_->deleteLater();
  process_ = nullptr;
  // A stopped job ends here without runEnded, so no further command starts.
  if (stopping_) {
    finish();
    return;
  }
  runEnded(exitCode);
}

void ToolJob::take(const QList<QByteArray> &lines) {
  // One status a chunk of output, the latest: a run over thousands of small
  // entries would otherwise redraw the status line for every one of them.
  QString latest;
  for (const QByteArray &line : lines) {
    if (line.trimmed().isEmpty()) continue;
    if (!line.startsWith('{')) {
      // The tool's lines for people repeat its records; anything else is
      // another word (why the tool could not be started).
      const QString text = QString::fromUtf8(line).trimmed();
      if (!isToolMessage(text)) result_.messages << text;
      continue;
    }
    const records::Record record = records::parseLine(line);
    if (const QString m = messageOf(record); !m.isEmpty()) result_.messages << m;
    if (const auto *r = std::get_if<records::EntryResult>(&record)) {
      counter_.result(*r);
      latest = toolwords::statusOf(*r);
    } else if (const auto *p = std::get_if<records::Progress>(&record)) {
      counter_.progress(*p);
      latest = toolwords::statusOf(*p);
    }
    recordOf(record);
  }
  // Progress is checked after every chunk, even one with no records.
  if (!latest.isEmpty() && !stopping_) emit status(latest);
  emitProgress();
}

void ToolJob::setEntriesDone(qint64 entries) {
  counter_.setDone(entries);
  emitProgress();
}

void ToolJob::emitProgress() {
  const int p = counter_.permille();
  // Emits only on a change; lastPermille_ starts at -1 so the first 0 is emitted, and a negative
  // share is never emitted.
  if (p != lastPermille_ && p >= 0) {
    lastPermille_ = p;
    emit progress(p);
  }
}

void ToolJob::fail(int exitCode, const QString &message) {
  // Only the first failure sets the status, and exit code 0 counts as 1: fail(0, "x") then fail(2)
  // leaves 1.
  if (result_.exitStatus == 0) result_.exitStatus = exitCode == 0 ? 1 : exitCode;
  if (!message.isEmpty()) result_.messages << message;
}

void ToolJob::ask(const QString &name) {
  waiting_ = true;
  emit question(name);
}

void ToolJob::finish() {
  if (!running_) return;
  running_ = false;
  waiting_ = false;
  releaseFiles();
  // running_ is already false, so a second finish() before this turn is ignored.
  QTimer::singleShot(0, this, [this] { emit finished(result_); });
}

void ToolJob::stop() {
  if (!running_ || stopping_) return;
  stopping_ = true;
  result_.stopped = true;
  if (process_ && process_->isRunning()) {
    process_->terminate();
    grace_.start();
    return;  // finished() follows the tool's end
  }
  finish();
}

void ToolJob::abandon() {
  grace_.stop();
  if (process_) {
    if (process_->isRunning()) process_->kill();
    // Deleted at once, not later, and finished() is not emitted.
    delete process_.data();
    process_ = nullptr;
  }
  running_ = false;
}

CommandsJob::CommandsJob(ToolRunner &tools, QList<ToolCommand> commands, QObject *parent)
    : ToolJob(tools, parent), commands_(std::move(commands)) {}

CommandsJob::~CommandsJob() {
  // Runs before the names-file list is destroyed, so the process is killed while its files still
  // exist.
  abandon();  // before the names files go
}

void CommandsJob::keep(std::unique_ptr<NamesFile> file) { files_.push_back(std::move(file)); }

void CommandsJob::releaseFiles() { files_.clear(); }

void CommandsJob::begin() {
  // An empty list finishes at once; runEnded() calls back here, so the commands run in order, and
  // a failing one does not end the list.
  if (next_ >= commands_.size()) {
    finish();
    return;
  }
  run(commands_.at(next_++));
}

void CommandsJob::runEnded(int exitCode) {
  ++ended_;
  if (exitCode != 0) fail(exitCode);
  begin();
}
