// Listing an archive as a job (lha64 -vv), so that the caller's event loop
// keeps running and the listing can be stopped like any other run: the batch
// modes read an archive's entries this way before they extract it.
#pragma once

#include "operations/tooljob.h"

#include <QString>

class ListJob : public ToolJob {
  Q_OBJECT
public:
  ListJob(ToolRunner &tools, QString lha, QString archive, QObject *parent = nullptr);

  // The entries listed, once finished (a damaged archive's up to the damage;
  // what went wrong is in result().messages).
  const std::vector<records::Entry> &entries() const { return entries_; }
  // Lists past damage (--recover); set before start().
  void setRecover(bool recover) { recover_ = recover; }
  bool recovers() const { return recover_; }
  // The tool met damage (rather than failing for another reason).
  bool metDamage() const { return metDamage_; }

protected:
  void begin() override;
  void recordOf(const records::Record &record) override;
  void runEnded(int exitCode) override;

private:
  const QString lha_, archive_;
  std::vector<records::Entry> entries_;
  bool recover_ = false;
  bool metDamage_ = false;
};
