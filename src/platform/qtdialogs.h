// Dialogs on Linux: QFileDialog and QMessageBox. Each dialog is built by a
// factory function with the texts, modes, button roles and default buttons the
// window's design gives, so tests check them without showing anything; the
// QtDialogs methods only show what the factories built.
#pragma once

#include "platform/platform.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <memory>

namespace dialogs {

std::unique_ptr<QFileDialog> makeOpenArchiveDialog(const QString &startFolder);
std::unique_ptr<QFileDialog> makeOpenFilesDialog(const QString &startFolder);
std::unique_ptr<QFileDialog> makeOpenZipDialog(const QString &startFolder);
std::unique_ptr<QFileDialog> makeSaveArchiveDialog(const QString &startFolder, const QString &suggestedName);
std::unique_ptr<QFileDialog> makeChooseFolderDialog(const QString &startFolder);
// "Select Folder to Add": one existing folder, added with everything below it.
std::unique_ptr<QFileDialog> makeOpenFolderDialog(const QString &startFolder);

// "Delete N entries from the archive?", followed by how many of them were
// not selected (they go since a selected folder holds them): "Cancel" is the
// default (Return) button and also answers Escape; only "Delete" deletes.
std::unique_ptr<QMessageBox> makeDeleteConfirmation(qint64 entries, qint64 unselected);
bool deleteConfirmed(const QMessageBox &box, const QAbstractButton *clicked);

// "NAME already exists. Replace it?": "Replace" (default), "Skip" and
// "Cancel" (also Escape, and a closed box: the extraction stops); with `more`
// (later files may be asked about) "Replace All" and "Skip All" as well.
std::unique_ptr<QMessageBox> makeOverwriteQuestion(const QString &name, bool more);
OverwriteAnswer overwriteAnswer(const QMessageBox &box, const QAbstractButton *clicked);

// "N entries already exist in the archive." with the first few names below
// it and "and N more": "Replace", "Skip Existing" (default), "Cancel" (also
// Escape, and a closed box).
std::unique_ptr<QMessageBox> makeExistingEntriesQuestion(const QStringList &names);
ExistingEntriesAnswer existingEntriesAnswer(const QMessageBox &box, const QAbstractButton *clicked);

// `text` with a place to break the line after each "/" and inside every long
// run without blanks, so that a long name wraps in a dialog or tooltip
// instead of being clipped; it reads and copies as before.
QString breakable(const QString &text);

// "NAME already exists.": "Replace" (only with canReplace), "Keep Both"
// (default), "Cancel" (also Escape, and a closed box).
std::unique_ptr<QMessageBox> makeReplaceQuestion(const QString &fileName, bool canReplace);
ExistingFileAnswer replaceAnswer(const QMessageBox &box, const QAbstractButton *clicked);

// "A job is running. Stop it and quit?": "Cancel" is the default button and
// answers Escape (the job goes on); "Stop and Quit" stops it and quits.
std::unique_ptr<QMessageBox> makeStopAndQuitQuestion();
bool stopAndQuitConfirmed(const QMessageBox &box, const QAbstractButton *clicked);

// A failure: the heading in the message, the tool's words (which can be
// many lines) below it, and one "Close" button; Ctrl+C copies all of it.
std::unique_ptr<QMessageBox> makeFailureReport(const QString &heading, const QString &details);

// Makes a dialog a child of the main window: the desktop keeps it above the
// window, gives it the window's icon and no minimise or maximise button.
// Without a window it stays a window of its own.
void attachTo(QDialog &dialog, QWidget *window);

}  // namespace dialogs

class QtDialogs final : public Dialogs {
public:
  // Every dialog shown from now on is a child of `window` (the main window).
  void setParentWindow(QWidget *window) { window_ = window; }
  // The About window belongs to the application; it hands in how to show it.
  void setAboutHandler(std::function<void()> handler) { about_ = std::move(handler); }

  QString openArchive(const QString &startFolder) override;
  QStringList openFiles(const QString &startFolder) override;
  QString openFolder(const QString &startFolder) override;
  QString openZip(const QString &startFolder) override;
  QString saveArchive(const QString &startFolder, const QString &suggestedName) override;
  QString chooseFolder(const QString &startFolder) override;
  bool confirmDelete(qint64 entries, qint64 unselected) override;
  bool confirmStopAndQuit() override;
  void reportFailure(const QString &heading, const QString &details) override;
  bool reportDamage(const QString &heading, const QString &details) override;
  OverwriteAnswer askOverwrite(const QString &name, bool more) override;
  ExistingEntriesAnswer askExistingEntries(const QStringList &names) override;
  ExistingFileAnswer askReplace(const QString &fileName, bool canReplace) override;
  void showAbout() override;

private:
  // Shows a dialog the factories built, as a child of the window.
  int exec(QDialog &dialog);
  QString firstSelected(QFileDialog &dialog);
  std::function<void()> about_;
  QPointer<QWidget> window_;
};
