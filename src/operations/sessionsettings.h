// What a session remembers for its user: the choices for new archives, the
// list's layout, the folders last used and the archives opened last. The
// window reads them from the settings file when it opens, changes them as
// the user works, and writes them back when it closes.
#pragma once

#include <QString>
#include <QStringList>

#include "listing/addoptions.h"

struct SessionSettings {
  CompressionMethod comp = CompressionMethod::lh7;
  HeaderLevel headerlevel = HeaderLevel::level2;
  NameEncoding nameencoding = NameEncoding::utf8;  // how Add encodes entry names
  bool details = false;                            // detailed column layout
  bool fullpath = false;                           // Add stores whole paths below the root
  QString archivepath;                             // the folder of the last archive
  QString extractpath;                             // the last folder extracted to
  QString addpath;                                 // the folder the last added items came from
  QStringList recents;                             // up to five "name^path" texts, newest first
};
