#include "conversion/lhatozipjob.h"

#include "conversion/conversionpaths.h"
#include "conversion/zipfolder.h"
#include "listing/commands.h"
#include "operations/namesfile.h"
#include "platform/scratchfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace conversion {

namespace {

std::filesystem::path localPath(const QString &path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace

LhaToZipJob::LhaToZipJob(ToolRunner &tools, QString lha, QString archive, const QStringList &rowNames,
                         QString temporaryRoot, QObject *parent)
    : ConversionJob(tools, std::move(lha), targetBeside(archive, QStringLiteral(".zip")), std::move(temporaryRoot),
                    parent),
      archive_(std::move(archive)),
      entries_(entriesToExtract(rowNames)) {}

LhaToZipJob::~LhaToZipJob() {
  abandon();  // before the names file goes
}

void LhaToZipJob::convert() {
  if (makeFolder(baseName(QFileInfo(archive_).fileName())).isEmpty()) return;
  names_ = namesFile(entries_);
  if (!names_) return;
  run(commands::extractNamesFrom(lha_, folder_, archive_, names_->path(), false));
}

// The tool keeps no file that fails its check: an entry missing now would be
// missing from the ZIP, and the ZIP would pass for the whole archive.
QString LhaToZipJob::firstMissingEntry() const {
  for (const QString &entry : entries_) {
    QString relative = entry;  // the tool writes absolute names below the folder
    while (relative.startsWith(QLatin1Char('/'))) relative.remove(0, 1);
    const QFileInfo item(QDir(folder_).filePath(relative));
    if (!item.exists() && !item.isSymLink()) return entry;
  }
  return {};
}

void LhaToZipJob::runEnded(int exitCode) {
  names_.reset();
  const QString name = QFileInfo(archive_).fileName();
  if (exitCode != 0 && damaged_) {
    failWith(QCoreApplication::translate("Orvo", "%1 is damaged; no ZIP file was written").arg(name), exitCode);
    return;
  }
  const QString missing = firstMissingEntry();
  if (!missing.isEmpty()) {
    failWith(
        QCoreApplication::translate("Orvo", "\"%1\" could not be extracted from the archive; no ZIP file was written")
            .arg(missing),
        exitCode);
    return;
  }
  if (exitCode != 0) {
    failWith(QCoreApplication::translate("Orvo", "%1 could not be read to its end; no ZIP file was written").arg(name),
             exitCode);
    return;
  }
  const orvo::conversion::ZipOptions options{placement(), nullptr, {}};
  startStep([from = localPath(folder_), to = localPath(target()), options,
             root = temporaryRoot_](const std::atomic<bool> &stop) {
    orvo::conversion::ZipOptions o = options;
    o.stop = &stop;
    // The ZIP being written beside its place is noted in the private folder
    // until it is placed or removed, so that a start after a kill finds it.
    std::unique_ptr<scratch::OutsideNote> note;
    o.madeTemporary = [&note, &root](const std::filesystem::path &partial) {
      note =
          std::make_unique<scratch::OutsideNote>(root, QFile::decodeName(QByteArray::fromStdString(partial.string())));
    };
    const orvo::conversion::ZipResult r = orvo::conversion::zipFolder(from, to, o);
    return StepResult{QString::fromStdString(r.error),
                      QFile::decodeName(QByteArray::fromStdString(r.written.string()))};
  });
  emit status(QCoreApplication::translate("Orvo", "Zipping..."));
}

void LhaToZipJob::stepEnded(const StepResult &result) {
  if (!result.error.isEmpty()) {
    failWith(result.error);
    return;
  }
  placed(result.written);
  finish();
}

void LhaToZipJob::recordOf(const records::Record &record) {
  if (std::holds_alternative<records::Damage>(record)) damaged_ = true;
}

void LhaToZipJob::releaseFiles() {
  names_.reset();
  ConversionJob::releaseFiles();
}

}  // namespace conversion
