// Seams between the window and the desktop: dialogs, special folders, the
// runner of the archive tool. The window is given a Platform; the application
// passes the Qt implementations, tests pass scripted fakes and temporary
// folders.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/toolcommand.h"

// One running program (stdout and stderr merged).
class ToolProcess : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  virtual bool isRunning() const = 0;
  virtual QByteArray readAll() = 0;  // output taken in so far, then emptied
  virtual void kill() = 0;           // stops the program and its children at once
  // Asks the program and its children to end (SIGTERM), so that the tool
  // can remove its temporary files; the caller follows with kill() if they
  // have not ended after a short grace.
  virtual void terminate() { kill(); }
signals:
  void output(const QByteArray &chunk);
  void finished(int exitCode);
};

struct ToolResult {
  QString output;  // standard output (with standard error when merged)
  QString errors;  // standard error, when it was read apart
  int exitCode = 0;
};

class ToolRunner {
public:
  virtual ~ToolRunner() = default;
  // Waits for the end and returns the whole output.
  virtual ToolResult runSync(const ToolCommand &command) = 0;
  // The same with standard output and standard error read apart: a listing
  // is parsed from standard output alone, while the tool says what went
  // wrong on standard error.
  virtual ToolResult runSyncApart(const ToolCommand &command) = 0;
  // Starts the program and returns at once; the caller owns the result.
  virtual ToolProcess *start(const ToolCommand &command, QObject *parent) = 0;
};

class SpecialFolders {
public:
  virtual ~SpecialFolders() = default;
  virtual QString resources() const = 0;    // folder of the orvo executable
  virtual QString preferences() const = 0;  // XDG config folder
  virtual QString desktop() const = 0;      // XDG desktop, home when none
  virtual QString temporary() const = 0;    // Orvo's private 0700 temp folder
};

// Answers of the overwrite question, as the extraction job stores them.
// SkipAll keeps this file and every later one; Cancel stops the extraction
// (what came out before the question stays).
enum class OverwriteAnswer { Skip = 1, Overwrite = 2, OverwriteAll = 3, SkipAll = 4, Cancel = 5 };

// Answers of the question about entries an add would replace: Replace them,
// add only the names the archive does not hold yet, or add nothing.
enum class ExistingEntriesAnswer { Replace, SkipExisting, Cancel };

// Answers of the question about a file that a conversion would write over.
enum class ExistingFileAnswer { Replace, KeepBoth, Cancel };

class Dialogs {
public:
  virtual ~Dialogs() = default;
  // Each returns an empty result when the user cancels.
  virtual QString openArchive(const QString &startFolder) = 0;
  virtual QStringList openFiles(const QString &startFolder) = 0;
  // A folder to add to the archive as a whole.
  virtual QString openFolder(const QString &startFolder) = 0;
  virtual QString openZip(const QString &startFolder) = 0;
  virtual QString saveArchive(const QString &startFolder, const QString &suggestedName) = 0;
  virtual QString chooseFolder(const QString &startFolder) = 0;
  // "Delete N entries from the archive?", and when `unselected` of them
  // were not selected, why they go too (they are below a selected folder).
  // "Cancel" is the default button.
  virtual bool confirmDelete(qint64 entries, qint64 unselected) = 0;
  // "NAME already exists. Replace it?" about `name`, the entry whose file
  // exists: "Replace", "Skip", "Cancel", and with `more` (other files may be
  // asked about after this one) "Replace All" and "Skip All" as well.
  virtual OverwriteAnswer askOverwrite(const QString &name, bool more) = 0;
  // "N entries already exist in the archive." with the first few of `names`:
  // "Replace", "Skip Existing" (the default) or "Cancel".
  virtual ExistingEntriesAnswer askExistingEntries(const QStringList &names) = 0;
  // "NAME already exists." (NAME a file name): "Replace", "Keep Both" (the
  // default: the new file gets a free numbered name) or "Cancel"; without
  // `canReplace` (NAME is a folder, which a file cannot replace) no "Replace".
  virtual ExistingFileAnswer askReplace(const QString &fileName, bool canReplace) = 0;
  // "A job is running. Stop it and quit?": true to stop the job and quit.
  virtual bool confirmStopAndQuit() = 0;
  // Says that something failed: a heading, and the tool's own words below it.
  virtual void reportFailure(const QString &heading, const QString &details) = 0;
  // The same report about a damaged archive, with a "Recover Entries" button
  // beside "Close": true when it was chosen.
  virtual bool reportDamage(const QString &heading, const QString &details) = 0;
  virtual void showAbout() = 0;
};

struct Platform {
  Dialogs &dialogs;
  SpecialFolders &folders;
  ToolRunner &tools;
};
