// Adding to an archive from the window, offscreen with scripted dialogs and
// the real lha64 (bsdtar reads back what it wrote): Add Folder… adds a
// folder with everything below it, the Add and New pickers start in the
// folder used last (addpath, kept across a restart), and "Save full path to
// files" stores each item under its path below the root.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "app/startfolder.h"
#include "archivefixture.h"
#include "fakedialogs.h"
#include "lha64path.h"
#include "listing/commands.h"
#include "platform/qttoolrunner.h"
#include "savedsettings.h"
#include "tempfolderlocations.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

using windowtest::action;
using windowtest::click;
using windowtest::finishJob;
using windowtest::trigger;
using windowtest::writeFile;

struct Env : WindowEnv<QtToolRunner> {
  OrvoMain &restart() {
    window->close();
    window.reset();
    return start();
  }
};

// The file entries an independent reader finds in the archive (folders
// left out), sorted.
QStringList storedFiles(const QString &archive) {
  QProcess p;
  p.start(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archive});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {QStringLiteral("<bsdtar failed>")};
  QStringList out;
  for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
    if (!line.isEmpty() && !line.endsWith(u'/')) out << line;
  out.sort();
  return out;
}

// The file rows of the window's list, sorted.
QStringList listedFiles(OrvoMain &w) {
  QStringList out;
  for (const QString &n : windowtest::rowNames(w))
    if (!n.endsWith(u'/')) out << n;
  out.sort();
  return out;
}

// An open archive holding "first.txt", in a folder of its own.
QString openArchive(Env &env, OrvoMain &w) {
  const QString archive = fixture::makeArchive(env.folders.makeFolder(QStringLiteral("archives")),
                                               QStringLiteral("A.lzh"), {{QStringLiteral("first.txt"), "1"}});
  if (archive.isEmpty()) return {};
  w.documentOpened(archive);
  if (!windowtest::waitListed(w)) return {};
  // Listed, and nothing held back any more.
  if (!QTest::qWaitFor([&w] { return windowtest::list(w)->rowCount() == 1 && w.idle(); }, 30000)) return {};
  return archive;
}

// A path without its leading "/": how a full path is stored.
QString belowRoot(const QString &path) { return QDir::cleanPath(path).mid(1); }

}  // namespace

class TestAdding : public QObject {
  Q_OBJECT
private slots:
  void addFolderAddsEverythingBelowIt();
  void pickersStartInTheFolderUsedLast();
  void rememberedFolderOnlyWhileItIsAFolder_data();
  void rememberedFolderOnlyWhileItIsAFolder();
  void fullPathsWhenChecked_data();
  void fullPathsWhenChecked();
};

void TestAdding::addFolderAddsEverythingBelowIt() {
  ORVO_REQUIRE_LHA64();
  Env env;
  OrvoMain &w = env.start();
  const QString archive = openArchive(env, w);
  QVERIFY(!archive.isEmpty());
  const QString src = env.folders.makeFolder(QStringLiteral("pictures"));
  QVERIFY(writeFile(src + QStringLiteral("/holiday 2026/sea.jpg"), "sea"));
  QVERIFY(writeFile(src + QStringLiteral("/holiday 2026/days/one.txt"), "one"));
  QVERIFY(writeFile(src + QStringLiteral("/elsewhere.txt"), "not added"));

  // The item sits next to Add Files… and waits with the other commands.
  const QList<QAction *> items = windowtest::menu(w, "ArchiveMenu")->actions();
  QCOMPARE(items.indexOf(action(w, "ArchiveAdd")) + 1, items.indexOf(action(w, "ArchiveAddFolder")));
  QCOMPARE(action(w, "ArchiveAddFolder")->text(), QStringLiteral("Add F&older\u2026"));

  env.dialogs.answerOpenFolder(src + QStringLiteral("/holiday 2026"));
  QVERIFY(trigger(w, "ArchiveAddFolder"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.startFolders, QStringList{env.folders.desktop()});
  const QStringList want{QStringLiteral("first.txt"), QStringLiteral("holiday 2026/days/one.txt"),
                         QStringLiteral("holiday 2026/sea.jpg")};
  QCOMPARE(storedFiles(archive), want);
  QCOMPARE(listedFiles(w), want);
  // Cancelled: nothing runs, the archive stays as it was; the picker
  // started where this folder was picked.
  const qsizetype asked = env.dialogs.asked.size();
  env.dialogs.answerOpenFolder(QString());
  QVERIFY(trigger(w, "ArchiveAddFolder"));
  QCOMPARE(env.dialogs.asked.size(), asked + 1);
  QCOMPARE(env.dialogs.startFolders.last(), src);
  QVERIFY(w.idle());
  QCOMPARE(storedFiles(archive), want);

  // Held back, like Add Files…, while no archive is open (a window just
  // started).
  OrvoMain &fresh = env.restart();
  env.dialogs.answerOpenFolder(src);  // never asked
  QVERIFY(!trigger(fresh, "ArchiveAddFolder"));
  QCOMPARE(env.dialogs.pending(), 1);
}

void TestAdding::pickersStartInTheFolderUsedLast() {
  ORVO_REQUIRE_LHA64();
  Env env;
  OrvoMain &w = env.start();
  const QString archive = openArchive(env, w);
  QVERIFY(!archive.isEmpty());
  const QString docs = env.folders.makeFolder(QStringLiteral("my docs"));
  QVERIFY(writeFile(docs + QStringLiteral("/letter.txt"), "dear"));
  const QString notes = env.folders.makeFolder(QStringLiteral("notes"));
  QVERIFY(writeFile(notes + QStringLiteral("/todo.txt"), "todo"));

  // First Add: the desktop. Then the folder the files came from.
  env.dialogs.answerOpenFiles({docs + QStringLiteral("/letter.txt")});
  QVERIFY(click(w, "bbAdd"));
  QVERIFY(finishJob(w));
  env.dialogs.answerOpenFiles({notes + QStringLiteral("/todo.txt")});
  QVERIFY(click(w, "bbAdd"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.startFolders, (QStringList{env.folders.desktop(), docs}));

  // New's picker of files too; its archive dialog keeps to the archive folder.
  const QString fresh = env.folders.root() + QStringLiteral("/New.lzh");
  env.dialogs.answerSaveArchive(fresh);
  env.dialogs.answerOpenFiles({notes + QStringLiteral("/todo.txt")});
  QVERIFY(click(w, "bbNew"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.startFolders.last(), notes);
  QCOMPARE(storedFiles(fresh), QStringList{QStringLiteral("todo.txt")});

  // Kept across a restart; a cancelled pick keeps it; a folder that has gone
  // gives the desktop again.
  OrvoMain &again = env.restart();
  QCOMPARE(windowtest::savedSettings(env.folders.preferences()).addpath, notes);
  again.documentOpened(archive);
  QVERIFY(windowtest::waitListed(again));
  QVERIFY(finishJob(again));
  env.dialogs.answerOpenFiles({});
  QVERIFY(click(again, "bbAdd"));
  QVERIFY(finishJob(again));
  QCOMPARE(env.dialogs.startFolders.last(), notes);
  env.dialogs.answerOpenFiles({});  // the cancelled pick kept it
  QVERIFY(click(again, "bbAdd"));
  QVERIFY(finishJob(again));
  QCOMPARE(env.dialogs.startFolders.last(), notes);
  QVERIFY(QDir(notes).removeRecursively());
  env.dialogs.answerOpenFiles({});
  QVERIFY(click(again, "bbAdd"));
  QVERIFY(finishJob(again));
  QCOMPARE(env.dialogs.startFolders.last(), env.folders.desktop());
  QCOMPARE(env.dialogs.failures, QStringList());
  QCOMPARE(env.dialogs.pending(), 0);
}

// Every picker's start (Open, New, Add, Extract, the batch picker): the
// remembered path (plain, or quoted as earlier versions stored it) while it
// names a folder; else the fallback, also when it now names a file.
void TestAdding::rememberedFolderOnlyWhileItIsAFolder_data() {
  QTest::addColumn<QString>("remembered");  // below a scratch folder; "" for none
  QTest::addColumn<bool>("quoted");         // stored as an earlier version did
  QTest::addColumn<bool>("kept");
  for (bool quoted : {false, true}) {
    const char *how = quoted ? "quoted" : "plain";
    QTest::addRow("a folder, %s", how) << "docs" << quoted << true;
    QTest::addRow("blanks at both ends, %s", how) << " both ends " << quoted << true;
    QTest::addRow("a quote in the name, %s", how) << "it's" << quoted << true;
    QTest::addRow("gone, %s", how) << "gone" << quoted << false;
    QTest::addRow("now a file, %s", how) << "file.txt" << quoted << false;
  }
  QTest::newRow("nothing remembered") << "" << false << false;
}

void TestAdding::rememberedFolderOnlyWhileItIsAFolder() {
  QFETCH(QString, remembered);
  QFETCH(bool, quoted);
  QFETCH(bool, kept);
  QTemporaryDir scratch;
  QVERIFY(scratch.isValid());
  QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("docs")));
  QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral(" both ends ")));
  QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("it's")));
  QFile file(scratch.filePath(QStringLiteral("file.txt")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  const QString path = remembered.isEmpty() ? QString() : scratch.filePath(remembered);
  QString stored = path;
  if (quoted) stored = u'\'' + QString(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
  const QString fallback = QStringLiteral("/fallback");
  QCOMPARE(startFolder(stored, fallback), kept ? path : fallback);
}

void TestAdding::fullPathsWhenChecked_data() {
  QTest::addColumn<bool>("fullPath");
  QTest::addColumn<QString>("how");  // files, folder or drop
  QTest::newRow("files, unchecked: bare names") << false << "files";
  QTest::newRow("files, checked: paths below the root") << true << "files";
  QTest::newRow("folder, unchecked: from the folder's name") << false << "folder";
  QTest::newRow("folder, checked: paths below the root") << true << "folder";
  QTest::newRow("drop, checked: paths below the root") << true << "drop";
}

void TestAdding::fullPathsWhenChecked() {
  ORVO_REQUIRE_LHA64();
  QFETCH(bool, fullPath);
  QFETCH(QString, how);
  Env env;
  OrvoMain &w = env.start();
  const QString archive = openArchive(env, w);
  QVERIFY(!archive.isEmpty());
  if (fullPath) QVERIFY(trigger(w, "SettingsSavefullpath"));
  QCOMPARE(action(w, "SettingsSavefullpath")->isChecked(), fullPath);

  // Items from two folders, names with blanks, quotes and a dollar sign.
  const QString a = env.folders.makeFolder(QStringLiteral("one place"));
  const QString b = env.folders.makeFolder(QStringLiteral("it's $elsewhere"));
  QVERIFY(writeFile(a + QStringLiteral("/a \"1\".txt"), "a"));
  QVERIFY(writeFile(b + QStringLiteral("/sub/b.txt"), "b"));
  QStringList items, want{QStringLiteral("first.txt")};
  if (how == QLatin1String("folder")) {
    items << b + QStringLiteral("/sub");
    want << (fullPath ? belowRoot(b + QStringLiteral("/sub/b.txt")) : QStringLiteral("sub/b.txt"));
  } else {
    items << a + QStringLiteral("/a \"1\".txt") << b + QStringLiteral("/sub");
    want << (fullPath ? belowRoot(a + QStringLiteral("/a \"1\".txt")) : QStringLiteral("a \"1\".txt"))
         << (fullPath ? belowRoot(b + QStringLiteral("/sub/b.txt")) : QStringLiteral("sub/b.txt"));
  }
  want.sort();

  if (how == QLatin1String("folder")) {
    env.dialogs.answerOpenFolder(items.first());
    QVERIFY(trigger(w, "ArchiveAddFolder"));
  } else if (how == QLatin1String("files")) {
    env.dialogs.answerOpenFiles(items);
    QVERIFY(click(w, "bbAdd"));
  } else {
    windowtest::dropFiles(w, items);
  }
  QVERIFY(finishJob(w));
  QCOMPARE(storedFiles(archive), want);
  QCOMPARE(listedFiles(w), want);
  // A stored full path never starts at "/".
  for (const QString &n : storedFiles(archive)) QVERIFY2(!n.startsWith(u'/'), qPrintable(n));
  QCOMPARE(env.dialogs.failures, QStringList());
  QCOMPARE(env.dialogs.reports, QStringList());
}

QTEST_MAIN(TestAdding)
#include "tst_adding.moc"
