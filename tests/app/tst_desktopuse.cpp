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
#include "savedsettings.h"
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

using windowtest::action;
using windowtest::button;
using windowtest::click;
using windowtest::list;
using windowtest::menu;
using windowtest::rowNames;
using windowtest::statusText;
using windowtest::trigger;

// The archives File > Open Recent offers, by path, top to bottom.
QStringList recentPaths(const OrvoMain &w) {
  QStringList out;
  for (QAction *a : menu(w, "FileOpenRecent")->actions()) out << a->data().toString();
  return out;
}

// A settings file that lists `path` as the one recent archive, as an earlier
// run left it.
bool writeRecentSettings(const QString &preferences, const QString &path) {
  QDir().mkpath(preferences);
  QFile f(preferences + QStringLiteral("/org.orvo.Orvo.plist"));
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n\t<key>recent0</key>\n\t<string>" +
      recentlist::entryFor(path).toHtmlEscaped().toUtf8() + "</string>\n</dict>\n</plist>\n");
  return f.error() == QFile::NoError;
}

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
  QAction *quit = action(w, "FileQuit");
  QVERIFY(menu(w, "FileMenu")->actions().contains(quit));
  QCOMPARE(quit->menuRole(), QAction::QuitRole);
  QVERIFY(quit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
  QVERIFY(trigger(w, "Compressionlh5"));
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(list(w), Qt::Key_Q, Qt::ControlModifier);
  QVERIFY(!w.isVisible());
  // Closed the ordinary way: the settings file holds the new method.
  env.window.reset();
  QVERIFY(windowtest::savedSettings(env.folders.preferences()).comp == CompressionMethod::lh5);
  OrvoMain &again = env.start();
  QVERIFY(action(again, "Compressionlh5")->isChecked());
}

void TestDesktopUse::windowMenuHoldsMinimizeAndZoomOnly() {
  Env env;
  OrvoMain &w = env.start();
  QStringList captions;
  const QList<QAction *> items = menu(w, "WindowMenu")->actions();
  for (QAction *a : items) captions << a->text();
  QCOMPARE(captions, (QStringList{QStringLiteral("Mi&nimize"), QStringLiteral("&Zoom")}));
  QAction *minimize = items.at(0);
  QAction *zoom = items.at(1);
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
  for (QToolButton *b :
       {button(w, "bbOpen"), button(w, "bbNew"), button(w, "bbAdd"), button(w, "bbDelete"), button(w, "bbExtract")}) {
    QCOMPARE(b->accessibleName(), b->toolTip());
    QVERIFY2(b->accessibleDescription().size() > 20, qPrintable(b->objectName()));
    QVERIFY(b->focusPolicy() & Qt::TabFocus);
    descriptions.insert(b->accessibleDescription());
  }
  QCOMPARE(descriptions.size(), 5);
  QVERIFY(!list(w)->accessibleName().isEmpty());
}

void TestDesktopUse::theListHasTheFocusAndTabGoesOnToTheToolbar() {
  ORVO_REQUIRE_LHA64();
  Env env;
  OrvoMain &w = env.start();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list(w)));
  // With an archive open, so that every button takes part.
  const QString archive =
      makeMethodArchive(env.folders.makeFolder(QStringLiteral("tab")), QStringLiteral("tab.lzh"), 5);
  QVERIFY(!archive.isEmpty());
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list(w)));
  // A row selected, so that Extract and Delete take part too; Tab follows
  // the toolbar from the left.
  windowtest::selectRows(w, {0});
  const QList<QWidget *> order{button(w, "bbNew"), button(w, "bbOpen"), button(w, "bbAdd"), button(w, "bbExtract"),
                               button(w, "bbDelete")};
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
  ArchiveView *v = list(w);
  QCOMPARE(v->rowCount(), 3);
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(v));
  // A press on the first row, then its selection and the current row let go:
  // that stale press must not decide what Return opens.
  windowtest::pressRow(w, 0);
  v->selectionModel()->clear();

  QTest::keyClick(v, Qt::Key_Down);
  QCOMPARE(selectedRows(v), QList<int>{0});
  QTest::keyClick(v, Qt::Key_Down, Qt::ShiftModifier);
  QCOMPARE(selectedRows(v), (QList<int>{0, 1}));
  QTest::keyClick(v, Qt::Key_Down);
  QCOMPARE(selectedRows(v), QList<int>{2});
  const QString leaf = v->cellTextAt(2, 0);

  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  QTest::keyClick(v, Qt::Key_Return);
  const QString onDesk = env.folders.desktop() + QLatin1Char('/') + leaf;
  QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(onDesk)});
  QVERIFY(QFile::exists(onDesk));
  // Enter on the keypad does the same.
  QFile::remove(onDesk);
  QTest::keyClick(v, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(catcher.opened.size(), 2);
  QVERIFY(QFile::exists(onDesk));
  // Nothing selected: Return opens nothing.
  v->selectionModel()->clearSelection();
  QTest::keyClick(v, Qt::Key_Return);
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
  ArchiveView *v = list(w);
  const int row = static_cast<int>(rowNames(w).indexOf(QStringLiteral("gone.txt")));
  QVERIFY(row >= 0);
  windowtest::selectRows(w, {row});

  env.dialogs.answerConfirmDelete(false);  // "Cancel"
  QTest::keyClick(v, Qt::Key_Delete);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::ConfirmDelete), 1);
  QCOMPARE(v->rowCount(), 2);

  env.dialogs.answerConfirmDelete(true);  // "Delete"
  QTest::keyClick(v, Qt::Key_Delete);
  QTRY_COMPARE_WITH_TIMEOUT(rowNames(w), QStringList{QStringLiteral("keep.txt")}, 30000);
  QVERIFY(windowtest::finishJob(w, 30000));

  // While the button is held back (a job runs: an extraction waits at its
  // overwrite question) the key asks nothing.
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  QVERIFY(writeFile(out + QStringLiteral("/keep.txt"), "mine"));
  bool heldBack = false;
  env.dialogs.whileOpen = [&](FakeDialogs::Kind k) {
    if (k != FakeDialogs::Kind::AskOverwrite) return;
    heldBack = !button(w, "bbDelete")->isEnabled();
    QTest::keyClick(v, Qt::Key_Delete);
  };
  windowtest::selectRows(w, {0});
  env.dialogs.answerChooseFolder(out);
  env.dialogs.answerOverwrite(OverwriteAnswer::Skip);
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(windowtest::finishJob(w));
  QVERIFY(heldBack);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::AskOverwrite), 1);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::ConfirmDelete), 2);
  QCOMPARE(rowNames(w), QStringList{QStringLiteral("keep.txt")});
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
  // Each archive's method differs from the one before, so its rows show
  // that it was listed itself.
  for (const Case &c : {Case{7, "ARCHIVE.LZH"}, Case{6, "download"}, Case{7, "backup.bin"}}) {
    const QString name = QString::fromLatin1(c.name);
    const QString path = makeMethodArchive(folder, name, c.method);
    QVERIFY2(!path.isEmpty(), c.name);
    const QString method = QStringLiteral("-lh%1-").arg(c.method);
    w.documentOpened(path);
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(rowNames(w), QStringList{QStringLiteral("numbers.txt")});
    QCOMPARE(list(w)->cellTextAt(0, 4), method);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - ") + name);
    QCOMPARE(recentPaths(w).value(0), path);
    // And through the open dialog.
    env.dialogs.answerOpenArchive(path);
    QVERIFY(trigger(w, "FileOpen"));
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(w.session().archive(), path);
    QCOMPARE(list(w)->cellTextAt(0, 4), method);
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
  const QString status = statusText(w);
  const QStringList rows = rowNames(w);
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
    QCOMPARE(w.session().archive(), good);
    QCOMPARE(rowNames(w), rows);
    QCOMPARE(statusText(w), status);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - good.lzh"));
    QCOMPARE(recentPaths(w), QStringList{good});
    QCOMPARE(readFile(bad).isEmpty(), false);  // left alone
    QVERIFY2(
        env.dialogs.reports.last().startsWith(QFileInfo(bad).fileName() + QStringLiteral(" is not an LHA archive | ")),
        qPrintable(env.dialogs.reports.last()));
  }
  // Picked in the open dialog: said in words, and the archive stays open.
  env.dialogs.answerOpenArchive(text);
  QVERIFY(trigger(w, "FileOpen"));
  QVERIFY(windowtest::waitListed(w));
  QCOMPARE(w.session().archive(), good);
  QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - good.lzh"));
  QCOMPARE(recentPaths(w), QStringList{good});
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
  // Open Recent: the archive was recent when the window last closed, and it
  // is listed at start-up whatever became of it since. A missing one is
  // there until it has been offered (its menu is made again when an archive
  // opens, and then offers only files that exist).
  if (way == Way::OpenRecent) {
    QVERIFY(writeRecentSettings(env.folders.preferences(), path));
    if (target == Target::Missing) QVERIFY(writeFile(path, "there a moment ago"));
  }
  OrvoMain &w = env.start();
  if (previous) {
    w.documentOpened(good);
    QVERIFY(windowtest::waitListed(w));
  }
  if (way == Way::OpenRecent && target == Target::Missing) QVERIFY(QFile::remove(path));
  const QString title = w.windowTitle();
  const QString status = statusText(w);
  const QStringList rows = rowNames(w);
  QCOMPARE(rows.size(), previous ? 1 : 0);
  QStringList recents = recentPaths(w);

  switch (way) {
    case Way::OpenDialog:
      env.dialogs.answerOpenArchive(path);
      QVERIFY(trigger(w, "FileOpen"));
      QVERIFY(windowtest::waitListed(w));
      break;
    case Way::HandedOver: w.documentOpened(path); break;
    case Way::OpenRecent: {
      QAction *item = nullptr;
      for (QAction *a : menu(w, "FileOpenRecent")->actions())
        if (a->data().toString() == path) item = a;
      QVERIFY(item);
      item->trigger();
      break;
    }
    case Way::OpenCancelled:
      env.dialogs.answerOpenArchive(QString());
      QVERIFY(trigger(w, "FileOpen"));
      QVERIFY(windowtest::waitListed(w));
      break;
    case Way::NewCancelled:
      env.dialogs.answerSaveArchive(QString());
      QVERIFY(click(w, "bbNew"));
      break;
    case Way::NewPickerCancelled:
      env.dialogs.answerSaveArchive(folder + QStringLiteral("/Phantom.lzh"));
      env.dialogs.answerOpenFiles({});
      QVERIFY(click(w, "bbNew"));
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
  if (target == Target::Missing && way == Way::OpenRecent) recents.removeAll(path);
  QCOMPARE(recentPaths(w), recents);
  for (const QString &p : recentPaths(w))
    QVERIFY(p != folder + QStringLiteral("/Phantom.lzh") && (target != Target::Missing || p != path));
  QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Phantom.lzh")));

  // What was open stays open: title, rows, totals.
  QCOMPARE(w.windowTitle(), title);
  QCOMPARE(rowNames(w), rows);
  QCOMPARE(statusText(w), status);
  QVERIFY(windowtest::finishJob(w));
  QVERIFY(button(w, "bbOpen")->isEnabled() && button(w, "bbNew")->isEnabled());
  if (previous) {
    QCOMPARE(w.session().archive(), good);
    // ... and its commands work (Extract and Delete on a selected row).
    windowtest::selectRows(w, {0});
    for (const char *b : {"bbAdd", "bbDelete", "bbExtract"}) QVERIFY2(button(w, b)->isEnabled(), b);
    const QString out = env.folders.makeFolder(QStringLiteral("out"));
    env.dialogs.answerChooseFolder(out);
    QVERIFY(click(w, "bbExtract"));
    QVERIFY(windowtest::finishJob(w));
    QVERIFY(readFile(out + QStringLiteral("/numbers.txt")).startsWith("0\n1\n2\n"));
  } else {
    // Plainly nothing: no title, no rows, no archive commands.
    QVERIFY(!w.session().isOpen());
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo"));
    for (const char *b : {"bbAdd", "bbDelete", "bbExtract"}) QVERIFY2(!button(w, b)->isEnabled(), b);
    for (const char *a : {"ArchiveAdd", "ArchiveExtract", "ArchiveDelete", "ArchiveTest"})
      QVERIFY2(!action(w, a)->isEnabled(), a);
    // A drop says what to do.
    windowtest::dropFiles(w, {good});
    QVERIFY2(statusText(w).startsWith(QStringLiteral("No archive is open: open an archive")),
             qPrintable(statusText(w)));
  }
  QCOMPARE(env.dialogs.failures, QStringList());
}

void TestDesktopUse::longNamesKeepTheirExtension() {
  Env env;
  OrvoMain &w = env.start();
  QCOMPARE(list(w)->textElideMode(), Qt::ElideMiddle);
}

QTEST_MAIN(TestDesktopUse)
#include "tst_desktopuse.moc"
