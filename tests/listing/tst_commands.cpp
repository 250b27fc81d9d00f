// The runs of the tool: their exact shapes, and for hostile paths the proof
// that matters: run by the real tool runner, every path reaches the program
// as the same bytes, and nothing else runs. Entry names never appear in a
// command: they go in names files.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "listing/commands.h"
#include "platform/qttoolrunner.h"

// Registering the type lets ToolCommand serve as a data column for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(ToolCommand)

namespace {

// Runs `command` (in `folder` unless it names its own) through the real tool
// runner, with a script standing in for lha64 that prints each argument it
// gets on a line of its own and then its working folder.
QString runIn(const QString &folder, ToolCommand command) {
  // A command that already names a folder, such as an add, keeps it; the script's final pwd line
  // shows which folder the run actually started in.
  if (command.folder.isEmpty()) command.folder = folder;
  // Only the printed output is compared; the exit status of the run is not checked here.
  return QtToolRunner().runSync(command).output;
}

// Names that a shell would treat as quoting, variable or command expansion, command separators,
// globs, an option, or odd whitespace; several try to create a file named PWNED, and the backslash
// sequences are literal backslashes in the names.
const char *const kHostile[] = {
    "plain.txt",
    "with blank.txt",
    "  lead and trail  ",
    "double\"quote",
    "single'quote",
    "dollar$HOME",
    "dollar${PATH}x",
    "back`id`quote",
    "$(touch PWNED)",
    "`touch PWNED`",
    "back\\slash\\",
    "semi;touch PWNED",
    "amp&&touch PWNED",
    "pipe|cat",
    "star*glob?[a]",
    "-starts-with-dash",
    "tab\there",
    " leading blank",
    "trailing blank ",
    "new\\nline",
    "c\\x01x",
    " a",
    "日本語のファイル.txt",
    "'\"$`\\!#~%^&*()",
};

}  // namespace

class TestCommands : public QObject {
  Q_OBJECT
private:
  // The fake tool lives here for the whole test case and is removed together with the object.
  QTemporaryDir dir_;
  QString tool_;  // prints its arguments, one per line, between < and >

private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // Both the tool's folder and its file name contain a blank, so the runner has to pass the
    // program path as a single unit.
    tool_ = dir_.filePath(QStringLiteral("tool dir/fake lha"));
    QVERIFY(QDir().mkpath(QFileInfo(tool_).path()));
    QFile f(tool_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The angle brackets around each argument make leading and trailing blanks and empty arguments
    // visible; pwd then prints the working folder last.
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '<%s>\\n' \"$a\"; done\npwd\n");
    f.close();
    // Without the owner execute bit the runner could not start the script; the shebang line picks
    // /bin/sh.
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }

  void shapesOfOrdinaryCommands_data() {
    QTest::addColumn<ToolCommand>("built");
    QTest::addColumn<QString>("expected");
    // Nothing runs in this table; only the command text is compared, so these paths do not have to
    // exist.
    const QString lha = QStringLiteral("/opt/Orvo/lha64");
    QTest::newRow("list") << commands::list(lha, QStringLiteral("/Users/u/a.lha"))
                          << QStringLiteral("/opt/Orvo/lha64 --json -vv /Users/u/a.lha");
    QTest::newRow("test") << commands::test(lha, QStringLiteral("/Users/u/a.lha"))
                          << QStringLiteral("/opt/Orvo/lha64 --json -t /Users/u/a.lha");
    // The window's typed choices become the tool's options.
    const CompressionMethod methods[] = {CompressionMethod::lh5, CompressionMethod::lh6, CompressionMethod::lh7};
    const HeaderLevel levels[] = {HeaderLevel::level0, HeaderLevel::level1, HeaderLevel::level2};
    // Nine method and level pairs, each in both encodings, make eighteen rows; -o5 to -o7 and -0
    // to -2 follow the order of the arrays.
    for (int m = 0; m < 3; ++m) {
      for (int l = 0; l < 3; ++l) {
        QTest::addRow("add typed lh%d level %d", 5 + m, l)
            << commands::addNamesFrom(lha, methods[m], levels[l], NameEncoding::utf8, QStringLiteral("/a/x.lzh"),
                                      QStringLiteral("/d"), QStringLiteral("/t/n"))
            << QStringLiteral("cd /d; /opt/Orvo/lha64 --json -a -o%1 -%2 --names-from=/t/n /a/x.lzh").arg(5 + m).arg(l);
        // Shift_JIS adds --names=sjis just before --names-from, while UTF-8 adds no option; the
        // add's text starts with a cd into the items' folder.
        QTest::addRow("add typed lh%d level %d Shift_JIS", 5 + m, l)
            << commands::addNamesFrom(lha, methods[m], levels[l], NameEncoding::shiftJis, QStringLiteral("/a/x.lzh"),
                                      QStringLiteral("/d"), QStringLiteral("/t/n"))
            << QStringLiteral("cd /d; /opt/Orvo/lha64 --json -a -o%1 -%2 --names=sjis --names-from=/t/n /a/x.lzh")
                   .arg(5 + m)
                   .arg(l);
      }
    }
    QTest::newRow("extract by names file")
        << commands::extractNamesFrom(lha, QStringLiteral("/home/u/out"), QStringLiteral("/a/b.lzh"),
                                      QStringLiteral("/t/n"), false)
        << QStringLiteral("/opt/Orvo/lha64 --json -x -w=/home/u/out --names-from=/t/n /a/b.lzh");
    // Forcing changes -x into -xf and leaves the rest unchanged.
    QTest::newRow("extract by names file, forced")
        << commands::extractNamesFrom(lha, QStringLiteral("/o"), QStringLiteral("/a.lzh"), QStringLiteral("/t/n"), true)
        << QStringLiteral("/opt/Orvo/lha64 --json -xf -w=/o --names-from=/t/n /a.lzh");
    // Extracting here adds -i right after the extract option.
    QTest::newRow("extract here") << commands::extractHere(lha, QStringLiteral("/d"), QStringLiteral("/a.lzh"),
                                                           QStringLiteral("/t/n"))
                                  << QStringLiteral("/opt/Orvo/lha64 --json -x -i -w=/d --names-from=/t/n /a.lzh");
    QTest::newRow("extract here forced") << commands::extractHere(lha, QStringLiteral("/d"), QStringLiteral("/a.lzh"),
                                                                  QStringLiteral("/t/n"), true)
                                         << QStringLiteral(
                                                "/opt/Orvo/lha64 --json -xf -i -w=/d --names-from=/t/n /a.lzh");
    QTest::newRow("delete by names file")
        << commands::removeNamesFrom(lha, QStringLiteral("/a.lzh"), QStringLiteral("/t/n"))
        << QStringLiteral("/opt/Orvo/lha64 --json -d --names-from=/t/n /a.lzh");
    // Paths are arguments of their own: nothing is quoted.
    QTest::newRow("tool and paths with blanks and quotes")
        << commands::list(QStringLiteral("/my apps/lha64"), QStringLiteral("/it's here.lzh"))
        << QStringLiteral("/my apps/lha64 --json -vv /it's here.lzh");
  }
  void shapesOfOrdinaryCommands() {
    QFETCH(ToolCommand, built);
    QFETCH(QString, expected);
    QCOMPARE(built.text(), expected);
  }

  // Every builder, every hostile name in every slot: the fake tool must print
  // exactly the expected arguments, and no file PWNED may appear.
  void hostileNamesReachTheToolUnchanged_data() {
    QTest::addColumn<QString>("name");
    // Each row is named by its hostile string, and the string is passed on as UTF-8.
    for (const char *n : kHostile) QTest::newRow(n) << QString::fromUtf8(n);
  }
  void hostileNamesReachTheToolUnchanged() {
    QFETCH(QString, name);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // A name made only of blanks falls back to "x"; this folder is only passed on as the -w=
    // argument and is never created.
    const QString folder = work.filePath(name.trimmed().isEmpty() ? QStringLiteral("x") : name);
    // This is the only folder the test creates, because the add runs in it and its pwd line has to
    // name it.
    const QString sub = work.filePath(QStringLiteral("sub ") + name);  // item's folder
    QVERIFY(QDir().mkpath(sub));
    // The archive and the names file are never created, because the fake tool only prints what it
    // receives.
    const QString archive = work.filePath(name + QStringLiteral(".lzh"));
    const QString &lha = tool_;
    auto out = [&](const ToolCommand &cmd) { return runIn(work.path(), cmd); };
    // Builds the exact output the script prints for a list of arguments, so each expected value
    // can be written as plain arguments.
    auto args = [](const QStringList &l) {
      QString s;
      for (const QString &a : l) s += u'<' + a + QStringLiteral(">\n");
      return s;
    };

    const QString names = work.filePath(QStringLiteral("names ") + name);
    const QString from = QStringLiteral("--names-from=") + names;
    const QString json = QStringLiteral("--json");
    // Every expected output ends in work.path() from pwd, and it matches only if each path reaches
    // the tool as one argument, byte for byte.
    QCOMPARE(out(commands::list(lha, archive)), args({json, QStringLiteral("-vv"), archive}) + work.path() + u'\n');
    QCOMPARE(out(commands::test(lha, archive)), args({json, QStringLiteral("-t"), archive}) + work.path() + u'\n');
    QCOMPARE(out(commands::removeNamesFrom(lha, archive, names)),
             args({json, QStringLiteral("-d"), from, archive}) + work.path() + u'\n');
    QCOMPARE(out(commands::extractNamesFrom(lha, folder, archive, names, false)),
             args({json, QStringLiteral("-x"), QStringLiteral("-w=") + folder, from, archive}) + work.path() + u'\n');
    QCOMPARE(out(commands::extractNamesFrom(lha, folder, archive, names, true)),
             args({json, QStringLiteral("-xf"), QStringLiteral("-w=") + folder, from, archive}) + work.path() + u'\n');
    QCOMPARE(out(commands::extractHere(lha, folder, archive, names)),
             args({json, QStringLiteral("-x"), QStringLiteral("-i"), QStringLiteral("-w=") + folder, from, archive}) +
                 work.path() + u'\n');
    QCOMPARE(out(commands::extractHere(lha, folder, archive, names, true)),
             args({json, QStringLiteral("-xf"), QStringLiteral("-i"), QStringLiteral("-w=") + folder, from, archive}) +
                 work.path() + u'\n');
    // The add runs in the items' folder.
    QCOMPARE(
        out(commands::addNamesFrom(lha, CompressionMethod::lh7, HeaderLevel::level2, NameEncoding::utf8, archive, sub,
                                   names)),
        args({json, QStringLiteral("-a"), QStringLiteral("-o7"), QStringLiteral("-2"), from, archive}) + sub + u'\n');
    // Both folders where runs started are checked, since a command substituted from a name would
    // create PWNED in the folder it ran in.
    QVERIFY2(!QFileInfo::exists(work.filePath(QStringLiteral("PWNED"))), "a name ran a command");
    QVERIFY2(!QFileInfo::exists(sub + QStringLiteral("/PWNED")), "a name ran a command");
  }
};

// Runs the slots with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
