// The Qt special folders: preferences follow XDG_CONFIG_HOME, the desktop
// falls back to the home folder, and the temporary folder is private (0700),
// unique per run and removed at the end.
#include "platform/qtfolderlocations.h"
#include "platform/scratchfolders.h"

#include <fcntl.h>
#include <unistd.h>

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
  void aTemporaryFolderNoLongerOursIsNeverUsed_data();
  void aTemporaryFolderNoLongerOursIsNeverUsed();
  void theTemporaryFolderGoesAtExitHoweverDeep();
  void theSweepSparesALockedFolder();
};

namespace {

// Makes `depth` nested folders "d" below `folder` by descriptor (their paths
// are longer than a path may be), the last holding a file; one folder on
// the way has no rights at all.
bool makeDeepChain(const QString &folder, int depth) {
  int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < depth && fd >= 0; ++i) {
    if (::mkdirat(fd, "d", 0755) != 0) return false;
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (i == depth / 2) ::fchmodat(fd, "d", 0, 0);
    ::close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  const int leaf = ::openat(fd, "leaf.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ::close(fd);
  if (leaf < 0) return false;
  ::close(leaf);
  return true;
}

}  // namespace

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

// Once the private folder is gone (a cleaner of /tmp) or changed, what
// stands at its name may be anybody's: a new folder is made with mkdtemp
// instead, and the old name is neither used nor removed.
void TestSpecialFolders::aTemporaryFolderNoLongerOursIsNeverUsed_data() {
  QTest::addColumn<QString>("shape");
  QTest::newRow("removed") << "removed";
  QTest::newRow("made again open to all (0777)") << "squatted 0777";
  QTest::newRow("made again by another user") << "other owner";
  QTest::newRow("replaced by a link to a 0700 folder") << "link";
  QTest::newRow("its mode changed to 0755") << "mode 0755";
}

void TestSpecialFolders::aTemporaryFolderNoLongerOursIsNeverUsed() {
  QFETCH(QString, shape);
  QTemporaryDir tmp;
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  const QString elsewhere = tmp.path() + QStringLiteral("/elsewhere");
  QVERIFY(QDir().mkdir(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QString first, second;
  {
    QtSpecialFolders folders;
    first = folders.temporary();
    QVERIFY(!first.isEmpty());
    const QByteArray local = QFile::encodeName(first);
    if (shape == QLatin1String("mode 0755")) {
      QCOMPARE(::chmod(local.constData(), 0755), 0);
    } else {
      QVERIFY(QDir(first).removeRecursively());
      if (shape == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, first));
      } else if (shape != QLatin1String("removed")) {
        QCOMPARE(::mkdir(local.constData(), 0700), 0);
        QCOMPARE(::chmod(local.constData(), shape == QLatin1String("squatted 0777") ? 0777 : 0700), 0);
        if (shape == QLatin1String("other owner")) {
          if (::geteuid() != 0) QSKIP("only root can give a folder to another user");
          QCOMPARE(::chown(local.constData(), 65534, 65534), 0);
        }
        QFile mark(first + QStringLiteral("/theirs.txt"));
        QVERIFY(mark.open(QIODevice::WriteOnly));
      }
    }
    second = folders.temporary();
    QVERIFY(!second.isEmpty());
    QVERIFY(second != first);
    QVERIFY(scratch::isPrivateFolder(second));
    QCOMPARE(QFileInfo(second).absolutePath(), QFileInfo(tmp.path()).absoluteFilePath());
    QCOMPARE(folders.temporary(), second);  // kept while it stays private
  }
  qputenv("TMPDIR", oldTmp);
  QVERIFY(!QFileInfo::exists(second));  // ours: removed at the end
  // Theirs: left as it stands.
  if (shape == QLatin1String("squatted 0777") || shape == QLatin1String("other owner"))
    QVERIFY(QFileInfo::exists(first + QStringLiteral("/theirs.txt")));
  if (shape == QLatin1String("link")) QVERIFY(QFileInfo(first).isSymLink() && QFileInfo(elsewhere).isDir());
  if (shape == QLatin1String("mode 0755")) QVERIFY(QFileInfo(first).isDir());
  if (shape == QLatin1String("removed")) QVERIFY(!QFileInfo::exists(first));
}

// A conversion may leave a tree deeper than any path can name, with folders
// the owner cannot enter: the private folder still goes at exit.
void TestSpecialFolders::theTemporaryFolderGoesAtExitHoweverDeep() {
  QString path;
  {
    QtSpecialFolders folders;
    path = folders.temporary();
    QVERIFY(makeDeepChain(path, 2500));
  }
  QVERIFY(!QFileInfo::exists(path));
}

// The start-up sweep removes a private folder whose Orvo is gone, and
// leaves alone the one a running Orvo (here: this process) holds.
void TestSpecialFolders::theSweepSparesALockedFolder() {
  QTemporaryDir tmp;
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  QtSpecialFolders live;
  const QString held = live.temporary();
  QString gone;
  {
    QtSpecialFolders ended;
    gone = ended.temporary();
    QVERIFY(makeDeepChain(gone, 50));
    // Its process "dies": the lock goes, the folder stays.
    QTemporaryDir copy(tmp.path() + QStringLiteral("/orvo-XXXXXX"));
    copy.setAutoRemove(false);
    QVERIFY(QDir().rmdir(copy.path()));
    QVERIFY(QDir().rename(gone, copy.path()));
    gone = copy.path();
  }
  qputenv("TMPDIR", oldTmp);
  scratch::SweepRules now;
  now.lockedAge = std::chrono::seconds(0);
  const QStringList removed = scratch::sweepStaleScratch(tmp.path(), now);
  QCOMPARE(removed, QStringList{gone});
  QVERIFY(!QFileInfo::exists(gone));
  QVERIFY(scratch::isPrivateFolder(held));
  QVERIFY(QFileInfo::exists(held + QStringLiteral("/.lock")));
}

QTEST_GUILESS_MAIN(TestSpecialFolders)
#include "tst_folderlocations.moc"
