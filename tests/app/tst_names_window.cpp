// Names exactly as stored, through the real window (offscreen, dialogs
// answered by script, the real lha64 through the real tool runner): names with
// blanks at either end, names that differ only by a blank, and names holding
// control characters, which lha64 lists escaped (\n, \t, \xHH, \\) and takes
// back in that form. Also: extracting a folder row with the rows below it,
// double-click over a file already on the Desktop, and the names' encoding
// chosen under Settings.
#include "app/archiveview.h"
#include "app/orvomain.h"
#include "app/rowselection.h"
#include "fakedialogs.h"
#include "faketools.h"
#include "lha64path.h"
#include "realtoolwindow.h"
#include "urlcatcher.h"
#include "windowdriving.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {

using windowtest::action;
using windowtest::click;
using windowtest::doubleClickRow;
using windowtest::dropFiles;
using windowtest::finishJob;
using windowtest::list;
using windowtest::pressRow;
using windowtest::readFile;
using windowtest::rowNames;
using windowtest::selectRows;
using windowtest::writeFile;
using Env = windowtest::RealToolEnv;

int rowOf(OrvoMain &w, const QString &name) { return int(rowNames(w).indexOf(name)); }

// Every file below `folder` (path relative to it → bytes); names as on disk.
QMap<QString, QByteArray> tree(const QString &folder) {
  QMap<QString, QByteArray> out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    out.insert(QDir(folder).relativeFilePath(path), readFile(path));
  }
  return out;
}

QByteArray contentOf(const QString &name) { return "content of <" + name.toUtf8() + ">\n"; }

// The listed form of a stored name, as lha64 escapes it.
QString escaped(const QString &stored) {
  QString out;
  for (QChar c : stored) {
    if (c == u'\\') out += QStringLiteral("\\\\");
    else if (c == u'\n') out += QStringLiteral("\\n");
    else if (c == u'\t') out += QStringLiteral("\\t");
    else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else out += c;
  }
  return out;
}

}  // namespace

// Holds the file opened by the desktop ("open with default app") seam.
struct OpenSeam {
  UrlCatcher catcher;
  OpenSeam() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open"); }
  ~OpenSeam() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
};

class TestNamesWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void init();
  void everyOperationActsOnExactlyThatEntry_data();
  void everyOperationActsOnExactlyThatEntry();
  void uncoveredNames_data();
  void uncoveredNames();
  void folderRowWithItsRowsAsksOnlyAboutFilesThatWereThere_data();
  void folderRowWithItsRowsAsksOnlyAboutFilesThatWereThere();
  void doubleClickOverAFileOnTheDesktop_data();
  void doubleClickOverAFileOnTheDesktop();
  void namesOfNewEntriesInTheChosenEncoding_data();
  void namesOfNewEntriesInTheChosenEncoding();

private:
  windowtest::FreshWorkingFolder cwd_;
};

void TestNamesWindow::initTestCase() { cwd_.enter(); }

void TestNamesWindow::init() { windowtest::failOnWarnings(); }

// Each set of names is packed through New, then every entry is listed,
// extracted on its own, dragged out, double-clicked and deleted by its row:
// each operation must touch that entry and no other (so " a" is never "a").
void TestNamesWindow::everyOperationActsOnExactlyThatEntry_data() {
  QTest::addColumn<QStringList>("files");  // stored names (paths below the source folder)
  QTest::addColumn<QStringList>("items");  // what New is given: top-level files or folders
  const QStringList blanks{QStringLiteral(" leading space.txt"), QStringLiteral("trailing space.txt ")};
  QTest::newRow("blanks at either end") << blanks << blanks;
  const QStringList twins{QStringLiteral("a"), QStringLiteral(" a"), QStringLiteral("a ")};
  QTest::newRow("a, blank a, a blank") << twins << twins;
  const QStringList controls{QStringLiteral("new\nline"), QStringLiteral("tab\there"), QStringLiteral("c\x01x"),
                             QStringLiteral("newline")};
  QTest::newRow("newline, tab, 0x01") << controls << controls;
  // Words of the tool's messages for people are names like any other.
  const QStringList words{QStringLiteral("a"), QStringLiteral("a : Warning: skip to extract b"),
                          QStringLiteral("Extracted a"), QStringLiteral("lha64: x")};
  QTest::newRow("words of a skip warning next to a") << words << words;
  QTest::newRow("inside a folder with blank ends")
      << QStringList{QStringLiteral(" dir / f\n"), QStringLiteral(" dir /\tg ")}
      << QStringList{QStringLiteral(" dir ")};
}

void TestNamesWindow::everyOperationActsOnExactlyThatEntry() {
  QFETCH(QStringList, files);
  QFETCH(QStringList, items);
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QMap<QString, QByteArray> want;  // listed name → content
  for (const QString &f : files) {
    QVERIFY(writeFile(src + u'/' + f, contentOf(f)));
    want.insert(escaped(f), contentOf(f));
  }
  QStringList picked;
  for (const QString &i : items) picked << src + u'/' + i;
  const QString archive = env.folders.root() + QStringLiteral("/N.lzh");
  QVERIFY(env.newArchive(archive, picked));
  OrvoMain &w = *env.window;

  // Listed exactly as stored, control characters escaped.
  QStringList fileRows;
  for (const QString &n : rowNames(w))
    if (!n.endsWith(u'/')) fileRows << n;
  QStringList expected = want.keys();
  fileRows.sort();
  QCOMPARE(fileRows, expected);

  OpenSeam seam;
  int opened = 0;
  for (const QString &name : expected) {
    const int row = rowOf(w, name);
    QVERIFY2(row >= 0, qPrintable(name));
    const QString leaf = name.section(u'/', -1);

    // Extract the row alone: exactly that file, with its content.
    const QString out = env.folders.makeFolder(QStringLiteral("out-%1").arg(row));
    selectRows(w, {row});
    env.dialogs.answerChooseFolder(out);
    QVERIFY(click(w, "bbExtract"));
    QVERIFY(finishJob(w));
    const JobResult &extracted = w.session().lastResult();
    QVERIFY2(extracted.succeeded(), qPrintable(extracted.messages.join(u'\n')));
    QCOMPARE(tree(out), (QMap<QString, QByteArray>{{name, want[name]}}));

    // Drag out: the private copy carries the listed leaf and the content.
    pressRow(w, rowOf(w, name));
    std::unique_ptr<QMimeData> mime(w.dragOutData());
    QVERIFY2(mime, qPrintable(name));
    const QString dragged = mime->urls().value(0).toLocalFile();
    QCOMPARE(QFileInfo(dragged).fileName(), leaf);
    QCOMPARE(readFile(dragged), want[name]);

    // Double-click: that entry on the Desktop, and it is what opens.
    doubleClickRow(w, rowOf(w, name));
    const QString desk = env.folders.desktop() + u'/' + leaf;
    QCOMPARE(readFile(desk), want[name]);
    QCOMPARE(seam.catcher.opened.size(), ++opened);
    QCOMPARE(seam.catcher.opened.last(), QUrl::fromLocalFile(desk));
    QVERIFY(QFile::remove(desk));
  }
  QCOMPARE(env.dialogs.reports, QStringList());

  // Delete each in turn: the list and a fresh listing keep all the others.
  QStringList left = rowNames(w);
  for (const QString &name : expected) {
    selectRows(w, {rowOf(w, name)});
    env.dialogs.answerConfirmDelete(true);
    QVERIFY(click(w, "bbDelete"));
    QVERIFY(finishJob(w));
    left.removeOne(name);
    QCOMPARE(rowNames(w), left);
    w.documentOpened(archive);  // opened afresh: listed again
    QVERIFY(windowtest::waitListed(w));
    QStringList fresh = rowNames(w);
    QCOMPARE(fresh, left);
  }
  QCOMPARE(env.dialogs.pending(), 0);
}

// The names a selection hands to the tool: a row below a chosen folder row
// is left out (the folder's name names it), and nothing else is.
void TestNamesWindow::uncoveredNames_data() {
  QTest::addColumn<QStringList>("chosen");
  QTest::addColumn<QStringList>("passed");
  QTest::newRow("folder and everything below")
      << QStringList{"docs/", "docs/a.txt", "docs/sub/", "docs/sub/b.txt", "top.txt"}
      << QStringList{"docs/", "top.txt"};
  QTest::newRow("rows below an unchosen folder stay")
      << QStringList{"docs/a.txt", "docs/sub/b.txt"} << QStringList{"docs/a.txt", "docs/sub/b.txt"};
  QTest::newRow("a prefix that is not a folder covers nothing")
      << QStringList{"doc", "docs/a.txt", "docs.txt"} << QStringList{"doc", "docs/a.txt", "docs.txt"};
  QTest::newRow("blank-ended folder covers only its own rows")
      << QStringList{" dir /", " dir / f", " dir/ g", "dir / h"} << QStringList{" dir /", " dir/ g", "dir / h"};
  QTest::newRow("escaped names are plain text")
      << QStringList{"a\\nb/", "a\\nb/c\\td", "a\\x01b"} << QStringList{"a\\nb/", "a\\x01b"};
  QTest::newRow("same name twice is passed once") << QStringList{"x", "x"} << QStringList{"x"};
  QTest::newRow("inner folder under a chosen outer one") << QStringList{"a/", "a/b/", "a/b/c"} << QStringList{"a/"};
}

void TestNamesWindow::uncoveredNames() {
  QFETCH(QStringList, chosen);
  QFETCH(QStringList, passed);
  QCOMPARE(::uncoveredNames(chosen), passed);
}

// Ctrl+A over a folder row and its rows, extracted in an empty folder, asks
// nothing; with one of the files already there, it asks exactly once.
void TestNamesWindow::folderRowWithItsRowsAsksOnlyAboutFilesThatWereThere_data() {
  QTest::addColumn<QStringList>("present");  // files in the target before the extraction
  QTest::newRow("empty target") << QStringList{};
  QTest::newRow("one file there") << QStringList{QStringLiteral("docs/sub/b.txt")};
  QTest::newRow("top-level file there") << QStringList{QStringLiteral("top.txt")};
}

void TestNamesWindow::folderRowWithItsRowsAsksOnlyAboutFilesThatWereThere() {
  QFETCH(QStringList, present);
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  const QMap<QString, QByteArray> files{
      {"docs/a.txt", "a\n"}, {"docs/sub/b.txt", "b\n"}, {"docs/ c.txt", "c\n"}, {"top.txt", "t\n"}};
  for (auto it = files.begin(); it != files.end(); ++it) QVERIFY(writeFile(src + u'/' + it.key(), it.value()));
  const QString archive = env.folders.root() + QStringLiteral("/F.lzh");
  QVERIFY(env.newArchive(archive, {src + QStringLiteral("/docs"), src + QStringLiteral("/top.txt")}));
  OrvoMain &w = *env.window;
  QVERIFY(rowNames(w).contains(QStringLiteral("docs/")));
  QVERIFY(rowNames(w).contains(QStringLiteral("docs/sub/")));

  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  for (const QString &p : present) QVERIFY(writeFile(out + u'/' + p, "old\n"));
  list(w)->selectAll();
  QCOMPARE(list(w)->selectedRowCount(), list(w)->rowCount());
  env.dialogs.answerChooseFolder(out);
  for (int i = 0; i < present.size(); ++i) env.dialogs.answerOverwrite(OverwriteAnswer::Overwrite);
  const int before = int(env.tools.started.size());
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::AskOverwrite), int(present.size()));
  QCOMPARE(env.dialogs.pending(), 0);
  QCOMPARE(env.dialogs.reports, QStringList());
  QCOMPARE(tree(out), files);
  // One run, and a forced one only for the file the user chose.
  QCOMPARE(int(env.tools.started.size()) - before, present.isEmpty() ? 1 : 2);
}

// Double-click of "My Folder/top.txt" with a top.txt already on the Desktop:
// the question is asked; Overwrite (or Overwrite all) replaces it with the
// entry and opens that; Skip keeps the old file and opens nothing.
void TestNamesWindow::doubleClickOverAFileOnTheDesktop_data() {
  QTest::addColumn<bool>("present");
  QTest::addColumn<int>("answer");  // OverwriteAnswer, when asked
  QTest::addColumn<bool>("replaced");
  QTest::newRow("nothing there: no question") << false << 0 << true;
  QTest::newRow("overwrite") << true << int(OverwriteAnswer::Overwrite) << true;
  QTest::newRow("overwrite all") << true << int(OverwriteAnswer::OverwriteAll) << true;
  QTest::newRow("skip") << true << int(OverwriteAnswer::Skip) << false;
}

void TestNamesWindow::doubleClickOverAFileOnTheDesktop() {
  QFETCH(bool, present);
  QFETCH(int, answer);
  QFETCH(bool, replaced);
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  QVERIFY(writeFile(src + QStringLiteral("/My Folder/top.txt"), "from the archive\n"));
  const QString archive = env.folders.root() + QStringLiteral("/D.lzh");
  QVERIFY(env.newArchive(archive, {src + QStringLiteral("/My Folder")}));
  OrvoMain &w = *env.window;
  const int row = rowOf(w, QStringLiteral("My Folder/top.txt"));
  QVERIFY(row >= 0);

  const QString desk = env.folders.desktop() + QStringLiteral("/top.txt");
  if (present) QVERIFY(writeFile(desk, "mine\n"));
  if (present) env.dialogs.answerOverwrite(OverwriteAnswer(answer));
  OpenSeam seam;
  doubleClickRow(w, row);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::AskOverwrite), present ? 1 : 0);
  // The question names the file on the Desktop.
  QCOMPARE(env.dialogs.overwriteNames, present ? QStringList{QStringLiteral("top.txt")} : QStringList{});
  QCOMPARE(env.dialogs.pending(), 0);
  QCOMPARE(readFile(desk), replaced ? QByteArray("from the archive\n") : QByteArray("mine\n"));
  QCOMPARE(seam.catcher.opened, replaced ? QList<QUrl>{QUrl::fromLocalFile(desk)} : QList<QUrl>{});
  if (!replaced)
    QCOMPARE(windowtest::statusText(w),
             QStringLiteral("top.txt was not opened: a file of that name is on the Desktop"));
  QCOMPARE(env.dialogs.reports, QStringList());
}

// Settings > Names in new archives: every add of the window (New, Add, a
// drop) passes the choice to lha64, and the archive holds the names in that
// encoding: CP932 bytes (trail bytes 0x5C included) for Shift_JIS, UTF-8
// otherwise. lha64 lists them back the same either way.
void TestNamesWindow::namesOfNewEntriesInTheChosenEncoding_data() {
  QTest::addColumn<bool>("shiftJis");
  QTest::newRow("UTF-8") << false;
  QTest::newRow("Shift_JIS") << true;
}

void TestNamesWindow::namesOfNewEntriesInTheChosenEncoding() {
  QFETCH(bool, shiftJis);
  struct Name {
    QString text;
    QByteArray cp932;
  };
  const QList<Name> japanese{
      {QStringLiteral("表示.txt"), QByteArray::fromHex("955c8ea62e747874")},        // by New
      {QStringLiteral("ソフト.txt"), QByteArray::fromHex("835c837483672e747874")},  // by Add
      {QStringLiteral("日本語.txt"), QByteArray::fromHex("93fa967b8cea2e747874")},  // by a drop
  };
  Env env;
  const QString src = env.folders.makeFolder(QStringLiteral("src"));
  // Contents that do not hold the names, so the names' bytes are the headers'.
  auto content = [&](const Name &n) { return QByteArray("entry ") + n.cp932.toHex() + '\n'; };
  for (const Name &n : japanese) QVERIFY(writeFile(src + u'/' + n.text, content(n)));
  OrvoMain &w = env.start();
  QVERIFY(action(w, "NamesUtf8")->isChecked());
  QVERIFY(!action(w, "NamesShiftJis")->isChecked());
  QVERIFY(windowtest::trigger(w, shiftJis ? "NamesShiftJis" : "NamesUtf8"));
  QCOMPARE(action(w, "NamesShiftJis")->isChecked(), shiftJis);
  QCOMPARE(action(w, "NamesUtf8")->isChecked(), !shiftJis);

  const QString archive = env.folders.root() + QStringLiteral("/J.lzh");
  env.dialogs.answerSaveArchive(archive);
  env.dialogs.answerOpenFiles({src + u'/' + japanese[0].text});
  QVERIFY(click(w, "bbNew"));
  QVERIFY(finishJob(w));
  env.dialogs.answerOpenFiles({src + u'/' + japanese[1].text});
  QVERIFY(click(w, "bbAdd"));
  QVERIFY(finishJob(w));
  dropFiles(w, {src + u'/' + japanese[2].text});
  QVERIFY(finishJob(w));

  QStringList adds;
  for (const QString &c : env.tools.started)
    if (c.contains(QStringLiteral(" -a "))) adds << c;
  QCOMPARE(adds.size(), 3);
  for (const QString &c : adds) QCOMPARE(c.contains(QStringLiteral(" --names=sjis ")), shiftJis);

  // Listed back as written, whatever the encoding.
  QStringList listed = rowNames(w);
  listed.sort();
  QStringList expected;
  for (const Name &n : japanese) expected << n.text;
  expected.sort();
  QCOMPARE(listed, expected);
  const QByteArray raw = readFile(archive);
  for (const Name &n : japanese) {
    QCOMPARE(raw.contains(n.cp932), shiftJis);
    QCOMPARE(raw.contains(n.text.toUtf8()), !shiftJis);
  }
  // Shift_JIS headers say so: extension 0x46 (7 bytes long) holds code page 932.
  QCOMPARE(raw.count(QByteArray::fromHex("070046a4030000")), shiftJis ? 3 : 0);

  // The trail byte 0x5C is not a separator: each extracts under its name.
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  list(w)->selectAll();
  env.dialogs.answerChooseFolder(out);
  QVERIFY(click(w, "bbExtract"));
  QVERIFY(finishJob(w));
  QMap<QString, QByteArray> want;
  for (const Name &n : japanese) want.insert(n.text, content(n));
  QCOMPARE(tree(out), want);
}

QTEST_MAIN(TestNamesWindow)
#include "tst_names_window.moc"
