// The special folders on Linux. Temporary is a private folder of this run
// (mode 0700, unique name inside the system's temporary folder, removed when
// the object is destroyed at exit): files written for a drag or a conversion
// never land under predictable names in the shared /tmp. While the folder
// exists this process holds its lock (scratchfolders.h), so a later Orvo
// can tell it from the leftovers of one that was killed.
#pragma once

#include "platform/platform.h"

#include <QTemporaryDir>
#include <memory>

class QtSpecialFolders final : public SpecialFolders {
public:
  QtSpecialFolders();
  ~QtSpecialFolders() override;

  QString resources() const override;
  QString preferences() const override;
  QString desktop() const override;
  // Checked at every call: once the folder is gone (a cleaner of /tmp) or no
  // longer a 0700 folder of this user's, a new one is made with mkdtemp; the
  // old name is never made again, since anybody could have taken it since.
  QString temporary() const override;

private:
  void dropTemporary() const;

  mutable std::unique_ptr<QTemporaryDir> temp_;  // made on first use
  mutable int lock_ = -1;                        // held while temp_ lives
};
