#include "operations/progresscount.h"

namespace progress {

int Counter::permille() const {
  if (total_ <= 0) return -1;
  const double share = (double(done_) + entryShare_) / double(total_);
  return int(qBound(0.0, share, 1.0) * 1000.0);
}

}  // namespace progress
