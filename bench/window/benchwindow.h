// What the window benchmarks share: dialogs answered by script, special
// folders inside the benchmark's own folder, and reaching the window's
// parts by their object names and waiting for it as a user would.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "operations/archivesession.h"
#include "platform/platform.h"

namespace bench {

// Answers every dialog from the fields set before the command.
class ScriptedDialogs final : public Dialogs {
public:
  QString archive, folder, addFolder;
  QStringList files;
  QString openArchive(const QString &) override { return archive; }
  QStringList openFiles(const QString &) override { return files; }
  QString openFolder(const QString &) override { return addFolder; }
  QString openZip(const QString &) override { return {}; }
  QString saveArchive(const QString &, const QString &) override { return archive; }
  QString chooseFolder(const QString &) override { return folder; }
  bool confirmDelete(qint64, qint64) override { return true; }
  OverwriteAnswer askOverwrite(const QString &, bool) override { return OverwriteAnswer::OverwriteAll; }
  // Each measured conversion writes over the one before it.
  ExistingFileAnswer askReplace(const QString &, bool) override { return ExistingFileAnswer::Replace; }
  ExistingEntriesAnswer askExistingEntries(const QStringList &) override { return ExistingEntriesAnswer::Replace; }
  bool confirmStopAndQuit() override { return true; }
  // A failed job makes the measurement meaningless: say so beside the figures.
  void reportFailure(const QString &heading, const QString &details) override {
    std::fprintf(stderr, "window reported: %s\n%s\n", qPrintable(heading), qPrintable(details));
  }
  bool reportDamage(const QString &heading, const QString &details) override {
    reportFailure(heading, details);
    return false;
  }
  void showAbout() override {}
};

class BenchFolders final : public SpecialFolders {
public:
  // The temporary folder is made private (0700), as the window requires.
  BenchFolders(QString root, QString resources) : root_(std::move(root)), resources_(std::move(resources)) {
    QDir().mkpath(temporary());
    QFile::setPermissions(temporary(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString resources() const override { return resources_; }
  QString preferences() const override { return root_ + QStringLiteral("/config"); }
  QString desktop() const override { return root_ + QStringLiteral("/Desktop"); }
  QString temporary() const override { return root_ + QStringLiteral("/tmp"); }

private:
  QString root_, resources_;
};

// A part of the window by its object name; a missing one ends the run.
template <class T>
T *part(const OrvoMain &w, const char *name) {
  T *p = w.findChild<T *>(QString::fromLatin1(name));
  if (!p) {
    std::fprintf(stderr, "the window has no %s\n", name);
    std::exit(1);
  }
  return p;
}
inline ArchiveView *list(const OrvoMain &w) { return part<ArchiveView>(w, "lbViewer"); }

// Lets the window's job, the listing after it and anything handed over run
// to their end. Sleeps until something happens: a busy loop here would take
// a core from the tool.
inline void waitIdle(const OrvoMain &w) {
  while (!w.idle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
}

}  // namespace bench
