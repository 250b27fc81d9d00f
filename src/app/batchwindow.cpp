#include "app/batchwindow.h"

#include "app/batchrun.h"
#include "app/toolline.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

BatchWindow::BatchWindow(BatchRun &run, QWidget *parent)
    : QWidget(parent),
      run_(run),
      step_(new QLabel(this)),
      status_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      stop_(new QPushButton(tr("Stop"), this)) {
  setWindowTitle(QStringLiteral("Orvo"));
  setMinimumWidth(420);
  // A long name in the tool's line must not widen the window.
  status_->setMinimumWidth(1);
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar_->setRange(0, 1000);
  bar_->setTextVisible(false);
  stop_->setObjectName(QStringLiteral("stop"));

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(step_);
  layout->addWidget(status_);
  layout->addWidget(bar_);
  layout->addWidget(stop_, 0, Qt::AlignRight);

  // The title says it too, in the task bar and the window list.
  connect(&run, &BatchRun::step, this, [this](const QString &what) {
    step_->setText(what);
    setWindowTitle(what + QStringLiteral(" - Orvo"));
  });
  connect(&run, &BatchRun::status, status_,
          [this](const QString &line) { status_->setText(toolline::shown(line.trimmed())); });
  connect(&run, &BatchRun::progress, bar_, [this](int permille) {
    if (permille >= 0) bar_->setValue(permille);
  });
  connect(stop_, &QPushButton::clicked, this, &BatchWindow::stopPressed);
}

void BatchWindow::keyPressEvent(QKeyEvent *event) {
  // Escape stops, as Stop does (the Stop button passes it on to here).
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    stopPressed();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void BatchWindow::stopPressed() {
  if (!run_.isRunning()) return;
  run_.stop();
  stop_->setEnabled(false);
  status_->setText(tr("Stopping..."));
}

void BatchWindow::closeEvent(QCloseEvent *event) {
  if (run_.isRunning()) {
    stopPressed();
    event->ignore();  // the window goes when the run has ended
    return;
  }
  event->accept();
}
