// The listing parser against hand-written listings: the worked example, the
// edge cases, and malformed lines that must not stop anything.
#include <QTest>

#include "listing.h"

using listing::parse;

namespace {

// The two-entry listing of the worked example, with runs of spaces as the
// tool prints them.
const char *const kExample =
    " PERMSSN    UID  GID    PACKED    SIZE  RATIO METHOD CRC     STAMP          NAME\n"
    "---------- ----------- ------- ------- ------ ---------- ------------ ----------\n"
    "docs/read me.txt\n"
    "-rw-r--r--     501/20      120     300  40.0% -lh5- 1f2e 2021-06-01 10:22:33\n"
    "pic.png\n"
    "-rw-r--r--     501/20      500     498 100.4% -lh0- 77aa 2021-05-30 08:00:00\n"
    "---------- ----------- ------- ------- ------ ---------- ------------ ----------\n"
    " Total         2 files     620     798  77.7%            2021-06-01 10:22:33\n";

QStringList cells(std::initializer_list<const char *> l) {
  QStringList out;
  for (const char *c : l) out << QString::fromUtf8(c);
  return out;
}

}  // namespace

class TestListing : public QObject {
  Q_OBJECT
private slots:
  void workedExamplePlain() {
    const listing::Listing l = parse(QString::fromUtf8(kExample), false);
    QVERIFY(!l.failed);
    QCOMPARE(l.rows.size(), size_t(2));
    QCOMPARE(l.rows[0].cells, cells({"docs/read me.txt", "300", "120", "40.0%", "-lh5-", "1f2e", "2021-06-01"}));
    QCOMPARE(l.rows[1].cells, cells({"pic.png", "498", "500", "100.4%", "-lh0-", "77aa", "2021-05-30"}));
    QCOMPARE(l.rows[0].tooltip, QStringLiteral("docs/read me.txt"));
    QVERIFY(l.summarySeen);
    QCOMPARE(l.statusText, QStringLiteral("2 files    Size: 798  Packed: 620   77.7%    Modified: 2021-06-01"));
  }

  void workedExampleDetailed() {
    const listing::Listing l = parse(QString::fromUtf8(kExample), true);
    QCOMPARE(l.rows.size(), size_t(2));
    QCOMPARE(l.rows[0].cells, cells({"docs/read me.txt", "300", "120", "40.0%", "-lh5-", "1f2e", "2021-06-01",
                                     "-rw-r--r--", "501", "20"}));
    QCOMPARE(l.rows[1].cells.size(), 10);
  }

  void edgeCases_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("summarySeen");
    QTest::addColumn<QString>("firstName");

    QTest::newRow("empty output") << QString() << false << 0 << false << QString();
    QTest::newRow("one-line message") << QStringLiteral("lha64: cannot open a.lzh\n") << false << 0 << false
                                      << QString();
    QTest::newRow("two lines, no summary") << QStringLiteral("a\nb\n") << false << 0 << false << QString();
    QTest::newRow("error in the first line")
        << QStringLiteral("LHa: Error: damaged archive\n---\nx\n") << true << 0 << false << QString();
    QTest::newRow("ErRoR in any case") << (QStringLiteral("some ErRoR here\n") +
                                           QString::fromUtf8(kExample).section(u'\n', 1))
                                       << true << 0 << false << QString();
    QTest::newRow("error only in a name is a name")
        << QString::fromUtf8(kExample).replace(QStringLiteral("pic.png"), QStringLiteral("error.log")) << false << 2
        << true << QStringLiteral("docs/read me.txt");
    QTest::newRow("name with inner and outer blanks")
        << QString::fromUtf8(kExample).replace(QStringLiteral("docs/read me.txt"), QStringLiteral("  a  b  ")) << false
        << 2 << true << QStringLiteral("  a  b  ");
    QTest::newRow("single spaces parse like runs") << QStringLiteral(
                                                          "h\n-\nf\n-rw-r--r-- 1/2 3 4 75.0% -lh5- abcd 2020-01-01 "
                                                          "00:00:00\n-\nTotal 1 file 3 4 75.0% 2020-01-01 00:00:00\n")
                                                   << false << 1 << true << QStringLiteral("f");
    QTest::newRow("empty archive") << QStringLiteral("h\n-\n-\nTotal 0 files 0 0 0.0% 2020-01-01 00:00:00\n") << false
                                   << 0 << true << QString();
    QTest::newRow("no final line end loses the summary row only")
        << QString::fromUtf8(kExample).chopped(1) << false << 1 << true << QStringLiteral("docs/read me.txt");
  }
  void edgeCases() {
    QFETCH(QString, text);
    QFETCH(bool, failed);
    QFETCH(int, rows);
    QFETCH(bool, summarySeen);
    QFETCH(QString, firstName);
    for (bool details : {false, true}) {
      const listing::Listing l = parse(text, details);
      QCOMPARE(l.failed, failed);
      QCOMPARE(int(l.rows.size()), rows);
      QCOMPARE(l.summarySeen, summarySeen);
      for (const listing::Row &r : l.rows) QCOMPARE(r.cells.size(), details ? 10 : 7);
      if (rows > 0) QCOMPARE(l.rows[0].cells[0], firstName);
    }
  }

  // The name line is the name, whole: blanks at either end belong to it, and
  // the escapes lha64 writes for control characters (\\ \n \t \xHH) stay
  // as they are, so the cell can name that entry to lha64 again. Names that
  // differ only by a blank stay apart.
  void namesAreTakenWhole_data() {
    QTest::addColumn<QStringList>("names");
    QTest::newRow("leading blank") << QStringList{QStringLiteral(" leading space.txt")};
    QTest::newRow("trailing blank") << QStringList{QStringLiteral("trailing space.txt ")};
    QTest::newRow("blanks only") << QStringList{QStringLiteral("   ")};
    QTest::newRow("a and blank a") << QStringList{QStringLiteral("a"), QStringLiteral(" a")};
    QTest::newRow("folder with blank ends") << QStringList{QStringLiteral(" dir /"), QStringLiteral(" dir / f ")};
    QTest::newRow("newline escape") << QStringList{QStringLiteral("new\\nline")};
    QTest::newRow("tab escape") << QStringList{QStringLiteral("tab\\there")};
    QTest::newRow("control byte escape") << QStringList{QStringLiteral("c\\x01x")};
    QTest::newRow("backslash escape") << QStringList{QStringLiteral("back\\\\slash")};
    QTest::newRow("escape with blanks") << QStringList{QStringLiteral(" \\t ")};
  }
  void namesAreTakenWhole() {
    QFETCH(QStringList, names);
    QString text = QStringLiteral("PERMISSION UID/GID PACKED SIZE RATIO METHOD CRC STAMP LEVEL\n---\n");
    for (const QString &n : names)
      text += n + QStringLiteral("\n-rw-r--r--  0/0  1  1 100.0% -lh0- 2640 2026-12-13 10:59:59 lv2\n");
    text += QStringLiteral("---\nTotal %1 files 2 2 100.0% 2026-12-13 10:59:59\n").arg(names.size());
    for (bool details : {false, true}) {
      const listing::Listing l = parse(text, details);
      QCOMPARE(int(l.rows.size()), int(names.size()));
      for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(l.rows[size_t(i)].cells[listing::Name], names[i]);
        QCOMPARE(l.rows[size_t(i)].tooltip, names[i]);
        QCOMPARE(l.rows[size_t(i)].cells[listing::Method], QStringLiteral("-lh0-"));
      }
    }
  }

  void summaryLineNeverBecomesARowAndHeadersAreSkipped() {
    const listing::Listing l = parse(QString::fromUtf8(kExample), false);
    for (const listing::Row &r : l.rows) {
      QVERIFY(!r.cells[0].contains(QStringLiteral("Total")));
      QVERIFY(!r.cells[0].startsWith(QStringLiteral("---")));
      QVERIFY(!r.cells[0].contains(QStringLiteral("PERMSSN")));
    }
  }

  void tokensAfterTheEighthAreIgnored() {
    const QString t = QStringLiteral(
        "h\n-\nn\n-rw-r--r-- 1/2 10 20 50.0% -lh7- beef 2022-02-02 11:11:11 extra more tokens\n-\n"
        "Total 1 file 10 20 50.0% 2022-02-02 11:11:11\n");
    const listing::Listing l = parse(t, true);
    QCOMPARE(l.rows.size(), size_t(1));
    QCOMPARE(l.rows[0].cells, cells({"n", "20", "10", "50.0%", "-lh7-", "beef", "2022-02-02", "-rw-r--r--", "1", "2"}));
  }

  // A short line carries fewer fields; the others keep their earlier values,
  // and a uid/gid token without "/" gives the uid alone. Nothing may crash.
  void malformedLinesKeepEarlierFields() {
    const QString t = QStringLiteral(
        "h\n-\na\n-rw-r--r-- 1/2 10 20 50.0% -lh7- beef 2022-02-02 11:11:11\n"
        "b\n-rwx 77\n"
        "c\n\n"
        "-\nTotal 3 files 10 20 50.0% 2022-02-02 11:11:11\n");
    const listing::Listing l = parse(t, true);
    QCOMPARE(l.rows.size(), size_t(3));
    QCOMPARE(l.rows[1].cells, cells({"b", "20", "10", "50.0%", "-lh7-", "beef", "2022-02-02", "-rwx", "77", ""}));
    QCOMPARE(l.rows[2].cells[0], QStringLiteral("c"));
    QCOMPARE(l.rows[2].cells[7], QStringLiteral("-rwx"));
  }

  void statusUsesTheFieldsLeftByTheLastLines() {
    // A summary line with other than eight tokens is read as an entry line:
    // the status is still written from whatever fields were left.
    const QString t =
        QStringLiteral("h\n-\na\n-rw-r--r-- 1/2 10 20 50.0% -lh7- beef 2022-02-02 11:11:11\n-\nweird summary\n");
    const listing::Listing l = parse(t, false);
    QVERIFY(l.summarySeen);
    QCOMPARE(l.statusText, QStringLiteral("    Size: 20  Packed: 10   50.0%    Modified: 2022-02-02"));
  }

  void leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << QStringLiteral("1000") << 1000.0;
    QTest::newRow("ratio") << QStringLiteral("40.0%") << 40.0;
    QTest::newRow("over 4 GiB") << QStringLiteral("5000000000") << 5e9;
    QTest::newRow("blank") << QString() << 0.0;
    QTest::newRow("text") << QStringLiteral("abc") << 0.0;
    QTest::newRow("spaces") << QStringLiteral("  77.7% ") << 77.7;
  }
  void leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(listing::leadingNumber(text), value);
  }

  void compareCells_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("decided");
    QTest::addColumn<int>("result");
    QTest::newRow("size 999 < 1000") << 1 << QStringLiteral("999") << QStringLiteral("1000") << true << -1;
    QTest::newRow("packed 1000 > 999") << 2 << QStringLiteral("1000") << QStringLiteral("999") << true << 1;
    QTest::newRow("ratio 77.7% < 100.4%") << 3 << QStringLiteral("77.7%") << QStringLiteral("100.4%") << true << -1;
    QTest::newRow("equal numbers") << 1 << QStringLiteral("12") << QStringLiteral("12.0") << true << 0;
    for (int c : {0, 4, 5, 6, 7, 8, 9})
      QTest::addRow("column %d left to the list", c) << c << QStringLiteral("1") << QStringLiteral("2") << false << 99;
  }
  void compareCells() {
    QFETCH(int, column);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, decided);
    QFETCH(int, result);
    int r = 99;
    QCOMPARE(listing::compareCells(a, b, column, r), decided);
    QCOMPARE(r, result);
  }
};

QTEST_GUILESS_MAIN(TestListing)
#include "tst_listing.moc"
