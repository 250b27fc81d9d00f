// A command for the tool runner (platform.h): a plain value that needs only
// Qt Core, so that the code which builds commands need not know the runner.
#pragma once

#include <QString>
#include <QStringList>

// One run of a program: its path, its arguments (each handed over as it
// is, so no character in a name or path means anything but itself), and the
// folder it runs in (empty: the caller's).
struct ToolCommand {
  QString program;
  QStringList arguments;
  QString folder;

  // The command as a person would read it in a log or a test ("cd FOLDER;
  // PROGRAM ARG ..."), words joined by blanks without quoting. Never run.
  QString text() const {
    QString t = folder.isEmpty() ? QString() : QStringLiteral("cd ") + folder + QStringLiteral("; ");
    t += program;
    for (const QString &a : arguments) t += u' ' + a;
    return t;
  }
};
