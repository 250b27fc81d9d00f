// The command line of orvo: files to open in the window, or one of the batch
// modes that the file manager's menus call, which work without the window.
#pragma once

#include <QString>
#include <QStringList>

namespace batch {

enum class Mode {
  Window,       // orvo [FILE...]: open the files in the window
  ExtractHere,  // --extract-here ARCHIVE...
  ExtractTo,    // --extract-to DIR ARCHIVE...
  Extract,      // --extract ARCHIVE...: asks for the folder first
  Compress,     // --compress [FILE...]: asks for the archive's name and folder
  AddTo,        // --add-to ARCHIVE FILE...
  Help,
  Version,
};

// What --add-to does with a file whose name the archive already holds.
enum class OnExisting {
  Report,   // neither option: leaves the entry, names it in the failure report
  Replace,  // --replace
  Skip,     // --skip-existing: leaves the entry, silently
};

struct Request {
  Mode mode = Mode::Window;
  QString target;                            // DIR of --extract-to, ARCHIVE of --add-to (absolute)
  QStringList files;                         // archives or files, absolute, in the order given
  QString error;                             // a usage error, for standard error; the mode is then Help
  OnExisting existing = OnExisting::Report;  // --add-to only
};

// Reads the arguments (the program's name first). Relative paths are made
// absolute against `workingFolder`.
Request parse(const QStringList &arguments, const QString &workingFolder);

// What `orvo --help` prints.
QString helpText();

}  // namespace batch
