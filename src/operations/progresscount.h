// How far a run of the archive tool is, from its records: each entry it has
// finished with reports one result (done, skipped or failed), and a long
// entry reports progress records while it is worked on.
#pragma once

#include <QtGlobal>

#include "listing/records.h"

namespace progress {

// Counts finished entries against the number expected; the share of the
// entry in work counts too, so a single large file moves the bar.
class Counter {
public:
  void setTotal(qint64 entries) { total_ = entries; }
  qint64 total() const { return total_; }
  qint64 done() const { return done_; }
  void result(const records::EntryResult &) {
    ++done_;
    entryShare_ = 0;
  }
  void progress(const records::Progress &p) {
    entryShare_ = p.entryTotal == 0 ? 0.0 : qBound(0.0, double(p.entryDone) / double(p.entryTotal), 1.0);
  }
  // Sets how many entries are done, when a job knows better than the
  // records (files the tool passed over that are still to be written).
  void setDone(qint64 entries) {
    done_ = entries;
    entryShare_ = 0;
  }
  // 0..1000, or -1 while the total is unknown.
  int permille() const;

private:
  qint64 total_ = 0;
  qint64 done_ = 0;
  double entryShare_ = 0;
};

}  // namespace progress
