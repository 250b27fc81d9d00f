#include "operations/extractjob.h"

#include <QCoreApplication>

#include <algorithm>

#include "listing/commands.h"
#include "operations/namesfile.h"

ExtractJob::ExtractJob(ToolRunner &tools, QString lha, QString archive, QString dest, QStringList entries,
                       QString privateFolder, QObject *parent)
    : ToolJob(tools, parent),
      lha_(std::move(lha)),
      archive_(std::move(archive)),
      dest_(std::move(dest)),
      folder_(std::move(privateFolder)),
      entries_(std::move(entries)) {}

ExtractJob::~ExtractJob() {
  abandon();  // before the names file goes
}

bool ExtractJob::runWith(const QStringList &names, bool force) {
  QString error;
  names_ = NamesFile::create(folder_, names, &error);
  if (!names_) {
    fail(1, error);
    finish();
    return false;
  }
  forced_ = force;
  sawFailure_ = false;
  const ToolCommand extract = commands::extractNamesFrom(lha_, dest_, archive_, names_->path(), force);
  run(recover_ ? commands::recovering(extract) : extract);
  return true;
}

void ExtractJob::begin() {
  if (entries_.isEmpty()) {
    finish();
    return;
  }
  runWith(entries_, false);
}

void ExtractJob::recordOf(const records::Record &record) {
  sawFailure_ = sawFailure_ || reportsFailure(record);
  const auto *r = std::get_if<records::EntryResult>(&record);
  if (!r) return;
  const bool skip = r->outcome == records::EntryResult::Outcome::Skipped && r->code == QLatin1String("exists");
  if (!skip) ++extracted_;
  if (forced_ || !skip) return;
  skipped_ << r->name;
  skippedFiles_ << (r->path.isEmpty() ? r->name : r->path);
}

void ExtractJob::releaseFiles() { names_.reset(); }

void ExtractJob::runEnded(int exitCode) {
  names_.reset();
  // The damage was reported when the archive was listed: a recovering run
  // fails only for what it could not do.
  if (recover_) exitCode = recoveringExitStatus(exitCode, sawFailure_);
  if (exitCode != 0) fail(exitCode);
  if (forced_) {
    finish();
    return;
  }
  askNext();
}

void ExtractJob::askNext() {
  // The files passed over are not done until they are answered, and those
  // to be replaced not until the forced run writes them.
  const qint64 total = expectedEntries();
  if (total > 0) setEntriesDone(std::max<qint64>(0, total - (skipped_.size() - asked_) - chosen_.size()));
  if (asked_ < skipped_.size()) {
    emit status(QCoreApplication::translate("Orvo", "Overwrite?"));
    ask(skippedFiles_.at(asked_));
    return;
  }
  runForced();
}

void ExtractJob::answer(OverwriteAnswer a) {
  if (!isWaitingForAnswer() || !isRunning()) return;
  answered();
  if (isStopping()) return;
  switch (a) {
    case OverwriteAnswer::Skip: ++asked_; break;
    case OverwriteAnswer::Overwrite: chosen_ << skipped_.at(asked_++); break;
    case OverwriteAnswer::OverwriteAll:
      chosen_ << skipped_.mid(asked_);
      asked_ = skipped_.size();
      break;
    case OverwriteAnswer::SkipAll: asked_ = skipped_.size(); break;
    case OverwriteAnswer::Cancel:
      // Nothing more is written: the files chosen so far stay as they are.
      chosen_.clear();
      asked_ = skipped_.size();
      result_.stopped = true;
      finish();
      return;
  }
  askNext();
}

void ExtractJob::runForced() {
  if (chosen_.isEmpty()) {
    finish();
    return;
  }
  // The questions are over: the status line says what happens now rather
  // than "Overwrite?" until the tool's first line.
  emit status(chosen_.size() == 1 ? QCoreApplication::translate("Orvo", "Overwriting %1").arg(chosen_.first())
                                  : QCoreApplication::translate("Orvo", "Overwriting %1 files").arg(chosen_.size()));
  runWith(chosen_, true);
}
