// The Qt special folders: preferences follow XDG_CONFIG_HOME, the desktop
// falls back to the home folder, and the temporary folder is private (0700),
// unique per run and removed at the end.
#include "qtfolderlocations.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSpecialFolders : public QObject {
  Q_OBJECT
private slots:
  void preferencesHonourXdgConfigHome();
  void desktopFallsBackToHome();
  void desktopUsesXdgDesktopFolder();
  void temporaryIsPrivateUniqueAndRemoved();
  void resourcesIsTheExecutablesFolder();
};

void TestSpecialFolders::preferencesHonourXdgConfigHome() {
  QTemporaryDir dir;
  const QString config = dir.path() + QStringLiteral("/cfg");
  qputenv("XDG_CONFIG_HOME", config.toUtf8());
  QtSpecialFolders folders;
  QCOMPARE(folders.preferences(), config);
  QVERIFY(QFileInfo(config).isDir());
  qunsetenv("XDG_CONFIG_HOME");
}

// The desktop folder seen with HOME (and its .config) at `home`; the
// environment is put back afterwards.
static QString desktopForHome(const QString &home) {
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", home.toUtf8());
  qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
  const QString desktop = QtSpecialFolders().desktop();
  qputenv("HOME", oldHome);
  qunsetenv("XDG_CONFIG_HOME");
  return desktop;
}

void TestSpecialFolders::desktopFallsBackToHome() {
  QTemporaryDir home;
  QCOMPARE(desktopForHome(home.path()), home.path());
}

void TestSpecialFolders::desktopUsesXdgDesktopFolder() {
  QTemporaryDir home;
  QDir(home.path()).mkpath(QStringLiteral(".config"));
  QDir(home.path()).mkpath(QStringLiteral("Schreibtisch"));
  QFile dirs(home.path() + QStringLiteral("/.config/user-dirs.dirs"));
  QVERIFY(dirs.open(QIODevice::WriteOnly));
  dirs.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  dirs.close();
  QCOMPARE(desktopForHome(home.path()), home.path() + QStringLiteral("/Schreibtisch"));
}

void TestSpecialFolders::temporaryIsPrivateUniqueAndRemoved() {
  QString first;
  {
    QtSpecialFolders a;
    QtSpecialFolders b;
    first = a.temporary();
    QVERIFY(!first.isEmpty());
    QCOMPARE(a.temporary(), first);  // one folder per run
    QVERIFY(b.temporary() != first);
    struct stat st {};
    QCOMPARE(::stat(first.toLocal8Bit().constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QFile f(first + QStringLiteral("/x.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  QVERIFY(!QFileInfo::exists(first));
}

void TestSpecialFolders::resourcesIsTheExecutablesFolder() {
  QtSpecialFolders folders;
  QCOMPARE(folders.resources(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

QTEST_GUILESS_MAIN(TestSpecialFolders)
#include "tst_folderlocations.moc"
