#include "deletejob.h"

namespace {
// The tool's report of one deleted entry; the name follows as listed.
const QString kDeletedPrefix = QStringLiteral("Deleted ");
}  // namespace

DeleteJob::DeleteJob(ShellRunner &shell, const QString &command, QObject *parent)
    : CommandsJob(shell, {command}, parent) {}

void DeleteJob::lineOf(const QString &line) {
  if (line.startsWith(kDeletedPrefix)) removed_ << line.mid(kDeletedPrefix.size());
}
