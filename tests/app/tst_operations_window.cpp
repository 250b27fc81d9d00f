// The window's archive operations end to end: offscreen, dialogs answered by
// script, special folders in a temporary folder, the real lha64 through the
// real tool runner, and lhasa as an independent reader of what was written.
#include "app/archiveview.h"
#include "app/busyindicator.h"
#include "app/orvomain.h"
#include "fakedialogs.h"
#include "faketools.h"
#include "lha64path.h"
#include "platform/qttoolrunner.h"
#include "realtoolwindow.h"
#include "tempfolderlocations.h"
#include "urlcatcher.h"
#include "windowdriving.h"
#include "windowenv.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <csignal>
#include <functional>
#include <memory>
#include <utility>

namespace {

using windowtest::action;
using windowtest::button;
using windowtest::click;
using windowtest::doubleClickRow;
using windowtest::dropFiles;
using windowtest::finishJob;
using windowtest::list;
using windowtest::pressRow;
using windowtest::readFile;
using windowtest::rowNames;
using windowtest::selectRows;
using windowtest::statusText;
using windowtest::trigger;
using windowtest::writeFile;
using Env = windowtest::RealToolEnv;

// Names that a careless shell command would read as syntax. The
// "$(touch PWNED)" forms would leave a file named PWNED behind.
const QStringList kAwkward = {
    QStringLiteral("plain.txt"),           QStringLiteral("with blanks  inside.txt"), QStringLiteral("q\"uote.txt"),
    QStringLiteral("$(touch PWNED1).txt"), QStringLiteral("`touch PWNED2`.txt"),      QStringLiteral("it's $HOME.txt"),
};

QByteArray contentFor(const QString &name, int i) {
  QByteArray b = name.toUtf8() + '\n';
  for (int k = 0; k < 200 + 37 * i; ++k) b += QByteArray::number(k * (i + 3)) + ' ';
  return b;
}

// Extracts the whole archive with lhasa into `folder`.
bool lhasaExtract(const QString &archive, const QString &folder) {
  QDir().mkpath(folder);
  QProcess p;
  p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("lhasa"), {QStringLiteral("xq"), archive});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every file below `folder` (relative path → bytes).
QMap<QString, QByteArray> tree(const QString &folder) {
  QMap<QString, QByteArray> out;
  QDir root(folder);
  QStringList todo{folder};
  while (!todo.isEmpty()) {
    QDir d(todo.takeFirst());
    for (const QFileInfo &fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
      if (fi.isDir()) todo << fi.filePath();
      else out.insert(root.relativeFilePath(fi.filePath()), readFile(fi.filePath()));
    }
  }
  return out;
}

// A point in the list below its last row: a click there is on no row.
QPoint belowTheRows(const OrvoMain &w) {
  ArchiveView *v = list(w);
  const QPoint at(4, v->viewport()->height() - 4);
  return v->indexAt(at).isValid() ? QPoint() : at;
}

// Presses the mouse on ROW and moves it away with the button held, which
// starts a drag of the row out of the list (it returns when the drag ends).
void dragRowAway(const OrvoMain &w, int row) {
  QWidget *vp = list(w)->viewport();
  const QPoint at = windowtest::rowPoint(w, row);
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at);
  // With the button held, past the distance that starts a drag.
  for (int step = 1; step <= 3; ++step) {
    const QPoint to = at + QPoint(step * QApplication::startDragDistance(), step * 10);
    QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
  }
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at);
}

// The real tool, every command recorded, with a hook that runs once before
// the next run to the end (as the window makes to extract a row dragged out).
struct RecordingWithHook final : ToolRunner {
  RecordingToolRunner recorded;
  std::function<void()> beforeRunToEnd;
  const QStringList &started = recorded.started;
  const QStringList &syncRuns = recorded.syncRuns;
  const int &overlaps = recorded.overlaps;
  ToolResult runSync(const ToolCommand &c) override {
    hook();
    return recorded.runSync(c);
  }
  ToolResult runSyncApart(const ToolCommand &c) override {
    hook();
    return recorded.runSyncApart(c);
  }
  ToolProcess *start(const ToolCommand &c, QObject *parent) override { return recorded.start(c, parent); }
  void hook() {
    if (auto f = std::exchange(beforeRunToEnd, {})) f();
  }
};

// The busy indicator beside the toolbar, shown while a job runs.
bool busyShown(const OrvoMain &w) { return windowtest::part<QWidget>(w, "pw1")->isVisible(); }

// A stand-in for a tool that starts a child of its own: Test Archive runs
// COMMAND instead of lha64 -t; everything else runs the real tool.
struct TestRunsShell final : ToolRunner {
  ToolCommand shell;
  QtToolRunner real;
  ToolResult runSync(const ToolCommand &c) override { return real.runSync(c); }
  ToolResult runSyncApart(const ToolCommand &c) override { return real.runSyncApart(c); }
  ToolProcess *start(const ToolCommand &c, QObject *parent) override {
    return real.start(c.arguments.contains(QStringLiteral("-t")) ? shell : c, parent);
  }
};

}  // namespace

class TestOperationsWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void init();
  void newArchiveWithThreeFiles();
  void addAndDropFolderRecursively();
  void deleteRowsTwoAndThreeOfTen();
  void extractRowsZeroTwoFive();
  void overwriteQuestions_data();
  void overwriteQuestions();
  void questionAskedOnceWhileTheEventLoopRunsOn();
  void dragOutNamesThePrivateCopy();
  void aFileEntryTakesNothingBelowItsName_data();
  void aFileEntryTakesNothingBelowItsName();
  void doubleClickOpensTheDesktopCopy();
  void awkwardNamesPassThroughEveryOperation();
  void commandsWaitWhileAJobRuns();
  void dragSizeLimit();
  void closingStopsTheRunningTool();
  void failuresAreSaidInWords_data();
  void failuresAreSaidInWords();
  void damagedArchivesShowWhatCouldBeRead_data();
  void damagedArchivesShowWhatCouldBeRead();
  void deleteLeavesTheListAsANewListingWould_data();
  void deleteLeavesTheListAsANewListingWould();

private:
  windowtest::FreshWorkingFolder cwd_;
};

void TestOperationsWindow::initTestCase() { cwd_.enter(); }

void TestOperationsWindow::init() { windowtest::failOnWarnings(); }

// New: name the archive, pick three files; the add job writes them and the
// archive is listed; lhasa extracts the same bytes.
void TestOperationsWindow::newArchiveWithThreeFiles() {
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QStringList picked;
  QMap<QString, QByteArray> want;
  for (int i = 0; i < 3; ++i) {
    const QString name = QStringLiteral("file%1.txt").arg(i);
    want.insert(name, contentFor(name, i));
    QVERIFY(writeFile(src + '/' + name, want[name]));
    picked << src + '/' + name;
  }
  const QString archive = env.folders.root() + QStringLiteral("/New.lha");
  env.dialogs.answerSaveArchive(archive);
  env.dialogs.answerOpenFiles(picked);
  OrvoMain &w = env.start();
  QVERIFY(click(w, "bbNew"));
  QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - New.lha"));
  QVERIFY(finishJob(w));
  QCOMPARE(w.session().archive(), archive);
  QCOMPARE(env.dialogs.pending(), 0);
  QCOMPARE(env.dialogs.startFolders.value(1), env.folders.desktop());
  QCOMPARE(rowNames(w), (QStringList{"file0.txt", "file1.txt", "file2.txt"}));
  // Three files of one folder: one run of the tool.
  QCOMPARE(env.tools.started.size(), 1);
  QVERIFY(env.tools.started[0].contains(QStringLiteral(" --names-from=")));
  QCOMPARE(env.tools.overlaps, 0);
  const QString out = env.folders.makeFolder(QStringLiteral("lhasa"));
  QVERIFY(lhasaExtract(archive, out));
  QCOMPARE(tree(out), want);
  QVERIFY(button(w, "bbAdd")->isEnabled());
  QVERIFY(!busyShown(w));
}

void TestOperationsWindow::addAndDropFolderRecursively() {
  windowtest::RealToolEnvOn<RecordingWithHook> env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QMap<QString, QByteArray> want;
  want.insert(QStringLiteral("top.txt"), contentFor("top", 1));
  want.insert(QStringLiteral("Folder/a.txt"), contentFor("a", 2));
  want.insert(QStringLiteral("Folder/deep/b.txt"), contentFor("b", 3));
  want.insert(QStringLiteral("Dropped/x.txt"), contentFor("x", 4));
  want.insert(QStringLiteral("Dropped/sub dir/y.txt"), contentFor("y", 5));
  for (auto it = want.begin(); it != want.end(); ++it) QVERIFY(writeFile(src + '/' + it.key(), it.value()));
  const QString archive = env.folders.root() + QStringLiteral("/A.lha");
  QVERIFY(env.newArchive(archive, {src + QStringLiteral("/top.txt")}));
  OrvoMain &w = *env.window;

  // Add a folder picked in the dialog.
  env.dialogs.answerOpenFiles({src + QStringLiteral("/Folder")});
  QVERIFY(click(w, "bbAdd"));
  QVERIFY(busyShown(w));
  QVERIFY(finishJob(w));
  // Drop a folder from a file manager.
  dropFiles(w, {src + QStringLiteral("/Dropped")});
  QVERIFY(finishJob(w));

  const QStringList listed = rowNames(w);
  for (const QString &f : want.keys()) QVERIFY2(listed.contains(f), qPrintable(f + " not in " + listed.join(", ")));
  const QString out = env.folders.makeFolder(QStringLiteral("lhasa"));
  QVERIFY(lhasaExtract(archive, out));
  QCOMPARE(tree(out), want);
  QCOMPARE(env.tools.overlaps, 0);

  // A cancelled Add runs nothing, yet the job ends and the archive is listed
  // again.
  const qsizetype listings = env.tools.syncRuns.size();
  env.dialogs.answerOpenFiles({});
  QVERIFY(click(w, "bbAdd"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.tools.syncRuns.size(), listings + 1);
  QVERIFY(env.tools.syncRuns.last().contains(QStringLiteral(" -vv ")));

  // A drop while rows are dragged out adds nothing. Files arrive while the
  // drag of a row gets its copy of the entry ready (the drag's own event
  // loop does not run offscreen, so this is the moment a test can reach).
  const int before = int(env.tools.started.size());
  bool droppedDuringTheDrag = false;
  env.tools.beforeRunToEnd = [&] {
    dropFiles(w, {src + QStringLiteral("/top.txt")});
    droppedDuringTheDrag = true;
  };
  dragRowAway(w, 0);
  QVERIFY(droppedDuringTheDrag);
  QVERIFY(finishJob(w));
  QCOMPARE(env.tools.started.size(), before);
  QCOMPARE(env.dialogs.failures, QStringList());
}

void TestOperationsWindow::deleteRowsTwoAndThreeOfTen() {
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QStringList files;
  for (int i = 0; i < 10; ++i) {
    files << src + QStringLiteral("/e%1.txt").arg(i);
    QVERIFY(writeFile(files.last(), contentFor(files.last(), i)));
  }
  const QString archive = env.folders.root() + QStringLiteral("/Ten.lha");
  QVERIFY(env.newArchive(archive, files));
  OrvoMain &w = *env.window;
  QCOMPARE(list(w)->rowCount(), 10);

  // "Cancel" (the default) deletes nothing.
  selectRows(w, {2, 3});
  env.dialogs.answerConfirmDelete(false);
  QVERIFY(click(w, "bbDelete"));
  QCOMPARE(list(w)->rowCount(), 10);

  env.dialogs.answerConfirmDelete(true);
  const int syncBefore = int(env.tools.syncRuns.size());
  const int startedBefore = int(env.tools.started.size());
  QVERIFY(click(w, "bbDelete"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.tools.started.size() - startedBefore, 1);  // one delete for both rows
  QVERIFY(env.tools.started.last().contains(QStringLiteral(" -d --names-from=")));
  // The rows the tool reported deleted leave the list: no new listing.
  QCOMPARE(env.tools.syncRuns.size() - syncBefore, 0);
  QCOMPARE(rowNames(w), (QStringList{"e0.txt", "e1.txt", "e4.txt", "e5.txt", "e6.txt", "e7.txt", "e8.txt", "e9.txt"}));
  QCOMPARE(list(w)->selectedRowCount(), 1);
  QVERIFY(list(w)->rowSelectedAt(3));
  // An independent reader agrees.
  const QString out = env.folders.makeFolder(QStringLiteral("lhasa"));
  QVERIFY(lhasaExtract(archive, out));
  QCOMPARE(tree(out).keys(),
           (QStringList{"e0.txt", "e1.txt", "e4.txt", "e5.txt", "e6.txt", "e7.txt", "e8.txt", "e9.txt"}));

  // The last two rows: the new last row is selected.
  selectRows(w, {6, 7});
  env.dialogs.answerConfirmDelete(true);
  QVERIFY(click(w, "bbDelete"));
  QVERIFY(finishJob(w));
  QCOMPARE(list(w)->rowCount(), 6);
  QVERIFY(list(w)->rowSelectedAt(5));
}

void TestOperationsWindow::extractRowsZeroTwoFive() {
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QStringList files;
  for (int i = 0; i < 7; ++i) {
    files << src + QStringLiteral("/x%1.txt").arg(i);
    QVERIFY(writeFile(files.last(), contentFor(files.last(), i)));
  }
  const QString archive = env.folders.root() + QStringLiteral("/X.lha");
  QVERIFY(env.newArchive(archive, files));
  OrvoMain &w = *env.window;

  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  selectRows(w, {0, 2, 5});
  env.dialogs.answerChooseFolder(out);
  const int before = int(env.tools.started.size());
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(busyShown(w));
  QVERIFY(finishJob(w));
  const QStringList ran = env.tools.started.mid(before);
  QCOMPARE(ran.size(), 1);  // one run for the three rows
  QVERIFY(ran[0].contains(QStringLiteral(" -x -w=") + out + QStringLiteral(" --names-from=")));
  QMap<QString, QByteArray> want;
  for (int i : {0, 2, 5}) want.insert(QStringLiteral("x%1.txt").arg(i), readFile(files[i]));
  QCOMPARE(tree(out), want);
  // The folder is remembered as the plain path: the next dialog starts in
  // it (the listing after the job replaced the selection, so select again).
  selectRows(w, {1});
  env.dialogs.answerChooseFolder(QString());
  QVERIFY(click(w, "bbExtract"));
  QCOMPARE(env.dialogs.startFolders.last(), out);
}

void TestOperationsWindow::overwriteQuestions_data() {
  QTest::addColumn<QList<int>>("answers");
  QTest::addColumn<int>("questions");
  QTest::addColumn<QList<bool>>("replaced");
  QTest::newRow("overwrite, overwrite") << QList<int>{2, 2} << 2 << QList<bool>{true, true};
  QTest::newRow("overwrite all") << QList<int>{3} << 1 << QList<bool>{true, true};
  QTest::newRow("skip, overwrite") << QList<int>{1, 2} << 2 << QList<bool>{false, true};
  QTest::newRow("skip, skip") << QList<int>{1, 1} << 2 << QList<bool>{false, false};
}

void TestOperationsWindow::overwriteQuestions() {
  QFETCH(QList<int>, answers);
  QFETCH(int, questions);
  QFETCH(QList<bool>, replaced);
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  const QStringList files{src + QStringLiteral("/one.txt"), src + QStringLiteral("/two.txt")};
  for (int i = 0; i < 2; ++i) QVERIFY(writeFile(files[i], contentFor(files[i], i)));
  const QString archive = env.folders.root() + QStringLiteral("/O.lha");
  QVERIFY(env.newArchive(archive, files));
  OrvoMain &w = *env.window;

  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  const QByteArray old = "existing file, not from the archive\n";
  QVERIFY(writeFile(out + "/one.txt", old));
  QVERIFY(writeFile(out + "/two.txt", old));
  selectRows(w, {0, 1});
  env.dialogs.answerChooseFolder(out);
  for (int a : answers) env.dialogs.answerOverwrite(OverwriteAnswer(a));
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::AskOverwrite), questions);
  QCOMPARE(env.dialogs.pending(), 0);
  QCOMPARE(readFile(out + "/one.txt"), replaced[0] ? readFile(files[0]) : old);
  QCOMPARE(readFile(out + "/two.txt"), replaced[1] ? readFile(files[1]) : old);
  QCOMPARE(env.tools.overlaps, 0);

  // An answer lasts for one job ("Overwrite all" included): the next
  // extraction asks again, and its own answer is the one that counts.
  const QByteArray now = readFile(out + "/one.txt");
  selectRows(w, {0});
  env.dialogs.answerChooseFolder(out);
  env.dialogs.answerOverwrite(OverwriteAnswer::Skip);
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::AskOverwrite), questions + 1);
  QCOMPARE(env.dialogs.pending(), 0);
  QCOMPARE(readFile(out + "/one.txt"), now);
}

void TestOperationsWindow::questionAskedOnceWhileTheEventLoopRunsOn() {
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QVERIFY(writeFile(src + "/one.txt", "1\n"));
  const QString archive = env.folders.root() + QStringLiteral("/Q.lha");
  QVERIFY(env.newArchive(archive, {src + "/one.txt"}));
  OrvoMain &w = *env.window;
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  QVERIFY(writeFile(out + "/one.txt", "old\n"));
  // While the question is "open" the event loop runs on for over a second,
  // as in a modal dialog: whatever the window does meanwhile (its status
  // line's pace included) asks nothing twice and answers nothing itself.
  int questionsWhileOpen = 0;
  env.dialogs.whileOpen = [&](FakeDialogs::Kind k) {
    if (k != FakeDialogs::Kind::AskOverwrite) return;
    QTest::qWait(1200);
    questionsWhileOpen = env.dialogs.count(FakeDialogs::Kind::AskOverwrite);
    QVERIFY(!w.idle());
  };
  selectRows(w, {0});
  env.dialogs.answerChooseFolder(out);
  env.dialogs.answerOverwrite(OverwriteAnswer::Overwrite);
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w, 30000));
  QCOMPARE(questionsWhileOpen, 1);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::AskOverwrite), 1);
  QCOMPARE(env.dialogs.failures, QStringList());
  QCOMPARE(readFile(out + "/one.txt"), QByteArray("1\n"));
}

void TestOperationsWindow::dragOutNamesThePrivateCopy() {
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QVERIFY(writeFile(src + "/docs/readme.txt", "read me\n"));
  QVERIFY(writeFile(src + "/top.bin", contentFor("top", 9)));
  const QString archive = env.folders.root() + QStringLiteral("/D.lha");
  QVERIFY(env.newArchive(archive, {src + "/docs", src + "/top.bin"}));
  OrvoMain &w = *env.window;
  const int row = int(rowNames(w).indexOf(QStringLiteral("docs/readme.txt")));
  QVERIFY(row >= 0);

  // A stale file of the same name in the temporary folder is not what is dragged.
  QVERIFY(writeFile(env.folders.temporary() + "/readme.txt", "stale\n"));
  pressRow(w, row);
  selectRows(w, {row == 0 ? 1 : 0});  // another row selected: the pressed row decides
  std::unique_ptr<QMimeData> mime(w.dragOutData());
  QVERIFY(mime);
  QVERIFY(mime->hasFormat(QStringLiteral("text/uri-list")));
  QCOMPARE(mime->urls().size(), 1);
  const QUrl url = mime->urls().first();
  QVERIFY(url.isLocalFile());
  QCOMPARE(url.scheme(), QStringLiteral("file"));
  const QString file = url.toLocalFile();
  QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("readme.txt"));
  QVERIFY(file.startsWith(env.folders.temporary() + '/'));
  QVERIFY(QFileInfo(file).absolutePath() != env.folders.temporary());
  QCOMPARE(readFile(file), QByteArray("read me\n"));
  // The folder of the copy is only the user's.
  QCOMPARE(QFileInfo(QFileInfo(file).absolutePath()).permissions() &
               (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
           QFile::Permissions());

  // A press on no row drags nothing.
  const QPoint below = belowTheRows(w);
  QVERIFY(!below.isNull());
  QTest::mouseClick(list(w)->viewport(), Qt::LeftButton, Qt::NoModifier, below);
  QVERIFY(!std::unique_ptr<QMimeData>(w.dragOutData()));
  // The copy is removed when the next archive is opened, and nothing else
  // of the drags is left (the stale file is not Orvo's).
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  QVERIFY(!QFileInfo::exists(file));
  QCOMPARE(QDir(env.folders.temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
           QStringList{QStringLiteral("readme.txt")});
}

// An archive may hold a file and, below the same name, entries of its own
// (README.txt and README.txt/evil.desktop): opening or dragging the file
// takes that file alone, with its own bytes, and nothing of the entries
// below its name reaches the Desktop or the drag's folder.
void TestOperationsWindow::aFileEntryTakesNothingBelowItsName_data() {
  QTest::addColumn<bool>("doubleClick");  // else: drag-out
  QTest::addColumn<QString>("entry");
  QTest::newRow("double-click README.txt beside README.txt/*") << true << "README.txt";
  QTest::newRow("drag-out invoice.pdf beside invoice.pdf/invoice.pdf") << false << "invoice.pdf";
}

void TestOperationsWindow::aFileEntryTakesNothingBelowItsName() {
  QFETCH(bool, doubleClick);
  QFETCH(QString, entry);
  Env env;
  const QString files = env.folders.makeFolder(QStringLiteral("files"));
  const QString below = env.folders.makeFolder(QStringLiteral("below"));
  QVERIFY(writeFile(files + "/README.txt", "readme bytes\n"));
  QVERIFY(writeFile(files + "/invoice.pdf", "%PDF invoice\n"));
  QVERIFY(writeFile(below + "/README.txt/evil.desktop", "[Desktop Entry]\nExec=evil\n"));
  QVERIFY(writeFile(below + "/README.txt/.hidden_payload", "hidden\n"));
  QVERIFY(writeFile(below + "/invoice.pdf/invoice.pdf", "not the invoice\n"));
  const QString archive = env.folders.root() + QStringLiteral("/Prefix.lha");
  // The entries below the names come first: flattened, they would be
  // written before the file of that name.
  for (const auto &[folder, names] :
       {std::pair{below,
                  QStringList{"README.txt/evil.desktop", "README.txt/.hidden_payload", "invoice.pdf/invoice.pdf"}},
        std::pair{files, QStringList{"README.txt", "invoice.pdf"}}}) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(orvo_test::lha64Path(), QStringList{"-a", archive} + names);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
  }
  OrvoMain &w = env.start();
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  const int row = int(rowNames(w).indexOf(entry));
  QVERIFY2(row >= 0, qPrintable(rowNames(w).join(u',')));
  QCOMPARE(rowNames(w).size(), 5);
  const QByteArray own = readFile(files + u'/' + entry);

  QString folder;
  if (doubleClick) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    doubleClickRow(w, row);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    folder = env.folders.desktop();
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(folder + u'/' + entry)});
  } else {
    pressRow(w, row);
    std::unique_ptr<QMimeData> mime(w.dragOutData());
    QVERIFY(mime);
    QCOMPARE(mime->urls().size(), 1);
    const QString dragged = mime->urls().first().toLocalFile();
    QCOMPARE(QFileInfo(dragged).fileName(), entry);
    folder = QFileInfo(dragged).absolutePath();
  }
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::AskOverwrite), 0);
  QCOMPARE(env.dialogs.reports, QStringList());
  QCOMPARE(tree(folder), (QMap<QString, QByteArray>{{entry, own}}));
}

void TestOperationsWindow::doubleClickOpensTheDesktopCopy() {
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QVERIFY(writeFile(src + "/docs/readme.txt", "read me\n"));
  const QString archive = env.folders.root() + QStringLiteral("/C.lha");
  QVERIFY(env.newArchive(archive, {src + "/docs"}));
  OrvoMain &w = *env.window;
  const int row = int(rowNames(w).indexOf(QStringLiteral("docs/readme.txt")));
  QVERIFY(row >= 0);

  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  // A double-click on no row, with nothing selected: nothing happens.
  list(w)->selectionModel()->clearSelection();
  const QPoint below = belowTheRows(w);
  QVERIFY(!below.isNull());
  QTest::mouseDClick(list(w)->viewport(), Qt::LeftButton, Qt::NoModifier, below);
  QVERIFY(catcher.opened.isEmpty());
  QVERIFY(!QFileInfo::exists(env.folders.desktop() + QStringLiteral("/readme.txt")));

  doubleClickRow(w, row);
  const QString desk = env.folders.desktop() + QStringLiteral("/readme.txt");
  QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(desk)});
  QCOMPARE(readFile(desk), QByteArray("read me\n"));

  // An existing desktop file is neither overwritten nor opened in the
  // entry's place without asking: "Skip" keeps it and opens nothing.
  QVERIFY(writeFile(desk, "mine\n"));
  env.dialogs.answerOverwrite(OverwriteAnswer::Skip);
  doubleClickRow(w, row);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::AskOverwrite), 1);
  QCOMPARE(catcher.opened.size(), 1);
  QCOMPARE(readFile(desk), QByteArray("mine\n"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  // With no program to open it (the offscreen platform has none), the file
  // is still extracted and the status line says where it is.
  QVERIFY(QFile::remove(desk));
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not support .*openDocument")));
  doubleClickRow(w, row);
  QCOMPARE(readFile(desk), QByteArray("read me\n"));
  QCOMPARE(statusText(w),
           QStringLiteral("readme.txt was extracted to %1, but no program could open it").arg(env.folders.desktop()));
}

// Every operation with names that hold blanks, quotes, "$" and backquotes:
// the names arrive unchanged and nothing is run by them.
void TestOperationsWindow::awkwardNamesPassThroughEveryOperation() {
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src dir 'x' $y"));
  QStringList files;
  QMap<QString, QByteArray> want;
  for (int i = 0; i < kAwkward.size(); ++i) {
    files << src + '/' + kAwkward[i];
    want.insert(kAwkward[i], contentFor(kAwkward[i], i));
    QVERIFY(writeFile(files.last(), want[kAwkward[i]]));
  }
  const QString archive = env.folders.root() + QStringLiteral("/Odd $name `x` 'q'.lha");
  QVERIFY(env.newArchive(archive, files));
  OrvoMain &w = *env.window;
  QStringList listed = rowNames(w);
  listed.sort();
  QStringList expected = kAwkward;
  expected.sort();
  QCOMPARE(listed, expected);
  const QString oracle = env.folders.makeFolder(QStringLiteral("lhasa"));
  QVERIFY(lhasaExtract(archive, oracle));
  QCOMPARE(tree(oracle), want);

  // Extract all of them.
  const QString out = env.folders.makeFolder(QStringLiteral("out $(x) `y`"));
  QList<int> all;
  for (int r = 0; r < kAwkward.size(); ++r) all << r;
  selectRows(w, all);
  env.dialogs.answerChooseFolder(out);
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QCOMPARE(tree(out), want);

  // Drag out and double-click each.
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  for (int r = 0; r <= list(w)->lastRowIndex(); ++r) {
    const QString name = list(w)->cellTextAt(r, 0);
    pressRow(w, r);
    std::unique_ptr<QMimeData> mime(w.dragOutData());
    QVERIFY2(mime, qPrintable(name));
    QCOMPARE(QFileInfo(mime->urls().value(0).toLocalFile()).fileName(), name);
    QCOMPARE(readFile(mime->urls().value(0).toLocalFile()), want[name]);
    doubleClickRow(w, r);
    QCOMPARE(readFile(env.folders.desktop() + '/' + name), want[name]);
  }
  QCOMPARE(catcher.opened.size(), kAwkward.size());
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  // Delete them all but one.
  const int last = int(kAwkward.size()) - 1;
  all.removeLast();
  selectRows(w, all);
  const QString keep = list(w)->cellTextAt(last, 0);
  env.dialogs.answerConfirmDelete(true);
  QVERIFY(click(w, "bbDelete"));
  QVERIFY(finishJob(w));
  QCOMPARE(rowNames(w), QStringList{keep});

  // No name ran a command anywhere a command ran.
  for (const QString &folder :
       {QDir::currentPath(), src, out, env.folders.desktop(), env.folders.temporary(), env.folders.root()}) {
    QDir d(folder);
    QVERIFY2(d.entryList({QStringLiteral("PWNED*")}).isEmpty(), qPrintable(folder));
  }
}

// While a job runs nothing else may start: no second run of the tool on the
// archive, no question, nothing queued twice, nothing lost.
void TestOperationsWindow::commandsWaitWhileAJobRuns() {
  FakeDialogs dialogs;
  TempSpecialFolders folders;
  FakeToolRunner tools;
  Platform platform{dialogs, folders, tools};
  const QString archive = folders.root() + QStringLiteral("/Busy.lha");
  // An archive's first header, enough to be taken for one: the fake tool
  // never reads it.
  QVERIFY(writeFile(archive, QByteArray("\x16\x00-lh0- placeholder", 19) + QByteArray(40, ' ')));
  QVERIFY(writeFile(folders.root() + "/f.txt", "f"));
  tools.scriptSync(
      QStringLiteral(" -vv "),
      QStringLiteral("{\"type\":\"lha64\",\"version\":\"1.0.0\",\"format\":1}\n"
                     "{\"type\":\"entry\",\"name\":\"f.txt\",\"kind\":\"file\",\"size\":1,\"packed\":1,"
                     "\"method\":\"-lh0-\",\"crc\":0,\"mtime\":1767225600,\"permissions\":\"-rw-r--r--\","
                     "\"mode\":33188,\"uid\":0,\"gid\":0,\"level\":2,\"os_id\":85,\"encoding\":\"utf8\"}\n"));
  OrvoMain w(platform);
  w.show();
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  QCOMPARE(list(w)->rowCount(), 1);

  dialogs.answerOpenFiles({folders.root() + "/f.txt"});
  dialogs.answerExistingEntries(ExistingEntriesAnswer::Replace);  // f.txt is listed already
  QVERIFY(click(w, "bbAdd"));
  // From the start of the job on.
  QVERIFY(!button(w, "bbOpen")->isEnabled());
  QVERIFY(!action(w, "FileOpen")->isEnabled());
  QTRY_COMPARE(tools.started.size(), 1);
  FakeToolProcess *tool = tools.processes[0];
  QVERIFY(!w.idle());
  QVERIFY(w.session().job());
  // Nothing written yet: the toolbar is held back all the same.
  QVERIFY(!button(w, "bbAdd")->isEnabled());
  QVERIFY(!button(w, "bbDelete")->isEnabled());
  QVERIFY(!action(w, "FileOpen")->isEnabled());
  QVERIFY(!windowtest::menu(w, "FileOpenRecent")->menuAction()->isEnabled());
  QVERIFY(!action(w, "ToolsConverttoZip")->isEnabled());
  QVERIFY(busyShown(w));
  tool->send("{\"type\":\"progress\",\"name\":\"f.txt\",\"entry_done\":1,\"entry_total\":2,\"done\":1,\"total\":2}\n");
  QTRY_COMPARE(statusText(w), QStringLiteral("f.txt 50%"));

  // Every command is refused while the job runs (no dialog is scripted, so
  // a question would fail the test): the buttons and menu items are off,
  // and a drop, a drag or a double-click does nothing.
  selectRows(w, {0});
  QVERIFY(!click(w, "bbNew"));
  QVERIFY(!click(w, "bbAdd"));
  QVERIFY(!click(w, "bbDelete"));
  QVERIFY(!click(w, "bbExtract"));
  for (const char *item : {"FileNew", "FileOpen", "ArchiveAdd", "ArchiveAddFolder", "ArchiveExtract", "ArchiveDelete",
                           "ArchiveTest", "ToolsConverttoZip", "ToolsConverttoLHa"})
    QVERIFY2(!trigger(w, item), item);
  dropFiles(w, {folders.root() + "/f.txt"});
  pressRow(w, 0);
  QVERIFY(!std::unique_ptr<QMimeData>(w.dragOutData()));
  doubleClickRow(w, 0);
  QCoreApplication::processEvents();
  QCOMPARE(tools.started.size(), 1);
  QCOMPARE(tools.syncRuns.size(), 1);  // only the first listing
  QCOMPARE(dialogs.failures, QStringList());

  tool->finish(0);
  QVERIFY(finishJob(w, 10000));
  QCOMPARE(tools.overlaps, 0);
  QCOMPARE(tools.syncRuns.size(), 2);  // the listing after the job
  QVERIFY(button(w, "bbAdd")->isEnabled());
  QVERIFY(action(w, "FileOpen")->isEnabled());
  QVERIFY(!busyShown(w));
}

// An entry of exactly 50,000,000 bytes is dragged (extracted); one byte more
// is not even extracted.
void TestOperationsWindow::dragSizeLimit() {
  FakeDialogs dialogs;
  TempSpecialFolders folders;
  FakeToolRunner tools;
  Platform platform{dialogs, folders, tools};
  const QString archive = folders.root() + QStringLiteral("/Big.lha");
  QVERIFY(writeFile(archive, QByteArray("\x16\x00-lh5- placeholder", 19) + QByteArray(40, ' ')));
  const QString entry = QStringLiteral(
      "{\"type\":\"entry\",\"name\":\"%1\",\"kind\":\"file\",\"size\":%2,\"packed\":100,\"method\":\"-lh5-\","
      "\"crc\":0,\"mtime\":1767225600,\"permissions\":\"-rw-r--r--\",\"mode\":33188,\"uid\":0,\"gid\":0,\"level\":2,"
      "\"os_id\":85,\"encoding\":\"utf8\"}\n");
  tools.scriptSync(QStringLiteral(" -vv "), entry.arg(QStringLiteral("limit.bin")).arg(50000000) +
                                                entry.arg(QStringLiteral("over.bin")).arg(50000001));
  OrvoMain w(platform);
  w.show();
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  QCOMPARE(rowNames(w), (QStringList{"limit.bin", "over.bin"}));
  const qsizetype before = tools.syncRuns.size();
  pressRow(w, 1);
  QVERIFY(!std::unique_ptr<QMimeData>(w.dragOutData()));
  QCOMPARE(tools.syncRuns.size(), before);
  // Nothing is dragged, and the status line says why.
  QVERIFY2(statusText(w).startsWith(QStringLiteral("over.bin is too large to drag out")), qPrintable(statusText(w)));
  pressRow(w, 0);
  QVERIFY(!std::unique_ptr<QMimeData>(w.dragOutData()));  // the fake tool writes nothing
  QCOMPARE(tools.syncRuns.size(), before + 1);
  QVERIFY(tools.syncRuns.last().contains(QStringLiteral(" --json -x -i -w=")));
  // The name goes in a names file, never in the command.
  QVERIFY(tools.syncRuns.last().contains(QStringLiteral(" --names-from=")));
  QVERIFY(!tools.syncRuns.last().contains(QStringLiteral("limit.bin")));
}

// Closing the window while the tool runs stops the tool and everything it
// started, instead of leaving it working on the archive.
void TestOperationsWindow::closingStopsTheRunningTool() {
  WindowEnv<TestRunsShell> env;
  const QString pidFile = env.folders.root() + QStringLiteral("/child.pid");
  // The tool starts a child and waits for it.
  env.tools.shell =
      ToolCommand{QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $! > ") + pidFile + QStringLiteral("; wait")},
                  {}};
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QVERIFY(writeFile(src + QStringLiteral("/a.txt"), "a\n"));
  env.dialogs.answerSaveArchive(env.folders.root() + QStringLiteral("/S.lzh"));
  env.dialogs.answerOpenFiles({src + QStringLiteral("/a.txt")});
  OrvoMain &w = env.start();
  QVERIFY(click(w, "bbNew"));
  QVERIFY(finishJob(w));
  QVERIFY(trigger(w, "ArchiveTest"));
  QTRY_VERIFY_WITH_TIMEOUT(readFile(pidFile).trimmed().toInt() > 0, 10000);
  const pid_t child = pid_t(readFile(pidFile).trimmed().toInt());
  QCOMPARE(::kill(child, 0), 0);
  QVERIFY(w.session().job());
  env.dialogs.answerStopAndQuit(true);
  w.close();
  QCOMPARE(env.dialogs.failures, QStringList());
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::StopAndQuit), 1);
  QVERIFY(!w.session().job());
  // Gone, or at most a zombie waiting to be reaped by init.
  QTRY_VERIFY_WITH_TIMEOUT(
      ::kill(child, 0) != 0 || readFile(QStringLiteral("/proc/%1/stat").arg(child)).contains(") Z "), 5000);
}

QTEST_MAIN(TestOperationsWindow)
// Archives that fail in the ways users meet: a CRC error in a file's data,
// a header damaged after the first entry, a name too long for header level 0,
// a folder the tool may not write to, an entry that would land outside the
// target folder.
enum class Failing { CrcError, DamagedHeader, LongNameAtLevel0, ReadOnlyFolder, DotDotEntry };
Q_DECLARE_METATYPE(Failing)

namespace {

// Runs lha64 with `args` in `folder`; true when it succeeded.
bool lha64In(const QString &folder, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(orvo_test::lha64Path(), args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Flips one bit of the byte at `at` (from the end when negative).
bool flipByte(const QString &path, qint64 at) {
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite)) return false;
  QByteArray bytes = f.readAll();
  const qint64 i = at < 0 ? bytes.size() + at : at;
  bytes[i] = char(bytes[i] ^ 0x20);
  return f.seek(0) && f.write(bytes) == bytes.size();
}

// CRC-16 of the archive format (reflected, polynomial 0xA001).
quint16 crc16(const QByteArray &data) {
  quint16 crc = 0;
  for (char c : data) {
    crc ^= quint8(c);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
  }
  return crc;
}

// One stored (-lh0-) member with a level-0 header, built byte by byte so that
// any name can be written, hostile ones included.
QByteArray storedMember(const QByteArray &name, const QByteArray &data) {
  const auto le32 = [](quint32 v) {
    QByteArray b;
    for (int k = 0; k < 4; ++k) b += char(v >> (8 * k));
    return b;
  };
  QByteArray h = "-lh0-" + le32(quint32(data.size())) + le32(quint32(data.size())) +
                 le32(0x514E6000) /* 2020-10-14 12:00 */ + char(0x20) + char(0) + char(name.size()) + name;
  const quint16 crc = crc16(data);
  h += char(crc & 0xFF);
  h += char(crc >> 8);
  quint8 sum = 0;
  for (char c : h) sum = quint8(sum + quint8(c));
  QByteArray member;
  member += char(h.size());
  member += char(sum);
  return member + h + data;
}

// Lets children of this process (lha64) obey the permission bits
// even when the test runs as root, so that a read-only folder stays
// read-only to the tool; false when that cannot be arranged.
bool childrenObeyPermissions() { return ::geteuid() != 0 || ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0; }

bool makeReadOnly(const QString &folder, bool readOnly = true) {
  const QFile::Permissions p =
      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
  return QFile::setPermissions(folder, readOnly ? p : p | QFile::WriteOwner);
}

// An archive of two text files, damaged as `how` says (a name too long
// for level 0 or a read-only folder needs no damage: the archive is whole,
// the operation is what fails).
QByteArray numbersText() {
  QByteArray text;
  for (int i = 0; i < 4000; ++i) text += QByteArray::number(i * 7919 % 10007) + (i % 13 ? " " : "\n");
  return text;
}

// first.txt and second.txt (twice as long) in `src`, and the archive of the two.
bool wholeArchive(const QString &src, const QString &archive) {
  const QByteArray text = numbersText();
  return writeFile(src + "/first.txt", text) && writeFile(src + "/second.txt", text + text) &&
         lha64In(src, {QStringLiteral("-a"), archive, QStringLiteral("first.txt"), QStringLiteral("second.txt")});
}

bool failingArchive(const QString &src, const QString &archive, Failing how) {
  const QByteArray text = numbersText();
  if (!wholeArchive(src, archive)) return false;
  QFile f(archive);
  const qint64 size = f.size();
  switch (how) {
    case Failing::CrcError:  // inside the second file's data
      return flipByte(archive, -size / 4);
    case Failing::DamagedHeader: {  // the second header's method tag
      QFile in(archive);
      if (!in.open(QIODevice::ReadOnly)) return false;
      const qint64 second = in.readAll().indexOf("-lh", 10);
      return second > 0 && flipByte(archive, second + 3);
    }
    case Failing::LongNameAtLevel0:
    case Failing::ReadOnlyFolder: return true;
    case Failing::DotDotEntry:  // a first file, then one that climbs out
      return writeFile(archive,
                       storedMember("first.txt", text) + storedMember("../escape.txt", "climbed out\n") + '\0');
  }
  return false;
}

}  // namespace

// A failed run of the tool is reported in the tool's own words, under a
// heading that says what failed, and nothing is changed that should not be.
void TestOperationsWindow::failuresAreSaidInWords_data() {
  QTest::addColumn<Failing>("how");
  QTest::addColumn<QString>("operation");
  QTest::addColumn<QString>("heading");
  QTest::addColumn<QString>("toolWords");
  QTest::newRow("extract, CRC error") << Failing::CrcError << "extract"
                                      << "Not everything could be extracted."
                                      << "second.txt is damaged: its CRC check failed.";
  QTest::newRow("test, CRC error") << Failing::CrcError << "test"
                                   << "The archive test found problems."
                                   << "second.txt is damaged: its CRC check failed.";
  QTest::newRow("double-click, CRC error") << Failing::CrcError << "double-click"
                                           << "second.txt could not be extracted."
                                           << "second.txt is damaged: its CRC check failed.";
  QTest::newRow("open, damaged header") << Failing::DamagedHeader << "open"
                                        << "F.lzh is damaged: the list shows what could be read before the damage."
                                        << "The archive is damaged at byte ";
  // A damaged archive is refused by the window before the tool runs: deleting
  // would write it anew without what follows the damage.
  QTest::newRow("delete, damaged header") << Failing::DamagedHeader << "delete"
                                          << "Nothing can be deleted from F.lzh: it is damaged."
                                          << "Writing the archive anew would lose every entry after the damage.";
  QTest::newRow("add, name too long for level 0") << Failing::LongNameAtLevel0 << "add"
                                                  << "Not everything could be added to the archive."
                                                  << "path too long for header level 0";
  QTest::newRow("new archive, its only name too long for level 0") << Failing::LongNameAtLevel0 << "new"
                                                                   << "Not everything could be added to the archive."
                                                                   << "path too long for header level 0";
  QTest::newRow("extract, entry refused for ..") << Failing::DotDotEntry << "extract"
                                                 << "Not everything could be extracted."
                                                 << "../escape.txt was not extracted: its path leads out of the folder";
  QTest::newRow("extract into a read-only folder") << Failing::ReadOnlyFolder << "extract"
                                                   << "Not everything could be extracted."
                                                   << "first.txt: permission denied.";
  QTest::newRow("add in a read-only folder") << Failing::ReadOnlyFolder << "add"
                                             << "Not everything could be added to the archive."
                                             << "Permission denied";
  QTest::newRow("delete in a read-only folder") << Failing::ReadOnlyFolder << "delete"
                                                << "The entries could not be deleted."
                                                << "Permission denied";
}

void TestOperationsWindow::failuresAreSaidInWords() {
  QFETCH(Failing, how);
  QFETCH(QString, operation);
  QFETCH(QString, heading);
  QFETCH(QString, toolWords);
  if (how == Failing::ReadOnlyFolder && !childrenObeyPermissions())
    QSKIP("the tool would write to a read-only folder (root without a way to drop that)");
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  const QString folder = env.folders.makeFolder(QStringLiteral("archives"));
  const QString archive = folder + QStringLiteral("/F.lzh");
  QVERIFY(failingArchive(src, archive, how));
  const QByteArray before = readFile(archive);
  env.dialogs.answerOpenArchive(archive);
  OrvoMain &w = env.start();
  QVERIFY(click(w, "bbOpen"));
  QVERIFY(windowtest::waitListed(w));
  const int rows = how == Failing::DamagedHeader ? 1 : 2;  // what comes before the damage
  QCOMPARE(list(w)->rowCount(), rows);
  if (operation != QLatin1String("open")) env.dialogs.reports.clear();  // opening a damaged archive has its own case
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  const bool readOnly = how == Failing::ReadOnlyFolder;
  if (readOnly) QVERIFY(makeReadOnly(operation == QLatin1String("extract") ? out : folder));
  const auto writable = qScopeGuard([&] {
    makeReadOnly(out, false);
    makeReadOnly(folder, false);
  });

  if (operation == QLatin1String("extract")) {
    selectRows(w, {0, 1});
    env.dialogs.answerChooseFolder(out);
    QVERIFY(click(w, "bbExtract"));
    QVERIFY(finishJob(w));
    if (readOnly) {
      QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    } else {
      QCOMPARE(readFile(out + "/first.txt"), readFile(src + "/first.txt"));
      QVERIFY(!QFileInfo::exists(out + "/second.txt"));  // no file that failed its check
    }
    QVERIFY(!QFileInfo::exists(env.folders.root() + "/escape.txt"));  // nothing outside
  } else if (operation == QLatin1String("test")) {
    QVERIFY(trigger(w, "ArchiveTest"));
    QVERIFY(finishJob(w));
  } else if (operation == QLatin1String("double-click")) {
    doubleClickRow(w, 1);
    QVERIFY(!QFileInfo::exists(env.folders.desktop() + "/second.txt"));
  } else if (operation == QLatin1String("delete")) {
    selectRows(w, {0});
    env.dialogs.answerConfirmDelete(true);
    QVERIFY(click(w, "bbDelete"));
    QVERIFY(finishJob(w));
    QCOMPARE(list(w)->rowCount(), rows);
  } else if (operation == QLatin1String("add")) {
    QString added = src + QStringLiteral("/third.txt");
    if (how == Failing::LongNameAtLevel0) {
      QVERIFY(trigger(w, "HeaderLevel0"));
      added = src + '/' + QString(240, u'n') + QStringLiteral(".txt");
    }
    QVERIFY(writeFile(added, "added\n"));
    env.dialogs.answerOpenFiles({added});
    QVERIFY(click(w, "bbAdd"));
    QVERIFY(finishJob(w));
    QCOMPARE(list(w)->rowCount(), 2);
  } else if (operation == QLatin1String("new")) {
    // Nothing is written, so the new archive is neither open nor recent:
    // the one open before is, under its own title.
    QVERIFY(trigger(w, "HeaderLevel0"));
    const QString longName = src + '/' + QString(240, u'n') + QStringLiteral(".txt");
    QVERIFY(writeFile(longName, "long\n"));
    const QString fresh = folder + QStringLiteral("/Fresh.lzh");
    env.dialogs.answerSaveArchive(fresh);
    env.dialogs.answerOpenFiles({longName});
    QVERIFY(click(w, "bbNew"));
    QVERIFY(finishJob(w));
    QVERIFY(!QFileInfo::exists(fresh));
    QCOMPARE(w.session().archive(), archive);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - F.lzh"));
    QCOMPARE(list(w)->rowCount(), 2);
    const QList<QAction *> recent = windowtest::menu(w, "FileOpenRecent")->actions();
    QCOMPARE(recent.size(), 1);
    QCOMPARE(recent.first()->text(), QStringLiteral("F.lzh"));
    QCOMPARE(recent.first()->data().toString(), archive);
  }
  QCOMPARE(readFile(archive), before);  // nothing of the archive was lost
  QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
           QStringList{QStringLiteral("F.lzh")});  // and no temporary file left beside it
  QCOMPARE(env.dialogs.failures, QStringList());
  QCOMPARE(env.dialogs.reports.size(), 1);
  const QString report = env.dialogs.reports.first();
  QVERIFY2(report.startsWith(heading + QStringLiteral(" | ")), qPrintable(report));
  QVERIFY2(report.contains(toolWords), qPrintable(report));
  // The window's words (or, for a code it does not know, the tool's
  // message), never the tool's lines for people.
  QVERIFY2(!report.contains(QStringLiteral("lha64: ")), qPrintable(report));
  // Nothing reports again or takes the job's place while the window runs on
  // (over a second): one report a job.
  QTest::qWait(1200);
  QCOMPARE(env.dialogs.reports.size(), 1);
  QVERIFY(w.idle());
  // The commands are back (Extract once a row is selected).
  QVERIFY(button(w, "bbOpen")->isEnabled() && button(w, "bbAdd")->isEnabled());
  if (list(w)->rowCount() > 0) {
    selectRows(w, {0});
    QVERIFY(button(w, "bbExtract")->isEnabled());
  }
}

// Where an archive of first.txt and second.txt is damaged.
enum class Damage { SecondHeaderCorrupt, CutInSecondHeader, CutInSecondData, CutInFirstData };
Q_DECLARE_METATYPE(Damage)

void TestOperationsWindow::damagedArchivesShowWhatCouldBeRead_data() {
  QTest::addColumn<Damage>("damage");
  QTest::addColumn<QStringList>("listed");  // the rows before the damage
  QTest::newRow("second header corrupt") << Damage::SecondHeaderCorrupt << QStringList{"first.txt"};
  QTest::newRow("cut in the second header") << Damage::CutInSecondHeader << QStringList{"first.txt"};
  QTest::newRow("cut in the second file's data") << Damage::CutInSecondData << QStringList{"first.txt"};
  QTest::newRow("cut in the first file's data") << Damage::CutInFirstData << QStringList{};
}

// Opening a damaged archive lists what could be read, says that it is
// damaged in the tool's words, and leaves nothing of the archive open before
// in the title or the status line.
void TestOperationsWindow::damagedArchivesShowWhatCouldBeRead() {
  QFETCH(Damage, damage);
  QFETCH(QStringList, listed);
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  const QString archive = env.folders.root() + QStringLiteral("/F.lzh");
  QVERIFY(wholeArchive(src, archive));
  QByteArray bytes = readFile(archive);
  const qsizetype second = bytes.indexOf("-lh", 10) - 2;  // where the second header starts
  QVERIFY(second > 0);
  switch (damage) {
    case Damage::SecondHeaderCorrupt: bytes[second + 5] = char(bytes[second + 5] ^ 0x20); break;
    case Damage::CutInSecondHeader: bytes.truncate(second + 12); break;
    case Damage::CutInSecondData: bytes.truncate(bytes.size() - 40); break;
    case Damage::CutInFirstData: bytes.truncate(second - 40); break;
  }
  QVERIFY(writeFile(archive, bytes));

  // Another archive is open before (its one file is neither listing's totals).
  const QString other = env.folders.root() + QStringLiteral("/Other.lzh");
  QVERIFY(lha64In(src, {QStringLiteral("-a"), other, QStringLiteral("second.txt")}));
  env.dialogs.answerOpenArchive(other);
  OrvoMain &w = env.start();
  QVERIFY(click(w, "bbOpen"));
  QVERIFY(windowtest::waitListed(w));
  const QString otherTotals = statusText(w);
  QVERIFY2(otherTotals.startsWith(QStringLiteral("1 file")), qPrintable(otherTotals));

  env.dialogs.answerOpenArchive(archive);
  QVERIFY(click(w, "bbOpen"));
  QVERIFY(windowtest::waitListed(w));
  QCOMPARE(rowNames(w), listed);
  QCOMPARE(w.session().archive(), archive);
  QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - F.lzh"));
  QVERIFY2(statusText(w) != otherTotals, qPrintable(statusText(w)));
  QCOMPARE(env.dialogs.reports.size(), 1);
  const QString report = env.dialogs.reports.first();
  QVERIFY2(report.startsWith(QStringLiteral("F.lzh is damaged: the list shows what could be read "
                                            "before the damage. | The archive is damaged at byte ")),
           qPrintable(report));
  // The damage came as a record, apart from the rows.
  for (const QString &name : rowNames(w)) QVERIFY2(!name.startsWith(QStringLiteral("lha64:")), qPrintable(name));
  QCOMPARE(env.dialogs.failures, QStringList());
  // Its rows can still be extracted.
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  if (damage != Damage::CutInFirstData) {
    selectRows(w, {0});
    env.dialogs.answerChooseFolder(out);
    QVERIFY(click(w, "bbExtract"));
    QVERIFY(finishJob(w));
    QCOMPARE(readFile(out + QStringLiteral("/first.txt")), readFile(src + QStringLiteral("/first.txt")));
  }
}

#include "tst_operations_window.moc"

namespace {

bool oldFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadWrite) &&
         f.setFileTime(QDateTime(QDate(1999, 5, 5), QTime(9, 0)), QFileDevice::FileModificationTime);
}

// Every cell of every row, and the status line: what the user sees.
QStringList shownList(OrvoMain &w) {
  QStringList out;
  for (int r = 0; r <= list(w)->lastRowIndex(); ++r) {
    QStringList cells;
    for (int c = 0; c < list(w)->model()->columnCount(); ++c) cells << list(w)->cellTextAt(r, c);
    out << cells.join(u'|');
  }
  out << statusText(w);
  return out;
}

}  // namespace

void TestOperationsWindow::deleteLeavesTheListAsANewListingWould_data() {
  // The archive: e00.txt .. e39.txt, top.txt, and the folder z/ with a.txt .. n.txt.
  QTest::addColumn<QStringList>("chosen");  // empty: every row
  QTest::addColumn<bool>("listedAgain");
  QTest::newRow("two neighbours") << QStringList{"e05.txt", "e06.txt"} << false;
  QStringList everyOther;  // twenty separate runs of rows
  for (int i = 0; i < 40; i += 2) everyOther << QStringLiteral("e%1.txt").arg(i, 2, 10, QLatin1Char('0'));
  QTest::newRow("twenty scattered rows") << everyOther << false;
  QTest::newRow("a folder row and a file below it") << QStringList{"z/", "z/c.txt"} << false;
  // The tool dates an empty archive by the file itself: listed again.
  QTest::newRow("every row") << QStringList{} << true;
}

// After a delete the list and the totals are exactly what opening the
// archive afresh shows, whether the rows were taken out or listed again.
void TestOperationsWindow::deleteLeavesTheListAsANewListingWould() {
  QFETCH(QStringList, chosen);
  QFETCH(bool, listedAgain);
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QDir().mkpath(src + QStringLiteral("/z"));
  QStringList args{QStringLiteral("-a"), env.folders.root() + QStringLiteral("/Mixed.lzh")};
  for (int i = 0; i < 40; ++i) {
    const QString name = QStringLiteral("e%1.txt").arg(i, 2, 10, QLatin1Char('0'));
    // Sizes that make the ratio's rounding and the newest date matter.
    QVERIFY(writeFile(src + u'/' + name, QByteArray(17 * i + 1, char('a' + i % 7))));
    QFile f(src + u'/' + name);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime(QDate(2001 + i % 9, 1 + i % 12, 1 + i % 28), QTime(12, 0)),
                          QFileDevice::FileModificationTime));
    args << name;
  }
  for (char c = 'a'; c <= 'n'; ++c)
    QVERIFY(writeFile(src + QStringLiteral("/z/") + QChar(c) + QStringLiteral(".txt"), QByteArray(300, c)));
  QVERIFY(writeFile(src + QStringLiteral("/top.txt"), "top\n"));
  // The folder's files and top.txt are older than every eNN.txt, so the
  // newest date changes with the rows that go.
  for (const QString &older : QDir(src + QStringLiteral("/z")).entryList(QDir::Files))
    QVERIFY(oldFile(src + QStringLiteral("/z/") + older));
  QVERIFY(oldFile(src + QStringLiteral("/top.txt")));
  args << QStringLiteral("z") << QStringLiteral("top.txt");
  QVERIFY(lha64In(src, args));
  OrvoMain &w = env.start();
  env.dialogs.answerOpenArchive(env.folders.root() + QStringLiteral("/Mixed.lzh"));
  QVERIFY(click(w, "bbOpen"));
  QVERIFY(windowtest::waitListed(w));
  QCOMPARE(list(w)->rowCount(), 56);

  // Sorted the other way, so view rows and model rows differ.
  list(w)->sortByColumn(0, Qt::DescendingOrder);
  QList<int> rows;
  for (int r = 0; r <= list(w)->lastRowIndex(); ++r)
    if (chosen.isEmpty() || chosen.contains(list(w)->cellTextAt(r, 0))) rows << r;
  QCOMPARE(rows.size(), chosen.isEmpty() ? 56 : chosen.size());
  selectRows(w, rows);
  env.dialogs.answerConfirmDelete(true);
  const auto syncBefore = env.tools.syncRuns.size();
  QVERIFY(click(w, "bbDelete"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.tools.syncRuns.size() > syncBefore, listedAgain);
  const QStringList afterDelete = shownList(w);
  QVERIFY(list(w)->rowCount() < 56);

  // Opened afresh: listed again by the tool.
  const auto syncAfterDelete = env.tools.syncRuns.size();
  w.documentOpened(env.folders.root() + QStringLiteral("/Mixed.lzh"));
  QVERIFY(windowtest::waitListed(w));
  QCOMPARE(env.tools.syncRuns.size(), syncAfterDelete + 1);
  QCOMPARE(afterDelete, shownList(w));
}
