// Dialogs on Linux: QFileDialog and QMessageBox. Each dialog is built by a
// factory function with the texts, modes, button roles and default buttons the
// window's design gives, so tests check them without showing anything; the
// QtDialogs methods only show what the factories built.
#pragma once

#include "platform.h"

#include <QFileDialog>
#include <QMessageBox>
#include <functional>
#include <memory>

namespace dialogs {

std::unique_ptr<QFileDialog> makeOpenArchiveDialog(const QString &startFolder);
std::unique_ptr<QFileDialog> makeOpenFilesDialog(const QString &startFolder);
std::unique_ptr<QFileDialog> makeOpenZipDialog(const QString &startFolder);
std::unique_ptr<QFileDialog> makeSaveArchiveDialog(const QString &startFolder,
                                                   const QString &suggestedName);
std::unique_ptr<QFileDialog> makeChooseFolderDialog(const QString &startFolder);

// "Are you sure you want to delete these files from the archive?": "Cancel"
// is the default (Return) button and also answers Escape; only "Delete"
// deletes.
std::unique_ptr<QMessageBox> makeDeleteConfirmation();
bool deleteConfirmed(const QMessageBox &box, const QAbstractButton *clicked);

// "File exists! Overwrite?": "Overwrite" (default), "Overwrite all", "Skip"
// (also Escape).
std::unique_ptr<QMessageBox> makeOverwriteQuestion();
OverwriteAnswer overwriteAnswer(const QMessageBox &box, const QAbstractButton *clicked);

// "A job is running. Stop it and quit?": "Cancel" is the default button and
// answers Escape (the job goes on); "Stop and Quit" stops it and quits.
std::unique_ptr<QMessageBox> makeStopAndQuitQuestion();
bool stopAndQuitConfirmed(const QMessageBox &box, const QAbstractButton *clicked);

// A failure: the heading in the message, the tool's words (which can be
// many lines) below it, and one "Close" button; Ctrl+C copies all of it.
std::unique_ptr<QMessageBox> makeFailureReport(const QString &heading, const QString &details);

}  // namespace dialogs

class QtDialogs final : public Dialogs {
public:
  // The About window belongs to the application; it hands in how to show it.
  void setAboutHandler(std::function<void()> handler) { about_ = std::move(handler); }

  QString openArchive(const QString &startFolder) override;
  QStringList openFiles(const QString &startFolder) override;
  QString openZip(const QString &startFolder) override;
  QString saveArchive(const QString &startFolder, const QString &suggestedName) override;
  QString chooseFolder(const QString &startFolder) override;
  bool confirmDelete() override;
  bool confirmStopAndQuit() override;
  void reportFailure(const QString &heading, const QString &details) override;
  OverwriteAnswer askOverwrite() override;
  void showAbout() override;

private:
  std::function<void()> about_;
};
