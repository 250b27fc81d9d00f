/*
 * Builds and runs the window's dialogs with Qt widgets. The make functions in the dialogs
 * namespace build a file dialog or message box and give each button a role. A matching reader
 * function turns the clicked button's role back into an answer, so a caption and its role must
 * change together with that reader. QtDialogs methods follow one pattern: build the dialog, attach
 * it to the window through exec(), run it modally, then read the result. Long names are made
 * breakable for display, while the Ctrl+C actions copy the text without the inserted break points.
 */
#include "platform/qtdialogs.h"

#include "platform/counttext.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace dialogs {

// Inserts U+200B after each run of 40 non-blank characters, or after a "/" that ends a run of at
// least 20. Example: 45 letters with no blank get one break after the 40th. A path of 19 letters
// and a slash breaks after the slash. A slash at the tenth character does not break.
QString breakable(const QString &text) {
  // A zero-width space lets the line break there and shows nothing. Words
  // of ordinary length break at their blanks as usual; a long run without
  // blanks may break after a "/" once it is a few words long, and must break
  // when it reaches kLongRun.
  constexpr qsizetype kSlashRun = 20, kLongRun = 40;
  QString out;
  // At most one break is added per 40 characters, so this reserve covers the growth.
  out.reserve(text.size() + text.size() / kLongRun);
  qsizetype run = 0;
  for (const QChar c : text) {
    out += c;
    // A blank restarts the count, and so does each break inserted below.
    run = c.isSpace() ? 0 : run + 1;
    if ((c == u'/' && run >= kSlashRun) || run >= kLongRun) {
      out += QChar(0x200B);
      run = 0;
    }
  }
  return out;
}

namespace {

// How many names a question lists before "and N more".
constexpr qsizetype kNamesShown = 8;

// Qt's own dialog shows the design's button captions and prompts; a desktop
// portal's dialog would drop them.
std::unique_ptr<QFileDialog> baseFileDialog(const QString &title, const QString &startFolder) {
  // The dialog has no parent here; attachTo() gives it the window later.
  auto d = std::make_unique<QFileDialog>(nullptr, title, startFolder);
  d->setOption(QFileDialog::DontUseNativeDialog, true);
  d->setWindowModality(Qt::ApplicationModal);
  // Wide enough for the name, size, type and date columns side by side, on
  // a screen that has the room.
  QSize size(860, 500);
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  d->resize(size);
  return d;
}

std::unique_ptr<QMessageBox> baseQuestion(const QString &message) {
  auto box = std::make_unique<QMessageBox>();
  // No icon and an empty title: the sentence alone carries the question.
  box->setIcon(QMessageBox::NoIcon);
  box->setWindowTitle(QString());
  box->setText(message);
  box->setWindowModality(Qt::ApplicationModal);
  // Names are shown as they are, never read as markup.
  box->setTextFormat(Qt::PlainText);
  return box;
}

// Ctrl+C puts a question's text on the clipboard as it reads (the names
// whole, without their break points), to be passed on or checked.
void addCopyAction(QMessageBox &box) {
  // The action is a child of the box, so the reference captured below stays valid as long as the
  // action can fire.
  auto *copy = new QAction(&box);
  copy->setObjectName(QStringLiteral("copyQuestion"));
  copy->setShortcut(QKeySequence::Copy);
  QObject::connect(copy, &QAction::triggered, &box, [&box] {
    QString text = box.text();
    // The list of names in the informative text follows after a blank line.
    if (!box.informativeText().isEmpty()) text += QStringLiteral("\n\n") + box.informativeText();
    // Removes the break points added by breakable(), so the names are copied whole.
    QGuiApplication::clipboard()->setText(text.remove(QChar(0x200B)));
  });
  box.addAction(copy);
}

QStringList lhaNameFilters() {
  return {QCoreApplication::translate("Orvo", "LHA archives (*.lzh *.lha *.lhz)"),
          QCoreApplication::translate("Orvo", "All Files (*)")};
}

void addPrompt(QFileDialog &d, const QString &text) {
  auto *prompt = new QLabel(text, &d);
  prompt->setObjectName(QStringLiteral("prompt"));
  prompt->setWordWrap(true);
  d.setAccessibleDescription(text);
  // The prompt takes a new row across all columns; with a layout other than a grid, the label is
  // made but not placed in it.
  if (auto *grid = qobject_cast<QGridLayout *>(d.layout()))
    grid->addWidget(prompt, grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

std::unique_ptr<QFileDialog> makeOpenArchiveDialog(const QString &startFolder) {
  auto d = baseFileDialog(QCoreApplication::translate("Orvo", "Select archive"), startFolder);
  d->setFileMode(QFileDialog::ExistingFile);
  d->setAcceptMode(QFileDialog::AcceptOpen);
  // An archive with another name (no extension, a download's .bin) is still
  // opened by content; "All Files" lets the user pick it. The list matches
  // extensions in any case (.LZH too).
  d->setNameFilters(lhaNameFilters());
  return d;
}

std::unique_ptr<QFileDialog> makeOpenFilesDialog(const QString &startFolder) {
  auto d = baseFileDialog(QCoreApplication::translate("Orvo", "Select Files"), startFolder);
  d->setFileMode(QFileDialog::ExistingFiles);
  d->setAcceptMode(QFileDialog::AcceptOpen);
  // Relabels the accept and reject buttons and the folder box with the design's captions.
  d->setLabelText(QFileDialog::Accept, QCoreApplication::translate("Orvo", "Select Files to Add"));
  d->setLabelText(QFileDialog::Reject, QCoreApplication::translate("Orvo", "Cancel"));
  d->setLabelText(QFileDialog::LookIn, QCoreApplication::translate("Orvo", "Select one or more files"));
  d->selectFile(QString());
  return d;
}

std::unique_ptr<QFileDialog> makeOpenZipDialog(const QString &startFolder) {
  auto d = baseFileDialog(QCoreApplication::translate("Orvo", "Select zip file"), startFolder);
  d->setFileMode(QFileDialog::ExistingFile);
  d->setAcceptMode(QFileDialog::AcceptOpen);
  d->setNameFilters({QCoreApplication::translate("Orvo", "ZIP archives (*.zip)"),
                     QCoreApplication::translate("Orvo", "All Files (*)")});
  return d;
}

std::unique_ptr<QFileDialog> makeSaveArchiveDialog(const QString &startFolder, const QString &suggestedName) {
  auto d = baseFileDialog(QCoreApplication::translate("Orvo", "New archive"), startFolder);
  // AnyFile lets the user type a name that does not exist yet.
  d->setFileMode(QFileDialog::AnyFile);
  d->setAcceptMode(QFileDialog::AcceptSave);
  d->setLabelText(QFileDialog::Reject, QCoreApplication::translate("Orvo", "Cancel"));
  d->setNameFilters(lhaNameFilters());
  // The prompt gets a line of its own under the dialog's controls: as the
  // label of the folder box it squeezed the box to a sliver.
  addPrompt(*d, QCoreApplication::translate("Orvo", "Select a name and location for the new archive"));
  // Picking an existing archive adds to it; nothing is replaced, so there is
  // nothing to confirm.
  d->setOption(QFileDialog::DontConfirmOverwrite, true);
  d->selectFile(suggestedName);
  return d;
}

std::unique_ptr<QFileDialog> makeChooseFolderDialog(const QString &startFolder) {
  auto d = baseFileDialog(QCoreApplication::translate("Orvo", "Select folder to extract to"), startFolder);
  // Directory mode together with ShowDirsOnly lists folders alone, and a folder is what gets
  // accepted.
  d->setFileMode(QFileDialog::Directory);
  d->setOption(QFileDialog::ShowDirsOnly, true);
  d->setLabelText(QFileDialog::Accept, QCoreApplication::translate("Orvo", "Select"));
  d->setLabelText(QFileDialog::LookIn, QCoreApplication::translate("Orvo", "Select folder to extract to"));
  return d;
}

std::unique_ptr<QFileDialog> makeOpenFolderDialog(const QString &startFolder) {
  auto d = baseFileDialog(QCoreApplication::translate("Orvo", "Select Folder to Add"), startFolder);
  d->setFileMode(QFileDialog::Directory);
  d->setOption(QFileDialog::ShowDirsOnly, true);
  d->setAcceptMode(QFileDialog::AcceptOpen);
  d->setLabelText(QFileDialog::Accept, QCoreApplication::translate("Orvo", "Add Folder"));
  d->setLabelText(QFileDialog::Reject, QCoreApplication::translate("Orvo", "Cancel"));
  return d;
}

std::unique_ptr<QMessageBox> makeDeleteConfirmation(qint64 entries, qint64 unselected) {
  // One entry gets its own sentence; more go through countText, so 1002 reads "1,002".
  QString text =
      entries == 1 ? QCoreApplication::translate("Orvo", "Delete 1 entry from the archive?")
                   : QCoreApplication::translate("Orvo", "Delete %1 entries from the archive?").arg(countText(entries));
  // With 3 entries and 1 unselected, the text reads "Delete 3 entries from the archive? 1 of them
  // was not selected: it is inside a selected folder."
  if (unselected == 1)
    text += u' ' + QCoreApplication::translate("Orvo", "1 of them was not selected: it is inside a selected folder.");
  else if (unselected > 1)
    text +=
        u' ' + QCoreApplication::translate("Orvo", "%1 of them were not selected: they are inside a selected folder.")
                   .arg(countText(unselected));
  auto box = baseQuestion(text);
  // Cancel carries AcceptRole and Delete carries RejectRole; deleteConfirmed() reads Delete by its
  // RejectRole, so both must change together.
  QPushButton *cancel = box->addButton(QCoreApplication::translate("Orvo", "Cancel"), QMessageBox::AcceptRole);
  box->addButton(QCoreApplication::translate("Orvo", "Delete"), QMessageBox::RejectRole);
  box->setDefaultButton(cancel);
  // Escape means "leave it": it must never be the destructive answer.
  box->setEscapeButton(cancel);
  addCopyAction(*box);
  return box;
}

bool deleteConfirmed(const QMessageBox &box, const QAbstractButton *clicked) {
  // A box closed without a button counts as not confirmed.
  if (!clicked) return false;
  return box.buttonRole(const_cast<QAbstractButton *>(clicked)) == QMessageBox::RejectRole;
}

std::unique_ptr<QMessageBox> makeOverwriteQuestion(const QString &name, bool more) {
  auto box = baseQuestion(QCoreApplication::translate("Orvo", "%1 already exists. Replace it?").arg(breakable(name)));
  QPushButton *replace = box->addButton(QCoreApplication::translate("Orvo", "Replace"), QMessageBox::AcceptRole);
  // The "All" buttons appear only when more files may follow. Each role maps to one answer in
  // overwriteAnswer().
  if (more) box->addButton(QCoreApplication::translate("Orvo", "Replace All"), QMessageBox::YesRole);
  box->addButton(QCoreApplication::translate("Orvo", "Skip"), QMessageBox::NoRole);
  if (more) box->addButton(QCoreApplication::translate("Orvo", "Skip All"), QMessageBox::ActionRole);
  QPushButton *cancel = box->addButton(QCoreApplication::translate("Orvo", "Cancel"), QMessageBox::RejectRole);
  box->setDefaultButton(replace);
  // Escape stops, as Cancel does: leaving the question never replaces a file.
  box->setEscapeButton(cancel);
  addCopyAction(*box);
  return box;
}

std::unique_ptr<QMessageBox> makeExistingEntriesQuestion(const QStringList &names) {
  const qint64 n = names.size();
  auto box = baseQuestion(
      n == 1 ? QCoreApplication::translate("Orvo", "1 entry already exists in the archive.")
             : QCoreApplication::translate("Orvo", "%1 entries already exist in the archive.").arg(countText(n)));
  QStringList shown;
  // Shows at most eight names: with 11 names, eight are listed and then "and 3 more".
  for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), kNamesShown); ++i) shown << breakable(names.at(i));
  if (n > kNamesShown) shown << QCoreApplication::translate("Orvo", "and %1 more").arg(countText(n - kNamesShown));
  box->setInformativeText(shown.join(u'\n'));
  box->addButton(QCoreApplication::translate("Orvo", "Replace"), QMessageBox::DestructiveRole);
  // Skip Existing is the default, so pressing Enter replaces nothing.
  QPushButton *skip = box->addButton(QCoreApplication::translate("Orvo", "Skip Existing"), QMessageBox::AcceptRole);
  QPushButton *cancel = box->addButton(QCoreApplication::translate("Orvo", "Cancel"), QMessageBox::RejectRole);
  box->setDefaultButton(skip);
  box->setEscapeButton(cancel);
  addCopyAction(*box);
  return box;
}

ExistingEntriesAnswer existingEntriesAnswer(const QMessageBox &box, const QAbstractButton *clicked) {
  // No clicked button is read as RejectRole and so becomes Cancel; the same holds in the readers
  // below.
  switch (clicked ? box.buttonRole(const_cast<QAbstractButton *>(clicked)) : QMessageBox::RejectRole) {
    case QMessageBox::DestructiveRole: return ExistingEntriesAnswer::Replace;
    case QMessageBox::AcceptRole: return ExistingEntriesAnswer::SkipExisting;
    default: return ExistingEntriesAnswer::Cancel;
  }
}

std::unique_ptr<QMessageBox> makeReplaceQuestion(const QString &fileName, bool canReplace) {
  auto box = baseQuestion(QCoreApplication::translate("Orvo", "%1 already exists.").arg(breakable(fileName)));
  // Without canReplace no button has DestructiveRole, so replaceAnswer() cannot return Replace.
  if (canReplace) box->addButton(QCoreApplication::translate("Orvo", "Replace"), QMessageBox::DestructiveRole);
  QPushButton *keepBoth = box->addButton(QCoreApplication::translate("Orvo", "Keep Both"), QMessageBox::AcceptRole);
  QPushButton *cancel = box->addButton(QCoreApplication::translate("Orvo", "Cancel"), QMessageBox::RejectRole);
  // Keep Both is the default, so pressing Enter writes over nothing.
  box->setDefaultButton(keepBoth);
  box->setEscapeButton(cancel);
  return box;
}

ExistingFileAnswer replaceAnswer(const QMessageBox &box, const QAbstractButton *clicked) {
  switch (clicked ? box.buttonRole(const_cast<QAbstractButton *>(clicked)) : QMessageBox::RejectRole) {
    case QMessageBox::DestructiveRole: return ExistingFileAnswer::Replace;
    case QMessageBox::AcceptRole: return ExistingFileAnswer::KeepBoth;
    default: return ExistingFileAnswer::Cancel;
  }
}

std::unique_ptr<QMessageBox> makeStopAndQuitQuestion() {
  auto box = baseQuestion(QCoreApplication::translate("Orvo", "A job is running. Stop it and quit?"));
  QPushButton *cancel = box->addButton(QCoreApplication::translate("Orvo", "Cancel"), QMessageBox::RejectRole);
  // Stop and Quit is the only AcceptRole button, which stopAndQuitConfirmed() checks.
  box->addButton(QCoreApplication::translate("Orvo", "Stop and Quit"), QMessageBox::AcceptRole);
  // Cancel is both default and escape, so only a deliberate click quits.
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  return box;
}

std::unique_ptr<QMessageBox> makeFailureReport(const QString &heading, const QString &details) {
  // Shown with long names free to wrap; copied as they are.
  auto box = baseQuestion(breakable(heading));
  box->setIcon(QMessageBox::Warning);
  box->setInformativeText(breakable(details));
  // Lets the mouse select the heading and details to copy a part of them.
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPushButton *close = box->addButton(QCoreApplication::translate("Orvo", "Close"), QMessageBox::AcceptRole);
  box->setDefaultButton(close);
  box->setEscapeButton(close);
  // Ctrl+C puts the whole report on the clipboard, to be passed on as it is
  // (the focus is on Close, where no text can be selected by keyboard).
  auto *copy = new QAction(box.get());
  copy->setObjectName(QStringLiteral("copyReport"));
  copy->setShortcut(QKeySequence::Copy);
  // Captures the original strings by value, so the copy holds no break points and stays valid as
  // long as the box.
  QObject::connect(copy, &QAction::triggered, box.get(), [heading, details] {
    QGuiApplication::clipboard()->setText(heading + QStringLiteral("\n\n") + details);
  });
  box->addAction(copy);
  return box;
}

bool stopAndQuitConfirmed(const QMessageBox &box, const QAbstractButton *clicked) {
  // True only for a clicked button with AcceptRole; closing the box gives false.
  return clicked && box.buttonRole(const_cast<QAbstractButton *>(clicked)) == QMessageBox::AcceptRole;
}

OverwriteAnswer overwriteAnswer(const QMessageBox &box, const QAbstractButton *clicked) {
  switch (clicked ? box.buttonRole(const_cast<QAbstractButton *>(clicked)) : QMessageBox::RejectRole) {
    // AcceptRole is Replace, YesRole Replace All, NoRole Skip, ActionRole Skip All; any other role
    // or no click is Cancel.
    case QMessageBox::AcceptRole: return OverwriteAnswer::Overwrite;
    case QMessageBox::YesRole: return OverwriteAnswer::OverwriteAll;
    case QMessageBox::NoRole: return OverwriteAnswer::Skip;
    case QMessageBox::ActionRole: return OverwriteAnswer::SkipAll;
    default: return OverwriteAnswer::Cancel;
  }
}

void attachTo(QDialog &dialog, QWidget *window) {
  // With no window, the dialog keeps no parent and its own flags.
  if (!window) return;
  QWidget *top = window->window();
  // A dialog of the window: its title bar offers closing only.
  const Qt::WindowFlags flags = (dialog.windowFlags() & ~(Qt::WindowType_Mask | Qt::WindowMinMaxButtonsHint)) |
                                Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  // Reparents to the top-level window, so the dialog stays above it and closes with it.
  dialog.setParent(top, flags);
  dialog.setWindowIcon(top->windowIcon());
}

}  // namespace dialogs

// Every dialog passes through here, so each one is attached to the window before its modal loop
// runs.
int QtDialogs::exec(QDialog &dialog) {
  dialogs::attachTo(dialog, window_);
  return dialog.exec();
}

QString QtDialogs::firstSelected(QFileDialog &d) {
  // A rejected dialog and an accepted one with no file both give an empty text, the same as a
  // cancel.
  if (exec(d) != QDialog::Accepted) return {};
  const QStringList files = d.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

QString QtDialogs::openArchive(const QString &startFolder) {
  auto d = dialogs::makeOpenArchiveDialog(startFolder);
  return firstSelected(*d);
}

QStringList QtDialogs::openFiles(const QString &startFolder) {
  auto d = dialogs::makeOpenFilesDialog(startFolder);
  if (exec(*d) != QDialog::Accepted) return {};
  // Every selected file is returned, in the dialog's order.
  return d->selectedFiles();
}

QString QtDialogs::openFolder(const QString &startFolder) {
  auto d = dialogs::makeOpenFolderDialog(startFolder);
  return firstSelected(*d);
}

QString QtDialogs::openZip(const QString &startFolder) {
  auto d = dialogs::makeOpenZipDialog(startFolder);
  return firstSelected(*d);
}

QString QtDialogs::saveArchive(const QString &startFolder, const QString &suggestedName) {
  auto d = dialogs::makeSaveArchiveDialog(startFolder, suggestedName);
  return firstSelected(*d);
}

QString QtDialogs::chooseFolder(const QString &startFolder) {
  auto d = dialogs::makeChooseFolderDialog(startFolder);
  return firstSelected(*d);
}

bool QtDialogs::confirmDelete(qint64 entries, qint64 unselected) {
  auto box = dialogs::makeDeleteConfirmation(entries, unselected);
  exec(*box);
  return dialogs::deleteConfirmed(*box, box->clickedButton());
}

OverwriteAnswer QtDialogs::askOverwrite(const QString &name, bool more) {
  auto box = dialogs::makeOverwriteQuestion(name, more);
  exec(*box);
  return dialogs::overwriteAnswer(*box, box->clickedButton());
}

ExistingEntriesAnswer QtDialogs::askExistingEntries(const QStringList &names) {
  auto box = dialogs::makeExistingEntriesQuestion(names);
  exec(*box);
  return dialogs::existingEntriesAnswer(*box, box->clickedButton());
}

ExistingFileAnswer QtDialogs::askReplace(const QString &fileName, bool canReplace) {
  auto box = dialogs::makeReplaceQuestion(fileName, canReplace);
  exec(*box);
  return dialogs::replaceAnswer(*box, box->clickedButton());
}

bool QtDialogs::confirmStopAndQuit() {
  auto box = dialogs::makeStopAndQuitQuestion();
  exec(*box);
  return dialogs::stopAndQuitConfirmed(*box, box->clickedButton());
}

void QtDialogs::reportFailure(const QString &heading, const QString &details) {
  auto box = dialogs::makeFailureReport(heading, details);
  exec(*box);
}

bool QtDialogs::reportDamage(const QString &heading, const QString &details) {
  auto box = dialogs::makeFailureReport(heading, details);
  QPushButton *recover =
      box->addButton(QCoreApplication::translate("Orvo", "Recover Entries"), QMessageBox::ActionRole);
  recover->setObjectName(QStringLiteral("recoverEntries"));
  exec(*box);
  return box->clickedButton() == recover;
}

void QtDialogs::showAbout() {
  // Nothing is shown when no about handler was given.
  if (about_) about_();
}
