// The Qt dialogs as their factories build them: texts, modes, button roles,
// the default button and the Escape answer; and, shown by QtDialogs, as
// children of the main window.
#include "qtdialogs.h"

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

namespace {
QAbstractButton *buttonNamed(QMessageBox &box, const QString &text) {
  for (QAbstractButton *b : box.buttons())
    if (b->text() == text) return b;
  return nullptr;
}
}  // namespace

class TestDialogs : public QObject {
  Q_OBJECT
private slots:
  void deleteConfirmation();
  void stopAndQuitQuestion();
  void failureReport();
  void overwriteQuestion_data();
  void overwriteQuestion();
  void replaceQuestion_data();
  void replaceQuestion();
  void fileDialogs();
  void dialogsAreChildrenOfTheWindow();
  void shownQuestionsBelongToTheWindow();
  void newArchivePromptDoesNotCrowdTheFolderBox();
  void archiveFiltersMatchAnyCase();
};

void TestDialogs::deleteConfirmation() {
  auto box = dialogs::makeDeleteConfirmation();
  QCOMPARE(box->text(), QStringLiteral("Are you sure you want to delete these files from the archive?"));
  QCOMPARE(box->windowTitle(), QString());
  QCOMPARE(box->informativeText(), QString());
  QCOMPARE(box->buttons().size(), 2);
  QAbstractButton *cancel = buttonNamed(*box, QStringLiteral("Cancel"));
  QAbstractButton *del = buttonNamed(*box, QStringLiteral("Delete"));
  QVERIFY(cancel && del);
  QCOMPARE(box->buttonRole(cancel), QMessageBox::AcceptRole);
  QCOMPARE(box->buttonRole(del), QMessageBox::RejectRole);
  QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), cancel);
  QCOMPARE(box->escapeButton(), cancel);
  QCOMPARE(box->windowModality(), Qt::ApplicationModal);
  QVERIFY(!dialogs::deleteConfirmed(*box, cancel));
  QVERIFY(dialogs::deleteConfirmed(*box, del));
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
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Not everything could be extracted.\n\n"
                                                                "lha64: a.txt: CRC error\nlha64: b.txt: CRC error"));
}

void TestDialogs::overwriteQuestion_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("answer");
  QTest::newRow("Overwrite") << "Overwrite" << int(OverwriteAnswer::Overwrite);
  QTest::newRow("Overwrite all") << "Overwrite all" << int(OverwriteAnswer::OverwriteAll);
  QTest::newRow("Skip") << "Skip" << int(OverwriteAnswer::Skip);
  QTest::newRow("closed") << "" << int(OverwriteAnswer::Skip);
}

void TestDialogs::overwriteQuestion() {
  QFETCH(QString, button);
  QFETCH(int, answer);
  auto box = dialogs::makeOverwriteQuestion(QStringLiteral("docs/<b>read me</b>.txt"));
  // The name on a line of its own, as it is (no markup).
  QCOMPARE(box->text(), QStringLiteral("File exists! Overwrite?\ndocs/<b>read me</b>.txt"));
  QCOMPARE(box->textFormat(), Qt::PlainText);
  QCOMPARE(box->windowTitle(), QString());
  QCOMPARE(box->buttons().size(), 3);
  QAbstractButton *overwrite = buttonNamed(*box, QStringLiteral("Overwrite"));
  QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), overwrite);
  QCOMPARE(box->escapeButton(), buttonNamed(*box, QStringLiteral("Skip")));
  QAbstractButton *clicked = button.isEmpty() ? nullptr : buttonNamed(*box, button);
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
  auto box = dialogs::makeReplaceQuestion(QStringLiteral("notes.zip"));
  QCOMPARE(box->text(), QStringLiteral("notes.zip already exists."));
  QCOMPARE(box->buttons().size(), 3);
  QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), buttonNamed(*box, QStringLiteral("Keep Both")));
  QCOMPARE(box->escapeButton(), buttonNamed(*box, QStringLiteral("Cancel")));
  QAbstractButton *clicked = button.isEmpty() ? nullptr : buttonNamed(*box, button);
  QVERIFY(button.isEmpty() || clicked);
  QCOMPARE(int(dialogs::replaceAnswer(*box, clicked)), answer);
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
    QVERIFY(d->testOption(QFileDialog::DontConfirmOverwrite));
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
  std::vector<std::unique_ptr<QDialog>> made;
  made.push_back(dialogs::makeDeleteConfirmation());
  made.push_back(dialogs::makeOverwriteQuestion(QStringLiteral("a.txt")));
  made.push_back(dialogs::makeStopAndQuitQuestion());
  made.push_back(dialogs::makeFailureReport(QStringLiteral("h"), QStringLiteral("d")));
  made.push_back(dialogs::makeOpenFilesDialog(QDir::tempPath()));
  made.push_back(dialogs::makeOpenFolderDialog(QDir::tempPath()));
  for (auto &d : made) {
    const QString title = d->metaObject()->className() + QStringLiteral(" ") + d->windowTitle();
    QVERIFY2(!d->parentWidget(), qPrintable(title));
    dialogs::attachTo(*d, inside);  // any widget of the window will do
    QVERIFY2(d->parentWidget() == &window, qPrintable(title));
    QVERIFY(d->isWindow());
    QCOMPARE(d->windowType(), Qt::Dialog);
    QVERIFY2(!(d->windowFlags() & Qt::WindowMinimizeButtonHint), qPrintable(title));
    QVERIFY2(!(d->windowFlags() & Qt::WindowMaximizeButtonHint), qPrintable(title));
    QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(d->windowIcon().pixmap(16).toImage(), picture.toImage());
    QCOMPARE(d->windowModality(), Qt::ApplicationModal);
  }
  auto alone = dialogs::makeDeleteConfirmation();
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
  // Answers the question once it is open: "Overwrite all".
  QTimer answerer;
  answerer.setInterval(10);
  QObject::connect(&answerer, &QTimer::timeout, &window, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    answerer.stop();
    parentSeen = box->parentWidget();
    textSeen = box->text();
    buttonNamed(*box, QStringLiteral("Overwrite all"))->click();
  });
  answerer.start();
  QCOMPARE(shown.askOverwrite(QStringLiteral("photos/sea.jpg")), OverwriteAnswer::OverwriteAll);
  QCOMPARE(parentSeen, &window);
  QCOMPARE(textSeen, QStringLiteral("File exists! Overwrite?\nphotos/sea.jpg"));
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
  QVERIFY(grid->indexOf(label) >= 0);
  d->resize(640, 420);
  d->show();
  QVERIFY(QTest::qWaitForWindowExposed(d.get()));
  // The folder box keeps a usable width next to its label.
  auto *lookIn = d->findChild<QWidget *>(QStringLiteral("lookInCombo"));
  QVERIFY(lookIn);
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
  for (const char *name : {"UPPER.LZH", "lower.lzh", "Mixed.Lha", "old.LHZ", "notes.txt", "noext"}) {
    QFile f(tmp.filePath(QLatin1String(name)));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  auto d = dialogs::makeOpenArchiveDialog(tmp.path());
  auto *model = d->findChild<QFileSystemModel *>();
  QVERIFY(model);
  auto shown = [&] {
    QStringList names;
    const QModelIndex dir = model->index(tmp.path());
    for (int r = 0; r < model->rowCount(dir); ++r) {
      const QModelIndex i = model->index(r, 0, dir);
      if (i.flags() & Qt::ItemIsEnabled) names << i.data().toString();
    }
    names.sort();
    return names;
  };
  QTRY_COMPARE(shown(), QStringList({QStringLiteral("Mixed.Lha"), QStringLiteral("UPPER.LZH"),
                                     QStringLiteral("lower.lzh"), QStringLiteral("old.LHZ")}));
  d->selectNameFilter(QStringLiteral("All Files (*)"));
  QTRY_COMPARE(shown().size(), 6);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
