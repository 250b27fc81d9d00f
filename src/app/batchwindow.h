// The small window of a batch mode: what is being done, the tool's latest
// line, a progress bar and Stop. Closing it stops the run as Stop does.
#pragma once

#include <QWidget>

class BatchRun;
class QLabel;
class QProgressBar;
class QPushButton;

class BatchWindow : public QWidget {
  Q_OBJECT
public:
  explicit BatchWindow(BatchRun &run, QWidget *parent = nullptr);

protected:
  void closeEvent(QCloseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void stopPressed();

  BatchRun &run_;
  QLabel *step_;
  QLabel *status_;
  QProgressBar *bar_;
  QPushButton *stop_;
};
