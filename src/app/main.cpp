// Orvo: starts the one main window, or hands the files to the running one;
// with a batch option (--extract-here and the others, see batchcommandline.h)
// it does that one job with a small progress window instead, and neither
// opens the main window nor hands anything over.
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTimer>
#include <clocale>
#include <cstdio>

#include "appversion.h"
#include "batchcommandline.h"
#include "batchmode.h"
#include "listing/commands.h"
#include "orvoabout.h"
#include "orvomain.h"
#include "qtdialogs.h"
#include "qtfolderlocations.h"
#include "qtshellrunner.h"
#include "scratchfolders.h"
#include "settings.h"
#include "singleinstance.h"
#include "startfolder.h"
#include "terminationsignals.h"
#include "translations.h"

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
  s.lha = commands::shellPath(QDir(folders.resources()).filePath(QStringLiteral("lha64")));
  s.method = v.comp;
  s.level = v.headerlevel;
  s.names = v.nameencoding;
  s.fullPath = v.fullpath;
  s.pickFrom = startFolder(v.addpath, folders.desktop());
  return s;
}

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  // QApplication takes the locale from the environment; names need UTF-8.
  if (!QByteArray(std::setlocale(LC_CTYPE, nullptr)).toUpper().contains("UTF")) std::setlocale(LC_CTYPE, "C.UTF-8");
  QApplication::setApplicationName(QStringLiteral("Orvo"));
  QApplication::setOrganizationDomain(QStringLiteral("orvo.org"));
  QApplication::setApplicationVersion(
      QStringLiteral("%1.%2.%3").arg(appversion::major).arg(appversion::minor).arg(appversion::nonRelease));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(appversion::identifier));
  // The window and the batch modes speak the language of the user's locale.
  translations::install(app, QLocale());

  const batch::Request request = batch::parse(QApplication::arguments(), QDir::currentPath());
  switch (request.mode) {
    case batch::Mode::Help:
      if (!request.error.isEmpty()) {
        std::fprintf(stderr, "orvo: %s\nTry 'orvo --help'.\n", qPrintable(request.error));
        return 2;
      }
      std::fputs(qPrintable(batch::helpText()), stdout);
      return 0;
    case batch::Mode::Version: std::printf("orvo %s\n", qPrintable(QApplication::applicationVersion())); return 0;
    default: break;
  }

  // What Orvo processes of this user left behind when they were killed
  // (their private folders, and the scratch those name elsewhere) goes
  // first; the folders of Orvos still running are locked and stay.
  scratch::sweepStaleScratch(QDir::tempPath());

  QtDialogs dialogs;
  QtSpecialFolders folders;
  QtShellRunner shell;
  Platform platform{dialogs, folders, shell};
  if (request.mode == batch::Mode::Window) return runWindow(request.files, platform, dialogs);
  return runBatchMode(request, platform, batchSettings(folders));
}
