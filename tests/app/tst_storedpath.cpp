// Paths as the settings file holds them: plain paths read as they are; the
// quoted shell words of earlier versions read as the paths they stood for;
// a quoted text no earlier version could have written reads as nothing.
#include <QTest>

#include "app/storedpath.h"

class TestStoredPath : public QObject {
  Q_OBJECT
private slots:
  void readsPlainAndEarlierQuotedPaths_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/home/u/a-b_c.d+e,f:g@h%i=j"
                           << "/home/u/a-b_c.d+e,f:g@h%i=j";
    QTest::newRow("plain with blank, quote and dollar") << "/a b/it's/$x"
                                                        << "/a b/it's/$x";
    QTest::newRow("plain with blanks at both ends") << "/tmp/ both ends "
                                                    << "/tmp/ both ends ";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("earlier: blank") << "'/a b'"
                                    << "/a b";
    QTest::newRow("earlier: quote") << "'/it'\\''s'"
                                    << "/it's";
    QTest::newRow("earlier: two quotes") << "'/'\\'''\\'''"
                                         << "/''";
    QTest::newRow("earlier: dollar") << "'/$x'"
                                     << "/$x";
    QTest::newRow("earlier: non-ascii") << "'/日本'"
                                        << "/日本";
    QTest::newRow("earlier: blanks around the word") << "  '/a b'\n"
                                                     << "/a b";
    QTest::newRow("earlier form, unclosed") << "'/a b"
                                            << "";
    QTest::newRow("earlier form, text after the quote") << "'/a'b c"
                                                        << "";
  }
  void readsPlainAndEarlierQuotedPaths() {
    QFETCH(QString, stored);
    QFETCH(QString, path);
    QCOMPARE(storedpath::read(stored), path);
  }
};

QTEST_GUILESS_MAIN(TestStoredPath)
#include "tst_storedpath.moc"
