// The job side of the window: starting the one running job and turning its
// signals into the job fields, the UI timer that is the only way from those
// fields back to the screen, the clean-up of files registered for removal,
// and stopping the job when the window closes.
#include "app/orvomain.h"

#include "app/archiveview.h"
#include "app/busyindicator.h"
#include "app/findandpreview.h"
#include "app/tickplan.h"
#include "app/toolline.h"
#include "listing/archivelistmodel.h"
#include "listing/commands.h"
#include "operations/archivesession.h"
#include "operations/extractjob.h"
#include "operations/tooljob.h"
#include "platform/counttext.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

bool OrvoMain::jobActive() const { return session_->isBusy() || !stat.trimmed().isEmpty(); }

const ArchiveSession &OrvoMain::session() const { return *session_; }

bool OrvoMain::idle() const {
  return !session_->isBusy() && stat.trimmed().isEmpty() && !threadhasended && zippit == 0 && handedOver_.isEmpty();
}

ToolJob *OrvoMain::runningJob() const { return session_->job(); }

bool OrvoMain::runJob(ToolJob *job, const QString &failureHeading, std::function<void(const JobResult &)> done) {
  if (session_->isBusy()) {
    delete job;
    return false;
  }
  failureHeading_ = failureHeading;
  threadhasended = false;
  owflag = 0;
  owresp = 0;
  progress = -1;
  lastToolLine_.clear();
  session_->run(job, [this, job, done = std::move(done)](const JobResult &r) { jobEnded(job, r, done); });
  pw1->setVisible(true);
  tmUIupdate_Action();  // hold the commands back now, not at the next tick
  return true;
}

void OrvoMain::jobEnded(ToolJob *job, const JobResult &result, const std::function<void(const JobResult &)> &done) {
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
  // A listing holds the commands back as a job does: the tool never runs
  // twice on one archive.
  const bool running = session_->isBusy();
  ToolJob *job = session_->job();
  const TickPlan plan = planTick(*this, running);

  pw1->setVisible(plan.showWheel);
  if (plan.setLabel) {
    lbStatus->setText(plan.label);
    lbStatus->repaint();
  }
  commandsAllowed_ = plan.enableCommands;
  updateCommands();
  bbStop->setVisible(job != nullptr);
  if (ArchiveStop) ArchiveStop->setEnabled(job != nullptr && !job->isStopping());
  showProgress();

  if (plan.clearEnded) threadhasended = false;
  if (plan.list) listArchive();  // in the background: the session is busy again until the rows are in
  if (!afterListing_.isEmpty() && !session_->isBusy() && !plan.busy && !threadhasended) {
    lbStatus->setText(afterListing_);
    afterListing_.clear();
  }
  if (plan.clearOwresp) owresp = 0;

  if (plan.ask && job && job->isWaitingForAnswer()) {
    const OverwriteAnswer answer = platform.dialogs.askOverwrite(overwriteName_, overwriteMore_);
    owresp = int(answer);
    owflag = 0;
    session_->answer(answer);
  }
  inTick_ = false;
  openHandedOverWhenIdle();
}

void OrvoMain::showProgress() {
  const bool showBar = session_->job() != nullptr && progress >= 0;
  if (progress >= 0) pbProgress->setValue(progress);
  if (pbProgress->isVisible() != showBar) {
    pbProgress->setVisible(showBar);
    // The status line gives the bar its right end, or takes it back.
    QResizeEvent relayout(centralWidget()->size(), centralWidget()->size());
    QCoreApplication::sendEvent(centralWidget(), &relayout);
  }
  if (progressLog_.isEmpty()) return;
  const QString state = showBar ? QStringLiteral("shown %1").arg(pbProgress->value()) : QStringLiteral("hidden");
  if (state == lastProgressState_) return;
  lastProgressState_ = state;
  QFile log(progressLog_);
  if (log.open(QIODevice::Append)) log.write(state.toUtf8() + '\n');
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
  updateRecoverItems();
  if (look) look->updateActions();
}

void OrvoMain::showNothingOpen() {
  archive.clear();
  session_->close();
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
  ToolJob *job = session_->job();
  if (!job || job->isStopping()) return;
  job->stop();
  stat = tr("Stopping...");
  tmUIupdate_Action();
}

void OrvoMain::stopJobAndWait() {
  ToolJob *job = session_->job();
  if (!job) return;
  QEventLoop loop;
  connect(session_, &ArchiveSession::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  QTimer::singleShot(ToolJob::kStopGraceMs + 3000, &loop, &QEventLoop::quit);
  session_->stop();
  if (session_->job() && session_->job()->isRunning()) loop.exec();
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

void OrvoMain::stopJobs() { session_->abandon(); }
