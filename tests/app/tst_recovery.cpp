// A damaged archive in the window, offscreen, with the real lha64 and the
// dialogs answered by script: the damage report offers "Recover Entries"
// (also Archive > Recover Entries), which lists the entries past the damage;
// those rows extract, drag out and double-click like any other; Save
// Repaired Copy writes a copy under a free name that tests clean; adding and
// deleting are refused with the reason.
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "archivefixture.h"
#include "damagedarchive.h"
#include "fakedialogs.h"
#include "lha64path.h"
#include "platform/qttoolrunner.h"
#include "urlcatcher.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

using Env = WindowEnv<QtToolRunner>;
using windowtest::action;
using windowtest::click;
using windowtest::finishJob;
using windowtest::list;
using windowtest::readFile;
using windowtest::rowNames;
using windowtest::selectRows;
using windowtest::statusText;
using windowtest::trigger;

// Three entries; the second one's header is broken at the returned offset.
struct Damaged {
  QString archive;
  qint64 brokenAt = -1;
};

Damaged makeDamaged(Env &env, const QString &name = QStringLiteral("D.lzh")) {
  const QString folder = env.folders.makeFolder(QStringLiteral("a"));
  Damaged d;
  d.archive = fixture::makeArchive(folder, name,
                                   {{QStringLiteral("a.txt"), QByteArray("first entry ").repeated(40)},
                                    {QStringLiteral("b.txt"), QByteArray("second entry ").repeated(40)},
                                    {QStringLiteral("c.txt"), QByteArray("third entry ").repeated(40)}});
  if (!d.archive.isEmpty()) d.brokenAt = fixture::breakSecondHeader(d.archive);
  return d;
}

// Opens the damaged archive, answering its damage report as told, and waits
// for its listing.
bool openDamaged(Env &env, OrvoMain &w, const QString &archive, bool recover) {
  if (recover) env.dialogs.answerReportDamage(true);
  w.documentOpened(archive);
  // A recovery lists the archive a second time, after the report.
  return QTest::qWaitFor(
      [&] { return list(w)->rowCount() > 0 && w.idle() && env.dialogs.reports.size() == (recover ? 2 : 1); }, 30000);
}

int lha64(const QStringList &args, QString *output) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(orvo_test::lha64Path(), args);
  if (!p.waitForFinished(60000)) return -1;
  *output = QString::fromUtf8(p.readAll());
  return p.exitCode();
}

}  // namespace

class TestRecovery : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { ORVO_REQUIRE_LHA64(); }
  void recoveredRowsExtractDragAndOpen_data();
  void recoveredRowsExtractDragAndOpen();
  void saveRepairedCopyTakesAFreeNameAndTestsClean();
  void repairedCopyIsNeverWrittenOverAnExistingFile();
  void addAndDeleteAreRefusedWithTheReason();
};

// Opened, the damaged archive shows the entry before the damage and offers
// recovery; recovered (by the report's button or the menu), the list shows
// the third entry too, the report names the damaged stretch, and that row
// comes out whole by Extract, by drag-out and by double-click.
void TestRecovery::recoveredRowsExtractDragAndOpen_data() {
  QTest::addColumn<bool>("byButton");
  QTest::newRow("the report's Recover Entries button") << true;
  QTest::newRow("Archive > Recover Entries") << false;
}

void TestRecovery::recoveredRowsExtractDragAndOpen() {
  QFETCH(bool, byButton);
  Env env;
  OrvoMain &w = env.start();
  const Damaged d = makeDamaged(env);
  QVERIFY(d.brokenAt > 0);
  QVERIFY(openDamaged(env, w, d.archive, byButton));
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::ReportDamage), byButton ? 1 : 0);
  QVERIFY2(env.dialogs.reports.value(0).startsWith(
               "D.lzh is damaged: the list shows what could be read before the damage. | "),
           qPrintable(env.dialogs.reports.value(0)));
  if (!byButton) {
    QCOMPARE(rowNames(w), QStringList{"a.txt"});
    QVERIFY(trigger(w, "ArchiveRecover"));
    QVERIFY(QTest::qWaitFor([&w] { return list(w)->rowCount() == 2 && w.idle(); }, 30000));
  }
  QCOMPARE(rowNames(w), (QStringList{"a.txt", "c.txt"}));
  QVERIFY(!action(w, "ArchiveRecover")->isEnabled());  // done once
  QVERIFY(action(w, "ArchiveSaveRepaired")->isEnabled());
  QCOMPARE(env.dialogs.reports.size(), 2);
  const QString report = env.dialogs.reports.at(1);
  QVERIFY2(report.startsWith("D.lzh is damaged: the list shows every entry that could be found past the damage"),
           qPrintable(report));
  QVERIFY2(report.contains(QStringLiteral("The archive is damaged at byte %1, up to byte ").arg(d.brokenAt)),
           qPrintable(report));

  // Extract the recovered row.
  const QByteArray third = QByteArray("third entry ").repeated(40);
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  selectRows(w, {1});
  env.dialogs.answerChooseFolder(out);
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QCOMPARE(readFile(out + QStringLiteral("/c.txt")), third);
  QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"c.txt"});
  QCOMPARE(rowNames(w), (QStringList{"a.txt", "c.txt"}));  // listed again past the damage

  // Drag it out.
  windowtest::pressRow(w, 1);
  const std::unique_ptr<QMimeData> mime = w.dragOutData();
  QVERIFY2(mime, qPrintable(statusText(w)));
  QCOMPARE(readFile(mime->urls().value(0).toLocalFile()), third);

  // Double-click it: it comes out on the Desktop and is opened.
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  windowtest::doubleClickRow(w, 1);
  const QString onDesktop = env.folders.desktop() + QStringLiteral("/c.txt");
  QTRY_COMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(onDesktop)});
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QCOMPARE(readFile(onDesktop), third);
  QCOMPARE(env.dialogs.reports.size(), 2);  // none of them failed
  QCOMPARE(env.dialogs.pending(), 0);
}

// Save Repaired Copy suggests "NAME (repaired).lzh" beside the archive, or
// the next free name when that exists; the copy holds the two good entries
// and tests clean, and neither the damaged archive nor the file that was
// there is changed.
void TestRecovery::saveRepairedCopyTakesAFreeNameAndTestsClean() {
  Env env;
  OrvoMain &w = env.start();
  const Damaged d = makeDamaged(env);
  QVERIFY(d.brokenAt > 0);
  const QString folder = QFileInfo(d.archive).absolutePath();
  const QString taken = folder + QStringLiteral("/D (repaired).lzh");
  QVERIFY(windowtest::writeFile(taken, "mine"));
  const QByteArray damagedBytes = readFile(d.archive);
  QVERIFY(openDamaged(env, w, d.archive, false));

  const QString copy = folder + QStringLiteral("/D (repaired) (2).lzh");
  env.dialogs.answerSaveArchive(copy);
  QVERIFY(trigger(w, "ArchiveSaveRepaired"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.suggestedNames, QStringList{"D (repaired) (2).lzh"});
  QCOMPARE(env.dialogs.startFolders.last(), folder);
  QTRY_COMPARE(statusText(w), QStringLiteral("Saved a repaired copy with 2 entries: %1").arg(copy));
  QString tested;
  QCOMPARE(lha64({QStringLiteral("-t"), copy}, &tested), 0);
  QVERIFY2(tested.contains("OK a.txt") && tested.contains("OK c.txt") && !tested.contains("b.txt"), qPrintable(tested));
  QCOMPARE(readFile(d.archive), damagedBytes);
  QCOMPARE(readFile(taken), QByteArray("mine"));
  QCOMPARE(env.dialogs.reports.size(), 1);  // the damage report at opening only
}

// A name that exists when the dialog returns is refused, in words, and the
// file stays as it was.
void TestRecovery::repairedCopyIsNeverWrittenOverAnExistingFile() {
  Env env;
  OrvoMain &w = env.start();
  const Damaged d = makeDamaged(env);
  QVERIFY(d.brokenAt > 0);
  QVERIFY(openDamaged(env, w, d.archive, true));
  const QString existing = env.folders.makeFolder(QStringLiteral("b")) + QStringLiteral("/there.lzh");
  QVERIFY(windowtest::writeFile(existing, "mine"));
  env.dialogs.answerSaveArchive(existing);
  QVERIFY(trigger(w, "ArchiveSaveRepaired"));
  QVERIFY(w.idle());
  QCOMPARE(readFile(existing), QByteArray("mine"));
  QCOMPARE(env.dialogs.reports.last(), QStringLiteral("The repaired copy was not saved. | %1 exists: choose a new "
                                                      "name for the repaired copy.")
                                           .arg(existing));
}

// Adding and deleting would write the archive anew without what follows the
// damage: each is refused before anything is asked, with the reason, and
// the archive keeps its bytes.
void TestRecovery::addAndDeleteAreRefusedWithTheReason() {
  Env env;
  OrvoMain &w = env.start();
  const Damaged d = makeDamaged(env);
  QVERIFY(d.brokenAt > 0);
  const QByteArray damagedBytes = readFile(d.archive);
  QVERIFY(openDamaged(env, w, d.archive, true));
  const QString why = QStringLiteral(
      " | Writing the archive anew would lose every entry after the damage. Use Archive "
      "> Save Repaired Copy to make a sound copy of it, then open the copy and change "
      "that.");
  const qsizetype reportsBefore = env.dialogs.reports.size();
  QVERIFY(click(w, "bbAdd"));
  QCOMPARE(env.dialogs.reports.last(), QStringLiteral("Nothing can be added to D.lzh: it is damaged.") + why);
  QVERIFY(trigger(w, "ArchiveAddFolder"));
  QCOMPARE(env.dialogs.reports.last(), QStringLiteral("Nothing can be added to D.lzh: it is damaged.") + why);
  selectRows(w, {0});
  QVERIFY(click(w, "bbDelete"));
  QCOMPARE(env.dialogs.reports.last(), QStringLiteral("Nothing can be deleted from D.lzh: it is damaged.") + why);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::OpenFiles) + env.dialogs.count(FakeDialogs::Kind::OpenFolder) +
               env.dialogs.count(FakeDialogs::Kind::ConfirmDelete),
           0);
  QCOMPARE(env.dialogs.reports.size(), reportsBefore + 3);  // one refusal each
  QVERIFY(w.idle());
  QCOMPARE(readFile(d.archive), damagedBytes);
  QCOMPARE(env.dialogs.failures, QStringList());
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
