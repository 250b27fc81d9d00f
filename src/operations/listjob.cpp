#include "listjob.h"

#include "listing/commands.h"

ListJob::ListJob(ToolRunner &tools, QString lha, QString archive, QObject *parent)
    : ToolJob(tools, parent), lha_(std::move(lha)), archive_(std::move(archive)) {}

void ListJob::begin() { run(commands::list(lha_, archive_)); }

void ListJob::recordOf(const records::Record &record) {
  if (const auto *e = std::get_if<records::Entry>(&record)) entries_.push_back(*e);
}

void ListJob::runEnded(int exitCode) {
  if (exitCode != 0) fail(exitCode);
  finish();
}
