// The Qt dialogs as their factories build them: texts, modes, button roles,
// the default button and the Escape answer. Nothing is shown.
#include "qtdialogs.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

namespace {
QAbstractButton *buttonNamed(QMessageBox &box, const QString &text)
{
  for (QAbstractButton *b : box.buttons())
    if (b->text() == text)
      return b;
  return nullptr;
}
}  // namespace

class TestDialogs : public QObject {
  Q_OBJECT
private slots:
  void deleteConfirmation();
  void overwriteQuestion_data();
  void overwriteQuestion();
  void fileDialogs();
};

void TestDialogs::deleteConfirmation()
{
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

void TestDialogs::overwriteQuestion_data()
{
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("answer");
  QTest::newRow("Overwrite") << "Overwrite" << int(OverwriteAnswer::Overwrite);
  QTest::newRow("Overwrite all") << "Overwrite all" << int(OverwriteAnswer::OverwriteAll);
  QTest::newRow("Skip") << "Skip" << int(OverwriteAnswer::Skip);
  QTest::newRow("closed") << "" << int(OverwriteAnswer::Skip);
}

void TestDialogs::overwriteQuestion()
{
  QFETCH(QString, button);
  QFETCH(int, answer);
  auto box = dialogs::makeOverwriteQuestion();
  QCOMPARE(box->text(), QStringLiteral("File exists! Overwrite?"));
  QCOMPARE(box->windowTitle(), QString());
  QCOMPARE(box->buttons().size(), 3);
  QAbstractButton *overwrite = buttonNamed(*box, QStringLiteral("Overwrite"));
  QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), overwrite);
  QCOMPARE(box->escapeButton(), buttonNamed(*box, QStringLiteral("Skip")));
  QAbstractButton *clicked = button.isEmpty() ? nullptr : buttonNamed(*box, button);
  QCOMPARE(int(dialogs::overwriteAnswer(*box, clicked)), answer);
}

void TestDialogs::fileDialogs()
{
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

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
