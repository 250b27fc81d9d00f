/*
 * Runs one task at a time on a QtConcurrent thread. The watcher's finished signal arrives on the
 * thread that owns this object, clears running_ and emits the task's text; the destructor first
 * disconnects that handler and then waits.
 */
#include "conversion/zipworker.h"

#include <QtConcurrent/QtConcurrentRun>

ZipWorker::ZipWorker(QObject *parent) : QObject(parent) {
  connect(&watcher_, &QFutureWatcher<std::string>::finished, this, [this] {
    running_ = false;
    emit finished(QString::fromStdString(watcher_.result()));
  });
}

ZipWorker::~ZipWorker() {
  watcher_.disconnect(this);
  watcher_.waitForFinished();
}

bool ZipWorker::start(Task task) {
  if (running_)
    return false;
  running_ = true;
  watcher_.setFuture(QtConcurrent::run(std::move(task)));
  return true;
}

void ZipWorker::waitForFinished() { watcher_.waitForFinished(); }
