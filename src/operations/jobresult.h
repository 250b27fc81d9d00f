// How a job of the archive tool ended: the exit status of its runs (0 when
// every run succeeded, else the first failing run's status), whether the user
// stopped it, and the tool's own messages (its lines that begin "lha64: "),
// in the order they came. The job never shows them; the window reports a
// failed job with details().
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

struct JobResult {
  int exitStatus = 0;
  bool stopped = false;
  QStringList messages;

  bool succeeded() const { return exitStatus == 0 && !stopped; }

  // The tool's words for a failure, one message a line: at most
  // kShownMessages of them and a count of the rest (a batch can fail on
  // thousands of entries), or the exit status when the tool said nothing.
  static constexpr int kShownMessages = 20;
  QString details() const;
};

Q_DECLARE_METATYPE(JobResult)

// A line the tool wrote to say something went wrong ("lha64: ...").
bool isToolMessage(const QString &line);

// The result of one run whose whole output (standard output and standard
// error together) is at hand.
JobResult resultOfRun(int exitCode, const QString &output);

// The result of one run whose standard error was read apart from its output:
// every line of it is the tool's (or the shell's) word on what went wrong.
JobResult resultOfErrors(int exitCode, const QString &errors);
