#include "listing/records.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace records {
namespace {

quint64 unsignedOf(const QJsonObject &o, QLatin1StringView key) {
  const double v = o.value(key).toDouble(0);
  return v > 0 ? quint64(v) : 0;
}

std::optional<qint64> optionalOf(const QJsonObject &o, QLatin1StringView key) {
  const QJsonValue v = o.value(key);
  if (!v.isDouble()) return std::nullopt;
  return qint64(v.toDouble());
}

Entry entryOf(const QJsonObject &o) {
  Entry e;
  e.name = o.value(QLatin1StringView("name")).toString();
  e.kind = o.value(QLatin1StringView("kind")).toString();
  e.linkTarget = o.value(QLatin1StringView("link_target")).toString();
  e.size = unsignedOf(o, QLatin1StringView("size"));
  e.packed = unsignedOf(o, QLatin1StringView("packed"));
  e.method = o.value(QLatin1StringView("method")).toString();
  e.crc = quint16(unsignedOf(o, QLatin1StringView("crc")));
  e.mtime = qint64(o.value(QLatin1StringView("mtime")).toDouble());
  e.permissions = o.value(QLatin1StringView("permissions")).toString();
  e.uid = optionalOf(o, QLatin1StringView("uid"));
  e.gid = optionalOf(o, QLatin1StringView("gid"));
  e.level = o.value(QLatin1StringView("level")).toInt();
  return e;
}

EntryResult resultOf(const QJsonObject &o, EntryResult::Outcome outcome) {
  EntryResult r;
  r.outcome = outcome;
  r.action = o.value(QLatin1StringView("action")).toString();
  r.name = o.value(QLatin1StringView("name")).toString();
  r.path = o.value(QLatin1StringView("path")).toString();
  r.code = o.value(QLatin1StringView("code")).toString();
  r.message = o.value(QLatin1StringView("message")).toString();
  return r;
}

}  // namespace

Record parseLine(const QByteArray &line) {
  if (!line.startsWith('{')) return {};
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
  const QJsonObject o = doc.object();
  const QString type = o.value(QLatin1StringView("type")).toString();
  if (type == QLatin1StringView("entry")) return entryOf(o);
  if (type == QLatin1StringView("done")) return resultOf(o, EntryResult::Outcome::Done);
  if (type == QLatin1StringView("skipped")) return resultOf(o, EntryResult::Outcome::Skipped);
  if (type == QLatin1StringView("failed")) return resultOf(o, EntryResult::Outcome::Failed);
  if (type == QLatin1StringView("progress")) {
    Progress p;
    p.action = o.value(QLatin1StringView("action")).toString();
    p.name = o.value(QLatin1StringView("name")).toString();
    p.entryDone = unsignedOf(o, QLatin1StringView("entry_done"));
    p.entryTotal = unsignedOf(o, QLatin1StringView("entry_total"));
    p.done = unsignedOf(o, QLatin1StringView("done"));
    p.total = unsignedOf(o, QLatin1StringView("total"));
    return p;
  }
  if (type == QLatin1StringView("damage")) {
    Damage d;
    d.offset = unsignedOf(o, QLatin1StringView("offset"));
    d.message = o.value(QLatin1StringView("message")).toString();
    d.ranged = o.contains(QLatin1StringView("from")) && o.contains(QLatin1StringView("to"));
    d.from = unsignedOf(o, QLatin1StringView("from"));
    d.to = unsignedOf(o, QLatin1StringView("to"));
    d.why = o.value(QLatin1StringView("why")).toString();
    return d;
  }
  if (type == QLatin1StringView("warning") || type == QLatin1StringView("error"))
    return Notice{type == QLatin1StringView("error"), o.value(QLatin1StringView("code")).toString(),
                  o.value(QLatin1StringView("message")).toString(), o.value(QLatin1StringView("name")).toString()};
  return {};
}

QList<QByteArray> LineReader::feed(const QByteArray &chunk) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  for (qsizetype nl = chunk.indexOf('\n'); nl >= 0; nl = chunk.indexOf('\n', start)) {
    partial_ += chunk.mid(start, nl - start);
    lines << std::exchange(partial_, {});
    start = nl + 1;
  }
  partial_ += chunk.mid(start);
  return lines;
}

QList<QByteArray> LineReader::finish() {
  QList<QByteArray> lines;
  if (!partial_.isEmpty()) lines << std::exchange(partial_, {});
  return lines;
}

Run readRun(const QByteArray &output) {
  Run run;
  qsizetype start = 0;
  while (start < output.size()) {
    qsizetype nl = output.indexOf('\n', start);
    if (nl < 0) nl = output.size();
    const QByteArray line = output.mid(start, nl - start);
    start = nl + 1;
    Record r = parseLine(line);
    if (auto *e = std::get_if<Entry>(&r)) run.entries.push_back(std::move(*e));
    else if (auto *x = std::get_if<EntryResult>(&r)) run.results.push_back(std::move(*x));
    else if (auto *d = std::get_if<Damage>(&r)) run.damage.push_back(std::move(*d));
    else if (auto *n = std::get_if<Notice>(&r)) run.notices.push_back(std::move(*n));
  }
  return run;
}

}  // namespace records
