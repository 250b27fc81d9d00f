// Runs one batch mode of the command line (--extract-here, --extract-to,
// --extract, --compress, --add-to) to its end: asks what the mode asks
// through the dialogs, shows the progress window, reports a failure in words
// (a dialog, and the same text on standard error) and gives the exit status:
// 0 when everything was done, 1 when something failed, was stopped or the
// user cancelled a question.
#pragma once

#include "app/batchcommandline.h"
#include "listing/addoptions.h"
#include "platform/platform.h"

struct BatchSettings {
  QString lha;  // path of the tool beside orvo
  CompressionMethod method = CompressionMethod::lh7;
  HeaderLevel level = HeaderLevel::level2;
  NameEncoding names = NameEncoding::utf8;
  bool fullPath = false;  // "Save full path to files"
  QString pickFrom;       // where the file picker starts: the last add folder, else the desktop
};

int runBatchMode(const batch::Request &request, Platform &platform, const BatchSettings &settings);

// The archive --compress suggests for `files`: NAME.lzh in the folder of the
// first file, NAME being the item's own name for one folder, the name
// without its extension for one file, and the name of the folder that holds
// them for several; a taken name becomes "NAME (2).lzh" and so on.
QString suggestedArchive(const QStringList &files);
