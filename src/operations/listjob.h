// Listing an archive as a job (lha64 -vv), so that the caller's event loop
// keeps running and the listing can be stopped like any other run: the batch
// modes read an archive's entries this way before they extract it.
#pragma once

#include "tooljob.h"

#include <QString>

class ListJob : public ToolJob {
  Q_OBJECT
public:
  ListJob(ShellRunner &shell, QString lha, QString archive, QObject *parent = nullptr);

  // The listing, one line each, once finished: the tool's output without
  // blank lines and without its messages (those are in result().messages).
  const QString &text() const { return text_; }

protected:
  void begin() override;
  void lineOf(const QString &line) override;
  void runEnded(int exitCode) override;

private:
  const QString lha_, archive_;
  QString text_;
};
