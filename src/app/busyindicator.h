// pw1: a small spinning wheel shown while a background job runs. It turns
// only while visible, so a hidden wheel costs nothing.
#pragma once

#include <QTimer>
#include <QWidget>

class BusyIndicator : public QWidget {
  Q_OBJECT
public:
  explicit BusyIndicator(QWidget *parent = nullptr);
  QSize sizeHint() const override { return {30, 32}; }
  bool isSpinning() const { return timer_.isActive(); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  QTimer timer_;
  int step_ = 0;
};
