// Adding files and folders to an archive: the items go in one run of the
// tool per parent folder (the tool changes into that folder and stores each
// item under its bare name), in the order given, with their names passed in
// names files. With fullPath there is one run from the root folder instead,
// and each item is stored under its whole path below it, without the leading
// "/". Items that do not exist are left out, and so is the archive itself:
// an archive cannot hold itself.
#pragma once

#include "listing/addoptions.h"
#include "tooljob.h"

#include <QString>
#include <QStringList>
#include <memory>

struct AddRequest {
  QString lha;        // the tool, as one shell word
  QString archive;    // absolute path; made when it does not exist
  QStringList items;  // files and folders, absolute or relative to the working folder
  CompressionMethod method = CompressionMethod::lh7;
  HeaderLevel level = HeaderLevel::level2;
  NameEncoding names = NameEncoding::utf8;  // how entry names are written
  bool fullPath = false;                    // store whole paths below the root
  QString privateFolder;                    // where the names files are written
};

// The job for `request`, its expected entries already set; nullptr with the
// reason in *error when a names file cannot be written.
std::unique_ptr<CommandsJob> makeAddJob(ShellRunner &shell, const AddRequest &request, QString *error);
