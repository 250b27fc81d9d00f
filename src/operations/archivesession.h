// The open archive and the one job that may act on it, without any widget.
// A session knows the tool, which archive is open and its entries as the
// last listing gave them, and runs one job at a time: the window's commands
// and the batch modes start their jobs here, so the tool never runs twice on
// one archive. Listing is a job too: it runs in the background (ListJob),
// after an archive was opened and after a job that changed it, and the
// session stays busy until the new entries have arrived.
//
// Everything is reported by signals; a view connects to them and asks
// nothing by polling.
#pragma once

#include "listing/records.h"
#include "operations/jobresult.h"
#include "operations/listjob.h"
#include "operations/sessionsettings.h"
#include "platform/platform.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class ToolJob;

class ArchiveSession : public QObject {
  Q_OBJECT
public:
  explicit ArchiveSession(ToolRunner &tools, QObject *parent = nullptr);
  ~ArchiveSession() override;

  ToolRunner &tools() const { return tools_; }
  // The archive tool's path.
  void setTool(const QString &lha) { lha_ = lha; }
  const QString &tool() const { return lha_; }

  // What the user chose and where they last were (see SessionSettings).
  SessionSettings &settings() { return settings_; }
  const SessionSettings &settings() const { return settings_; }

  // ---- The open archive ----------------------------------------------------
  // Makes `path` (absolute) the open archive and lists it in the background
  // (a listing of the archive open before is dropped); refused (false)
  // while a job runs. opened() follows at once, listed() when the entries
  // have arrived.
  bool open(const QString &path);
  // Nothing is open any more (the entries go too, and any listing).
  void close();
  const QString &archive() const { return archive_; }
  bool isOpen() const { return !archive_.isEmpty(); }
  // The entries of the last listing that gave any (or that ended well).
  const std::vector<records::Entry> &entries() const { return entries_; }
  // Lists the open archive again, in the background; refused (false) while
  // busy or with nothing open.
  bool list();
  bool isListing() const;
  // The last listing met damage.
  bool damaged() const { return damaged_; }
  // Reads the open archive past its damage from now on (lha64 --recover):
  // its listings and the extractions started for it. Opening an archive
  // ends it.
  void setRecover(bool recover) { recover_ = recover; }
  bool recovers() const { return recover_; }

  // ---- The one job slot ----------------------------------------------------
  // Starts `job` (the session takes it). Refused while busy: false, and the
  // job is deleted. `done` runs when it has ended, before finished(); with
  // `relist` the archive is listed again after it (the session stays busy
  // until then).
  bool run(ToolJob *job, std::function<void(const JobResult &)> done = {}, bool relist = false);
  // A job or a listing is under way.
  bool isBusy() const { return job_ != nullptr || listing_ != nullptr; }
  // The running job (not a listing); null when none runs.
  ToolJob *job() const { return job_; }
  // The answer to the last overwriteQuestion().
  void answer(OverwriteAnswer answer);
  // Asks the running job (or listing) to end; finished() follows.
  void stop();
  // Ends the running job and listing at once, waiting for nothing.
  void abandon();
  // What the last job (not a listing) ended with.
  const JobResult &lastResult() const { return lastResult_; }

signals:
  void opened(const QString &archive);
  // A listing has ended: entries() holds its entries when `whole` (it gave
  // entries, or ended well); otherwise the entries before it are kept.
  // `result` says whether the tool read the archive to its end.
  void listed(const JobResult &result, bool whole);
  void busyChanged(bool busy);
  // The running job's latest line, in the window's words.
  void status(const QString &line);
  void progress(int permille);  // 0..1000
  // The running job asks whether to replace the file of entry `name`;
  // `more`: other files may be asked about after this one.
  void overwriteQuestion(const QString &name, bool more);
  // A job ended in failure (not stopped), with the tool's messages.
  void failed(const JobResult &result);
  // A job has ended (any listing after it may still run).
  void finished(const JobResult &result);

private:
  void jobEnded(ToolJob *job, const JobResult &result, const std::function<void(const JobResult &)> &done, bool relist);
  void startListing();
  void listingEnded(ListJob *job, const JobResult &result);
  void setBusy();  // emits busyChanged when isBusy() has changed

  ToolRunner &tools_;
  QString lha_, archive_;
  std::vector<records::Entry> entries_;
  JobResult lastResult_;
  SessionSettings settings_;
  QPointer<ToolJob> job_;
  QPointer<ListJob> listing_;
  bool wasBusy_ = false;
  bool damaged_ = false;
  bool recover_ = false;
};
