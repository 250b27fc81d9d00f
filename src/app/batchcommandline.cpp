/*
 * Turns the program's arguments into a batch::Request. describe fills a QCommandLineParser with
 * the description and every option, and both parse and helpText build their parser from it, so the
 * help text and what parse accepts come from one list. parse handles help and version first, makes
 * every positional argument absolute, then finds the single mode option, its target, the --replace
 * or --skip-existing choice, and whether the mode has files to work on. Every usage error found
 * turns the mode into Help and puts the text in error.
 */
#include "app/batchcommandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace batch {
namespace {

// Option names without their dashes; the Choice table in parse holds references to these, and they
// last for the whole program.
const QString kExtractHere = QStringLiteral("extract-here");
const QString kExtractTo = QStringLiteral("extract-to");
const QString kExtract = QStringLiteral("extract");
const QString kCompress = QStringLiteral("compress");
const QString kAddTo = QStringLiteral("add-to");
const QString kReplace = QStringLiteral("replace");
const QString kSkipExisting = QStringLiteral("skip-existing");

void describe(QCommandLineParser &p) {
  p.setApplicationDescription(
      QCoreApplication::translate("Orvo",
                                  "Orvo opens, creates, fills and extracts LHA (LZH) archives.\n"
                                  "Without an option it opens the window and the archives named; a window\n"
                                  "that is already open takes them instead.\n"
                                  "\n"
                                  "The batch modes below work without the window: a small progress window\n"
                                  "with Stop shows how far they are, a failure is reported in words, and the\n"
                                  "exit status is 1 when anything failed or was stopped. Extraction never\n"
                                  "overwrites: an archive holding one top-level entry gives that entry, one\n"
                                  "holding more gives a folder named after the archive, and a name that is\n"
                                  "taken becomes \"NAME (2)\", \"NAME (3)\" and so on."));
  // A single-dash word such as -extract-here is then read as --extract-here, not as a run of
  // one-letter options.
  p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  p.addOption({kExtractHere, QCoreApplication::translate("Orvo", "Extract each ARCHIVE beside itself.")});
  p.addOption({kExtractTo, QCoreApplication::translate("Orvo", "Extract each ARCHIVE into the folder DIR."),
               QStringLiteral("DIR")});
  p.addOption({kExtract, QCoreApplication::translate("Orvo", "Ask for a folder, then extract each ARCHIVE into it.")});
  p.addOption(
      {kCompress, QCoreApplication::translate("Orvo",
                                              "Ask for the name and folder of a new archive (NAME.lzh beside "
                                              "the first FILE; a single folder gives its own name) and add "
                                              "the FILEs to it, with the method, header level and name "
                                              "encoding of the settings. Without FILEs, asks for them first.")});
  p.addOption({kAddTo,
               QCoreApplication::translate("Orvo",
                                           "Add the FILEs to ARCHIVE without asking (a missing "
                                           "ARCHIVE is created). An entry of the same name is "
                                           "left as it is and named in the report, and the exit "
                                           "status is 1, unless --replace or --skip-existing is given."),
               QStringLiteral("ARCHIVE")});
  p.addOption({kReplace, QCoreApplication::translate("Orvo", "With --add-to: replace the entries of the same names.")});
  p.addOption(
      {kSkipExisting, QCoreApplication::translate("Orvo",
                                                  "With --add-to: leave the entries of the same names as they are, "
                                                  "and add only the new names.")});
  p.addHelpOption();
  p.addVersionOption();
  p.addPositionalArgument(QStringLiteral("FILE"),
                          QCoreApplication::translate("Orvo", "Archives to open or extract, or files to add."),
                          QStringLiteral("[FILE...]"));
}

// A relative path is joined to workingFolder and cleaned: "../a/./b.lzh" against "/home/u" gives
// "/home/a/b.lzh"; an absolute path keeps its own folder.
QString absolute(const QString &workingFolder, const QString &path) {
  return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

}  // namespace

Request parse(const QStringList &arguments, const QString &workingFolder) {
  QCommandLineParser p;
  describe(p);
  Request r;
  // An unknown option or a missing DIR or ARCHIVE value ends here, with the parser's own error
  // text.
  if (!p.parse(arguments)) {
    r.mode = Mode::Help;
    r.error = p.errorText();
    return r;
  }
  if (p.isSet(QStringLiteral("help"))) {
    r.mode = Mode::Help;
    return r;
  }
  if (p.isSet(QStringLiteral("version"))) {
    r.mode = Mode::Version;
    return r;
  }
  // Done before the mode is known, so every mode gets its files made absolute the same way.
  for (const QString &f : p.positionalArguments()) r.files << absolute(workingFolder, f);

  // name refers to one of the option constants above rather than copying it.
  struct Choice {
    const QString &name;
    Mode mode;
  };
  const Choice choices[] = {{kExtractHere, Mode::ExtractHere},
                            {kExtractTo, Mode::ExtractTo},
                            {kExtract, Mode::Extract},
                            {kCompress, Mode::Compress},
                            {kAddTo, Mode::AddTo}};
  QStringList chosen;
  // Every mode option that is set is collected, not just the first, so the error names them all,
  // in table order: --add-to X --extract-here gives "Only one of --extract-here, --add-to can be
  // given."
  for (const Choice &c : choices) {
    if (p.isSet(c.name)) {
      chosen << QStringLiteral("--") + c.name;
      r.mode = c.mode;
    }
  }
  if (chosen.size() > 1) {
    r.mode = Mode::Help;
    r.error = QStringLiteral("Only one of %1 can be given.").arg(chosen.join(QStringLiteral(", ")));
    return r;
  }
  // The value is read only for the mode that was chosen, so an option given alongside another mode
  // never sets target.
  if (r.mode == Mode::ExtractTo) r.target = absolute(workingFolder, p.value(kExtractTo));
  if (r.mode == Mode::AddTo) r.target = absolute(workingFolder, p.value(kAddTo));
  const bool replace = p.isSet(kReplace), skip = p.isSet(kSkipExisting);
  // Both options together are an error, and so is either one without --add-to; with neither,
  // existing stays Report.
  if (replace || skip) {
    if (replace && skip) r.error = QStringLiteral("Only one of --replace, --skip-existing can be given.");
    else if (r.mode != Mode::AddTo)
      r.error = QStringLiteral("%1 goes with --add-to.")
                    .arg(replace ? QStringLiteral("--replace") : QStringLiteral("--skip-existing"));
    if (!r.error.isEmpty()) {
      r.mode = Mode::Help;
      return r;
    }
    r.existing = replace ? OnExisting::Replace : OnExisting::Skip;
  }

  // Compress is left out: without files it asks for them in a dialog.
  const bool needsFiles =
      r.mode == Mode::ExtractHere || r.mode == Mode::ExtractTo || r.mode == Mode::Extract || r.mode == Mode::AddTo;
  if (needsFiles && r.files.isEmpty()) {
    // chosen holds exactly one name here, since these modes are set only from the table and more
    // than one returned above; --extract-to with no archives gives "--extract-to needs at least
    // one ARCHIVE."
    r.error = QStringLiteral("%1 needs at least one %2.")
                  .arg(chosen.first(), r.mode == Mode::AddTo ? QStringLiteral("FILE") : QStringLiteral("ARCHIVE"));
    r.mode = Mode::Help;
  }
  return r;
}

// Built from describe, as parse is, so the help matches the options parse accepts.
QString helpText() {
  QCommandLineParser p;
  describe(p);
  return p.helpText();
}

}  // namespace batch
