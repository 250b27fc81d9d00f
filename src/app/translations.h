// The interface's language: Orvo's own texts and Qt's texts for the standard
// dialogs, in the language of the user's locale.
#pragma once

class QCoreApplication;
class QLocale;

namespace translations {

// Installs into `app` the translators for `locale`'s languages: Orvo's own
// (built into the program) and Qt's own (qtbase_*.qm from Qt's translations
// folder). Languages without a translation keep the English source texts.
// Returns whether Orvo's own texts are translated.
bool install(QCoreApplication &app, const QLocale &locale);

}  // namespace translations
