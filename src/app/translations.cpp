#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace translations {
namespace {

// A translator owned by `app`, installed when it found a file for `locale`.
bool installOne(QCoreApplication &app, const QLocale &locale, const QString &name, const QString &folder) {
  auto *translator = new QTranslator(&app);
  if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace

bool install(QCoreApplication &app, const QLocale &locale) {
  // Qt's own texts (the file dialogs' buttons and columns); missing when the
  // Qt translations are not installed, which only leaves those in English.
  installOne(app, locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  // Orvo's texts, compiled into the program's resources at build time.
  return installOne(app, locale, QStringLiteral("orvo"), QStringLiteral(":/i18n"));
}

}  // namespace translations
