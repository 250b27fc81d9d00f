// Saving a repaired copy of a damaged archive: one run of lha64 --recover
// --copy-to, which writes a new archive of every entry that tests good,
// copied byte for byte, and leaves the damaged archive as it is. The tool
// refuses a copy that exists, so nothing is ever written over.
#pragma once

#include "operations/tooljob.h"

#include <QString>

class RepairJob : public ToolJob {
  Q_OBJECT
public:
  RepairJob(ToolRunner &tools, QString lha, QString archive, QString copy, QObject *parent = nullptr);

  const QString &copy() const { return copy_; }
  // The entries copied into the new archive.
  qint64 copied() const { return copied_; }

protected:
  void begin() override;
  void recordOf(const records::Record &record) override;
  void runEnded(int exitCode) override;

private:
  const QString lha_, archive_, copy_;
  qint64 copied_ = 0;
  bool sawFailure_ = false;
};
