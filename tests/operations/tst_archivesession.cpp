// The archive session without a window: opening lists in the background
// (the caller's event loop runs meanwhile), the one job slot refuses a
// second job and a listing while busy, a job that changes the archive is
// followed by a listing before the session is idle again, a failed listing
// keeps the entries of the one before, a failed job carries the tool's
// messages, and the overwrite question reaches the job's answer.
#include "faketools.h"
#include "lha64path.h"
#include "listing/commands.h"
#include "operations/archivesession.h"
#include "operations/extractjob.h"
#include "operations/tooljob.h"
#include "platform/qttoolrunner.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QStringList namesOf(const std::vector<records::Entry> &entries) {
  QStringList out;
  for (const records::Entry &e : entries) out << e.name;
  return out;
}

QByteArray record(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n'; }

QByteArray entry(const QString &name) {
  return record({{"type", "entry"}, {"name", name}, {"size", 1}, {"packed", 1}, {"method", "-lh0-"}});
}

}  // namespace

class TestArchiveSession : public QObject {
  Q_OBJECT
private:
  QTemporaryDir dir_;

  // An archive of `names` (each holding its own name) made by lha64.
  QString makeArchive(const QString &archiveName, const QStringList &names) {
    const QString from = dir_.filePath(archiveName + QStringLiteral(".files"));
    QDir().mkpath(from);
    for (const QString &n : names) {
      QFile f(from + u'/' + n);
      if (!f.open(QIODevice::WriteOnly)) return {};
      f.write(n.toUtf8());
    }
    const QString archive = dir_.filePath(archiveName);
    QProcess p;
    p.setWorkingDirectory(from);
    p.start(orvo_test::lha64Path(), QStringList{QStringLiteral("-a"), archive} + names);
    return p.waitForFinished(60000) && p.exitCode() == 0 ? archive : QString();
  }

private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  void openingListsInTheBackground() {
    ORVO_REQUIRE_LHA64();
    const QString archive = makeArchive(QStringLiteral("three.lzh"), {"a.txt", "b.txt", "c.txt"});
    QVERIFY(!archive.isEmpty());
    QtToolRunner tools;
    ArchiveSession session(tools);
    session.setTool(orvo_test::lha64Path());
    QSignalSpy opened(&session, &ArchiveSession::opened);
    QSignalSpy listed(&session, &ArchiveSession::listed);
    QSignalSpy busy(&session, &ArchiveSession::busyChanged);
    QVERIFY(session.open(archive));
    // Nothing of the listing has happened inside open().
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), archive);
    QVERIFY(session.isBusy() && session.isListing());
    QCOMPARE(listed.size(), 0);
    QVERIFY(session.entries().empty());
    QVERIFY(session.isListing());
    QVERIFY(listed.wait(30000));
    QVERIFY(listed.at(0).at(0).value<JobResult>().succeeded());
    QVERIFY(listed.at(0).at(1).toBool());
    QCOMPARE(namesOf(session.entries()), (QStringList{"a.txt", "b.txt", "c.txt"}));
    QVERIFY(!session.isBusy());
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
  }

  // A job that changes the archive is followed by a listing, and the
  // session stays busy (one busyChanged pair) until the new entries are in.
  void oneJobSlotAndTheListingAfterIt() {
    ORVO_REQUIRE_LHA64();
    const QString archive = makeArchive(QStringLiteral("two.lzh"), {"keep.txt", "gone.txt"});
    QVERIFY(!archive.isEmpty());
    RecordingToolRunner tools;
    ArchiveSession session(tools);
    session.setTool(orvo_test::lha64Path());
    QSignalSpy listed(&session, &ArchiveSession::listed);
    QVERIFY(session.open(archive));
    QVERIFY(listed.wait(30000));

    const QString namesFile = dir_.filePath(QStringLiteral("names"));
    QFile f(namesFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("gone.txt\0", 9));
    f.close();
    QSignalSpy busy(&session, &ArchiveSession::busyChanged);
    QSignalSpy finished(&session, &ArchiveSession::finished);
    bool doneSawBusy = false;
    auto *job = new CommandsJob(tools, {commands::removeNamesFrom(orvo_test::lha64Path(), archive, namesFile)});
    QVERIFY(session.run(
        job, [&](const JobResult &) { doneSawBusy = session.isBusy(); }, true));
    QCOMPARE(session.job(), job);
    // A second job, a listing and an opening are refused while it runs.
    QPointer<ToolJob> second = new CommandsJob(tools, {commands::test(orvo_test::lha64Path(), archive)});
    QVERIFY(!session.run(second));
    QVERIFY(second.isNull());  // deleted, never started
    QVERIFY(!session.list());
    QVERIFY(!session.open(archive));
    QVERIFY(finished.wait(30000));
    QVERIFY(finished.at(0).at(0).value<JobResult>().succeeded());
    QVERIFY(doneSawBusy);  // the listing had begun: the session never looked idle
    QVERIFY(session.isListing());
    QTRY_COMPARE_WITH_TIMEOUT(listed.size(), 2, 30000);
    QCOMPARE(namesOf(session.entries()), QStringList{"keep.txt"});
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
    QCOMPARE(tools.overlaps, 0);
    QCOMPARE(tools.started.size(), 1);   // the delete
    QCOMPARE(tools.syncRuns.size(), 2);  // the listings before and after it
  }

  // A listing that gives nothing and fails keeps the entries of the one
  // before; one that ends well with nothing empties them.
  void aFailedListingKeepsTheEntriesBefore() {
    FakeToolRunner tools;  // every run is played by hand
    ArchiveSession session(tools);
    session.setTool(QStringLiteral("lha64"));
    QSignalSpy listed(&session, &ArchiveSession::listed);
    QVERIFY(session.open(QStringLiteral("/first.lzh")));
    QTRY_COMPARE(tools.processes.size(), 1);
    tools.processes[0]->send(entry(QStringLiteral("x")) + entry(QStringLiteral("y")));
    tools.processes[0]->finish(0);
    QVERIFY(listed.wait(5000));
    QCOMPARE(namesOf(session.entries()), (QStringList{"x", "y"}));
    QVERIFY(session.list());
    QTRY_COMPARE(tools.processes.size(), 2);
    tools.processes[1]->send("lha64: first.lzh: damaged archive\n");
    tools.processes[1]->finish(1);
    QVERIFY(listed.wait(5000));
    QVERIFY(!listed.at(1).at(1).toBool());
    QCOMPARE(listed.at(1).at(0).value<JobResult>().exitStatus, 1);
    QCOMPARE(namesOf(session.entries()), (QStringList{"x", "y"}));
    QVERIFY(session.list());
    QTRY_COMPARE(tools.processes.size(), 3);
    tools.processes[2]->finish(0);
    QVERIFY(listed.wait(5000));
    QVERIFY(listed.at(2).at(1).toBool());
    QVERIFY(session.entries().empty());
  }

  // failed() carries the tool's messages; a stopped job is no failure.
  void failureAndStop() {
    FakeToolRunner tools;
    tools.script(QStringLiteral("bad"),
                 {record({{"type", "error"}, {"code", "new_code"}, {"message", "the tool's own words"}})}, 2);
    ArchiveSession session(tools);
    QSignalSpy failed(&session, &ArchiveSession::failed);
    QSignalSpy finished(&session, &ArchiveSession::finished);
    QVERIFY(session.run(new CommandsJob(tools, {ToolCommand{QStringLiteral("bad"), {}, {}}})));
    QVERIFY(finished.wait(5000));
    QCOMPARE(failed.size(), 1);
    const JobResult r = failed.at(0).at(0).value<JobResult>();
    QCOMPARE(r.exitStatus, 2);
    QVERIFY(r.details().contains(QStringLiteral("the tool's own words")));

    QVERIFY(session.run(new CommandsJob(tools, {ToolCommand{QStringLiteral("slow"), {}, {}}})));
    QTRY_COMPARE(tools.processes.size(), 2);
    session.stop();
    QVERIFY(finished.wait(5000));
    QVERIFY(finished.at(1).at(0).value<JobResult>().stopped);
    QCOMPARE(failed.size(), 1);
    QVERIFY(!session.isBusy());
  }

  // The job's question comes out as overwriteQuestion (with whether more
  // may follow), and answer() reaches the job: Overwrite runs -xf.
  void theOverwriteQuestionReachesTheJob() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    FakeToolRunner tools;
    tools.script(QStringLiteral(" -x "), {record({{"type", "skipped"},
                                                  {"action", "extract"},
                                                  {"name", "a"},
                                                  {"code", "exists"},
                                                  {"message", "a : Warning: skip to extract"},
                                                  {"path", "a"}})});
    tools.script(QStringLiteral(" -xf "), {record({{"type", "done"}, {"action", "extract"}, {"name", "a"}})});
    ArchiveSession session(tools);
    QSignalSpy asked(&session, &ArchiveSession::overwriteQuestion);
    QSignalSpy finished(&session, &ArchiveSession::finished);
    connect(&session, &ArchiveSession::overwriteQuestion, this,
            [&] { QTimer::singleShot(0, &session, [&] { session.answer(OverwriteAnswer::Overwrite); }); });
    QVERIFY(session.run(new ExtractJob(tools, QStringLiteral("lha64"), QStringLiteral("/a.lzh"), QStringLiteral("/out"),
                                       {QStringLiteral("a")}, tmp.path())));
    QVERIFY(finished.wait(5000));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("a"));
    QCOMPARE(asked.at(0).at(1).toBool(), false);  // one entry: no "All" answers
    QCOMPARE(tools.started.size(), 2);
    QVERIFY(tools.started[1].contains(QStringLiteral(" -xf ")));
  }
};

QTEST_GUILESS_MAIN(TestArchiveSession)
#include "tst_archivesession.moc"
