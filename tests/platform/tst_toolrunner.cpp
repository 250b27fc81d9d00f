// The Qt tool runner: output of stdout and stderr together, exit codes,
// output arriving while the program runs, a kill that also stops the
// program's children, arguments that reach the program exactly as given,
// and the working folder. The programs run here are small /bin/sh scripts
// (the runner itself starts no shell).
#include "platform/qttoolrunner.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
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

// A shell script as the program to run.
ToolCommand sh(const QString &script) {
  return ToolCommand{QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}};
}

const ToolCommand kMissingTool{QStringLiteral("/nonexistent/lha64"), {QStringLiteral("-vv"), QStringLiteral("x")}, {}};

}  // namespace

class TestToolRunner : public QObject {
  Q_OBJECT
private slots:
  void syncMergesChannels_data();
  void syncMergesChannels();
  void syncApartKeepsChannelsApart_data();
  void syncApartKeepsChannelsApart();
  void asyncDeliversOutputAndEnd();
  void outputAtTheVeryEndIsKept();
  void killStopsTheProgramsChildren();
  void folderIsTheWorkingFolder();
  void argumentsReachTheProgramUnchanged_data();
  void argumentsReachTheProgramUnchanged();
};

void TestToolRunner::syncMergesChannels_data() {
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
  QTest::newRow("missing tool") << ""
                                << "" << 127;
}

void TestToolRunner::syncMergesChannels() {
  QFETCH(QString, command);
  QFETCH(QString, output);
  QFETCH(int, exitCode);
  const ToolResult r = QtToolRunner().runSync(command.isEmpty() ? kMissingTool : sh(command));
  QCOMPARE(r.exitCode, exitCode);
  if (exitCode == 127) QVERIFY(r.output.contains(QStringLiteral("not found")));
  else QCOMPARE(r.output, output);
}

void TestToolRunner::syncApartKeepsChannelsApart_data() {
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
void TestToolRunner::syncApartKeepsChannelsApart() {
  QFETCH(QString, command);
  QFETCH(QString, output);
  QFETCH(QString, errors);
  QFETCH(int, exitCode);
  const ToolResult r = QtToolRunner().runSyncApart(sh(command));
  QCOMPARE(r.output, output);
  QCOMPARE(r.errors, errors);
  QCOMPARE(r.exitCode, exitCode);
  const ToolResult missing = QtToolRunner().runSyncApart(kMissingTool);
  QCOMPARE(missing.exitCode, 127);
  QCOMPARE(missing.output, QString());
  QVERIFY(missing.errors.contains(QStringLiteral("not found")));
}

void TestToolRunner::asyncDeliversOutputAndEnd() {
  QtToolRunner runner;
  QObject owner;
  // The second line comes only after the test has seen the first one.
  ToolProcess *p = runner.start(sh(QStringLiteral("echo one; sleep 0.3; echo two >&2; exit 4")), &owner);
  QSignalSpy chunks(p, &ToolProcess::output);
  QSignalSpy ended(p, &ToolProcess::finished);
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

void TestToolRunner::outputAtTheVeryEndIsKept() {
  // A command that prints and ends at once: every byte still reaches the
  // output signal before finished.
  QtToolRunner runner;
  QObject owner;
  ToolProcess *p = runner.start(sh(QStringLiteral("printf 'Warning: skip to extract\\n'")), &owner);
  QByteArray seen;
  bool endedBeforeOutput = false;
  connect(p, &ToolProcess::output, p, [&](const QByteArray &c) { seen += c; });
  QSignalSpy ended(p, &ToolProcess::finished);
  connect(p, &ToolProcess::finished, p, [&] { endedBeforeOutput = seen.isEmpty(); });
  QVERIFY(ended.wait(5000));
  QVERIFY(!endedBeforeOutput);
  QCOMPARE(seen, QByteArray("Warning: skip to extract\n"));
}

void TestToolRunner::killStopsTheProgramsChildren() {
  QtToolRunner runner;
  QObject owner;
  ToolProcess *p = runner.start(sh(QStringLiteral("sleep 30 & echo $!; wait")), &owner);
  QSignalSpy chunks(p, &ToolProcess::output);
  QSignalSpy ended(p, &ToolProcess::finished);
  QVERIFY(chunks.wait(5000));
  const pid_t child = p->readAll().trimmed().toInt();
  QVERIFY(child > 0);
  QVERIFY(alive(child));
  p->kill();
  QVERIFY(ended.wait(5000));
  // The sleep was the program's child: it must be gone too, not orphaned.
  QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 5000);
}

void TestToolRunner::folderIsTheWorkingFolder() {
  ToolCommand pwd = sh(QStringLiteral("pwd"));
  pwd.folder = QStringLiteral("/");
  const ToolResult r = QtToolRunner().runSync(pwd);
  QCOMPARE(r.output, QStringLiteral("/\n"));
  QCOMPARE(pwd.text(), QStringLiteral("cd /; /bin/sh -c pwd"));
  // A folder that is not there: the program does not start, and says why.
  pwd.folder = QStringLiteral("/nonexistent folder");
  const ToolResult missing = QtToolRunner().runSync(pwd);
  QCOMPARE(missing.exitCode, 127);
  QVERIFY(!missing.output.isEmpty());
}

// Each argument arrives as one, byte for byte: nothing in it is read as
// quoting, a variable, a command or a second argument.
void TestToolRunner::argumentsReachTheProgramUnchanged_data() {
  QTest::addColumn<QString>("argument");
  for (const char *a : {"plain", "two words", "it's", "\"quoted\"", "$HOME", "$(touch PWNED)", "`touch PWNED`",
                        "a;touch PWNED", "a\nb", " both ends ", "*", "-vv", "日本語", ""})
    QTest::newRow(a) << QString::fromUtf8(a);
}

void TestToolRunner::argumentsReachTheProgramUnchanged() {
  QFETCH(QString, argument);
  QTemporaryDir work;
  QVERIFY(work.isValid());
  // printf prints its arguments one a line between < and >.
  const ToolCommand echo{
      QStringLiteral("/usr/bin/printf"), {QStringLiteral("<%s>\n"), argument, argument}, work.path()};
  const ToolResult r = QtToolRunner().runSync(echo);
  QCOMPARE(r.exitCode, 0);
  QCOMPARE(r.output, u'<' + argument + QStringLiteral(">\n<") + argument + QStringLiteral(">\n"));
  QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("PWNED"))));
}

QTEST_GUILESS_MAIN(TestToolRunner)
#include "tst_toolrunner.moc"
