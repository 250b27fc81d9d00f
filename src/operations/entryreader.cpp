#include "operations/entryreader.h"

#include <QTimer>

#include "operations/namesfile.h"

EntryReader::EntryReader(QString tool, QString archive, QString entry, qint64 limit, QObject *parent)
    : QObject(parent), tool_(std::move(tool)), archive_(std::move(archive)), entry_(std::move(entry)), limit_(limit) {}

EntryReader::~EntryReader() { cancel(); }

void EntryReader::start() {
  if (process_) return;
  auto *p = new QProcess(this);
  process_ = p;
  connect(p, &QProcess::readyReadStandardOutput, this, &EntryReader::readOutput);
  connect(p, &QProcess::readyReadStandardError, this, [this, p] { errors_ += p->readAllStandardError(); });
  connect(p, &QProcess::finished, this, &EntryReader::ended);
  connect(p, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) failToStart();
  });
  // Options first, then the archive; the one name comes on standard input,
  // NUL-terminated, so no name is ever read as an option.
  p->start(tool_, {QStringLiteral("-p"), QStringLiteral("--names-from=-"), QStringLiteral("--"), archive_});
  p->write(namesFileBytes({entry_}));
  p->closeWriteChannel();
}

void EntryReader::cancel() {
  if (!process_) return;
  QProcess *p = process_;
  process_ = nullptr;
  p->disconnect(this);
  if (p->state() != QProcess::NotRunning) {
    p->kill();
    p->waitForFinished(1000);
  }
  p->deleteLater();
}

void EntryReader::readOutput() {
  if (!process_) return;
  const QByteArray chunk = process_->readAllStandardOutput();
  if (chunk.isEmpty()) return;
  if (bytes_.size() + chunk.size() > limit_) {
    // The listing promised less than the tool prints: stop at the limit.
    bytes_.append(chunk.first(limit_ - bytes_.size()));
    cancel();
    outcome_ = Outcome::TooLarge;
    emit received();
    emit finished();
    return;
  }
  bytes_.append(chunk);
  emit received();
}

void EntryReader::ended(int exitCode, QProcess::ExitStatus status) {
  if (!process_) return;
  readOutput();
  if (!process_) return;  // stopped at the limit
  errors_ += process_->readAllStandardError();
  process_->deleteLater();
  process_ = nullptr;
  message_ = QString::fromUtf8(errors_).trimmed();
  if (status == QProcess::NormalExit && exitCode == 0) {
    outcome_ = Outcome::Read;
  } else if (status == QProcess::NormalExit && exitCode == 1 &&
             (!bytes_.isEmpty() || message_.contains(QLatin1String("CRC")))) {
    // The tool writes the bytes as they decode and reports the damage after
    // them, with status 1.
    outcome_ = Outcome::Damaged;
  } else {
    outcome_ = Outcome::Failed;
    if (message_.isEmpty())
      message_ = status == QProcess::CrashExit ? tr("The archive tool stopped unexpectedly.")
                                               : tr("The archive tool ended with status %1.").arg(exitCode);
  }
  emit finished();
}

void EntryReader::failToStart() {
  if (!process_) return;
  message_ = tr("The archive tool could not be started: %1").arg(process_->errorString());
  process_->deleteLater();
  process_ = nullptr;
  outcome_ = Outcome::Failed;
  // Not from inside start(): the caller connects after starting at times.
  QTimer::singleShot(0, this, &EntryReader::finished);
}
