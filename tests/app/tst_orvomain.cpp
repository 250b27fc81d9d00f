// The main window under the offscreen platform, with scripted dialogs,
// special folders in a temporary folder and the real lha64 (or a tool whose
// listing is scripted, where the rows must be exactly so): first start,
// opening and listing, the menus, settings kept across a restart, the recent
// list, the layout, the About window.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "app/archiveview.h"
#include "app/busyindicator.h"
#include "app/orvoabout.h"
#include "app/orvomain.h"
#include "app/statuslabel.h"
#include "archivefixture.h"
#include "fakedialogs.h"
#include "faketools.h"
#include "lha64path.h"
#include "listing/archivelistmodel.h"
#include "listing/commands.h"
#include "platform/qttoolrunner.h"
#include "savedsettings.h"
#include "tempfolderlocations.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

using windowtest::action;
using windowtest::button;
using windowtest::click;
using windowtest::list;
using windowtest::menu;
using windowtest::part;
using windowtest::rowNames;
using windowtest::statusText;
using windowtest::trigger;

// One entry record of a file of this name and size, as lha64 --json -vv
// writes it.
QString entryRecord(const char *name, quint64 size) {
  return QStringLiteral(
             "{\"type\":\"entry\",\"name\":\"%1\",\"kind\":\"file\",\"size\":%2,\"packed\":10,\"method\":\"-lh5-\","
             "\"crc\":43981,\"mtime\":1577836800,\"permissions\":\"-rw-r--r--\",\"mode\":33188,\"uid\":1,\"gid\":2,"
             "\"level\":2,\"os_id\":85,\"encoding\":\"utf8\"}\n")
      .arg(QString::fromUtf8(name))
      .arg(size);
}

// A listing of files of these names and sizes, as the tool writes it.
QString listingOf(std::initializer_list<std::pair<const char *, quint64>> files) {
  QString out = QStringLiteral("{\"type\":\"lha64\",\"version\":\"1.0.0\",\"format\":1}\n");
  for (const auto &[name, size] : files) out += entryRecord(name, size);
  return out;
}

struct Env : WindowEnv<QtToolRunner> {
  // Closes the window (writes the settings) and starts a new one on the
  // same folders.
  OrvoMain &restart() {
    window->close();
    window.reset();
    return start();
  }
  QString settingsText() const {
    QFile f(folders.preferences() + QStringLiteral("/org.orvo.Orvo.plist"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  settings::Values saved() const { return windowtest::savedSettings(folders.preferences()); }
};

// A window whose tool is scripted: the archive it opens is a file that
// starts as an archive does, and its listing is what the test has the tool
// say.
struct FakeEnv : WindowEnv<FakeToolRunner> {
  // Opens <root>/name, listed as `listing`; false when it did not open.
  bool open(OrvoMain &w, const QString &name, const QString &listing) {
    const QString path = folders.root() + u'/' + name;
    QByteArray header("\x20\x00-lh5-", 7);
    header += QByteArray(14, '\0');
    if (!windowtest::writeFile(path, header)) return false;
    tools.scriptSync(QStringLiteral(" -vv "), listing);
    w.documentOpened(path);
    return windowtest::finishJob(w, 10000) && w.session().archive() == path;
  }
};

QStringList headings(ArchiveView *v) {
  QStringList h;
  for (int c = 0; c < v->model()->columnCount(); ++c) h << v->model()->headerData(c, Qt::Horizontal).toString();
  return h;
}

// The captions of the checked items, without their access keys' marks.
QStringList checked(QMenu *m) {
  QStringList out;
  for (QAction *a : m->actions())
    if (a->isChecked()) out << QString(a->text()).remove(QLatin1Char('&'));
  return out;
}

QStringList recentCaptions(const OrvoMain &w) {
  QStringList out;
  for (QAction *a : menu(w, "FileOpenRecent")->actions()) out << a->text();
  return out;
}

// What the archive tool beside the window says it is: "lha64 VERSION".
QString toolVersionLine(const QString &lha64) {
  QProcess p;
  p.start(lha64, {QStringLiteral("--version")});
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

class TestOrvoMain : public QObject {
  Q_OBJECT
private slots:
  void init() {
    // Any warning is a fault, except the offscreen platform's note on size
    // hints.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support).*")));
  }

  void firstStartShowsTheDefaults() {
    Env env;
    OrvoMain &w = env.start();
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo"));
    QCOMPARE(checked(menu(w, "SettingsCompression")), QStringList{"lh7"});
    QCOMPARE(checked(menu(w, "SettingsHeaderLevel")), QStringList{"2"});
    QVERIFY(!action(w, "SettingsSavefullpath")->isChecked());
    QCOMPARE(action(w, "SettingsShowDetails")->text(), QStringLiteral("Show &Details"));
    QCOMPARE(headings(list(w)), (QStringList{"Name", "Size", "Packed", "Ratio", "Method", "CRC", "Date"}));
    QVERIFY(menu(w, "FileOpenRecent")->actions().isEmpty());
    QVERIFY(!w.session().isOpen());
    // The tool beside the executable, by its path.
    QCOMPARE(w.session().tool(), env.folders.resources() + QStringLiteral("/lha64"));
    // The start-up text: version, 156 blanks, the tool that ships beside
    // the window, named and versioned as the tool itself says.
    ORVO_REQUIRE_LHA64();
    const QString tool = toolVersionLine(env.folders.resources() + QStringLiteral("/lha64"));
    QCOMPARE(tool, QStringLiteral("lha64 1.0.0"));
    const QString credit = QStringLiteral("lha64 v") + tool.section(u' ', 1);
    QCOMPARE(statusText(w), QStringLiteral("Orvo v1.0.0 x64") + QString(156, u' ') + credit);
    // On screen its two halves sit at the two ends of the line.
    auto *status = qobject_cast<StatusLabel *>(windowtest::statusLabel(w));
    QVERIFY(status);
    const StatusLabel::Shown shown = status->shownAt(status->width() - 4);
    QCOMPARE(shown.left, QStringLiteral("Orvo v1.0.0 x64"));
    QCOMPARE(shown.right, credit);
    QVERIFY(!part<QWidget>(w, "pw1")->isVisible());
    for (const char *b : {"bbOpen", "bbNew"}) QVERIFY2(button(w, b)->isEnabled(), b);
    // Nothing is open yet: the commands that act on an archive wait for one.
    for (const char *b : {"bbAdd", "bbDelete", "bbExtract"}) QVERIFY2(!button(w, b)->isEnabled(), b);
    // Nothing runs: no Stop, no progress.
    QVERIFY(w.idle());
    QVERIFY(!button(w, "bbStop")->isVisible());
    QVERIFY(!action(w, "ArchiveStop")->isEnabled());
    QVERIFY(!part<QWidget>(w, "pbProgress")->isVisible());
    QCOMPARE(list(w)->header()->sortIndicatorSection(), -1);
    // The first Open dialog starts on the desktop.
    env.dialogs.answerOpenArchive(QString());
    QVERIFY(trigger(w, "FileOpen"));
    QCOMPARE(env.dialogs.startFolders, QStringList{env.folders.desktop()});

    // Closed, the window keeps the defaults, no folder and no recent archive.
    w.close();
    env.window.reset();
    const settings::Values v = env.saved();
    QVERIFY(v.comp == CompressionMethod::lh7);
    QVERIFY(v.headerlevel == HeaderLevel::level2);
    QVERIFY(!v.details && !v.fullpath);
    QVERIFY(v.archivepath.isEmpty() && v.extractpath.isEmpty() && v.addpath.isEmpty());
    for (const QString &r : v.recent) QVERIFY2(r.isEmpty(), qPrintable(r));
  }

  void openingAnArchiveListsItsRows() {
    ORVO_REQUIRE_LHA64();
    Env env;
    OrvoMain &w = env.start();
    const QString folder = env.folders.makeFolder(QStringLiteral("Archives here"));
    const QString archive = fixture::makeArchive(folder, QStringLiteral("Data.lzh"),
                                                 {{QStringLiteral("docs/read me.txt"), QByteArray(300, 'a')},
                                                  {QStringLiteral("pic.png"), QByteArray("\x89PNG not really")},
                                                  {QStringLiteral("it's \"odd\" $HOME.txt"), QByteArray("odd")}});
    QVERIFY(!archive.isEmpty());

    env.dialogs.answerOpenArchive(archive);
    QTest::mouseClick(button(w, "bbOpen"), Qt::LeftButton);
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(env.dialogs.failures, QStringList());
    QCOMPARE(env.dialogs.startFolders.value(0), env.folders.desktop());  // first run: the desktop
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - Data.lzh"));
    QCOMPARE(w.session().archive(), archive);
    ArchiveView *v = list(w);
    QStringList rows = rowNames(w);
    rows.removeAll(QStringLiteral("docs/"));  // the folder's own entry, if the tool writes one
    rows.sort();
    QCOMPARE(rows, (QStringList{"docs/read me.txt", "it's \"odd\" $HOME.txt", "pic.png"}));
    QCOMPARE(v->model()->columnCount(), 7);
    const int r = int(rowNames(w).indexOf(QStringLiteral("docs/read me.txt")));
    QCOMPARE(v->cellTextAt(r, 1), QStringLiteral("300"));
    QCOMPARE(v->cellTextAt(r, 4), QStringLiteral("-lh5-"));
    QVERIFY2(statusText(w).startsWith(QStringLiteral("%1 files    Size: ").arg(v->rowCount())),
             qPrintable(statusText(w)));
    QVERIFY(statusText(w).contains(QStringLiteral("    Modified: ")));
    QCOMPARE(recentCaptions(w), QStringList{"Data.lzh"});
    const int rowCount = v->rowCount();

    // Extract and Delete once a row is selected.
    windowtest::selectRows(w, {0});
    for (const char *b : {"bbAdd", "bbDelete", "bbExtract"}) QVERIFY2(button(w, b)->isEnabled(), b);

    // The next dialog starts in the archive's folder; a cancel changes
    // nothing: the archive stays open with its rows and title.
    env.dialogs.answerOpenArchive(QString());
    QVERIFY(trigger(w, "FileOpen"));
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(env.dialogs.startFolders.value(1), folder);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - Data.lzh"));
    QCOMPARE(w.session().archive(), archive);
    QCOMPARE(v->rowCount(), rowCount);
    QCOMPARE(env.dialogs.reports, QStringList());
  }

  // The archive is listed again after a job (here the tool reports deleting
  // a name the list does not show, so the list cannot simply drop rows) and
  // that listing fails without entries: the rows go, the totals and the
  // title stay.
  void aFailedListingKeepsStatusAndTitle() {
    FakeEnv env;
    OrvoMain &w = env.start();
    QVERIFY(env.open(w, QStringLiteral("y.lzh"), listingOf({{"a", 4}})));
    QCOMPARE(list(w)->rowCount(), 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - y.lzh"));
    const QString status = statusText(w);
    QVERIFY2(status.contains(QStringLiteral("Size: 4 ")), qPrintable(status));

    env.tools.script(QStringLiteral(" -vv "), {}, 2);  // every listing from now on fails
    env.tools.script(QStringLiteral(" -d "), {"{\"type\":\"done\",\"action\":\"delete\",\"name\":\"b\"}\n"});
    windowtest::selectRows(w, {0});
    env.dialogs.answerConfirmDelete(true);
    QVERIFY(click(w, "bbDelete"));
    QVERIFY(windowtest::finishJob(w, 10000));
    QCOMPARE(env.tools.started.size(), 2);
    QVERIFY(env.tools.started.last().contains(QStringLiteral(" -vv ")));
    QCOMPARE(list(w)->rowCount(), 0);
    QCOMPARE(statusText(w), status);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - y.lzh"));
    QCOMPARE(env.dialogs.failures, QStringList());
  }

  void aMissingArchiveHandedOverDoesNothing() {
    Env env;
    OrvoMain &w = env.start();
    const QString gone = env.folders.root() + QStringLiteral("/gone.lzh");
    w.documentOpened(gone);
    QVERIFY(windowtest::waitListed(w));
    QVERIFY(menu(w, "FileOpenRecent")->actions().isEmpty());
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo"));
    // Said in words, not in silence.
    QCOMPARE(env.dialogs.reports, QStringList{QStringLiteral("There is no file at %1. | ").arg(gone)});
    // Its folder is not remembered: the Open dialog starts on the desktop.
    env.dialogs.answerOpenArchive(QString());
    QVERIFY(trigger(w, "FileOpen"));
    QCOMPARE(env.dialogs.startFolders, QStringList{env.folders.desktop()});
    w.close();
    QVERIFY(env.saved().recent.value(0).isEmpty());
    QVERIFY(env.saved().archivepath.isEmpty());
  }

  void menusChangeTheSettings() {
    FakeEnv env;
    OrvoMain &w = env.start();
    QVERIFY(trigger(w, "Compressionlh5"));
    QCOMPARE(checked(menu(w, "SettingsCompression")), QStringList{"lh5"});
    QVERIFY(trigger(w, "Compressionlh5"));  // again: stays
    QCOMPARE(checked(menu(w, "SettingsCompression")), QStringList{"lh5"});
    QVERIFY(trigger(w, "HeaderLevel0"));
    QCOMPARE(checked(menu(w, "SettingsHeaderLevel")), QStringList{"0"});
    QAction *fullPath = action(w, "SettingsSavefullpath");
    QVERIFY(trigger(w, "SettingsSavefullpath"));
    QVERIFY(fullPath->isChecked());
    QVERIFY(trigger(w, "SettingsSavefullpath"));
    QVERIFY(!fullPath->isChecked());

    QVERIFY(env.open(w, QStringLiteral("y.lzh"), listingOf({{"a", 4}})));
    QAction *details = action(w, "SettingsShowDetails");
    QVERIFY(trigger(w, "SettingsShowDetails"));
    QCOMPARE(details->text(), QStringLiteral("Hide &Details"));
    QCOMPARE(headings(list(w)).size(), 10);
    QCOMPARE(list(w)->cellTextAt(0, 7), QString());  // empty until listed again
    QCOMPARE(list(w)->cellTextAt(0, 0), QStringLiteral("a"));
    QVERIFY(trigger(w, "SettingsShowDetails"));
    QCOMPARE(details->text(), QStringLiteral("Show &Details"));
    QCOMPARE(headings(list(w)).size(), 7);

    // What the items chose is what the window keeps.
    QVERIFY(trigger(w, "SettingsShowDetails"));
    w.close();
    const settings::Values v = windowtest::savedSettings(env.folders.preferences());
    QVERIFY(v.comp == CompressionMethod::lh5);
    QVERIFY(v.headerlevel == HeaderLevel::level0);
    QVERIFY(!v.fullpath);
    QVERIFY(v.details);
  }

  void settingsSurviveARestart() {
    ORVO_REQUIRE_LHA64();
    Env env;
    OrvoMain &w = env.start();
    const QString archive = fixture::makeArchive(env.folders.makeFolder(QStringLiteral("a b")),
                                                 QStringLiteral("One's.lzh"), {{QStringLiteral("f"), "x"}});
    QVERIFY(!archive.isEmpty());
    w.documentOpened(archive);
    QVERIFY(windowtest::waitListed(w));
    QVERIFY(trigger(w, "Compressionlh5"));
    QVERIFY(trigger(w, "HeaderLevel0"));
    QVERIFY(trigger(w, "SettingsShowDetails"));
    // An extraction into "some where/out", and an add from "add/here"
    // (whose one file the archive holds already: cancelled at the question).
    const QString out = env.folders.makeFolder(QStringLiteral("some where/out"));
    const QString addHere = env.folders.makeFolder(QStringLiteral("add/here"));
    QVERIFY(windowtest::writeFile(addHere + QStringLiteral("/f"), "y"));
    windowtest::selectRows(w, {0});
    env.dialogs.answerChooseFolder(out);
    QVERIFY(click(w, "bbExtract"));
    QVERIFY(windowtest::finishJob(w));
    QCOMPARE(windowtest::readFile(out + QStringLiteral("/f")), QByteArray("x"));
    env.dialogs.answerOpenFiles({addHere + QStringLiteral("/f")});
    env.dialogs.answerExistingEntries(ExistingEntriesAnswer::Cancel);
    QVERIFY(click(w, "bbAdd"));
    QVERIFY(windowtest::finishJob(w));
    QVERIFY(trigger(w, "SettingsSavefullpath"));

    OrvoMain &again = env.restart();
    QCOMPARE(checked(menu(again, "SettingsCompression")), QStringList{"lh5"});
    QCOMPARE(checked(menu(again, "SettingsHeaderLevel")), QStringList{"0"});
    QVERIFY(action(again, "SettingsSavefullpath")->isChecked());
    QCOMPARE(action(again, "SettingsShowDetails")->text(), QStringLiteral("Hide &Details"));
    QCOMPARE(headings(list(again)).size(), 10);
    const settings::Values v = env.saved();
    QVERIFY(v.comp == CompressionMethod::lh5);
    QVERIFY(v.headerlevel == HeaderLevel::level0);
    QVERIFY(v.details);
    QVERIFY(v.fullpath);
    QCOMPARE(v.archivepath, QFileInfo(archive).absolutePath());
    QCOMPARE(v.extractpath, out);
    QCOMPARE(v.addpath, addHere);
    QCOMPARE(recentCaptions(again), QStringList{"One's.lzh"});
    QCOMPARE(v.recent.value(0), QStringLiteral("One's.lzh^") + archive);
    QCOMPARE(v.recent.value(1), QString());

    const QString text = env.settingsText();
    for (const char *key :
         {"version", "comp", "headerlevel", "details", "fullpath", "archivepath", "extractpath", "addpath", "recent0"})
      QVERIFY2(text.contains(QStringLiteral("<key>%1</key>").arg(QLatin1String(key))), key);
    QVERIFY(text.contains(QStringLiteral("<string>1.0.0x64</string>")));

    // The dialogs of the new window start in the folders kept.
    const qsizetype before = env.dialogs.startFolders.size();
    env.dialogs.answerOpenArchive(QString());
    QVERIFY(trigger(again, "FileOpen"));
    QCOMPARE(env.dialogs.startFolders.mid(before), QStringList{QFileInfo(archive).absolutePath()});

    // Choosing the restored item opens the archive.
    menu(again, "FileOpenRecent")->actions().value(0)->trigger();
    QVERIFY(windowtest::waitListed(again));
    QCOMPARE(again.windowTitle(), QStringLiteral("Orvo - One's.lzh"));
    QCOMPARE(list(again)->rowCount(), 1);
    QVERIFY(windowtest::finishJob(again));
    windowtest::selectRows(again, {0});
    env.dialogs.answerChooseFolder(QString());
    QVERIFY(click(again, "bbExtract"));
    env.dialogs.answerOpenFiles({});
    QVERIFY(click(again, "bbAdd"));
    QVERIFY(windowtest::finishJob(again));
    QCOMPARE(env.dialogs.startFolders.mid(before + 1), (QStringList{out, addHere}));
    QCOMPARE(env.dialogs.failures, QStringList());
  }

  void aHandWrittenSettingsFileIsReadAsStored() {
    Env env;
    QFile f(env.folders.preferences() + QStringLiteral("/org.orvo.Orvo.plist"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>details</key>\n\t<string>true</string>\n"
        "\t<key>comp</key>\n\t<string>6</string>\n"
        "\t<key>headerlevel</key>\n\t<string>0</string>\n"
        "\t<key>recent0</key>\n\t<string>blank.lzh^   </string>\n"
        "\t<key>recent1</key>\n\t<string>x.lzh^/nowhere/x.lzh</string>\n"
        "</dict>\n"
        "</plist>\n");
    f.close();
    OrvoMain &w = env.start();
    // lh6 and level 0 carry the only check marks.
    QCOMPARE(checked(menu(w, "SettingsCompression")), QStringList{"lh6"});
    QCOMPARE(checked(menu(w, "SettingsHeaderLevel")), QStringList{"0"});
    // A boolean read of a string gives false: the detail view starts off.
    QCOMPARE(action(w, "SettingsShowDetails")->text(), QStringLiteral("Show &Details"));
    QCOMPARE(headings(list(w)).size(), 7);
    // A blank path part is skipped; a missing file is still listed at start.
    QCOMPARE(recentCaptions(w), QStringList{"x.lzh"});

    env.restart();
    // A key of the wrong type is replaced by the window's value, stored with
    // its own type; keys read as stored keep their value. The recent list
    // the window kept starts with the archive that is missing.
    const QString text = env.settingsText();
    QVERIFY2(text.contains(QStringLiteral("<key>details</key>\n\t<false/>")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("<string>true</string>")));
    QVERIFY(text.contains(QStringLiteral("<key>comp</key>\n\t<string>6</string>")));
    QCOMPARE(env.saved().recent.value(0), QStringLiteral("x.lzh^/nowhere/x.lzh"));
  }

  void sixArchivesKeepTheFiveNewest() {
    ORVO_REQUIRE_LHA64();
    Env env;
    OrvoMain &w = env.start();
    const QString folder = env.folders.makeFolder(QStringLiteral("six"));
    QStringList made;
    for (const char *n : {"a.lzh", "b.lzh", "c.lzh", "d.lzh", "e.lzh", "f.lzh"}) {
      made << fixture::makeArchive(folder, QLatin1String(n), {{QStringLiteral("x"), "x"}});
      QVERIFY(!made.last().isEmpty());
      w.documentOpened(made.last());
      QVERIFY(windowtest::waitListed(w));
    }
    QCOMPARE(recentCaptions(w), (QStringList{"f.lzh", "e.lzh", "d.lzh", "c.lzh", "b.lzh"}));
    // Reopening one moves it to the top, once.
    w.documentOpened(made[2]);
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(recentCaptions(w), (QStringList{"c.lzh", "f.lzh", "e.lzh", "d.lzh", "b.lzh"}));

    OrvoMain &again = env.restart();
    QCOMPARE(recentCaptions(again), (QStringList{"c.lzh", "f.lzh", "e.lzh", "d.lzh", "b.lzh"}));
    const QString text = env.settingsText();
    QVERIFY(text.contains(QStringLiteral("<key>recent4</key>")));
    QVERIFY(!text.contains(QStringLiteral("<key>recent5</key>")));
  }

  // New names its archive, which the add job writes: it is a recent archive
  // from the start, but the menu offers only files that exist.
  void aNewArchiveNotYetWrittenIsRecordedButNotOffered() {
    ORVO_REQUIRE_LHA64();
    Env env;
    OrvoMain &w = env.start();
    const QString folder = env.folders.makeFolder(QStringLiteral("n"));
    w.documentOpened(fixture::makeArchive(folder, QStringLiteral("old.lzh"), {{QStringLiteral("x"), "x"}}));
    QVERIFY(windowtest::waitListed(w));
    QVERIFY(windowtest::finishJob(w));
    const QString src = env.folders.makeFolder(QStringLiteral("src"));
    QVERIFY(windowtest::writeFile(src + QStringLiteral("/new.txt"), "new"));
    const QString fresh = folder + QStringLiteral("/Archive.lha");
    env.dialogs.answerSaveArchive(fresh);
    env.dialogs.answerOpenFiles({src + QStringLiteral("/new.txt")});
    QVERIFY(click(w, "bbNew"));
    // The job has only just started: the menu was made before it wrote anything.
    QCOMPARE(recentCaptions(w), QStringList{"old.lzh"});
    QVERIFY(windowtest::finishJob(w));
    QVERIFY(QFileInfo::exists(fresh));
    w.close();
    const settings::Values v = env.saved();
    QVERIFY2(v.recent.value(0).startsWith(QStringLiteral("Archive.lha^")), qPrintable(v.recent.value(0)));
    QVERIFY2(v.recent.value(1).startsWith(QStringLiteral("old.lzh^")), qPrintable(v.recent.value(1)));
  }

  void editItemsRunTheFocusedControlsOwnEditing() {
    FakeEnv env;
    OrvoMain &w = env.start();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(env.open(w, QStringLiteral("e.lzh"), listingOf({{"a", 1}, {"b", 1}})));
    ArchiveView *v = list(w);
    v->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(v));
    QVERIFY(trigger(w, "EditSelectAll"));
    QCOMPARE(v->selectedRowCount(), 2);
    action(w, "EditPaste")->trigger();  // the list has no paste of its own: nothing happens
    QCOMPARE(v->rowCount(), 2);
  }

  void aStoredRecentWhoseFileIsGoneIsShownThenSaidAndDropped() {
    ORVO_REQUIRE_LHA64();
    Env env;
    OrvoMain &w = env.start();
    const QString folder = env.folders.makeFolder(QStringLiteral("r"));
    const QString keep = fixture::makeArchive(folder, QStringLiteral("keep.lzh"), {{QStringLiteral("x"), "x"}});
    const QString gone = fixture::makeArchive(folder, QStringLiteral("gone.lzh"), {{QStringLiteral("y"), "y"}});
    w.documentOpened(gone);
    QVERIFY(windowtest::waitListed(w));
    w.documentOpened(keep);
    QVERIFY(windowtest::waitListed(w));
    const QByteArray goneBytes = windowtest::readFile(gone);
    QVERIFY(QFile::remove(gone));
    OrvoMain &again = env.restart();
    QCOMPARE(recentCaptions(again), (QStringList{"keep.lzh", "gone.lzh"}));
    menu(again, "FileOpenRecent")->actions().value(1)->trigger();
    QCOMPARE(list(again)->rowCount(), 0);
    QCOMPARE(again.windowTitle(), QStringLiteral("Orvo"));
    // Said in words, and the archive that is gone leaves the list and the menu.
    QCOMPARE(env.dialogs.reports.size(), 1);
    QVERIFY(env.dialogs.reports.first().startsWith(QStringLiteral("There is no file at %1. | ").arg(gone)));
    QCOMPARE(recentCaptions(again), QStringList{"keep.lzh"});
    // Off the list itself, not only out of the menu: with the file back, the
    // menu made anew when keep.lzh opens still does not offer it.
    QVERIFY(windowtest::writeFile(gone, goneBytes));
    menu(again, "FileOpenRecent")->actions().value(0)->trigger();
    QVERIFY(windowtest::waitListed(again));
    QCOMPARE(again.windowTitle(), QStringLiteral("Orvo - keep.lzh"));
    QCOMPARE(recentCaptions(again), QStringList{"keep.lzh"});
    // Nor does it come back from the settings file at the next start.
    OrvoMain &third = env.restart();
    QCOMPARE(recentCaptions(third), QStringList{"keep.lzh"});
  }

  void layoutFollowsTheWindowEdges() {
    Env env;
    OrvoMain &w = env.start();
    QWidget *pane = w.centralWidget();
    QCOMPARE(pane->size(), QSize(750, 440));
    auto at = [&w](const char *name) { return part<QWidget>(w, name)->geometry(); };
    QCOMPARE(at("lbViewer"), QRect(0, 64, 750, 356));
    QCOMPARE(at("bbNew"), QRect(0, 0, 54, 64));
    QCOMPARE(at("bbOpen"), QRect(54, 0, 54, 64));
    QCOMPARE(at("bbAdd"), QRect(108, 0, 54, 64));
    QCOMPARE(at("bbExtract"), QRect(162, 0, 54, 64));
    QCOMPARE(at("bbDelete"), QRect(270, 0, 54, 64));
    QCOMPARE(at("pw1"), QRect(227, 17, 30, 32));
    QCOMPARE(at("cLogo1"), QRect(529, 8, 160, 52));
    QCOMPARE(at("cLogo2"), QRect(688, 8, 52, 52));
    QCOMPARE(at("lbStatus"), QRect(0, 420, 750, 20));

    w.resize(w.width() + 250, w.height() + 160);
    QTRY_COMPARE(pane->size(), QSize(1000, 600));
    QCOMPARE(at("lbViewer"), QRect(0, 64, 1000, 516));
    QCOMPARE(at("bbDelete"), QRect(270, 0, 54, 64));
    QCOMPARE(at("pw1"), QRect(227, 17, 30, 32));
    QCOMPARE(at("cLogo1"), QRect(779, 8, 160, 52));
    QCOMPARE(at("cLogo2"), QRect(938, 8, 52, 52));
    QCOMPARE(at("lbStatus"), QRect(0, 580, 1000, 20));

    // Never smaller than 600 × 320, which a 1280 × 900 screen at a scale
    // factor of 2 still holds; the logos keep clear of the toolbar.
    w.resize(300, 200);
    QTRY_COMPARE(pane->size(), QSize(600, 320));
    QVERIFY(at("cLogo1").left() >= at("bbStop").right());
  }

  void buttonsCarryTheirPicturesAndTooltips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("bbOpen") << "bbOpen"
                            << "Open archive";
    QTest::newRow("bbNew") << "bbNew"
                           << "New archive";
    QTest::newRow("bbAdd") << "bbAdd"
                           << "Add file to archive";
    QTest::newRow("bbDelete") << "bbDelete"
                              << "Delete files from archive";
    QTest::newRow("bbExtract") << "bbExtract"
                               << "Extract file from archive";
  }
  void buttonsCarryTheirPicturesAndTooltips() {
    QFETCH(QString, name);
    QFETCH(QString, tooltip);
    Env env;
    OrvoMain &w = env.start();
    auto *b = w.findChild<QToolButton *>(name);
    QVERIFY(b);
    QCOMPARE(b->toolTip(), tooltip);
    const QImage img = b->icon().pixmap(48, 48).toImage();
    QVERIFY(!img.isNull());
    // The picture is drawn: some pixels are opaque, some transparent.
    int opaque = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) opaque += qAlpha(img.pixel(x, y)) > 200;
    QVERIFY2(opaque > 300 && opaque < 48 * 48, qPrintable(QString::number(opaque)));
    QVERIFY(!part<QLabel>(w, "cLogo1")->pixmap().isNull());
    QVERIFY(!part<QLabel>(w, "cLogo2")->pixmap().isNull());
  }

  void menuBarHasEveryItem() {
    Env env;
    OrvoMain &w = env.start();
    QCOMPARE(windowtest::menuBarCaptions(w),
             (QStringList{"&File", "&Edit", "&Archive", "&Settings", "&Tools", "&Window", "&Help"}));
    // enabled: at start, with the list focused and no archive open (what
    // acts on an archive waits for one).
    struct Item {
      const char *name, *caption, *shortcut;
      bool enabled;
    };
    const Item items[] = {{"FileNew", "&New\u2026", "Ctrl+N", true},
                          {"FileOpen", "&Open\u2026", "Ctrl+O", true},
                          {"EditUndo", "&Undo", "Ctrl+Z", false},
                          {"EditCut", "Cu&t", "Ctrl+X", false},
                          {"EditCopy", "&Copy", "Ctrl+C", false},
                          {"EditPaste", "&Paste", "Ctrl+V", false},
                          {"ArchiveDelete", "&Delete", "Del", false},
                          {"ArchiveAdd", "&Add Files\u2026", "Ctrl+Shift+A", false},
                          {"ArchiveAddFolder", "Add F&older\u2026", "", false},
                          {"ArchiveExtract", "&Extract\u2026", "Ctrl+E", false},
                          {"ArchiveTest", "&Test Archive", "Ctrl+T", false},
                          {"EditSelectAll", "Select &All", "Ctrl+A", true},
                          {"Compressionlh7", "lh&7", "", true},
                          {"Compressionlh6", "lh&6", "", true},
                          {"Compressionlh5", "lh&5", "", true},
                          {"HeaderLevel2", "&2", "", true},
                          {"HeaderLevel1", "&1", "", true},
                          {"HeaderLevel0", "&0", "", true},
                          {"SettingsSavefullpath", "Save &full path to files", "", true},
                          {"SettingsShowDetails", "Show &Details", "", true},
                          {"ToolsConverttoZip", "Convert to &Zip", "", false},
                          {"ToolsConverttoLHa", "Convert to &LHa", "", true},
                          {"About", "&About Orvo", "", true}};
    for (const Item &i : items) {
      auto *a = w.findChild<QAction *>(QLatin1String(i.name));
      QVERIFY2(a, i.name);
      QCOMPARE(a->text(), QString::fromUtf8(i.caption));
      QCOMPARE(a->shortcut().toString(), QString::fromUtf8(i.shortcut));
      QVERIFY2(a->isEnabled() == i.enabled, i.name);
    }
    QCOMPARE(action(w, "About")->menuRole(), QAction::AboutRole);
    QCOMPARE(menu(w, "FileOpenRecent")->title(), QStringLiteral("Open &Recent"));
    // New comes right above Open; Edit > Delete and Archive > Delete are one
    // action; Stop (Escape) waits for a job.
    const QList<QAction *> file = menu(w, "FileMenu")->actions();
    QCOMPARE(file.indexOf(action(w, "FileNew")) + 1, file.indexOf(action(w, "FileOpen")));
    QAction *editDelete = nullptr;
    for (QAction *a : menu(w, "EditMenu")->actions())
      if (a->text() == QLatin1String("&Delete")) editDelete = a;
    QCOMPARE(editDelete, action(w, "ArchiveDelete"));
    QVERIFY(menu(w, "ArchiveMenu")->actions().contains(action(w, "ArchiveDelete")));
    QCOMPARE(action(w, "ArchiveStop")->shortcut(), QKeySequence(Qt::Key_Escape));
    QVERIFY(!action(w, "ArchiveStop")->isEnabled());
    // No key is bound twice: Qt would find it ambiguous and fire neither.
    QMap<QString, QString> bound;
    for (QAction *a : w.findChildren<QAction *>())
      for (const QKeySequence &k : a->shortcuts()) {
        QVERIFY2(!bound.contains(k.toString()) || bound[k.toString()] == a->objectName(),
                 qPrintable(k.toString() + " on " + bound[k.toString()] + " and " + a->objectName()));
        bound.insert(k.toString(), a->objectName());
      }

    env.dialogs.expectAbout();
    QVERIFY(trigger(w, "About"));
    QCOMPARE(env.dialogs.count(FakeDialogs::Kind::About), 1);
    QCOMPARE(env.dialogs.failures, QStringList());
  }

  // The sizes sort by number, the names by text; a press on a row makes it
  // the row a drag takes (one too large to drag says so, without running
  // the tool), and a press below the last row makes it none.
  void sortingAndPressedRow() {
    FakeEnv env;
    OrvoMain &w = env.start();
    QVERIFY(env.open(w, QStringLiteral("s.lzh"), listingOf({{"big", 50000001}, {"small", 999}})));
    ArchiveView *v = list(w);
    QCOMPARE(rowNames(w), (QStringList{"big", "small"}));  // listing order
    v->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(rowNames(w), (QStringList{"small", "big"}));  // 999 before 50000001, unlike their texts
    v->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(rowNames(w), (QStringList{"small", "big"}));
    v->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(rowNames(w), (QStringList{"big", "small"}));
    v->sortByColumn(1, Qt::AscendingOrder);

    // A press on a row remembers it; one below the last row gives none, and
    // the press still reaches the list (the row gets selected).
    const qsizetype runs = env.tools.syncRuns.size();
    const QRect r1 = v->visualRect(v->model()->index(1, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r1.center());
    QVERIFY(v->rowSelectedAt(1));
    QVERIFY(!std::unique_ptr<QMimeData>(w.dragOutData()));
    QVERIFY2(statusText(w).startsWith(QStringLiteral("big is too large to drag out")), qPrintable(statusText(w)));
    QCOMPARE(env.tools.syncRuns.size(), runs);
    windowtest::pressRow(w, 0);
    QVERIFY(!std::unique_ptr<QMimeData>(w.dragOutData()));  // the fake tool writes nothing
    QCOMPARE(env.tools.syncRuns.size(), runs + 1);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(5, v->viewport()->height() - 3));
    const QString said = statusText(w);
    QVERIFY(!std::unique_ptr<QMimeData>(w.dragOutData()));
    QCOMPARE(env.tools.syncRuns.size(), runs + 1);
    QCOMPARE(statusText(w), said);
  }

  void keysThatReachTheWindowAreTaken() {
    Env env;
    OrvoMain &w = env.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    press.ignore();
    QCoreApplication::sendEvent(&w, &press);
    QVERIFY(press.isAccepted());
  }

  void aboutWindowShowsTheVersionAndClosesOnAClick() {
    OrvoAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About Orvo"));
    QCOMPARE(about.lVersion->text(), QStringLiteral("Version"));
    QSignalSpy closed(&about, &QDialog::finished);
    about.show();
    QCOMPARE(about.lVersion->text(), QStringLiteral("Version 1.0.0"));
    QVERIFY(!about.cLogo1->pixmap().isNull());
    // A click on the logo lands on cvExit, which lies above it.
    QTest::mouseClick(about.cvExit, Qt::LeftButton, {}, about.cLogo1->geometry().center());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!about.isVisible());

    about.show();
    QTest::keyClick(&about, Qt::Key_A);
    QCOMPARE(closed.count(), 2);
  }
};

QTEST_MAIN(TestOrvoMain)
#include "tst_orvomain.moc"
