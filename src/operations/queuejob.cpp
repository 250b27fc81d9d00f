#include "queuejob.h"

#include "listing/commands.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

QueueJob::QueueJob(Kind kind, OrvoState &state, ShellRunner &shell, QObject *parent)
    : QObject(parent), kind_(kind), s_(state), shell_(shell)
{
}

QueueJob::~QueueJob()
{
  stop();
}

bool QueueJob::start()
{
  if (running_)
    return false;
  running_ = true;
  QTimer::singleShot(0, this, &QueueJob::next);
  return true;
}

void QueueJob::next()
{
  if (!running_)
    return;
  if (s_.threadcmd.isEmpty()) {
    endSteps();
    return;
  }
  launch(s_.threadcmd.last());
}

void QueueJob::launch(const QString &command)
{
  if (process_)
    process_->deleteLater();
  lines_ = status::LineSplitter();
  unexamined_.clear();
  processEnded_ = false;
  process_ = shell_.start(command, this);
  connect(process_, &ShellProcess::output, this, &QueueJob::onOutput);
  connect(process_, &ShellProcess::finished, this, &QueueJob::onFinished);
}

void QueueJob::onOutput()
{
  ShellProcess *p = process_;
  if (!p || sender() != p)
    return;
  // Taking the output out of the process keeps memory flat on long runs.
  unexamined_ << lines_.feed(p->readAll());
  examine();
}

void QueueJob::onFinished()
{
  ShellProcess *p = process_;
  if (!p || sender() != p)
    return;
  // Whatever arrived up to the very end is examined too: a tool that warns
  // and ends at once still gets its question.
  unexamined_ << lines_.feed(p->readAll());
  unexamined_ << lines_.finish();
  processEnded_ = true;
  examine();
  if (!parked_)
    finishCommand();
}

// Looks at the lines in order. Each non-blank line becomes the status text;
// the extraction job stops at a skip warning and waits for the answer.
void QueueJob::examine()
{
  while (!parked_ && !unexamined_.isEmpty()) {
    const QString line = unexamined_.takeFirst();
    if (rerunForced_)
      continue;  // this run is done over with overwriting; its lines don't matter
    if (!line.trimmed().isEmpty())
      s_.stat = line;
    if (kind_ == Kind::Extract && status::isSkipWarning(line))
      park();
  }
  if (!parked_ && !rerunForced_ && !processEnded_) {
    const QString partial = lines_.partial();
    if (!partial.trimmed().isEmpty())
      s_.stat = partial;
  }
}

void QueueJob::park()
{
  s_.stat = QStringLiteral("Overwrite?");
  if (s_.owresp != 3) {
    // Order matters to the timer: the answer is cleared before the flag is raised.
    s_.owresp = 0;
    s_.owflag = 1;
    parked_ = true;
    return;
  }
  // "Overwrite all" was chosen earlier in this job: overwrite without asking.
  s_.threadcmd.last() = commands::forceOverwrite(s_.lha, s_.threadcmd.last());
  rerunForced_ = true;
}

void QueueJob::resume()
{
  if (!parked_ || s_.owresp == 0)
    return;
  parked_ = false;
  if (s_.owresp == 2 || s_.owresp == 3) {
    s_.threadcmd.last() = commands::forceOverwrite(s_.lha, s_.threadcmd.last());
    rerunForced_ = true;
    unexamined_.clear();
  }
  // "Skip" goes on with the lines after the warning (there may be another).
  examine();
  if (!parked_ && processEnded_)
    finishCommand();
}

void QueueJob::finishCommand()
{
  if (!running_)
    return;
  if (rerunForced_) {
    // The forced form runs only now that the first run has ended: two runs of
    // the tool on one archive never overlap.
    rerunForced_ = false;
    QTimer::singleShot(0, this, [this] { if (running_) launch(s_.threadcmd.last()); });
    return;
  }
  if (!s_.threadcmd.isEmpty())
    s_.threadcmd.removeLast();
  QTimer::singleShot(0, this, &QueueJob::next);
}

void QueueJob::endSteps()
{
  running_ = false;
  if (process_) {
    process_->deleteLater();
    process_ = nullptr;
  }
  s_.threadhasended = true;
  if (kind_ == Kind::Extract) {
    s_.owflag = 0;
    s_.owresp = 0;
    s_.stat = QString();
    if (s_.zippit == 1 && onZippit)
      onZippit();
  } else {
    s_.stat = QString();
    if (s_.deltmpwhendone == 1) {
      s_.deltmpwhendone = 0;
      const QFileInfo tmp(s_.tmpFolder);
      if (!s_.tmpFolder.isEmpty() && tmp.isAbsolute() && tmp.isDir() && !tmp.isRoot())
        QDir(s_.tmpFolder).removeRecursively();
    }
  }
  emit ended();
}

void QueueJob::stop()
{
  if (!running_)
    return;
  running_ = false;
  parked_ = false;
  rerunForced_ = false;
  if (process_) {
    process_->kill();
    delete process_.data();
    process_ = nullptr;
  }
}
