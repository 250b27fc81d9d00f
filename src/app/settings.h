// The settings file: which keys the window reads at start-up (with their
// defaults) and writes at shut-down. The file is an XML property list,
// <preferences folder>/org.orvo.Orvo.plist, read and written by orvo_plist.
#pragma once

#include <QString>
#include <QStringList>

class plist;
struct OrvoState;

namespace settings {

struct Values {
  QString comp = QStringLiteral("7");
  QString headerlevel = QStringLiteral("2");
  bool details = false;
  bool fullpath = false;
  QString archivepath, extractpath, addpath;
  QStringList recent;  // the texts under recent0 .. recent4, in order
};

// The file's name inside the preferences folder.
QString fileName();

// Reads the settings document at `file` (a missing file gives the defaults)
// and stores it in `prefs`, in place of the one it held.
Values read(const QString &file, plist *&prefs);

// Reads the document afresh into `prefs`, sets every key from the state and
// the version text, and saves it. Keys the state does not name (and recent
// keys beyond its list) are kept. Returns false when it could not be saved.
bool write(const QString &file, const OrvoState &state, const QString &version, plist *&prefs);

// Deletes the document held in `prefs`.
void release(plist *&prefs);

}  // namespace settings
