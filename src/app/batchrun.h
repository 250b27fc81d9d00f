// The work of the batch modes, without any window: extracting archives one
// after the other beside themselves or into a folder, or adding files to an
// archive, through the jobs the window uses (a listing and an extraction per
// archive; one add run per parent folder). It reports by signals, so a small
// progress window (BatchWindow) or a test can follow it.
//
// An archive is extracted into a private folder made inside the target
// folder, and what came out is then renamed into place without replacing
// anything: the one top-level entry when the archive holds only one, else the
// private folder itself under the archive's name. Stopping removes what the
// stopped extraction had written; a failed extraction keeps the entries that
// did come out, in place, and says what failed. A damaged archive is read
// past its damage (lha64 --recover): every entry found that tests good comes
// out, and the report names the damage.
#pragma once

#include "app/batchcommandline.h"
#include "listing/records.h"
#include "operations/addjob.h"
#include "operations/archivesession.h"
#include "platform/platform.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class ToolJob;
class UnpackFolder;

class BatchRun : public QObject {
  Q_OBJECT
public:
  // `lha` is the tool's path; names files go into `privateFolder`.
  BatchRun(ToolRunner &tools, QString lha, QString privateFolder, QObject *parent = nullptr);
  ~BatchRun() override;

  // Extracts each archive into `folder`, or beside itself when `folder` is
  // empty. Begins on the next turn of the event loop.
  void extract(const QStringList &archives, const QString &folder);
  // Adds request.items to request.archive (lha and the private folder are
  // this run's own). An existing archive is listed first; the entries the
  // add would replace are replaced, or left as they are (and with Report
  // named as a failure).
  void add(AddRequest request, batch::OnExisting existing = batch::OnExisting::Report);
  void stop();

  bool isRunning() const { return running_; }
  bool wasStopped() const { return stopped_; }
  bool succeeded() const { return !stopped_ && failures_.isEmpty(); }
  // One paragraph per archive that failed: its name, then the tool's words.
  const QStringList &failures() const { return failures_; }
  // What the run made, in order: the extracted entries or folders, the archive.
  const QStringList &made() const { return made_; }

signals:
  void step(const QString &what);    // "Extracting Photos.lzh (1 of 3)"
  void status(const QString &line);  // the tool's latest line
  void progress(int permille);       // of the whole run; -1 while unknown
  void finished();

private:
  void nextArchive();
  QString extractingText(qsizetype index) const;
  void listed(const QString &archive, const QString &folder, const JobResult &result, const ListJob &listing);
  void list(const QString &archive, const QString &folder, bool recover);
  void extracted(const QString &archive, const QString &folder, const QStringList &tops, const JobResult &result);
  void placeExtracted(const QString &archive, const QString &folder, const QStringList &tops);
  void addListed(AddRequest request, batch::OnExisting existing, const QStringList &entryNames);
  void startJob(ToolJob *job, std::function<void(const JobResult &)> done);
  void failed(const QString &archive, const QString &details);
  void end();

  ToolRunner &tools_;
  const QString lha_, private_;
  ArchiveSession session_;  // the one job slot, as the window has it
  QStringList archives_;
  QString folder_;
  qsizetype index_ = 0;
  std::unique_ptr<UnpackFolder> unpack_;  // the current archive's private folder
  QStringList failures_, made_;
  QString lastFailed_;  // the archive of the last paragraph of failures_
  bool running_ = false;
  bool stopped_ = false;
};
