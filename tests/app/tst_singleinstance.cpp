// One window per user: a second instance cannot listen, hands its files over
// as absolute paths, and a lock left by a dead process does not block.
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <atomic>
#include <thread>

#include "app/singleinstance.h"

class TestSingleInstance : public QObject {
  Q_OBJECT
private slots:
  void secondInstanceHandsItsFilesOver() {
    QTemporaryDir dir;
    SingleInstance first(dir.path(), QStringLiteral("orvo-test"));
    QVERIFY(first.listen());
    QSignalSpy got(&first, &SingleInstance::filesReceived);

    SingleInstance second(dir.path(), QStringLiteral("orvo-test"));
    QVERIFY(!second.listen());
    // send() blocks until the answer: it runs on a thread of its own, as in
    // another process, while this thread's event loop serves.
    std::atomic<bool> sent{false};
    const QString cwd = QDir::currentPath();
    std::thread sender([&] {
      sent = second.send({QStringLiteral("rel/a b.lzh"), QStringLiteral("/abs/x.lha")}, 5000);
    });
    QTRY_COMPARE_WITH_TIMEOUT(got.count(), 1, 10000);
    sender.join();
    QVERIFY(sent);
    QCOMPARE(got.at(0).at(0).toStringList(),
             (QStringList{cwd + QStringLiteral("/rel/a b.lzh"), QStringLiteral("/abs/x.lha")}));
  }

  void nobodyListeningMeansSendFails() {
    QTemporaryDir dir;
    SingleInstance lone(dir.path(), QStringLiteral("orvo-none"));
    QVERIFY(!lone.send({QStringLiteral("/a.lzh")}, 500));
  }

  void aLockOfADeadProcessIsTakenOver() {
    QTemporaryDir dir;
    const QString name = QStringLiteral("orvo-stale");
    // A lock file naming a process that has ended.
    QProcess p;
    p.start(QStringLiteral("/bin/true"));
    QVERIFY(p.waitForFinished());
    const qint64 deadPid = p.processId() ? p.processId() : 999999;
    QFile lock(dir.filePath(name + QStringLiteral(".lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nOrvo\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    SingleInstance again(dir.path(), name);
    QVERIFY(again.listen());
  }

  void defaultFolderIsPrivate() {
    const QString folder = SingleInstance::defaultFolder();
    QVERIFY(!folder.isEmpty());
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 077), 0);
    QVERIFY(SingleInstance::defaultName().startsWith(QStringLiteral("org.orvo.Orvo-")));
  }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
