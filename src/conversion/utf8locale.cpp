#include "conversion/utf8locale.h"

#include "conversion/zipfolder.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace orvo::conversion {

bool codesetIsUtf8() {
  const char *codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

ThreadUtf8Locale::ThreadUtf8Locale() {
  if (codesetIsUtf8()) return;
  locale_t base = duplocale(uselocale(static_cast<locale_t>(nullptr)));
  if (!base) return;
  made_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", base);
  if (!made_) {
    freelocale(base);
    return;
  }
  previous_ = uselocale(made_);
}

ThreadUtf8Locale::~ThreadUtf8Locale() {
  if (!made_) return;
  uselocale(previous_);
  freelocale(made_);
}

void ensureUtf8Locale() {
  if (codesetIsUtf8()) return;
  // The environment's own choice first (LANG may name a UTF-8 locale that
  // QApplication or a test main has not applied), then the one every glibc
  // system has.
  if (std::setlocale(LC_CTYPE, "") && codesetIsUtf8()) return;
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace orvo::conversion
