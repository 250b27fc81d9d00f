// The window's dialogs, passed on to the platform's, with a count of those
// open. A file handed over while a dialog is open waits for it to close: the
// answer to a question, a folder or a confirmation belongs to the archive
// that was open when it was asked.
#pragma once

#include "platform/platform.h"

#include <functional>

class WatchedDialogs final : public Dialogs {
public:
  explicit WatchedDialogs(Dialogs &inner) : inner_(inner) {}

  bool anyOpen() const { return open_ > 0; }
  // Called each time the last open dialog has closed.
  void setAllClosed(std::function<void()> closed) { allClosed_ = std::move(closed); }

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
      WatchedDialogs &d;
      explicit Open(WatchedDialogs &dialogs) : d(dialogs) { ++d.open_; }
      ~Open() {
        if (--d.open_ == 0 && d.allClosed_) d.allClosed_();
      }
      Open(const Open &) = delete;
      Open &operator=(const Open &) = delete;
    } open(*this);
    return ask(inner_);
  }

  Dialogs &inner_;
  int open_ = 0;
  std::function<void()> allClosed_;
};
