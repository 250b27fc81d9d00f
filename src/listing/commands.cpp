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

namespace {

// The tool and the option that makes it speak in records.
QString tool(const QString &lha) { return lha + QStringLiteral(" --json"); }

QString methodDigit(CompressionMethod method) {
  return QLatin1String(method == CompressionMethod::lh5 ? "5" : method == CompressionMethod::lh6 ? "6" : "7");
}

QString levelDigit(HeaderLevel level) {
  return QLatin1String(level == HeaderLevel::level0 ? "0" : level == HeaderLevel::level1 ? "1" : "2");
}

// " -a -oM -L": the add command and its options for the window's typed
// choices. UTF-8 names are lha64's default and need no option.
QString addOptions(CompressionMethod method, HeaderLevel level, NameEncoding names) {
  return QStringLiteral(" -a -o") + methodDigit(method) + QStringLiteral(" -") + levelDigit(level) +
         (names == NameEncoding::shiftJis ? QStringLiteral(" --names=sjis") : QString());
}

QString namesFrom(const QString &namesFile) { return QStringLiteral(" --names-from=") + shellPath(namesFile); }

}  // namespace

QString list(const QString &lha, const QString &archive) {
  return tool(lha) + QStringLiteral(" -vv ") + shellPath(archive);
}

QString extractHere(const QString &lha, const QString &dest, const QString &archive, const QString &namesFile,
                    bool force) {
  return tool(lha) + (force ? QStringLiteral(" -xf -i -w=") : QStringLiteral(" -x -i -w=")) + shellPath(dest) +
         namesFrom(namesFile) + u' ' + shellPath(archive);
}

QString extractNamesFrom(const QString &lha, const QString &dest, const QString &archive, const QString &namesFile,
                         bool force) {
  return tool(lha) + (force ? QStringLiteral(" -xf -w=") : QStringLiteral(" -x -w=")) + shellPath(dest) +
         namesFrom(namesFile) + u' ' + shellPath(archive);
}

QString removeNamesFrom(const QString &lha, const QString &archive, const QString &namesFile) {
  return tool(lha) + QStringLiteral(" -d") + namesFrom(namesFile) + u' ' + shellPath(archive);
}

QString addNamesFrom(const QString &lha, CompressionMethod method, HeaderLevel level, NameEncoding names,
                     const QString &archive, const QString &folder, const QString &namesFile) {
  return QStringLiteral("cd ") + shellPath(folder) + QStringLiteral("; ") + tool(lha) +
         addOptions(method, level, names) + namesFrom(namesFile) + u' ' + shellPath(archive);
}

QString test(const QString &lha, const QString &archive) {
  return tool(lha) + QStringLiteral(" -t ") + shellPath(archive);
}

}  // namespace commands
