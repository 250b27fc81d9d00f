// The parser on the real tool's output: an archive written by lha64 is listed
// by lha64 -vv and parsed; names, sizes, packed sizes, methods and CRCs must
// match what an independent reader (7-Zip) reports for the same archive.
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "lha64path.h"
#include "listing/listing.h"

namespace {

// Runs the program, with its errors merged into its output, and returns that output decoded as
// UTF-8. If the program does not finish within 60 seconds, it returns an empty string, and the
// checks after it then fail on missing data.
QString run(const QString &program, const QStringList &args, const QString &cwd = {}) {
  QProcess p;
  if (!cwd.isEmpty()) p.setWorkingDirectory(cwd);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAll());
}

// The four columns checked against 7-Zip, all kept as text. Two entries are equal only when all
// four strings match exactly.
struct Entry {
  QString size, packed, method, crc;
  bool operator==(const Entry &o) const {
    return size == o.size && packed == o.packed && method == o.method && crc == o.crc;
  }
};

// Reads the output of 7-Zip's `l -slt`. It keeps everything after the first dashed line, splits
// that into blocks at blank lines, and splits each line at " = " into a key and a value. Blocks
// with no Path are dropped. The CRC keeps only its last four characters in lower case, so
// "0000ABCD" becomes "abcd".
QMap<QString, Entry> fromOracle(const QString &slt) {
  QMap<QString, Entry> out;
  const QString body = slt.section(QStringLiteral("\n----------\n"), 1);
  for (const QString &block : body.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
    QMap<QString, QString> f;
    for (const QString &line : block.split(u'\n')) {
      const qsizetype eq = line.indexOf(QStringLiteral(" = "));
      // eq > 0 skips lines with no " = " and lines that start with it. The value starts after the
      // three-character separator.
      if (eq > 0) f.insert(line.left(eq), line.mid(eq + 3));
    }
    if (!f.contains(QStringLiteral("Path"))) continue;
    out.insert(f.value(QStringLiteral("Path")),
               {f.value(QStringLiteral("Size")), f.value(QStringLiteral("Packed Size")),
                f.value(QStringLiteral("Method")), f.value(QStringLiteral("CRC")).right(4).toLower()});
  }
  return out;
}

}  // namespace

class TestLiveListing : public QObject {
  Q_OBJECT
private slots:
  void parsedListingMatchesAnIndependentReader() {
    ORVO_REQUIRE_LHA64();
    const QString oracle = QStandardPaths::findExecutable(QStringLiteral("7zz"));
    // A missing 7zz fails the test instead of skipping it.
    if (oracle.isEmpty()) QFAIL("7zz (Debian's 7zip) is not installed: run scripts/install-deps.sh");
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    // The names have blanks at either end, a leading dash, quotes and a dollar sign, a nested
    // folder, Japanese text, and words shaped like the tool's totals line.
    const QStringList names{QStringLiteral("read me.txt"),
                            QStringLiteral("日本語のファイル.txt"),
                            QStringLiteral("-starts with dash"),
                            QStringLiteral("a  two  blanks"),
                            QStringLiteral("Total 1 files 2 3 4% 2020-01-01 00:00:00"),
                            QStringLiteral("it's \"quoted\" $x.txt"),
                            QStringLiteral("docs/deep/inner.c"),
                            QStringLiteral(" leading blank.txt"),
                            QStringLiteral("trailing blank.txt ")};
    int i = 0;
    for (const QString &n : names) {
      // Creates parent folders first, such as docs/deep for docs/deep/inner.c.
      QDir().mkpath(QFileInfo(src + u'/' + n).path());
      QFile f(src + u'/' + n);
      QVERIFY(f.open(QIODevice::WriteOnly));
      ++i;
      // The i-th file gets 200*i copies of one letter, then i*7919 as digits. For i=1 that is 200
      // 'b' bytes plus "7919", 204 bytes in all, so every file has a different size.
      f.write(QByteArray(200 * i, char('a' + i)) + QByteArray::number(i * 7919));
    }
    const QString archive = dir.filePath(QStringLiteral("live.lzh"));
    QStringList args{QStringLiteral("-a"), QStringLiteral("-o6"), QStringLiteral("-1"), archive};
    // Runs in src, so the archive stores the names as relative paths.
    run(orvo_test::lha64Path(), args + names, src);
    QVERIFY(QFileInfo::exists(archive));

    const QString text = run(orvo_test::lha64Path(), {QStringLiteral("--json"), QStringLiteral("-vv"), archive});
    // With details on, each row has ten cells.
    const listing::Listing l = listing::fromRun(records::readRun(text.toUtf8()), true);
    QVERIFY(l.complete);
    QMap<QString, Entry> parsed;
    for (const listing::Row &r : l.rows) {
      QString name = r.cells[listing::Name];
      // Removes the trailing '/' so a folder row's name is keyed the same way as the oracle's
      // Path.
      if (name.endsWith(u'/')) name.chop(1);
      parsed.insert(name, {r.cells[listing::Size], r.cells[listing::Packed], r.cells[listing::Method],
                           r.cells[listing::Crc].toLower()});
    }
    const QMap<QString, Entry> expected =
        fromOracle(run(oracle, {QStringLiteral("l"), QStringLiteral("-slt"), archive}));
    // Both sides must list exactly the same names, with none extra and none missing.
    QCOMPARE(parsed.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      // The keys already match, so operator[] finds an existing entry and never inserts an empty
      // one.
      const Entry &p = parsed[it.key()];
      QVERIFY2(p == it.value(), qPrintable(it.key() + QStringLiteral(": parsed ") + p.size + u' ' + p.packed + u' ' +
                                           p.method + u' ' + p.crc + QStringLiteral(", oracle ") + it->size + u' ' +
                                           it->packed + u' ' + it->method + u' ' + it->crc));
    }
    // Only the count of rows at the start of the status line is checked here.
    QVERIFY2(l.statusText.startsWith(QStringLiteral("%1 files    Size: ").arg(l.rows.size())),
             qPrintable(l.statusText));
  }
};

QTEST_GUILESS_MAIN(TestLiveListing)
#include "tst_livelisting.moc"
