// What the main window remembers between the user's actions: the settings
// (read from the settings file when the window opens and written when it
// closes), the remembered folders and the recent archives, and a few facts
// of the view. OrvoMain derives from it privately, so these are fields of
// the window under the names every handler uses. Nothing of the running job
// is kept here: the session reports that by signals.
#pragma once

#include <QString>
#include <QStringList>

#include "listing/addoptions.h"

struct OrvoState {
  // Settings fields (filled from the settings file when the window opens).
  QString lha;  // path of the archive tool
  CompressionMethod comp = CompressionMethod::lh7;
  HeaderLevel headerlevel = HeaderLevel::level2;
  NameEncoding nameencoding = NameEncoding::utf8;  // how Add encodes entry names
  bool details = false;                            // detailed column layout
  bool fullpath = false;                           // Add stores whole paths below the root
  QString archive;                                 // absolute path of the open archive; empty: none
  QString archivepath;                             // path of the last archive folder
  QString extractpath;                             // path of the last extract folder
  QString addpath;                                 // path of the last add folder

  // The view.
  int dragblock = 0;    // 1 while rows are dragged out of the list
  QString zipfolder;    // the ZIP chosen for ZIP to LHA
  QStringList fdelete;  // files the next clean-up removes
  int rrow = 0;         // list row under the pointer at the last press

  QStringList recents;  // up to five archive paths, newest first
};
