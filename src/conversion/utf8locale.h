// Internal: a UTF-8 character type for the calling thread while libarchive
// converts entry names, without touching the locale of other threads.
#pragma once

#include <locale.h>

namespace orvo::conversion {

class ThreadUtf8Locale {
public:
  ThreadUtf8Locale();
  ~ThreadUtf8Locale();
  ThreadUtf8Locale(const ThreadUtf8Locale &) = delete;
  ThreadUtf8Locale &operator=(const ThreadUtf8Locale &) = delete;

private:
  locale_t made_ = nullptr;
  locale_t previous_ = nullptr;
};

bool codesetIsUtf8();  // the calling thread's LC_CTYPE

}  // namespace orvo::conversion
