// lbStatus: the centred one-line status text. The start-up text spreads the
// version and the tool's credit apart with a long run of blanks; when a text
// is wider than the label, that run is shortened on screen so both ends stay
// visible. text() always holds the text as set.
#pragma once

#include <QLabel>

class StatusLabel : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;
  // The text as drawn at `width` pixels with the label's font.
  QString displayText(int width) const;

protected:
  void paintEvent(QPaintEvent *event) override;
};
