#include "app/storedpath.h"

namespace storedpath {
namespace {

// The earlier form: runs of '...' joined by \' (the quote itself).
QString unquoted(QStringView word) {
  QString out;
  qsizetype i = 0;
  const qsizetype n = word.size();
  while (i < n) {
    if (word[i] == u'\'') {
      const qsizetype close = word.indexOf(u'\'', i + 1);
      if (close < 0) return {};
      out += word.mid(i + 1, close - i - 1);
      i = close + 1;
    } else if (word[i] == u'\\' && i + 1 < n && word[i + 1] == u'\'') {
      out += u'\'';
      i += 2;
    } else {
      return {};
    }
  }
  return out;
}

}  // namespace

QString read(const QString &stored) {
  const QString trimmed = stored.trimmed();
  if (trimmed.startsWith(u'\'')) return unquoted(trimmed);
  return stored;
}

}  // namespace storedpath
