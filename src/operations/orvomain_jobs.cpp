// The job side of the window: starting the add and extraction jobs, the UI
// timer that is their only way back to the screen, the clean-up of files
// registered for removal, and stopping the jobs when the window closes.
#include "orvomain.h"

#include "archiveview.h"
#include "busyindicator.h"
#include "queuejob.h"
#include "tickplan.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

bool OrvoMain::jobActive() const
{
  return (thAdd && thAdd->isRunning()) || (thExtract && thExtract->isRunning()) ||
         !stat.trimmed().isEmpty();
}

void OrvoMain::thAdd_Run()
{
  if (!thAdd)
    thAdd = new QueueJob(QueueJob::Kind::Add, *this, platform.shell, this);
  thAdd->start();
  tmUIupdate_Action();  // hold the commands back now, not at the next tick
}

void OrvoMain::thExtract_Run()
{
  if (!thExtract) {
    thExtract = new QueueJob(QueueJob::Kind::Extract, *this, platform.shell, this);
    thExtract->onZippit = [this] { thZippit_Run(); };
  }
  thExtract->start();
  tmUIupdate_Action();
}

void OrvoMain::tmUIupdate_Action()
{
  // The overwrite question runs a nested event loop in which this timer keeps
  // firing; those ticks must not ask a second time or list the archive.
  if (inTick_)
    return;
  inTick_ = true;
  const bool running = (thAdd && thAdd->isRunning()) || (thExtract && thExtract->isRunning());
  const TickPlan plan = planTick(*this, running);

  pw1->setVisible(plan.showWheel);
  if (plan.setLabel) {
    lbStatus->setText(plan.label);
    lbStatus->repaint();
  }
  for (QToolButton *b : {bbAdd, bbDelete, bbExtract, bbNew, bbOpen})
    b->setEnabled(plan.enableCommands);
  // The menu commands that start a job or open an archive wait as well.
  for (QAction *a : {FileOpen, ToolsConverttoZipItem, ToolsConverttoLHaItem})
    if (a)
      a->setEnabled(plan.enableCommands);
  if (FileOpenRecent)
    FileOpenRecent->menuAction()->setEnabled(plan.enableCommands);

  if (plan.list)
    listArchive();
  if (plan.clearEnded)
    threadhasended = false;
  if (plan.clearOwresp)
    owresp = 0;

  if (plan.ask) {
    const OverwriteAnswer answer = platform.dialogs.askOverwrite();
    owresp = int(answer);
    owflag = 0;
    if (thExtract)
      thExtract->resume();
  }
  inTick_ = false;
}

void OrvoMain::deletetemp()
{
  for (qsizetype i = fdelete.size() - 1; i >= 0; --i) {
    const QString path = fdelete.at(i);
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
      continue;
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively()
                                                           : QFile::remove(path);
    if (removed)
      fdelete.removeAt(i);
  }
}

void OrvoMain::stopJobs()
{
  if (thAdd)
    thAdd->stop();
  if (thExtract)
    thExtract->stop();
}
