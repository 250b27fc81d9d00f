// Orvo: starts the one main window, or hands the files to the running one;
// with a batch option (--extract-here and the others, see batchcommandline.h)
// it does that one job with a small progress window instead, and neither
// opens the main window nor hands anything over.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTimer>
#include <clocale>
#include <cstdio>

#include "app/appversion.h"
#include "app/batchcommandline.h"
#include "app/batchmode.h"
#include "app/orvoabout.h"
#include "app/orvomain.h"
#include "app/settings.h"
#include "app/singleinstance.h"
#include "app/startfolder.h"
#include "app/terminationsignals.h"
#include "app/translations.h"
#include "listing/commands.h"
#include "platform/qtdialogs.h"
#include "platform/qtfolderlocations.h"
#include "platform/qttoolrunner.h"
#include "platform/scratchfolders.h"

namespace {

// The window: the files named at start open in it, or go to the window of
// an Orvo that is already running.
int runWindow(const QStringList &files, Platform &platform, QtDialogs &dialogs) {
  SingleInstance instance(SingleInstance::defaultFolder(), SingleInstance::defaultName());
  if (!instance.listen() && instance.send(files)) return 0;

  OrvoMain window(platform);
  // Questions, pickers and About are children of the window: they stay above
  // it and carry its icon.
  dialogs.setParentWindow(&window);
  dialogs.setAboutHandler([&window] {
    OrvoAbout about(&window);
    about.exec();
  });

  QObject::connect(
      &instance, &SingleInstance::filesReceived, &window,
      [&window](const QStringList &handed) {
        window.show();
        window.raise();
        window.activateWindow();
        window.documentsOpened(handed);
      },
      Qt::QueuedConnection);
  closeOnTerminationSignals(&window);
  window.show();
  QTimer::singleShot(0, &window, [&window, files] { window.documentsOpened(files); });
  return QApplication::exec();
}

// The settings a batch mode takes from the window's settings file: the
// method, header level and name encoding of new entries, and whether whole
// paths are stored, and where the file picker starts.
BatchSettings batchSettings(const SpecialFolders &folders) {
  settings::Document prefs;
  const settings::Values v = settings::read(QDir(folders.preferences()).filePath(settings::fileName()), prefs);
  BatchSettings s;
  s.lha = QDir(folders.resources()).filePath(QStringLiteral("lha64"));
  s.method = v.comp;
  s.level = v.headerlevel;
  s.names = v.nameencoding;
  s.fullPath = v.fullpath;
  s.pickFrom = startFolder(v.addpath, folders.desktop());
  return s;
}

void nameApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("Orvo"));
  QCoreApplication::setOrganizationDomain(QStringLiteral("orvo.org"));
  QCoreApplication::setApplicationVersion(
      QStringLiteral("%1.%2.%3").arg(appversion::major).arg(appversion::minor).arg(appversion::nonRelease));
}

// Prints what --help, --version or a wrong command line ask for; false for
// any other request.
bool answered(const batch::Request &request, int *status) {
  switch (request.mode) {
    case batch::Mode::Help:
      if (!request.error.isEmpty()) {
        std::fprintf(stderr, "orvo: %s\n%s\n", qPrintable(request.error),
                     qPrintable(QCoreApplication::translate("Orvo", "Try 'orvo --help'.")));
        *status = 2;
        return true;
      }
      std::fputs(qPrintable(batch::helpText()), stdout);
      *status = 0;
      return true;
    case batch::Mode::Version:
      std::printf("orvo %s\n", qPrintable(QCoreApplication::applicationVersion()));
      *status = 0;
      return true;
    default: return false;
  }
}

// --help and --version are answered before any connection to a display is
// made, so they work where there is none. A command line the parser refuses
// may still hold the display's own options (-platform, -display), which only
// the window's application takes out: it is judged after that.
bool answeredWithoutDisplay(int argc, char **argv, int *status) {
  QCoreApplication core(argc, argv);
  nameApplication();
  translations::install(core, QLocale());
  const batch::Request request = batch::parse(QCoreApplication::arguments(), QDir::currentPath());
  return request.error.isEmpty() && answered(request, status);
}

}  // namespace

int main(int argc, char **argv) {
  if (int status = 0; answeredWithoutDisplay(argc, argv, &status)) return status;
  QApplication app(argc, argv);
  // QApplication takes the locale from the environment; names need UTF-8.
  if (!QByteArray(std::setlocale(LC_CTYPE, nullptr)).toUpper().contains("UTF")) std::setlocale(LC_CTYPE, "C.UTF-8");
  nameApplication();
  QGuiApplication::setDesktopFileName(QString::fromLatin1(appversion::identifier));
  // The window and the batch modes speak the language of the user's locale.
  translations::install(app, QLocale());

  const batch::Request request = batch::parse(QApplication::arguments(), QDir::currentPath());
  if (int status = 0; answered(request, &status)) return status;

  // What Orvo processes of this user left behind when they were killed
  // (their private folders, and the scratch those name elsewhere) goes
  // first; the folders of Orvos still running are locked and stay.
  scratch::sweepStaleScratch(QDir::tempPath());

  QtDialogs dialogs;
  QtSpecialFolders folders;
  QtToolRunner tools;
  Platform platform{dialogs, folders, tools};
  if (request.mode == batch::Mode::Window) return runWindow(request.files, platform, dialogs);
  return runBatchMode(request, platform, batchSettings(folders));
}
