// Where the tests find the real archive tool built in this tree.
#pragma once

#include <QFileInfo>
#include <QString>
#include <QTest>

namespace orvo_test {

// Absolute path of the built lha64, or an empty string when this build has no
// lha64 target.
QString lha64Path();

}  // namespace orvo_test

// Fails the running test when the tool is missing: a missing tool is a fault
// of the build, never a reason to skip.
#define ORVO_REQUIRE_LHA64()                                                                   \
  do {                                                                                         \
    if (orvo_test::lha64Path().isEmpty() || !QFileInfo(orvo_test::lha64Path()).isExecutable()) \
      QFAIL("the lha64 tool is not built");                                                    \
  } while (false)
