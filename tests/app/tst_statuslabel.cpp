// The status line of the real window (offscreen): texts start at its left
// end, a long one is elided in the middle, the start-up text's two halves
// sit at its two ends at any window width, and the totals line is drawn as
// it is. What is drawn is checked in the label's own pixels.
#include <QImage>
#include <QLabel>
#include <QTest>

#include "app/orvomain.h"
#include "app/statuslabel.h"
#include "platform/qttoolrunner.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

using Env = WindowEnv<QtToolRunner>;

// The first and last pixel columns of the label that hold ink, drawn on
// white.
std::pair<int, int> inkColumns(QLabel *label) {
  // The label is rendered onto an image of its own size filled with white first, so any pixel left
  // unpainted counts as no ink.
  QImage img(label->size(), QImage::Format_ARGB32);
  img.fill(Qt::white);
  label->render(&img);
  // Columns are scanned left to right; one pixel with gray below 160 marks its column as ink and
  // the break moves to the next column. So first keeps the leftmost inked column and last ends on
  // the rightmost, and both stay -1 when nothing dark is drawn.
  int first = -1, last = -1;
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (qGray(img.pixel(x, y)) < 160) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

using windowtest::statusLabel;

// statusLabel hands back a QLabel; the cast reaches shownAt, which only StatusLabel offers.
StatusLabel &statusOf(OrvoMain &w) { return *qobject_cast<StatusLabel *>(statusLabel(w)); }

}  // namespace

class TestStatusLabel : public QObject {
  Q_OBJECT
private slots:
  void startupHalvesSitAtTheTwoEnds_data();
  void startupHalvesSitAtTheTwoEnds();
  void longTextsAreElidedInTheMiddle_data();
  void longTextsAreElidedInTheMiddle();
  void shortTextsAndTheTotalsLineStartAtTheLeft_data();
  void shortTextsAndTheTotalsLineStartAtTheLeft();
};

// The widths run from the smallest window, 750, to 1900, so the two halves must reach both ends
// whether the line is narrow or wide.
void TestStatusLabel::startupHalvesSitAtTheTwoEnds_data() {
  QTest::addColumn<int>("windowWidth");
  QTest::newRow("smallest window") << 750;
  QTest::newRow("wider") << 1100;
  QTest::newRow("very wide") << 1900;
}

void TestStatusLabel::startupHalvesSitAtTheTwoEnds() {
  QFETCH(int, windowWidth);
  Env env;
  OrvoMain &w = env.start();
  w.resize(windowWidth, 500);
  // The resize reaches the layout through the event loop, so this waits until the label has taken
  // the central widget's full width before measuring.
  QTRY_COMPARE(statusLabel(w)->width(), w.centralWidget()->width());
  // The text as set keeps its 156 blanks.
  QCOMPARE(statusLabel(w)->text(),
           QStringLiteral("Orvo v1.0.0 x64") + QString(156, u' ') + QStringLiteral("lha64 v1.0.0"));
  // shownAt takes the width left to the text, here the label's width less 4 pixels. It splits the
  // start-up text at its run of blanks into a left and a right half.
  const StatusLabel::Shown shown = statusOf(w).shownAt(statusLabel(w)->width() - 4);
  QCOMPARE(shown.left, QStringLiteral("Orvo v1.0.0 x64"));
  QCOMPARE(shown.right, QStringLiteral("lha64 v1.0.0"));
  const auto [first, last] = inkColumns(statusLabel(w));
  // Ink within 8 pixels of the left edge and past 10 pixels short of the right edge shows the
  // halves drawn at the two ends.
  QVERIFY2(first >= 0 && first < 8, qPrintable(QString::number(first)));
  QVERIFY2(last > statusLabel(w)->width() - 10, qPrintable(QString::number(last)));
}

void TestStatusLabel::longTextsAreElidedInTheMiddle_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  // Each repeated segment is 19 characters, so the path is 9 + 12 × 19 = 237 characters, far wider
  // than any line here, which forces elision.
  const QString deep = QStringLiteral("projects/") + QStringLiteral("a long folder name/").repeated(12);
  QTest::newRow("a tool line with a deep path")
      << QStringLiteral("Extracting ") + deep + QStringLiteral("the file.txt (42%)")
      << QStringLiteral("Extracting proj") << QStringLiteral("the file.txt (42%)");
  QTest::newRow("a message naming a file at its end")
      << QStringLiteral("The settings file could not be read and was moved to /home/user/") +
             QStringLiteral("x").repeated(150) + QStringLiteral("/org.orvo.Orvo.plist.bad")
      << QStringLiteral("The settings file") << QStringLiteral("org.orvo.Orvo.plist.bad");
  // The run of eight blanks must not be taken for the start-up split: the row expects one elided
  // text and, below, an empty right half.
  QTest::newRow("blanks that are no start-up text")
      << QStringLiteral("word ").repeated(60) + QStringLiteral("        end of it") << QStringLiteral("word word")
      << QStringLiteral("end of it");
}

void TestStatusLabel::longTextsAreElidedInTheMiddle() {
  QFETCH(QString, text);
  QFETCH(QString, start);
  QFETCH(QString, end);
  Env env;
  OrvoMain &w = env.start();
  statusLabel(w)->setText(text);
  const int width = statusLabel(w)->width() - 4;
  // This guards the row itself: a text that fits would pass without anything being elided.
  QVERIFY(statusLabel(w)->fontMetrics().horizontalAdvance(text) > width);
  const StatusLabel::Shown shown = statusOf(w).shownAt(width);
  QVERIFY2(shown.left.startsWith(start), qPrintable(shown.left));
  QVERIFY2(shown.left.endsWith(end), qPrintable(shown.left));
  // 0x2026 is the ellipsis character that marks where the middle was cut.
  QVERIFY2(shown.left.contains(QChar(0x2026)), qPrintable(shown.left));
  QVERIFY(statusLabel(w)->fontMetrics().horizontalAdvance(shown.left) <= width);
  QVERIFY(shown.right.isEmpty());
  QCOMPARE(statusLabel(w)->text(), text);  // the text itself is kept whole
  const auto [first, last] = inkColumns(statusLabel(w));
  QVERIFY2(first >= 0 && first < 8, qPrintable(QString::number(first)));
  // A text cut to fit still reaches within 40 pixels of the right edge.
  QVERIFY(last > statusLabel(w)->width() - 40);  // it fills the line
}

void TestStatusLabel::shortTextsAndTheTotalsLineStartAtTheLeft_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("totals line") << QStringLiteral(
      "3 files    Size: 12345  Packed: 6789   55.0%    Modified: 2026-12-13 10:00:00");
  QTest::newRow("tool line") << QStringLiteral("Extracting a.txt");
}

void TestStatusLabel::shortTextsAndTheTotalsLineStartAtTheLeft() {
  QFETCH(QString, text);
  Env env;
  OrvoMain &w = env.start();
  statusLabel(w)->setText(text);
  QVERIFY(statusLabel(w)->alignment() & Qt::AlignLeft);
  const StatusLabel::Shown shown = statusOf(w).shownAt(statusLabel(w)->width() - 4);
  QCOMPARE(shown.left, text);  // every blank kept
  QVERIFY(shown.right.isEmpty());
  const auto [first, last] = inkColumns(statusLabel(w));
  QVERIFY2(first >= 0 && first < 8, qPrintable(QString::number(first)));
  // Ink ending before three quarters of the width shows the text is drawn from the left and not
  // centred.
  QVERIFY(last < statusLabel(w)->width() * 3 / 4);  // not centred
}

QTEST_MAIN(TestStatusLabel)
#include "tst_statuslabel.moc"
