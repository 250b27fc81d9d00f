// Start-up and shut-down of the main window: the archive tool's path, the
// start-up text, and the settings file.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "app/appversion.h"
#include "app/orvomain.h"
#include "app/settings.h"
#include "listing/commands.h"
#include "operations/archivesession.h"

QString OrvoMain::versionText() {
  return QStringLiteral("%1.%2.%3x64").arg(appversion::major).arg(appversion::minor).arg(appversion::nonRelease);
}

// The window's version, then at the far end of the line the archive tool that
// ships with it and does the work: lha64, built from the same project, so of
// the same version.
QString OrvoMain::startupStatusText() {
  const QString version =
      QStringLiteral("%1.%2.%3").arg(appversion::major).arg(appversion::minor).arg(appversion::nonRelease);
  return QStringLiteral("Orvo v") + version + QStringLiteral(" x64") + QString(156, u' ') + QStringLiteral("lha64 v") +
         version;
}

// True when `file` is a symbolic link whose chain of links never reaches a
// file or a free name (a loop): such a file can be neither read nor saved.
static bool linkLoops(const QString &file) {
  constexpr int kMaxLinks = 40;  // the kernel's own bound on links in one lookup
  QString at = file;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    const QFileInfo info(at);
    if (!info.isSymLink()) return false;
    at = info.symLinkTarget();
  }
  return true;
}

SessionSettings &OrvoMain::remembered() { return session_->settings(); }
const SessionSettings &OrvoMain::remembered() const { return session_->settings(); }

QString OrvoMain::settingsFile() const { return QDir(platform.folders.preferences()).filePath(settings::fileName()); }

void OrvoMain::Opening() {
  // The archive tool ships beside the executable; nothing checks it here.
  lha = QDir(platform.folders.resources()).filePath(QStringLiteral("lha64"));
  session_->setTool(lha);
  lbStatus->setText(startupStatusText());

  QString movedAside;
  const settings::Values v = settings::read(settingsFile(), prefs, &movedAside);
  // The defaults stand in for an unreadable file; say where it was kept.
  if (!movedAside.isEmpty())
    lbStatus->setText(tr("The settings file could not be read and was moved to ") + movedAside);
  // Said once, at start: the settings of this run will not be kept either.
  if (linkLoops(settingsFile()))
    lbStatus->setText(tr("The settings file %1 is a loop of symbolic links: settings cannot be read or kept until "
                         "it is removed")
                          .arg(settingsFile()));
  remembered().comp = v.comp;
  remembered().headerlevel = v.headerlevel;
  remembered().nameencoding = v.nameencoding;
  remembered().details = v.details;
  remembered().fullpath = v.fullpath;
  setmenubar();
  remembered().archivepath = v.archivepath;
  remembered().extractpath = v.extractpath;
  remembered().addpath = v.addpath;
  loadRecentEntries(v.recent);
  setheaders();
}

void OrvoMain::Closing() {
  stopJobs();
  QDir().mkpath(platform.folders.preferences());
  settings::write(settingsFile(), remembered(), versionText(), prefs);
  deletetemp();
  prefs.reset();
  QApplication::quit();
}
