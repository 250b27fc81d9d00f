// The recent-archive list without a window: entry format, splitting, moving
// to the top, the limit of five, names compared without regard to case.
#include <QTest>

#include "app/recentlist.h"

// Exercises the recentlist functions on a plain QStringList, with no window or settings, so each
// case builds its own list from empty.
class TestRecentList : public QObject {
  Q_OBJECT
private slots:
  void entryFormat() {
    // The caption is the file name, a caret separates it from the path, and the path is kept
    // exactly as given.
    QCOMPARE(recentlist::entryFor(QStringLiteral("/Users/someone/Archives/Data.lzh")),
             QStringLiteral("Data.lzh^/Users/someone/Archives/Data.lzh"));
    // Written plain; no character of the path is quoted.
    QCOMPARE(recentlist::entryFor(QStringLiteral("/a b/c's.lzh")), QStringLiteral("c's.lzh^/a b/c's.lzh"));
  }

  // Each row gives an entry string and the caption and path that split must return; an empty path
  // means the entry is not used.
  void split_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "Data.lzh^/x/Data.lzh"
                           << "Data.lzh"
                           << "/x/Data.lzh";
    QTest::newRow("plain path with blank and quote") << "c's.lzh^/a b/c's.lzh"
                                                     << "c's.lzh"
                                                     << "/a b/c's.lzh";
    // The older shell-quoted form is unquoted on reading: the '\'' sequence turns back into one
    // apostrophe, giving "/a b/c's.lzh".
    QTest::newRow("quoted path of an earlier version") << "c's.lzh^'/a b/c'\\''s.lzh'"
                                                       << "c's.lzh"
                                                       << "/a b/c's.lzh";
    QTest::newRow("surrounding blanks") << "  Data.lzh^/x/Data.lzh \n"
                                        << "Data.lzh"
                                        << "/x/Data.lzh";
    // The caption stops at the first caret, so it reads "a", yet the quoted path is still read
    // whole as "/x/a^b.lzh".
    QTest::newRow("caret in the name: caption ends at the first caret, the path still reads") << "a^b.lzh^'/x/a^b.lzh'"
                                                                                              << "a"
                                                                                              << "/x/a^b.lzh";
    QTest::newRow("blank path") << "Data.lzh^   "
                                << "Data.lzh"
                                << "";
    QTest::newRow("no caret") << "Data.lzh"
                              << ""
                              << "";
    // Only an absolute path is accepted: "Data.lzh" after the caret gives an empty path.
    QTest::newRow("relative path is not read") << "Data.lzh^Data.lzh"
                                               << "Data.lzh"
                                               << "";
    // Nothing is expanded: "$(id)" stays as literal characters in the path.
    QTest::newRow("shell syntax is only characters of the path") << "x^/a$(id)"
                                                                 << "x"
                                                                 << "/a$(id)";
    QTest::newRow("unclosed quote of an earlier version is not read") << "x^'/a b"
                                                                      << "x"
                                                                      << "";
  }
  void split() {
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(QString, path);
    const recentlist::Parts p = recentlist::split(entry);
    QCOMPARE(p.name, name);
    QCOMPARE(p.path, path);
  }

  // Six adds into a limit of five drop the oldest, 1.lzh; adding 4.lzh again moves it to the top
  // rather than listing it twice, so the count stays five.
  void addKeepsFiveNewestFirst() {
    QStringList r;
    for (const char *n : {"/a/1.lzh", "/a/2.lzh", "/a/3.lzh", "/a/4.lzh", "/a/5.lzh", "/a/6.lzh"})
      recentlist::add(r, QLatin1String(n));
    QCOMPARE(r,
             (QStringList{"6.lzh^/a/6.lzh", "5.lzh^/a/5.lzh", "4.lzh^/a/4.lzh", "3.lzh^/a/3.lzh", "2.lzh^/a/2.lzh"}));
    recentlist::add(r, QStringLiteral("/a/4.lzh"));
    QCOMPARE(r,
             (QStringList{"4.lzh^/a/4.lzh", "6.lzh^/a/6.lzh", "5.lzh^/a/5.lzh", "3.lzh^/a/3.lzh", "2.lzh^/a/2.lzh"}));
  }

  // Names match without regard to case, so DATA.LZH from another folder replaces Data.lzh instead
  // of appearing beside it.
  void sameNameInAnotherFolderReplacesIt() {
    QStringList r;
    recentlist::add(r, QStringLiteral("/A/Data.lzh"));
    recentlist::add(r, QStringLiteral("/B/DATA.LZH"));
    QCOMPARE(r, QStringList{"DATA.LZH^/B/DATA.LZH"});
  }

  // The third add finds the earlier a^b.lzh entry even though its caption splits as "a", leaving
  // two entries, and the top one still splits back to the full path.
  void aNameWithACaretIsNotListedTwice() {
    QStringList r;
    recentlist::add(r, QStringLiteral("/x/a^b.lzh"));
    recentlist::add(r, QStringLiteral("/x/other.lzh"));
    recentlist::add(r, QStringLiteral("/x/a^b.lzh"));
    QCOMPARE(r.size(), 2);
    QCOMPARE(recentlist::split(r[0]).path, QStringLiteral("/x/a^b.lzh"));
  }

  // After the adds the order is 3, 1.LZH.lha, it's, 1; removal matches only the whole path, so
  // "/a/3" takes nothing out and removing "/a/1.lzh" leaves "/b/1.LZH.lha".
  void removeTakesOutOnlyThatPath() {
    QStringList r;
    for (const char *n : {"/a/1.lzh", "/a b/it's.lzh", "/b/1.LZH.lha", "/a/3.lzh"})
      recentlist::add(r, QLatin1String(n));
    recentlist::remove(r, QStringLiteral("/a b/it's.lzh"));
    recentlist::remove(r, QStringLiteral("/a/3"));  // a prefix of a path is another path
    QCOMPARE(r, (QStringList{"3.lzh^/a/3.lzh", "1.LZH.lha^/b/1.LZH.lha", "1.lzh^/a/1.lzh"}));
    recentlist::remove(r, QStringLiteral("/a/1.lzh"));
    QCOMPARE(r, (QStringList{"3.lzh^/a/3.lzh", "1.LZH.lha^/b/1.LZH.lha"}));
  }
};

// No widgets are made here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRecentList)
#include "tst_recentlist.moc"
