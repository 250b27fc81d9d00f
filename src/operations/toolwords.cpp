/*
 * Turns the tool's records into the window's sentences. Each describe() matches the record's code
 * against known codes and returns a translated sentence with the entry's name. An unknown code
 * returns the tool's own message. statusOf() builds the status line that ToolJob emits: a finished
 * entry is named with its action, an entry that did not finish is described like a failure, and an
 * entry in progress shows its percentage.
 */
#include "operations/toolwords.h"

#include <QCoreApplication>

namespace toolwords {
QString describe(const records::EntryResult &r) {
  const QString &c = r.code;
  if (c == QLatin1String("exists"))
    return QCoreApplication::translate("Orvo", "%1 was left alone: a file of that name exists.").arg(r.name);
  if (c == QLatin1String("crc"))
    return QCoreApplication::translate("Orvo", "%1 is damaged: its CRC check failed.").arg(r.name);
  // Two codes share one sentence, since either means the data could not be decoded.
  if (c == QLatin1String("wrong_size") || c == QLatin1String("corrupt_data"))
    return QCoreApplication::translate("Orvo", "%1 is damaged: its data cannot be decoded.").arg(r.name);
  if (c == QLatin1String("dotdot"))
    return QCoreApplication::translate("Orvo", "%1 was not extracted: its path leads out of the folder (\"..\").")
        .arg(r.name);
  if (c == QLatin1String("unsafe_name"))
    return QCoreApplication::translate("Orvo", "%1 was not extracted: its name is not safe.").arg(r.name);
  if (c == QLatin1String("link_outside"))
    return QCoreApplication::translate("Orvo", "%1 was not extracted: the link points outside the folder.").arg(r.name);
  if (c == QLatin1String("folder_exists"))
    return QCoreApplication::translate("Orvo", "%1 was not extracted: a folder of that name exists.").arg(r.name);
  if (c == QLatin1String("unsupported_method"))
    return QCoreApplication::translate("Orvo", "%1 uses a compression method that cannot be read.").arg(r.name);
  if (c == QLatin1String("no_space")) return QCoreApplication::translate("Orvo", "%1: the disk is full.").arg(r.name);
  if (c == QLatin1String("read_only"))
    return QCoreApplication::translate("Orvo", "%1: the disk is read-only.").arg(r.name);
  if (c == QLatin1String("permission_denied"))
    return QCoreApplication::translate("Orvo", "%1: permission denied.").arg(r.name);
  // A code not listed above falls back to the tool's own message, as it came.
  return r.message;
}

QString describe(const records::Notice &n) {
  if (n.code == QLatin1String("no_entry"))
    return QCoreApplication::translate("Orvo", "There is no entry %1 in the archive.").arg(n.name);
  if (n.code == QLatin1String("no_space")) return QCoreApplication::translate("Orvo", "The disk is full.");
  if (n.code == QLatin1String("read_only")) return QCoreApplication::translate("Orvo", "The disk is read-only.");
  return n.message;
}

QString describe(const records::Damage &d) {
  // A ranged damage names both ends and the tool's reason; otherwise only the offset is given,
  // with everything after it lost.
  if (d.ranged)
    return QCoreApplication::translate("Orvo", "The archive is damaged at byte %1, up to byte %2: %3.")
        .arg(d.from)
        .arg(d.to)
        .arg(d.why);
  return QCoreApplication::translate("Orvo", "The archive is damaged at byte %1: nothing from there on can be read.")
      .arg(d.offset);
}

QString statusOf(const records::EntryResult &r) {
  // Skipped or failed entries show their explanation, not a verb, so the status line shows what
  // went wrong.
  if (r.outcome != records::EntryResult::Outcome::Done) return describe(r);
  if (r.action == QLatin1String("extract")) return QCoreApplication::translate("Orvo", "Extracted %1").arg(r.name);
  if (r.action == QLatin1String("add")) return QCoreApplication::translate("Orvo", "Added %1").arg(r.name);
  if (r.action == QLatin1String("delete")) return QCoreApplication::translate("Orvo", "Deleted %1").arg(r.name);
  if (r.action == QLatin1String("test")) return QCoreApplication::translate("Orvo", "Tested %1").arg(r.name);
  // An action not listed here shows just the entry's name.
  return r.name;
}

QString statusOf(const records::Progress &p) {
  // Whole percent, rounded down: 2 of 5 done gives 40; a total of 0 gives 0 rather than dividing
  // by zero.
  const quint64 percent = p.entryTotal == 0 ? 0 : p.entryDone * 100 / p.entryTotal;
  // Example: name "a.txt" at 40 gives "a.txt 40%", which the action's sentence then wraps as
  // "Adding a.txt 40%".
  const QString rest = QStringLiteral("%1 %2%").arg(p.name).arg(percent);
  // The same sentences as the tool's own progress lines, in the user's language.
  if (p.action == QLatin1StringView("add")) return QCoreApplication::translate("Orvo", "Adding %1").arg(rest);
  if (p.action == QLatin1StringView("extract")) return QCoreApplication::translate("Orvo", "Extracting %1").arg(rest);
  if (p.action == QLatin1StringView("test")) return QCoreApplication::translate("Orvo", "Testing %1").arg(rest);
  // An unknown action shows the name and share alone.
  return rest;
}

}  // namespace toolwords
