// The window asks before anything in an archive is lost, and answers every
// action: offscreen, with the real lha64 and the dialogs answered by script.
// Adding over names the archive holds asks once; a delete counts what really
// goes; Extract and Delete wait for a selection; a stop, a conversion and a
// second archive named at start each say what happened; the progress is the
// share done while the overwrite question is open.
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "archivefixture.h"
#include "fakedialogs.h"
#include "lha64path.h"
#include "platform/qttoolrunner.h"
#include "urlcatcher.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

using Env = WindowEnv<QtToolRunner>;
using windowtest::action;
using windowtest::button;
using windowtest::click;
using windowtest::finishJob;
using windowtest::list;
using windowtest::menu;
using windowtest::readFile;
using windowtest::selectRows;
using windowtest::statusText;
using windowtest::trigger;
using windowtest::writeFile;

// The content of one entry as an independent reader extracts it; "<none>"
// when the archive does not hold it.
QByteArray entryContent(const QString &archive, const QString &name) {
  QProcess p;
  p.start(QStringLiteral("bsdtar"), {QStringLiteral("-xOf"), archive, name});
  if (!p.waitForFinished(30000)) return "<bsdtar hung>";
  return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray("<none>");
}

// The rows of the list by name, in view order.
using windowtest::rowNames;

// Opens `archive` and waits until it is listed and nothing is held back.
bool openAndWait(OrvoMain &w, const QString &archive) {
  w.documentOpened(archive);
  if (!windowtest::waitListed(w)) return false;
  return QTest::qWaitFor([&w] { return list(w)->rowCount() > 0 && w.idle(); }, 30000);
}

// Runs lha64 -a in `folder` on `names` (folders are stored with their own
// entry and everything below them).
bool packFolder(const QString &folder, const QString &archive, const QStringList &names) {
  QProcess p;
  p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(orvo_test::lha64Path(), QStringList{QStringLiteral("-a"), archive} + names);
  return p.waitForFinished(60000) && p.exitCode() == 0;
}

enum class AddWay { Files, Folder, Drop };

}  // namespace

Q_DECLARE_METATYPE(AddWay)
Q_DECLARE_METATYPE(ExistingEntriesAnswer)

class TestAnswers : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { ORVO_REQUIRE_LHA64(); }
  void addOverExistingNamesAsksOnce_data();
  void addOverExistingNamesAsksOnce();
  void addOfOnlyNewNamesAsksNothing();
  void deleteSaysWhatReallyGoes_data();
  void deleteSaysWhatReallyGoes();
  void extractAndDeleteWaitForASelection();
  void stopSaysWhatHappened_data();
  void stopSaysWhatHappened();
  void overwriteQuestionCancelStopsTheExtraction();
  void progressIsTheShareDoneAtTheQuestion_data();
  void progressIsTheShareDoneAtTheQuestion();
  void doubleClickAsksAboutOneFileAndEachOutcomeReplacesTheLast();
  void convertToZipSaysWhereAndNeverOffersToReplaceAFolder_data();
  void convertToZipSaysWhereAndNeverOffersToReplaceAFolder();
  void severalArchivesAtStartOpenTheFirstAndSaySo();
  void openRecentWaitsForARecentArchive();
};

// The archive holds readme.txt and docs/a.txt; the add brings a new
// readme.txt and fresh.txt (Add Files, a drop) or a folder docs with a new
// a.txt and b.txt (Add Folder).
void TestAnswers::addOverExistingNamesAsksOnce_data() {
  QTest::addColumn<AddWay>("way");
  QTest::addColumn<ExistingEntriesAnswer>("answer");
  using A = ExistingEntriesAnswer;
  const struct {
    const char *name;
    AddWay way;
  } ways[] = {{"Add Files", AddWay::Files}, {"Add Folder", AddWay::Folder}, {"drop", AddWay::Drop}};
  const struct {
    const char *name;
    A answer;
  } answers[] = {{"Replace", A::Replace}, {"Skip Existing", A::SkipExisting}, {"Cancel", A::Cancel}};
  for (const auto &way : ways)
    for (const auto &answer : answers) QTest::addRow("%s, %s", way.name, answer.name) << way.way << answer.answer;
}

void TestAnswers::addOverExistingNamesAsksOnce() {
  QFETCH(AddWay, way);
  QFETCH(ExistingEntriesAnswer, answer);
  Env env;
  OrvoMain &w = env.start();
  const QString archive = fixture::makeArchive(
      env.folders.makeFolder(QStringLiteral("a")), QStringLiteral("A.lzh"),
      {{QStringLiteral("readme.txt"), "archived readme"}, {QStringLiteral("docs/a.txt"), "archived a"}});
  QVERIFY(!archive.isEmpty());
  QVERIFY(openAndWait(w, archive));
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QVERIFY(writeFile(src + QStringLiteral("/readme.txt"), "new readme"));
  QVERIFY(writeFile(src + QStringLiteral("/fresh.txt"), "fresh"));
  QVERIFY(writeFile(src + QStringLiteral("/docs/a.txt"), "new a"));
  QVERIFY(writeFile(src + QStringLiteral("/docs/b.txt"), "new b"));

  const bool folder = way == AddWay::Folder;
  const QString replaced = folder ? QStringLiteral("docs/a.txt") : QStringLiteral("readme.txt");
  const QString added = folder ? QStringLiteral("docs/b.txt") : QStringLiteral("fresh.txt");
  const QByteArray before = entryContent(archive, replaced);
  // The picker's answer first, then the question's.
  if (way == AddWay::Files)
    env.dialogs.answerOpenFiles({src + QStringLiteral("/readme.txt"), src + QStringLiteral("/fresh.txt")});
  if (way == AddWay::Folder) env.dialogs.answerOpenFolder(src + QStringLiteral("/docs"));
  env.dialogs.answerExistingEntries(answer);
  switch (way) {
    case AddWay::Files: QVERIFY(trigger(w, "ArchiveAdd")); break;
    case AddWay::Folder: QVERIFY(trigger(w, "ArchiveAddFolder")); break;
    case AddWay::Drop:
      windowtest::dropFiles(w, {src + QStringLiteral("/readme.txt"), src + QStringLiteral("/fresh.txt")});
      break;
  }
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.failures, QStringList());
  QCOMPARE(env.dialogs.pending(), 0);
  // Asked once, naming exactly the entry that would be replaced.
  QCOMPARE(env.dialogs.existingNames, QList<QStringList>{QStringList{replaced}});
  const QByteArray now = entryContent(archive, replaced);
  const QByteArray fresh = entryContent(archive, added);
  switch (answer) {
    case ExistingEntriesAnswer::Replace:
      QCOMPARE(now, readFile(src + u'/' + replaced));
      QCOMPARE(fresh, readFile(src + u'/' + added));
      break;
    case ExistingEntriesAnswer::SkipExisting:
      QCOMPARE(now, before);
      QCOMPARE(fresh, readFile(src + u'/' + added));
      break;
    case ExistingEntriesAnswer::Cancel:
      QCOMPARE(now, before);
      QCOMPARE(fresh, QByteArray("<none>"));
      QCOMPARE(statusText(w), QStringLiteral("Nothing was added."));
      break;
  }
  QCOMPARE(env.dialogs.reports, QStringList());
}

// A folder added over the archive's own entry for it, holding only new
// names, replaces nothing: no question.
void TestAnswers::addOfOnlyNewNamesAsksNothing() {
  Env env;
  OrvoMain &w = env.start();
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QVERIFY(writeFile(src + QStringLiteral("/docs/a.txt"), "a"));
  const QString archive = env.folders.root() + QStringLiteral("/F.lzh");
  QVERIFY(packFolder(src, archive, {QStringLiteral("docs")}));
  QVERIFY(rowNames(w).isEmpty());
  QVERIFY(openAndWait(w, archive));
  QVERIFY(rowNames(w).contains(QStringLiteral("docs/")));
  const QString more = env.folders.makeFolder(QStringLiteral("more"));
  QVERIFY(writeFile(more + QStringLiteral("/docs/b.txt"), "b"));
  env.dialogs.answerOpenFolder(more + QStringLiteral("/docs"));
  QVERIFY(trigger(w, "ArchiveAddFolder"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::AskExistingEntries), 0);
  QCOMPARE(env.dialogs.failures, QStringList());
  QCOMPARE(entryContent(archive, QStringLiteral("docs/a.txt")), QByteArray("a"));
  QCOMPARE(entryContent(archive, QStringLiteral("docs/b.txt")), QByteArray("b"));
}

// dir01/ holds f0 … f4; other.txt lies beside it.
void TestAnswers::deleteSaysWhatReallyGoes_data() {
  QTest::addColumn<QStringList>("selected");
  QTest::addColumn<qint64>("entries");
  QTest::addColumn<qint64>("unselected");
  QTest::newRow("one file") << QStringList{"other.txt"} << qint64(1) << qint64(0);
  QTest::newRow("files below the folder, not the folder")
      << QStringList{"dir01/f0", "dir01/f1"} << qint64(2) << qint64(0);
  QTest::newRow("the folder row alone") << QStringList{"dir01/"} << qint64(6) << qint64(5);
  QTest::newRow("the folder and three of its five")
      << QStringList{"dir01/", "dir01/f0", "dir01/f1", "dir01/f2"} << qint64(6) << qint64(2);
  QTest::newRow("everything") << QStringList{"dir01/",   "dir01/f0", "dir01/f1", "dir01/f2",
                                             "dir01/f3", "dir01/f4", "other.txt"}
                              << qint64(7) << qint64(0);
}

void TestAnswers::deleteSaysWhatReallyGoes() {
  QFETCH(QStringList, selected);
  QFETCH(qint64, entries);
  QFETCH(qint64, unselected);
  Env env;
  OrvoMain &w = env.start();
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  for (int i = 0; i < 5; ++i) QVERIFY(writeFile(src + QStringLiteral("/dir01/f%1").arg(i), "f"));
  QVERIFY(writeFile(src + QStringLiteral("/other.txt"), "o"));
  const QString archive = env.folders.root() + QStringLiteral("/D.lzh");
  QVERIFY(packFolder(src, archive, {QStringLiteral("dir01"), QStringLiteral("other.txt")}));
  QVERIFY(openAndWait(w, archive));
  const QStringList all = rowNames(w);
  QCOMPARE(all.size(), 7);
  QList<int> rows;
  for (const QString &name : selected) {
    QVERIFY2(all.contains(name), qPrintable(name));
    rows << int(all.indexOf(name));
  }

  // Cancel first: nothing goes.
  selectRows(w, rows);
  env.dialogs.answerConfirmDelete(false);
  QVERIFY(trigger(w, "ArchiveDelete"));
  QCOMPARE(env.dialogs.deleteCounts, (QList<QPair<qint64, qint64>>{{entries, unselected}}));
  QVERIFY(w.idle());
  QCOMPARE(rowNames(w), all);

  // Then Delete: exactly the counted entries go.
  selectRows(w, rows);
  env.dialogs.answerConfirmDelete(true);
  QVERIFY(trigger(w, "ArchiveDelete"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.deleteCounts.size(), 2);
  QCOMPARE(env.dialogs.deleteCounts.last(), (QPair<qint64, qint64>{entries, unselected}));
  QCOMPARE(rowNames(w).size(), all.size() - int(entries));
  QCOMPARE(env.dialogs.failures, QStringList());
}

void TestAnswers::extractAndDeleteWaitForASelection() {
  Env env;
  OrvoMain &w = env.start();
  const QString archive = fixture::makeArchive(env.folders.makeFolder(QStringLiteral("a")), QStringLiteral("S.lzh"),
                                               {{QStringLiteral("one.txt"), "1"}, {QStringLiteral("two.txt"), "2"}});
  QVERIFY(openAndWait(w, archive));
  auto state = [&w] {
    return QList<bool>{button(w, "bbExtract")->isEnabled(), button(w, "bbDelete")->isEnabled(),
                       action(w, "ArchiveExtract")->isEnabled(), action(w, "ArchiveDelete")->isEnabled()};
  };
  const QList<bool> off(4, false), on(4, true);
  list(w)->selectionModel()->clearSelection();
  QCOMPARE(state(), off);
  // Add and Test need no selection.
  QVERIFY(button(w, "bbAdd")->isEnabled() && action(w, "ArchiveTest")->isEnabled());
  // Ctrl+E and Del do nothing then: no question is asked.
  QVERIFY(!trigger(w, "ArchiveExtract"));
  QVERIFY(!trigger(w, "ArchiveDelete"));
  QTest::keyClick(list(w), Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(list(w), Qt::Key_Delete);
  QCOMPARE(env.dialogs.asked, QStringList());
  selectRows(w, {1});
  QCOMPARE(state(), on);
  list(w)->selectionModel()->clearSelection();
  QCOMPARE(state(), off);
  // The list listed again (a new archive opened) has no selection either.
  selectRows(w, {0});
  QVERIFY(openAndWait(w, archive));
  QCOMPARE(state(), off);
}

// A stop at once, before the tool has run: what the status line says once
// the archive has been listed again.
void TestAnswers::stopSaysWhatHappened_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("said");
  QTest::newRow("add") << "add"
                       << "Stopped: the archive was not changed.";
  QTest::newRow("delete") << "delete"
                          << "Stopped: the archive was not changed.";
  QTest::newRow("extract") << "extract"
                           << "Stopped: 0 of 2 files were extracted to %1.";
}

void TestAnswers::stopSaysWhatHappened() {
  QFETCH(QString, action);
  QFETCH(QString, said);
  Env env;
  OrvoMain &w = env.start();
  const QString archive = fixture::makeArchive(env.folders.makeFolder(QStringLiteral("a")), QStringLiteral("T.lzh"),
                                               {{QStringLiteral("one.txt"), "1"}, {QStringLiteral("two.txt"), "2"}});
  QVERIFY(openAndWait(w, archive));
  const QByteArray bytes = readFile(archive);
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QVERIFY(writeFile(src + QStringLiteral("/new.txt"), "n"));
  selectRows(w, {0, 1});
  if (action == QLatin1String("add")) {
    env.dialogs.answerOpenFiles({src + QStringLiteral("/new.txt")});
    QVERIFY(click(w, "bbAdd"));
  } else if (action == QLatin1String("delete")) {
    env.dialogs.answerConfirmDelete(true);
    QVERIFY(click(w, "bbDelete"));
  } else {
    env.dialogs.answerChooseFolder(out);
    QVERIFY(click(w, "bbExtract"));
  }
  QVERIFY(w.session().job());
  QVERIFY(click(w, "bbStop"));
  QVERIFY(finishJob(w));
  QTRY_COMPARE(statusText(w), said.contains(QStringLiteral("%1")) ? said.arg(out) : said);
  QCOMPARE(readFile(archive), bytes);
  QCOMPARE(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
  QCOMPARE(env.dialogs.reports, QStringList());
}

// Cancel (and Escape) at the overwrite question ends the extraction as a
// stop: nothing more is written, and the status line says how far it got.
void TestAnswers::overwriteQuestionCancelStopsTheExtraction() {
  Env env;
  OrvoMain &w = env.start();
  const QString archive = fixture::makeArchive(env.folders.makeFolder(QStringLiteral("a")), QStringLiteral("C.lzh"),
                                               {{QStringLiteral("a.txt"), "archived a"},
                                                {QStringLiteral("b.txt"), "archived b"},
                                                {QStringLiteral("c.txt"), "archived c"}});
  QVERIFY(openAndWait(w, archive));
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  QVERIFY(writeFile(out + QStringLiteral("/a.txt"), "mine a"));
  QVERIFY(writeFile(out + QStringLiteral("/b.txt"), "mine b"));
  selectRows(w, {0, 1, 2});
  env.dialogs.answerChooseFolder(out);
  env.dialogs.answerOverwrite(OverwriteAnswer::Overwrite);  // a.txt: chosen, then cancelled
  env.dialogs.answerOverwrite(OverwriteAnswer::Cancel);     // b.txt
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.overwriteNames, (QStringList{"a.txt", "b.txt"}));
  QCOMPARE(env.dialogs.overwriteMore, (QList<bool>{true, true}));
  QCOMPARE(readFile(out + QStringLiteral("/a.txt")), QByteArray("mine a"));
  QCOMPARE(readFile(out + QStringLiteral("/b.txt")), QByteArray("mine b"));
  QCOMPARE(readFile(out + QStringLiteral("/c.txt")), QByteArray("archived c"));
  QTRY_COMPARE(statusText(w), QStringLiteral("Stopped: 1 of 3 files were extracted to %1.").arg(out));
  QCOMPARE(env.dialogs.reports, QStringList());
  QCOMPARE(env.dialogs.pending(), 0);
}

// Four entries, of which `present` are already in the folder: at the first
// question the bar shows the entries that are done, not 100%.
void TestAnswers::progressIsTheShareDoneAtTheQuestion_data() {
  QTest::addColumn<int>("present");
  QTest::addColumn<int>("permille");
  QTest::newRow("all four there") << 4 << 0;
  QTest::newRow("one of four there") << 1 << 750;
  QTest::newRow("three of four there") << 3 << 250;
}

void TestAnswers::progressIsTheShareDoneAtTheQuestion() {
  QFETCH(int, present);
  QFETCH(int, permille);
  Env env;
  OrvoMain &w = env.start();
  QMap<QString, QByteArray> files;
  for (int i = 0; i < 4; ++i) files[QStringLiteral("e%1.txt").arg(i)] = "archived";
  const QString archive =
      fixture::makeArchive(env.folders.makeFolder(QStringLiteral("a")), QStringLiteral("P.lzh"), files);
  QVERIFY(openAndWait(w, archive));
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  for (int i = 0; i < present; ++i) QVERIFY(writeFile(out + QStringLiteral("/e%1.txt").arg(i), "mine"));
  QList<int> atQuestion;
  QProgressBar *bar = windowtest::part<QProgressBar>(w, "pbProgress");
  env.dialogs.whileOpen = [&](FakeDialogs::Kind k) {
    if (k == FakeDialogs::Kind::AskOverwrite) atQuestion << bar->value();
  };
  selectRows(w, {0, 1, 2, 3});
  env.dialogs.answerChooseFolder(out);
  env.dialogs.answerOverwrite(OverwriteAnswer::SkipAll);
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QCOMPARE(atQuestion, QList<int>{permille});
  // Skip All kept every file that was there, after one question.
  for (int i = 0; i < present; ++i) QCOMPARE(readFile(out + QStringLiteral("/e%1.txt").arg(i)), QByteArray("mine"));
  for (int i = present; i < 4; ++i) QCOMPARE(readFile(out + QStringLiteral("/e%1.txt").arg(i)), QByteArray("archived"));
  QCOMPARE(env.dialogs.pending(), 0);
}

// A double-click asks about its one file only (no "All" answers), and each
// double-click's outcome replaces what the one before said.
void TestAnswers::doubleClickAsksAboutOneFileAndEachOutcomeReplacesTheLast() {
  Env env;
  OrvoMain &w = env.start();
  const QString archive = fixture::makeArchive(env.folders.makeFolder(QStringLiteral("a")), QStringLiteral("O.lzh"),
                                               {{QStringLiteral("note.txt"), "archived"}});
  QVERIFY(openAndWait(w, archive));
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  const QString desk = env.folders.desktop() + QStringLiteral("/note.txt");
  QVERIFY(writeFile(desk, "mine"));
  env.dialogs.answerOverwrite(OverwriteAnswer::Skip);
  windowtest::doubleClickRow(w, 0);
  QCOMPARE(env.dialogs.overwriteMore, QList<bool>{false});
  QVERIFY2(statusText(w).contains(QStringLiteral("was not opened")), qPrintable(statusText(w)));
  QVERIFY(catcher.opened.isEmpty());
  QVERIFY(QFile::remove(desk));
  windowtest::doubleClickRow(w, 0);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(desk)});
  QCOMPARE(statusText(w), QStringLiteral("note.txt was extracted to %1 and opened").arg(env.folders.desktop()));
  QCOMPARE(env.dialogs.pending(), 0);
}

void TestAnswers::convertToZipSaysWhereAndNeverOffersToReplaceAFolder_data() {
  QTest::addColumn<QString>("there");  // what sample.zip is before: nothing, a file or a folder
  QTest::addColumn<bool>("offered");   // "Replace" offered
  QTest::addColumn<QString>("written");
  QTest::newRow("nothing there") << "" << false << "sample.zip";
  QTest::newRow("a file") << "file" << true << "sample (2).zip";
  QTest::newRow("a folder") << "folder" << false << "sample (2).zip";
}

void TestAnswers::convertToZipSaysWhereAndNeverOffersToReplaceAFolder() {
  QFETCH(QString, there);
  QFETCH(bool, offered);
  QFETCH(QString, written);
  Env env;
  OrvoMain &w = env.start();
  const QString folder = env.folders.makeFolder(QStringLiteral("a"));
  const QString archive =
      fixture::makeArchive(folder, QStringLiteral("sample.lzh"), {{QStringLiteral("in.txt"), "inside"}});
  QVERIFY(openAndWait(w, archive));
  if (there == QLatin1String("file")) QVERIFY(writeFile(folder + QStringLiteral("/sample.zip"), "not mine to lose"));
  if (there == QLatin1String("folder")) QVERIFY(QDir().mkpath(folder + QStringLiteral("/sample.zip")));
  if (!there.isEmpty()) env.dialogs.answerReplace(ExistingFileAnswer::KeepBoth);
  // An older message in the status line first: the test's outcome.
  QVERIFY(trigger(w, "ArchiveTest"));
  QVERIFY(finishJob(w));
  QTRY_COMPARE(statusText(w), QStringLiteral("All entries tested OK"));
  QVERIFY(trigger(w, "ToolsConverttoZip"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.replaceOffered, there.isEmpty() ? QList<bool>{} : QList<bool>{offered});
  const QString path = folder + u'/' + written;
  QVERIFY(QFileInfo(path).isFile());
  QTRY_COMPARE(statusText(w), QStringLiteral("The ZIP file was written to %1").arg(path));
  QCOMPARE(env.dialogs.reports, QStringList());
}

// One window shows one archive: the first of several named at start is
// opened, and the status line names the others.
void TestAnswers::severalArchivesAtStartOpenTheFirstAndSaySo() {
  Env env;
  OrvoMain &w = env.start();
  const QString folder = env.folders.makeFolder(QStringLiteral("a"));
  const QString a = fixture::makeArchive(folder, QStringLiteral("a.lzh"), {{QStringLiteral("in-a.txt"), "a"}});
  const QString b = fixture::makeArchive(folder, QStringLiteral("b.lzh"), {{QStringLiteral("in-b.txt"), "b"}});
  const QString c = fixture::makeArchive(folder, QStringLiteral("c.lzh"), {{QStringLiteral("in-c.txt"), "c"}});
  w.documentsOpened({a, b});
  QVERIFY(finishJob(w));
  QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - a.lzh"));
  QCOMPARE(rowNames(w), QStringList{"in-a.txt"});
  QTRY_COMPARE(statusText(w),
               QStringLiteral("Only a.lzh was opened (one window shows one archive): b.lzh was not opened."));
  w.documentsOpened({c, a, b});
  QVERIFY(finishJob(w));
  QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - c.lzh"));
  QTRY_COMPARE(statusText(w),
               QStringLiteral("Only c.lzh was opened (one window shows one archive): a.lzh, b.lzh were not opened."));
  QCOMPARE(env.dialogs.reports, QStringList());
}

void TestAnswers::openRecentWaitsForARecentArchive() {
  Env env;
  OrvoMain &w = env.start();
  QMenu *recent = menu(w, "FileOpenRecent");
  QVERIFY(recent->actions().isEmpty());
  QVERIFY(!recent->menuAction()->isEnabled());
  const QString archive = fixture::makeArchive(env.folders.makeFolder(QStringLiteral("a")), QStringLiteral("R.lzh"),
                                               {{QStringLiteral("r.txt"), "r"}});
  QVERIFY(openAndWait(w, archive));
  QVERIFY(recent->menuAction()->isEnabled());
  // The archive goes away, and choosing it takes it off the list: the list
  // is empty again.
  QVERIFY(QFile::remove(archive));
  QCOMPARE(recent->actions().size(), 1);
  recent->actions().first()->trigger();
  QVERIFY(recent->actions().isEmpty());
  QVERIFY(!recent->menuAction()->isEnabled());
  QCOMPARE(env.dialogs.reports, QStringList{QStringLiteral("There is no file at %1. | ").arg(archive)});
}

QTEST_MAIN(TestAnswers)
#include "tst_answers.moc"
