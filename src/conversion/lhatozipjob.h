// LHA to ZIP as a job: one extraction run of the archive tool into a private
// folder, then the packing of that folder into NAME.zip beside the archive on
// a worker. The ZIP is written under a temporary name and renamed into place
// only when it is whole; an archive that the tool could not read to its end
// (damaged, truncated, an entry failing its check) gives no ZIP at all, and
// the job fails with the tool's words.
#pragma once

#include "conversion/conversionjob.h"

#include <QStringList>

namespace conversion {

class LhaToZipJob : public ConversionJob {
  Q_OBJECT
public:
  // Converts `archive`, whose list shows `rowNames`; the private folder and
  // the names file go into `temporaryRoot`.
  LhaToZipJob(ToolRunner &tools, QString lha, QString archive, const QStringList &rowNames, QString temporaryRoot,
              QObject *parent = nullptr);
  ~LhaToZipJob() override;

protected:
  void convert() override;
  void runEnded(int exitCode) override;
  void stepEnded(const StepResult &result) override;
  void releaseFiles() override;
  void recordOf(const records::Record &record) override;

private:
  QString firstMissingEntry() const;

  const QString archive_;
  const QStringList entries_;
  std::unique_ptr<NamesFile> names_;
  bool damaged_ = false;  // the tool reported damage to the archive
};

}  // namespace conversion
