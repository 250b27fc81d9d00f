// Delete: one run of the tool over a names file, which reports each entry it
// took out (a done record with the name as the listing shows it). The window
// takes those rows out of the list instead of listing the whole archive
// again, which on a large archive costs nearly as much as the delete itself.
#pragma once

#include "operations/tooljob.h"

class DeleteJob : public CommandsJob {
  Q_OBJECT
public:
  DeleteJob(ToolRunner &tools, const ToolCommand &command, QObject *parent = nullptr);

  // The names the tool reported deleted, in its order (a name twice when two
  // entries of that name went).
  const QStringList &removed() const { return removed_; }

protected:
  void recordOf(const records::Record &record) override;

private:
  QStringList removed_;
};
