// The two conversion jobs on their own, without a window: the real lha64
// through the real tool runner, the worker steps on their thread. What they leave
// behind when stopped in the middle of a worker step, and what they do when
// the temporary folder's disk fills up while a ZIP is unpacked (played
// through the job's free-space probe).
#include "conversion/lhatozipjob.h"
#include "conversion/zipfolder.h"
#include "conversion/ziptolhajob.h"
#include "faketools.h"
#include "lha64path.h"
#include "listing/commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// CRC-16 of the archive format (polynomial 0xA001, reflected, start 0).
quint16 crc16(const QByteArray &data) {
  quint16 crc = 0;
  for (char c : data) {
    crc ^= quint8(c);
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
  }
  return crc;
}

void putU16(QByteArray &out, int at, quint16 v) {
  out[at] = char(v & 0xff);
  out[at + 1] = char(v >> 8);
}

// One stored (-lh0-, or -lhd- for a folder) member at header level 2: the
// folders of its path in a 0x02 extended header, its own name in 0x01.
QByteArray level2Member(const QStringList &folders, const QByteArray &name, const QByteArray &data, bool pad = false) {
  QList<QByteArray> exts;
  exts << QByteArray("\x00\x00\x00", 3) + (pad ? QByteArray(1, '\0') : QByteArray());
  if (!folders.isEmpty()) exts << QByteArray(1, '\x02') + folders.join(QChar(0xff)).toLatin1() + char(0xff);
  exts << QByteArray(1, '\x01') + name;
  QByteArray chain;
  for (int i = 0; i < exts.size(); ++i) {
    chain += exts[i];
    const int next = i + 1 < exts.size() ? int(exts[i + 1].size()) + 2 : 0;
    chain += char(next & 0xff);
    chain += char(next >> 8);
  }
  const int total = 26 + int(chain.size());
  if ((total & 0xff) == 0 && !pad) return level2Member(folders, name, data, true);  // no size byte of 0
  QByteArray h(26, '\0');
  putU16(h, 0, quint16(total));
  h.replace(2, 5, data.isNull() ? "-lhd-" : "-lh0-");
  for (int i = 0; i < 4; ++i) {
    h[7 + i] = char((data.size() >> (8 * i)) & 0xff);
    h[11 + i] = char((data.size() >> (8 * i)) & 0xff);
    h[15 + i] = char((1600000000u >> (8 * i)) & 0xff);
  }
  h[19] = 0x20;
  h[20] = 2;
  putU16(h, 21, crc16(data));
  h[23] = 'U';
  putU16(h, 24, quint16(exts[0].size() + 2));
  QByteArray member = h + chain;
  putU16(member, 27, crc16(member));  // the header CRC, in the first extended header
  return member + data;
}

}  // namespace

class TstConversionJobs : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir;
  QString work, temp;
  RecordingToolRunner tools;

  QString lha() const { return orvo_test::lha64Path(); }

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
    // Orvo's private folder exists (mkdtemp made it, mode 0700) before any job.
    QVERIFY(QDir().mkdir(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    tools.started.clear();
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
      job = std::make_unique<conversion::LhaToZipJob>(tools, lha(), source,
                                                      QStringList{"part0.bin", "part1.bin", "part2.bin"}, temp);
    else job = std::make_unique<conversion::ZipToLhaJob>(tools, lha(), source, temp);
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

  // An archive of nested folders with a file at the bottom whose paths are
  // longer than a path may be (120 folders of 48 letters: 5,880 bytes; 4,096
  // is the limit): it converts whole, and nothing of it stays in the
  // private folder.
  void aTreeDeeperThanAPathCanNameConvertsAndLeavesNothing() {
    constexpr int kDepth = 120;
    const QString folder(48, u'f');
    QByteArray bytes;
    QStringList folders, rows;
    for (int i = 0; i < kDepth; ++i) {
      folders << folder;
      bytes += level2Member(folders, QByteArray(), QByteArray());
      rows << folders.join(u'/') + u'/';
    }
    bytes += level2Member(folders, "leaf.txt", "bottom\n");
    bytes += '\0';
    rows << folders.join(u'/') + QStringLiteral("/leaf.txt");
    const QString archive = work + "/Deep.lzh";
    writeFile(archive, bytes);
    conversion::LhaToZipJob job(tools, lha(), archive, rows, temp);
    QSignalSpy finished(&job, &ToolJob::finished);
    QVERIFY(job.start());
    QVERIFY(finished.wait(120000));
    const JobResult r = finished.at(0).at(0).value<JobResult>();
    QVERIFY2(r.succeeded(), qPrintable(job.failure().left(300) + u'\n' + r.details().left(300)));
    QCOMPARE(job.written(), work + "/Deep.zip");
    QCOMPARE(entriesIn(temp), QStringList());
    // python3's zipfile reads it: every folder and the file, whole.
    QProcess py;
    py.start("python3", {"-c",
                         "import sys, zipfile\n"
                         "z = zipfile.ZipFile(sys.argv[1])\n"
                         "names = z.namelist()\n"
                         "print(len(names), z.testzip(), z.read(sys.argv[2]).decode().strip())\n",
                         job.written(), rows.last()});
    QVERIFY(py.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("121 None bottom"));
  }

  // Entries that could not all be kept (a name twice, a file that is also a
  // folder) or a chain of links that ends outside: the job fails naming
  // them, writes no archive, and leaves nothing behind.
  void aZipWhoseEntriesCannotAllBeKeptIsNotConverted_data() {
    QTest::addColumn<QStringList>("entries");  // name, mode, data, ...
    QTest::addColumn<QString>("said");
    QTest::newRow("a name twice, a file also a folder")
        << QStringList{"x", "100644", "1", "x", "100644", "2", "y", "100644", "3", "y/", "40755", ""}
        << "holds 2 entries that cannot be kept: \"x\", a second entry of that name; \"y/\", which the same ZIP "
           "holds as a file too";
    QTest::newRow("a chain of links to /etc/passwd")
        << QStringList{"b", "120777", ".", "L1", "120777", "b/..", "S", "120777", "L1/etc/passwd"}
        << "holds 2 entries that cannot be kept: \"L1\", a link pointing outside the destination folder; \"S\", "
           "a link pointing outside the destination folder";
  }
  void aZipWhoseEntriesCannotAllBeKeptIsNotConverted() {
    QFETCH(QStringList, entries);
    QFETCH(QString, said);
    const QString zip = work + "/Data.zip";
    QProcess py;
    py.start("python3", QStringList{"-c",
                                    "import sys, zipfile\n"
                                    "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                    "    a = sys.argv[2:]\n"
                                    "    for i in range(0, len(a), 3):\n"
                                    "        info = zipfile.ZipInfo(a[i])\n"
                                    "        info.external_attr = int(a[i + 1], 8) << 16\n"
                                    "        info.create_system = 3\n"
                                    "        z.writestr(info, a[i + 2])\n",
                                    zip} +
                            entries);
    QVERIFY(py.waitForFinished(60000));
    QCOMPARE(py.exitCode(), 0);
    conversion::ZipToLhaJob job(tools, lha(), zip, temp);
    QSignalSpy finished(&job, &ToolJob::finished);
    QVERIFY(job.start());
    QVERIFY(finished.wait(60000));
    const JobResult r = finished.at(0).at(0).value<JobResult>();
    QVERIFY(!r.succeeded());
    QVERIFY2(job.failure().contains(said) && job.failure().endsWith("nothing was converted"),
             qPrintable(job.failure()));
    QCOMPARE(tools.started, QStringList());
    QCOMPARE(entriesIn(work), QStringList{"Data.zip"});
    QCOMPARE(entriesIn(temp), QStringList());
  }

  // While the new file is written beside its place (the tool writing the
  // LHA archive, the worker the ZIP), a note in the private folder names it
  // (a start after a kill -9 removes it); the note goes with the file.
  void theFileBesideItsPlaceIsNotedWhileItIsWritten_data() {
    QTest::addColumn<bool>("toZip");
    QTest::newRow("ZIP to LHA") << false;
    QTest::newRow("LHA to ZIP") << true;
  }
  void theFileBesideItsPlaceIsNotedWhileItIsWritten() {
    QFETCH(bool, toZip);
    const QString source = toZip ? makeLha(4 << 20) : makeZip(4 << 20);
    std::unique_ptr<conversion::ConversionJob> job;
    if (toZip)
      job = std::make_unique<conversion::LhaToZipJob>(tools, lha(), source,
                                                      QStringList{"part0.bin", "part1.bin", "part2.bin"}, temp);
    else job = std::make_unique<conversion::ZipToLhaJob>(tools, lha(), source, temp);
    QStringList noted;
    auto readNotes = [&] {
      for (const QString &note : QDir(temp).entryList({"outside-*"}, QDir::Files | QDir::Hidden)) {
        QFile f(temp + u'/' + note);
        if (f.open(QIODevice::ReadOnly)) noted << QString::fromUtf8(f.readAll());
      }
      return !noted.isEmpty();
    };
    QSignalSpy finished(job.get(), &ToolJob::finished);
    QVERIFY(job->start());
    QVERIFY(QTest::qWaitFor(readNotes, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QVERIFY(finished.at(0).at(0).value<JobResult>().succeeded());
    QCOMPARE(noted.size(), 1);
    const QString partial = toZip ? ".Data.zip.part-" : ".Data.lha.part-";
    QVERIFY2(QFileInfo(noted.first()).fileName().startsWith(partial), qPrintable(noted.first()));
    QCOMPARE(QFileInfo(noted.first()).absolutePath(), work);
    QCOMPARE(entriesIn(temp), QStringList());
    QVERIFY(!QFileInfo::exists(noted.first()));
    QVERIFY(entriesIn(work).contains(toZip ? "Data.zip" : "Data.lha"));
  }

  // The ZIP fits when the job looks, then the disk fills while it unpacks
  // (another program writing): the unpacking stops, what was unpacked goes,
  // the tool never runs, and the job fails saying so.
  void diskThatFillsWhileUnpackingStopsCleanly() {
    const QString zip = makeZip(6 << 20);
    conversion::ZipToLhaJob job(tools, lha(), zip, temp);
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
    QCOMPARE(tools.started, QStringList());
    QCOMPARE(entriesIn(work), QStringList{"Data.zip"});
    QCOMPARE(entriesIn(temp), QStringList());
  }
};

QTEST_GUILESS_MAIN(TstConversionJobs)
#include "tst_conversionjobs.moc"
