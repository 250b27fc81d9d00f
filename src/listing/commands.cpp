#include "commands.h"

namespace commands {
namespace {

bool isSafe(QChar c) {
  const char16_t u = c.unicode();
  if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
  switch (u) {
    case '/':
    case '.':
    case '_':
    case '-':
    case '+':
    case ',':
    case ':':
    case '@':
    case '%':
    case '=': return true;
    default: return false;
  }
}

bool allSafe(const QString &s) {
  for (QChar c : s)
    if (!isSafe(c)) return false;
  return true;
}

// The folder holding `path` and its last component, without resolving links
// (the tool must see the item the user chose, not its target).
QString parentOf(const QString &path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  const qsizetype slash = p.lastIndexOf(u'/');
  if (slash < 0) return QStringLiteral(".");
  if (slash == 0) return QStringLiteral("/");
  return p.left(slash);
}

QString nameOf(const QString &path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p.mid(p.lastIndexOf(u'/') + 1);
}

}  // namespace

QString shellPath(const QString &path) {
  if (!path.isEmpty() && allSafe(path)) return path;
  QString out;
  out.reserve(path.size() + 2);
  out += u'\'';
  for (QChar c : path) {
    if (c == u'\'') out += QStringLiteral("'\\''");
    else out += c;
  }
  out += u'\'';
  return out;
}

QString fromShellPath(const QString &word) {
  if (word.isEmpty()) return {};
  if (word.front() != u'\'') return allSafe(word) ? word : QString();
  // A sequence of '...' runs joined by \' (the form shellPath writes).
  QString out;
  qsizetype i = 0;
  const qsizetype n = word.size();
  while (i < n) {
    if (word[i] == u'\'') {
      const qsizetype close = word.indexOf(u'\'', i + 1);
      if (close < 0) return {};
      out += QStringView(word).mid(i + 1, close - i - 1);
      i = close + 1;
    } else if (word[i] == u'\\' && i + 1 < n && word[i + 1] == u'\'') {
      out += u'\'';
      i += 2;
    } else {
      return {};
    }
  }
  return out;
}

QString quoteName(const QString &name) {
  QString out;
  out.reserve(name.size() + 2);
  out += u'"';
  for (QChar c : name) {
    if (c == u'\\' || c == u'"' || c == u'$' || c == u'`') out += u'\\';
    out += c;
  }
  out += u'"';
  return out;
}

QString list(const QString &lha, const QString &archive) { return lha + QStringLiteral(" -vv ") + shellPath(archive); }

QString remove(const QString &lha, const QString &archive, const QString &entry) {
  return lha + QStringLiteral(" -d ") + shellPath(archive) + u' ' + quoteName(entry);
}

namespace {

// " -a -oC -H": the add command and its options from the settings codes,
// each one shell word, so that a damaged settings file cannot add syntax.
QString addOptions(const QString &comp, const QString &headerlevel) {
  return QStringLiteral(" -a ") + shellPath(QStringLiteral("-o") + comp) + u' ' +
         shellPath(QStringLiteral("-") + headerlevel);
}

// The digits of -o5/-o6/-o7 and -0/-1/-2 for the window's typed choices.
QString methodDigit(CompressionMethod method) {
  return QLatin1String(method == CompressionMethod::lh5 ? "5" : method == CompressionMethod::lh6 ? "6" : "7");
}

QString levelDigit(HeaderLevel level) {
  return QLatin1String(level == HeaderLevel::level0 ? "0" : level == HeaderLevel::level1 ? "1" : "2");
}

// The add options of the window's typed choices. UTF-8 names are lha64's
// default and need no option.
QString addOptions(CompressionMethod method, HeaderLevel level, NameEncoding names) {
  return addOptions(methodDigit(method), levelDigit(level)) +
         (names == NameEncoding::shiftJis ? QStringLiteral(" --names=sjis") : QString());
}

// cd D; lha OPTIONS A "F" for the item at the absolute path `item`.
QString addItem(const QString &lha, const QString &options, const QString &archive, const QString &item) {
  return QStringLiteral("cd ") + shellPath(parentOf(item)) + QStringLiteral("; ") + lha + options + u' ' +
         shellPath(archive) + u' ' + quoteName(nameOf(item));
}

}  // namespace

QString add(const QString &lha, const QString &comp, const QString &headerlevel, const QString &archive,
            const QString &item) {
  return addItem(lha, addOptions(comp, headerlevel), archive, item);
}

QString add(const QString &lha, CompressionMethod method, HeaderLevel level, NameEncoding names, const QString &archive,
            const QString &item) {
  return addItem(lha, addOptions(method, level, names), archive, item);
}

QString addAll(const QString &lha, const QString &folder, const QString &archive) {
  return QStringLiteral("cd ") + shellPath(folder) + QStringLiteral("; ") + lha + QStringLiteral(" -a -o7 -2 ") +
         shellPath(archive) + QStringLiteral(" *");
}

QString extract(const QString &lha, const QString &dest, const QString &archive, const QString &entry) {
  return lha + QStringLiteral(" -x -w=") + shellPath(dest) + u' ' + shellPath(archive) + u' ' + quoteName(entry);
}

QString forceOverwrite(const QString &lha, const QString &command) {
  const QString plain = lha + QStringLiteral(" -x -w=");
  if (!command.startsWith(plain)) return command;
  return lha + QStringLiteral(" -xf -w=") + command.mid(plain.size());
}

QString extractHere(const QString &lha, const QString &dest, const QString &archive, const QString &entry, bool force) {
  return lha + (force ? QStringLiteral(" -xf -i -w=") : QStringLiteral(" -x -i -w=")) + shellPath(dest) + u' ' +
         shellPath(archive) + u' ' + quoteName(entry);
}

namespace {

QString namesFrom(const QString &namesFile) { return QStringLiteral(" --names-from=") + shellPath(namesFile); }

}  // namespace

QString extractNamesFrom(const QString &lha, const QString &dest, const QString &archive, const QString &namesFile,
                         bool force) {
  return lha + (force ? QStringLiteral(" -xf -w=") : QStringLiteral(" -x -w=")) + shellPath(dest) +
         namesFrom(namesFile) + u' ' + shellPath(archive);
}

QString removeNamesFrom(const QString &lha, const QString &archive, const QString &namesFile) {
  return lha + QStringLiteral(" -d") + namesFrom(namesFile) + u' ' + shellPath(archive);
}

QString addNamesFrom(const QString &lha, const QString &comp, const QString &headerlevel, const QString &archive,
                     const QString &folder, const QString &namesFile) {
  return QStringLiteral("cd ") + shellPath(folder) + QStringLiteral("; ") + lha + addOptions(comp, headerlevel) +
         namesFrom(namesFile) + u' ' + shellPath(archive);
}

QString addNamesFrom(const QString &lha, CompressionMethod method, HeaderLevel level, NameEncoding names,
                     const QString &archive, const QString &folder, const QString &namesFile) {
  return QStringLiteral("cd ") + shellPath(folder) + QStringLiteral("; ") + lha + addOptions(method, level, names) +
         namesFrom(namesFile) + u' ' + shellPath(archive);
}

QString test(const QString &lha, const QString &archive) { return lha + QStringLiteral(" -t ") + shellPath(archive); }

}  // namespace commands
