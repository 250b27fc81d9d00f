/*
 * Every dialog call is handed to the wrapped platform dialogs through whileOpen, which raises the
 * open count for the length of the call and lowers it when the call returns. When the count falls
 * back to zero, the allClosed callback runs. It runs before the caller receives the answer,
 * because the guard's destructor fires after the return value is built. A dialog opened from
 * inside another only raises the count further, so the callback waits for the outermost one.
 * Answers pass through unchanged.
 */
#include "app/watcheddialogs.h"

QString WatchedDialogs::openArchive(const QString &startFolder) {
  return whileOpen([&](Dialogs &d) { return d.openArchive(startFolder); });
}

QStringList WatchedDialogs::openFiles(const QString &startFolder) {
  return whileOpen([&](Dialogs &d) { return d.openFiles(startFolder); });
}

QString WatchedDialogs::openFolder(const QString &startFolder) {
  return whileOpen([&](Dialogs &d) { return d.openFolder(startFolder); });
}

QString WatchedDialogs::openZip(const QString &startFolder) {
  return whileOpen([&](Dialogs &d) { return d.openZip(startFolder); });
}

QString WatchedDialogs::saveArchive(const QString &startFolder, const QString &suggestedName) {
  return whileOpen([&](Dialogs &d) { return d.saveArchive(startFolder, suggestedName); });
}

QString WatchedDialogs::chooseFolder(const QString &startFolder) {
  return whileOpen([&](Dialogs &d) { return d.chooseFolder(startFolder); });
}

bool WatchedDialogs::confirmDelete(qint64 entries, qint64 unselected) {
  return whileOpen([&](Dialogs &d) { return d.confirmDelete(entries, unselected); });
}

OverwriteAnswer WatchedDialogs::askOverwrite(const QString &name, bool more) {
  return whileOpen([&](Dialogs &d) { return d.askOverwrite(name, more); });
}

ExistingEntriesAnswer WatchedDialogs::askExistingEntries(const QStringList &names) {
  return whileOpen([&](Dialogs &d) { return d.askExistingEntries(names); });
}

ExistingFileAnswer WatchedDialogs::askReplace(const QString &fileName, bool canReplace) {
  return whileOpen([&](Dialogs &d) { return d.askReplace(fileName, canReplace); });
}

// Nothing to capture: the question takes no arguments, but the count is still raised while it is
// open.
bool WatchedDialogs::confirmStopAndQuit() {
  return whileOpen([](Dialogs &d) { return d.confirmStopAndQuit(); });
}

// Here whileOpen deduces void, and the guard still lowers the count and may run the callback.
void WatchedDialogs::reportFailure(const QString &heading, const QString &details) {
  whileOpen([&](Dialogs &d) { d.reportFailure(heading, details); });
}

bool WatchedDialogs::reportDamage(const QString &heading, const QString &details) {
  return whileOpen([&](Dialogs &d) { return d.reportDamage(heading, details); });
}

void WatchedDialogs::showAbout() {
  whileOpen([](Dialogs &d) { d.showAbout(); });
}
