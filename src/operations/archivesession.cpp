#include "operations/archivesession.h"

#include "operations/extractjob.h"
#include "operations/listjob.h"
#include "operations/tooljob.h"

ArchiveSession::ArchiveSession(ToolRunner &tools, QObject *parent) : QObject(parent), tools_(tools) {
  qRegisterMetaType<JobResult>();
}

ArchiveSession::~ArchiveSession() { abandon(); }

bool ArchiveSession::open(const QString &path) {
  if (job_) return false;
  // The listing of the archive open before is of no use any more.
  if (listing_) {
    ListJob *old = listing_;
    listing_ = nullptr;
    old->abandon();
    old->deleteLater();
  }
  archive_ = path;
  entries_.clear();
  damaged_ = false;
  recover_ = false;
  emit opened(archive_);
  startListing();
  return true;
}

void ArchiveSession::close() {
  if (listing_) {
    ListJob *old = listing_;
    listing_ = nullptr;
    old->abandon();
    old->deleteLater();
  }
  archive_.clear();
  entries_.clear();
  damaged_ = false;
  recover_ = false;
  setBusy();
}

bool ArchiveSession::list() {
  if (isBusy() || !isOpen()) return false;
  startListing();
  return true;
}

bool ArchiveSession::isListing() const { return listing_ != nullptr; }

void ArchiveSession::startListing() {
  auto *job = new ListJob(tools_, lha_, archive_, this);
  job->setRecover(recover_);
  listing_ = job;
  connect(job, &ToolJob::finished, this, [this, job](const JobResult &r) { listingEnded(job, r); });
  job->start();
  setBusy();
}

void ArchiveSession::listingEnded(ListJob *job, const JobResult &result) {
  job->deleteLater();
  if (listing_ != job) return;
  listing_ = nullptr;
  // Entries were listed, or the tool found none and said nothing wrong:
  // otherwise the entries of the listing before stay.
  const bool whole = !job->entries().empty() || result.succeeded();
  if (whole) entries_ = job->entries();
  damaged_ = job->metDamage();
  emit listed(result, whole);
  setBusy();
}

bool ArchiveSession::run(ToolJob *job, std::function<void(const JobResult &)> done, bool relist) {
  if (isBusy()) {
    delete job;
    return false;
  }
  job->setParent(this);
  job_ = job;
  // An extraction from an archive read past its damage reads past it too.
  if (auto *extraction = qobject_cast<ExtractJob *>(job); extraction && recover_) extraction->setRecover(true);
  connect(job, &ToolJob::status, this, &ArchiveSession::status);
  connect(job, &ToolJob::progress, this, &ArchiveSession::progress);
  connect(job, &ToolJob::question, this, [this, job](const QString &name) {
    const auto *extraction = qobject_cast<const ExtractJob *>(job);
    emit overwriteQuestion(name, !extraction || extraction->asksAboutMany());
  });
  connect(job, &ToolJob::finished, this,
          [this, job, done = std::move(done), relist](const JobResult &r) { jobEnded(job, r, done, relist); });
  job->start();
  setBusy();
  return true;
}

void ArchiveSession::jobEnded(ToolJob *job, const JobResult &result, const std::function<void(const JobResult &)> &done,
                              bool relist) {
  job->deleteLater();
  if (job_ != job) return;
  job_ = nullptr;
  lastResult_ = result;
  // The listing starts before anyone hears of the end, so the session never
  // looks idle between the job and the listing after it.
  // A stopped job may have changed the archive as well.
  if (relist && isOpen()) startListing();
  if (done) done(result);
  if (!result.succeeded() && !result.stopped) emit failed(result);
  emit finished(result);
  setBusy();
}

void ArchiveSession::answer(OverwriteAnswer answer) {
  if (job_) job_->answer(answer);
}

void ArchiveSession::stop() {
  if (job_) job_->stop();
  else if (listing_) listing_->stop();
}

void ArchiveSession::abandon() {
  for (ToolJob *j : {static_cast<ToolJob *>(job_.data()), static_cast<ToolJob *>(listing_.data())}) {
    if (!j) continue;
    j->abandon();
    delete j;
  }
  job_ = nullptr;
  listing_ = nullptr;
  setBusy();
}

void ArchiveSession::setBusy() {
  const bool busy = isBusy();
  if (busy == wasBusy_) return;
  wasBusy_ = busy;
  emit busyChanged(busy);
}
