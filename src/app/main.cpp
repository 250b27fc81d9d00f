// Orvo: starts the one main window, or hands the files to the running one.
#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <clocale>

#include "appversion.h"
#include "orvoabout.h"
#include "orvomain.h"
#include "qtdialogs.h"
#include "qtshellrunner.h"
#include "qtfolderlocations.h"
#include "singleinstance.h"
#include "terminationsignals.h"

int main(int argc, char **argv)
{
  QApplication app(argc, argv);
  // QApplication takes the locale from the environment; names need UTF-8.
  if (!QByteArray(std::setlocale(LC_CTYPE, nullptr)).toUpper().contains("UTF"))
    std::setlocale(LC_CTYPE, "C.UTF-8");
  QApplication::setApplicationName(QStringLiteral("Orvo"));
  QApplication::setOrganizationDomain(QStringLiteral("orvo.org"));
  QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                          .arg(appversion::major)
                                          .arg(appversion::minor)
                                          .arg(appversion::nonRelease));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(appversion::identifier));

  QStringList files;
  for (const QString &arg : QApplication::arguments().mid(1))
    files << QFileInfo(arg).absoluteFilePath();

  SingleInstance instance(SingleInstance::defaultFolder(), SingleInstance::defaultName());
  if (!instance.listen() && instance.send(files)) return 0;

  QtDialogs dialogs;
  QtSpecialFolders folders;
  QtShellRunner shell;
  Platform platform{dialogs, folders, shell};
  OrvoMain window(platform);
  // Questions, pickers and About are children of the window: they stay above
  // it and carry its icon.
  dialogs.setParentWindow(&window);
  dialogs.setAboutHandler([&window] {
    OrvoAbout about(&window);
    about.exec();
  });

  QObject::connect(&instance, &SingleInstance::filesReceived, &window,
                   [&window](const QStringList &handed) {
                     for (const QString &f : handed) window.documentOpened(f);
                     window.show();
                     window.raise();
                     window.activateWindow();
                   },
                   Qt::QueuedConnection);
  closeOnTerminationSignals(&window);
  window.show();
  QTimer::singleShot(0, &window, [&window, files] {
    for (const QString &f : files) window.documentOpened(f);
  });
  return app.exec();
}
