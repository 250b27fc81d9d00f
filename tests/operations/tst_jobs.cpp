// The jobs against a scripted shell: commands in order, the status text, the
// overwrite questions of a batch (including a warning printed just before the
// tool ends), the names file, the result, progress, and Stop.
#include "extractjob.h"
#include "fakeshell.h"
#include "namesfile.h"
#include "tooljob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLha = QStringLiteral("/opt/orvo/lha64");

// The names file that a recorded command text refers to.
QString namesFileOf(const QString &command) {
  const QRegularExpression re(QStringLiteral("--names-from=(\\S+)"));
  return re.match(command).captured(1);
}

// Plays the window's part: answers each question with the next answer.
struct Answerer {
  ToolJob &job;
  QList<OverwriteAnswer> answers;
  QStringList asked;
  explicit Answerer(ToolJob &j, QList<OverwriteAnswer> script) : job(j), answers(std::move(script)) {
    QObject::connect(&job, &ToolJob::question, &job, [this](const QString &name) {
      asked << name;
      const OverwriteAnswer a = answers.isEmpty() ? OverwriteAnswer::Skip : answers.takeFirst();
      QTimer::singleShot(0, &job, [this, a] { job.answer(a); });
    });
  }
};

}  // namespace

class TestJobs : public QObject {
  Q_OBJECT
private slots:
  void failureDetailsAreTheToolsWordsWithinBounds();
  void namesFileHoldsNamesSeparatedByNul();
  void namesFileRefusesAFolderThatIsNotPrivate_data();
  void namesFileRefusesAFolderThatIsNotPrivate();
  void commandsRunInOrderWithoutOverlap();
  void statusFollowsLatestLine();
  void refusesASecondStart();
  void toolThatPrintsNothing();
  void failingRunsGiveTheResult();
  void overwriteQuestions_data();
  void overwriteQuestions();
  void warningPrintedJustBeforeTheEnd();
  void progressCountsEntriesAndTheFileInWork();
  void stopTerminatesThenKills_data();
  void stopTerminatesThenKills();
  void stopWhileAQuestionIsOpen();

private:
  QTemporaryDir tmp_;
};

void TestJobs::namesFileHoldsNamesSeparatedByNul() {
  const QStringList names{QStringLiteral("a b.txt"), QStringLiteral("-lead"), QStringLiteral("日本語/ファイル"),
                          QStringLiteral("$(x)\"`")};
  QString error;
  // A private folder of its own, made as Orvo's is (mkdtemp: 0700).
  QTemporaryDir folder(tmp_.path() + QStringLiteral("/private-XXXXXX"));
  QVERIFY(folder.isValid());
  auto f = NamesFile::create(folder.path(), names, &error);
  QVERIFY2(f, qPrintable(error));
  QFile file(f->path());
  QVERIFY(file.open(QIODevice::ReadOnly));
  QByteArray want;
  for (const QString &n : names) want += n.toUtf8() + '\0';
  QCOMPARE(file.readAll(), want);
  QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
           QFile::Permissions());
  const QString path = f->path();
  f.reset();
  QVERIFY(!QFile::exists(path));
}

// A names file goes only into a folder that exists and is this user's
// alone: a folder someone else could have made under the expected name, or
// a link to one, is refused with the reason, and nothing is written there.
void TestJobs::namesFileRefusesAFolderThatIsNotPrivate_data() {
  QTest::addColumn<QString>("shape");
  QTest::addColumn<QString>("reason");
  QTest::newRow("missing (never made here)") << "missing"
                                             << "No such file or directory";
  QTest::newRow("open to everyone (0777)") << "mode 0777"
                                           << "not a private folder";
  QTest::newRow("readable by the group (0750)") << "mode 0750"
                                                << "not a private folder";
  QTest::newRow("a link to a private folder") << "link"
                                              << "Not a directory";
  QTest::newRow("another user's folder") << "other owner"
                                         << "not a private folder";
}

void TestJobs::namesFileRefusesAFolderThatIsNotPrivate() {
  QFETCH(QString, shape);
  QFETCH(QString, reason);
  QTemporaryDir root;
  const QString folder = root.path() + QStringLiteral("/orvo-squat");
  const QString real = root.path() + QStringLiteral("/real");
  QVERIFY(QDir().mkdir(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const QByteArray local = QFile::encodeName(folder);
  if (shape == QLatin1String("mode 0777") || shape == QLatin1String("mode 0750") ||
      shape == QLatin1String("other owner")) {
    QCOMPARE(::mkdir(local.constData(), 0700), 0);
    QCOMPARE(::chmod(local.constData(), shape == QLatin1String("mode 0777")   ? 0777
                                        : shape == QLatin1String("mode 0750") ? 0750
                                                                              : 0700),
             0);
    if (shape == QLatin1String("other owner")) {
      if (::geteuid() != 0) QSKIP("only root can give a folder to another user");
      QCOMPARE(::chown(local.constData(), 65534, 65534), 0);
    }
  } else if (shape == QLatin1String("link")) {
    QVERIFY(QFile::link(real, folder));
  }
  QString error;
  auto f = NamesFile::create(folder, {QStringLiteral("a.txt")}, &error);
  QVERIFY(!f);
  QVERIFY2(error.contains(reason) && error.contains(folder), qPrintable(error));
  QCOMPARE(QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  if (shape != QLatin1String("missing") && shape != QLatin1String("link"))
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  QVERIFY(shape != QLatin1String("missing") || !QFileInfo::exists(folder));
}

void TestJobs::commandsRunInOrderWithoutOverlap() {
  FakeShellRunner shell;
  for (const char *c : {"A", "B", "C"}) shell.script(QString::fromLatin1(c), {QByteArray(c) + "\n"});
  CommandsJob job(shell, {QStringLiteral("echo A"), QStringLiteral("echo B"), QStringLiteral("echo C")});
  QSignalSpy finished(&job, &ToolJob::finished);
  QVERIFY(job.start());
  QVERIFY(shell.started.isEmpty());  // nothing runs inside start()
  QVERIFY(finished.wait(5000));
  QCOMPARE(shell.started, (QStringList{"echo A", "echo B", "echo C"}));
  QCOMPARE(shell.overlaps, 0);
  QVERIFY(job.result().succeeded());
  QVERIFY(!job.isRunning());
}

void TestJobs::statusFollowsLatestLine() {
  FakeShellRunner shell;
  CommandsJob job(shell, {QStringLiteral("cd /x; lha -a big")});
  QString stat;
  connect(&job, &ToolJob::status, this, [&](const QString &s) { stat = s; });
  job.start();
  QTRY_COMPARE(shell.processes.size(), 1);
  FakeShellProcess *p = shell.processes[0];
  p->send("Adding big.bin  ");
  QCOMPARE(stat, QStringLiteral("Adding big.bin  "));
  p->send("....\n  \n");
  QCOMPARE(stat, QStringLiteral("Adding big.bin  ...."));
  p->send("Adding big.bin 40%\r");
  QCOMPARE(stat, QStringLiteral("Adding big.bin 40%"));
  QSignalSpy finished(&job, &ToolJob::finished);
  p->finish(0);
  QVERIFY(finished.wait(5000));
}

void TestJobs::refusesASecondStart() {
  FakeShellRunner shell;
  ExtractJob job(shell, kLha, QStringLiteral("/a.lha"), QStringLiteral("/out"), {"a"}, tmp_.path());
  QVERIFY(job.start());
  QVERIFY(!job.start());
  QTRY_COMPARE(shell.processes.size(), 1);
  QVERIFY(!job.start());
  QSignalSpy finished(&job, &ToolJob::finished);
  shell.processes[0]->finish(0);
  QVERIFY(finished.wait(5000));
  QCOMPARE(shell.started.size(), 1);
}

void TestJobs::toolThatPrintsNothing() {
  FakeShellRunner shell;
  shell.script(QStringLiteral("quiet"), {});
  CommandsJob job(shell, {QStringLiteral("quiet")});
  QSignalSpy status(&job, &ToolJob::status);
  QSignalSpy finished(&job, &ToolJob::finished);
  job.start();
  QVERIFY(finished.wait(5000));
  QCOMPARE(status.size(), 0);
  QVERIFY(job.result().succeeded());
}

// The result carries the first failing exit status and the tool's messages;
// the runs after a failing one still run.
void TestJobs::failingRunsGiveTheResult() {
  FakeShellRunner shell;
  shell.script(QStringLiteral("first"), {"/bin/sh: 1: lha64: not found\n"}, 127);
  shell.script(QStringLiteral("second"), {"Added x\nlha64: y: cannot open: Permission denied\n"}, 1);
  CommandsJob job(shell, {QStringLiteral("first"), QStringLiteral("second")});
  QSignalSpy finished(&job, &ToolJob::finished);
  job.start();
  QVERIFY(finished.wait(5000));
  QCOMPARE(shell.started.size(), 2);
  const JobResult r = finished.at(0).at(0).value<JobResult>();
  QCOMPARE(r.exitStatus, 127);
  QVERIFY(!r.stopped);
  QCOMPARE(r.messages, QStringList{QStringLiteral("lha64: y: cannot open: Permission denied")});
}

void TestJobs::overwriteQuestions_data() {
  QTest::addColumn<QList<QByteArray>>("chunks");
  QTest::addColumn<QList<OverwriteAnswer>>("answers");
  QTest::addColumn<QStringList>("asked");
  QTest::addColumn<QStringList>("forced");  // names of the -f run; empty: none

  const QByteArray warn = " : Warning: skip to extract (the file exists; -xf overwrites it)\n";
  const QList<QByteArray> abc{"Extracted x\na" + warn, "b" + warn + "c" + warn};
  using A = OverwriteAnswer;
  QTest::newRow("skip all") << abc << QList<A>{A::Skip, A::Skip, A::Skip} << QStringList{"a", "b", "c"}
                            << QStringList{};
  QTest::newRow("overwrite, skip, overwrite")
      << abc << QList<A>{A::Overwrite, A::Skip, A::Overwrite} << QStringList{"a", "b", "c"} << QStringList{"a", "c"};
  QTest::newRow("skip, then overwrite all")
      << abc << QList<A>{A::Skip, A::OverwriteAll} << QStringList{"a", "b"} << QStringList{"b", "c"};
  QTest::newRow("overwrite, then skip all")
      << abc << QList<A>{A::Overwrite, A::SkipAll} << QStringList{"a", "b"} << QStringList{"a"};
  QTest::newRow("skip all asks once") << abc << QList<A>{A::SkipAll} << QStringList{"a"} << QStringList{};
  QTest::newRow("overwrite all asks once")
      << abc << QList<A>{A::OverwriteAll} << QStringList{"a"} << QStringList{"a", "b", "c"};
  QTest::newRow("warning split across chunks")
      << QList<QByteArray>{"Extracted x\nsp ace : Warn", "ing: skip to ", "extract\n"} << QList<A>{A::Overwrite}
      << QStringList{"sp ace"} << QStringList{"sp ace"};
  QTest::newRow("no warning") << QList<QByteArray>{"Extracted a\n"} << QList<A>{} << QStringList{} << QStringList{};
}

void TestJobs::overwriteQuestions() {
  QFETCH(QList<QByteArray>, chunks);
  QFETCH(QList<OverwriteAnswer>, answers);
  QFETCH(QStringList, asked);
  QFETCH(QStringList, forced);

  FakeShellRunner shell;
  QByteArray forcedNames = "<none>";
  shell.script(QStringLiteral(" -xf "), {"Extracted forced\n"});
  shell.script(QStringLiteral(" -x "), chunks);
  ExtractJob job(shell, kLha, QStringLiteral("/a.lha"), QStringLiteral("/out"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, tmp_.path());
  // The names file of the -f run, read while that run is going on.
  connect(&job, &ToolJob::status, this, [&](const QString &line) {
    if (line == QLatin1String("Extracted forced")) {
      QFile f(namesFileOf(shell.started.last()));
      if (f.open(QIODevice::ReadOnly)) forcedNames = f.readAll();
    }
  });
  Answerer window(job, answers);
  QSignalSpy finished(&job, &ToolJob::finished);
  job.start();
  QVERIFY(finished.wait(5000));
  QCOMPARE(window.asked, asked);
  QCOMPARE(shell.overlaps, 0);
  QCOMPARE(shell.started.size(), forced.isEmpty() ? 1 : 2);
  QVERIFY(shell.started[0].startsWith(kLha + QStringLiteral(" -x -w=/out --names-from=")));
  QVERIFY(shell.started[0].endsWith(QStringLiteral(" /a.lha")));
  if (!forced.isEmpty()) {
    QVERIFY(shell.started[1].startsWith(kLha + QStringLiteral(" -xf -w=/out --names-from=")));
    QByteArray want;
    for (const QString &n : forced) want += n.toUtf8() + '\0';
    QCOMPARE(forcedNames, want);
  }
  QVERIFY(job.result().succeeded());
  // No names file is left behind.
  QCOMPARE(QDir(tmp_.path()).entryList(QDir::Files), QStringList());
}

void TestJobs::warningPrintedJustBeforeTheEnd() {
  // The tool warns and ends in the same turn of the event loop, without a
  // line end: the job must still ask.
  FakeShellRunner shell;
  ExtractJob job(shell, kLha, QStringLiteral("/a.lha"), QStringLiteral("/out"), {"a"}, tmp_.path());
  QStringList statuses;
  connect(&job, &ToolJob::status, this, [&](const QString &s) { statuses << s; });
  QSignalSpy question(&job, &ToolJob::question);
  job.start();
  QTRY_COMPARE(shell.processes.size(), 1);
  FakeShellProcess *p = shell.processes[0];
  p->send("a : Warning: skip");
  p->send(" to extract");
  p->finish(0);
  QCOMPARE(question.size(), 1);
  QCOMPARE(question.at(0).at(0).toString(), QStringLiteral("a"));
  QCOMPARE(statuses.last(), QStringLiteral("Overwrite?"));
  QVERIFY(job.isWaitingForAnswer());
  job.answer(OverwriteAnswer::Overwrite);
  // Answered: the status says what happens now, not "Overwrite?".
  QCOMPARE(statuses.last(), QStringLiteral("Overwriting a"));
  QTRY_COMPARE(shell.started.size(), 2);
  QVERIFY(shell.started[1].startsWith(kLha + " -xf -w="));
}

void TestJobs::progressCountsEntriesAndTheFileInWork() {
  FakeShellRunner shell;
  CommandsJob job(shell, {QStringLiteral("add")});
  job.setExpectedEntries(4);
  QList<int> seen;
  connect(&job, &ToolJob::progress, this, [&](int p) { seen << p; });
  job.start();
  QTRY_COMPARE(shell.processes.size(), 1);
  FakeShellProcess *p = shell.processes[0];
  p->send("Added a -lh5- 40.0%\n");
  QCOMPARE(seen.last(), 250);
  p->send("Adding big.bin 50%");
  QCOMPARE(seen.last(), 375);
  p->send("\rAdding big.bin 100%\rAdded big.bin -lh7- 12.5%\n");
  QCOMPARE(seen.last(), 500);
  p->send("lha64: warning: odd\nAdded c/\nAdded c/d -lh0- 100.0%\n");
  QCOMPARE(seen.last(), 1000);
  QVERIFY(std::is_sorted(seen.begin(), seen.end()));
  p->finish(0);
}

void TestJobs::stopTerminatesThenKills_data() {
  QTest::addColumn<bool>("endsOnTerminate");
  QTest::newRow("tool ends on SIGTERM") << true;
  QTest::newRow("tool ignores SIGTERM") << false;
}

void TestJobs::stopTerminatesThenKills() {
  QFETCH(bool, endsOnTerminate);
  FakeShellRunner shell;
  CommandsJob job(shell, {QStringLiteral("slow"), QStringLiteral("never")});
  job.start();
  QTRY_COMPARE(shell.processes.size(), 1);
  QPointer<FakeShellProcess> p = shell.processes[0];
  p->endsOnTerminate = endsOnTerminate;
  int exitCode = 0;  // 143: ended by SIGTERM; -1: killed
  connect(p, &ShellProcess::finished, this, [&exitCode](int code) { exitCode = code; });
  QSignalSpy finished(&job, &ToolJob::finished);
  job.stop();
  QVERIFY(p->terminated);
  QVERIFY(finished.wait(ToolJob::kStopGraceMs + 5000));
  QCOMPARE(exitCode, endsOnTerminate ? 143 : -1);
  const JobResult r = finished.at(0).at(0).value<JobResult>();
  QVERIFY(r.stopped);
  QVERIFY(!r.succeeded());
  QCOMPARE(shell.started.size(), 1);  // no run after a stop
}

void TestJobs::stopWhileAQuestionIsOpen() {
  FakeShellRunner shell;
  shell.script(QStringLiteral(" -x "), {"a : Warning: skip to extract\n"});
  ExtractJob job(shell, kLha, QStringLiteral("/a.lha"), QStringLiteral("/out"), {"a"}, tmp_.path());
  QSignalSpy question(&job, &ToolJob::question);
  QSignalSpy finished(&job, &ToolJob::finished);
  job.start();
  QVERIFY(question.wait(5000));
  job.stop();
  QVERIFY(finished.wait(5000));
  job.answer(OverwriteAnswer::Overwrite);  // too late: nothing runs
  QCoreApplication::processEvents();       // whatever the answer had queued
  QCOMPARE(shell.started.size(), 1);
  QVERIFY(finished.at(0).at(0).value<JobResult>().stopped);
}

// A run's result keeps only the tool's own messages; a report shows the first
// twenty of them and counts the rest, or the exit status when there are none.
void TestJobs::failureDetailsAreTheToolsWordsWithinBounds() {
  QString output = QStringLiteral("Extracted a.txt\n");
  for (int i = 0; i < 25; ++i) output += QStringLiteral("lha64: f%1.txt: CRC error\n").arg(i);
  output += QStringLiteral("Warning: not a message\n");
  const JobResult r = resultOfRun(1, output);
  QCOMPARE(r.exitStatus, 1);
  QCOMPARE(r.messages.size(), 25);
  const QStringList lines = r.details().split(QLatin1Char('\n'));
  QCOMPARE(lines.size(), JobResult::kShownMessages + 1);
  QCOMPARE(lines.first(), QStringLiteral("lha64: f0.txt: CRC error"));
  QCOMPARE(lines.at(JobResult::kShownMessages - 1), QStringLiteral("lha64: f19.txt: CRC error"));
  QCOMPARE(lines.last(), QStringLiteral("... and 5 more."));
  QCOMPARE(resultOfRun(2, QStringLiteral("Killed\n")).details(), QStringLiteral("lha64 ended with status 2."));
  // Read apart, every line of standard error is a message, the shell's too.
  const JobResult apart =
      resultOfErrors(127, QStringLiteral("sh: 1: /x/lha64: not found\n\nlha64: F.lzh: damaged archive\n"));
  QCOMPARE(apart.messages, (QStringList{QStringLiteral("sh: 1: /x/lha64: not found"),
                                        QStringLiteral("lha64: F.lzh: damaged archive")}));
  QVERIFY(!apart.succeeded());
  QVERIFY(resultOfErrors(0, QString()).succeeded());
}

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"
