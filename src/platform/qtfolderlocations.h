// The special folders on Linux. Temporary is a private folder of this run
// (mode 0700, unique name inside the system's temporary folder, removed when
// the object is destroyed at exit): files written for a drag or a conversion
// never land under predictable names in the shared /tmp.
#pragma once

#include "platform.h"

#include <QTemporaryDir>
#include <memory>

class QtSpecialFolders final : public SpecialFolders {
public:
  QtSpecialFolders();
  ~QtSpecialFolders() override;

  QString resources() const override;
  QString preferences() const override;
  QString desktop() const override;
  QString temporary() const override;

private:
  mutable std::unique_ptr<QTemporaryDir> temp_;  // made on first use
};
