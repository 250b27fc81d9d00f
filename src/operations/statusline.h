// The status line of a running job: the most recent non-blank line that the
// tool has written, untrimmed. Output arrives in chunks that may cut a line
// (or a UTF-8 character) anywhere, so the splitter keeps the unfinished line
// and hands out complete lines one by one.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace status {

// The rule on a whole text: split at line ends, drop the lines that are blank
// after trimming, take the last one as it stands (empty when none is left).
// A carriage return also ends a line, so a tool that redraws its progress
// line with "\r" shows its latest state.
QString lastNonBlankLine(const QString &text);

// True when a line reports an entry left alone because its file exists.
bool isSkipWarning(const QString &line);

class LineSplitter {
public:
  // Takes a chunk of output; returns the lines it completes, in order.
  QStringList feed(const QByteArray &chunk);
  // The unfinished last line (decoded), or empty.
  QString partial() const { return QString::fromUtf8(partial_); }
  // Ends the output: the unfinished line, if any, becomes a complete line.
  QStringList finish();

private:
  QByteArray partial_;
};

// Splitter plus rule: last() equals lastNonBlankLine(all output so far) for
// any way the output is cut into chunks.
class StatusLine {
public:
  void feed(const QByteArray &chunk);
  QString last() const;
  void reset();

private:
  LineSplitter lines_;
  QString lastComplete_;
};

}  // namespace status
