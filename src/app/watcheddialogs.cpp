#include "watcheddialogs.h"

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

bool WatchedDialogs::confirmDelete() {
  return whileOpen([](Dialogs &d) { return d.confirmDelete(); });
}

OverwriteAnswer WatchedDialogs::askOverwrite(const QString &name) {
  return whileOpen([&](Dialogs &d) { return d.askOverwrite(name); });
}

ExistingFileAnswer WatchedDialogs::askReplace(const QString &fileName) {
  return whileOpen([&](Dialogs &d) { return d.askReplace(fileName); });
}

bool WatchedDialogs::confirmStopAndQuit() {
  return whileOpen([](Dialogs &d) { return d.confirmStopAndQuit(); });
}

void WatchedDialogs::reportFailure(const QString &heading, const QString &details) {
  whileOpen([&](Dialogs &d) { d.reportFailure(heading, details); });
}

void WatchedDialogs::showAbout() {
  whileOpen([](Dialogs &d) { d.showAbout(); });
}
