// The settings file seen from the window (offscreen, the real window): a
// file that cannot be read is moved aside and the defaults are used; keys of
// the wrong type or out of range read as their defaults; after the user
// changes a setting and closes the window the file is whole, holds the
// choice, is still reached through its link, and nothing else lies beside it.
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "archivefixture.h"
#include "lha64path.h"
#include "platform/qttoolrunner.h"
#include "plist/binaryconvert.h"
#include "plist/plistcheck.h"
#include "plist/plistdocument.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

using Env = WindowEnv<QtToolRunner>;
using windowtest::action;
using windowtest::list;
using windowtest::statusText;

// The list shows its detail columns (ten instead of seven), and the
// Settings item offers to hide them.
bool showsDetails(const OrvoMain &w) {
  return list(w)->model()->columnCount() == 10 &&
         action(w, "SettingsShowDetails")->text() == QStringLiteral("Hide &Details");
}
// The list shows the seven plain columns, and the item offers the details.
bool hidesDetails(const OrvoMain &w) {
  return list(w)->model()->columnCount() == 7 &&
         action(w, "SettingsShowDetails")->text() == QStringLiteral("Show &Details");
}

const QByteArray kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n";

QByteArray xmlWith(const QByteArray &entries) { return kHead + entries + "</dict>\n</plist>\n"; }

QByteArray entry(const char *key, const QByteArray &element) {
  return "\t<key>" + QByteArray(key) + "</key>\n\t" + element + "\n";
}

QByteArray nested(int depth) {
  QByteArray e;
  for (int i = 0; i < depth; ++i) e += "<key>deep</key>\n<dict>\n";
  for (int i = 0; i < depth; ++i) e += "</dict>\n";
  return xmlWith(e);
}

std::filesystem::path fsPath(const QString &path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A binary list holding the method lh6, made with the store's converter.
QByteArray binarySettings() {
  const QString xml =
      QDir::temp().filePath(QStringLiteral("orvo-settings-binary-%1.plist").arg(QCoreApplication::applicationPid()));
  QFile f(xml);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(xmlWith(entry("comp", "<string>6</string>")));
  f.close();
  std::string binary;
  const bool ok = orvo::plistcore::xmlFileToBinary(fsPath(xml), binary);
  QFile::remove(xml);
  return ok ? QByteArray::fromStdString(binary) : QByteArray();
}

QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and link below `folder`, relative to it.
using windowtest::filesBelow;

struct Stored {
  QString type, value;
};

Stored storedKey(plist &doc, const char *key) {
  if (!doc.root->Exists(key)) return {};
  return {QString::fromStdString(doc.root->GetType(key)), QString::fromStdString(doc.root->GetValue(key))};
}

// A path the way earlier versions stored it: one POSIX shell word, in single
// quotes with each ' written as '\''.
QByteArray quotedTheEarlierWay(QString path) {
  return "'" + path.replace(u'\'', QStringLiteral("'\\''")).toUtf8() + "'";
}

}  // namespace

class TestSettingsFile : public QObject {
  Q_OBJECT
private slots:
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support).*"))); }

  void aBadOrOddFileNeverLosesTheNextChoice_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("throughLink");  // the settings file links to dots/orvo.plist
    QTest::addColumn<bool>("movedAside");   // the bytes end up in <real>.bad
    QTest::addColumn<int>("startMethod");   // CompressionMethod read at start
    QTest::addColumn<int>("startLevel");    // HeaderLevel read at start
    QTest::addColumn<bool>("binary");       // the saved file is a binary list

    const int lh6 = int(CompressionMethod::lh6), lh7 = int(CompressionMethod::lh7);
    const int l1 = int(HeaderLevel::level1), l2 = int(HeaderLevel::level2);
    const QByteArray bin = binarySettings();
    QVERIFY(bin.startsWith("bplist"));

    QTest::newRow("empty") << QByteArray() << false << true << lh7 << l2 << false;
    QTest::newRow("corrupt XML with NUL and 0xFF")
        << xmlWith(entry("comp", QByteArray("<string>6\0\xff</string>", 20))) << false << true << lh7 << l2 << false;
    QTest::newRow("broken text") << QByteArray("not a property list\n\x01\x02\n") << false << true << lh7 << l2
                                 << false;
    QTest::newRow("broken text with an appended dict")
        << QByteArray("garbage\n") + entry("comp", "<string>6</string>") + "</dict>\n</plist>\n"
        << false << true << lh7 << l2 << false;
    QTest::newRow("truncated binary") << bin.left(bin.size() / 2) << false << true << lh7 << l2 << false;
    QTest::newRow("too large") << xmlWith(entry("comp", "<string>6</string>") +
                                          entry("pad", "<string>" + QByteArray(2 << 20, 'x') + "</string>"))
                               << false << true << lh7 << l2 << false;
    QTest::newRow("too deep") << nested(plistLineReader::kDefaultDepthLimit + 10) << false << true << lh7 << l2
                              << false;
    QTest::newRow("wrong type") << xmlWith(entry("comp", "<integer>5</integer>") +
                                           entry("headerlevel", "<string>1</string>") +
                                           entry("details", "<string>true</string>"))
                                << false << false << lh7 << l1 << false;
    QTest::newRow("a dict and an array where strings belong")
        << xmlWith(entry("comp", "<dict>\n\t\t<key>a</key>\n\t\t<string>6</string>\n\t</dict>") +
                   entry("headerlevel", "<array>\n\t\t<string>1</string>\n\t</array>") +
                   entry("extractpath", "<dict/>") + entry("details", "<array/>"))
        << false << false << lh7 << l2 << false;
    QTest::newRow("out of range") << xmlWith(entry("comp", "<string>9</string>") +
                                             entry("headerlevel", "<string>3</string>"))
                                  << false << false << lh7 << l2 << false;
    QTest::newRow("link to a valid file")
        << xmlWith(entry("comp", "<string>6</string>")) << true << false << lh6 << l2 << false;
    QTest::newRow("link to an empty file") << QByteArray() << true << true << lh7 << l2 << false;
    QTest::newRow("binary") << bin << false << false << lh6 << l2 << true;
    QTest::newRow("binary through a link") << bin << true << false << lh6 << l2 << true;
  }

  void aBadOrOddFileNeverLosesTheNextChoice() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, throughLink);
    QFETCH(bool, movedAside);
    QFETCH(int, startMethod);
    QFETCH(int, startLevel);
    QFETCH(bool, binary);

    Env env;
    const QString prefs = env.folders.preferences();
    QVERIFY(QDir().mkpath(prefs + QStringLiteral("/dots")));
    const QString file = prefs + QStringLiteral("/org.orvo.Orvo.plist");
    const QString real = throughLink ? prefs + QStringLiteral("/dots/orvo.plist") : file;
    QFile f(real);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    if (throughLink) QVERIFY(QFile::link(QStringLiteral("dots/orvo.plist"), file));  // relative
    // A converted copy an earlier run left beside a binary file.
    const QString temp = file + QStringLiteral(" temp");
    if (binary) {
      QFile stale(temp);
      QVERIFY(stale.open(QIODevice::WriteOnly));
      stale.write("left over");
    }

    OrvoMain &w = env.start();
    // The menu marks the values read.
    const QAction *methods[] = {action(w, "Compressionlh5"), action(w, "Compressionlh6"), action(w, "Compressionlh7")};
    const QAction *levels[] = {action(w, "HeaderLevel0"), action(w, "HeaderLevel1"), action(w, "HeaderLevel2")};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(methods[i]->isChecked(), i == startMethod);
      QCOMPARE(levels[i]->isChecked(), i == startLevel);
    }
    QVERIFY(hidesDetails(w));
    QCOMPARE(QFileInfo::exists(real + QStringLiteral(".bad")), movedAside);
    if (movedAside) QCOMPARE(readAll(real + QStringLiteral(".bad")), bytes);
    // The status line says where an unreadable file went.
    QCOMPARE(statusText(w).endsWith(QStringLiteral("moved to ") + real + QStringLiteral(".bad")), movedAside);
    // Reading leaves no converted copy of a binary file behind.
    QVERIFY(!QFileInfo::exists(temp));

    QVERIFY(windowtest::trigger(w, "Compressionlh5"));
    QVERIFY(windowtest::trigger(w, "HeaderLevel0"));
    QVERIFY(windowtest::trigger(w, "SettingsShowDetails"));
    QVERIFY(showsDetails(w));
    w.close();
    env.window.reset();

    // The file is whole and holds the choices, with their stored spellings.
    QCOMPARE(QString::fromStdString(orvo::plistcore::unreadableReason(fsPath(real))), QString());
    QCOMPARE(readAll(real).startsWith("bplist"), binary);
    QCOMPARE(QFileInfo(file).isSymLink(), throughLink);
    {
      plist doc(fsPath(file));
      QCOMPARE(storedKey(doc, "comp").type, QStringLiteral("string"));
      QCOMPARE(storedKey(doc, "comp").value, QStringLiteral("5"));
      QCOMPARE(storedKey(doc, "headerlevel").value, QStringLiteral("0"));
      QCOMPARE(storedKey(doc, "details").type, QStringLiteral("boolean"));
      QCOMPARE(storedKey(doc, "details").value, QStringLiteral("true"));
      QCOMPARE(storedKey(doc, "version").value, QStringLiteral("1.0.0x64"));
      doc.Cleanup();
    }
    // Nothing else beside it: no " temp" copy, no temporary of the save.
    QStringList expected{QStringLiteral("org.orvo.Orvo.plist")};
    if (throughLink) expected << QStringLiteral("dots/orvo.plist");
    if (movedAside) expected << QDir(prefs).relativeFilePath(real) + QStringLiteral(".bad");
    expected.sort();
    QCOMPARE(filesBelow(prefs), expected);

    // The next start reads the choices back and moves nothing more.
    OrvoMain &again = env.start();
    QVERIFY(action(again, "Compressionlh5")->isChecked());
    QVERIFY(action(again, "HeaderLevel0")->isChecked());
    QVERIFY(showsDetails(again));
    again.close();
    env.window.reset();
    QCOMPARE(filesBelow(prefs), expected);
    if (movedAside) QCOMPARE(readAll(real + QStringLiteral(".bad")), bytes);
  }

  // A settings file that is a symbolic link to itself can be neither read
  // nor saved: the status line says so at start, once, and nothing is
  // written in its place.
  void aLinkLoopIsSaidOnce() {
    Env env;
    const QString prefs = env.folders.preferences();
    QVERIFY(QDir().mkpath(prefs));
    const QString file = prefs + QStringLiteral("/org.orvo.Orvo.plist");
    QVERIFY(QFile::link(QStringLiteral("org.orvo.Orvo.plist"), file));
    OrvoMain &w = env.start();
    QCOMPARE(statusText(w), QStringLiteral("The settings file %1 is a loop of symbolic links: settings cannot "
                                           "be read or kept until it is removed")
                                .arg(file));
    QVERIFY(action(w, "Compressionlh7")->isChecked());
    w.close();
    env.window.reset();
    QVERIFY(QFileInfo(file).isSymLink());
    QCOMPARE(QFileInfo(file).symLinkTarget(), file);
    QCOMPARE(filesBelow(prefs), QStringList{QStringLiteral("org.orvo.Orvo.plist")});
  }

  // Settings > Names in new archives: read from "names" ("utf8" or "sjis";
  // anything else reads as UTF-8), marked in the menu, and the other choice
  // is saved on closing and read back at the next start.
  void namesChoiceIsStoredAndReadBack_data() {
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<bool>("startShiftJis");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("utf8") << entry("names", "<string>utf8</string>") << false;
    QTest::newRow("sjis") << entry("names", "<string>sjis</string>") << true;
    QTest::newRow("out of range") << entry("names", "<string>koi8-r</string>") << false;
    QTest::newRow("wrong type") << entry("names", "<true/>") << false;
  }
  void namesChoiceIsStoredAndReadBack() {
    QFETCH(QByteArray, entries);
    QFETCH(bool, startShiftJis);
    Env env;
    QVERIFY(QDir().mkpath(env.folders.preferences()));
    const QString file = env.folders.preferences() + QStringLiteral("/org.orvo.Orvo.plist");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xmlWith(entries));
    f.close();

    OrvoMain &w = env.start();
    QCOMPARE(action(w, "NamesShiftJis")->isChecked(), startShiftJis);
    QCOMPARE(action(w, "NamesUtf8")->isChecked(), !startShiftJis);
    QVERIFY(windowtest::trigger(w, startShiftJis ? "NamesUtf8" : "NamesShiftJis"));
    w.close();
    env.window.reset();
    {
      plist doc(fsPath(file));
      QCOMPARE(storedKey(doc, "names").type, QStringLiteral("string"));
      QCOMPARE(storedKey(doc, "names").value, startShiftJis ? QStringLiteral("utf8") : QStringLiteral("sjis"));
      doc.Cleanup();
    }
    OrvoMain &again = env.start();
    QCOMPARE(action(again, "NamesShiftJis")->isChecked(), !startShiftJis);
    QCOMPARE(action(again, "NamesUtf8")->isChecked(), startShiftJis);
    again.close();
    env.window.reset();
  }

  // A file written by an earlier version holds the remembered folders and
  // the recent archive as quoted shell words: they read as the paths they
  // stand for (the pickers start there, the recent item opens), and the
  // next save writes them plain.
  void quotedPathsOfAnEarlierVersionStillRead() {
    ORVO_REQUIRE_LHA64();
    Env env;
    const QString archives = env.folders.makeFolder(QStringLiteral("it's a folder"));
    const QString out = env.folders.makeFolder(QStringLiteral("out $dir"));
    const QString add = env.folders.makeFolder(QStringLiteral("plain"));
    const QString archive =
        fixture::makeArchive(archives, QStringLiteral("Old's.lzh"), {{QStringLiteral("f.txt"), "x"}});
    QVERIFY(!archive.isEmpty());
    QVERIFY(QDir().mkpath(env.folders.preferences()));
    const QString file = env.folders.preferences() + QStringLiteral("/org.orvo.Orvo.plist");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A folder with only safe characters was stored without quotes.
    f.write(xmlWith(entry("archivepath", "<string>" + quotedTheEarlierWay(archives) + "</string>") +
                    entry("extractpath", "<string>" + quotedTheEarlierWay(out) + "</string>") +
                    entry("addpath", "<string>" + add.toUtf8() + "</string>") +
                    entry("recent0", "<string>Old's.lzh^" + quotedTheEarlierWay(archive) + "</string>")));
    f.close();

    OrvoMain &w = env.start();
    // File > Open starts in the remembered folder.
    env.dialogs.answerOpenArchive(QString());
    QVERIFY(windowtest::trigger(w, "FileOpen"));
    QCOMPARE(env.dialogs.startFolders.value(0), archives);
    // The recent item opens the archive.
    QMenu *recent = windowtest::menu(w, "FileOpenRecent");
    QCOMPARE(recent->actions().size(), 1);
    QCOMPARE(recent->actions().value(0)->text(), QStringLiteral("Old's.lzh"));
    recent->actions().value(0)->trigger();
    QTRY_COMPARE(w.windowTitle(), QStringLiteral("Orvo - Old's.lzh"));
    QVERIFY(windowtest::waitListed(w));
    QTRY_COMPARE(windowtest::rowNames(w), QStringList{QStringLiteral("f.txt")});
    // Add Files and Extract start in their remembered folders (both
    // cancelled: nothing is remembered anew).
    env.dialogs.answerOpenFiles({});
    QVERIFY(windowtest::click(w, "bbAdd"));
    QCOMPARE(env.dialogs.startFolders.value(1), add);
    QVERIFY(windowtest::finishJob(w));  // an add of nothing still runs, and lists the archive again
    windowtest::selectRows(w, {0});
    env.dialogs.answerChooseFolder(QString());
    QVERIFY(windowtest::click(w, "bbExtract"));
    QCOMPARE(env.dialogs.startFolders.value(2), out);
    QCOMPARE(env.dialogs.startFolders.size(), 3);
    QCOMPARE(env.dialogs.failures, QStringList());
    w.close();
    env.window.reset();
    {
      plist doc(fsPath(file));
      QCOMPARE(storedKey(doc, "archivepath").value, archives);
      QCOMPARE(storedKey(doc, "extractpath").value, out);
      QCOMPARE(storedKey(doc, "addpath").value, add);
      QCOMPARE(storedKey(doc, "recent0").value, QStringLiteral("Old's.lzh^") + archive);
      doc.Cleanup();
    }
  }

  // With "9" stored for the method, New makes an lh7 archive (it once made
  // nothing while the title named the archive).
  void newWithAMethodOutOfRangeUsesTheDefault() {
    ORVO_REQUIRE_LHA64();
    Env env;
    QVERIFY(QDir().mkpath(env.folders.preferences()));
    QFile f(env.folders.preferences() + QStringLiteral("/org.orvo.Orvo.plist"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xmlWith(entry("comp", "<string>9</string>")));
    f.close();
    const QString folder = env.folders.makeFolder(QStringLiteral("work"));
    const QString item = folder + QStringLiteral("/notes.txt");
    QFile n(item);
    QVERIFY(n.open(QIODevice::WriteOnly));
    for (int i = 0; i < 2000; ++i) n.write("the same line of notes, again and again\n");
    n.close();
    const QString archive = folder + QStringLiteral("/new.lzh");
    env.dialogs.answerSaveArchive(archive);
    env.dialogs.answerOpenFiles({item});
    OrvoMain &w = env.start();
    QVERIFY(action(w, "Compressionlh7")->isChecked());
    QVERIFY(windowtest::click(w, "bbNew"));
    QTRY_COMPARE_WITH_TIMEOUT(list(w)->rowCount(), 1, 60000);
    QVERIFY(QFileInfo::exists(archive));
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - new.lzh"));
    QCOMPARE(list(w)->cellTextAt(0, 0), QStringLiteral("notes.txt"));
    QCOMPARE(list(w)->cellTextAt(0, 4), QStringLiteral("-lh7-"));
  }
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
