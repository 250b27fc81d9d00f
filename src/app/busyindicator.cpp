/*
 * Draws twelve spokes around the widget's centre, the newest darkest and the rest fading behind
 * it, so they seem to turn. The timer runs only between show and hide, and each 80 ms tick moves
 * step_ on by one spoke and repaints.
 */
#include "app/busyindicator.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr int kSpokes = 12;
}

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent) {
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSpokes;
    update();
  });
}

void BusyIndicator::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  timer_.start();
}

void BusyIndicator::hideEvent(QHideEvent *event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(width() / 2.0, height() / 2.0);
  const double outer = qMin(width(), height()) / 2.0 - 2.0;
  const double inner = outer * 0.45;
  QColor colour = palette().color(QPalette::WindowText);
  for (int i = 0; i < kSpokes; ++i) {
    const int age = (step_ - i + kSpokes) % kSpokes;                              // 0: the newest spoke
    // Alpha runs from 1.0 for the newest spoke down to 0.2 for the oldest: age 11 gives 1 - 0.8 *
    // 11 / 11 = 0.2.
    colour.setAlphaF(static_cast<float>(1.0 - 0.8 * age / double(kSpokes - 1)));  // Qt 6 takes a float
    p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
    // Spoke 0 points straight up, and they go clockwise: spoke 3 is at a quarter turn, pointing
    // right.
    const double a = 2.0 * M_PI * i / kSpokes;
    p.drawLine(c + QPointF(std::sin(a) * inner, -std::cos(a) * inner),
               c + QPointF(std::sin(a) * outer, -std::cos(a) * outer));
  }
}
