#include "jobresult.h"

#include <QCoreApplication>

QString JobResult::details() const {
  if (messages.isEmpty()) return QCoreApplication::translate("Orvo", "lha64 ended with status %1.").arg(exitStatus);
  QStringList shown = messages.mid(0, kShownMessages);
  if (messages.size() > kShownMessages)
    shown << QCoreApplication::translate("Orvo", "... and %1 more.").arg(messages.size() - kShownMessages);
  return shown.join(QLatin1Char('\n'));
}

bool isToolMessage(const QString &line) { return line.startsWith(QLatin1String("lha64: ")); }

JobResult resultOfRun(int exitCode, const QString &output) {
  JobResult r;
  r.exitStatus = exitCode;
  for (const QString &line : output.split(QLatin1Char('\n')))
    if (isToolMessage(line)) r.messages << line;
  return r;
}

JobResult resultOfErrors(int exitCode, const QString &errors) {
  JobResult r;
  r.exitStatus = exitCode;
  for (const QString &line : errors.split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) r.messages << line;
  return r;
}
