// The status-line rule and the line splitter: the last non-blank line of the
// output so far, the same however the output is cut into chunks.
#include "statusline.h"

#include <QTest>

// Each row of the rule table is one whole text; the other slots test that StatusLine reaches the
// same answer chunk by chunk, that LineSplitter holds back a split UTF-8 character, and that
// isSkipWarning matches.
class TestStatusLine : public QObject {
  Q_OBJECT
private slots:
  void rule_data();
  void rule();
  void anySplitGivesTheSameLine_data();
  void anySplitGivesTheSameLine();
  void utf8CutInsideACharacter();
  void skipWarning_data();
  void skipWarning();
};

void TestStatusLine::rule_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("line");
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("blank lines only") << "\n  \n\t\n"
                                    << "";
  QTest::newRow("last line") << "a\nb\n"
                             << "b";
  // Only a line of nothing but whitespace counts as blank; the chosen line keeps its own leading
  // and trailing spaces.
  QTest::newRow("untrimmed") << "a\n  b c  \n\n   \n"
                             << "  b c  ";
  QTest::newRow("unfinished last line") << "a\nb"
                                        << "b";
  // A lone carriage return ends a line, so the last state of a progress line overwritten in place
  // is the one reported.
  QTest::newRow("carriage return progress") << "file.bin  10%\rfile.bin  55%\r"
                                            << "file.bin  55%";
  QTest::newRow("crlf") << "one\r\ntwo\r\n"
                        << "two";
}

void TestStatusLine::rule() {
  QFETCH(QString, text);
  QFETCH(QString, line);
  QCOMPARE(status::lastNonBlankLine(text), line);
}

void TestStatusLine::anySplitGivesTheSameLine_data() {
  QTest::addColumn<QByteArray>("output");
  QTest::newRow("lines") << QByteArray("Frozen: a.txt\nFrozen: b.txt\n");
  QTest::newRow("trailing blanks") << QByteArray("x\n   \n\n");
  QTest::newRow("partial") << QByteArray("one\ntwo thr");
  QTest::newRow("progress") << QByteArray("big.bin ....\rbig.bin ........\rbig.bin done\n");
  // These multi-byte characters make many cuts fall inside a character, which the chunked feed
  // must undo.
  QTest::newRow("japanese") << QByteArray("\xe6\x97\xa5\xe6\x9c\xac.txt\n\xe3\x81\x82\n");
}

void TestStatusLine::anySplitGivesTheSameLine() {
  QFETCH(QByteArray, output);
  const QString expected = status::lastNonBlankLine(QString::fromUtf8(output));
  // Every prefix, cut at every pair of places.
  for (qsizetype end = 0; end <= output.size(); ++end) {
    const QByteArray prefix = output.left(end);
    const QString want = status::lastNonBlankLine(QString::fromUtf8(prefix));
    for (qsizetype a = 0; a <= end; ++a) {
      for (qsizetype b = a; b <= end; ++b) {
        status::StatusLine s;
        s.feed(prefix.left(a));
        s.feed(prefix.mid(a, b - a));
        s.feed(prefix.mid(b));
        // The chunked result is held to the whole-text rule of the same prefix, so an unfinished
        // last line must match too.
        if (s.last() != want)
          QFAIL(qPrintable(
              QStringLiteral("prefix %1 cut at %2,%3: '%4' != '%5'").arg(end).arg(a).arg(b).arg(s.last(), want)));
      }
    }
  }
  status::StatusLine whole;
  whole.feed(output);
  QCOMPARE(whole.last(), expected);
}

void TestStatusLine::utf8CutInsideACharacter() {
  status::LineSplitter split;
  // Two of the three bytes of one character give no line yet; the splitter keeps them until the
  // third arrives.
  QCOMPARE(split.feed("\xe6\x97"), QStringList());
  const QStringList lines = split.feed("\xa5 ok\n");
  QCOMPARE(lines, QStringList{QString::fromUtf8("\xe6\x97\xa5 ok")});
}

void TestStatusLine::skipWarning_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<bool>("warning");
  QTest::newRow("tool text") << "a.txt : Warning: skip to extract" << true;
  QTest::newRow("any case") << "WARNING: SKIP TO EXTRACT a.txt" << true;
  // "Warning:" alone is not enough; the skip wording is what counts, in any case.
  QTest::newRow("other warning") << "Warning: unknown method" << false;
  QTest::newRow("progress") << "Melted: a.txt" << false;
}

void TestStatusLine::skipWarning() {
  QFETCH(QString, line);
  QFETCH(bool, warning);
  QCOMPARE(status::isSkipWarning(line), warning);
}

QTEST_GUILESS_MAIN(TestStatusLine)
#include "tst_statusline.moc"
