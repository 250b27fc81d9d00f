// The window's reader of lha64's records against hand-written output: the
// worked example as rows and totals, names taken whole through JSON's
// escapes, every record type, lines cut anywhere, and lines that are not
// records (or not records this version knows) passed over.
#include <QTest>

#include <ctime>

#include "listing/listing.h"
#include "listing/records.h"

namespace {

// The two-entry listing of the worked example, as lha64 --json -vv writes it.
const char *const kExample =
    "{\"type\":\"lha64\",\"version\":\"1.0.0\",\"format\":1}\n"
    "{\"type\":\"entry\",\"name\":\"docs/read me.txt\",\"kind\":\"file\",\"size\":300,\"packed\":120,"
    "\"method\":\"-lh5-\",\"crc\":7982,\"mtime\":1622542953,\"permissions\":\"-rw-r--r--\",\"mode\":33188,"
    "\"uid\":501,\"gid\":20,\"level\":2,\"os_id\":85,\"encoding\":\"utf8\"}\n"
    "{\"type\":\"entry\",\"name\":\"pic.png\",\"kind\":\"file\",\"size\":498,\"packed\":500,"
    "\"method\":\"-lh0-\",\"crc\":30634,\"mtime\":1622361600,\"permissions\":\"-rw-r--r--\",\"mode\":33188,"
    "\"uid\":null,\"gid\":null,\"level\":1,\"os_id\":null,\"encoding\":\"shift_jis\",\"raw_name\":\"cGlj\"}\n";

QStringList cells(std::initializer_list<const char *> l) {
  QStringList out;
  for (const char *c : l) out << QString::fromUtf8(c);
  return out;
}

QByteArray entryLine(const QString &name) {
  QByteArray quoted;
  for (QChar c : name) {
    if (c == u'"' || c == u'\\') quoted += '\\';
    quoted += QString(c).toUtf8();
  }
  return "{\"type\":\"entry\",\"name\":\"" + quoted +
         "\",\"kind\":\"file\",\"size\":1,\"packed\":1,\"method\":\"-lh0-\",\"crc\":9792,\"mtime\":0,"
         "\"permissions\":\"-rw-r--r--\",\"mode\":33188,\"uid\":0,\"gid\":0,\"level\":2,\"os_id\":85,"
         "\"encoding\":\"utf8\"}\n";
}

}  // namespace

class TestListing : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    qputenv("TZ", "UTC");  // dates are local time: UTC here
    tzset();
  }

  void workedExamplePlain() {
    const listing::Listing l = listing::fromRun(records::readRun(kExample), false);
    QCOMPARE(l.rows.size(), size_t(2));
    QCOMPARE(l.rows[0].cells, cells({"docs/read me.txt", "300", "120", "40.0%", "-lh5-", "1f2e", "2021-06-01"}));
    QCOMPARE(l.rows[1].cells, cells({"pic.png", "498", "500", "100.4%", "-lh0-", "77aa", "2021-05-30"}));
    QCOMPARE(l.rows[0].tooltip, QStringLiteral("docs/read me.txt"));
    QVERIFY(l.complete);
    QCOMPARE(l.statusText, QStringLiteral("2 files    Size: 798  Packed: 620   77.7%    Modified: 2021-06-01"));
  }

  // Detailed rows add permissions, uid and gid; a header without an owner
  // shows "-", as the tool's own listing does.
  void workedExampleDetailed() {
    const listing::Listing l = listing::fromRun(records::readRun(kExample), true);
    QCOMPARE(l.rows.size(), size_t(2));
    QCOMPARE(l.rows[0].cells, cells({"docs/read me.txt", "300", "120", "40.0%", "-lh5-", "1f2e", "2021-06-01",
                                     "-rw-r--r--", "501", "20"}));
    QCOMPARE(l.rows[1].cells,
             cells({"pic.png", "498", "500", "100.4%", "-lh0-", "77aa", "2021-05-30", "-rw-r--r--", "-", "-"}));
  }

  // Lines that are not records this version knows give no rows and stop
  // nothing: the tool's lines for people, broken JSON, a record type added
  // later, a JSON value that is not an object.
  void linesThatAreNotKnownRecordsArePassedOver_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("message for people") << QByteArray("lha64: cannot open a.lzh: No such file or directory\n");
    QTest::newRow("broken JSON") << QByteArray("{\"type\":\"entry\",\"name\":\"x\n");
    QTest::newRow("unknown type") << QByteArray("{\"type\":\"summary\",\"count\":3}\n");
    QTest::newRow("array") << QByteArray("[1,2,3]\n");
    QTest::newRow("words of an entry") << QByteArray("Extracted a : Warning: skip to extract b\n");
    QTest::newRow("blank") << QByteArray("\n\n");
  }
  void linesThatAreNotKnownRecordsArePassedOver() {
    QFETCH(QByteArray, line);
    const records::Run run = records::readRun(QByteArray(kExample) + line + entryLine(QStringLiteral("last")));
    QCOMPARE(run.entries.size(), size_t(3));
    QCOMPARE(run.entries.back().name, QStringLiteral("last"));
    QVERIFY(run.results.empty());
    QVERIFY(run.notices.empty());
  }

  // The name is the JSON string, whole: blanks at either end belong to it,
  // JSON's escapes are undone, and the escapes lha64 writes for control
  // characters (\\ \n \t \xHH) stay as they are, so the cell can name that
  // entry to lha64 again. Names that differ only by a blank stay apart.
  void namesAreTakenWhole_data() {
    QTest::addColumn<QStringList>("names");
    QTest::newRow("leading blank") << QStringList{QStringLiteral(" leading space.txt")};
    QTest::newRow("trailing blank") << QStringList{QStringLiteral("trailing space.txt ")};
    QTest::newRow("blanks only") << QStringList{QStringLiteral("   ")};
    QTest::newRow("a and blank a") << QStringList{QStringLiteral("a"), QStringLiteral(" a")};
    QTest::newRow("folder with blank ends") << QStringList{QStringLiteral(" dir /"), QStringLiteral(" dir / f ")};
    QTest::newRow("newline escape") << QStringList{QStringLiteral("new\\nline")};
    QTest::newRow("control byte escape") << QStringList{QStringLiteral("c\\x01x")};
    QTest::newRow("backslash escape") << QStringList{QStringLiteral("back\\\\slash")};
    QTest::newRow("quotes") << QStringList{QStringLiteral("say \"hi\"")};
    QTest::newRow("words of a skip warning")
        << QStringList{QStringLiteral("a : Warning: skip to extract b"), QStringLiteral("a")};
    QTest::newRow("Japanese") << QStringList{QString::fromUtf8("ソフト/表.txt")};
  }
  void namesAreTakenWhole() {
    QFETCH(QStringList, names);
    QByteArray text;
    for (const QString &n : names) text += entryLine(n);
    for (bool details : {false, true}) {
      const listing::Listing l = listing::fromRun(records::readRun(text), details);
      QCOMPARE(int(l.rows.size()), int(names.size()));
      for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(l.rows[size_t(i)].cells[listing::Name], names[i]);
        QCOMPARE(l.rows[size_t(i)].tooltip, names[i]);
        QCOMPARE(l.rows[size_t(i)].cells.size(), details ? 10 : 7);
      }
    }
  }

  // Every other record type, field by field.
  void resultProgressDamageAndNoticeRecords() {
    const records::Run run = records::readRun(
        "{\"type\":\"done\",\"action\":\"extract\",\"name\":\"a/b\",\"path\":\"a/b\"}\n"
        "{\"type\":\"skipped\",\"action\":\"extract\",\"name\":\"a : Warning: skip to extract b\","
        "\"code\":\"exists\",\"message\":\"m1\",\"path\":\"p\"}\n"
        "{\"type\":\"failed\",\"action\":\"test\",\"name\":\"c\",\"code\":\"crc\",\"message\":\"m2\"}\n"
        "{\"type\":\"error\",\"code\":\"no_entry\",\"message\":\"m3\",\"name\":\"x\"}\n"
        "{\"type\":\"warning\",\"code\":\"trailing_data\",\"message\":\"m4\"}\n"
        "{\"type\":\"damage\",\"code\":\"damaged\",\"offset\":5000000000,\"message\":\"m5\"}\n");
    QCOMPARE(run.results.size(), size_t(3));
    using O = records::EntryResult::Outcome;
    QCOMPARE(int(run.results[0].outcome), int(O::Done));
    QCOMPARE(run.results[0].path, QStringLiteral("a/b"));
    QCOMPARE(int(run.results[1].outcome), int(O::Skipped));
    QCOMPARE(run.results[1].name, QStringLiteral("a : Warning: skip to extract b"));
    QCOMPARE(run.results[1].code, QStringLiteral("exists"));
    QCOMPARE(run.results[1].path, QStringLiteral("p"));
    QCOMPARE(int(run.results[2].outcome), int(O::Failed));
    QCOMPARE(run.results[2].action, QStringLiteral("test"));
    QCOMPARE(run.results[2].message, QStringLiteral("m2"));
    QCOMPARE(run.notices.size(), size_t(2));
    QVERIFY(run.notices[0].error);
    QCOMPARE(run.notices[0].name, QStringLiteral("x"));
    QVERIFY(!run.notices[1].error);
    QCOMPARE(run.damage.size(), size_t(1));
    QCOMPARE(run.damage[0].offset, quint64(5000000000));
    QVERIFY(!listing::fromRun(run, false).complete);

    const records::Record p = records::parseLine(
        "{\"type\":\"progress\",\"name\":\"big\",\"entry_done\":10,\"entry_total\":40,\"done\":110,"
        "\"total\":140}");
    const auto *progress = std::get_if<records::Progress>(&p);
    QVERIFY(progress);
    QCOMPARE(progress->name, QStringLiteral("big"));
    QCOMPARE(progress->entryDone, quint64(10));
    QCOMPARE(progress->entryTotal, quint64(40));
    QCOMPARE(progress->done, quint64(110));
    QCOMPARE(progress->total, quint64(140));
  }

  // Output arrives in chunks cut anywhere, inside a record or a UTF-8
  // character: the reader hands out the same lines for every cut.
  void linesAreTheSameForEveryCut() {
    const QByteArray whole = QByteArray(kExample) + entryLine(QString::fromUtf8("表 b"));
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
      records::LineReader reader;
      QList<QByteArray> lines = reader.feed(whole.left(cut));
      lines += reader.feed(whole.mid(cut));
      lines += reader.finish();
      QCOMPARE(lines, whole.chopped(1).split('\n'));
    }
  }

  void emptyOutputGivesNothing() {
    const listing::Listing l = listing::fromRun(records::readRun(QByteArray()), false);
    QVERIFY(l.rows.empty());
    QVERIFY(l.complete);
    QCOMPARE(l.statusText, QString());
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
