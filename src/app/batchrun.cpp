#include "app/batchrun.h"

#include "app/freename.h"
#include "listing/listing.h"
#include "operations/extractjob.h"
#include "operations/listjob.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/scratchfolders.h"

#include <sys/stat.h>

namespace {

QString nameOf(const QString &path) { return QFileInfo(path).fileName(); }

// What a line of the tool says, without the closing clause after its last
// ";": the listing and the extraction of one damaged archive report the
// same damage and differ only there ("are not listed", "are not extracted").
QStringView gistOf(QStringView line) {
  const qsizetype at = line.lastIndexOf(u';');
  return at > 0 ? line.left(at) : line;
}

// QTemporaryDir makes its folder 0700; a folder the user keeps gets the
// mode a new folder of theirs would have.
void giveUsualMode(const QString &folder) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(QFile::encodeName(folder).constData(), 0777 & ~mask);
}

}  // namespace

// An archive's private folder inside the target: made with mkdtemp, named
// in a note in Orvo's private folder while it exists (so that one left by a
// killed Orvo is found at the next start), and removed with all it holds,
// however deep, unless what it holds was placed.
class UnpackFolder {
public:
  UnpackFolder(const QString &folder, const QString &privateFolder)
      : dir_(QDir(folder).filePath(QStringLiteral(".orvo-XXXXXX"))) {
    dir_.setAutoRemove(false);
    if (dir_.isValid()) note_ = std::make_unique<scratch::OutsideNote>(privateFolder, dir_.path());
  }
  ~UnpackFolder() {
    if (dir_.isValid() && !kept_) scratch::removeTree(dir_.path());
  }
  bool isValid() const { return dir_.isValid(); }
  QString errorString() const { return dir_.errorString(); }
  QString path() const { return dir_.path(); }
  void keep() { kept_ = true; }

private:
  QTemporaryDir dir_;
  std::unique_ptr<scratch::OutsideNote> note_;
  bool kept_ = false;
};

BatchRun::BatchRun(ToolRunner &tools, QString lha, QString privateFolder, QObject *parent)
    : QObject(parent), tools_(tools), lha_(std::move(lha)), private_(std::move(privateFolder)), session_(tools) {
  session_.setTool(lha_);
  connect(&session_, &ArchiveSession::status, this, &BatchRun::status);
  connect(&session_, &ArchiveSession::progress, this, [this](int permille) {
    if (!archives_.isEmpty()) permille = int((index_ * 1000 + permille) / archives_.size());
    emit progress(permille);
  });
}

BatchRun::~BatchRun() { session_.abandon(); }

void BatchRun::startJob(ToolJob *job, std::function<void(const JobResult &)> done) {
  session_.run(job, [this, done = std::move(done)](const JobResult &r) {
    if (r.stopped) stopped_ = true;
    done(r);
  });
}

void BatchRun::stop() {
  if (!running_) return;
  stopped_ = true;
  session_.stop();
}

void BatchRun::failed(const QString &archive, const QString &details) {
  // One paragraph an archive: a second failure of the same archive (its
  // extraction after a damaged listing) adds only the lines not said yet.
  if (lastFailed_ == archive && !failures_.isEmpty()) {
    QString &paragraph = failures_.last();
    for (const QString &line : details.split(u'\n', Qt::SkipEmptyParts)) {
      bool said = false;
      for (const QString &before : paragraph.split(u'\n')) said = said || gistOf(before) == gistOf(line);
      if (!said) paragraph += u'\n' + line;
    }
    return;
  }
  lastFailed_ = archive;
  failures_ << nameOf(archive) + QStringLiteral(":\n") + details;
}

void BatchRun::end() {
  unpack_.reset();
  running_ = false;
  QTimer::singleShot(0, this, &BatchRun::finished);
}

void BatchRun::extract(const QStringList &archives, const QString &folder) {
  archives_ = archives;
  folder_ = folder;
  index_ = -1;
  running_ = true;
  if (!archives_.isEmpty()) emit step(extractingText(0));  // a window shown next has its title at once
  QTimer::singleShot(0, this, &BatchRun::nextArchive);
}

QString BatchRun::extractingText(qsizetype index) const {
  return tr("Extracting %1 (%2 of %3)").arg(nameOf(archives_.at(index))).arg(index + 1).arg(archives_.size());
}

void BatchRun::nextArchive() {
  ++index_;
  if (stopped_ || index_ >= archives_.size()) {
    end();
    return;
  }
  const QString archive = archives_.at(index_);
  const QString folder = folder_.isEmpty() ? QFileInfo(archive).absolutePath() : folder_;
  emit step(extractingText(index_));
  emit progress(int(index_ * 1000 / archives_.size()));
  const QFileInfo info(archive);
  if (!info.isFile()) {
    // A named pipe or a device is never handed to the tool: reading one
    // could wait for ever.
    failed(archive, info.exists() ? tr("%1 is not a regular file").arg(nameOf(archive)) : tr("There is no such file."));
    QTimer::singleShot(0, this, &BatchRun::nextArchive);
    return;
  }
  list(archive, folder, false);
}

void BatchRun::list(const QString &archive, const QString &folder, bool recover) {
  auto *job = new ListJob(tools_, lha_, archive);
  job->setRecover(recover);
  startJob(job, [this, job, archive, folder](const JobResult &r) { listed(archive, folder, r, *job); });
}

void BatchRun::listed(const QString &archive, const QString &folder, const JobResult &result, const ListJob &listing) {
  if (result.stopped) {
    end();
    return;
  }
  // A damaged archive is listed again past its damage (--recover): the
  // entries found after it come out too.
  if (listing.metDamage() && !listing.recovers()) {
    list(archive, folder, true);
    return;
  }
  const bool recovered = listing.recovers();
  QStringList names;
  for (const records::Entry &e : listing.entries()) names << e.name;
  // What could be read is still extracted, and the damage is reported in
  // the tool's words.
  if (!result.succeeded())
    failed(archive, (names.isEmpty() ? tr("The archive cannot be read: it is damaged or not an "
                                          "LHA archive.\n")
                     : recovered     ? tr("The archive is damaged; it was read past the damage (recovery), and "
                                              "every entry found is extracted.\n")
                                     : tr("The archive is damaged; the entries before the "
                                              "damage are extracted.\n")) +
                        result.details());
  if (names.isEmpty()) {
    nextArchive();  // nothing to extract
    return;
  }
  if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
    failed(archive, tr("Cannot write into the folder %1.").arg(folder));
    nextArchive();
    return;
  }
  unpack_ = std::make_unique<UnpackFolder>(folder, private_);
  if (!unpack_->isValid()) {
    failed(archive, tr("Cannot write into the folder %1: %2").arg(folder, unpack_->errorString()));
    unpack_.reset();
    nextArchive();
    return;
  }
  auto *job = new ExtractJob(tools_, lha_, archive, unpack_->path(), names, private_);
  job->setExpectedEntries(names.size());
  job->setRecover(recovered);
  // Only a whole listing tells how many top-level entries there are; what
  // comes out of a damaged archive goes into a folder of its own.
  const QStringList tops = result.succeeded() ? freename::topLevelNames(names) : QStringList();
  startJob(job, [this, archive, folder, tops](const JobResult &r) { extracted(archive, folder, tops, r); });
}

void BatchRun::extracted(const QString &archive, const QString &folder, const QStringList &tops,
                         const JobResult &result) {
  if (result.stopped) {
    end();  // what the stopped run wrote goes with the private folder
    return;
  }
  placeExtracted(archive, folder, tops);
  if (!result.succeeded()) failed(archive, result.details());
  unpack_.reset();
  nextArchive();
}

void BatchRun::placeExtracted(const QString &archive, const QString &folder, const QStringList &tops) {
  const QString unpacked = unpack_->path();
  const QStringList children =
      QDir(unpacked).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  if (children.isEmpty()) return;
  QString error, placed;
  if (tops.size() == 1 && children.size() == 1) {
    placed = freename::moveToFreeName(QDir(unpacked).filePath(children.first()), folder, children.first(), &error);
  } else {
    giveUsualMode(unpacked);
    placed = freename::moveToFreeName(unpacked, folder, freename::archiveStem(archive), &error);
    if (!placed.isEmpty()) unpack_->keep();
  }
  if (placed.isEmpty()) failed(archive, error);
  else made_ << placed;
}

void BatchRun::add(AddRequest request, batch::OnExisting existing) {
  running_ = true;
  request.lha = lha_;
  request.privateFolder = private_;
  emit step(tr("Adding to %1").arg(nameOf(request.archive)));
  // The add job leaves out what is not there; the user hears of it.
  for (const QString &item : request.items) {
    const QFileInfo info(item);
    if (!info.exists() && !info.isSymLink()) failed(item, tr("There is no such file."));
  }
  if (existing == batch::OnExisting::Replace || !QFileInfo(request.archive).isFile()) {
    addListed(std::move(request), existing, {});
    return;
  }
  // The entries already there decide what is added.
  auto *job = new ListJob(tools_, lha_, request.archive);
  startJob(job, [this, job, request, existing](const JobResult &r) {
    if (r.stopped) {
      end();
      return;
    }
    if (!r.succeeded()) {
      // An archive the tool cannot read to its end is not added to: what
      // it holds past the damage is unknown.
      failed(request.archive, r.details());
      end();
      return;
    }
    QStringList names;
    for (const records::Entry &e : job->entries()) names << e.name;
    addListed(request, existing, names);
  });
}

void BatchRun::addListed(AddRequest request, batch::OnExisting existing, const QStringList &entryNames) {
  const QStringList there = existingEntries(request, archiveEntries(entryNames));
  if (!there.isEmpty()) {
    request.skip = QSet<QString>(there.begin(), there.end());
    if (existing == batch::OnExisting::Report)
      failed(request.archive,
             tr("Already in the archive, left as they are (--replace replaces them):\n%1").arg(there.join(u'\n')));
  }
  QString error;
  std::unique_ptr<CommandsJob> job = makeAddJob(tools_, request, &error);
  if (!job) {
    failed(request.archive, error);
    end();
    return;
  }
  const QString archive = request.archive;
  startJob(job.release(), [this, archive](const JobResult &r) {
    if (!r.succeeded() && !r.stopped) failed(archive, r.details());
    if (QFileInfo(archive).isFile()) made_ << archive;
    end();
  });
}
