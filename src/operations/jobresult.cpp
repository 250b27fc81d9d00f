/*
 * Turns a run's output into a JobResult and decides which records count as something wrong.
 * Records become messages through messageOf, which drops what the window handles elsewhere. Plain
 * lines stay unless they are the tool's own "lha64: " lines. details() shortens the list for
 * display, and recoveringExitStatus lets a recovering run succeed when its only trouble was the
 * damage.
 */
#include "operations/jobresult.h"

#include <QCoreApplication>

#include "operations/toolwords.h"

QString JobResult::details() const {
  if (messages.isEmpty()) return QCoreApplication::translate("Orvo", "lha64 ended with status %1.").arg(exitStatus);
  // With 25 messages this shows the first 20, then "... and 5 more."
  QStringList shown = messages.mid(0, kShownMessages);
  if (messages.size() > kShownMessages)
    shown << QCoreApplication::translate("Orvo", "... and %1 more.").arg(messages.size() - kShownMessages);
  return shown.join(QLatin1Char('\n'));
}

bool isToolMessage(const QString &line) { return line.startsWith(QLatin1String("lha64: ")); }

QString messageOf(const records::Record &record) {
  if (const auto *r = std::get_if<records::EntryResult>(&record)) {
    // An existing file left alone is the overwrite question's business.
    const bool wrong = r->outcome == records::EntryResult::Outcome::Failed ||
                       (r->outcome == records::EntryResult::Outcome::Skipped && r->code != QLatin1String("exists"));
    return wrong ? toolwords::describe(*r) : QString();
  }
  if (const auto *n = std::get_if<records::Notice>(&record))
    return n->code == QLatin1String("not_changed") ? QString() : toolwords::describe(*n);
  if (const auto *d = std::get_if<records::Damage>(&record)) return toolwords::describe(*d);
  return {};
}

namespace {

void takeLines(const QByteArray &text, JobResult &r) {
  for (const QByteArray &line : text.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    // A line starting with '{' is read as a record, and a record that reports nothing wrong adds
    // no message.
    if (line.startsWith('{')) {
      const QString m = messageOf(records::parseLine(line));
      if (!m.isEmpty()) r.messages << m;
      continue;
    }
    const QString l = QString::fromUtf8(line);
    if (!isToolMessage(l)) r.messages << l;
  }
}

}  // namespace

JobResult resultOfRun(int exitCode, const QByteArray &output, const QByteArray &errors) {
  JobResult r;
  r.exitStatus = exitCode;
  takeLines(output, r);
  takeLines(errors, r);
  return r;
}

bool reportsFailure(const records::Record &record) {
  if (const auto *r = std::get_if<records::EntryResult>(&record))
    return r->outcome == records::EntryResult::Outcome::Failed;
  if (const auto *n = std::get_if<records::Notice>(&record)) return n->error;
  return false;
}

// For example, (1, false) gives 0, (1, true) stays 1, and (2, false) stays 2.
int recoveringExitStatus(int exitCode, bool sawFailure) { return exitCode == 1 && !sawFailure ? 0 : exitCode; }
