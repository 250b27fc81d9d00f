// ZIP to LHA as a job: the ZIP is unpacked on a worker into a private folder,
// then one add run of the archive tool packs every top-level item of that
// folder (hidden ones too: the names go in a names file, no shell pattern)
// into NAME.lha beside the ZIP, lh7 at header level 2 whatever the settings.
//
// Before a byte is unpacked, the sizes the ZIP declares are set against the
// free room of the temporary folder's disk, and a ZIP that would not fit is
// refused. Should the disk fill anyway (a ZIP that lied, another program
// writing), the unpacking stops, what was unpacked is removed, and the job
// says so. The archive is written under a temporary name beside the target
// and renamed into place only when it is whole.
#pragma once

#include "conversion/conversionjob.h"

#include <cstdint>
#include <functional>

namespace conversion {

class ZipToLhaJob : public ConversionJob {
  Q_OBJECT
public:
  // Free room the unpacking leaves on the temporary folder's disk for
  // everything else.
  static constexpr std::uint64_t kReserveBytes = 16u << 20;

  ZipToLhaJob(ToolRunner &tools, QString lha, QString zip, QString temporaryRoot, QObject *parent = nullptr);
  ~ZipToLhaJob() override;

  // How the job learns the free bytes of a folder's disk (asked on the
  // worker thread, before the unpacking and during it). The disk's own
  // figure unless set; tests set it to play a disk that fills up.
  using FreeSpaceProbe = std::function<std::uint64_t(const QString &folder)>;
  void setFreeSpaceProbe(FreeSpaceProbe probe) { probe_ = std::move(probe); }

protected:
  void convert() override;
  void stepEnded(const StepResult &result) override;
  void runEnded(int exitCode) override;
  void releaseFiles() override;

private:
  // A new empty file beside the target for the tool to write; empty when
  // none can be made.
  QString partialName() const;

  const QString zip_;
  FreeSpaceProbe probe_;
  std::unique_ptr<NamesFile> names_;
};

}  // namespace conversion
