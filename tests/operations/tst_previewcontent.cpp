// What the preview makes of an entry's bytes, without a window: the kind and
// encoding told from the bytes (a table), the text decoded in pieces exactly
// as in one (line breaks of every kind, pieces cut anywhere, also inside a
// character), the hex lines, and the title with control characters escaped.
#include <QTest>

#include "operations/previewcontent.h"

using preview::Encoding;
using preview::Kind;

// Registering the two enums lets addColumn and QFETCH carry Kind and Encoding in the data table.
Q_DECLARE_METATYPE(preview::Kind)
Q_DECLARE_METATYPE(preview::Encoding)

namespace {

// Builds a 58-byte BMP file start: "BM", twelve zero bytes, the four-byte info-header size at
// offset 14, then 40 zero bytes. The size field is what tells a real bitmap from text that merely
// begins with "BM".
QByteArray bmpHeader(quint32 infoSize) {
  QByteArray b("BM");
  b += QByteArray(12, '\0');
  // The size is written low byte first; 40 gives 0x28 0x00 0x00 0x00.
  for (int i = 0; i < 4; ++i) b += char((infoSize >> (8 * i)) & 0xFF);
  b += QByteArray(40, '\0');
  return b;
}

// "日本語のテキスト" and "①" (a code of Windows' Japanese code page) in Shift_JIS.
const QByteArray kShiftJisText("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x87\x40\r\n");
const QString kShiftJisDecoded = QStringLiteral("日本語のテキスト①\n");

}  // namespace

class TestPreviewContent : public QObject {
  Q_OBJECT
private slots:
  void classifies_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("format");
    // Non-image rows expect an empty image format.
    const QByteArray none;
    const QByteArray japanese = QStringLiteral("日本語のテキスト\n").toUtf8();
    QTest::newRow("empty entry") << QByteArray() << true << Kind::Text << Encoding::Utf8 << none;
    QTest::newRow("ASCII text") << QByteArray("hello\r\nworld\n") << true << Kind::Text << Encoding::Utf8 << none;
    QTest::newRow("UTF-8 Japanese") << japanese << true << Kind::Text << Encoding::Utf8 << none;
    QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + japanese << true << Kind::Text << Encoding::Utf8 << none;
    // Dropping the last two bytes removes the line feed and cuts the final three-byte character.
    // With more bytes still to come, the cut does not spoil UTF-8.
    QTest::newRow("UTF-8 cut, more to come") << japanese.chopped(2) << false << Kind::Text << Encoding::Utf8 << none;
    QTest::newRow("Shift_JIS Japanese") << kShiftJisText << true << Kind::Text << Encoding::ShiftJis << none;
    // Seven bytes end halfway through a two-byte character, and the text is still taken as
    // Shift_JIS because it is not the whole entry.
    QTest::newRow("Shift_JIS cut, more to come")
        << kShiftJisText.first(7) << false << Kind::Text << Encoding::ShiftJis << none;
    QTest::newRow("Latin-1 accents") << QByteArray(
                                            "caf\xe9 cr\xe8me br\xfbl\xe9"
                                            "e\n")
                                     << true << Kind::Text << Encoding::Latin1 << none;
    // Bytes that also form Shift_JIS: a half-width katakana, a user-defined
    // code; Latin-1 all the same, since no ordinary double-byte character
    // is among them.
    QTest::newRow("Latin-1 sharp s") << QByteArray(
                                            "Stra\xdf"
                                            "e\n")
                                     << true << Kind::Text << Encoding::Latin1 << none;
    QTest::newRow("Latin-1 n tilde") << QByteArray("Se\xf1or\n") << true << Kind::Text << Encoding::Latin1 << none;
    // Unlike the cut row above, this is the whole entry. A sequence left unfinished at the real
    // end is not valid UTF-8, so Latin-1 is chosen.
    QTest::newRow("UTF-8 cut at the end of the whole")
        << QByteArray("caf\xc3") << true << Kind::Text << Encoding::Latin1 << none;
    // Tab, form feed and escape count as ordinary text characters, not as signs of binary.
    QTest::newRow("tabs, form feed, escape")
        << QByteArray("a\tb\fc\x1b[0m\n") << true << Kind::Text << Encoding::Utf8 << none;
    // The explicit length keeps the NUL, which would otherwise end the literal after "text".
    QTest::newRow("a NUL makes binary") << QByteArray("text\0more", 9) << true << Kind::Binary << Encoding::Latin1
                                        << none;
    QByteArray controls;
    // Produces 64 bytes, half of them control bytes: i=0 gives 0x01, i=1 gives 'a', i=2 gives
    // 0x03, and so on through 0x07.
    for (int i = 0; i < 64; ++i) controls += char(i % 2 ? 'a' : 0x01 + i % 8);
    QTest::newRow("many controls make binary") << controls << true << Kind::Binary << Encoding::Latin1 << none;
    QByteArray c1;
    // The same half-and-half mix, using 0x85 from the C1 range in place of low control bytes.
    for (int i = 0; i < 64; ++i) c1 += char(i % 2 ? 'a' : 0x85);
    QTest::newRow("many C1 controls make binary") << c1 << true << Kind::Binary << Encoding::Latin1 << none;
    // The explicit length keeps the zero bytes of the chunk length inside the signature.
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << true << Kind::Image << Encoding::Latin1
                         << QByteArray("png");
    QTest::newRow("JPEG") << QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10) << true << Kind::Image << Encoding::Latin1
                          << QByteArray("jpeg");
    QTest::newRow("GIF") << QByteArray("GIF89a\x01\0\x01\0", 10) << true << Kind::Image << Encoding::Latin1
                         << QByteArray("gif");
    QTest::newRow("BMP") << bmpHeader(40) << true << Kind::Image << Encoding::Latin1 << QByteArray("bmp");
    // A "BM" start without a bitmap header stays text.
    QTest::newRow("text starting BM") << QByteArray("BMW and other cars are listed here.\n") << true << Kind::Text
                                      << Encoding::Utf8 << none;
    QTest::newRow("SVG") << QByteArray("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>") << true
                         << Kind::Image << Encoding::Latin1 << QByteArray("svg");
    // The encoding column is only checked for text, so Latin-1 here is never compared.
    QTest::newRow("SVG after blanks and BOM") << QByteArray("\xEF\xBB\xBF \n<svg width=\"1\"/>") << true << Kind::Image
                                              << Encoding::Latin1 << QByteArray("svg");
    QTest::newRow("HTML is text") << QByteArray("<html><body>svg</body></html>") << true << Kind::Text << Encoding::Utf8
                                  << none;
    QTest::newRow("text naming svg is text")
        << QByteArray("see <svg> in the manual") << true << Kind::Text << Encoding::Utf8 << none;
  }
  void classifies() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    QFETCH(Kind, kind);
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, format);
    const preview::Content c = preview::classify(bytes, whole);
    QCOMPARE(c.kind, kind);
    // Images and binary carry no meaningful encoding, so it is compared only for text rows.
    if (kind == Kind::Text) QCOMPARE(c.encoding, encoding);
    QCOMPARE(c.imageFormat, format);
    // Taken as no image, an image's bytes are binary or text; the others
    // stay what they were.
    const preview::Content plain = preview::classifyAsNotImage(bytes, whole);
    // Forcing the non-image path must never yield an image, while every other row keeps its kind.
    QVERIFY(plain.kind != Kind::Image);
    if (kind != Kind::Image) QCOMPARE(plain.kind, kind);
  }

  void decodesText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QString>("text");
    QTest::newRow("LF") << QByteArray("a\nb\n") << Encoding::Utf8 << "a\nb\n";
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << Encoding::Utf8 << "a\nb\n";
    QTest::newRow("CR") << QByteArray("a\rb\r") << Encoding::Utf8 << "a\nb\n";
    // Each CR, LF or CRLF is one break: "\r" then "\r\n" gives two, and "\n" then "\r" gives two
    // more.
    QTest::newRow("mixed") << QByteArray("a\r\r\nb\n\rc") << Encoding::Utf8 << "a\n\nb\n\nc";
    QTest::newRow("blank lines by CR LF") << QByteArray("\r\n\r\n") << Encoding::Utf8 << "\n\n";
    QTest::newRow("UTF-8 Japanese") << QStringLiteral("日本語\r\nです").toUtf8() << Encoding::Utf8
                                    << QStringLiteral("日本語\nです");
    QTest::newRow("Shift_JIS") << kShiftJisText << Encoding::ShiftJis << kShiftJisDecoded;
    QTest::newRow("Latin-1") << QByteArray("caf\xe9\rna\xefve") << Encoding::Latin1 << QStringLiteral("café\nnaïve");
    // The two bytes of an unfinished character at the end become a single U+FFFD.
    QTest::newRow("UTF-8 cut at the end") << QByteArray("ab\xe6\x97") << Encoding::Utf8 << QStringLiteral("ab\uFFFD");
  }
  // Whole and cut into two pieces at every byte, the text comes out the same.
  void decodesText() {
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QFETCH(QString, text);
    QCOMPARE(preview::decodeText(bytes, encoding), text);
    // Cuts run from 0 through the full size, so one piece is empty at each end. Cuts also fall
    // between CR and LF and inside multi-byte characters, so the decoder must carry both across
    // calls.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
      preview::TextDecoder d(encoding);
      QString pieces = d.feed(QByteArrayView(bytes).first(cut));
      pieces += d.feed(QByteArrayView(bytes).sliced(cut));
      // finish releases whatever the decoder still holds, such as a lone final CR or an unfinished
      // character.
      pieces += d.finish();
      QVERIFY2(pieces == text, qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(pieces)));
    }
    // One byte at a time.
    preview::TextDecoder d(encoding);
    QString bytewise;
    // Feeding single bytes is the hardest split: every multi-byte character and CRLF spans several
    // calls.
    for (const char b : bytes) bytewise += d.feed(QByteArrayView(&b, 1));
    QCOMPARE(bytewise + d.finish(), text);
  }

  void hexLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("line");
    // Sixteen bytes make one full line. The offset is eight hex digits, the bytes come in two
    // groups of eight with an extra space between them, and bytes that are not printable ASCII
    // show as '.' between the bars.
    QTest::newRow("full line") << QByteArray("ABCDEFGHIJ\n\0\xff\x80~ ", 16) << qint64(16)
                               << "00000010  41 42 43 44 45 46 47 48  49 4a 0a 00 ff 80 7e 20  |ABCDEFGHIJ....~ |";
    // Hex digits are lowercase and zero-padded to eight. A short line pads the hex columns so the
    // bar stays aligned, but the text between the bars is not padded.
    QTest::newRow("short last line") << QByteArray("xyz") << qint64(0x2faf070)
                                     << "02faf070  78 79 7a                                          |xyz|";
    // Only the first sixteen bytes of the input reach the line; the other four are ignored.
    QTest::newRow("only the first 16 bytes") << QByteArray(20, 'a') << qint64(0)
                                             << "00000000  61 61 61 61 61 61 61 61  61 61 61 61 61 61 61 61  "
                                                "|aaaaaaaaaaaaaaaa|";
  }
  void hexLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, offset);
    QFETCH(QString, line);
    QCOMPARE(preview::hexLine(bytes, offset), line);
  }

  void countsHexLines() {
    // The count is the byte count divided by 16, rounded up: 16 bytes make 1 line, 17 make 2.
    QCOMPARE(preview::hexLineCount(0), 0);
    QCOMPARE(preview::hexLineCount(1), 1);
    QCOMPARE(preview::hexLineCount(16), 1);
    QCOMPARE(preview::hexLineCount(17), 2);
    QCOMPARE(preview::hexLineCount(preview::kPreviewLimit), 3125000);
  }

  void titles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "docs/read me.txt" << QStringLiteral("docs/read me.txt — 1234 bytes, -lh5-");
    QTest::newRow("Japanese") << QStringLiteral("資料/日本語.txt")
                              << QStringLiteral("資料/日本語.txt — 1234 bytes, -lh5-");
    // Backslashes already present in a name are kept as they are, not doubled.
    QTest::newRow("listed escapes stay") << "a\\nb\\x01" << QStringLiteral("a\\nb\\x01 — 1234 bytes, -lh5-");
    // Newline, tab, DEL, the C1 character 0x85 and the line separator are each written as \x plus
    // lowercase hex. Code points above 0xff get four digits, as in \x2028.
    QTest::newRow("control characters escaped")
        << QStringLiteral("a\nb\tc\x7f\u0085d\u2028")
        << QStringLiteral("a\\x0ab\\x09c\\x7f\\x85d\\x2028 — 1234 bytes, -lh5-");
  }
  void titles() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    // The size and method are fixed, so each row only varies the escaped name before the dash.
    QCOMPARE(preview::titleText(name, 1234, "-lh5-"), title);
  }
};

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestPreviewContent)
#include "tst_previewcontent.moc"
