// The preview window on its own, offscreen, reading entries through the real
// lha64: a UTF-8 text and a Shift_JIS text (line breaks made one kind), a
// PNG and an SVG, a binary in hex, a PNG that Qt cannot decode (hex), a
// damaged entry (what decoded, and the CRC line), a missing entry (the
// tool's words), an entry over the limit (a message, nothing read), a large
// text shown in part while the rest comes in, Space and Escape asking to
// close; the reader stops a tool that prints more than its limit. Nothing is
// written to the temporary folder.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include "app/previewwindow.h"
#include "archivefixture.h"
#include "lha64path.h"
#include "operations/entryreader.h"

Q_DECLARE_METATYPE(PreviewWindow::Page)

namespace {

QByteArray pngBytes(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(QRect(0, 0, w / 2, h / 2), Qt::red);
  p.end();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return buffer.data();
}

const QByteArray kSvg(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"48\">"
    "<rect width=\"64\" height=\"48\" fill=\"#3070c0\"/></svg>\n");

// "日本語のテキスト\r\n2行目\r\n" in Shift_JIS.
const QByteArray kShiftJis("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\r\n2\x8d\x73\x96\xda\r\n");

QByteArray binaryBytes() {
  QByteArray b;
  for (int i = 0; i < 1000; ++i) b += char(i * 7 % 256);
  return b;
}

// A long text whose lines can be told apart: line N says N.
QByteArray largeText(int lines) {
  QByteArray t;
  for (int i = 0; i < lines; ++i) t += "line " + QByteArray::number(i) + " of the large text, some words to fill it\n";
  return t;
}

}  // namespace

class TestPreviewWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanupTestCase();
  void showsEntries_data();
  void showsEntries();
  void showsDamagedEntryWithCrcLine();
  void saysWhyAMissingEntryCannotBeRead();
  void refusesEntryOverLimitWithoutReading();
  void showsNoFolderOrLink();
  void readerStopsAtItsLimit();
  void showsLargeTextWhileItComes();
  void spaceAndEscapeAskToClose();

private:
  bool waitShown(PreviewWindow &w) {
    return QTest::qWaitFor([&] { return w.page() != PreviewWindow::Page::Loading && !w.isLoading(); }, 20000);
  }
  void show(PreviewWindow &w, const QString &name, qint64 size, const QString &archive = {}) {
    w.showEntry(orvo_test::lha64Path(), archive.isEmpty() ? archive_ : archive, {name, size, "-lh5-"});
  }

  QTemporaryDir dir_;
  QTemporaryDir tmp_;  // the temporary folder of the test: nothing may land there
  QString archive_;
  QMap<QString, QByteArray> files_;
};

void TestPreviewWindow::initTestCase() {
  ORVO_REQUIRE_LHA64();
  QVERIFY(dir_.isValid() && tmp_.isValid());
  qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
  files_ = {
      {"notes/utf8.txt", QStringLiteral("日本語のテキスト\r\nsecond line\rthird\n").toUtf8()},
      {"notes/sjis.txt", kShiftJis},
      {"pics/dot.png", pngBytes(40, 30)},
      {"pics/icon.svg", kSvg},
      {"pics/broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + binaryBytes()},
      {"bin/data.bin", binaryBytes()},
      {"empty.txt", QByteArray()},
      {"large.txt", largeText(60000)},
  };
  archive_ = fixture::makeArchive(dir_.path(), "preview.lzh", files_);
  QVERIFY(!archive_.isEmpty());
}

void TestPreviewWindow::cleanupTestCase() {
  // The previews read into memory only.
  QCOMPARE(QDir(tmp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestPreviewWindow::showsEntries_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<PreviewWindow::Page>("page");
  QTest::addColumn<QString>("text");    // the text page's text, or the first hex line
  QTest::addColumn<QString>("status");  // the status line begins so
  QTest::newRow("UTF-8 text") << "notes/utf8.txt" << PreviewWindow::Page::Text
                              << QStringLiteral("日本語のテキスト\nsecond line\nthird\n") << "Text, UTF-8";
  QTest::newRow("Shift_JIS text") << "notes/sjis.txt" << PreviewWindow::Page::Text
                                  << QStringLiteral("日本語のテキスト\n2行目\n") << "Text, Shift_JIS";
  QTest::newRow("empty text") << "empty.txt" << PreviewWindow::Page::Text << QString() << "Text, UTF-8";
  QTest::newRow("PNG") << "pics/dot.png" << PreviewWindow::Page::Image << QString() << "PNG image, 40 × 30 pixels";
  QTest::newRow("SVG") << "pics/icon.svg" << PreviewWindow::Page::Image << QString() << "SVG image, 64 × 48 pixels";
  QTest::newRow("binary in hex") << "bin/data.bin" << PreviewWindow::Page::Hex
                                 << "00000000  00 07 0e 15 1c 23 2a 31  38 3f 46 4d 54 5b 62 69  |.....#*18?FMT[bi|"
                                 << "Binary data, in hex";
  QTest::newRow("PNG Qt cannot decode in hex")
      << "pics/broken.png" << PreviewWindow::Page::Hex
      << "00000000  89 50 4e 47 0d 0a 1a 0a  00 07 0e 15 1c 23 2a 31  |.PNG.........#*1|"
      << "Binary data, in hex";
}

void TestPreviewWindow::showsEntries() {
  QFETCH(QString, name);
  QFETCH(PreviewWindow::Page, page);
  QFETCH(QString, text);
  QFETCH(QString, status);
  PreviewWindow w;
  w.show();
  const qint64 size = files_.value(name).size();
  show(w, name, size);
  QCOMPARE(w.windowTitle(), QStringLiteral("%1 — %2 bytes, -lh5-").arg(name).arg(size));
  QVERIFY(waitShown(w));
  QCOMPARE(w.page(), page);
  QVERIFY2(w.statusLine().startsWith(status), qPrintable(w.statusLine()));
  QVERIFY(!w.damaged());
  if (page == PreviewWindow::Page::Text) QCOMPARE(w.text(), text);
  if (page == PreviewWindow::Page::Hex) {
    QCOMPARE(w.hexLineCount(), (size + 15) / 16);
    QCOMPARE(w.hexLine(0), text);
  }
  if (page == PreviewWindow::Page::Image) QVERIFY(!w.imageSize().isEmpty());
}

// An entry stored as it is, with one byte changed in the archive: the text
// shows as it decoded, with the line that says the CRC failed.
void TestPreviewWindow::showsDamagedEntryWithCrcLine() {
  const QString archive = fixture::makeArchive(dir_.path(), "damaged.lzh", {{"fox.txt", "The quick brown fox\n"}});
  QVERIFY(!archive.isEmpty());
  QFile f(archive);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  const qsizetype at = bytes.indexOf("quick");
  QVERIFY2(at > 0, "the entry was not stored as it is");
  bytes[at + 2] = 'a';
  QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
  f.close();

  PreviewWindow w;
  w.show();
  show(w, "fox.txt", 20, archive);
  QVERIFY(waitShown(w));
  QCOMPARE(w.page(), PreviewWindow::Page::Text);
  QCOMPARE(w.text(), QStringLiteral("The quack brown fox\n"));
  QVERIFY(w.damaged());
  QVERIFY2(w.statusLine().contains("CRC check failed"), qPrintable(w.statusLine()));
}

void TestPreviewWindow::saysWhyAMissingEntryCannotBeRead() {
  PreviewWindow w;
  w.show();
  show(w, "no/such/entry.txt", 10);
  QVERIFY(waitShown(w));
  QCOMPARE(w.page(), PreviewWindow::Page::Message);
  QVERIFY2(w.message().startsWith("no/such/entry.txt could not be read."), qPrintable(w.message()));
  // The tool's own words follow.
  QVERIFY2(w.message().contains("no entry"), qPrintable(w.message()));
}

// Over the limit the listing's size is enough: the archive is not even
// opened (here it does not exist, which reading would report), while at the
// limit it is read.
void TestPreviewWindow::refusesEntryOverLimitWithoutReading() {
  PreviewWindow w;
  w.show();
  const QString missing = dir_.filePath("missing.lzh");
  show(w, "big\\x01.iso", preview::kPreviewLimit + 1, missing);
  QCOMPARE(w.page(), PreviewWindow::Page::Message);
  QVERIFY(!w.isLoading());
  QCOMPARE(w.message(), QStringLiteral("big\\x01.iso is too large to preview (over 50000000 bytes): use Extract."));
  QCOMPARE(w.windowTitle(), QStringLiteral("big\\x01.iso — 50000001 bytes, -lh5-"));
  show(w, "big.iso", preview::kPreviewLimit, missing);
  QVERIFY(w.isLoading());
  QVERIFY(waitShown(w));
  QVERIFY2(w.message().startsWith("big.iso could not be read."), qPrintable(w.message()));
}

// A folder row would print every file below it, and a link has no bytes:
// both say so, without reading.
void TestPreviewWindow::showsNoFolderOrLink() {
  PreviewWindow w;
  w.show();
  const QString missing = dir_.filePath("missing.lzh");
  w.showEntry(orvo_test::lha64Path(), missing, {"notes/", 0, "-lhd-"});
  QCOMPARE(w.page(), PreviewWindow::Page::Message);
  QCOMPARE(w.message(), QStringLiteral("notes/ is a folder: there is nothing to preview."));
  w.showEntry(orvo_test::lha64Path(), missing, {"docs/latest", 0, "-lhd-"});
  QCOMPARE(w.page(), PreviewWindow::Page::Message);
  QCOMPARE(w.message(), QStringLiteral("docs/latest is a link: there is nothing to preview."));
  QVERIFY(!w.isLoading());
}

// A tool that prints more than the reader takes (a listing that understated
// the size) is stopped: memory stays bounded by the limit.
void TestPreviewWindow::readerStopsAtItsLimit() {
  EntryReader reader(orvo_test::lha64Path(), archive_, "large.txt", 1000);
  QSignalSpy finished(&reader, &EntryReader::finished);
  reader.start();
  QVERIFY(finished.wait(20000));
  QCOMPARE(reader.outcome(), EntryReader::Outcome::TooLarge);
  QCOMPARE(reader.bytes(), files_.value("large.txt").first(1000));
  // Within the limit the whole entry comes, checked.
  EntryReader whole(orvo_test::lha64Path(), archive_, "notes/sjis.txt", 1000);
  QSignalSpy done(&whole, &EntryReader::finished);
  whole.start();
  QVERIFY(done.wait(20000));
  QCOMPARE(whole.outcome(), EntryReader::Outcome::Read);
  QCOMPARE(whole.bytes(), kShiftJis);
}

// The first part of a large text shows while the rest is still being added,
// and in the end the whole text is there.
void TestPreviewWindow::showsLargeTextWhileItComes() {
  const QByteArray whole = files_.value("large.txt");
  PreviewWindow w;
  w.show();
  qsizetype firstShown = -1;
  bool loadingThen = false;
  auto *doc = w.findChild<QPlainTextEdit *>("previewText")->document();
  connect(doc, &QTextDocument::contentsChanged, &w, [&] {
    if (firstShown >= 0 || doc->isEmpty()) return;
    firstShown = doc->characterCount();
    loadingThen = w.isLoading();
  });
  show(w, "large.txt", whole.size());
  QVERIFY(waitShown(w));
  QVERIFY(firstShown > 0);
  QVERIFY2(firstShown < whole.size() / 2, qPrintable(QString::number(firstShown)));
  QVERIFY(loadingThen);
  QCOMPARE(w.text(), QString::fromLatin1(whole));
  QVERIFY2(w.statusLine() == "Text, UTF-8", qPrintable(w.statusLine()));
}

void TestPreviewWindow::spaceAndEscapeAskToClose() {
  PreviewWindow w;
  w.show();
  show(w, "notes/utf8.txt", files_.value("notes/utf8.txt").size());
  QVERIFY(waitShown(w));
  int asked = 0;
  connect(&w, &PreviewWindow::closeRequested, &w, [&] { ++asked; });
  QWidget *text = w.findChild<QPlainTextEdit *>("previewText");
  QTest::keyClick(text, Qt::Key_Space);
  QCOMPARE(asked, 1);
  QTest::keyClick(text, Qt::Key_Escape);
  QCOMPARE(asked, 2);
  // Other keys stay the text's: no request.
  QTest::keyClick(text, Qt::Key_Down);
  QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(asked, 2);
}

QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
