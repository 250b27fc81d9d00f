// How a job of the archive tool ended: the exit status of its runs (0 when
// every run succeeded, else the first failing run's status), whether the user
// stopped it, and what went wrong, in the order the tool reported it (its
// records in the window's words, toolwords.h), with anything else that was
// said outside the tool's records (why the tool could not be started). The job never shows them; the window reports a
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

#include "listing/records.h"

// A line the tool wrote for people to say something went wrong ("lha64:
// ..."); its record says the same to the window.
bool isToolMessage(const QString &line);

// What a record adds to the messages of a failure report: empty for records
// that report nothing wrong.
QString messageOf(const records::Record &record);

// The result of one run whose whole output is at hand (records and, when
// read apart, standard error): the messages of its records, and the lines
// that are neither records nor the tool's own lines for people.
JobResult resultOfRun(int exitCode, const QByteArray &output, const QByteArray &errors = {});
