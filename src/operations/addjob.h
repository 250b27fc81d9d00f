// Adding files and folders to an archive: the items go in one run of the
// tool per parent folder (the tool changes into that folder and stores each
// item under its bare name), in the order given, with their names passed in
// names files. With fullPath there is one run from the root folder instead,
// and each item is stored under its whole path below it, without the leading
// "/". Items that do not exist are left out, and so is the archive itself:
// an archive cannot hold itself.
#pragma once

#include "listing/addoptions.h"
#include "operations/tooljob.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

struct AddRequest {
  QString lha;        // path of the tool
  QString archive;    // absolute path; made when it does not exist
  QStringList items;  // files and folders, absolute or relative to the working folder
  CompressionMethod method = CompressionMethod::lh7;
  HeaderLevel level = HeaderLevel::level2;
  NameEncoding names = NameEncoding::utf8;  // how entry names are written
  bool fullPath = false;                    // store whole paths below the root
  QString privateFolder;                    // where the names files are written
  // Stored names (as existingEntries gives them) to leave out: a file of one
  // of these names is not added, and a folder holding one is added item by
  // item below it.
  QSet<QString> skip;
};

// The entries of an archive, by the name the tool matches them under (a
// folder's name without its trailing "/"): true for a folder entry.
using ArchiveEntries = QHash<QString, bool>;
// From names as the listing shows them (folders end with "/").
ArchiveEntries archiveEntries(const QStringList &listedNames);

// The names `request` would store that `archive` already holds, in the order
// they would be added: the entries the add would replace. A folder stored
// over a folder entry replaces nothing that matters and is left out.
QStringList existingEntries(const AddRequest &request, const ArchiveEntries &archive);

// The job for `request`, its expected entries already set; nullptr with the
// reason in *error when a names file cannot be written.
std::unique_ptr<CommandsJob> makeAddJob(ToolRunner &tools, const AddRequest &request, QString *error);
