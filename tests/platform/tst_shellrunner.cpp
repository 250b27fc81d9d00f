// The Qt shell runner: output of stdout and stderr together, exit codes,
// output arriving while the command runs, and a kill that also stops the
// children of the shell.
#include "qtshellrunner.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

namespace {
// A process that has ended but is not yet reaped (a zombie) counts as gone.
bool alive(pid_t pid) {
  if (::kill(pid, 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  return close < 0 || text.mid(close + 2, 1) != "Z";
}
}  // namespace

class TestShellRunner : public QObject {
  Q_OBJECT
private slots:
  void syncMergesChannels_data();
  void syncMergesChannels();
  void syncApartKeepsChannelsApart_data();
  void syncApartKeepsChannelsApart();
  void asyncDeliversOutputAndEnd();
  void outputAtTheVeryEndIsKept();
  void killStopsTheShellsChildren();
  void shellInterpretsCdAndSemicolon();
};

void TestShellRunner::syncMergesChannels_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("output");
  QTest::addColumn<int>("exitCode");
  QTest::newRow("stdout") << "printf 'a\\nb\\n'"
                          << "a\nb\n"
                          << 0;
  QTest::newRow("stderr too") << "echo out; echo err >&2; exit 3"
                              << "out\nerr\n"
                              << 3;
  QTest::newRow("utf8") << "printf '\\303\\244'" << QString::fromUtf8("\xc3\xa4") << 0;
  QTest::newRow("missing tool") << "/nonexistent/lha64 -vv x"
                                << "" << 127;
}

void TestShellRunner::syncMergesChannels() {
  QFETCH(QString, command);
  QFETCH(QString, output);
  QFETCH(int, exitCode);
  const ShellResult r = QtShellRunner().runSync(command);
  QCOMPARE(r.exitCode, exitCode);
  if (exitCode == 127) QVERIFY(r.output.contains(QStringLiteral("not found")));
  else QCOMPARE(r.output, output);
}

void TestShellRunner::syncApartKeepsChannelsApart_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("output");
  QTest::addColumn<QString>("errors");
  QTest::addColumn<int>("exitCode");
  QTest::newRow("stdout only") << "printf 'a\\nb\\n'"
                               << "a\nb\n"
                               << "" << 0;
  QTest::newRow("interleaved") << "echo one; echo bad >&2; echo two; exit 1"
                               << "one\ntwo\n"
                               << "bad\n"
                               << 1;
  QTest::newRow("stderr only") << "echo 'lha64: damaged' >&2; exit 2"
                               << ""
                               << "lha64: damaged\n"
                               << 2;
}

// The listing reads the two channels apart: what the tool lists and what it
// says went wrong never mix.
void TestShellRunner::syncApartKeepsChannelsApart() {
  QFETCH(QString, command);
  QFETCH(QString, output);
  QFETCH(QString, errors);
  QFETCH(int, exitCode);
  const ShellResult r = QtShellRunner().runSyncApart(command);
  QCOMPARE(r.output, output);
  QCOMPARE(r.errors, errors);
  QCOMPARE(r.exitCode, exitCode);
  const ShellResult missing = QtShellRunner().runSyncApart(QStringLiteral("/nonexistent/lha64 -vv x"));
  QCOMPARE(missing.exitCode, 127);
  QCOMPARE(missing.output, QString());
  QVERIFY(missing.errors.contains(QStringLiteral("not found")));
}

void TestShellRunner::asyncDeliversOutputAndEnd() {
  QtShellRunner runner;
  QObject owner;
  // The second line comes only after the test has seen the first one.
  ShellProcess *p = runner.start(QStringLiteral("echo one; sleep 0.3; echo two >&2; exit 4"), &owner);
  QSignalSpy chunks(p, &ShellProcess::output);
  QSignalSpy ended(p, &ShellProcess::finished);
  QVERIFY(p->isRunning());
  QVERIFY(chunks.wait(5000));
  QCOMPARE(chunks.first().first().toByteArray(), QByteArray("one\n"));
  QVERIFY(p->isRunning());
  QCOMPARE(p->readAll(), QByteArray("one\n"));
  QCOMPARE(p->readAll(), QByteArray());
  QVERIFY(ended.wait(5000));
  QCOMPARE(ended.first().first().toInt(), 4);
  QVERIFY(!p->isRunning());
  QCOMPARE(p->readAll(), QByteArray("two\n"));
}

void TestShellRunner::outputAtTheVeryEndIsKept() {
  // A command that prints and ends at once: every byte still reaches the
  // output signal before finished.
  QtShellRunner runner;
  QObject owner;
  ShellProcess *p = runner.start(QStringLiteral("printf 'Warning: skip to extract\\n'"), &owner);
  QByteArray seen;
  bool endedBeforeOutput = false;
  connect(p, &ShellProcess::output, p, [&](const QByteArray &c) { seen += c; });
  QSignalSpy ended(p, &ShellProcess::finished);
  connect(p, &ShellProcess::finished, p, [&] { endedBeforeOutput = seen.isEmpty(); });
  QVERIFY(ended.wait(5000));
  QVERIFY(!endedBeforeOutput);
  QCOMPARE(seen, QByteArray("Warning: skip to extract\n"));
}

void TestShellRunner::killStopsTheShellsChildren() {
  QtShellRunner runner;
  QObject owner;
  ShellProcess *p = runner.start(QStringLiteral("sleep 30 & echo $!; wait"), &owner);
  QSignalSpy chunks(p, &ShellProcess::output);
  QSignalSpy ended(p, &ShellProcess::finished);
  QVERIFY(chunks.wait(5000));
  const pid_t child = p->readAll().trimmed().toInt();
  QVERIFY(child > 0);
  QVERIFY(alive(child));
  p->kill();
  QVERIFY(ended.wait(5000));
  // The sleep was the shell's child: it must be gone too, not orphaned.
  QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 5000);
}

void TestShellRunner::shellInterpretsCdAndSemicolon() {
  const ShellResult r = QtShellRunner().runSync(QStringLiteral("cd / ; pwd"));
  QCOMPARE(r.output, QStringLiteral("/\n"));
}

QTEST_GUILESS_MAIN(TestShellRunner)
#include "tst_shellrunner.moc"
