// Runs one ZIP packing or unpacking on a worker thread and reports its end on
// the thread that started it (the main thread), so that only the main thread
// ever writes the window's state. One task at a time.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

class ZipWorker : public QObject {
  Q_OBJECT
public:
  using Task = std::function<std::string()>;  // returns "" or an error text

  explicit ZipWorker(QObject *parent = nullptr);
  // Waits for a task still running, so that nothing outlives the window.
  ~ZipWorker() override;

  bool isRunning() const { return running_; }
  // Starts the task; false (and nothing started) while another one runs.
  bool start(Task task);
  // Blocks until the running task, if any, has ended (its finished signal
  // still comes from the event loop).
  void waitForFinished();

signals:
  void finished(const QString &error);

private:
  QFutureWatcher<std::string> watcher_;
  bool running_ = false;
};
