// lbStatus: the one-line status text, left-aligned. A text wider than the
// label is elided in the middle, so that its beginning and its end (often a
// file name) stay in view. The start-up text is two halves parted by a long
// run of blanks: the first half sits at the left end of the label and the
// second at the right end, whatever the width. Other runs of blanks (the
// totals line has some) are drawn as they are. text() always holds the text
// as set.
#pragma once

#include <QLabel>

class StatusLabel : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;

  // What is drawn at `width` pixels with the label's font: `left` from the
  // left end and, for a text of two halves that fit, `right` against the
  // right end (empty otherwise).
  struct Shown {
    QString left;
    QString right;
  };
  Shown shownAt(int width) const;

  // Blanks that part a text into two halves drawn at the two ends.
  static constexpr int kSpreadBlanks = 16;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QRect textRect() const;
};
