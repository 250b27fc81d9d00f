// The state of the main window that its handlers and its UI timer share.
// OrvoMain derives from this struct, so these are fields of the window under
// the names every handler uses, while the pure halves of handlers (the tick
// plan) take an OrvoState& and are tested without a window. The jobs do not
// see it: the window writes the job fields from the jobs' signals.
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

  // Job fields: the hand-over between the running job and the UI timer.
  QString stat;  // status text of the running job; blank: idle
  bool threadhasended = false;
  int owflag = 0;       // 1: the extraction job waits for an answer
  int owresp = 0;       // 0 none, 1 Skip, 2 Overwrite, 3 Overwrite all
  int progress = -1;    // 0..1000 of the running job; -1: unknown
  int dragblock = 0;    // 1 while rows are dragged out of the list
  int zippit = 0;       // 1 while an LHA to ZIP conversion runs
  QString zipfolder;    // the ZIP chosen for ZIP to LHA
  QStringList fdelete;  // files the next clean-up removes
  int rrow = 0;         // list row under the pointer at the last press

  QStringList recents;  // up to five archive paths, newest first
};
