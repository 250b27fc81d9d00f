// A job of the archive tool: one or a few runs of lha64 through the tool
// runner, driven by the Qt event loop (QProcess signals, no polling). A job
// knows nothing of the window. It reads the tool's records (records.h) and
// reports through signals: what the tool is doing (status, in the window's
// words), how far it is (progress), a question it needs answered, and its
// end with a JobResult. stop() ends the running tool: SIGTERM to the
// tool's process group, so lha64 removes its temporary files, and SIGKILL
// only when it has not ended after a short grace.
#pragma once

#include "listing/records.h"
#include "operations/jobresult.h"
#include "operations/progresscount.h"
#include "platform/platform.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class NamesFile;

class ToolJob : public QObject {
  Q_OBJECT
public:
  static constexpr int kStopGraceMs = 3000;

  explicit ToolJob(ToolRunner &tools, QObject *parent = nullptr);
  ~ToolJob() override;

  // Begins on the next turn of the event loop, never inside start(). A job
  // runs once; a second start is refused (false).
  bool start();
  bool isRunning() const { return running_; }
  bool isStopping() const { return stopping_; }
  // Ends the job: the running tool is asked to end, and no further run
  // starts. finished() follows with result().stopped set.
  void stop();
  // Stops at once and waits for nothing (the window is going away).
  void abandon();

  // How many entries the job's runs will report, for the progress; 0 leaves
  // the progress unknown.
  void setExpectedEntries(qint64 entries) { counter_.setTotal(entries); }
  qint64 expectedEntries() const { return counter_.total(); }
  const JobResult &result() const { return result_; }

  // The answer to the last question() (jobs that ask; others ignore it).
  virtual void answer(OverwriteAnswer) {}
  bool isWaitingForAnswer() const { return waiting_; }

signals:
  void status(const QString &line);
  void progress(int permille);  // 0..1000
  void question(const QString &name);
  void finished(const JobResult &result);

protected:
  virtual void begin() = 0;                          // the first step
  virtual void recordOf(const records::Record &) {}  // each record of a run
  virtual void runEnded(int exitCode) = 0;           // the current run has ended
  virtual void releaseFiles() {}                     // the job has ended: its names files go

  // Starts one command; runEnded follows (unless the job was stopped).
  void run(const ToolCommand &command);
  // Ends the job and emits finished() from the next turn of the event loop.
  void finish();
  // Records a failing run's status (the first one counts) and message.
  void fail(int exitCode, const QString &message = {});
  void ask(const QString &name);
  void answered() { waiting_ = false; }
  // Says that `entries` of the expected ones are done, whatever the lines
  // counted so far; later lines count on from there.
  void setEntriesDone(qint64 entries);

  ToolRunner &tools_;
  JobResult result_;

private:
  void onOutput();
  void onFinished(int exitCode);
  void take(const QList<QByteArray> &lines);
  void emitProgress();  // when the share done has changed

  QPointer<ToolProcess> process_;
  records::LineReader lines_;
  progress::Counter counter_;
  QTimer grace_;
  int lastPermille_ = -1;
  bool started_ = false;
  bool running_ = false;
  bool stopping_ = false;
  bool waiting_ = false;
};

// Runs a fixed list of commands, one after the other (Delete, Add with one
// run per parent folder, Test, the add of ZIP to LHA). The names files the
// commands refer to live as long as the job.
class CommandsJob : public ToolJob {
  Q_OBJECT
public:
  CommandsJob(ToolRunner &tools, QList<ToolCommand> commands, QObject *parent = nullptr);
  void keep(std::unique_ptr<NamesFile> file);
  ~CommandsJob() override;
  // How many of the commands have run to their end.
  qsizetype runsEnded() const { return ended_; }

protected:
  void begin() override;
  void runEnded(int exitCode) override;
  void releaseFiles() override;

private:
  QList<ToolCommand> commands_;
  qsizetype next_ = 0;
  qsizetype ended_ = 0;
  std::vector<std::unique_ptr<NamesFile>> files_;
};
