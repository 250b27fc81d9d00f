// What a Linux desktop user expects of the window beyond its own commands:
// Quit and the Window menu, the keyboard (Return opens, Delete
// deletes, focus and Tab order), accessible toolbar buttons, and archives
// recognised by their content rather than their name. Offscreen, with
// scripted dialogs and the real lha64.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <memory>

#include <sys/stat.h>

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "app/recentlist.h"
#include "archivefixture.h"
#include "fakedialogs.h"
#include "lha64path.h"
#include "listing/archivelistmodel.h"
#include "listing/lhafiletype.h"
#include "platform/qttoolrunner.h"
#include "tempfolderlocations.h"
#include "urlcatcher.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

struct Env : WindowEnv<QtToolRunner> {
  OrvoMain &start() {
    WindowEnv::start();
    QApplication::setActiveWindow(window.get());
    return *window;
  }
};

using windowtest::rowNames;

QList<int> selectedRows(ArchiveView *v) {
  QList<int> rows;
  for (int r = 0; r < v->rowCount(); ++r)
    if (v->rowSelectedAt(r)) rows << r;
  return rows;
}

bool writeFile(const QString &path, const QByteArray &data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An archive of `method` (5, 6 or 7) holding numbers.txt, written by lha64.
QString makeMethodArchive(const QString &folder, const QString &name, int method) {
  const QString src = folder + QStringLiteral("/src") + QString::number(method);
  QDir().mkpath(src);
  QByteArray numbers;
  for (int i = 0; i < 3000; ++i) numbers += QByteArray::number(i) + '\n';
  if (!writeFile(src + QStringLiteral("/numbers.txt"), numbers)) return {};
  QProcess p;
  p.setWorkingDirectory(src);
  p.start(orvo_test::lha64Path(), {QStringLiteral("-a"), QStringLiteral("-o%1").arg(method),
                                   folder + QLatin1Char('/') + name, QStringLiteral("numbers.txt")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return folder + QLatin1Char('/') + name;
}

}  // namespace

class TestDesktopUse : public QObject {
  Q_OBJECT
private slots:
  void quitClosesTheWindowAndKeepsTheSettings();
  void windowMenuHoldsMinimizeAndZoomOnly();
  void toolbarButtonsAreAccessible();
  void theListHasTheFocusAndTabGoesOnToTheToolbar();
  void arrowsAndShiftSelectAndReturnOpens();
  void deleteKeyAsksLikeTheButton();
  void contentDecidesWhatIsAnArchive_data();
  void contentDecidesWhatIsAnArchive();
  void archivesOpenWhateverTheirName();
  void aFileThatIsNoArchiveChangesNothing();
  void failedOpensLeaveAWorkingWindow_data();
  void failedOpensLeaveAWorkingWindow();
  void longNamesKeepTheirExtension();
};

void TestDesktopUse::quitClosesTheWindowAndKeepsTheSettings() {
  Env env;
  OrvoMain &w = env.start();
  auto *quit = w.findChild<QAction *>(QStringLiteral("FileQuit"));
  QVERIFY(quit);
  QVERIFY(w.FileMenu->actions().contains(quit));
  QCOMPARE(quit->menuRole(), QAction::QuitRole);
  QVERIFY(quit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
  w.Compressionlh5->trigger();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(w.lbViewer, Qt::Key_Q, Qt::ControlModifier);
  QVERIFY(!w.isVisible());
  // Closed the ordinary way: the settings file holds the new method.
  env.window.reset();
  OrvoMain &again = env.start();
  QVERIFY(again.comp == CompressionMethod::lh5);
}

void TestDesktopUse::windowMenuHoldsMinimizeAndZoomOnly() {
  Env env;
  OrvoMain &w = env.start();
  QStringList captions;
  for (QAction *a : w.WindowMenu->actions()) captions << a->text();
  QCOMPARE(captions, (QStringList{QStringLiteral("Mi&nimize"), QStringLiteral("&Zoom")}));
  QAction *minimize = w.WindowMenu->actions().at(0);
  QAction *zoom = w.WindowMenu->actions().at(1);
  QCOMPARE(minimize->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
  zoom->trigger();
  QVERIFY(w.windowState() & Qt::WindowMaximized);
  zoom->trigger();
  QVERIFY(!(w.windowState() & Qt::WindowMaximized));
  minimize->trigger();
  QVERIFY(w.windowState() & Qt::WindowMinimized);
}

void TestDesktopUse::toolbarButtonsAreAccessible() {
  Env env;
  OrvoMain &w = env.start();
  QSet<QString> descriptions;
  for (QToolButton *b : {w.bbOpen, w.bbNew, w.bbAdd, w.bbDelete, w.bbExtract}) {
    QCOMPARE(b->accessibleName(), b->toolTip());
    QVERIFY2(b->accessibleDescription().size() > 20, qPrintable(b->objectName()));
    QVERIFY(b->focusPolicy() & Qt::TabFocus);
    descriptions.insert(b->accessibleDescription());
  }
  QCOMPARE(descriptions.size(), 5);
  QVERIFY(!w.lbViewer->accessibleName().isEmpty());
}

void TestDesktopUse::theListHasTheFocusAndTabGoesOnToTheToolbar() {
  ORVO_REQUIRE_LHA64();
  Env env;
  OrvoMain &w = env.start();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.lbViewer));
  // With an archive open, so that every button takes part.
  const QString archive =
      makeMethodArchive(env.folders.makeFolder(QStringLiteral("tab")), QStringLiteral("tab.lzh"), 5);
  QVERIFY(!archive.isEmpty());
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.lbViewer));
  // A row selected, so that Extract and Delete take part too; Tab follows
  // the toolbar from the left.
  w.lbViewer->setSelectedRow(0);
  const QList<QWidget *> order{w.bbNew, w.bbOpen, w.bbAdd, w.bbExtract, w.bbDelete};
  for (QWidget *next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
  // Keys that no control handles still stop at the window.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
  press.ignore();
  QCoreApplication::sendEvent(&w, &press);
  QVERIFY(press.isAccepted());
}

void TestDesktopUse::arrowsAndShiftSelectAndReturnOpens() {
  ORVO_REQUIRE_LHA64();
  Env env;
  OrvoMain &w = env.start();
  const QString archive = fixture::makeArchive(
      env.folders.makeFolder(QStringLiteral("a")), QStringLiteral("k.lzh"),
      {{QStringLiteral("one.txt"), "1\n"}, {QStringLiteral("two.txt"), "2\n"}, {QStringLiteral("three.txt"), "3\n"}});
  QVERIFY(!archive.isEmpty());
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  QCOMPARE(w.lbViewer->rowCount(), 3);
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.lbViewer));

  QTest::keyClick(w.lbViewer, Qt::Key_Down);
  QCOMPARE(selectedRows(w.lbViewer), QList<int>{0});
  QTest::keyClick(w.lbViewer, Qt::Key_Down, Qt::ShiftModifier);
  QCOMPARE(selectedRows(w.lbViewer), (QList<int>{0, 1}));
  QTest::keyClick(w.lbViewer, Qt::Key_Down);
  QCOMPARE(selectedRows(w.lbViewer), QList<int>{2});
  const QString leaf = w.lbViewer->cellTextAt(2, 0);

  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  w.rrow = 0;  // a stale press elsewhere must not decide
  QTest::keyClick(w.lbViewer, Qt::Key_Return);
  const QString onDesk = env.folders.desktop() + QLatin1Char('/') + leaf;
  QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(onDesk)});
  QVERIFY(QFile::exists(onDesk));
  // Enter on the keypad does the same.
  QFile::remove(onDesk);
  QTest::keyClick(w.lbViewer, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(catcher.opened.size(), 2);
  QVERIFY(QFile::exists(onDesk));
  // Nothing selected: Return opens nothing.
  w.lbViewer->selectionModel()->clearSelection();
  QTest::keyClick(w.lbViewer, Qt::Key_Return);
  QCOMPARE(catcher.opened.size(), 2);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestDesktopUse::deleteKeyAsksLikeTheButton() {
  ORVO_REQUIRE_LHA64();
  Env env;
  OrvoMain &w = env.start();
  const QString archive = fixture::makeArchive(env.folders.makeFolder(QStringLiteral("d")), QStringLiteral("d.lzh"),
                                               {{QStringLiteral("keep.txt"), "k"}, {QStringLiteral("gone.txt"), "g"}});
  QVERIFY(!archive.isEmpty());
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  const int row = static_cast<int>(rowNames(w.lbViewer).indexOf(QStringLiteral("gone.txt")));
  QVERIFY(row >= 0);
  w.lbViewer->setSelectedRow(row);

  env.dialogs.answerConfirmDelete(false);  // "Cancel"
  QTest::keyClick(w.lbViewer, Qt::Key_Delete);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::ConfirmDelete), 1);
  QCOMPARE(w.lbViewer->rowCount(), 2);

  env.dialogs.answerConfirmDelete(true);  // "Delete"
  QTest::keyClick(w.lbViewer, Qt::Key_Delete);
  QTRY_COMPARE_WITH_TIMEOUT(rowNames(w.lbViewer), QStringList{QStringLiteral("keep.txt")}, 30000);
  QTRY_VERIFY_WITH_TIMEOUT(!w.jobActive(), 30000);

  // While the button is held back (a job runs) the key asks nothing.
  w.lbViewer->setSelectedRow(0);
  w.bbDelete->setEnabled(false);
  QTest::keyClick(w.lbViewer, Qt::Key_Delete);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::ConfirmDelete), 2);
  QCOMPARE(env.dialogs.failures, QStringList());
}

void TestDesktopUse::contentDecidesWhatIsAnArchive_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("archive");
  QByteArray header("\x20\x00-lh7-", 7);
  header += QByteArray(14, '\0');
  QByteArray stub("MZ");
  stub += QByteArray(70000, 'x');
  QByteArray junkAfterZero(1, '\0');
  junkAfterZero += QByteArray("this is not an archive at all, just text");
  QTest::newRow("member header") << header << true;
  QTest::newRow("lh5 tag, short file") << QByteArray("\x20\x00-lh5-", 7) << true;
  // The tool lists members of methods it cannot unpack: still an archive.
  QTest::newRow("pm2 tag") << QByteArray("\x20\x00-pm2-", 7) << true;
  QTest::newRow("self-extractor, ah0 member") << stub + QByteArray("\x20\x00-ah0-", 7) + QByteArray(14, '\0') << true;
  QTest::newRow("upper-case tag") << QByteArray("\x20\x00-LH5-", 7) << false;
  QTest::newRow("emptied archive") << QByteArray(1, '\0') << true;
  QTest::newRow("self-extractor") << stub + header << true;
  QTest::newRow("tag without a level byte") << stub + QByteArray("-lh7-") << false;
  QTest::newRow("empty file") << QByteArray() << false;
  QTest::newRow("text") << QByteArray("hello world\n") << false;
  QTest::newRow("zero then text") << junkAfterZero << false;
  QTest::newRow("zip") << QByteArray("PK\x03\x04-lh5-", 9) << false;
}

void TestDesktopUse::contentDecidesWhatIsAnArchive() {
  QFETCH(QByteArray, content);
  QFETCH(bool, archive);
  QTemporaryDir tmp;
  const QString path = tmp.filePath(QStringLiteral("file.lzh"));
  QVERIFY(writeFile(path, content));
  QCOMPARE(lhafile::isLhaArchive(path), archive);
  QVERIFY(!lhafile::isLhaArchive(tmp.path()));
  QVERIFY(!lhafile::isLhaArchive(tmp.filePath(QStringLiteral("missing"))));
}

void TestDesktopUse::archivesOpenWhateverTheirName() {
  ORVO_REQUIRE_LHA64();
  Env env;
  OrvoMain &w = env.start();
  const QString folder = env.folders.makeFolder(QStringLiteral("names"));
  struct Case {
    int method;
    const char *name;
  };
  for (const Case &c : {Case{6, "download"}, Case{7, "ARCHIVE.LZH"}, Case{7, "backup.bin"}}) {
    const QString name = QString::fromLatin1(c.name);
    const QString path = makeMethodArchive(folder, name, c.method);
    QVERIFY2(!path.isEmpty(), c.name);
    w.listModel->clear();
    w.documentOpened(path);
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(rowNames(w.lbViewer), QStringList{QStringLiteral("numbers.txt")});
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - ") + name);
    QVERIFY(w.recents.value(0).endsWith(QLatin1Char('^') + path));
    // And through the open dialog.
    env.dialogs.answerOpenArchive(path);
    w.FileOpen->trigger();
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(w.archive, path);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - ") + name);
  }
  QCOMPARE(env.dialogs.failures, QStringList());
}

void TestDesktopUse::aFileThatIsNoArchiveChangesNothing() {
  ORVO_REQUIRE_LHA64();
  Env env;
  OrvoMain &w = env.start();
  const QString folder = env.folders.makeFolder(QStringLiteral("bad"));
  const QString good = makeMethodArchive(folder, QStringLiteral("good.lzh"), 7);
  QVERIFY(!good.isEmpty());
  w.documentOpened(good);
  QVERIFY(windowtest::waitListed(w));
  const QString status = w.lbStatus->text();
  const QStringList rows = rowNames(w.lbViewer);
  QCOMPARE(rows.size(), 1);

  QByteArray zeroThenText(1, '\0');
  zeroThenText += "looks empty to a lenient reader";
  const QString text = folder + QStringLiteral("/notes.lzh");
  const QString zero = folder + QStringLiteral("/zero.lha");
  QVERIFY(writeFile(text, "just some notes\n"));
  QVERIFY(writeFile(zero, zeroThenText));
  for (const QString &bad : {text, zero}) {
    w.documentOpened(bad);
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(w.archive, good);
    QCOMPARE(rowNames(w.lbViewer), rows);
    QCOMPARE(w.lbStatus->text(), status);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - good.lzh"));
    QCOMPARE(w.recents.size(), 1);
    QCOMPARE(readFile(bad).isEmpty(), false);  // left alone
    QVERIFY2(
        env.dialogs.reports.last().startsWith(QFileInfo(bad).fileName() + QStringLiteral(" is not an LHA archive | ")),
        qPrintable(env.dialogs.reports.last()));
  }
  // Picked in the open dialog: said in words, and the archive stays open.
  env.dialogs.answerOpenArchive(text);
  w.FileOpen->trigger();
  QVERIFY(windowtest::waitListed(w));
  QCOMPARE(w.archive, good);
  QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - good.lzh"));
  QCOMPARE(w.recents.size(), 1);
  QCOMPARE(readFile(text), QByteArray("just some notes\n"));
  QCOMPARE(env.dialogs.reports.size(), 3);
  QVERIFY(env.dialogs.reports.last().startsWith(QStringLiteral("notes.lzh is not an LHA archive | ")));
  QCOMPARE(env.dialogs.failures, QStringList());
}

// How a user can fail to open something: a file that is no archive or is
// gone, reached through each way in, and the dialogs of Open and New
// cancelled. Either the archive open before stays open and working, or,
// when none was, the window plainly shows that nothing is open.
enum class Way { OpenDialog, HandedOver, OpenRecent, OpenCancelled, NewCancelled, NewPickerCancelled };
enum class Target { Text, Zero, Missing, Folder, Fifo, None };
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Target)

void TestDesktopUse::failedOpensLeaveAWorkingWindow_data() {
  QTest::addColumn<bool>("previous");  // an archive is open before
  QTest::addColumn<Way>("way");
  QTest::addColumn<Target>("target");
  QTest::addColumn<QString>("report");  // heading of the report; empty: none
  const QString notText = QStringLiteral("notes.lzh is not an LHA archive");
  // A missing file is not called "not an LHA archive": only where it was
  // looked for is said (%1: the path).
  const QString notGone = QStringLiteral("There is no file at %1.");
  for (bool previous : {true, false}) {
    const char *p = previous ? "archive open, " : "nothing open, ";
    auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s%s", p, name); };
    row("open dialog, text file") << previous << Way::OpenDialog << Target::Text << notText;
    row("open dialog, a folder") << previous << Way::OpenDialog << Target::Folder
                                 << QStringLiteral("notes.lzh is not an LHA archive");
    row("handed over, text file") << previous << Way::HandedOver << Target::Text << notText;
    row("handed over, NUL and text") << previous << Way::HandedOver << Target::Zero
                                     << QStringLiteral("zero.lha is not an LHA archive");
    row("handed over, missing file") << previous << Way::HandedOver << Target::Missing << notGone;
    row("open recent, missing file") << previous << Way::OpenRecent << Target::Missing << notGone;
    row("open recent, now a text file") << previous << Way::OpenRecent << Target::Text << notText;
    // A named pipe would block an ordinary open until a writer came: it is
    // refused at once, whichever way it comes in.
    const QString notFile = QStringLiteral("pipe.lzh is not a regular file");
    row("open dialog, a named pipe") << previous << Way::OpenDialog << Target::Fifo << notFile;
    row("handed over, a named pipe") << previous << Way::HandedOver << Target::Fifo << notFile;
    row("open recent, now a named pipe") << previous << Way::OpenRecent << Target::Fifo << notFile;
    row("open dialog cancelled") << previous << Way::OpenCancelled << Target::None << QString();
    row("new, name dialog cancelled") << previous << Way::NewCancelled << Target::None << QString();
    row("new, file picker cancelled") << previous << Way::NewPickerCancelled << Target::None << QString();
  }
}

void TestDesktopUse::failedOpensLeaveAWorkingWindow() {
  ORVO_REQUIRE_LHA64();
  QFETCH(bool, previous);
  QFETCH(Way, way);
  QFETCH(Target, target);
  QFETCH(QString, report);
  Env env;
  OrvoMain &w = env.start();
  const QString folder = env.folders.makeFolder(QStringLiteral("f"));
  const QString good = makeMethodArchive(folder, QStringLiteral("good.lzh"), 5);
  QVERIFY(!good.isEmpty());
  QString path;
  switch (target) {
    case Target::Text:
      path = folder + QStringLiteral("/notes.lzh");
      QVERIFY(writeFile(path, "just some notes\n"));
      break;
    case Target::Zero:
      path = folder + QStringLiteral("/zero.lha");
      QVERIFY(writeFile(path, QByteArray(1, '\0') + "then text"));
      break;
    case Target::Missing: path = folder + QStringLiteral("/gone.lzh"); break;
    case Target::Folder:
      path = folder + QStringLiteral("/notes.lzh");
      QVERIFY(QDir().mkpath(path));
      break;
    case Target::Fifo:
      path = folder + QStringLiteral("/pipe.lzh");
      QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
      break;
    case Target::None: break;
  }
  if (previous) {
    w.documentOpened(good);
    QVERIFY(windowtest::waitListed(w));
  }
  if (way == Way::OpenRecent)  // listed at start-up, whatever became of it since
    w.loadRecentEntries({recentlist::entryFor(path)});
  const QString title = w.windowTitle();
  const QString status = w.lbStatus->text();
  const QStringList rows = rowNames(w.lbViewer);
  QCOMPARE(rows.size(), previous ? 1 : 0);
  QStringList recents = w.recents;

  switch (way) {
    case Way::OpenDialog:
      env.dialogs.answerOpenArchive(path);
      w.FileOpen->trigger();
      QVERIFY(windowtest::waitListed(w));
      break;
    case Way::HandedOver: w.documentOpened(path); break;
    case Way::OpenRecent: {
      QAction *item = nullptr;
      for (QAction *a : w.FileOpenRecent->actions())
        if (a->data().toString() == path) item = a;
      QVERIFY(item);
      item->trigger();
      break;
    }
    case Way::OpenCancelled:
      env.dialogs.answerOpenArchive(QString());
      w.FileOpen->trigger();
      QVERIFY(windowtest::waitListed(w));
      break;
    case Way::NewCancelled:
      env.dialogs.answerSaveArchive(QString());
      w.bbNew_Pressed();
      break;
    case Way::NewPickerCancelled:
      env.dialogs.answerSaveArchive(folder + QStringLiteral("/Phantom.lzh"));
      env.dialogs.answerOpenFiles({});
      w.bbNew_Pressed();
      break;
  }
  QCOMPARE(env.dialogs.failures, QStringList());
  QCOMPARE(env.dialogs.pending(), 0);
  if (report.isEmpty()) {
    QCOMPARE(env.dialogs.reports, QStringList());
  } else {
    QCOMPARE(env.dialogs.reports.size(), 1);
    if (report.contains(QStringLiteral("%1"))) report = report.arg(path);
    QVERIFY2(env.dialogs.reports.first().startsWith(report + QStringLiteral(" | ")),
             qPrintable(env.dialogs.reports.first()));
  }
  // A missing recent archive leaves the list and the menu; nothing else
  // changes the recent list (no phantom entry).
  if (target == Target::Missing && way == Way::OpenRecent) recents.removeAll(recentlist::entryFor(path));
  QCOMPARE(w.recents, recents);
  for (QAction *a : w.FileOpenRecent->actions())
    QVERIFY(a->data().toString() != folder + QStringLiteral("/Phantom.lzh") &&
            (target != Target::Missing || a->data().toString() != path));
  QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Phantom.lzh")));

  // What was open stays open: title, rows, totals.
  QCOMPARE(w.windowTitle(), title);
  QCOMPARE(rowNames(w.lbViewer), rows);
  QCOMPARE(w.lbStatus->text(), status);
  w.tmUIupdate_Action();
  QVERIFY(w.bbOpen->isEnabled() && w.bbNew->isEnabled());
  if (previous) {
    QCOMPARE(w.archive, good);
    // ... and its commands work (Extract and Delete on a selected row).
    w.lbViewer->setSelectedRow(0);
    for (QAbstractButton *b : {w.bbAdd, w.bbDelete, w.bbExtract}) QVERIFY(b->isEnabled());
    const QString out = env.folders.makeFolder(QStringLiteral("out"));
    env.dialogs.answerChooseFolder(out);
    w.bbExtract_Pressed();
    QVERIFY(windowtest::finishJob(w));
    QVERIFY(readFile(out + QStringLiteral("/numbers.txt")).startsWith("0\n1\n2\n"));
  } else {
    // Plainly nothing: no title, no rows, no archive commands.
    QVERIFY(w.archive.isEmpty());
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo"));
    for (QAbstractButton *b : {w.bbAdd, w.bbDelete, w.bbExtract}) QVERIFY(!b->isEnabled());
    for (QAction *a : {w.ArchiveAdd, w.ArchiveExtract, w.ArchiveDelete, w.ArchiveTest}) QVERIFY(!a->isEnabled());
    // A drop says what to do.
    windowtest::dropFiles(w, {good});
    QVERIFY2(w.lbStatus->text().startsWith(QStringLiteral("No archive is open: open an archive")),
             qPrintable(w.lbStatus->text()));
  }
  QCOMPARE(env.dialogs.failures, QStringList());
}

void TestDesktopUse::longNamesKeepTheirExtension() {
  Env env;
  OrvoMain &w = env.start();
  QCOMPARE(w.lbViewer->textElideMode(), Qt::ElideMiddle);
}

QTEST_MAIN(TestDesktopUse)
#include "tst_desktopuse.moc"
