// The two conversion jobs on their own, without a window: the real lha64
// through the real shell, the worker steps on their thread. What they leave
// behind when stopped in the middle of a worker step, and what they do when
// the temporary folder's disk fills up while a ZIP is unpacked (played
// through the job's free-space probe).
#include "commands.h"
#include "conversion/lhatozipjob.h"
#include "conversion/zipfolder.h"
#include "conversion/ziptolhajob.h"
#include "fakeshell.h"
#include "lha64path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

QStringList entriesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Bytes that deflate cannot shrink much, so packing and unpacking take a
// measurable while.
QByteArray noise(int size, quint32 seed) {
  QByteArray out(size, '\0');
  for (int i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    out[i] = char(seed >> 24);
  }
  return out;
}

void writeFile(const QString &path, const QByteArray &data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(data), data.size());
}

}  // namespace

class TstConversionJobs : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir;
  QString work, temp;
  RecordingShellRunner shell;

  QString lha() const { return commands::shellPath(orvo_test::lha64Path()); }

  // A folder of three files of `each` bytes, for the fixtures.
  QString makeSource(int each) {
    const QString src = dir->path() + "/src";
    for (int i = 0; i < 3; ++i) writeFile(src + QStringLiteral("/part%1.bin").arg(i), noise(each, quint32(i + 1)));
    return src;
  }

  QString makeZip(int each) {
    const QString zip = work + "/Data.zip";
    const auto r = orvo::conversion::zipFolder(QFile::encodeName(makeSource(each)).toStdString(),
                                               QFile::encodeName(zip).toStdString());
    if (!r.ok()) qWarning("%s", r.error.c_str());
    return zip;
  }

  QString makeLha(int each) {
    const QString src = makeSource(each);
    const QString archive = work + "/Data.lzh";
    QProcess p;
    p.setWorkingDirectory(src);
    p.start(orvo_test::lha64Path(), {"-a", archive, "part0.bin", "part1.bin", "part2.bin"});
    p.waitForFinished(60000);
    if (p.exitCode() != 0) qWarning("lha64 -a failed");
    return archive;
  }

private slots:
  void initTestCase() {
    ORVO_REQUIRE_LHA64();
    orvo::conversion::ensureUtf8Locale();
  }

  void init() {
    dir = std::make_unique<QTemporaryDir>();
    work = dir->path() + "/work";
    temp = dir->path() + "/private";
    QVERIFY(QDir().mkpath(work));
    shell.started.clear();
  }

  void cleanup() { dir.reset(); }

  // Stop at the moment the worker step begins ("Zipping...", "Unzipping..."):
  // the job ends as stopped, and neither the new file, nor a temporary file
  // beside it, nor the private folder is left.
  void stopDuringTheWorkerStepLeavesNothing_data() {
    QTest::addColumn<bool>("toZip");
    QTest::addColumn<QString>("stepStatus");
    QTest::newRow("LHA to ZIP, packing") << true << "Zipping...";
    QTest::newRow("ZIP to LHA, unpacking") << false << "Unzipping...";
  }
  void stopDuringTheWorkerStepLeavesNothing() {
    QFETCH(bool, toZip);
    QFETCH(QString, stepStatus);
    const QString source = toZip ? makeLha(4 << 20) : makeZip(4 << 20);
    const QStringList before = entriesIn(work);
    std::unique_ptr<conversion::ConversionJob> job;
    if (toZip)
      job = std::make_unique<conversion::LhaToZipJob>(shell, lha(), source,
                                                      QStringList{"part0.bin", "part1.bin", "part2.bin"}, temp);
    else job = std::make_unique<conversion::ZipToLhaJob>(shell, lha(), source, temp);
    QSignalSpy finished(job.get(), &ToolJob::finished);
    QSignalSpy converted(job.get(), &conversion::ConversionJob::converted);
    bool stoppedThere = false;
    connect(job.get(), &ToolJob::status, this, [&](const QString &line) {
      if (line == stepStatus && !stoppedThere) {
        stoppedThere = true;
        job->stop();
      }
    });
    QVERIFY(job->start());
    QVERIFY(finished.wait(60000));
    QVERIFY(stoppedThere);
    const JobResult r = finished.at(0).at(0).value<JobResult>();
    QVERIFY(r.stopped);
    QCOMPARE(converted.count(), 0);
    QCOMPARE(job->written(), QString());
    QCOMPARE(entriesIn(work), before);
    QCOMPARE(entriesIn(temp), QStringList());
  }

  // The ZIP fits when the job looks, then the disk fills while it unpacks
  // (another program writing): the unpacking stops, what was unpacked goes,
  // the tool never runs, and the job fails saying so.
  void diskThatFillsWhileUnpackingStopsCleanly() {
    const QString zip = makeZip(6 << 20);
    conversion::ZipToLhaJob job(shell, lha(), zip, temp);
    std::atomic<int> asked{0};
    QStringList unpackedWhenFull;
    job.setFreeSpaceProbe([&](const QString &folder) -> std::uint64_t {
      // Room for everything at the first two looks, none after.
      if (asked++ < 2) return std::uint64_t(1) << 40;
      if (unpackedWhenFull.isEmpty()) unpackedWhenFull = QDir(folder).entryList(QDir::Files);
      return conversion::ZipToLhaJob::kReserveBytes / 2;
    });
    QSignalSpy finished(&job, &ToolJob::finished);
    QVERIFY(job.start());
    QVERIFY(finished.wait(60000));
    const JobResult r = finished.at(0).at(0).value<JobResult>();
    QVERIFY(!r.succeeded());
    QVERIFY(!r.stopped);
    QVERIFY2(job.failure().contains("became full") && job.failure().contains("removed"), qPrintable(job.failure()));
    QVERIFY2(!unpackedWhenFull.isEmpty(), "the disk filled before anything was unpacked");
    QCOMPARE(shell.started, QStringList());
    QCOMPARE(entriesIn(work), QStringList{"Data.zip"});
    QCOMPARE(entriesIn(temp), QStringList());
  }
};

QTEST_GUILESS_MAIN(TstConversionJobs)
#include "tst_conversionjobs.moc"
