#include "operations/repairjob.h"

#include "listing/commands.h"

RepairJob::RepairJob(ToolRunner &tools, QString lha, QString archive, QString copy, QObject *parent)
    : ToolJob(tools, parent), lha_(std::move(lha)), archive_(std::move(archive)), copy_(std::move(copy)) {}

void RepairJob::begin() { run(commands::copyRepaired(lha_, archive_, copy_)); }

void RepairJob::recordOf(const records::Record &record) {
  sawFailure_ = sawFailure_ || reportsFailure(record);
  const auto *r = std::get_if<records::EntryResult>(&record);
  if (r && r->outcome == records::EntryResult::Outcome::Done && r->action == QLatin1String("copy")) ++copied_;
}

void RepairJob::runEnded(int exitCode) {
  // The tool exits 1 whenever it met damage, which a damaged archive always
  // has: only a reported failure, or no copy at all, makes the job fail.
  exitCode = recoveringExitStatus(exitCode, sawFailure_);
  if (exitCode != 0) fail(exitCode);
  finish();
}
