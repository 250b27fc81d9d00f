#include "listing/commands.h"

namespace commands {
namespace {

// The option that makes the tool speak in records comes first.
ToolCommand tool(const QString &lha, QStringList arguments, QString folder = {}) {
  arguments.prepend(QStringLiteral("--json"));
  return ToolCommand{lha, std::move(arguments), std::move(folder)};
}

QString methodDigit(CompressionMethod method) {
  return QLatin1String(method == CompressionMethod::lh5 ? "5" : method == CompressionMethod::lh6 ? "6" : "7");
}

QString levelDigit(HeaderLevel level) {
  return QLatin1String(level == HeaderLevel::level0 ? "0" : level == HeaderLevel::level1 ? "1" : "2");
}

QString namesFrom(const QString &namesFile) { return QStringLiteral("--names-from=") + namesFile; }

QString into(const QString &dest) { return QStringLiteral("-w=") + dest; }

QString extractVerb(bool force) { return force ? QStringLiteral("-xf") : QStringLiteral("-x"); }

}  // namespace

ToolCommand list(const QString &lha, const QString &archive) { return tool(lha, {QStringLiteral("-vv"), archive}); }

ToolCommand extractHere(const QString &lha, const QString &dest, const QString &archive, const QString &namesFile,
                        bool force) {
  return tool(lha, {extractVerb(force), QStringLiteral("-i"), into(dest), namesFrom(namesFile), archive});
}

ToolCommand extractNamesFrom(const QString &lha, const QString &dest, const QString &archive, const QString &namesFile,
                             bool force) {
  return tool(lha, {extractVerb(force), into(dest), namesFrom(namesFile), archive});
}

ToolCommand removeNamesFrom(const QString &lha, const QString &archive, const QString &namesFile) {
  return tool(lha, {QStringLiteral("-d"), namesFrom(namesFile), archive});
}

ToolCommand addNamesFrom(const QString &lha, CompressionMethod method, HeaderLevel level, NameEncoding names,
                         const QString &archive, const QString &folder, const QString &namesFile) {
  // UTF-8 names are lha64's default and need no option.
  QStringList args{QStringLiteral("-a"), QStringLiteral("-o") + methodDigit(method),
                   QStringLiteral("-") + levelDigit(level)};
  if (names == NameEncoding::shiftJis) args << QStringLiteral("--names=sjis");
  args << namesFrom(namesFile) << archive;
  return tool(lha, std::move(args), folder);
}

ToolCommand test(const QString &lha, const QString &archive) { return tool(lha, {QStringLiteral("-t"), archive}); }

ToolCommand recovering(ToolCommand command) {
  // After --json, which tool() puts first.
  command.arguments.insert(command.arguments.isEmpty() ? 0 : 1, QStringLiteral("--recover"));
  return command;
}

ToolCommand copyRepaired(const QString &lha, const QString &archive, const QString &newArchive) {
  return tool(lha, {QStringLiteral("--recover"), QStringLiteral("--copy-to=") + newArchive, archive});
}

}  // namespace commands
