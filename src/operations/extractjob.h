// Extraction of many entries in one run of the archive tool, with the
// overwrite question. The first run goes without -f: the tool leaves every
// existing file alone and reports the entry skipped with the code "exists"
// and the file's path. The job then asks once per skipped file, naming that
// file, in archive order ("Skip" keeps it, "Overwrite" takes it,
// "Overwrite all" takes it and every later one without asking, "Skip all"
// keeps it and every later one, "Cancel" ends the job as stopped with
// nothing more written), and makes one more run with -f for the files
// chosen. Two runs never overlap.
#pragma once

#include "operations/tooljob.h"

#include <memory>

class NamesFile;

class ExtractJob : public ToolJob {
  Q_OBJECT
public:
  // Extracts `entries` (names as the listing shows them) of `archive` into
  // `dest`; the names files are written into `privateFolder`.
  ExtractJob(ToolRunner &tools, QString lha, QString archive, QString dest, QStringList entries, QString privateFolder,
             QObject *parent = nullptr);
  ~ExtractJob() override;

  void answer(OverwriteAnswer a) override;
  // The files the first run left alone, in archive order.
  const QStringList &skipped() const { return skipped_; }
  // Whether a question may be followed by others (the "All" answers mean
  // something): more than one entry is extracted.
  bool asksAboutMany() const { return entries_.size() > 1; }
  const QString &destination() const { return dest_; }
  // The entries the tool has reported extracted so far.
  qint64 extracted() const { return extracted_; }
  // Reads past damage (--recover); set before start().
  void setRecover(bool recover) { recover_ = recover; }

protected:
  void begin() override;
  void recordOf(const records::Record &record) override;
  void runEnded(int exitCode) override;
  void releaseFiles() override;

private:
  void askNext();
  void runForced();
  bool runWith(const QStringList &names, bool force);

  const QString lha_, archive_, dest_, folder_;
  const QStringList entries_;
  std::unique_ptr<NamesFile> names_;
  QStringList skipped_;       // entry names, as the tool takes them back
  QStringList skippedFiles_;  // the file of each, below the target folder
  QStringList chosen_;
  qsizetype asked_ = 0;
  bool forced_ = false;  // the -f run is the current one
  qint64 extracted_ = 0;
  bool recover_ = false;
  bool sawFailure_ = false;  // the current run reported a failure
};
