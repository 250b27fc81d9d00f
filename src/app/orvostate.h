// A few facts of the main window's view that its handlers share. OrvoMain
// derives from it privately, so these are fields of the window under the
// names every handler uses. The settings, the remembered folders and the
// recent archives are the session's (SessionSettings); nothing of the
// running job is kept here either: the session reports that by signals.
#pragma once

#include <QString>
#include <QStringList>

struct OrvoState {
  QString lha;          // path of the archive tool
  QString archive;      // absolute path of the open archive; empty: none
  int dragblock = 0;    // 1 while rows are dragged out of the list
  QString zipfolder;    // the ZIP chosen for ZIP to LHA
  QStringList fdelete;  // files the next clean-up removes
  int rrow = 0;         // list row under the pointer at the last press
};
