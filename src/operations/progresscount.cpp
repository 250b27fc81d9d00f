#include "progresscount.h"

#include "statusline.h"

namespace progress {

bool isEntryDone(const QString &line) {
  for (const char *verb : {"Added ", "Extracted ", "Deleted ", "OK "})
    if (line.startsWith(QLatin1String(verb))) return true;
  return status::isSkipWarning(line);
}

int filePercent(const QString &line) {
  if (!line.endsWith(u'%') || isEntryDone(line)) return -1;
  const qsizetype blank = line.lastIndexOf(u' ');
  if (blank < 0) return -1;
  bool ok = false;
  const int p = line.mid(blank + 1, line.size() - blank - 2).toInt(&ok);
  return ok && p >= 0 && p <= 100 ? p : -1;
}

void Counter::line(const QString &text) {
  if (isEntryDone(text)) {
    ++done_;
    filePercent_ = 0;
    return;
  }
  const int p = filePercent(text);
  if (p >= 0) filePercent_ = p;
}

int Counter::permille() const {
  if (total_ <= 0) return -1;
  const double share = (double(done_) + filePercent_ / 100.0) / double(total_);
  return int(qBound(0.0, share, 1.0) * 1000.0);
}

}  // namespace progress
