/*
 * Lists the archive in one run, recovering when asked, keeping every entry record in order and
 * noting any damage record.
 */
#include "operations/listjob.h"

#include "listing/commands.h"

ListJob::ListJob(ToolRunner &tools, QString lha, QString archive, QObject *parent)
    : ToolJob(tools, parent), lha_(std::move(lha)), archive_(std::move(archive)) {}

void ListJob::begin() {
  const ToolCommand list = commands::list(lha_, archive_);
  run(recover_ ? commands::recovering(list) : list);
}

void ListJob::recordOf(const records::Record &record) {
  if (const auto *e = std::get_if<records::Entry>(&record)) entries_.push_back(*e);
  if (std::holds_alternative<records::Damage>(record)) metDamage_ = true;
}

// The status is recorded before finish() so the finished result reports the failure.
void ListJob::runEnded(int exitCode) {
  if (exitCode != 0) fail(exitCode);
  finish();
}
