/*
 * Keeps, in the order reported, the name of each entry the single run reports done with the action
 * "delete".
 */
#include "operations/deletejob.h"

DeleteJob::DeleteJob(ToolRunner &tools, const ToolCommand &command, QObject *parent)
    : CommandsJob(tools, {command}, parent) {}

void DeleteJob::recordOf(const records::Record &record) {
  const auto *r = std::get_if<records::EntryResult>(&record);
  if (r && r->outcome == records::EntryResult::Outcome::Done && r->action == QLatin1String("delete"))
    removed_ << r->name;
}
