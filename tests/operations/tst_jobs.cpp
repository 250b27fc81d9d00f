// The jobs against a scripted tool runner that plays lha64's records: commands in
// order, the status text, the overwrite questions of a batch (including a
// skip reported just before the tool ends), the names file, the result,
// progress, and Stop.
#include "faketools.h"
#include "operations/extractjob.h"
#include "operations/namesfile.h"
#include "operations/tooljob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A run of a program without arguments, and one of echo with one.
ToolCommand program(const char *name) { return ToolCommand{QString::fromLatin1(name), {}, {}}; }
ToolCommand echo(const char *word) { return ToolCommand{QStringLiteral("echo"), {QString::fromLatin1(word)}, {}}; }

const QString kLha = QStringLiteral("/opt/orvo/lha64");

// The names file that a recorded command text refers to.
QString namesFileOf(const QString &command) {
  const QRegularExpression re(QStringLiteral("--names-from=(\\S+)"));
  return re.match(command).captured(1);
}

// One record line as lha64 --json writes it.
QByteArray record(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n'; }

QByteArray done(const QString &action, const QString &name) {
  return record({{"type", "done"}, {"action", action}, {"name", name}, {"path", name}});
}

// An existing file left alone: `path` is the file, below the target folder.
QByteArray skippedExists(const QString &name, const QString &path = {}) {
  return record({{"type", "skipped"},
                 {"action", "extract"},
                 {"name", name},
                 {"code", "exists"},
                 {"message", name + QStringLiteral(" : Warning: skip to extract (the file exists; -xf overwrites it)")},
                 {"path", path.isEmpty() ? name : path}});
}

QByteArray progressOf(const QString &name, int done, int total) {
  return record({{"type", "progress"},
                 {"name", name},
                 {"entry_done", done},
                 {"entry_total", total},
                 {"done", done},
                 {"total", total}});
}

QByteArray failed(const QString &name, const QString &code, const QString &message) {
  return record({{"type", "failed"}, {"action", "extract"}, {"name", name}, {"code", code}, {"message", message}});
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
  void statusFollowsLatestRecord();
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
  FakeToolRunner tools;
  for (const char *c : {"A", "B", "C"}) tools.script(QString::fromLatin1(c), {QByteArray(c) + "\n"});
  CommandsJob job(tools, {echo("A"), echo("B"), echo("C")});
  QSignalSpy finished(&job, &ToolJob::finished);
  QVERIFY(job.start());
  QVERIFY(tools.started.isEmpty());  // nothing runs inside start()
  QVERIFY(finished.wait(5000));
  QCOMPARE(tools.started, (QStringList{"echo A", "echo B", "echo C"}));
  QCOMPARE(tools.overlaps, 0);
  QVERIFY(job.result().succeeded());
  QVERIFY(!job.isRunning());
}

// The status says what the latest complete record says, in the window's
// words; the tool's lines for people change nothing.
void TestJobs::statusFollowsLatestRecord() {
  FakeToolRunner tools;
  CommandsJob job(
      tools, {ToolCommand{QStringLiteral("lha"), {QStringLiteral("-a"), QStringLiteral("big")}, QStringLiteral("/x")}});
  QString stat;
  connect(&job, &ToolJob::status, this, [&](const QString &s) { stat = s; });
  job.start();
  QTRY_COMPARE(tools.processes.size(), 1);
  FakeToolProcess *p = tools.processes[0];
  const QByteArray added = done(QStringLiteral("add"), QStringLiteral("a : Warning: skip to extract b"));
  p->send(added.left(20));
  QCOMPARE(stat, QString());
  p->send(added.mid(20) + "  \n");
  QCOMPARE(stat, QStringLiteral("Added a : Warning: skip to extract b"));
  p->send(progressOf(QStringLiteral("big.bin"), 40, 100));
  QCOMPARE(stat, QStringLiteral("big.bin 40%"));
  p->send("Extracted x\nlha64: warning: odd\n");
  QCOMPARE(stat, QStringLiteral("big.bin 40%"));
  QSignalSpy finished(&job, &ToolJob::finished);
  p->finish(0);
  QVERIFY(finished.wait(5000));
}

void TestJobs::refusesASecondStart() {
  FakeToolRunner tools;
  ExtractJob job(tools, kLha, QStringLiteral("/a.lha"), QStringLiteral("/out"), {"a"}, tmp_.path());
  QVERIFY(job.start());
  QVERIFY(!job.start());
  QTRY_COMPARE(tools.processes.size(), 1);
  QVERIFY(!job.start());
  QSignalSpy finished(&job, &ToolJob::finished);
  tools.processes[0]->finish(0);
  QVERIFY(finished.wait(5000));
  QCOMPARE(tools.started.size(), 1);
}

void TestJobs::toolThatPrintsNothing() {
  FakeToolRunner tools;
  tools.script(QStringLiteral("quiet"), {});
  CommandsJob job(tools, {program("quiet")});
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
  FakeToolRunner tools;
  tools.script(QStringLiteral("first"), {"/bin/sh: 1: lha64: not found\n"}, 127);
  tools.script(QStringLiteral("second"),
               {done(QStringLiteral("add"), QStringLiteral("x")) + "lha64: y: cannot open: Permission denied\n" +
                failed(QStringLiteral("y"), QStringLiteral("permission_denied"),
                       QStringLiteral("y: cannot open: Permission denied"))},
               1);
  CommandsJob job(tools, {program("first"), program("second")});
  QSignalSpy finished(&job, &ToolJob::finished);
  job.start();
  QVERIFY(finished.wait(5000));
  QCOMPARE(tools.started.size(), 2);
  const JobResult r = finished.at(0).at(0).value<JobResult>();
  QCOMPARE(r.exitStatus, 127);
  QVERIFY(!r.stopped);
  // Words from outside the records, then the record's in the window's words (the
  // tool's line for people says the same and is not repeated).
  QCOMPARE(r.messages,
           (QStringList{QStringLiteral("/bin/sh: 1: lha64: not found"), QStringLiteral("y: permission denied.")}));
}

void TestJobs::overwriteQuestions_data() {
  QTest::addColumn<QList<QByteArray>>("chunks");
  QTest::addColumn<QList<OverwriteAnswer>>("answers");
  QTest::addColumn<QStringList>("asked");
  QTest::addColumn<QStringList>("forced");  // names of the -f run; empty: none

  const QList<QByteArray> abc{done(QStringLiteral("extract"), QStringLiteral("x")) + skippedExists(QStringLiteral("a")),
                              skippedExists(QStringLiteral("b")) + skippedExists(QStringLiteral("c"))};
  const QByteArray spaced = skippedExists(QStringLiteral("sp ace"));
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
  QTest::newRow("skip split across chunks")
      << QList<QByteArray>{done(QStringLiteral("extract"), QStringLiteral("x")) + spaced.left(30), spaced.mid(30, 20),
                           spaced.mid(50)}
      << QList<A>{A::Overwrite} << QStringList{"sp ace"} << QStringList{"sp ace"};
  // The question names the file in the way; the forced run names the entry.
  QTest::newRow("question names the file")
      << QList<QByteArray>{skippedExists(QStringLiteral("/etc/a"), QStringLiteral("etc/a"))} << QList<A>{A::Overwrite}
      << QStringList{"etc/a"} << QStringList{"/etc/a"};
  // Words of a skip inside a name are a name.
  QTest::newRow("entry named like a skip")
      << QList<QByteArray>{done(QStringLiteral("extract"), QStringLiteral("a : Warning: skip to extract b")) +
                           skippedExists(QStringLiteral("a"))}
      << QList<A>{A::Overwrite} << QStringList{"a"} << QStringList{"a"};
  QTest::newRow("no skip") << QList<QByteArray>{done(QStringLiteral("extract"), QStringLiteral("a"))} << QList<A>{}
                           << QStringList{} << QStringList{};
}

void TestJobs::overwriteQuestions() {
  QFETCH(QList<QByteArray>, chunks);
  QFETCH(QList<OverwriteAnswer>, answers);
  QFETCH(QStringList, asked);
  QFETCH(QStringList, forced);

  FakeToolRunner tools;
  QByteArray forcedNames = "<none>";
  tools.script(QStringLiteral(" -xf "), {done(QStringLiteral("extract"), QStringLiteral("forced"))});
  tools.script(QStringLiteral(" -x "), chunks);
  ExtractJob job(tools, kLha, QStringLiteral("/a.lha"), QStringLiteral("/out"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, tmp_.path());
  // The names file of the -f run, read while that run is going on.
  connect(&job, &ToolJob::status, this, [&](const QString &line) {
    if (line == QLatin1String("Extracted forced")) {
      QFile f(namesFileOf(tools.started.last()));
      if (f.open(QIODevice::ReadOnly)) forcedNames = f.readAll();
    }
  });
  Answerer window(job, answers);
  QSignalSpy finished(&job, &ToolJob::finished);
  job.start();
  QVERIFY(finished.wait(5000));
  QCOMPARE(window.asked, asked);
  QCOMPARE(tools.overlaps, 0);
  QCOMPARE(tools.started.size(), forced.isEmpty() ? 1 : 2);
  QVERIFY(tools.started[0].startsWith(kLha + QStringLiteral(" --json -x -w=/out --names-from=")));
  QVERIFY(tools.started[0].endsWith(QStringLiteral(" /a.lha")));
  if (!forced.isEmpty()) {
    QVERIFY(tools.started[1].startsWith(kLha + QStringLiteral(" --json -xf -w=/out --names-from=")));
    QByteArray want;
    for (const QString &n : forced) want += n.toUtf8() + '\0';
    QCOMPARE(forcedNames, want);
  }
  QVERIFY(job.result().succeeded());
  // No names file is left behind.
  QCOMPARE(QDir(tmp_.path()).entryList(QDir::Files), QStringList());
}

void TestJobs::warningPrintedJustBeforeTheEnd() {
  // The tool reports a skip and ends in the same turn of the event loop,
  // without a line end: the job must still ask.
  FakeToolRunner tools;
  ExtractJob job(tools, kLha, QStringLiteral("/a.lha"), QStringLiteral("/out"), {"a"}, tmp_.path());
  QStringList statuses;
  connect(&job, &ToolJob::status, this, [&](const QString &s) { statuses << s; });
  QSignalSpy question(&job, &ToolJob::question);
  job.start();
  QTRY_COMPARE(tools.processes.size(), 1);
  FakeToolProcess *p = tools.processes[0];
  const QByteArray skip = skippedExists(QStringLiteral("a")).chopped(1);
  p->send(skip.left(25));
  p->send(skip.mid(25));
  p->finish(0);
  QCOMPARE(question.size(), 1);
  QCOMPARE(question.at(0).at(0).toString(), QStringLiteral("a"));
  QCOMPARE(statuses.last(), QStringLiteral("Overwrite?"));
  QVERIFY(job.isWaitingForAnswer());
  job.answer(OverwriteAnswer::Overwrite);
  // Answered: the status says what happens now, not "Overwrite?".
  QCOMPARE(statuses.last(), QStringLiteral("Overwriting a"));
  QTRY_COMPARE(tools.started.size(), 2);
  QVERIFY(tools.started[1].startsWith(kLha + " --json -xf -w="));
}

void TestJobs::progressCountsEntriesAndTheFileInWork() {
  FakeToolRunner tools;
  CommandsJob job(tools, {program("add")});
  job.setExpectedEntries(4);
  QList<int> seen;
  connect(&job, &ToolJob::progress, this, [&](int p) { seen << p; });
  job.start();
  QTRY_COMPARE(tools.processes.size(), 1);
  FakeToolProcess *p = tools.processes[0];
  p->send(done(QStringLiteral("add"), QStringLiteral("a")));
  QCOMPARE(seen.last(), 250);
  p->send(progressOf(QStringLiteral("big.bin"), 50, 100));
  QCOMPARE(seen.last(), 375);
  p->send(progressOf(QStringLiteral("big.bin"), 100, 100) + done(QStringLiteral("add"), QStringLiteral("big.bin")));
  QCOMPARE(seen.last(), 500);
  p->send("lha64: warning: odd\n" +
          record({{"type", "warning"}, {"code", "no_shift_jis"}, {"message", "odd"}, {"name", "c/"}}) +
          done(QStringLiteral("add"), QStringLiteral("c/")) + done(QStringLiteral("add"), QStringLiteral("c/d")));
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
  FakeToolRunner tools;
  CommandsJob job(tools, {program("slow"), program("never")});
  job.start();
  QTRY_COMPARE(tools.processes.size(), 1);
  QPointer<FakeToolProcess> p = tools.processes[0];
  p->endsOnTerminate = endsOnTerminate;
  int exitCode = 0;  // 143: ended by SIGTERM; -1: killed
  connect(p, &ToolProcess::finished, this, [&exitCode](int code) { exitCode = code; });
  QSignalSpy finished(&job, &ToolJob::finished);
  job.stop();
  QVERIFY(p->terminated);
  QVERIFY(finished.wait(ToolJob::kStopGraceMs + 5000));
  QCOMPARE(exitCode, endsOnTerminate ? 143 : -1);
  const JobResult r = finished.at(0).at(0).value<JobResult>();
  QVERIFY(r.stopped);
  QVERIFY(!r.succeeded());
  QCOMPARE(tools.started.size(), 1);  // no run after a stop
}

void TestJobs::stopWhileAQuestionIsOpen() {
  FakeToolRunner tools;
  tools.script(QStringLiteral(" -x "), {skippedExists(QStringLiteral("a"))});
  ExtractJob job(tools, kLha, QStringLiteral("/a.lha"), QStringLiteral("/out"), {"a"}, tmp_.path());
  QSignalSpy question(&job, &ToolJob::question);
  QSignalSpy finished(&job, &ToolJob::finished);
  job.start();
  QVERIFY(question.wait(5000));
  job.stop();
  QVERIFY(finished.wait(5000));
  job.answer(OverwriteAnswer::Overwrite);  // too late: nothing runs
  QCoreApplication::processEvents();       // whatever the answer had queued
  QCOMPARE(tools.started.size(), 1);
  QVERIFY(finished.at(0).at(0).value<JobResult>().stopped);
}

// A run's result holds what its records report as wrong, in the window's
// words (a code it does not know in the tool's), and the words of anything
// but the tool; a report shows the first twenty and counts the rest, or the
// exit status when nothing was said.
void TestJobs::failureDetailsAreTheToolsWordsWithinBounds() {
  QByteArray output = done(QStringLiteral("extract"), QStringLiteral("a.txt"));
  for (int i = 0; i < 25; ++i) {
    const QString name = QStringLiteral("f%1.txt").arg(i);
    output += "lha64: " + name.toUtf8() + ": CRC error\n";
    output += failed(name, QStringLiteral("crc"), name + QStringLiteral(": CRC error"));
  }
  const JobResult r = resultOfRun(1, output);
  QCOMPARE(r.exitStatus, 1);
  QCOMPARE(r.messages.size(), 25);
  const QStringList lines = r.details().split(QLatin1Char('\n'));
  QCOMPARE(lines.size(), JobResult::kShownMessages + 1);
  QCOMPARE(lines.first(), QStringLiteral("f0.txt is damaged: its CRC check failed."));
  QCOMPARE(lines.at(JobResult::kShownMessages - 1), QStringLiteral("f19.txt is damaged: its CRC check failed."));
  QCOMPARE(lines.last(), QStringLiteral("... and 5 more."));
  QCOMPARE(resultOfRun(2, QByteArray()).details(), QStringLiteral("lha64 ended with status 2."));
  QCOMPARE(resultOfRun(2, failed(QStringLiteral("n"), QStringLiteral("new_code"), QStringLiteral("n: why"))).details(),
           QStringLiteral("n: why"));
  // Standard error read apart: words from outside the records count, the tool's lines for
  // people repeat its records; damage is said in the window's words.
  const JobResult apart =
      resultOfRun(127, record({{"type", "damage"}, {"code", "damaged"}, {"offset", 2048}, {"message", "m"}}),
                  "sh: 1: /x/lha64: not found\n\nlha64: F.lzh: damaged archive\n");
  QCOMPARE(apart.messages,
           (QStringList{QStringLiteral("The archive is damaged at byte 2048: nothing from there on can be read."),
                        QStringLiteral("sh: 1: /x/lha64: not found")}));
  QVERIFY(!apart.succeeded());
  QVERIFY(resultOfRun(0, QByteArray()).succeeded());
}

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"
