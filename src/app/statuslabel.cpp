#include "statuslabel.h"

#include <QPainter>
#include <QStyle>

QString StatusLabel::displayText(int width) const
{
  QString t = text();
  const QFontMetrics fm = fontMetrics();
  const int excess = fm.horizontalAdvance(t) - width;
  if (excess <= 0) return t;
  // Shorten the longest run of blanks just enough, keeping at least one.
  qsizetype bestStart = -1, bestLen = 0;
  for (qsizetype i = 0; i < t.size();) {
    if (t[i] != u' ') { ++i; continue; }
    qsizetype j = i;
    while (j < t.size() && t[j] == u' ') ++j;
    if (j - i > bestLen) { bestStart = i; bestLen = j - i; }
    i = j;
  }
  if (bestLen < 2) return t;
  const int space = qMax(1, fm.horizontalAdvance(u' '));
  const qsizetype drop = qMin(bestLen - 1, qsizetype((excess + space - 1) / space));
  t.remove(bestStart, drop);
  return t;
}

void StatusLabel::paintEvent(QPaintEvent *)
{
  QPainter p(this);
  const QRect r = contentsRect().adjusted(margin() + 2, margin(), -margin() - 2, -margin());
  style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), displayText(r.width()),
                        foregroundRole());
}
