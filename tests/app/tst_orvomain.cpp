// The main window under the offscreen platform, with scripted dialogs,
// special folders in a temporary folder and the real lha64: first start,
// opening and listing, the menus, settings kept across a restart, the recent
// list, the layout, the About window.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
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
#include "lha64path.h"
#include "listing/archivelistmodel.h"
#include "listing/commands.h"
#include "platform/qttoolrunner.h"
#include "tempfolderlocations.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

// A listing of files of these names and sizes, as the tool's records give it.
records::Run listingOf(std::initializer_list<std::pair<const char *, quint64>> files) {
  records::Run run;
  for (const auto &[name, size] : files) {
    records::Entry e;
    e.name = QString::fromUtf8(name);
    e.kind = QStringLiteral("file");
    e.size = size;
    e.packed = 10;
    e.method = QStringLiteral("-lh5-");
    e.crc = 0xabcd;
    e.mtime = 1577836800;
    e.permissions = QStringLiteral("-rw-r--r--");
    e.uid = 1;
    e.gid = 2;
    run.entries.push_back(e);
  }
  return run;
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

QStringList recentCaptions(OrvoMain &w) {
  QStringList out;
  for (QAction *a : w.FileOpenRecent->actions()) out << a->text();
  return out;
}

// What the archive tool beside the window says it is: "lha64 VERSION".
QString toolVersionLine(const QString &lha64) {
  QProcess p;
  p.start(lha64, {QStringLiteral("--version")});
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

using windowtest::rowNames;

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
    QCOMPARE(checked(w.SettingsCompression), QStringList{"lh7"});
    QCOMPARE(checked(w.SettingsHeaderLevel), QStringList{"2"});
    QVERIFY(!w.SettingsSavefullpath->isChecked());
    QCOMPARE(w.SettingsShowDetails->text(), QStringLiteral("Show &Details"));
    QCOMPARE(headings(w.lbViewer), (QStringList{"Name", "Size", "Packed", "Ratio", "Method", "CRC", "Date"}));
    QVERIFY(w.FileOpenRecent->actions().isEmpty());
    QVERIFY(w.recents.isEmpty());
    QVERIFY(w.archivepath.isEmpty() && w.extractpath.isEmpty() && w.addpath.isEmpty());
    QVERIFY(w.comp == CompressionMethod::lh7);
    QVERIFY(w.headerlevel == HeaderLevel::level2);
    QVERIFY(!w.details && !w.fullpath);
    QVERIFY(w.archive.isEmpty());
    // The tool beside the executable, by its path.
    QCOMPARE(w.lha, env.folders.resources() + QStringLiteral("/lha64"));
    // The start-up text: version, 156 blanks, the tool that ships beside
    // the window, named and versioned as the tool itself says.
    ORVO_REQUIRE_LHA64();
    const QString tool = toolVersionLine(env.folders.resources() + QStringLiteral("/lha64"));
    QCOMPARE(tool, QStringLiteral("lha64 1.0.0"));
    const QString credit = QStringLiteral("lha64 v") + tool.section(u' ', 1);
    QCOMPARE(w.lbStatus->text(), QStringLiteral("Orvo v1.0.0 x64") + QString(156, u' ') + credit);
    // On screen its two halves sit at the two ends of the line.
    auto *status = qobject_cast<StatusLabel *>(w.lbStatus);
    QVERIFY(status);
    const StatusLabel::Shown shown = status->shownAt(w.lbStatus->width() - 4);
    QCOMPARE(shown.left, QStringLiteral("Orvo v1.0.0 x64"));
    QCOMPARE(shown.right, credit);
    QVERIFY(!w.pw1->isVisible());
    for (QToolButton *b : {w.bbOpen, w.bbNew}) QVERIFY(b->isEnabled());
    // Nothing is open yet: the commands that act on an archive wait for one.
    for (QToolButton *b : {w.bbAdd, w.bbDelete, w.bbExtract}) QVERIFY(!b->isEnabled());
    QVERIFY(w.tmUIupdate->isActive());
    QCOMPARE(w.tmUIupdate->interval(), 500);
    QCOMPARE(w.lbViewer->header()->sortIndicatorSection(), -1);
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
    QTest::mouseClick(w.bbOpen, Qt::LeftButton);
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(env.dialogs.failures, QStringList());
    QCOMPARE(env.dialogs.startFolders.value(0), env.folders.desktop());  // first run: the desktop
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - Data.lzh"));
    QCOMPARE(w.archive, archive);
    QCOMPARE(w.archivepath, folder);
    QStringList rows = rowNames(w.lbViewer);
    rows.removeAll(QStringLiteral("docs/"));  // the folder's own entry, if the tool writes one
    rows.sort();
    QCOMPARE(rows, (QStringList{"docs/read me.txt", "it's \"odd\" $HOME.txt", "pic.png"}));
    QCOMPARE(w.lbViewer->model()->columnCount(), 7);
    const int r = int(rowNames(w.lbViewer).indexOf(QStringLiteral("docs/read me.txt")));
    QCOMPARE(w.lbViewer->cellTextAt(r, 1), QStringLiteral("300"));
    QCOMPARE(w.lbViewer->cellTextAt(r, 4), QStringLiteral("-lh5-"));
    QVERIFY2(w.lbStatus->text().startsWith(QStringLiteral("%1 files    Size: ").arg(w.lbViewer->rowCount())),
             qPrintable(w.lbStatus->text()));
    QVERIFY(w.lbStatus->text().contains(QStringLiteral("    Modified: ")));
    QCOMPARE(recentCaptions(w), QStringList{"Data.lzh"});
    const int rowCount = w.lbViewer->rowCount();

    // Extract and Delete once a row is selected.
    w.lbViewer->setSelectedRow(0);
    for (QToolButton *b : {w.bbAdd, w.bbDelete, w.bbExtract}) QVERIFY(b->isEnabled());

    // The next dialog starts in the archive's folder; a cancel changes
    // nothing: the archive stays open with its rows and title.
    env.dialogs.answerOpenArchive(QString());
    QVERIFY(w.FileOpen_Action());
    QVERIFY(windowtest::waitListed(w));
    QCOMPARE(env.dialogs.startFolders.value(1), folder);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - Data.lzh"));
    QCOMPARE(w.archive, archive);
    QCOMPARE(w.lbViewer->rowCount(), rowCount);
    QCOMPARE(env.dialogs.reports, QStringList());
  }

  void aFailedListingKeepsStatusAndTitle() {
    Env env;
    OrvoMain &w = env.start();
    w.archive = QStringLiteral("/x/y.lzh");
    w.parseList(listingOf({{"a", 4}}), true);
    QCOMPARE(w.lbViewer->rowCount(), 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - y.lzh"));
    const QString status = w.lbStatus->text();
    w.parseList(records::Run{}, false);
    QCOMPARE(w.lbViewer->rowCount(), 0);
    QCOMPARE(w.lbStatus->text(), status);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - y.lzh"));
  }

  void aMissingArchiveHandedOverDoesNothing() {
    Env env;
    OrvoMain &w = env.start();
    const QString gone = env.folders.root() + QStringLiteral("/gone.lzh");
    w.documentOpened(gone);
    QVERIFY(windowtest::waitListed(w));
    QVERIFY(w.recents.isEmpty());
    QVERIFY(w.archivepath.isEmpty());
    QCOMPARE(w.windowTitle(), QStringLiteral("Orvo"));
    // Said in words, not in silence.
    QCOMPARE(env.dialogs.reports, QStringList{QStringLiteral("There is no file at %1. | ").arg(gone)});
  }

  void menusChangeTheSettings() {
    Env env;
    OrvoMain &w = env.start();
    w.Compressionlh5->trigger();
    QVERIFY(w.comp == CompressionMethod::lh5);
    QCOMPARE(checked(w.SettingsCompression), QStringList{"lh5"});
    w.Compressionlh5->trigger();  // again: stays
    QCOMPARE(checked(w.SettingsCompression), QStringList{"lh5"});
    w.HeaderLevel0->trigger();
    QCOMPARE(checked(w.SettingsHeaderLevel), QStringList{"0"});
    w.SettingsSavefullpath->trigger();
    QVERIFY(w.fullpath && w.SettingsSavefullpath->isChecked());
    w.SettingsSavefullpath->trigger();
    QVERIFY(!w.fullpath && !w.SettingsSavefullpath->isChecked());

    w.archive = QStringLiteral("/x/y.lzh");
    w.parseList(listingOf({{"a", 4}}), true);
    w.SettingsShowDetails->trigger();
    QVERIFY(w.details);
    QCOMPARE(w.SettingsShowDetails->text(), QStringLiteral("Hide &Details"));
    QCOMPARE(headings(w.lbViewer).size(), 10);
    QCOMPARE(w.lbViewer->cellTextAt(0, 7), QString());  // empty until listed again
    QCOMPARE(w.lbViewer->cellTextAt(0, 0), QStringLiteral("a"));
    w.SettingsShowDetails->trigger();
    QVERIFY(!w.details);
    QCOMPARE(w.SettingsShowDetails->text(), QStringLiteral("Show &Details"));
    QCOMPARE(headings(w.lbViewer).size(), 7);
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
    w.Compressionlh5->trigger();
    w.HeaderLevel0->trigger();
    w.SettingsShowDetails->trigger();
    w.SettingsSavefullpath->trigger();
    w.extractpath = QStringLiteral("/some where/out");
    w.addpath = QStringLiteral("/add/here");

    OrvoMain &again = env.restart();
    QVERIFY(again.comp == CompressionMethod::lh5);
    QVERIFY(again.headerlevel == HeaderLevel::level0);
    QVERIFY(again.details);
    QVERIFY(again.fullpath);
    QCOMPARE(checked(again.SettingsCompression), QStringList{"lh5"});
    QCOMPARE(checked(again.SettingsHeaderLevel), QStringList{"0"});
    QVERIFY(again.SettingsSavefullpath->isChecked());
    QCOMPARE(again.SettingsShowDetails->text(), QStringLiteral("Hide &Details"));
    QCOMPARE(headings(again.lbViewer).size(), 10);
    QCOMPARE(again.archivepath, QFileInfo(archive).absolutePath());
    QCOMPARE(again.extractpath, QStringLiteral("/some where/out"));
    QCOMPARE(again.addpath, QStringLiteral("/add/here"));
    QCOMPARE(recentCaptions(again), QStringList{"One's.lzh"});
    QCOMPARE(again.recents, QStringList{QStringLiteral("One's.lzh^") + archive});

    const QString text = env.settingsText();
    for (const char *key :
         {"version", "comp", "headerlevel", "details", "fullpath", "archivepath", "extractpath", "addpath", "recent0"})
      QVERIFY2(text.contains(QStringLiteral("<key>%1</key>").arg(QLatin1String(key))), key);
    QVERIFY(text.contains(QStringLiteral("<string>1.0.0x64</string>")));

    // Choosing the restored item opens the archive.
    again.FileOpenRecent->actions().value(0)->trigger();
    QVERIFY(windowtest::waitListed(again));
    QCOMPARE(again.windowTitle(), QStringLiteral("Orvo - One's.lzh"));
    QCOMPARE(again.lbViewer->rowCount(), 1);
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
    QCOMPARE(checked(w.SettingsCompression), QStringList{"lh6"});
    QCOMPARE(checked(w.SettingsHeaderLevel), QStringList{"0"});
    // A boolean read of a string gives false: the detail view starts off.
    QVERIFY(!w.details);
    QCOMPARE(headings(w.lbViewer).size(), 7);
    // A blank path part is skipped; a missing file is still listed at start.
    QCOMPARE(w.recents, QStringList{"x.lzh^/nowhere/x.lzh"});
    QCOMPARE(recentCaptions(w), QStringList{"x.lzh"});

    env.restart();
    // A key of the wrong type is replaced by the window's value, stored with
    // its own type; keys read as stored keep their value.
    const QString text = env.settingsText();
    QVERIFY2(text.contains(QStringLiteral("<key>details</key>\n\t<false/>")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("<string>true</string>")));
    QVERIFY(text.contains(QStringLiteral("<key>comp</key>\n\t<string>6</string>")));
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
    QCOMPARE(w.recents.size(), 5);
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

  void aNewArchiveNotYetWrittenIsRecordedButNotOffered() {
    ORVO_REQUIRE_LHA64();
    Env env;
    OrvoMain &w = env.start();
    const QString folder = env.folders.makeFolder(QStringLiteral("n"));
    w.documentOpened(fixture::makeArchive(folder, QStringLiteral("old.lzh"), {{QStringLiteral("x"), "x"}}));
    QVERIFY(windowtest::waitListed(w));
    w.recentAdd(folder + QStringLiteral("/Archive.lha"));  // what New does before the add job runs
    QCOMPARE(w.recents.size(), 2);
    QVERIFY(w.recents[0].startsWith(QStringLiteral("Archive.lha^")));
    QCOMPARE(recentCaptions(w), QStringList{"old.lzh"});
  }

  void editItemsRunTheFocusedControlsOwnEditing() {
    Env env;
    OrvoMain &w = env.start();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.parseList(listingOf({{"a", 1}, {"b", 1}}), true);
    w.lbViewer->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.lbViewer));
    w.EditSelectAll->trigger();
    QCOMPARE(w.lbViewer->selectedRowCount(), 2);
    w.EditPaste->trigger();  // the list has no paste of its own: nothing happens
    QCOMPARE(w.lbViewer->rowCount(), 2);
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
    QVERIFY(QFile::remove(gone));
    OrvoMain &again = env.restart();
    QCOMPARE(recentCaptions(again), (QStringList{"keep.lzh", "gone.lzh"}));
    again.FileOpenRecent->actions().value(1)->trigger();
    QCOMPARE(again.lbViewer->rowCount(), 0);
    QCOMPARE(again.windowTitle(), QStringLiteral("Orvo"));
    // Said in words, and the archive that is gone leaves the list and the menu.
    QCOMPARE(env.dialogs.reports.size(), 1);
    QVERIFY(env.dialogs.reports.first().startsWith(QStringLiteral("There is no file at %1. | ").arg(gone)));
    QCOMPARE(recentCaptions(again), QStringList{"keep.lzh"});
    QCOMPARE(again.recents.size(), 1);
    again.FileOpenRecent->actions().value(0)->trigger();
    QCOMPARE(again.windowTitle(), QStringLiteral("Orvo - keep.lzh"));
    QCOMPARE(recentCaptions(again), QStringList{"keep.lzh"});
  }

  void layoutFollowsTheWindowEdges() {
    Env env;
    OrvoMain &w = env.start();
    QWidget *pane = w.centralWidget();
    QCOMPARE(pane->size(), QSize(750, 440));
    QCOMPARE(w.lbViewer->geometry(), QRect(0, 64, 750, 356));
    QCOMPARE(w.bbNew->geometry(), QRect(0, 0, 54, 64));
    QCOMPARE(w.bbOpen->geometry(), QRect(54, 0, 54, 64));
    QCOMPARE(w.bbAdd->geometry(), QRect(108, 0, 54, 64));
    QCOMPARE(w.bbExtract->geometry(), QRect(162, 0, 54, 64));
    QCOMPARE(w.bbDelete->geometry(), QRect(270, 0, 54, 64));
    QCOMPARE(w.pw1->geometry(), QRect(227, 17, 30, 32));
    QCOMPARE(w.cLogo1->geometry(), QRect(529, 8, 160, 52));
    QCOMPARE(w.cLogo2->geometry(), QRect(688, 8, 52, 52));
    QCOMPARE(w.lbStatus->geometry(), QRect(0, 420, 750, 20));

    w.resize(w.width() + 250, w.height() + 160);
    QTRY_COMPARE(pane->size(), QSize(1000, 600));
    QCOMPARE(w.lbViewer->geometry(), QRect(0, 64, 1000, 516));
    QCOMPARE(w.bbDelete->geometry(), QRect(270, 0, 54, 64));
    QCOMPARE(w.pw1->geometry(), QRect(227, 17, 30, 32));
    QCOMPARE(w.cLogo1->geometry(), QRect(779, 8, 160, 52));
    QCOMPARE(w.cLogo2->geometry(), QRect(938, 8, 52, 52));
    QCOMPARE(w.lbStatus->geometry(), QRect(0, 580, 1000, 20));

    // Never smaller than 600 × 320, which a 1280 × 900 screen at a scale
    // factor of 2 still holds; the logos keep clear of the toolbar.
    w.resize(300, 200);
    QTRY_COMPARE(pane->size(), QSize(600, 320));
    QVERIFY(w.cLogo1->geometry().left() >= w.bbStop->geometry().right());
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
    QVERIFY(!w.cLogo1->pixmap().isNull());
    QVERIFY(!w.cLogo2->pixmap().isNull());
  }

  void menuBarHasEveryItem() {
    Env env;
    OrvoMain &w = env.start();
    QStringList menus;
    for (QAction *a : w.MainMenuBar->actions()) menus << a->text();
    QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Archive", "&Settings", "&Tools", "&Window", "&Help"}));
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
    QCOMPARE(w.About->menuRole(), QAction::AboutRole);
    QCOMPARE(w.FileOpenRecent->title(), QStringLiteral("Open &Recent"));
    // New comes right above Open; Edit > Delete and Archive > Delete are one
    // action; Stop (Escape) waits for a job.
    QCOMPARE(w.FileMenu->actions().indexOf(w.FileNew) + 1, w.FileMenu->actions().indexOf(w.FileOpen));
    QCOMPARE(w.EditClear, w.ArchiveDelete);
    QVERIFY(w.EditMenu->actions().contains(w.ArchiveDelete));
    QVERIFY(w.ArchiveMenu->actions().contains(w.ArchiveDelete));
    QCOMPARE(w.ArchiveStop->shortcut(), QKeySequence(Qt::Key_Escape));
    QVERIFY(!w.ArchiveStop->isEnabled());
    // No key is bound twice: Qt would find it ambiguous and fire neither.
    QMap<QString, QString> bound;
    for (QAction *a : w.findChildren<QAction *>())
      for (const QKeySequence &k : a->shortcuts()) {
        QVERIFY2(!bound.contains(k.toString()) || bound[k.toString()] == a->objectName(),
                 qPrintable(k.toString() + " on " + bound[k.toString()] + " and " + a->objectName()));
        bound.insert(k.toString(), a->objectName());
      }

    env.dialogs.expectAbout();
    w.About->trigger();
    QCOMPARE(env.dialogs.count(FakeDialogs::Kind::About), 1);
    QCOMPARE(env.dialogs.failures, QStringList());
  }

  void sortingAndPressedRow() {
    Env env;
    OrvoMain &w = env.start();
    w.parseList(listingOf({{"big", 1000}, {"small", 999}}), true);
    QCOMPARE(rowNames(w.lbViewer), (QStringList{"big", "small"}));  // listing order
    w.lbViewer->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(rowNames(w.lbViewer), (QStringList{"small", "big"}));
    int result = 0;
    QVERIFY(w.lbViewer_RowComparison(0, 1, 1, result));
    QCOMPARE(result, -1);
    QVERIFY(!w.lbViewer_RowComparison(0, 1, 0, result));

    // A press on a row remembers it; one below the last row gives -1, and the
    // press still reaches the list (the row gets selected).
    const QRect r1 = w.lbViewer->visualRect(w.lbViewer->model()->index(1, 0));
    QTest::mouseClick(w.lbViewer->viewport(), Qt::LeftButton, {}, r1.center());
    QCOMPARE(w.rrow, 1);
    QVERIFY(w.lbViewer->rowSelectedAt(1));
    QTest::mouseClick(w.lbViewer->viewport(), Qt::LeftButton, {}, QPoint(5, w.lbViewer->viewport()->height() - 3));
    QCOMPARE(w.rrow, -1);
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
