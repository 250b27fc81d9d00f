// The window's dialogs, passed on to the platform's, with a count of those
// open. A file handed over while a dialog is open waits for it to close: the
// answer to a question, a folder or a confirmation belongs to the archive
// that was open when it was asked.
#pragma once

#include "platform/platform.h"

class WatchedDialogs final : public Dialogs {
public:
  explicit WatchedDialogs(Dialogs &inner) : inner_(inner) {}

  bool anyOpen() const { return open_ > 0; }

  QString openArchive(const QString &startFolder) override;
  QStringList openFiles(const QString &startFolder) override;
  QString openFolder(const QString &startFolder) override;
  QString openZip(const QString &startFolder) override;
  QString saveArchive(const QString &startFolder, const QString &suggestedName) override;
  QString chooseFolder(const QString &startFolder) override;
  bool confirmDelete(qint64 entries, qint64 unselected) override;
  OverwriteAnswer askOverwrite(const QString &name, bool more) override;
  ExistingEntriesAnswer askExistingEntries(const QStringList &names) override;
  ExistingFileAnswer askReplace(const QString &fileName, bool canReplace) override;
  bool confirmStopAndQuit() override;
  void reportFailure(const QString &heading, const QString &details) override;
  bool reportDamage(const QString &heading, const QString &details) override;
  void showAbout() override;

private:
  // Calls `ask` on the platform's dialogs with the count raised meanwhile.
  template <typename Ask>
  auto whileOpen(Ask ask) {
    struct Open {
      int &n;
      explicit Open(int &count) : n(++count) {}
      ~Open() { --n; }
      Open(const Open &) = delete;
      Open &operator=(const Open &) = delete;
    } open(open_);
    return ask(inner_);
  }

  Dialogs &inner_;
  int open_ = 0;
};
