// The add and extraction jobs against a scripted shell: queue order, the
// status text, the overwrite hand-over (including a warning printed just
// before the tool ends), the end steps, and one command at a time.
#include "fakeshell.h"
#include "queuejob.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every extraction command starts with this path, and so do the forced reruns the job builds.
const QString kLha = QStringLiteral("/opt/orvo/lha64");

QString extractCmd(const QString &entry)
{
  // extractCmd("a") gives `/opt/orvo/lha64 -x -w=/out /a.lha "a"`.
  return kLha + QStringLiteral(" -x -w=/out /a.lha \"") + entry + QLatin1Char('"');
}

// Plays the UI timer's part in the hand-over: answers each raised question
// with the next answer and records how many were asked.
struct Answerer {
  OrvoState &s;
  QueueJob &job;
  QList<int> answers;
  // Counts how many times the job raised the overwrite question.
  int asked = 0;
  bool step()
  {
    // owflag 1 marks a raised question. While owresp already holds 3, the answerer stays silent.
    if (s.owflag == 1 && s.owresp != 3) {
      ++asked;
      // Once the scripted answers run out, every further question gets 1.
      s.owresp = answers.isEmpty() ? 1 : answers.takeFirst();
      s.owflag = 0;
      // The answer and the cleared flag must be in place before resume, because resume acts on
      // them.
      job.resume();
    }
    // Returning true once the job has stopped is what ends the QTRY polling loop.
    return !job.isRunning();
  }
};

}  // namespace

class TestQueueJob : public QObject {
  Q_OBJECT
private slots:
  void init();
  void runsInInsertionOrder();
  void statusFollowsLatestLine();
  void refusesASecondStart();
  void toolThatPrintsNothing();
  void missingToolStillEnds();
  void overwriteHandOver_data();
  void overwriteHandOver();
  void warningPrintedJustBeforeTheEnd();
  void forcedRunWaitsForTheFirstRun();
  void extractionEndHandsOverToZip();
  void addEndRemovesTmpFolder();
  void stopKillsTheRunningCommand();

private:
  // One state object is shared by reference with each job under test; it carries the command
  // queue, status text and overwrite flags.
  OrvoState s;
};

void TestQueueJob::init()
{
  // QTest calls init before every test slot, so each test starts from a fresh state with only the
  // tool path set.
  s = OrvoState();
  s.lha = kLha;
}

void TestQueueJob::runsInInsertionOrder()
{
  FakeShellRunner shell;
  for (const char *c : {"A", "B", "C"})
    shell.script(QString::fromLatin1(c), {QByteArray(c) + "\n"});
  QueueJob job(QueueJob::Kind::Add, s, shell);
  for (const char *c : {"A", "B", "C"})
    s.threadcmd.insert(0, QStringLiteral("echo ") + QLatin1String(c));
  QSignalSpy ended(&job, &QueueJob::ended);
  QVERIFY(job.start());
  QVERIFY(shell.started.isEmpty());  // nothing runs inside start()
  QVERIFY(ended.wait(5000));
  QCOMPARE(shell.started, (QStringList{"echo A", "echo B", "echo C"}));
  QVERIFY(s.threadcmd.isEmpty());
  QVERIFY(s.threadhasended);
  QCOMPARE(s.stat, QString());
  // An overlap count of zero means no two commands ever ran at the same time.
  QCOMPARE(shell.overlaps, 0);
}

void TestQueueJob::statusFollowsLatestLine()
{
  FakeShellRunner shell;
  QueueJob job(QueueJob::Kind::Add, s, shell);
  s.threadcmd << QStringLiteral("cd /x; lha -a big");
  job.start();
  QTRY_COMPARE(shell.processes.size(), 1);
  FakeShellProcess *p = shell.processes[0];
  // An unfinished line already shows as the status.
  p->send("Frozen: big.bin  ");
  QCOMPARE(s.stat, QStringLiteral("Frozen: big.bin  "));
  // More text on the same line extends it, and a blank line does not replace it, so the status is
  // the latest line with content.
  p->send("....\n  \n");
  QCOMPARE(s.stat, QStringLiteral("Frozen: big.bin  ...."));
  // A carriage return also ends a line, and the new text replaces the old.
  p->send("big.bin 40%\r");
  QCOMPARE(s.stat, QStringLiteral("big.bin 40%"));
  QVERIFY(job.isRunning());
  QSignalSpy ended(&job, &QueueJob::ended);
  p->finish(0);
  QVERIFY(ended.wait(5000));
  QCOMPARE(s.stat, QString());
}

void TestQueueJob::refusesASecondStart()
{
  FakeShellRunner shell;
  QueueJob job(QueueJob::Kind::Extract, s, shell);
  s.threadcmd << extractCmd("a");
  QVERIFY(job.start());
  // A second start is refused both before and after the first command has launched.
  QVERIFY(!job.start());
  QTRY_COMPARE(shell.processes.size(), 1);
  QVERIFY(!job.start());
  QSignalSpy ended(&job, &QueueJob::ended);
  shell.processes[0]->finish(0);
  QVERIFY(ended.wait(5000));
  QCOMPARE(shell.started.size(), 1);
  // After the end a fresh start is accepted, even with the queue now empty, and it ends again.
  QVERIFY(job.start());  // a new job once the first has ended
  QVERIFY(ended.wait(5000));
}

void TestQueueJob::toolThatPrintsNothing()
{
  FakeShellRunner shell;
  shell.script(QStringLiteral("quiet"), {});
  QueueJob job(QueueJob::Kind::Add, s, shell);
  s.threadcmd << QStringLiteral("quiet");
  QSignalSpy ended(&job, &QueueJob::ended);
  job.start();
  QVERIFY(ended.wait(5000));
  QCOMPARE(s.stat, QString());
  QVERIFY(s.threadhasended);
}

void TestQueueJob::missingToolStillEnds()
{
  FakeShellRunner shell;
  // Exit code 127 with a shell error still counts as one finished command, and the job goes on to
  // the second.
  shell.script(QStringLiteral("lha64"), {"/bin/sh: 1: /opt/orvo/lha64: not found\n"}, 127);
  QueueJob job(QueueJob::Kind::Extract, s, shell);
  s.threadcmd << extractCmd("a") << extractCmd("b");
  QSignalSpy ended(&job, &QueueJob::ended);
  job.start();
  QVERIFY(ended.wait(5000));
  QCOMPARE(shell.started.size(), 2);
  QVERIFY(s.threadcmd.isEmpty());
}

void TestQueueJob::overwriteHandOver_data()
{
  QTest::addColumn<QList<QByteArray>>("chunksA");
  QTest::addColumn<QList<QByteArray>>("chunksB");
  QTest::addColumn<QList<int>>("answers");
  QTest::addColumn<int>("questions");
  QTest::addColumn<QStringList>("expectedRuns");

  const QByteArray warnA = "a : Warning: skip to extract\n";
  const QByteArray warnB = "b : Warning: skip to extract\n";
  const QString a = extractCmd("a"), b = extractCmd("b");
  // A forced rerun is the same command with -x replaced by -xf.
  const QString fa = kLha + " -xf -w=/out /a.lha \"a\"", fb = kLha + " -xf -w=/out /a.lha \"b\"";

  QTest::newRow("skip both") << QList<QByteArray>{warnA} << QList<QByteArray>{warnB}
                             << QList<int>{1, 1} << 2 << QStringList{a, b};
  // Answer 2 reruns each entry forced right after its own run, before the next entry starts.
  QTest::newRow("overwrite both") << QList<QByteArray>{warnA} << QList<QByteArray>{warnB}
                                  << QList<int>{2, 2} << 2 << QStringList{a, fa, b, fb};
  // Answer 3 covers b too: b is forced without a second question.
  QTest::newRow("overwrite all asks once") << QList<QByteArray>{warnA} << QList<QByteArray>{warnB}
                                           << QList<int>{3} << 1 << QStringList{a, fa, b, fb};
  // The warning arrives split over three chunks, after another line, and is still recognised.
  QTest::newRow("warning split across chunks")
      << QList<QByteArray>{"Melted x\na : Warn", "ing: skip to ", "extract\n"} << QList<QByteArray>{"ok\n"}
      << QList<int>{2} << 1 << QStringList{a, fa, b};
  // Output after the warning does not cancel the question, and an empty list for b means b prints
  // nothing.
  QTest::newRow("warning then more output")
      << QList<QByteArray>{warnA + "Melted: other\n"} << QList<QByteArray>{}
      << QList<int>{1} << 1 << QStringList{a, b};
  QTest::newRow("no warning") << QList<QByteArray>{"Melted: a\n"} << QList<QByteArray>{"Melted: b\n"}
                              << QList<int>{} << 0 << QStringList{a, b};
}

void TestQueueJob::overwriteHandOver()
{
  QFETCH(QList<QByteArray>, chunksA);
  QFETCH(QList<QByteArray>, chunksB);
  QFETCH(QList<int>, answers);
  QFETCH(int, questions);
  QFETCH(QStringList, expectedRuns);

  FakeShellRunner shell;
  // The forced runs print no warning.
  shell.script(QStringLiteral(" -xf "), {"Melted: forced\n"});
  shell.script(QStringLiteral("\"a\""), chunksA);
  shell.script(QStringLiteral("\"b\""), chunksB);
  QueueJob job(QueueJob::Kind::Extract, s, shell);
  s.threadcmd.insert(0, extractCmd("a"));
  // The queue becomes [b, a], so a runs first.
  s.threadcmd.insert(0, extractCmd("b"));
  Answerer timer{s, job, answers};
  QSignalSpy ended(&job, &QueueJob::ended);
  job.start();
  QTRY_VERIFY_WITH_TIMEOUT(timer.step(), 5000);
  QCOMPARE(ended.size(), 1);
  QCOMPARE(timer.asked, questions);
  QCOMPARE(shell.started, expectedRuns);
  QCOMPARE(shell.overlaps, 0);
  // Whatever the answers were, the flag and the response are both back to 0 at the end.
  QCOMPARE(s.owflag, 0);
  QCOMPARE(s.owresp, 0);
  QCOMPARE(s.stat, QString());
  QVERIFY(s.threadhasended);
}

void TestQueueJob::warningPrintedJustBeforeTheEnd()
{
  // The tool warns and ends in the same turn of the event loop: the job has
  // no chance to look while the tool runs, and must still ask.
  FakeShellRunner shell;
  QueueJob job(QueueJob::Kind::Extract, s, shell);
  s.threadcmd << extractCmd("a");
  job.start();
  QTRY_COMPARE(shell.processes.size(), 1);
  FakeShellProcess *p = shell.processes[0];
  p->send("a : Warning: skip");
  p->send(" to extract");  // no line end at all before the end
  p->finish(0);
  // The question is raised from within finish, because the job sees the unfinished warning only
  // when the process ends.
  QCOMPARE(s.owflag, 1);
  QCOMPARE(s.stat, QStringLiteral("Overwrite?"));
  QVERIFY(job.isWaitingForAnswer());
  s.owresp = 2;
  s.owflag = 0;
  job.resume();
  QTRY_COMPARE(shell.started.size(), 2);
  QVERIFY(shell.started[1].startsWith(kLha + " -xf -w="));
}

void TestQueueJob::forcedRunWaitsForTheFirstRun()
{
  FakeShellRunner shell;
  QueueJob job(QueueJob::Kind::Extract, s, shell);
  s.threadcmd << extractCmd("dir");
  job.start();
  QTRY_COMPARE(shell.processes.size(), 1);
  FakeShellProcess *first = shell.processes[0];
  first->send("dir/a : Warning: skip to extract\n");
  QCOMPARE(s.owflag, 1);
  s.owresp = 2;
  s.owflag = 0;
  job.resume();
  // The first run goes on (a folder entry extracts more files); the forced
  // run must not start beside it.
  QTest::qWait(50);
  QCOMPARE(shell.started.size(), 1);
  first->send("dir/b : Warning: skip to extract\n");  // overwritten by the forced run anyway
  // A warning during an already accepted overwrite raises no new question.
  QCOMPARE(s.owflag, 0);
  first->finish(0);
  // The forced run starts only once the first process has finished.
  QTRY_COMPARE(shell.started.size(), 2);
  QCOMPARE(shell.overlaps, 0);
  QSignalSpy ended(&job, &QueueJob::ended);
  shell.processes[1]->finish(0);
  QVERIFY(ended.wait(5000));
}

void TestQueueJob::extractionEndHandsOverToZip()
{
  FakeShellRunner shell;
  shell.script(QStringLiteral("lha64"), {"Melted\n"});
  QueueJob job(QueueJob::Kind::Extract, s, shell);
  int zips = 0;
  bool endedFirst = false;
  job.onZippit = [&] {
    ++zips;
    // Records whether the job had already set its end state (ended flag, empty status, not
    // running) when the callback fired.
    endedFirst = s.threadhasended && s.stat.isEmpty() && !job.isRunning();
  };
  s.threadcmd << extractCmd("a");
  s.zippit = 1;
  QSignalSpy ended(&job, &QueueJob::ended);
  job.start();
  QVERIFY(ended.wait(5000));
  QCOMPARE(zips, 1);
  QVERIFY(endedFirst);

  // With zippit 0, the second extraction ends without calling the callback.
  s.zippit = 0;
  s.threadcmd << extractCmd("b");
  job.start();
  QVERIFY(ended.wait(5000));
  QCOMPARE(zips, 1);
}

void TestQueueJob::addEndRemovesTmpFolder()
{
  QTemporaryDir root;
  const QString tmp = root.path() + QStringLiteral("/Photos");
  QVERIFY(QDir().mkpath(tmp + QStringLiteral("/sub")));
  FakeShellRunner shell;
  shell.script(QStringLiteral("-a"), {"Frozen: x\n"});
  QueueJob job(QueueJob::Kind::Add, s, shell);
  s.threadcmd << QStringLiteral("cd x; lha -a -o7 -2 a.lha *");
  s.tmpFolder = tmp;
  QSignalSpy ended(&job, &QueueJob::ended);
  job.start();
  // The flag is read only when the job ends, so setting it after start still takes effect.
  s.deltmpwhendone = 1;  // set after the start, as the unzip job does
  QVERIFY(ended.wait(5000));
  // The folder is removed together with its sub-folder, but its parent is left in place.
  QVERIFY(!QFileInfo::exists(tmp));
  QVERIFY(QFileInfo::exists(root.path()));
  QCOMPARE(s.deltmpwhendone, 0);
}

void TestQueueJob::stopKillsTheRunningCommand()
{
  FakeShellRunner shell;
  // The job is created on the heap so it can be deleted after the stop, to check that destruction
  // emits nothing.
  auto *job = new QueueJob(QueueJob::Kind::Add, s, shell);
  s.threadcmd << QStringLiteral("slow");
  job->start();
  QTRY_COMPARE(shell.processes.size(), 1);
  // A QPointer becomes null once the process object is deleted, which is how the release is
  // observed.
  QPointer<FakeShellProcess> p = shell.processes[0];
  QSignalSpy ended(job, &QueueJob::ended);
  job->stop();
  QVERIFY(!job->isRunning());
  QVERIFY(!p);  // killed and released
  delete job;
  // Neither stop nor destruction emits ended.
  QCOMPARE(ended.size(), 0);
}

QTEST_GUILESS_MAIN(TestQueueJob)
#include "tst_queuejob.moc"
