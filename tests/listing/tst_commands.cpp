// Command texts: the exact shapes for ordinary names, and for hostile names
// the proof that matters: run through a real /bin/sh, every path and name
// reaches the program as the same bytes, and nothing else runs.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "commands.h"

namespace {

// Runs `text` with /bin/sh -c, with `argsTool` standing in for lha64: a
// script that prints each argument it gets on a line of its own, NUL-safe
// enough for these names (no newlines in them).
QString runShell(const QString &text) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), text});
  if (!p.waitForFinished(10000)) return QStringLiteral("<timeout>");
  return QString::fromUtf8(p.readAll());
}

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
  QTemporaryDir dir_;
  QString tool_;  // prints its arguments, one per line, between < and >

private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    tool_ = dir_.filePath(QStringLiteral("tool dir/fake lha"));
    QVERIFY(QDir().mkpath(QFileInfo(tool_).path()));
    QFile f(tool_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '<%s>\\n' \"$a\"; done\npwd\n");
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }

  void shapesOfOrdinaryCommands_data() {
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    const QString lha = QStringLiteral("/opt/Orvo/lha64");
    QTest::newRow("list") << commands::list(lha, QStringLiteral("/Users/u/a.lha"))
                          << QStringLiteral("/opt/Orvo/lha64 -vv /Users/u/a.lha");
    QTest::newRow("delete keeps the blanks of the entry")
        << commands::remove(lha, QStringLiteral("/Users/u/a.lha"), QStringLiteral("  docs/read me.txt "))
        << QStringLiteral("/opt/Orvo/lha64 -d /Users/u/a.lha \"  docs/read me.txt \"");
    QTest::newRow("delete passes an escaped name as listed")
        << commands::remove(lha, QStringLiteral("/a.lha"), QStringLiteral("new\\nline"))
        << QStringLiteral("/opt/Orvo/lha64 -d /a.lha \"new\\\\nline\"");
    QTest::newRow("add report.txt lh6 level 1")
        << commands::add(lha, QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("/Users/u/a.lha"),
                         QStringLiteral("/Users/u/Docs/report.txt"))
        << QStringLiteral("cd /Users/u/Docs; /opt/Orvo/lha64 -a -o6 -1 /Users/u/a.lha \"report.txt\"");
    QTest::newRow("add a folder names the folder in its parent")
        << commands::add(lha, QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("/a/x.lzh"),
                         QStringLiteral("/home/u/Pictures/"))
        << QStringLiteral("cd /home/u; /opt/Orvo/lha64 -a -o5 -2 /a/x.lzh \"Pictures\"");
    // The window's typed choices become the tool's options.
    const CompressionMethod methods[] = {CompressionMethod::lh5, CompressionMethod::lh6, CompressionMethod::lh7};
    const HeaderLevel levels[] = {HeaderLevel::level0, HeaderLevel::level1, HeaderLevel::level2};
    for (int m = 0; m < 3; ++m) {
      for (int l = 0; l < 3; ++l) {
        QTest::addRow("add typed lh%d level %d", 5 + m, l)
            << commands::add(lha, methods[m], levels[l], NameEncoding::utf8, QStringLiteral("/a/x.lzh"),
                             QStringLiteral("/d/f"))
            << QStringLiteral("cd /d; /opt/Orvo/lha64 -a -o%1 -%2 /a/x.lzh \"f\"").arg(5 + m).arg(l);
        QTest::addRow("add typed lh%d level %d Shift_JIS", 5 + m, l)
            << commands::add(lha, methods[m], levels[l], NameEncoding::shiftJis, QStringLiteral("/a/x.lzh"),
                             QStringLiteral("/d/f"))
            << QStringLiteral("cd /d; /opt/Orvo/lha64 -a -o%1 -%2 --names=sjis /a/x.lzh \"f\"").arg(5 + m).arg(l);
      }
    }
    QTest::newRow("add by names file, UTF-8")
        << commands::addNamesFrom(lha, CompressionMethod::lh6, HeaderLevel::level1, NameEncoding::utf8,
                                  QStringLiteral("/a/x.lzh"), QStringLiteral("/d"), QStringLiteral("/t/n"))
        << QStringLiteral("cd /d; /opt/Orvo/lha64 -a -o6 -1 --names-from=/t/n /a/x.lzh");
    QTest::newRow("add by names file, Shift_JIS")
        << commands::addNamesFrom(lha, CompressionMethod::lh7, HeaderLevel::level2, NameEncoding::shiftJis,
                                  QStringLiteral("/a/x.lzh"), QStringLiteral("/d"), QStringLiteral("/t/n"))
        << QStringLiteral("cd /d; /opt/Orvo/lha64 -a -o7 -2 --names=sjis --names-from=/t/n /a/x.lzh");
    QTest::newRow("add all") << commands::addAll(lha, QStringLiteral("/tmp/o/Photos"), QStringLiteral("/F/Photos.lha"))
                             << QStringLiteral("cd /tmp/o/Photos; /opt/Orvo/lha64 -a -o7 -2 /F/Photos.lha *");
    QTest::newRow("extract") << commands::extract(lha, QStringLiteral("/home/u/out"), QStringLiteral("/a/b.lzh"),
                                                  QStringLiteral(" x/y.txt "))
                             << QStringLiteral("/opt/Orvo/lha64 -x -w=/home/u/out /a/b.lzh \" x/y.txt \"");
    QTest::newRow("extract forced") << commands::forceOverwrite(
                                           lha, commands::extract(lha, QStringLiteral("/o"), QStringLiteral("/a.lzh"),
                                                                  QStringLiteral("e")))
                                    << QStringLiteral("/opt/Orvo/lha64 -xf -w=/o /a.lzh \"e\"");
    QTest::newRow("extract here") << commands::extractHere(lha, QStringLiteral("/d"), QStringLiteral("/a.lzh"),
                                                           QStringLiteral("dir/e.txt"))
                                  << QStringLiteral("/opt/Orvo/lha64 -x -i -w=/d /a.lzh \"dir/e.txt\"");
    QTest::newRow("extract here forced") << commands::extractHere(lha, QStringLiteral("/d"), QStringLiteral("/a.lzh"),
                                                                  QStringLiteral("dir/e.txt"), true)
                                         << QStringLiteral("/opt/Orvo/lha64 -xf -i -w=/d /a.lzh \"dir/e.txt\"");
    QTest::newRow("quoted tool and paths")
        << commands::list(commands::shellPath(QStringLiteral("/my apps/lha64")), QStringLiteral("/it's here.lzh"))
        << QStringLiteral("'/my apps/lha64' -vv '/it'\\''s here.lzh'");
  }
  void shapesOfOrdinaryCommands() {
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
  }

  void forceOverwriteTouchesOnlyTheOption() {
    // A tool path that itself reads " -x -w=" inside its quotes.
    const QString lha = commands::shellPath(QStringLiteral("/odd -x -w=/lha64"));
    const QString cmd =
        commands::extract(lha, QStringLiteral("/d -x -w=e"), QStringLiteral("/a.lzh"), QStringLiteral("n -x -w= m"));
    const QString forced = commands::forceOverwrite(lha, cmd);
    QCOMPARE(forced, lha + QStringLiteral(" -xf -w='/d -x -w=e' /a.lzh \"n -x -w= m\""));
    QCOMPARE(commands::forceOverwrite(lha, QStringLiteral("something else")), QStringLiteral("something else"));
  }

  void shellPathRoundTrip_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("word");
    QTest::newRow("safe stays") << QStringLiteral("/home/u/a-b_c.d+e,f:g@h%i=j")
                                << QStringLiteral("/home/u/a-b_c.d+e,f:g@h%i=j");
    QTest::newRow("blank") << QStringLiteral("/a b") << QStringLiteral("'/a b'");
    QTest::newRow("quote") << QStringLiteral("/it's") << QStringLiteral("'/it'\\''s'");
    QTest::newRow("two quotes") << QStringLiteral("/''") << QStringLiteral("'/'\\'''\\'''");
    QTest::newRow("dollar") << QStringLiteral("/$x") << QStringLiteral("'/$x'");
    QTest::newRow("non-ascii") << QStringLiteral("/日本") << QStringLiteral("'/日本'");
    QTest::newRow("empty") << QString() << QStringLiteral("''");
  }
  void shellPathRoundTrip() {
    QFETCH(QString, path);
    QFETCH(QString, word);
    QCOMPARE(commands::shellPath(path), word);
    if (!path.isEmpty()) QCOMPARE(commands::fromShellPath(word), path);
  }

  void fromShellPathRefusesWhatShellPathNeverWrites_data() {
    QTest::addColumn<QString>("word");
    QTest::newRow("unclosed") << QStringLiteral("'/a b");
    QTest::newRow("bare blank") << QStringLiteral("/a b");
    QTest::newRow("command substitution") << QStringLiteral("/a$(id)");
    QTest::newRow("text after quote") << QStringLiteral("'/a'b c");
    QTest::newRow("double quotes") << QStringLiteral("\"/a b\"");
  }
  void fromShellPathRefusesWhatShellPathNeverWrites() {
    QFETCH(QString, word);
    QCOMPARE(commands::fromShellPath(word), QString());
  }

  // Every builder, every hostile name in every slot: the fake tool must print
  // exactly the expected arguments, and no file PWNED may appear.
  void hostileNamesReachTheToolUnchanged_data() {
    QTest::addColumn<QString>("name");
    for (const char *n : kHostile) QTest::newRow(n) << QString::fromUtf8(n);
  }
  void hostileNamesReachTheToolUnchanged() {
    QFETCH(QString, name);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString folder = work.filePath(name.trimmed().isEmpty() ? QStringLiteral("x") : name);
    const QString sub = work.filePath(QStringLiteral("sub ") + name);  // item's folder
    QVERIFY(QDir().mkpath(sub));
    const QString archive = work.filePath(name + QStringLiteral(".lzh"));
    const QString lha = commands::shellPath(tool_);
    auto out = [&](const QString &cmd) {
      return runShell(QStringLiteral("cd ") + commands::shellPath(work.path()) + QStringLiteral("; ") + cmd);
    };
    auto args = [](const QStringList &l) {
      QString s;
      for (const QString &a : l) s += u'<' + a + QStringLiteral(">\n");
      return s;
    };

    QCOMPARE(out(commands::list(lha, archive)), args({QStringLiteral("-vv"), archive}) + work.path() + u'\n');
    QCOMPARE(out(commands::remove(lha, archive, name)),
             args({QStringLiteral("-d"), archive, name}) + work.path() + u'\n');
    QCOMPARE(out(commands::extract(lha, folder, archive, name)),
             args({QStringLiteral("-x"), QStringLiteral("-w=") + folder, archive, name}) + work.path() + u'\n');
    QCOMPARE(out(commands::forceOverwrite(lha, commands::extract(lha, folder, archive, name))),
             args({QStringLiteral("-xf"), QStringLiteral("-w=") + folder, archive, name}) + work.path() + u'\n');
    QCOMPARE(out(commands::extractHere(lha, folder, archive, name)),
             args({QStringLiteral("-x"), QStringLiteral("-i"), QStringLiteral("-w=") + folder, archive, name}) +
                 work.path() + u'\n');
    QCOMPARE(out(commands::extractHere(lha, folder, archive, name, true)),
             args({QStringLiteral("-xf"), QStringLiteral("-i"), QStringLiteral("-w=") + folder, archive, name}) +
                 work.path() + u'\n');
    // The add command changes into the item's folder first.
    const QString item = sub + u'/' + name;
    QCOMPARE(out(commands::add(lha, QStringLiteral("7"), QStringLiteral("2"), archive, item)),
             args({QStringLiteral("-a"), QStringLiteral("-o7"), QStringLiteral("-2"), archive, name}) + sub + u'\n');
    QCOMPARE(out(commands::addAll(lha, sub, archive)).section(u'\n', 0, 3),
             args({QStringLiteral("-a"), QStringLiteral("-o7"), QStringLiteral("-2"), archive}).chopped(1));
    QVERIFY2(!QFileInfo::exists(work.filePath(QStringLiteral("PWNED"))), "a name ran a command");
    QVERIFY2(!QFileInfo::exists(sub + QStringLiteral("/PWNED")), "a name ran a command");
  }

  // Settings codes come from a file the user can edit: a hostile value must
  // end up inside the tool's option, never as shell syntax.
  void hostileSettingsCodesStayInsideTheOption() {
    QTemporaryDir work;
    const QString lha = commands::shellPath(tool_);
    const QString cmd = commands::add(lha, QStringLiteral("7; touch PWNED"), QStringLiteral("2 `touch PWNED`"),
                                      work.filePath(QStringLiteral("a.lzh")), work.filePath(QStringLiteral("f")));
    const QString printed = runShell(cmd);
    QVERIFY2(printed.startsWith(QStringLiteral("<-a>\n<-o7; touch PWNED>\n<-2 `touch PWNED`>\n")), qPrintable(printed));
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("PWNED"))));
  }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
