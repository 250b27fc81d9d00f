#include "app/statuslabel.h"

#include <QPainter>
#include <QStyle>
#include <utility>

namespace {

// The two halves around the longest run of at least `minBlanks` blanks; no
// halves (both empty) when there is no such run.
std::pair<QString, QString> halves(const QString &t, int minBlanks) {
  qsizetype bestStart = -1, bestLen = 0;
  for (qsizetype i = 0; i < t.size();) {
    if (t[i] != u' ') {
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < t.size() && t[j] == u' ') ++j;
    if (j - i > bestLen) {
      bestStart = i;
      bestLen = j - i;
    }
    i = j;
  }
  if (bestLen < minBlanks) return {};
  const QString left = t.left(bestStart).trimmed();
  const QString right = t.mid(bestStart + bestLen).trimmed();
  if (left.isEmpty() || right.isEmpty()) return {};
  return {left, right};
}

}  // namespace

StatusLabel::Shown StatusLabel::shownAt(int width) const {
  const QString t = text();
  const QFontMetrics fm = fontMetrics();
  const auto [left, right] = halves(t, kSpreadBlanks);
  if (!left.isEmpty()) {
    // Both halves with at least two blanks between them; narrower than that,
    // the two are one text elided in the middle.
    const int gap = 2 * fm.horizontalAdvance(u' ');
    if (fm.horizontalAdvance(left) + gap + fm.horizontalAdvance(right) <= width) return {left, right};
    return {fm.elidedText(left + QStringLiteral("  ") + right, Qt::ElideMiddle, width), {}};
  }
  return {fm.elidedText(t, Qt::ElideMiddle, width), {}};
}

QRect StatusLabel::textRect() const {
  return contentsRect().adjusted(margin() + 2, margin(), -margin() - 2, -margin());
}

void StatusLabel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QRect r = textRect();
  const Shown shown = shownAt(r.width());
  const int v = int(alignment() & Qt::AlignVertical_Mask);
  style()->drawItemText(&p, r, Qt::AlignLeft | v, palette(), isEnabled(), shown.left, foregroundRole());
  if (!shown.right.isEmpty())
    style()->drawItemText(&p, r, Qt::AlignRight | v, palette(), isEnabled(), shown.right, foregroundRole());
}
