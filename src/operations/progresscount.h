// How far a run of the archive tool is, read from its output lines: each
// entry the tool has finished with prints one line ("Added ...",
// "Extracted ...", "Deleted ...", "OK ...", or a skip warning), and a long
// file prints "<verb> <name> <percent>%" lines while it is worked on.
#pragma once

#include <QString>
#include <QtGlobal>

namespace progress {

// True for a line that reports one entry as done.
bool isEntryDone(const QString &line);
// The percentage of a progress line for one long file ("Adding big.bin 45%"),
// or -1 for any other line.
int filePercent(const QString &line);

// Counts done entries against the number expected; the share of the file in
// work counts too, so a single large file moves the bar.
class Counter {
public:
  void setTotal(qint64 entries) { total_ = entries; }
  qint64 total() const { return total_; }
  qint64 done() const { return done_; }
  // Sets how many entries are done, when a job knows better than the lines
  // (files the tool passed over that are still to be written).
  void setDone(qint64 entries) {
    done_ = entries;
    filePercent_ = 0;
  }
  // Takes one line (complete or the latest partial one).
  void line(const QString &text);
  // 0..1000, or -1 while the total is unknown.
  int permille() const;

private:
  qint64 total_ = 0;
  qint64 done_ = 0;
  int filePercent_ = 0;
};

}  // namespace progress
