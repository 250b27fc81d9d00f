/*
 * Finds a job's status line, the last non-blank line of the tool's output, either from a whole
 * text at once or from chunks as they arrive. LineSplitter cuts bytes at "\n" or "\r" and holds
 * the unfinished tail. StatusLine remembers the last non-blank complete line and prefers the tail
 * when it holds text.
 */
#include "statusline.h"

namespace status {
namespace {

// Bounds only the unfinished tail kept between chunks: 70,000 bytes with no line end keep their
// last 65,536.
constexpr qsizetype kMaxLine = 64 * 1024;  // a line longer than this keeps its tail

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

// Scans backward from the end, so only the tail is read. For "a\nb\r\n" the two empty pieces after
// "b" are skipped and "b" comes back untrimmed.
QString lastNonBlankLine(const QString &text) {
  qsizetype end = text.size();
  while (end > 0) {
    qsizetype begin = end;
    while (begin > 0 && text[begin - 1] != u'\n' && text[begin - 1] != u'\r') --begin;
    const QString line = text.mid(begin, end - begin);
    if (!line.trimmed().isEmpty()) return line;
    // Steps over the line end; at begin 0 this gives -1 and ends the loop.
    end = begin - 1;
  }
  return {};
}

bool isSkipWarning(const QString &line) {
  return line.contains(QLatin1String("Warning: skip to extract"), Qt::CaseInsensitive);
}

QStringList LineSplitter::feed(const QByteArray &chunk) {
  QStringList done;
  qsizetype start = 0;
  for (qsizetype i = 0; i < chunk.size(); ++i) {
    // "\r\n" yields an empty line between its two ends; StatusLine skips blank lines.
    if (!isLineEnd(chunk[i])) continue;
    partial_ += chunk.mid(start, i - start);
    done << QString::fromUtf8(partial_);
    partial_.clear();
    start = i + 1;
  }
  partial_ += chunk.mid(start);
  if (partial_.size() > kMaxLine) partial_ = partial_.right(kMaxLine);
  return done;
}

QStringList LineSplitter::finish() {
  QStringList done;
  if (!partial_.isEmpty()) done << QString::fromUtf8(partial_);
  partial_.clear();
  return done;
}

void StatusLine::feed(const QByteArray &chunk) {
  for (const QString &line : lines_.feed(chunk))
    if (!line.trimmed().isEmpty()) lastComplete_ = line;
}

QString StatusLine::last() const {
  const QString partial = lines_.partial();
  // The unfinished tail is the output's last text, so a non-blank tail wins.
  return partial.trimmed().isEmpty() ? lastComplete_ : partial;
}

void StatusLine::reset() {
  lines_ = LineSplitter();
  lastComplete_.clear();
}

}  // namespace status
