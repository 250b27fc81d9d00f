// Finding and looking in the real window (offscreen, scripted dialogs, the
// real lha64). The filter on a 20,000-entry archive: Edit > Find shows the
// field, typing narrows the rows, the status line counts them, Select All
// and Extract take exactly the rows shown, Delete asks with their count,
// Escape stops a running job before it clears the field, and clears and
// hides it after. The preview: Space and File > Preview open it on the
// selected entry (a UTF-8 text, a Shift_JIS text, a PNG, a binary in hex, an
// entry over the limit), the arrow keys in the list move it, Space and
// Escape close it, and nothing is written under the Desktop or the
// temporary folders.
#include <QAction>
#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include "app/archiveview.h"
#include "app/findandpreview.h"
#include "app/findbar.h"
#include "app/orvomain.h"
#include "app/previewwindow.h"
#include "archivefixture.h"
#include "lha64path.h"
#include "platform/qttoolrunner.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

using Env = WindowEnv<QtToolRunner>;
using windowtest::click;
using windowtest::finishJob;
using windowtest::list;
using windowtest::openListed;
using windowtest::statusText;
using windowtest::writeFile;

constexpr int kEntries = 20000;

QString entryName(int i) {
  return QStringLiteral("d%1/file%2.txt").arg(i % 20, 2, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0'));
}

// Every file below FOLDER (relative path).
using windowtest::filesBelow;

// Everything below FOLDER, folders too; empty for a folder that is not there.
QStringList allBelow(const QString &folder) {
  QStringList out;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  out.sort();
  return out;
}

QByteArray pngBytes() {
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return buffer.data();
}

FindAndPreview &look(OrvoMain &w) { return *windowtest::part<FindAndPreview>(w, "findAndPreview"); }
using windowtest::action;

// Selects the row named NAME and makes it the current one, as a click does.
bool clickRow(OrvoMain &w, const QString &name) {
  ArchiveView *v = list(w);
  for (int r = 0; r < v->rowCount(); ++r) {
    if (v->cellTextAt(r, 0) != name) continue;
    const QModelIndex i = v->model()->index(r, 0);
    v->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
  }
  return false;
}

bool previewShown(PreviewWindow *p) {
  return QTest::qWaitFor([p] { return p->page() != PreviewWindow::Page::Loading && !p->isLoading(); }, 20000);
}

}  // namespace

class TestFindAndPreview : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanupTestCase();
  void filtersLargeArchiveAndExtractsRowsShown();
  void deleteOfFilteredRowsAsksWithTheirCount();
  void escapeStopsJobBeforeClearingFilter();
  void convertAndDragTakeRowsShown();
  void previewFollowsTheList();
  void downFromFindThenSpacePreviewsFirstMatch();
  void previewShowsKinds_data();
  void previewShowsKinds();

private:
  QTemporaryDir tmp_;  // the temporary folder of every process of the test
  QTemporaryDir dir_;
  QString big_;    // 20,000 entries
  QString small_;  // the preview's entries
  QMap<QString, QByteArray> smallFiles_;
};

void TestFindAndPreview::initTestCase() {
  ORVO_REQUIRE_LHA64();
  QVERIFY(tmp_.isValid() && dir_.isValid());
  qputenv("TMPDIR", QFile::encodeName(tmp_.path()));

  // 20,000 files in 20 folders, added by a names file (files only, no
  // folder entries).
  const QString src = dir_.filePath("src");
  QFile names(dir_.filePath("names"));
  QVERIFY(names.open(QIODevice::WriteOnly));
  for (int i = 0; i < kEntries; ++i) {
    QVERIFY(writeFile(src + u'/' + entryName(i), "entry " + QByteArray::number(i) + '\n'));
    names.write(entryName(i).toUtf8() + '\0');
  }
  names.close();
  big_ = dir_.filePath("Big.lzh");
  QProcess p;
  p.setWorkingDirectory(src);
  p.start(orvo_test::lha64Path(), {"-a", "--names-from=" + names.fileName(), big_});
  QVERIFY(p.waitForFinished(120000) && p.exitCode() == 0);
  QDir(src).removeRecursively();

  smallFiles_ = {
      {"notes/a-utf8.txt", QStringLiteral("Grüße, 日本語\r\nline two\r\n").toUtf8()},
      // "日本語のテキスト\r\n" in Shift_JIS.
      {"notes/b-sjis.txt", QByteArray("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\r\n")},
      {"pics/c.png", pngBytes()},
      {"bin/d.bin", QByteArray("\x7f"
                               "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                               20)},
      {"huge.bin", QByteArray(50000001, '\0')},
  };
  small_ = fixture::makeArchive(dir_.path(), "Look.lzh", smallFiles_);
  QVERIFY(!small_.isEmpty());
}

void TestFindAndPreview::cleanupTestCase() {
  // Each window's folders were made under TMPDIR and went with it; nothing
  // else is left there.
  QCOMPARE(allBelow(tmp_.path()), QStringList());
}

void TestFindAndPreview::filtersLargeArchiveAndExtractsRowsShown() {
  Env env;
  OrvoMain &w = env.start();
  QVERIFY(openListed(w, big_));
  QCOMPARE(list(w)->rowCount(), kEntries);
  QAction *find = action(w, "EditFind");
  QVERIFY(find && find->isEnabled());
  QCOMPARE(find->shortcut(), QKeySequence(QKeySequence::Find));
  QLineEdit *field = w.findChild<QLineEdit *>("findField");
  QVERIFY(field && !field->isVisible());
  const QRect listBefore = list(w)->geometry();
  find->trigger();
  QVERIFY(field->isVisible());
  // The field takes its room from the list, above it.
  QVERIFY(list(w)->geometry().top() > listBefore.top());
  QVERIFY(look(w).findBar()->geometry().bottom() < list(w)->geometry().top());

  // Typed letter by letter: case ignored, "*" for any run.
  QTest::keyClicks(field, "FILE1*3.TXT");
  QStringList expected;
  for (int i = 10000; i < kEntries; ++i)
    if (i % 10 == 3) expected << entryName(i);
  QCOMPARE(list(w)->rowCount(), expected.size());
  QStringList shown;
  for (int r = 0; r < list(w)->rowCount(); ++r) shown << list(w)->cellTextAt(r, 0);
  shown.sort();
  expected.sort();
  QCOMPARE(shown, expected);
  QCOMPARE(statusText(w), QStringLiteral("1000 of 20000 entries"));

  // Select All in the list takes the rows shown; Extract extracts them.
  w.activateWindow();
  list(w)->setFocus();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  action(w, "EditSelectAll")->trigger();
  QCOMPARE(list(w)->selectedRowCount(), 1000);
  const QString out = env.folders.makeFolder("out");
  env.dialogs.answerChooseFolder(out);
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QCOMPARE(filesBelow(out), expected);
  // Relisted after the job, the filter still holds and is still counted.
  QCOMPARE(list(w)->rowCount(), 1000);
  QTRY_COMPARE(statusText(w), QStringLiteral("1000 of 20000 entries"));

  // Escape in the field clears it and hides it: every row, the totals.
  QTest::keyClick(field, Qt::Key_Escape);
  QVERIFY(!field->isVisible());
  QCOMPARE(field->text(), QString());
  QCOMPARE(list(w)->rowCount(), kEntries);
  QCOMPARE(list(w)->geometry(), listBefore);
  QVERIFY2(statusText(w).startsWith("20000 files    Size: "), qPrintable(statusText(w)));
  QCOMPARE(env.dialogs.failures, QStringList());
}

void TestFindAndPreview::deleteOfFilteredRowsAsksWithTheirCount() {
  Env env;
  OrvoMain &w = env.start();
  const QString copy = env.folders.root() + "/Copy.lzh";
  QVERIFY(QFile::copy(big_, copy));
  QVERIFY(openListed(w, copy));
  action(w, "EditFind")->trigger();
  QTest::keyClicks(w.findChild<QLineEdit *>("findField"), "file0000?");
  QCOMPARE(list(w)->rowCount(), 10);
  list(w)->selectAll();
  env.dialogs.answerConfirmDelete(false);
  QVERIFY(click(w, "bbDelete"));
  QCOMPARE(env.dialogs.deleteCounts.last(), (QPair<qint64, qint64>(10, 0)));
  QCOMPARE(list(w)->rowCount(), 10);
  env.dialogs.answerConfirmDelete(true);
  QVERIFY(click(w, "bbDelete"));
  QVERIFY(finishJob(w));
  QCOMPARE(list(w)->rowCount(), 0);
  QTRY_COMPARE(statusText(w), QStringLiteral("0 of 19990 entries"));
  QTest::keyClick(list(w), Qt::Key_Escape);  // Escape in the list ends the search too
  QCOMPARE(list(w)->rowCount(), kEntries - 10);
  QVERIFY(!w.findChild<QLineEdit *>("findField")->isVisible());
  QCOMPARE(env.dialogs.failures, QStringList());
}

void TestFindAndPreview::escapeStopsJobBeforeClearingFilter() {
  Env env;
  OrvoMain &w = env.start();
  QVERIFY(openListed(w, big_));
  action(w, "EditFind")->trigger();
  QLineEdit *field = w.findChild<QLineEdit *>("findField");
  QTest::keyClicks(field, "d1");
  // Shortcuts reach the active window only.
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  const int shown = list(w)->rowCount();
  QCOMPARE(shown, 10000);  // d1x/ for x = 0..9
  list(w)->selectAll();
  env.dialogs.answerChooseFolder(env.folders.makeFolder("out"));
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(w.session().job());
  QTest::keyClick(field, Qt::Key_Escape);  // the job's
  QVERIFY(finishJob(w));
  QVERIFY(w.session().lastResult().stopped);
  QVERIFY(field->isVisible());
  QCOMPARE(field->text(), QStringLiteral("d1"));
  QCOMPARE(list(w)->rowCount(), shown);
  QTest::keyClick(field, Qt::Key_Escape);  // now the field's
  QVERIFY(!field->isVisible());
  QCOMPARE(list(w)->rowCount(), kEntries);
}

// Convert to Zip packs the rows shown, and a drag out of the filtered list
// takes the row under the pointer.
void TestFindAndPreview::convertAndDragTakeRowsShown() {
  Env env;
  OrvoMain &w = env.start();
  const QString copy = env.folders.root() + "/Look.lzh";
  QVERIFY(QFile::copy(small_, copy));
  QVERIFY(openListed(w, copy));
  action(w, "EditFind")->trigger();
  QTest::keyClicks(w.findChild<QLineEdit *>("findField"), "notes/");
  QCOMPARE(list(w)->rowCount(), 2);
  QVERIFY(windowtest::trigger(w, "ToolsConverttoZip"));
  QVERIFY(finishJob(w, 60000));
  QProcess bsdtar;
  bsdtar.start("bsdtar", {"-tf", env.folders.root() + "/Look.zip"});
  QVERIFY(bsdtar.waitForFinished(30000) && bsdtar.exitCode() == 0);
  QStringList zipped = QString::fromUtf8(bsdtar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  zipped.removeAll("notes/");  // the folder the two files are in, when the ZIP names it
  zipped.sort();
  QCOMPARE(zipped, (QStringList{"notes/a-utf8.txt", "notes/b-sjis.txt"}));

  w.findChild<QLineEdit *>("findField")->selectAll();
  QTest::keyClicks(w.findChild<QLineEdit *>("findField"), "b-");
  QCOMPARE(list(w)->rowCount(), 1);
  windowtest::pressRow(w, 0);
  const std::unique_ptr<QMimeData> mime = w.dragOutData();
  QVERIFY(mime && mime->urls().size() == 1);
  QCOMPARE(QFileInfo(mime->urls().first().toLocalFile()).fileName(), QStringLiteral("b-sjis.txt"));
  QCOMPARE(windowtest::readFile(mime->urls().first().toLocalFile()), smallFiles_["notes/b-sjis.txt"]);
}

// Space opens the preview on the selected entry, the arrow keys in the list
// move it, Space and Escape close it; File > Preview opens it too.
void TestFindAndPreview::previewFollowsTheList() {
  Env env;
  OrvoMain &w = env.start();
  QVERIFY(openListed(w, small_));
  const QStringList desktopBefore = allBelow(env.folders.desktop());
  const QStringList tempBefore = allBelow(env.folders.temporary());
  QAction *preview = action(w, "FilePreview");
  QVERIFY(preview && !preview->isEnabled());  // nothing selected
  QCOMPARE(preview->shortcut(), QKeySequence(Qt::Key_Space));
  PreviewWindow *p = look(w).previewWindow();
  w.activateWindow();
  list(w)->setFocus();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QVERIFY(clickRow(w, "notes/a-utf8.txt"));
  QVERIFY(preview->isEnabled());

  QTest::keyClick(list(w), Qt::Key_Space);
  QVERIFY(p->isVisible());
  QVERIFY(previewShown(p));
  QCOMPARE(p->windowTitle(),
           QStringLiteral("notes/a-utf8.txt — %1 bytes, -lh0-").arg(smallFiles_["notes/a-utf8.txt"].size()));
  QCOMPARE(p->text(), QStringLiteral("Grüße, 日本語\nline two\n"));
  // The keyboard stays in the list: Down moves the row and the preview.
  QTest::keyClick(list(w), Qt::Key_Down);
  QCOMPARE(p->entryName(), QStringLiteral("notes/b-sjis.txt"));
  QVERIFY(previewShown(p));
  QCOMPARE(p->text(), QStringLiteral("日本語のテキスト\n"));
  QTest::keyClick(list(w), Qt::Key_Up);
  QCOMPARE(p->entryName(), QStringLiteral("notes/a-utf8.txt"));
  QTest::keyClick(list(w), Qt::Key_Space);
  QVERIFY(!p->isVisible());

  preview->trigger();
  QVERIFY(p->isVisible());
  QTest::keyClick(list(w), Qt::Key_Escape);
  QVERIFY(!p->isVisible());
  // Opened again, Space in the preview itself closes it.
  preview->trigger();
  QVERIFY(previewShown(p));
  QTest::keyClick(p->findChild<QWidget *>("previewText"), Qt::Key_Space);
  QVERIFY(!p->isVisible());

  // Space on a focused toolbar button presses the button, and no preview
  // opens.
  auto *open = w.findChild<QWidget *>("bbOpen");
  open->setFocus();
  env.dialogs.answerOpenArchive(QString());  // cancelled
  QTest::keyClick(open, Qt::Key_Space);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::OpenArchive), 1);
  QVERIFY(!p->isVisible());

  QCOMPARE(allBelow(env.folders.desktop()), desktopBefore);
  QCOMPARE(allBelow(env.folders.temporary()), tempBefore);
  QCOMPARE(env.dialogs.failures, QStringList());
}

// Typed into the search field, Down goes to the list with the first match
// selected, and Space there previews it.
void TestFindAndPreview::downFromFindThenSpacePreviewsFirstMatch() {
  Env env;
  OrvoMain &w = env.start();
  QVERIFY(openListed(w, small_));
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  action(w, "EditFind")->trigger();
  QLineEdit *field = w.findChild<QLineEdit *>("findField");
  QTest::keyClicks(field, "SJIS");
  QCOMPARE(list(w)->rowCount(), 1);
  QTest::keyClick(field, Qt::Key_Down);
  QVERIFY(list(w)->hasFocus());
  QCOMPARE(list(w)->selectedRowCount(), 1);
  QTest::keyClick(list(w), Qt::Key_Space);
  PreviewWindow *p = look(w).previewWindow();
  QVERIFY(p->isVisible());
  QCOMPARE(p->entryName(), QStringLiteral("notes/b-sjis.txt"));
  QVERIFY(previewShown(p));
  QCOMPARE(p->text(), QStringLiteral("日本語のテキスト\n"));
}

void TestFindAndPreview::previewShowsKinds_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<PreviewWindow::Page>("page");
  QTest::addColumn<QString>("shows");
  QTest::newRow("UTF-8 text") << "notes/a-utf8.txt" << PreviewWindow::Page::Text << "Text, UTF-8";
  QTest::newRow("Shift_JIS text") << "notes/b-sjis.txt" << PreviewWindow::Page::Text << "Text, Shift_JIS";
  QTest::newRow("PNG") << "pics/c.png" << PreviewWindow::Page::Image << "PNG image, 32 × 24 pixels";
  QTest::newRow("binary in hex") << "bin/d.bin" << PreviewWindow::Page::Hex << "Binary data, in hex";
  QTest::newRow("over the limit") << "huge.bin" << PreviewWindow::Page::Message
                                  << "huge.bin is too large to preview (over 50000000 bytes): use Extract.";
}

void TestFindAndPreview::previewShowsKinds() {
  QFETCH(QString, name);
  QFETCH(PreviewWindow::Page, page);
  QFETCH(QString, shows);
  Env env;
  OrvoMain &w = env.start();
  QVERIFY(openListed(w, small_));
  const QStringList desktopBefore = allBelow(env.folders.desktop());
  const QStringList tempBefore = allBelow(env.folders.temporary());
  const QStringList tmpdirBefore = allBelow(tmp_.path());  // the window's folders are in there too
  QVERIFY(clickRow(w, name));
  action(w, "FilePreview")->trigger();
  PreviewWindow *p = look(w).previewWindow();
  QVERIFY(p->isVisible());
  QVERIFY(previewShown(p));
  QCOMPARE(p->page(), page);
  QCOMPARE(page == PreviewWindow::Page::Message ? p->message() : p->statusLine(), shows);
  QVERIFY(!p->damaged());
  QCOMPARE(allBelow(env.folders.desktop()), desktopBefore);
  QCOMPARE(allBelow(env.folders.temporary()), tempBefore);
  QCOMPARE(allBelow(tmp_.path()), tmpdirBefore);
}

QTEST_MAIN(TestFindAndPreview)
#include "tst_findandpreview.moc"
