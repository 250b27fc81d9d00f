#include "tooljob.h"

#include "namesfile.h"

ToolJob::ToolJob(ShellRunner &shell, QObject *parent) : QObject(parent), shell_(shell) {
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
  QTimer::singleShot(0, this, [this] {
    if (running_ && !stopping_) begin();
  });
  return true;
}

void ToolJob::run(const QString &command) {
  if (!running_ || stopping_) return;
  if (process_) process_->deleteLater();
  lines_ = status::LineSplitter();
  process_ = shell_.start(command, this);
  connect(process_, &ShellProcess::output, this, &ToolJob::onOutput);
  connect(process_, &ShellProcess::finished, this, &ToolJob::onFinished);
}

void ToolJob::onOutput() {
  ShellProcess *p = process_;
  if (!p || sender() != p) return;
  take(lines_.feed(p->readAll()));
  showPartial();
}

void ToolJob::onFinished(int exitCode) {
  ShellProcess *p = process_;
  if (!p || sender() != p) return;
  take(lines_.feed(p->readAll()));
  take(lines_.finish());
  grace_.stop();
  process_->deleteLater();
  process_ = nullptr;
  if (stopping_) {
    finish();
    return;
  }
  runEnded(exitCode);
}

void ToolJob::take(const QStringList &lines) {
  for (const QString &line : lines) {
    if (line.trimmed().isEmpty()) continue;
    if (isToolMessage(line)) result_.messages << line;
    counter_.line(line);
    if (!stopping_) emit status(line);
    lineOf(line);
  }
  emitProgress();
}

void ToolJob::setEntriesDone(qint64 entries) {
  counter_.setDone(entries);
  emitProgress();
}

void ToolJob::emitProgress() {
  const int p = counter_.permille();
  if (p != lastPermille_ && p >= 0) {
    lastPermille_ = p;
    emit progress(p);
  }
}

void ToolJob::showPartial() {
  const QString partial = lines_.partial();
  if (partial.trimmed().isEmpty() || stopping_) return;
  emit status(partial);
  counter_.line(partial);
  emitProgress();
}

void ToolJob::fail(int exitCode, const QString &message) {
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
    delete process_.data();
    process_ = nullptr;
  }
  running_ = false;
}

CommandsJob::CommandsJob(ShellRunner &shell, QStringList commands, QObject *parent)
    : ToolJob(shell, parent), commands_(std::move(commands)) {}

CommandsJob::~CommandsJob() {
  abandon();  // before the names files go
}

void CommandsJob::keep(std::unique_ptr<NamesFile> file) { files_.push_back(std::move(file)); }

void CommandsJob::releaseFiles() { files_.clear(); }

void CommandsJob::begin() {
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
