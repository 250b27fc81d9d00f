/*
 * Returns the lha64 path compiled in through ORVO_TEST_LHA64, otherwise empty.
 */
#include "lha64path.h"

namespace orvo_test {

QString lha64Path() {
#ifdef ORVO_TEST_LHA64
  return QStringLiteral(ORVO_TEST_LHA64);
#else
  return QString();
#endif
}

}  // namespace orvo_test
