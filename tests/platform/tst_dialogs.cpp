// The Qt dialogs as their factories build them: texts, modes, button roles,
// the default button and the Escape answer; and, shown by QtDialogs, as
// children of the main window.
#include "platform/qtdialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {
// Finds a button by its exact caption and returns nullptr when none matches, which the tests use
// to check that a button is absent.
QAbstractButton *buttonNamed(QMessageBox &box, const QString &text) {
  for (QAbstractButton *b : box.buttons())
    if (b->text() == text) return b;
  return nullptr;
}
}  // namespace

// Builds each dialog through its factory without showing it, except in the last few slots, and
// reads texts, buttons and answers straight off the object.
class TestDialogs : public QObject {
  Q_OBJECT
private slots:
  void deleteConfirmation_data();
  void deleteConfirmation();
  void stopAndQuitQuestion();
  void failureReport();
  void overwriteQuestion_data();
  void overwriteQuestion();
  void replaceQuestion_data();
  void replaceQuestion();
  void replaceQuestionWithoutReplaceForAFolder();
  void existingEntriesQuestion_data();
  void existingEntriesQuestion();
  void longNamesMayBreakAnywhere_data();
  void longNamesMayBreakAnywhere();
  void fileDialogs();
  void dialogsAreChildrenOfTheWindow();
  void shownQuestionsBelongToTheWindow();
  void newArchivePromptDoesNotCrowdTheFolderBox();
  void archiveFiltersMatchAnyCase();
};

void TestDialogs::deleteConfirmation_data() {
  QTest::addColumn<qint64>("entries");
  QTest::addColumn<qint64>("unselected");
  QTest::addColumn<QString>("text");
  QTest::newRow("one row") << qint64(1) << qint64(0) << QStringLiteral("Delete 1 entry from the archive?");
  QTest::newRow("rows only") << qint64(3) << qint64(0) << QStringLiteral("Delete 3 entries from the archive?");
  // The count is shown with a thousands separator, and the sentence switches to "was"/"it" when
  // exactly one entry was not selected.
  QTest::newRow("a folder row and two below it")
      << qint64(1002) << qint64(2)
      << QStringLiteral(
             "Delete 1,002 entries from the archive? 2 of them were not selected: they are inside a "
             "selected folder.");
  QTest::newRow("one below a folder") << qint64(2) << qint64(1)
                                      << QStringLiteral(
                                             "Delete 2 entries from the archive? 1 of them was not "
                                             "selected: it is inside a selected folder.");
}

void TestDialogs::deleteConfirmation() {
  QFETCH(qint64, entries);
  QFETCH(qint64, unselected);
  QFETCH(QString, text);
  auto box = dialogs::makeDeleteConfirmation(entries, unselected);
  QCOMPARE(box->text(), text);
  QCOMPARE(box->windowTitle(), QString());
  QCOMPARE(box->informativeText(), QString());
  QCOMPARE(box->buttons().size(), 2);
  QAbstractButton *cancel = buttonNamed(*box, QStringLiteral("Cancel"));
  QAbstractButton *del = buttonNamed(*box, QStringLiteral("Delete"));
  QVERIFY(cancel && del);
  QCOMPARE(box->buttonRole(cancel), QMessageBox::AcceptRole);
  QCOMPARE(box->buttonRole(del), QMessageBox::RejectRole);
  // Cancel is both the default and the Escape button, so neither Enter nor Escape alone deletes
  // anything.
  QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), cancel);
  QCOMPARE(box->escapeButton(), cancel);
  QCOMPARE(box->windowModality(), Qt::ApplicationModal);
  QVERIFY(!dialogs::deleteConfirmed(*box, cancel));
  QVERIFY(dialogs::deleteConfirmed(*box, del));
  // A null button stands for closing the box without clicking, and that is never a confirmation.
  QVERIFY(!dialogs::deleteConfirmed(*box, nullptr));
}

void TestDialogs::stopAndQuitQuestion() {
  auto box = dialogs::makeStopAndQuitQuestion();
  QCOMPARE(box->text(), QStringLiteral("A job is running. Stop it and quit?"));
  QCOMPARE(box->buttons().size(), 2);
  QAbstractButton *cancel = buttonNamed(*box, QStringLiteral("Cancel"));
  QAbstractButton *stop = buttonNamed(*box, QStringLiteral("Stop and Quit"));
  QVERIFY(cancel && stop);
  QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), cancel);
  QCOMPARE(box->escapeButton(), cancel);
  QVERIFY(!dialogs::stopAndQuitConfirmed(*box, cancel));
  QVERIFY(dialogs::stopAndQuitConfirmed(*box, stop));
  QVERIFY(!dialogs::stopAndQuitConfirmed(*box, nullptr));
}

void TestDialogs::failureReport() {
  auto box = dialogs::makeFailureReport(QStringLiteral("Not everything could be extracted."),
                                        QStringLiteral("lha64: a.txt: CRC error\nlha64: b.txt: CRC error"));
  QCOMPARE(box->text(), QStringLiteral("Not everything could be extracted."));
  QCOMPARE(box->informativeText(), QStringLiteral("lha64: a.txt: CRC error\nlha64: b.txt: CRC error"));
  QCOMPARE(box->icon(), QMessageBox::Warning);
  QCOMPARE(box->buttons().size(), 1);
  QAbstractButton *close = buttonNamed(*box, QStringLiteral("Close"));
  QVERIFY(close);
  QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), close);
  QCOMPARE(box->escapeButton(), close);
  // Ctrl+C copies the heading and the tool's words, to be passed on.
  auto *copy = box->findChild<QAction *>(QStringLiteral("copyReport"));
  QVERIFY(copy);
  QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
  QGuiApplication::clipboard()->clear();
  copy->trigger();
  // The heading and the tool's output are joined by one blank line.
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Not everything could be extracted.\n\n"
                                                                "lha64: a.txt: CRC error\nlha64: b.txt: CRC error"));
}

void TestDialogs::overwriteQuestion_data() {
  QTest::addColumn<bool>("more");  // other files may be asked about after this one
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("answer");
  // The four common rows are made for both values of more; Replace All and Skip All exist only
  // when more is true.
  for (bool more : {true, false}) {
    const char *of = more ? "of many" : "of one";
    QTest::addRow("%s: Replace", of) << more << "Replace" << int(OverwriteAnswer::Overwrite);
    QTest::addRow("%s: Skip", of) << more << "Skip" << int(OverwriteAnswer::Skip);
    QTest::addRow("%s: Cancel", of) << more << "Cancel" << int(OverwriteAnswer::Cancel);
    // An empty caption means no button was clicked, which counts as Cancel.
    QTest::addRow("%s: closed", of) << more << "" << int(OverwriteAnswer::Cancel);
  }
  QTest::newRow("of many: Replace All") << true << "Replace All" << int(OverwriteAnswer::OverwriteAll);
  QTest::newRow("of many: Skip All") << true << "Skip All" << int(OverwriteAnswer::SkipAll);
}

void TestDialogs::overwriteQuestion() {
  QFETCH(bool, more);
  QFETCH(QString, button);
  QFETCH(int, answer);
  // The name holds markup on purpose, to prove it is shown as plain text rather than rendered.
  auto box = dialogs::makeOverwriteQuestion(QStringLiteral("docs/<b>read me</b>.txt"), more);
  // The name as it is (no markup).
  QCOMPARE(box->text(), QStringLiteral("docs/<b>read me</b>.txt already exists. Replace it?"));
  QCOMPARE(box->textFormat(), Qt::PlainText);
  QCOMPARE(box->windowTitle(), QString());
  QStringList captions;
  for (QAbstractButton *b : box->buttons()) captions << b->text();
  // Sorted so the check does not depend on the order in which buttons() returns them.
  captions.sort();
  const QStringList want = more ? QStringList{"Cancel", "Replace", "Replace All", "Skip", "Skip All"}
                                : QStringList{"Cancel", "Replace", "Skip"};
  QCOMPARE(captions, want);
  QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), buttonNamed(*box, QStringLiteral("Replace")));
  // Escape stops the extraction, never replaces and never goes on.
  QCOMPARE(box->escapeButton(), buttonNamed(*box, QStringLiteral("Cancel")));
  // A null click stands for the box being closed without an answer.
  QAbstractButton *clicked = button.isEmpty() ? nullptr : buttonNamed(*box, button);
  QVERIFY(button.isEmpty() || clicked);
  QCOMPARE(int(dialogs::overwriteAnswer(*box, clicked)), answer);
}

void TestDialogs::replaceQuestion_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("answer");
  QTest::newRow("Replace") << "Replace" << int(ExistingFileAnswer::Replace);
  QTest::newRow("Keep Both") << "Keep Both" << int(ExistingFileAnswer::KeepBoth);
  QTest::newRow("Cancel") << "Cancel" << int(ExistingFileAnswer::Cancel);
  QTest::newRow("closed") << "" << int(ExistingFileAnswer::Cancel);
}

void TestDialogs::replaceQuestion() {
  QFETCH(QString, button);
  QFETCH(int, answer);
  // With true a file may be replaced, so three buttons are offered; the folder case passes false
  // and gets two.
  auto box = dialogs::makeReplaceQuestion(QStringLiteral("notes.zip"), true);
  QCOMPARE(box->text(), QStringLiteral("notes.zip already exists."));
  QCOMPARE(box->buttons().size(), 3);
  // Keep Both is the default, so Enter never overwrites the existing file.
  QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), buttonNamed(*box, QStringLiteral("Keep Both")));
  QCOMPARE(box->escapeButton(), buttonNamed(*box, QStringLiteral("Cancel")));
  QAbstractButton *clicked = button.isEmpty() ? nullptr : buttonNamed(*box, button);
  QVERIFY(button.isEmpty() || clicked);
  QCOMPARE(int(dialogs::replaceAnswer(*box, clicked)), answer);
}

// A folder of the target's name cannot be replaced by a file: only Keep
// Both and Cancel are offered.
void TestDialogs::replaceQuestionWithoutReplaceForAFolder() {
  auto box = dialogs::makeReplaceQuestion(QStringLiteral("notes.zip"), false);
  QCOMPARE(box->buttons().size(), 2);
  QVERIFY(!buttonNamed(*box, QStringLiteral("Replace")));
  QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), buttonNamed(*box, QStringLiteral("Keep Both")));
  QCOMPARE(int(dialogs::replaceAnswer(*box, nullptr)), int(ExistingFileAnswer::Cancel));
}

void TestDialogs::existingEntriesQuestion_data() {
  QTest::addColumn<int>("names");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("listed");  // the informative text, lines joined by "|"
  QTest::newRow("one") << 1 << "1 entry already exists in the archive."
                       << "n0.txt";
  QTest::newRow("three") << 3 << "3 entries already exist in the archive."
                         << "n0.txt|n1.txt|n2.txt";
  QTest::newRow("as many as are shown") << 8 << "8 entries already exist in the archive."
                                        << "n0.txt|n1.txt|n2.txt|n3.txt|n4.txt|n5.txt|n6.txt|n7.txt";
  // Only the first eight names are listed; the rest are counted, 1500 − 8 = 1,492.
  QTest::newRow("thousands") << 1500 << "1,500 entries already exist in the archive."
                             << "n0.txt|n1.txt|n2.txt|n3.txt|n4.txt|n5.txt|n6.txt|n7.txt|and 1,492 more";
}

void TestDialogs::existingEntriesQuestion() {
  QFETCH(int, names);
  QFETCH(QString, text);
  QFETCH(QString, listed);
  QStringList all;
  for (int i = 0; i < names; ++i) all << QStringLiteral("n%1.txt").arg(i);
  auto box = dialogs::makeExistingEntriesQuestion(all);
  QCOMPARE(box->text(), text);
  // The lines of the informative text are joined with "|" so they can be compared with the
  // one-line data column.
  QCOMPARE(box->informativeText().split(u'\n').join(u'|'), listed);
  QCOMPARE(box->buttons().size(), 3);
  // Adding only the new names is the default: nothing goes unless asked.
  QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), buttonNamed(*box, QStringLiteral("Skip Existing")));
  QCOMPARE(box->escapeButton(), buttonNamed(*box, QStringLiteral("Cancel")));
  // Ctrl+C copies the question and the names as they read.
  auto *copy = box->findChild<QAction *>(QStringLiteral("copyQuestion"));
  QVERIFY(copy);
  QGuiApplication::clipboard()->clear();
  copy->trigger();
  // Heading, a blank line, then one name per line; replace() changes listed in place, which is its
  // last use.
  QCOMPARE(QGuiApplication::clipboard()->text(), text + QStringLiteral("\n\n") + listed.replace(u'|', u'\n'));
  const QList<QPair<QString, ExistingEntriesAnswer>> answers{{"Replace", ExistingEntriesAnswer::Replace},
                                                             {"Skip Existing", ExistingEntriesAnswer::SkipExisting},
                                                             {"Cancel", ExistingEntriesAnswer::Cancel},
                                                             {"", ExistingEntriesAnswer::Cancel}};
  // The same box is reused for every caption, including the empty one that stands for closing.
  for (const auto &[caption, answer] : answers) {
    QAbstractButton *clicked = caption.isEmpty() ? nullptr : buttonNamed(*box, caption);
    QVERIFY(caption.isEmpty() || clicked);
    QCOMPARE(int(dialogs::existingEntriesAnswer(*box, clicked)), int(answer));
  }
}

void TestDialogs::longNamesMayBreakAnywhere_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("longestRun");  // the longest run the result leaves unbreakable
  QTest::newRow("short words stay whole") << QStringLiteral("lha64: a.txt: CRC error") << 6;
  // A zero-width space is put in at least every 40 characters, so 240 x's leave no run longer than
  // 40, while short words such as "lha64:" (6) stay whole.
  QTest::newRow("240 characters without a break") << QString(240, u'x') << 40;
  QTest::newRow("a deep path") << (QStringLiteral("/home/someone/") + QString(30, u'd') + QStringLiteral("/") +
                                   QString(30, u'e') + QStringLiteral("/file.txt"))
                               << 40;
}

void TestDialogs::longNamesMayBreakAnywhere() {
  QFETCH(QString, text);
  QFETCH(int, longestRun);
  const QString shown = dialogs::breakable(text);
  // Reads as before: only zero-width spaces are added.
  QCOMPARE(QString(shown).remove(QChar(0x200B)), text);
  qsizetype run = 0, longest = 0;
  for (const QChar c : shown) {
    // A run restarts at any whitespace or zero-width space; longest keeps the largest run seen.
    run = (c.isSpace() || c == QChar(0x200B)) ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  QCOMPARE(int(longest), longestRun);
  // The failure report shows the breakable form and copies the plain one.
  auto box = dialogs::makeFailureReport(text, text);
  QCOMPARE(box->text(), shown);
  QCOMPARE(box->informativeText(), shown);
}

void TestDialogs::fileDialogs() {
  const QString start = QDir::tempPath();
  {
    auto d = dialogs::makeOpenFilesDialog(start);
    QCOMPARE(d->windowTitle(), QStringLiteral("Select Files"));
    QCOMPARE(d->fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(d->labelText(QFileDialog::Accept), QStringLiteral("Select Files to Add"));
    QCOMPARE(d->labelText(QFileDialog::Reject), QStringLiteral("Cancel"));
    QCOMPARE(d->directory().absolutePath(), QDir(start).absolutePath());
  }
  {
    auto d = dialogs::makeSaveArchiveDialog(start, QStringLiteral("Archive.lha"));
    QCOMPARE(d->windowTitle(), QStringLiteral("New archive"));
    QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
    // The dialog's own overwrite prompt is switched off.
    QVERIFY(d->testOption(QFileDialog::DontConfirmOverwrite));
    // The suggested name is already selected, under the start folder.
    QCOMPARE(QFileInfo(d->selectedFiles().value(0)).fileName(), QStringLiteral("Archive.lha"));
  }
  {
    auto d = dialogs::makeChooseFolderDialog(start);
    QCOMPARE(d->fileMode(), QFileDialog::Directory);
    QCOMPARE(d->labelText(QFileDialog::Accept), QStringLiteral("Select"));
  }
  {
    auto d = dialogs::makeOpenFolderDialog(start);
    QCOMPARE(d->windowTitle(), QStringLiteral("Select Folder to Add"));
    QCOMPARE(d->fileMode(), QFileDialog::Directory);
    QVERIFY(d->testOption(QFileDialog::ShowDirsOnly));
    QCOMPARE(d->labelText(QFileDialog::Accept), QStringLiteral("Add Folder"));
    QCOMPARE(d->directory().absolutePath(), QDir(start).absolutePath());
  }
  {
    auto d = dialogs::makeOpenArchiveDialog(start);
    QCOMPARE(d->windowTitle(), QStringLiteral("Select archive"));
    // The filters are joined so a pattern is found whichever filter string carries it.
    QVERIFY(d->nameFilters().join(' ').contains(QStringLiteral("*.lha")));
    QVERIFY(d->nameFilters().join(' ').contains(QStringLiteral("*.lhz")));
  }
  {
    auto d = dialogs::makeOpenZipDialog(start);
    QCOMPARE(d->windowTitle(), QStringLiteral("Select zip file"));
    QVERIFY(d->nameFilters().join(' ').contains(QStringLiteral("*.zip")));
  }
}

// Attached to the window, a dialog is a dialog of it: no minimise or
// maximise button, the window's icon; without a window it stays on its own.
void TestDialogs::dialogsAreChildrenOfTheWindow() {
  QWidget window;
  QPixmap picture(16, 16);
  picture.fill(Qt::red);
  window.setWindowIcon(QIcon(picture));
  QWidget *inside = new QWidget(&window);
  // Each factory's result is kept as a QDialog so the one loop can check every kind.
  std::vector<std::unique_ptr<QDialog>> made;
  made.push_back(dialogs::makeDeleteConfirmation(1, 0));
  made.push_back(dialogs::makeOverwriteQuestion(QStringLiteral("a.txt"), true));
  made.push_back(dialogs::makeExistingEntriesQuestion({QStringLiteral("a.txt")}));
  made.push_back(dialogs::makeStopAndQuitQuestion());
  made.push_back(dialogs::makeFailureReport(QStringLiteral("h"), QStringLiteral("d")));
  made.push_back(dialogs::makeOpenFilesDialog(QDir::tempPath()));
  made.push_back(dialogs::makeOpenFolderDialog(QDir::tempPath()));
  for (auto &d : made) {
    // Class name and title label each failure, so it shows which dialog broke the rule.
    const QString title = d->metaObject()->className() + QStringLiteral(" ") + d->windowTitle();
    QVERIFY2(!d->parentWidget(), qPrintable(title));
    // Given a child widget, attachTo parents the dialog to its top-level window, as the next check
    // shows.
    dialogs::attachTo(*d, inside);  // any widget of the window will do
    QVERIFY2(d->parentWidget() == &window, qPrintable(title));
    QVERIFY(d->isWindow());
    QCOMPARE(d->windowType(), Qt::Dialog);
    QVERIFY2(!(d->windowFlags() & Qt::WindowMinimizeButtonHint), qPrintable(title));
    QVERIFY2(!(d->windowFlags() & Qt::WindowMaximizeButtonHint), qPrintable(title));
    QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
    // The icons are compared as images, because QIcon has no equality of its own.
    QCOMPARE(d->windowIcon().pixmap(16).toImage(), picture.toImage());
    QCOMPARE(d->windowModality(), Qt::ApplicationModal);
  }
  auto alone = dialogs::makeDeleteConfirmation(1, 0);
  // A null widget leaves the dialog without a parent.
  dialogs::attachTo(*alone, nullptr);
  QVERIFY(!alone->parentWidget());
}

// What QtDialogs shows is a child of the window it was given, and the
// overwrite question names the file.
void TestDialogs::shownQuestionsBelongToTheWindow() {
  QWidget window;
  window.show();
  QtDialogs shown;
  shown.setParentWindow(&window);
  QWidget *parentSeen = nullptr;
  QString textSeen;
  // Answers the question once it is open: "Replace All".
  QTimer answerer;
  answerer.setInterval(10);
  QObject::connect(&answerer, &QTimer::timeout, &window, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // The box may be active before it is visible; polling goes on until it is both.
    if (!box || !box->isVisible()) return;
    // Stopped before clicking, so the box is answered once only.
    answerer.stop();
    parentSeen = box->parentWidget();
    textSeen = box->text();
    buttonNamed(*box, QStringLiteral("Replace All"))->click();
  });
  answerer.start();
  // The click on Replace All ends the modal loop, and its answer is what askOverwrite returns.
  QCOMPARE(shown.askOverwrite(QStringLiteral("photos/sea.jpg"), true), OverwriteAnswer::OverwriteAll);
  QCOMPARE(parentSeen, &window);
  QCOMPARE(textSeen, QStringLiteral("photos/sea.jpg already exists. Replace it?"));
}

void TestDialogs::newArchivePromptDoesNotCrowdTheFolderBox() {
  const QString prompt = QStringLiteral("Select a name and location for the new archive");
  auto d = dialogs::makeSaveArchiveDialog(QDir::tempPath(), QStringLiteral("Archive.lha"));
  QCOMPARE(d->windowTitle(), QStringLiteral("New archive"));
  // Not the label of the folder box any more, but a line of its own.
  QVERIFY(d->labelText(QFileDialog::LookIn) != prompt);
  auto *label = d->findChild<QLabel *>(QStringLiteral("prompt"));
  QVERIFY(label);
  QCOMPARE(label->text(), prompt);
  auto *grid = qobject_cast<QGridLayout *>(d->layout());
  QVERIFY(grid);
  // The prompt label sits in the dialog's own grid layout.
  QVERIFY(grid->indexOf(label) >= 0);
  // Shown at a fixed size so the layout hands out real widths before any width is measured.
  d->resize(640, 420);
  d->show();
  QVERIFY(QTest::qWaitForWindowExposed(d.get()));
  // The folder box keeps a usable width next to its label.
  auto *lookIn = d->findChild<QWidget *>(QStringLiteral("lookInCombo"));
  QVERIFY(lookIn);
  // At 640 pixels wide the folder box must be wider than 160.
  QVERIFY2(lookIn->width() > d->width() / 4, qPrintable(QString::number(lookIn->width())));
  QCOMPARE(d->nameFilters(),
           QStringList({QStringLiteral("LHA archives (*.lzh *.lha *.lhz)"), QStringLiteral("All Files (*)")}));
  d->hide();
}

// The open dialog lists archives whatever the case of their extension, and
// "All Files" shows an archive without one.
void TestDialogs::archiveFiltersMatchAnyCase() {
  QTemporaryDir tmp;
  QVERIFY(tmp.isValid());
  // Four archives with mixed-case extensions, one text file and one name without an extension, all
  // empty.
  for (const char *name : {"UPPER.LZH", "lower.lzh", "Mixed.Lha", "old.LHZ", "notes.txt", "noext"}) {
    QFile f(tmp.filePath(QLatin1String(name)));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  auto d = dialogs::makeOpenArchiveDialog(tmp.path());
  // The listing comes from the dialog's QFileSystemModel, so this needs the widget-based dialog
  // that owns one.
  auto *model = d->findChild<QFileSystemModel *>();
  QVERIFY(model);
  auto shown = [&] {
    QStringList names;
    const QModelIndex dir = model->index(tmp.path());
    for (int r = 0; r < model->rowCount(dir); ++r) {
      const QModelIndex i = model->index(r, 0, dir);
      // Only enabled rows are counted, so a file the filter leaves listed but greyed out is not
      // counted.
      if (i.flags() & Qt::ItemIsEnabled) names << i.data().toString();
    }
    names.sort();
    return names;
  };
  // QTRY_COMPARE retries, since the model fills in the folder asynchronously.
  QTRY_COMPARE(shown(), QStringList({QStringLiteral("Mixed.Lha"), QStringLiteral("UPPER.LZH"),
                                     QStringLiteral("lower.lzh"), QStringLiteral("old.LHZ")}));
  d->selectNameFilter(QStringLiteral("All Files (*)"));
  // With the catch-all filter every one of the six files is enabled.
  QTRY_COMPARE(shown().size(), 6);
}

// QTEST_MAIN creates a full QApplication, which the widgets, the clipboard and the shown windows
// here need.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
