// The job side of the window: starting the one running job and turning its
// signals into the job fields, the UI timer that is the only way from those
// fields back to the screen, the clean-up of files registered for removal,
// and stopping the job when the window closes.
#include "orvomain.h"

#include "archivelistmodel.h"
#include "archiveview.h"
#include "busyindicator.h"
#include "counttext.h"
#include "findandpreview.h"
#include "extractjob.h"
#include "listing/commands.h"
#include "tickplan.h"
#include "tooljob.h"
#include "toolline.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

bool OrvoMain::jobActive() const { return job_ != nullptr || !stat.trimmed().isEmpty(); }

bool OrvoMain::runJob(ToolJob *job, const QString &failureHeading, std::function<void(const JobResult &)> done) {
  if (job_) {
    delete job;
    return false;
  }
  job->setParent(this);
  job_ = job;
  failureHeading_ = failureHeading;
  threadhasended = false;
  owflag = 0;
  owresp = 0;
  progress = -1;
  lastToolLine_.clear();
  connect(job, &ToolJob::status, this, [this](const QString &line) {
    stat = toolline::shown(line);
    lastToolLine_ = stat;
  });
  connect(job, &ToolJob::progress, this, [this](int permille) { progress = permille; });
  connect(job, &ToolJob::question, this, [this](const QString &name) {
    overwriteName_ = name;
    // Order matters to the timer: the answer is cleared before the flag is raised.
    owresp = 0;
    owflag = 1;
    // Asked at once rather than at the next tick: a batch may ask many times.
    QTimer::singleShot(0, this, &OrvoMain::tmUIupdate_Action);
  });
  connect(job, &ToolJob::finished, this,
          [this, job, done = std::move(done)](const JobResult &r) { jobEnded(job, r, done); });
  job->start();
  pw1->setVisible(true);
  tmUIupdate_Action();  // hold the commands back now, not at the next tick
  return true;
}

void OrvoMain::jobEnded(ToolJob *job, const JobResult &result, const std::function<void(const JobResult &)> &done) {
  if (job != job_) return;
  job_ = nullptr;
  job->deleteLater();
  lastResult_ = result;
  owflag = 0;
  owresp = 0;
  progress = -1;
  stat.clear();
  threadhasended = true;
  if (result.stopped) sayAfterListing(stoppedText(job));
  if (done) done(result);
  tmUIupdate_Action();
  if (!result.succeeded() && !result.stopped && !failureHeading_.isEmpty())
    platform.dialogs.reportFailure(failureHeading_, result.details());
}

void OrvoMain::tmUIupdate_Action() {
  // The overwrite question runs a nested event loop in which this timer keeps
  // firing; those ticks must not ask a second time or list the archive.
  if (inTick_) return;
  inTick_ = true;
  const bool running = job_ != nullptr;
  const TickPlan plan = planTick(*this, running);

  pw1->setVisible(plan.showWheel);
  if (plan.setLabel) {
    lbStatus->setText(plan.label);
    lbStatus->repaint();
  }
  commandsAllowed_ = plan.enableCommands;
  updateCommands();
  bbStop->setVisible(job_ != nullptr);
  if (ArchiveStop) ArchiveStop->setEnabled(job_ != nullptr && !job_->isStopping());
  const bool showBar = job_ != nullptr && progress >= 0;
  if (progress >= 0) pbProgress->setValue(progress);
  if (pbProgress->isVisible() != showBar) {
    pbProgress->setVisible(showBar);
    // The status line gives the bar its right end, or takes it back.
    QResizeEvent relayout(centralWidget()->size(), centralWidget()->size());
    QCoreApplication::sendEvent(centralWidget(), &relayout);
  }

  if (plan.list) listArchive();
  if (plan.clearEnded) threadhasended = false;
  if (!afterListing_.isEmpty() && !running && !plan.busy && !threadhasended) {
    lbStatus->setText(afterListing_);
    afterListing_.clear();
  }
  if (plan.clearOwresp) owresp = 0;

  if (plan.ask && job_ && job_->isWaitingForAnswer()) {
    const auto *extraction = qobject_cast<const ExtractJob *>(job_);
    const OverwriteAnswer answer =
        platform.dialogs.askOverwrite(overwriteName_, !extraction || extraction->asksAboutMany());
    owresp = int(answer);
    owflag = 0;
    if (job_) job_->answer(answer);
  }
  inTick_ = false;
  openHandedOverWhenIdle();
}

QString OrvoMain::stoppedText(const ToolJob *job) const {
  if (const auto *extraction = qobject_cast<const ExtractJob *>(job))
    return tr("Stopped: %1 of %2 files were extracted to %3.")
        .arg(countText(extraction->extracted()), countText(extraction->expectedEntries()), extraction->destination());
  if (const auto *commands = qobject_cast<const CommandsJob *>(job); commands && commands->runsEnded() > 0)
    return tr("Stopped: the archive holds what was added before the stop.");
  return tr("Stopped: the archive was not changed.");
}

void OrvoMain::updateCommands() {
  const bool open = !archive.isEmpty();
  // Extract and Delete act on the selected rows: with none there is nothing
  // for them to do, and they say so by being off.
  const bool chosen = open && lbViewer->selectedRowCount() > 0;
  for (QToolButton *b : {bbNew, bbOpen}) b->setEnabled(commandsAllowed_);
  bbAdd->setEnabled(commandsAllowed_ && open);
  for (QToolButton *b : {bbDelete, bbExtract}) b->setEnabled(commandsAllowed_ && chosen);
  // The menu commands that start a job or open an archive wait as well.
  for (QAction *a : {FileNew, FileOpen, ToolsConverttoLHaItem})
    if (a) a->setEnabled(commandsAllowed_);
  for (QAction *a : {ArchiveAdd, ArchiveAddFolder, ArchiveTest, ToolsConverttoZipItem})
    if (a) a->setEnabled(commandsAllowed_ && open);
  for (QAction *a : {ArchiveExtract, ArchiveDelete})
    if (a) a->setEnabled(commandsAllowed_ && chosen);
  // An empty recent list has nothing to offer.
  if (FileOpenRecent)
    FileOpenRecent->menuAction()->setEnabled(commandsAllowed_ && !FileOpenRecent->actions().isEmpty());
  if (look) look->updateActions();
}

void OrvoMain::showNothingOpen() {
  archive.clear();
  listModel->clear();
  setWindowTitle(QStringLiteral("Orvo"));
  lbStatus->setText(tr("No archive is open."));
  updateCommands();
}

bool OrvoMain::readyToOpenHandedOver() const {
  return !jobActive() && !inTick_ && !threadhasended && !watchedDialogs_.anyOpen();
}

void OrvoMain::openHandedOverWhenIdle() {
  if (handedOver_.isEmpty() || !readyToOpenHandedOver()) return;
  // Only the latest file handed over is opened: each would replace the one
  // before it anyway.
  const QString path = handedOver_.last();
  handedOver_.clear();
  documentOpened(path);
}

void OrvoMain::bbStop_Pressed() {
  if (!job_ || job_->isStopping()) return;
  job_->stop();
  stat = tr("Stopping...");
  tmUIupdate_Action();
}

void OrvoMain::stopJobAndWait() {
  if (!job_) return;
  QEventLoop loop;
  connect(job_, &ToolJob::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  QTimer::singleShot(ToolJob::kStopGraceMs + 3000, &loop, &QEventLoop::quit);
  job_->stop();
  if (job_ && job_->isRunning()) loop.exec();
  stopJobs();  // whatever did not end in time goes now
}

void OrvoMain::closeStoppingJob() {
  quitWithoutAsking_ = true;
  close();
}

bool OrvoMain::ArchiveTest_Action() {
  if (jobActive() || archive.isEmpty() || !QFileInfo::exists(archive)) return true;
  runJob(new CommandsJob(platform.tools, {commands::test(lha, archive)}), tr("The archive test found problems."),
         [this](const JobResult &r) {
           // Testing changes nothing: no listing, the result stays in view.
           threadhasended = false;
           QString text = r.succeeded() ? tr("All entries tested OK") : lastToolLine_;
           if (!r.succeeded() && !r.messages.isEmpty()) text = r.messages.join(QLatin1Char(' '));
           lbStatus->setText(text);
         });
  return true;
}

void OrvoMain::deletetemp() {
  for (qsizetype i = fdelete.size() - 1; i >= 0; --i) {
    const QString path = fdelete.at(i);
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) continue;
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (removed) fdelete.removeAt(i);
  }
}

void OrvoMain::stopJobs() {
  if (job_) {
    ToolJob *job = job_;
    job_ = nullptr;
    job->abandon();
    delete job;
  }
}
