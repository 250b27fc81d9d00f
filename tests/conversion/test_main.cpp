// Test main: libarchive needs a UTF-8 character type for non-ASCII names.
#include "conversion/zipfolder.h"

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char **argv) {
  std::setlocale(LC_ALL, "");
  orvo::conversion::ensureUtf8Locale();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
