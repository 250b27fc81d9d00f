// The totals line made from the rows left in the list, against the tool's
// own summary line: the ratio's rounding, and whole archives written by the
// real lha64 whose totals are made both ways.
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "lha64path.h"
#include "listing/listing.h"
#include "listing/totals.h"

class TestTotals : public QObject {
  Q_OBJECT
private slots:
  // The ratio is packed over size, with one decimal, rounded half up: 1/16 is 6.25%, shown as
  // "6.3%". A size of 0 gives "0.0%" even when packed is 7. The largest 64-bit values on both
  // sides must still give "100.0%".
  void ratioAsTheToolRoundsIt_data() {
    QTest::addColumn<quint64>("packed");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<QString>("ratio");
    QTest::newRow("exact") << quint64(120) << quint64(300) << QStringLiteral("40.0%");
    QTest::newRow("a third, rounded down") << quint64(1) << quint64(3) << QStringLiteral("33.3%");
    QTest::newRow("two thirds, rounded up") << quint64(2) << quint64(3) << QStringLiteral("66.7%");
    QTest::newRow("half a tenth, rounded up") << quint64(1) << quint64(16) << QStringLiteral("6.3%");
    QTest::newRow("grown by packing") << quint64(500) << quint64(498) << QStringLiteral("100.4%");
    QTest::newRow("nothing to pack") << quint64(0) << quint64(0) << QStringLiteral("0.0%");
    QTest::newRow("packed but empty") << quint64(7) << quint64(0) << QStringLiteral("0.0%");
    QTest::newRow("64-bit sizes") << quint64(0xFFFFFFFFFFFFFFFFull) << quint64(0xFFFFFFFFFFFFFFFFull)
                                  << QStringLiteral("100.0%");
  }

  void ratioAsTheToolRoundsIt() {
    QFETCH(quint64, packed);
    QFETCH(quint64, size);
    QFETCH(QString, ratio);
    QCOMPARE(listing::ratioText(packed, size), ratio);
  }

  // Folders are counted apart from files.
  void filesAndFoldersCountedApart_data() {
    QTest::addColumn<qsizetype>("files");
    QTest::addColumn<qsizetype>("folders");
    QTest::addColumn<QString>("text");
    // A count of 1 takes the singular. No folders drops the folder part, but zero files is still
    // written.
    QTest::newRow("files in folders") << qsizetype(33) << qsizetype(3) << QStringLiteral("33 files, 3 folders");
    QTest::newRow("no folders") << qsizetype(2) << qsizetype(0) << QStringLiteral("2 files");
    QTest::newRow("one of each") << qsizetype(1) << qsizetype(1) << QStringLiteral("1 file, 1 folder");
    QTest::newRow("only a folder") << qsizetype(0) << qsizetype(1) << QStringLiteral("0 files, 1 folder");
  }

  void filesAndFoldersCountedApart() {
    QFETCH(qsizetype, files);
    QFETCH(qsizetype, folders);
    QFETCH(QString, text);
    QCOMPARE(listing::entriesText(files, folders), text);
    // The rows' totals say the same.
    listing::Totals totals;
    // Folder rows end in '/' and use method -lhd-. Like file rows, they have the seven cells of a
    // plain listing.
    for (qsizetype i = 0; i < folders; ++i) {
      listing::Row row;
      row.cells << QStringLiteral("dir%1/").arg(i) << "0"
                << "0"
                << "0.0%"
                << "-lhd-"
                << "0000"
                << "2026-01-01";
      totals.add(row);
    }
    for (qsizetype i = 0; i < files; ++i) {
      listing::Row row;
      row.cells << QStringLiteral("dir0/f%1").arg(i) << "1"
                << "1"
                << "100.0%"
                << "-lh0-"
                << "0000"
                << "2026-01-01";
      totals.add(row);
    }
    // Only the text up to "    Size: " is checked. The rest depends on sizes and dates.
    QVERIFY2(totals.text().startsWith(text + QStringLiteral("    Size: ")), qPrintable(totals.text()));
  }

  // Archives of 1 to 300 files of random sizes and times: the totals of the
  // parsed rows read exactly as the tool's own summary.
  void rowsTotalAsTheToolSays_data() {
    QTest::addColumn<int>("files");
    QTest::newRow("one file") << 1;
    QTest::newRow("two files") << 2;
    QTest::newRow("300 files") << 300;
  }

  void rowsTotalAsTheToolSays() {
    QFETCH(int, files);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The seed comes from the file count, so each case writes the same files on every run: 300
    // files gives seed 2375700.
    QRandomGenerator random(quint32(files) * 7919u);
    QStringList args{QStringLiteral("-a"), dir.filePath(QStringLiteral("t.lzh"))};
    for (int i = 0; i < files; ++i) {
      const QString name = QStringLiteral("f%1.bin").arg(i);
      QFile f(dir.filePath(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      // Each file is 0 to 4999 bytes long.
      QByteArray bytes(int(random.bounded(5000)), '\0');
      // Partly random so the packed sizes and ratios vary.
      for (qsizetype k = 0; k < bytes.size(); ++k) bytes[k] = char(k % 3 == 0 ? random.bounded(256) : 'x');
      QVERIFY(f.write(bytes) == bytes.size());
      // The time is noon on days 1 to 28 of years 1990 to 2019. Stopping at day 28 keeps every
      // month's date valid.
      QVERIFY(f.setFileTime(
          QDateTime(QDate(1990 + int(random.bounded(30)), 1 + int(random.bounded(12)), 1 + int(random.bounded(28))),
                    QTime(12, 0)),
          QFileDevice::FileModificationTime));
      args << name;
    }
    QProcess add;
    add.setWorkingDirectory(dir.path());
    add.start(orvo_test::lha64Path(), args);
    // Adding must finish within 60 seconds and exit with code 0 before the archive is listed.
    QVERIFY(add.waitForFinished(60000) && add.exitCode() == 0);
    QProcess list;
    list.start(orvo_test::lha64Path(),
               {QStringLiteral("--json"), QStringLiteral("-vv"), dir.filePath(QStringLiteral("t.lzh"))});
    QVERIFY(list.waitForFinished(60000) && list.exitCode() == 0);

    // Only standard output is parsed, and the rows are plain, with seven cells.
    const listing::Listing l = listing::fromRun(records::readRun(list.readAllStandardOutput()), false);
    QCOMPARE(l.rows.size(), size_t(files));
    QVERIFY(l.complete);
    listing::Totals totals;
    for (const listing::Row &row : l.rows) totals.add(row);
    // Totals rebuilt from the parsed rows alone must equal, character for character, the status
    // text that fromRun made from the run.
    QCOMPARE(totals.text(), l.statusText);
  }

  // A Totals with no rows added gives empty text.
  void noRowsGiveNoText() { QVERIFY(listing::Totals().text().isEmpty()); }
};

QTEST_GUILESS_MAIN(TestTotals)
#include "tst_totals.moc"
