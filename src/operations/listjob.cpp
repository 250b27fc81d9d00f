#include "listjob.h"

#include "listing/commands.h"

ListJob::ListJob(ShellRunner &shell, QString lha, QString archive, QObject *parent)
    : ToolJob(shell, parent), lha_(std::move(lha)), archive_(std::move(archive)) {}

void ListJob::begin() { run(commands::list(lha_, archive_)); }

void ListJob::lineOf(const QString &line) {
  // The tool's messages (kept in the result) would shift the name and
  // attribute lines the listing parser reads in pairs.
  if (isToolMessage(line)) return;
  text_ += line;
  text_ += u'\n';
}

void ListJob::runEnded(int exitCode) {
  if (exitCode != 0) fail(exitCode);
  finish();
}
