// The window at scale, offscreen with the real lha64: every operation on
// 2,000 rows is one run of the tool (counted through the recording tool
// runner), a batch of overwrite questions comes once per existing file in
// archive order, Stop leaves the archive and the target as they were, a file
// handed over during a job waits for its end, quitting during a job asks
// first and leaves no temporary file of the tool, and opening an archive of
// 20,000 entries leaves the event loop running while it is listed.
#include "app/archiveview.h"
#include "app/orvomain.h"
#include "app/singleinstance.h"
#include "fakedialogs.h"
#include "faketools.h"
#include "lha64path.h"
#include "operations/archivesession.h"
#include "realtoolwindow.h"
#include "tempfolderlocations.h"
#include "windowdriving.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <atomic>
#include <thread>

namespace {

using windowtest::button;
using windowtest::click;
using windowtest::dropFiles;
using windowtest::finishJob;
using windowtest::list;
using windowtest::readFile;
using windowtest::selectRows;
using windowtest::statusText;
using windowtest::trigger;
using windowtest::writeFile;

QByteArray contentFor(int i) {
  return QByteArray("entry ") + QByteArray::number(i) + '\n' + QByteArray(i % 97, char('a' + i % 26));
}

// COUNT small files named f0000.txt ... in FOLDER; their names.
QStringList makeFiles(const QString &folder, int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) {
    const QString name = QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0'));
    writeFile(folder + QLatin1Char('/') + name, contentFor(i));
    names << name;
  }
  return names;
}

// An archive of every file in FOLDER, made by lha64 itself.
bool makeArchive(const QString &archive, const QString &folder, const QStringList &names) {
  QProcess p;
  p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(orvo_test::lha64Path(), QStringList{QStringLiteral("-a"), archive} + names);
  return p.waitForFinished(120000) && p.exitCode() == 0;
}

// Every file below FOLDER (relative path), hidden ones too.
using windowtest::filesBelow;

QByteArray digest(const QString &path) {
  QFile f(path);
  QCryptographicHash h(QCryptographicHash::Sha256);
  return f.open(QIODevice::ReadOnly) && h.addData(&f) ? h.result() : QByteArray();
}

void selectAll(OrvoMain &w) { list(w)->selectAll(); }

// Incompressible bytes, so that adding them takes a while.
bool writeRandomFile(const QString &path, qint64 bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QByteArray block(1 << 20, '\0');
  auto *rng = QRandomGenerator::global();
  for (qint64 done = 0; done < bytes; done += block.size()) {
    rng->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
    if (f.write(block) != block.size()) return false;
  }
  return true;
}

using Env = windowtest::RealToolEnv;

// Makes NAME in the special folders' root with lha64 from COUNT small files
// in "src" (their names in NAMES), then opens it in a freshly started window.
// Returns the archive's path, or an empty one when lha64 could not make it.
QString openNewArchive(Env &env, const QString &name, int count, QStringList *names = nullptr) {
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  const QStringList made = makeFiles(src, count);
  if (names) *names = made;
  const QString archive = env.folders.root() + QLatin1Char('/') + name;
  if (!makeArchive(archive, src, made)) return QString();
  env.dialogs.answerOpenArchive(archive);
  if (!click(env.start(), "bbOpen") || !windowtest::waitListed(*env.window)) return QString();
  return archive;
}

// First.lzh (three entries) and Second.lzh (one), made by lha64, and a window
// started with First.lzh open: where the hand-over tests begin.
struct TwoArchives {
  QString first, second;
  bool made = false;
};

TwoArchives openFirstOfTwo(Env &env) {
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  const QStringList names = makeFiles(src, 3);
  TwoArchives two{env.folders.root() + QStringLiteral("/First.lzh"),
                  env.folders.root() + QStringLiteral("/Second.lzh")};
  two.made = makeArchive(two.first, src, names) && makeArchive(two.second, src, names.mid(0, 1));
  env.dialogs.answerOpenArchive(two.first);
  two.made = two.made && click(env.start(), "bbOpen") && windowtest::waitListed(*env.window);
  return two;
}

// What lha64 -l prints of `archive`.
QByteArray listingOf(const QString &archive) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(orvo_test::lha64Path(), {QStringLiteral("-l"), archive});
  return p.waitForFinished(60000) ? p.readAll() : QByteArray();
}

// Starts adding a 200 MB incompressible file to the open archive: a job that
// runs long enough to be stopped or quit.
bool startLargeAdd(Env &env) {
  const QString big = env.folders.makeFolder(QStringLiteral("big")) + QStringLiteral("/big.bin");
  if (!writeRandomFile(big, qint64(200) << 20)) return false;
  env.dialogs.answerOpenFiles({big});
  return click(*env.window, "bbAdd");
}

}  // namespace

class TestWindowAtScale : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void init();
  void everyOperationOnTwoThousandRowsIsOneRun();
  void batchOverwriteAsksOncePerExistingFile_data();
  void batchOverwriteAsksOncePerExistingFile();
  void stopDuringALargeAddLeavesTheArchiveAsItWas();
  void stopDuringExtractionLeavesNoPartialFile();
  void fileHandedOverDuringAJobWaitsForItsEnd();
  void fileHandedOverWhileAQuestionIsOpenWaits();
  void fileHandedOverWhileADialogIsOpenWaits_data();
  void fileHandedOverWhileADialogIsOpenWaits();
  void quitDuringAJobAsksThenStopsCleanly_data();
  void quitDuringAJobAsksThenStopsCleanly();
  void testArchiveShowsTheResult();
  void listingTwentyThousandEntriesLeavesTheWindowResponsive();
  void theProgressBarStatesAreLoggedForTestsOutsideTheProcess();

private:
  windowtest::FreshWorkingFolder cwd_;
};

void TestWindowAtScale::initTestCase() { cwd_.enter(); }

void TestWindowAtScale::init() { windowtest::failOnWarnings(); }

void TestWindowAtScale::everyOperationOnTwoThousandRowsIsOneRun() {
  Env env;
  QStringList names;
  const QString archive = openNewArchive(env, QStringLiteral("Big.lzh"), 2000, &names);
  QVERIFY(!archive.isEmpty());
  OrvoMain &w = *env.window;
  QCOMPARE(list(w)->rowCount(), 2000);

  // Extract all rows: one run.
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  selectAll(w);
  env.dialogs.answerChooseFolder(out);
  qsizetype runs = env.tools.started.size();
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.tools.started.size() - runs, 1);
  QCOMPARE(filesBelow(out).size(), 2000);
  QCOMPARE(readFile(out + QStringLiteral("/f1234.txt")), contentFor(1234));

  // Delete 1,000 rows (every other one): one run.
  QList<int> odd;
  for (int r = 1; r < 2000; r += 2) odd << r;
  selectRows(w, odd);
  env.dialogs.answerConfirmDelete(true);
  runs = env.tools.started.size();
  QVERIFY(click(w, "bbDelete"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.tools.started.size() - runs, 1);
  QCOMPARE(list(w)->rowCount(), 1000);
  QCOMPARE(list(w)->cellTextAt(1, 0), QStringLiteral("f0002.txt"));

  // Drop 2,000 files of one folder: one run, one rewrite of the archive.
  const QString more = env.folders.makeFolder(QStringLiteral("more"));
  QStringList dropped;
  for (const QString &n : makeFiles(more, 2000)) dropped << more + QLatin1Char('/') + QStringLiteral("new-") + n;
  for (int i = 0; i < 2000; ++i) QVERIFY(QFile::rename(more + QLatin1Char('/') + names[i], dropped[i]));
  runs = env.tools.started.size();
  dropFiles(w, dropped);
  QVERIFY(finishJob(w));
  QCOMPARE(env.tools.started.size() - runs, 1);
  QCOMPARE(list(w)->rowCount(), 3000);

  // LHA to ZIP of all 3,000 rows: one run of the tool.
  runs = env.tools.started.size();
  QVERIFY(trigger(w, "ToolsConverttoZip"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.tools.started.size() - runs, 1);
  QVERIFY(QFileInfo(env.folders.root() + QStringLiteral("/Big.zip")).size() > 0);
  QCOMPARE(env.tools.overlaps, 0);
  // No names file is left in the private temporary folder.
  QCOMPARE(filesBelow(env.folders.temporary()), QStringList());
}

void TestWindowAtScale::batchOverwriteAsksOncePerExistingFile_data() {
  QTest::addColumn<QList<int>>("answers");    // 1 Skip, 2 Overwrite, 3 Overwrite all
  QTest::addColumn<QStringList>("asked");     // existing files asked about, in order
  QTest::addColumn<QStringList>("replaced");  // existing files that get the archive's bytes
  const QStringList existing{"f0001.txt", "f0003.txt", "f0004.txt", "f0008.txt"};
  QTest::newRow("skip every one") << QList<int>{1, 1, 1, 1} << existing << QStringList{};
  QTest::newRow("overwrite, skip, overwrite, skip")
      << QList<int>{2, 1, 2, 1} << existing << QStringList{"f0001.txt", "f0004.txt"};
  QTest::newRow("skip, then overwrite all") << QList<int>{1, 3} << QStringList{"f0001.txt", "f0003.txt"}
                                            << QStringList{"f0003.txt", "f0004.txt", "f0008.txt"};
  QTest::newRow("overwrite all at once") << QList<int>{3} << QStringList{"f0001.txt"} << existing;
}

void TestWindowAtScale::batchOverwriteAsksOncePerExistingFile() {
  QFETCH(QList<int>, answers);
  QFETCH(QStringList, asked);
  QFETCH(QStringList, replaced);
  Env env;
  QStringList names;
  QVERIFY(!openNewArchive(env, QStringLiteral("Ten.lzh"), 10, &names).isEmpty());
  OrvoMain &w = *env.window;
  QCOMPARE(list(w)->rowCount(), 10);

  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  const QByteArray old = "the user's own file\n";
  for (const char *n : {"f0001.txt", "f0003.txt", "f0004.txt", "f0008.txt"})
    QVERIFY(writeFile(out + QLatin1Char('/') + n, old));
  QStringList askedAbout;
  env.dialogs.whileOpen = [&](FakeDialogs::Kind k) {
    if (k == FakeDialogs::Kind::AskOverwrite) askedAbout << statusText(w);
  };
  selectAll(w);
  env.dialogs.answerChooseFolder(out);
  for (int a : answers) env.dialogs.answerOverwrite(OverwriteAnswer(a));
  const qsizetype runs = env.tools.started.size();
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::AskOverwrite), asked.size());
  QCOMPARE(env.dialogs.pending(), 0);
  QCOMPARE(env.dialogs.failures, QStringList());
  for (const QString &text : askedAbout) QCOMPARE(text, QStringLiteral("Overwrite?"));
  // One run, and one more with -f only when something is to be overwritten.
  QCOMPARE(env.tools.started.size() - runs, replaced.isEmpty() ? 1 : 2);
  for (int i = 0; i < 10; ++i) {
    const QString n = names[i];
    const bool wasThere = QStringList{"f0001.txt", "f0003.txt", "f0004.txt", "f0008.txt"}.contains(n);
    const QByteArray want = !wasThere || replaced.contains(n) ? contentFor(i) : old;
    QCOMPARE(readFile(out + QLatin1Char('/') + n), want);
  }
  QCOMPARE(env.tools.overlaps, 0);
}

void TestWindowAtScale::stopDuringALargeAddLeavesTheArchiveAsItWas() {
  Env env;
  const QString archive = openNewArchive(env, QStringLiteral("Keep.lzh"), 3);
  QVERIFY(!archive.isEmpty());
  const QByteArray before = digest(archive);
  OrvoMain &w = *env.window;

  QVERIFY(startLargeAdd(env));
  // The progress moves while the large file is packed: the bar shows it.
  auto *bar = windowtest::part<QProgressBar>(w, "pbProgress");
  QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && bar->value() > 0 && bar->value() < 1000, 60000);
  QVERIFY(button(w, "bbStop")->isVisible());
  QTRY_VERIFY2_WITH_TIMEOUT(statusText(w).startsWith(QStringLiteral("Adding big.bin")), qPrintable(statusText(w)),
                            10000);
  QVERIFY(bar->isVisible());
  QTest::mouseClick(button(w, "bbStop"), Qt::LeftButton);
  QVERIFY(finishJob(w, 30000));
  QVERIFY(w.session().lastResult().stopped);
  QCOMPARE(digest(archive), before);
  QCOMPARE(QDir(env.folders.root()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Keep.lzh")});
  QVERIFY(!button(w, "bbStop")->isVisible());
  QVERIFY(!bar->isVisible());
  QCOMPARE(list(w)->rowCount(), 3);
}

void TestWindowAtScale::stopDuringExtractionLeavesNoPartialFile() {
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QVERIFY(writeRandomFile(src + QStringLiteral("/a.bin"), qint64(8) << 20));
  QVERIFY(writeRandomFile(src + QStringLiteral("/huge.bin"), qint64(400) << 20));
  const QString archive = env.folders.root() + QStringLiteral("/Huge.lzh");
  QVERIFY(makeArchive(archive, src, {QStringLiteral("a.bin"), QStringLiteral("huge.bin")}));
  env.dialogs.answerOpenArchive(archive);
  OrvoMain &w = env.start();
  QVERIFY(click(w, "bbOpen"));
  QVERIFY(windowtest::waitListed(w));
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  selectAll(w);
  env.dialogs.answerChooseFolder(out);
  QVERIFY(click(w, "bbExtract"));
  // huge.bin is being written: its progress line is up, or its hidden
  // temporary file is there (the line can be replaced between two looks
  // when the disk is fast).
  const auto writingHuge = [&] {
    return statusText(w).startsWith(QStringLiteral("Extracting huge.bin")) ||
           !QDir(out).entryList({QStringLiteral(".huge.bin.lha64-*")}, QDir::Files | QDir::Hidden).isEmpty();
  };
  QTRY_VERIFY2_WITH_TIMEOUT(writingHuge(), qPrintable(statusText(w)), 60000);
  QVERIFY(trigger(w, "ArchiveStop"));  // Archive > Stop (Escape)
  QVERIFY(finishJob(w, 30000));
  QVERIFY(w.session().lastResult().stopped);
  // What was written is whole; what was cut off is not there at all.
  for (const QString &f : filesBelow(out))
    QCOMPARE(digest(out + QLatin1Char('/') + f), digest(src + QLatin1Char('/') + f));
  QVERIFY(!QFileInfo::exists(out + QStringLiteral("/huge.bin")));
}

void TestWindowAtScale::fileHandedOverDuringAJobWaitsForItsEnd() {
  Env env;
  const TwoArchives two = openFirstOfTwo(env);
  QVERIFY(two.made);
  const QString &first = two.first, &second = two.second;
  OrvoMain &w = *env.window;
  const QString big = env.folders.makeFolder(QStringLiteral("big")) + QStringLiteral("/big.bin");
  QVERIFY(writeRandomFile(big, qint64(48) << 20));

  // The running instance, wired as main() wires it.
  QTemporaryDir sock;
  SingleInstance running(sock.path(), QStringLiteral("orvo-handover"));
  QVERIFY(running.listen());
  connect(&running, &SingleInstance::filesReceived, &w, [&w](const QStringList &files) {
    for (const QString &f : files) w.documentOpened(f);
  });

  env.dialogs.answerOpenFiles({big});
  QVERIFY(click(w, "bbAdd"));
  QTRY_VERIFY2_WITH_TIMEOUT(statusText(w).startsWith(QStringLiteral("Adding")), qPrintable(statusText(w)), 60000);
  // A second orvo hands the file over: it gets its answer (so it opens no
  // window of its own), and the list stays that of the first archive.
  SingleInstance later(sock.path(), QStringLiteral("orvo-handover"));
  QVERIFY(!later.listen());
  std::atomic<bool> sent{false};
  std::thread sender([&] { sent = later.send({second}, 10000); });
  QTRY_VERIFY_WITH_TIMEOUT(sent, 15000);
  sender.join();
  QVERIFY(w.session().job());
  QCOMPARE(w.session().archive(), first);
  QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - First.lzh"));
  QVERIFY(finishJob(w));
  // Opened once the job has ended.
  QCOMPARE(w.session().archive(), second);
  QCOMPARE(list(w)->rowCount(), 1);
  QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - Second.lzh"));
  // The add went to the first archive.
  QVERIFY(listingOf(first).contains("big.bin"));
}

void TestWindowAtScale::fileHandedOverWhileAQuestionIsOpenWaits() {
  Env env;
  const TwoArchives two = openFirstOfTwo(env);
  QVERIFY(two.made);
  const QString &first = two.first, &second = two.second;
  OrvoMain &w = *env.window;
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  QVERIFY(writeFile(out + QStringLiteral("/f0000.txt"), "old\n"));
  // While the question is open, a file is handed over.
  env.dialogs.whileOpen = [&](FakeDialogs::Kind k) {
    if (k != FakeDialogs::Kind::AskOverwrite) return;
    w.documentOpened(second);
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(w.session().archive(), first);
    QCOMPARE(list(w)->rowCount(), 3);
  };
  selectAll(w);
  env.dialogs.answerChooseFolder(out);
  env.dialogs.answerOverwrite(OverwriteAnswer::Overwrite);
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  // The answer went to the first archive's extraction.
  QCOMPARE(readFile(out + QStringLiteral("/f0000.txt")), contentFor(0));
  QCOMPARE(w.session().archive(), second);
  QCOMPARE(list(w)->rowCount(), 1);
}

void TestWindowAtScale::fileHandedOverWhileADialogIsOpenWaits_data() {
  QTest::addColumn<bool>("failure");
  QTest::newRow("delete confirmation") << false;
  QTest::newRow("failure report") << true;
}

// A file handed over while the delete confirmation or a failure report is
// open waits for it to close: the delete acts on the archive it was
// confirmed for, and the second archive opens afterwards, untouched.
void TestWindowAtScale::fileHandedOverWhileADialogIsOpenWaits() {
  QFETCH(bool, failure);
  Env env;
  const TwoArchives two = openFirstOfTwo(env);
  QVERIFY(two.made);
  const QString &first = two.first, &second = two.second;
  OrvoMain &w = *env.window;
  QCOMPARE(list(w)->rowCount(), 3);
  const FakeDialogs::Kind handOverIn = failure ? FakeDialogs::Kind::Report : FakeDialogs::Kind::ConfirmDelete;
  bool handedOver = false;
  env.dialogs.whileOpen = [&](FakeDialogs::Kind k) {
    if (k != handOverIn || handedOver) return;
    handedOver = true;
    w.documentOpened(second);
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(w.session().archive(), first);
  };
  if (failure) {
    // A damaged copy of the first archive: its test fails with a report.
    QFile f(first);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(f.size() - 8));
    QVERIFY(f.write("XXXX") == 4);
    f.close();
    QVERIFY(trigger(w, "ArchiveTest"));
  } else {
    selectRows(w, {0});
    env.dialogs.answerConfirmDelete(true);
    QVERIFY(click(w, "bbDelete"));
  }
  QVERIFY(finishJob(w));
  QVERIFY(handedOver);
  QVERIFY(QTest::qWaitFor([&] { return w.session().archive() == second; }, 5000));
  QCOMPARE(list(w)->rowCount(), 1);
  QVERIFY(listingOf(second).contains("f0000.txt"));
  if (!failure) {
    const QByteArray listed = listingOf(first);
    QVERIFY2(!listed.contains("f0000.txt") && listed.contains("f0001.txt"), listed.constData());
  }
}

void TestWindowAtScale::quitDuringAJobAsksThenStopsCleanly_data() {
  QTest::addColumn<bool>("stop");
  QTest::newRow("cancel keeps the job") << false;
  QTest::newRow("stop and quit") << true;
}

void TestWindowAtScale::quitDuringAJobAsksThenStopsCleanly() {
  QFETCH(bool, stop);
  Env env;
  const QString archive = openNewArchive(env, QStringLiteral("Quit.lzh"), 2);
  QVERIFY(!archive.isEmpty());
  const QByteArray before = digest(archive);
  OrvoMain &w = *env.window;
  QVERIFY(startLargeAdd(env));
  QTRY_VERIFY2_WITH_TIMEOUT(statusText(w).startsWith(QStringLiteral("Adding")), qPrintable(statusText(w)), 60000);

  env.dialogs.answerStopAndQuit(stop);
  w.close();
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::StopAndQuit), 1);
  if (!stop) {
    QVERIFY(w.isVisible());
    QVERIFY(w.session().job());
    QVERIFY(finishJob(w));
    QVERIFY(w.session().lastResult().succeeded());
    QVERIFY(digest(archive) != before);
  } else {
    QVERIFY(!w.isVisible());
    QVERIFY(!w.session().job());
    QCOMPARE(digest(archive), before);
  }
  // No temporary file of the tool beside the archive.
  QCOMPARE(QDir(env.folders.root()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Quit.lzh")});
}

void TestWindowAtScale::testArchiveShowsTheResult() {
  Env env;
  QVERIFY(!openNewArchive(env, QStringLiteral("T.lzh"), 3).isEmpty());
  OrvoMain &w = *env.window;
  const qsizetype runs = env.tools.started.size();
  QVERIFY(trigger(w, "ArchiveTest"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.tools.started.size() - runs, 1);
  QVERIFY(env.tools.started.last().contains(QStringLiteral(" -t ")));
  QCOMPARE(statusText(w), QStringLiteral("All entries tested OK"));
}

// The listing runs in the background: documentOpened() returns before any
// row is in, and a timer of the window's thread keeps firing until the rows
// arrive.
void TestWindowAtScale::listingTwentyThousandEntriesLeavesTheWindowResponsive() {
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("many"));
  QStringList names;
  for (int i = 0; i < 20000; ++i) {
    const QString name = QStringLiteral("e%1.txt").arg(i, 5, 10, QLatin1Char('0'));
    QFile f(src + QLatin1Char('/') + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    names << name;
  }
  const QString archive = env.folders.root() + QStringLiteral("/Many.lzh");
  QVERIFY(makeArchive(archive, src, names));
  OrvoMain &w = env.start();
  const auto *session = w.findChild<ArchiveSession *>();
  QVERIFY(session);
  int ticks = 0;
  int ticksWhenListed = -1;
  QTimer pulse;
  pulse.setInterval(1);
  connect(&pulse, &QTimer::timeout, this, [&ticks] { ++ticks; });
  connect(session, &ArchiveSession::listed, this, [&] { ticksWhenListed = ticks; });
  pulse.start();
  w.documentOpened(archive);
  QCOMPARE(ticksWhenListed, -1);  // not listed inside the call
  QVERIFY(session->isListing());
  QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - Many.lzh"));
  QVERIFY(windowtest::waitListed(w, 300000));
  QVERIFY2(ticksWhenListed > 0, "no event was processed while the archive was listed");
  QCOMPARE(list(w)->rowCount(), 20000);
  QCOMPARE(qsizetype(session->entries().size()), qsizetype(20000));
}

// With ORVO_PROGRESS_LOG set, the window writes each state of its progress
// bar as it sets it from the job's reports: shown with values in range while
// an extraction of 2,000 entries runs, hidden after it.
void TestWindowAtScale::theProgressBarStatesAreLoggedForTestsOutsideTheProcess() {
  Env env;
  const QString log = env.folders.root() + QStringLiteral("/progress.log");
  qputenv("ORVO_PROGRESS_LOG", QFile::encodeName(log));
  const QString archive = openNewArchive(env, QStringLiteral("P.lzh"), 2000);
  qunsetenv("ORVO_PROGRESS_LOG");
  QVERIFY(!archive.isEmpty());
  OrvoMain &w = *env.window;
  QFile::remove(log);  // the states of the add that made the archive
  selectAll(w);
  env.dialogs.answerChooseFolder(env.folders.makeFolder(QStringLiteral("out")));
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QFile f(log);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QStringList states = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  QVERIFY2(states.size() >= 2, qPrintable(states.join(u',')));
  QCOMPARE(states.last(), QStringLiteral("hidden"));
  int shown = 0;
  for (const QString &s : states) {
    if (!s.startsWith(QStringLiteral("shown "))) continue;
    ++shown;
    const int value = s.mid(6).toInt();
    QVERIFY2(value >= 0 && value <= 1000, qPrintable(s));
  }
  QVERIFY(shown > 0);
}

QTEST_MAIN(TestWindowAtScale)
#include "tst_window_at_scale.moc"
