#include "toolwords.h"

#include <QCoreApplication>

namespace toolwords {
namespace {

QString tr(const char *text) { return QCoreApplication::translate("Orvo", text); }

}  // namespace

QString describe(const records::EntryResult &r) {
  const QString &c = r.code;
  if (c == QLatin1String("exists")) return tr("%1 was left alone: a file of that name exists.").arg(r.name);
  if (c == QLatin1String("crc")) return tr("%1 is damaged: its CRC check failed.").arg(r.name);
  if (c == QLatin1String("wrong_size") || c == QLatin1String("corrupt_data"))
    return tr("%1 is damaged: its data cannot be decoded.").arg(r.name);
  if (c == QLatin1String("dotdot"))
    return tr("%1 was not extracted: its path leads out of the folder (\"..\").").arg(r.name);
  if (c == QLatin1String("unsafe_name")) return tr("%1 was not extracted: its name is not safe.").arg(r.name);
  if (c == QLatin1String("link_outside"))
    return tr("%1 was not extracted: the link points outside the folder.").arg(r.name);
  if (c == QLatin1String("folder_exists"))
    return tr("%1 was not extracted: a folder of that name exists.").arg(r.name);
  if (c == QLatin1String("unsupported_method"))
    return tr("%1 uses a compression method that cannot be read.").arg(r.name);
  if (c == QLatin1String("no_space")) return tr("%1: the disk is full.").arg(r.name);
  if (c == QLatin1String("read_only")) return tr("%1: the disk is read-only.").arg(r.name);
  if (c == QLatin1String("permission_denied")) return tr("%1: permission denied.").arg(r.name);
  return r.message;
}

QString describe(const records::Notice &n) {
  if (n.code == QLatin1String("no_entry")) return tr("There is no entry %1 in the archive.").arg(n.name);
  if (n.code == QLatin1String("no_space")) return tr("The disk is full.");
  if (n.code == QLatin1String("read_only")) return tr("The disk is read-only.");
  return n.message;
}

QString describe(const records::Damage &d) {
  return tr("The archive is damaged at byte %1: nothing from there on can be read.").arg(d.offset);
}

QString statusOf(const records::EntryResult &r) {
  if (r.outcome != records::EntryResult::Outcome::Done) return describe(r);
  if (r.action == QLatin1String("extract")) return tr("Extracted %1").arg(r.name);
  if (r.action == QLatin1String("add")) return tr("Added %1").arg(r.name);
  if (r.action == QLatin1String("delete")) return tr("Deleted %1").arg(r.name);
  if (r.action == QLatin1String("test")) return tr("Tested %1").arg(r.name);
  return r.name;
}

QString statusOf(const records::Progress &p) {
  const quint64 percent = p.entryTotal == 0 ? 0 : p.entryDone * 100 / p.entryTotal;
  return tr("%1 %2%").arg(p.name).arg(percent);
}

}  // namespace toolwords
