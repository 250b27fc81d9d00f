// The UI timer's plan from the shared fields: busy or idle, the label, the
// question, the listing after a job, and commands held back while a job runs.
#include "app/tickplan.h"

#include <QTest>

class TestTickPlan : public QObject {
  Q_OBJECT
private slots:
  void plan_data();
  void plan();
};

// The first six columns are the shared fields and the running flag fed to planTick; the seven
// after the marker are the plan fields expected back.
void TestTickPlan::plan_data() {
  QTest::addColumn<QString>("stat");
  QTest::addColumn<int>("owflag");
  QTest::addColumn<int>("owresp");
  QTest::addColumn<bool>("ended");
  QTest::addColumn<QString>("archive");
  QTest::addColumn<bool>("running");
  // expected
  QTest::addColumn<bool>("wheel");
  QTest::addColumn<bool>("setLabel");
  QTest::addColumn<bool>("enable");
  QTest::addColumn<bool>("ask");
  QTest::addColumn<bool>("list");
  QTest::addColumn<bool>("clearEnded");
  QTest::addColumn<bool>("clearOwresp");

  QTest::newRow("idle") << "" << 0 << 0 << false << "/a.lha" << false << false << false << true << false << false
                        << false << true;
  QTest::newRow("blank stat is idle") << "  \t" << 0 << 0 << false << "/a.lha" << false << false << false << true
                                      << false << false << false << true;
  QTest::newRow("busy") << "Frozen: a.txt" << 0 << 0 << false << "/a.lha" << true << true << true << false << false
                        << false << false << false;
  QTest::newRow("question pending") << "Overwrite?" << 1 << 0 << false << "/a.lha" << true << true << true << false
                                    << true << false << false << false;
  // With owresp 3 and a question pending, ask is false: the stored answer stands in for asking
  // again.
  QTest::newRow("overwrite all holds") << "Overwrite?" << 1 << 3 << false << "/a.lha" << true << true << true << false
                                       << false << false << false << false;
  // An ended job with an archive is listed, and both flags are cleared; with an empty archive the
  // flags are still cleared but nothing is listed.
  QTest::newRow("job ended: list") << "" << 0 << 0 << true << "/a.lha" << false << false << false << true << false
                                   << true << true << true;
  QTest::newRow("ended without archive") << "" << 0 << 0 << true << "" << false << false << false << true << false
                                         << false << true << true;
  QTest::newRow("running, nothing written yet")
      << "" << 0 << 0 << false << "/a.lha" << true << true << false << false << false << false << false << false;
  // Here ended is set but a job is running, so the plan neither lists nor clears anything and
  // keeps the commands held back.
  QTest::newRow("new job before listing")
      << "" << 0 << 3 << true << "/a.lha" << true << true << false << false << false << false << false << false;
}

void TestTickPlan::plan() {
  QFETCH(QString, stat);
  QFETCH(int, owflag);
  QFETCH(int, owresp);
  QFETCH(bool, ended);
  QFETCH(QString, archive);
  QFETCH(bool, running);
  OrvoState s;
  s.stat = stat;
  s.owflag = owflag;
  s.owresp = owresp;
  s.threadhasended = ended;
  s.archive = archive;
  const TickPlan p = planTick(s, running);
  QTEST(p.showWheel, "wheel");
  QTEST(p.setLabel, "setLabel");
  // The label is compared only when the plan sets it; busy rows must carry stat through unchanged.
  if (p.setLabel) QCOMPARE(p.label, stat);
  QTEST(p.enableCommands, "enable");
  QTEST(p.ask, "ask");
  QTEST(p.list, "list");
  QTEST(p.clearEnded, "clearEnded");
  QTEST(p.clearOwresp, "clearOwresp");
}

QTEST_GUILESS_MAIN(TestTickPlan)
#include "tst_tickplan.moc"
