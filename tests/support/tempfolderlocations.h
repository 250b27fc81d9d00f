// Special folders inside one QTemporaryDir of the test: desktop, preferences
// and a 0700 temporary folder are fresh for each instance and removed with it.
// Resources is the folder that holds the built lha64 (when it is built), so a
// window started with these folders finds the real tool.
#pragma once

#include "platform/platform.h"

#include <QTemporaryDir>

class TempSpecialFolders final : public SpecialFolders {
public:
  TempSpecialFolders();

  QString resources() const override { return resources_; }
  QString preferences() const override { return root_.path() + QStringLiteral("/config"); }
  QString desktop() const override { return root_.path() + QStringLiteral("/Desktop"); }
  QString temporary() const override { return root_.path() + QStringLiteral("/tmp"); }

  void setResources(const QString &folder) { resources_ = folder; }
  QString root() const { return root_.path(); }
  // A fresh folder under the root, for the test's own files.
  QString makeFolder(const QString &relative) const;

private:
  QTemporaryDir root_;
  QString resources_;
};
