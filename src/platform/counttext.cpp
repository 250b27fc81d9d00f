#include "platform/counttext.h"

#include <QLocale>

QString countText(qint64 n) {
  QLocale locale;
  // The C locale of a bare environment groups nothing: English stands in.
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  return locale.toString(n);
}
