// The menu bar as a keyboard user meets it, offscreen with scripted dialogs
// and the real lha64: an access key on every menu and item, Compression and
// Header Level as exclusive choices, Edit items enabled only when the focused
// widget can do them, Edit > Delete as the Delete key, Convert to Zip only
// with an archive open, and the About window as a dialog of the window.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <utility>

#include "app/archiveview.h"
#include "app/orvoabout.h"
#include "app/orvomain.h"
#include "archivefixture.h"
#include "fakedialogs.h"
#include "lha64path.h"
#include "platform/qttoolrunner.h"
#include "tempfolderlocations.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

struct Env : WindowEnv<QtToolRunner> {
  OrvoMain &start() {
    WindowEnv::start();
    QApplication::setActiveWindow(window.get());
    return *window;
  }
};

using windowtest::rowNames;

using windowtest::accessKey;

// What the Edit items say while the menu is open: U(ndo) T (cut) C(opy)
// P(aste) A (select all) for each enabled item, "-" for a disabled one.
QString editState(OrvoMain &w) {
  emit w.EditMenu->aboutToShow();  // what opening the menu sends
  QString s;
  for (auto [a, letter] : {std::pair{w.EditUndo, 'U'}, std::pair{w.EditCut, 'T'}, std::pair{w.EditCopy, 'C'},
                           std::pair{w.EditPaste, 'P'}, std::pair{w.EditSelectAll, 'A'}})
    s += a->isEnabled() ? QLatin1Char(letter) : QLatin1Char('-');
  return s;
}

}  // namespace

class TestMenus : public QObject {
  Q_OBJECT
private slots:
  void everyMenuAndItemHasAnAccessKey();
  void compressionAndHeaderLevelAreExclusiveChoices();
  void editItemsFollowTheFocusedWidget();
  void editDeleteDeletesTheSelectionAsTheDeleteKeyDoes_data();
  void editDeleteDeletesTheSelectionAsTheDeleteKeyDoes();
  void convertToZipWaitsForAnArchive();
  void aboutIsADialogOfTheWindowWithACloseButton();
};

void TestMenus::everyMenuAndItemHasAnAccessKey() {
  Env env;
  OrvoMain &w = env.start();
  const QStringList menus = windowtest::menuBarCaptions(w);
  QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Archive", "&Settings", "&Tools", "&Window", "&Help"}));
  QStringList keys;
  for (const QString &caption : menus) keys << accessKey(caption);
  QCOMPARE(keys, (QStringList{"F", "E", "A", "S", "T", "W", "H"}));

  // Within each menu every item has a key of its own.
  const QStringList faults = windowtest::itemsWithoutOwnKey(w);
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  // The settings caption that changes keeps its key.
  w.SettingsShowDetails->trigger();
  QCOMPARE(w.SettingsShowDetails->text(), QStringLiteral("Hide &Details"));
  w.SettingsShowDetails->trigger();
  QCOMPARE(w.SettingsShowDetails->text(), QStringLiteral("Show &Details"));
}

void TestMenus::compressionAndHeaderLevelAreExclusiveChoices() {
  Env env;
  OrvoMain &w = env.start();
  struct Choices {
    QList<QAction *> items;
    std::function<int()> value;
  };
  const Choices all[] = {
      {{w.Compressionlh7, w.Compressionlh6, w.Compressionlh5}, [&w] { return int(w.comp); }},
      {{w.HeaderLevel2, w.HeaderLevel1, w.HeaderLevel0}, [&w] { return int(w.headerlevel); }},
  };
  for (const Choices &c : all) {
    QActionGroup *group = c.items.first()->actionGroup();
    QVERIFY(group);
    QCOMPARE(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    QCOMPARE(group->actions(), c.items);
    QCOMPARE(group->checkedAction(), c.items.first());  // lh7, level 2 at first start
    QSet<int> values;
    for (QAction *a : c.items) {
      a->trigger();
      QCOMPARE(group->checkedAction(), a);
      values.insert(c.value());
      a->trigger();  // again: stays the one choice
      QCOMPARE(group->checkedAction(), a);
      int checkedCount = 0;
      for (QAction *other : c.items) checkedCount += other->isChecked();
      QCOMPARE(checkedCount, 1);
    }
    QCOMPARE(values.size(), 3);  // each item sets a value of its own
  }
  // "Save full path to files" is an on/off mark of its own.
  QVERIFY(w.SettingsSavefullpath->isCheckable());
  QVERIFY(!w.SettingsSavefullpath->actionGroup());
}

void TestMenus::editItemsFollowTheFocusedWidget() {
  Env env;
  OrvoMain &w = env.start();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
  // A text field in the window (as a later control might be).
  auto *field = new QLineEdit(w.centralWidget());
  field->setGeometry(400, 10, 100, 24);
  field->show();

  // The list has the focus at start: it selects all, nothing else.
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.lbViewer));
  QCOMPARE(editState(w), QStringLiteral("----A"));

  struct Step {
    const char *what;
    std::function<void()> act;
    const char *state;
  } steps[] = {
      {"empty field: paste only", [&] { field->setFocus(); }, "---P-"},
      {"typed text: undo, paste, select all", [&] { QTest::keyClicks(field, QStringLiteral("abc")); }, "U--PA"},
      {"text selected: everything", [&] { field->selectAll(); }, "UTCPA"},
      {"read-only: copy and select all", [&] { field->setReadOnly(true); }, "--C-A"},
      {"password: nothing leaves it",
       [&] {
         field->setReadOnly(false);
         field->setEchoMode(QLineEdit::Password);
         field->setText(QStringLiteral("secret"));  // and no undo history
         field->selectAll();
       },
       "---PA"},
      {"empty clipboard: no paste", [&] { QApplication::clipboard()->clear(); }, "----A"},
      {"back to the list", [&] { w.lbViewer->setFocus(); }, "----A"},
      {"a toolbar button: nothing", [&] { w.bbOpen->setFocus(); }, "-----"},
  };
  for (const Step &s : steps) {
    s.act();
    QTRY_VERIFY2_WITH_TIMEOUT(editState(w) == QLatin1String(s.state),
                              qPrintable(QString::fromLatin1(s.what) + QStringLiteral(": ") + editState(w)), 2000);
  }

  // Copy and Paste run the field's own editing.
  field->setEchoMode(QLineEdit::Normal);
  field->setText(QStringLiteral("copied"));
  field->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
  field->selectAll();
  editState(w);
  w.EditCopy->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copied"));
  field->clear();
  editState(w);
  w.EditPaste->trigger();
  QCOMPARE(field->text(), QStringLiteral("copied"));
}

void TestMenus::editDeleteDeletesTheSelectionAsTheDeleteKeyDoes_data() {
  QTest::addColumn<bool>("byMenu");
  QTest::newRow("Edit > Delete") << true;
  QTest::newRow("Delete key") << false;
}

void TestMenus::editDeleteDeletesTheSelectionAsTheDeleteKeyDoes() {
  ORVO_REQUIRE_LHA64();
  QFETCH(bool, byMenu);
  Env env;
  OrvoMain &w = env.start();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  const QString archive = fixture::makeArchive(
      env.folders.makeFolder(QStringLiteral("d")), QStringLiteral("d.lzh"),
      {{QStringLiteral("keep.txt"), "k"}, {QStringLiteral("gone 1.txt"), "g"}, {QStringLiteral("gone 2.txt"), "g"}});
  QVERIFY(!archive.isEmpty());
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  QTRY_COMPARE(w.lbViewer->rowCount(), 3);
  QList<int> rows;
  for (const QString &n : {QStringLiteral("gone 1.txt"), QStringLiteral("gone 2.txt")})
    rows << static_cast<int>(rowNames(w.lbViewer).indexOf(n));
  windowtest::selectRows(w, rows);

  // Edit's Delete item is the Delete key's action.
  QAction *editDelete = nullptr;
  for (QAction *a : w.EditMenu->actions())
    if (a->text() == QLatin1String("&Delete")) editDelete = a;
  QVERIFY(editDelete);
  QCOMPARE(editDelete->shortcut(), QKeySequence(QKeySequence::Delete));

  env.dialogs.answerConfirmDelete(true);
  if (byMenu) editDelete->trigger();
  else QTest::keyClick(w.lbViewer, Qt::Key_Delete);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::ConfirmDelete), 1);
  QVERIFY(windowtest::finishJob(w));
  QCOMPARE(rowNames(w.lbViewer), QStringList{QStringLiteral("keep.txt")});
  QCOMPARE(env.dialogs.failures, QStringList());
}

void TestMenus::convertToZipWaitsForAnArchive() {
  ORVO_REQUIRE_LHA64();
  Env env;
  OrvoMain &w = env.start();
  w.tmUIupdate_Action();
  QVERIFY(!w.ToolsConverttoZipItem->isEnabled());
  QVERIFY(w.ToolsConverttoLHaItem->isEnabled());  // a ZIP is chosen in its dialog

  const QString archive = fixture::makeArchive(env.folders.makeFolder(QStringLiteral("z")), QStringLiteral("z.lzh"),
                                               {{QStringLiteral("a.txt"), "a"}});
  QVERIFY(!archive.isEmpty());
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  QTRY_COMPARE(w.lbViewer->rowCount(), 1);
  w.tmUIupdate_Action();
  QVERIFY(w.ToolsConverttoZipItem->isEnabled());

  // New, cancelled: the archive stays open, and so does the conversion.
  env.dialogs.answerSaveArchive(QString());
  w.bbNew_Pressed();
  QCOMPARE(w.archive, archive);
  w.tmUIupdate_Action();
  QVERIFY(w.ToolsConverttoZipItem->isEnabled());
  // While a job runs it waits with the other commands.
  env.dialogs.answerOpenFiles({archive});  // the archive itself: nothing to add
  w.bbAdd_Pressed();
  QVERIFY(w.jobActive());
  QVERIFY(!w.ToolsConverttoZipItem->isEnabled());
  QVERIFY(windowtest::finishJob(w));
  QVERIFY(w.ToolsConverttoZipItem->isEnabled());
  QCOMPARE(env.dialogs.failures, QStringList());
}

void TestMenus::aboutIsADialogOfTheWindowWithACloseButton() {
  Env env;
  OrvoMain &w = env.start();
  OrvoAbout about(&w);
  QCOMPARE(about.parentWidget(), static_cast<QWidget *>(&w));
  QCOMPARE(about.windowType(), Qt::Dialog);
  QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
  QCOMPARE(about.windowIcon().pixmap(32).toImage(), w.windowIcon().pixmap(32).toImage());

  QSignalSpy closed(&about, &QDialog::finished);
  about.show();
  QVERIFY(QTest::qWaitForWindowExposed(&about));
  QVERIFY(about.bbClose);
  QCOMPARE(about.bbClose->text(), QStringLiteral("Close"));
  QVERIFY(about.bbClose->isVisible());
  // The button lies above the click-anywhere layer and inside the window,
  // clear of the notice.
  QVERIFY(about.rect().contains(about.bbClose->geometry()));
  QVERIFY(!about.bbClose->geometry().intersects(about.lCopyr->geometry()));
  QCOMPARE(about.childAt(about.bbClose->geometry().center()), static_cast<QWidget *>(about.bbClose));
  QTest::mouseClick(about.bbClose, Qt::LeftButton);
  QCOMPARE(closed.count(), 1);
  QVERIFY(!about.isVisible());
}

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
