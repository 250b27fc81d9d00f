/*
 * Carries a conversion from begin() to its end. begin() either converts at once or emits
 * targetExists and waits for answerTarget(), and only then calls the subclass's convert(). Worker
 * steps go out through startStep, and their results come back through the watcher's finished
 * signal to stepEnded. failWith and place settle the job. cleanUp, reached from releaseFiles and
 * the destructor, raises the stop flag, waits for the worker, then removes the partial file, its
 * note and the private folder.
 */
#include "conversion/conversionjob.h"

#include "conversion/conversionpaths.h"
#include "operations/namesfile.h"
#include "platform/scratchfolders.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace conversion {

namespace {

std::filesystem::path localPath(const QString &path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace

ConversionJob::ConversionJob(ToolRunner &tools, QString lha, QString target, QString temporaryRoot, QObject *parent)
    : ToolJob(tools, parent),
      lha_(std::move(lha)),
      temporaryRoot_(std::move(temporaryRoot)),
      target_(std::move(target)) {
  // A step that ends after the job has ended or been told to stop is dropped, so stepEnded never
  // runs then.
  connect(&watcher_, &QFutureWatcher<StepResult>::finished, this, [this] {
    if (isRunning() && !isStopping()) stepEnded(watcher_.result());
  });
}

ConversionJob::~ConversionJob() {
  abandon();  // the tool first, then the worker, then the files
  cleanUp();
}

void ConversionJob::begin() {
  const QFileInfo existing(target_);
  // A dangling link reports exists() as false but isSymLink() as true, so it still counts as a
  // target and leads to the question.
  if (!existing.exists() && !existing.isSymLink()) {
    convert();
    return;
  }
  asking_ = true;
  emit targetExists(existing.fileName());
}

void ConversionJob::answerTarget(ExistingFileAnswer answer) {
  // A repeated answer, or one given after the job ended, is ignored. asking_ is cleared before the
  // stop test, so a stopped job ignores any later answer too.
  if (!asking_ || !isRunning()) return;
  asking_ = false;
  if (isStopping()) return;
  switch (answer) {
    case ExistingFileAnswer::Replace: placement_ = orvo::conversion::Placement::Replace; break;
    case ExistingFileAnswer::KeepBoth: placement_ = orvo::conversion::Placement::KeepBoth; break;
    case ExistingFileAnswer::Cancel:
      // The user's "leave it": nothing was done, nothing is reported.
      result_.stopped = true;
      finish();
      return;
  }
  convert();
}

QString ConversionJob::makeFolder(const QString &base) {
  QString error;
  folder_ = makeConversionFolder(temporaryRoot_, base, &error);
  // failWith has ended the job; the caller sees the empty path and must return.
  if (folder_.isEmpty()) failWith(error);
  return folder_;
}

std::unique_ptr<NamesFile> ConversionJob::namesFile(const QStringList &names) {
  QString error;
  std::unique_ptr<NamesFile> file = NamesFile::create(temporaryRoot_, names, &error);
  if (!file) failWith(error);
  return file;
}

void ConversionJob::startStep(std::function<StepResult(const std::atomic<bool> &)> step) {
  if (!isRunning() || isStopping()) return;
  // The worker gets stop_ by reference; cleanUp raises it and waits before the job's members go.
  watcher_.setFuture(QtConcurrent::run([this, step = std::move(step)] { return step(stop_); }));
}

void ConversionJob::failWith(const QString &summary, int exitCode) {
  // Only the first failure's summary is kept for failure().
  if (failure_.isEmpty()) failure_ = summary;
  // The tool's own words, when it said something, tell more than ours.
  fail(exitCode, result_.messages.isEmpty() ? summary : QString());
  finish();
}

bool ConversionJob::place(const QString &partial) {
  const orvo::conversion::PlaceResult r =
      orvo::conversion::placeFile(localPath(partial), localPath(target_), placement_);
  if (!r.ok()) {
    failWith(QString::fromStdString(r.error));
    return false;
  }
  // Only the job's own partial file has its name and note dropped here. Otherwise cleanUp would
  // delete the file that now sits at its place.
  if (partial == partial_) {
    partial_.clear();
    partialNote_.reset();
  }
  placed(QFile::decodeName(QByteArray::fromStdString(r.placed.string())));
  return true;
}

void ConversionJob::placed(const QString &path) {
  written_ = path;
  emit converted(path);
}

void ConversionJob::notePartial() { partialNote_ = std::make_unique<scratch::OutsideNote>(temporaryRoot_, partial_); }

void ConversionJob::releaseFiles() { cleanUp(); }

void ConversionJob::cleanUp() {
  // The worker watches the flag at every step, so the wait is short.
  stop_ = true;
  // The worker must have ended before its files and folder are removed beneath it.
  watcher_.waitForFinished();
  if (!partial_.isEmpty()) {
    QFile::remove(partial_);
    partial_.clear();
  }
  partialNote_.reset();
  if (!folder_.isEmpty()) {
    QString ignored;
    removeConversionFolder(folder_, &ignored);
    folder_.clear();
  }
}

}  // namespace conversion
