/*
 * Converts a ZIP into an LHA archive in steps driven by ConversionJob. convert makes a private
 * folder and starts unpack on a worker. stepEnded lists what landed there, writes those names to a
 * names file, reserves a partial file beside the target and runs the tool's add command. runEnded
 * places that file as the target. unpack first weighs the ZIP's declared size against the probe's
 * free bytes less kReserveBytes, then unzips with the same probe and reserve, so a filling disk
 * stops it.
 */
#include "conversion/ziptolhajob.h"

#include "conversion/conversionpaths.h"
#include "conversion/zipfolder.h"
#include "listing/commands.h"
#include "operations/namesfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

namespace conversion {

namespace {

std::filesystem::path localPath(const QString &path) {
  // encodeName gives the name in the local 8-bit file-name encoding, so non-ASCII paths reach
  // std::filesystem as the file system stores them.
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString sizeText(std::uint64_t bytes) {
  // Clamped to INT64_MAX because formattedDataSize takes a signed size; it is shown with one
  // decimal in the C locale.
  return QLocale::c().formattedDataSize(qint64(std::min<std::uint64_t>(bytes, INT64_MAX)), 1,
                                        QLocale::DataSizeTraditionalFormat);
}

// Unpacks `zip` into `folder` when what it declares fits the free room.
StepResult unpack(const QString &zip, const QString &folder, const ZipToLhaJob::FreeSpaceProbe &probe,
                  const std::atomic<bool> &stop) {
  namespace oc = orvo::conversion;
  const QString name = QFileInfo(zip).fileName();
  // The block size is taken from the destination folder's disk, so declared sizes are rounded as
  // that disk would store them.
  const oc::DeclaredSize declared = oc::declaredUnpackedSize(localPath(zip), oc::blockSize(localPath(folder)));
  if (!declared.error.empty()) return {QString::fromStdString(declared.error), {}};
  const std::uint64_t room = probe(folder);
  const std::uint64_t reserve = ZipToLhaJob::kReserveBytes;
  // Free room at or below the reserve leaves nothing usable. For example, 20 MiB free with the 16
  // MiB reserve allows 4 MiB, and a ZIP that declares 5 MiB is refused before any byte is
  // unpacked.
  const std::uint64_t usable = room > reserve ? room - reserve : 0;
  if (declared.bytes > usable)
    return {QCoreApplication::translate("Orvo",
                                        "%1 unpacks to %2, but the temporary folder's disk has only %3 free; "
                                        "nothing was converted")
                .arg(name, sizeText(declared.bytes), sizeText(usable)),
            {}};
  oc::UnzipOptions options;
  options.stop = &stop;
  // The lambda holds references to probe and folder; both outlive it, because unzipFile runs and
  // returns inside this call.
  options.freeBytes = [&probe, &folder] { return probe(folder); };
  options.reserve = reserve;
  const oc::ZipResult r = oc::unzipFile(localPath(zip), localPath(folder), options);
  if (r.diskFull)
    return {QCoreApplication::translate("Orvo",
                                        "The temporary folder's disk became full while %1 was unpacked; what was "
                                        "unpacked has been removed and nothing was converted")
                .arg(name),
            {}};
  // Any other outcome passes the unzip's own error through; an empty text means the step
  // succeeded.
  return {QString::fromStdString(r.error), {}};
}

}  // namespace

ZipToLhaJob::ZipToLhaJob(ToolRunner &tools, QString lha, QString zip, QString temporaryRoot, QObject *parent)
    : ConversionJob(tools, std::move(lha), targetBeside(zip, QStringLiteral(".lha")), std::move(temporaryRoot), parent),
      zip_(QFileInfo(zip).absoluteFilePath()),
      probe_([](const QString &folder) { return orvo::conversion::freeBytes(localPath(folder)); }) {}

ZipToLhaJob::~ZipToLhaJob() {
  abandon();  // before the names file goes
}

void ZipToLhaJob::convert() {
  if (!QFileInfo(zip_).isFile()) {
    failWith(QCoreApplication::translate("Orvo", "The ZIP file \"%1\" does not exist").arg(zip_));
    return;
  }
  if (makeFolder(baseName(QFileInfo(zip_).fileName())).isEmpty()) return;
  // The worker gets copies of zip_, folder_ and probe_, so it reads no member of the job while it
  // runs.
  startStep([zip = zip_, folder = folder_, probe = probe_](const std::atomic<bool> &stop) {
    return unpack(zip, folder, probe, stop);
  });
  emit status(QCoreApplication::translate("Orvo", "Unzipping..."));
}

QString ZipToLhaJob::partialName() const {
  const QFileInfo target(this->target());
  // Created here, empty (which the tool takes for an archive without
  // entries), so that no other file can be given this name meanwhile.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The random part is 48 bits, written as twelve hex digits, and the leading dot hides the
    // file; NewOnly makes open fail when the name already exists.
    const QString candidate = target.dir().filePath(
        QStringLiteral(".%1.part-%2")
            .arg(target.fileName())
            .arg(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QLatin1Char('0')));
    QFile file(candidate);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return candidate;
    // An existing name is a clash, so another random name is tried. Any other failure, such as a
    // folder that cannot be written, ends the search at once, and so do 100 clashes.
    if (file.exists()) continue;
    break;
  }
  return {};
}

void ZipToLhaJob::stepEnded(const StepResult &result) {
  if (!result.error.isEmpty()) {
    failWith(result.error);
    return;
  }
  // Every top-level item, those whose names begin with "." too.
  const QStringList items =
      QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  if (items.isEmpty()) {
    failWith(QCoreApplication::translate("Orvo", "The ZIP file \"%1\" holds nothing to convert").arg(zip_));
    return;
  }
  names_ = namesFile(items);
  // A null names file ends the step here without a call to failWith.
  if (!names_) return;
  partial_ = partialName();
  if (partial_.isEmpty()) {
    failWith(QCoreApplication::translate("Orvo", "Cannot write a new file in \"%1\"")
                 .arg(QFileInfo(target()).absolutePath()));
    return;
  }
  notePartial();
  // A ZIP's names are UTF-8 already: they are written as they are.
  run(commands::addNamesFrom(lha_, CompressionMethod::lh7, HeaderLevel::level2, NameEncoding::utf8, partial_, folder_,
                             names_->path()));
}

void ZipToLhaJob::runEnded(int exitCode) {
  // The names file is dropped as soon as the tool exits, whatever its exit code.
  names_.reset();
  if (exitCode != 0) {
    failWith(QCoreApplication::translate("Orvo", "%1 could not be converted to an LHA archive")
                 .arg(QFileInfo(zip_).fileName()),
             exitCode);
    return;
  }
  // finish is called only when place has put the partial file in place as the target.
  if (place(partial_)) finish();
}

void ZipToLhaJob::releaseFiles() {
  names_.reset();
  ConversionJob::releaseFiles();
}

}  // namespace conversion
