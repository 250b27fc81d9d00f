// The add and extraction jobs (thAdd, thExtract): they run the shared command
// queue `threadcmd` from its last element, one command at a time, on the Qt
// event loop. Output arrives through ShellProcess signals; every "yield" of
// the job is a return to the event loop, so the window stays responsive while
// the tool works on a large file, and no lock is needed.
//
// The job talks to the window only through the fields of OrvoState: `stat`
// (the tool's latest line), `threadhasended`, and for the extraction job the
// overwrite hand-over `owflag` / `owresp`, which the UI timer answers before
// calling resume().
#pragma once

#include "orvostate.h"
#include "platform.h"
#include "statusline.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QueueJob : public QObject {
  Q_OBJECT
public:
  enum class Kind { Add, Extract };

  QueueJob(Kind kind, OrvoState &state, ShellRunner &shell, QObject *parent = nullptr);
  ~QueueJob() override;

  Kind kind() const { return kind_; }

  // Starts working through the queue. Refused (false) while the job runs:
  // one job at a time works on the queue. The work begins on the next turn
  // of the event loop, never inside start().
  bool start();
  bool isRunning() const { return running_; }
  // True while the job waits for the answer to the overwrite question.
  bool isWaitingForAnswer() const { return parked_; }

  // Called once `owresp` holds the answer (the UI timer does it); without an
  // answer it does nothing.
  void resume();

  // Stops the running command and its children; the job ends without its end
  // steps (the window is closing).
  void stop();

  // Called by the extraction job at its end when `zippit` is 1.
  std::function<void()> onZippit;

signals:
  void ended();

private:
  void next();
  void launch(const QString &command);
  void onOutput();
  void onFinished();
  void examine();
  void park();
  void finishCommand();
  void endSteps();

  const Kind kind_;
  OrvoState &s_;
  ShellRunner &shell_;
  QPointer<ShellProcess> process_;
  status::LineSplitter lines_;
  QStringList unexamined_;   // complete lines not looked at yet
  bool running_ = false;
  bool parked_ = false;      // waiting for owresp
  bool processEnded_ = false;
  bool rerunForced_ = false; // run the forced form once the current run ends
};
