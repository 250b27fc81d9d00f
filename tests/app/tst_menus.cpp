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
#include "savedsettings.h"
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

using windowtest::action;
using windowtest::button;
using windowtest::click;
using windowtest::list;
using windowtest::menu;
using windowtest::rowNames;
using windowtest::trigger;

using windowtest::accessKey;

// What the Edit items say while the menu is open: U(ndo) T (cut) C(opy)
// P(aste) A (select all) for each enabled item, "-" for a disabled one.
QString editState(OrvoMain &w) {
  emit menu(w, "EditMenu")->aboutToShow();  // what opening the menu sends
  QString s;
  for (auto [name, letter] : {std::pair{"EditUndo", 'U'}, std::pair{"EditCut", 'T'}, std::pair{"EditCopy", 'C'},
                              std::pair{"EditPaste", 'P'}, std::pair{"EditSelectAll", 'A'}})
    s += action(w, name)->isEnabled() ? QLatin1Char(letter) : QLatin1Char('-');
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
  QVERIFY(trigger(w, "SettingsShowDetails"));
  QCOMPARE(action(w, "SettingsShowDetails")->text(), QStringLiteral("Hide &Details"));
  QVERIFY(trigger(w, "SettingsShowDetails"));
  QCOMPARE(action(w, "SettingsShowDetails")->text(), QStringLiteral("Show &Details"));
}

void TestMenus::compressionAndHeaderLevelAreExclusiveChoices() {
  Env env;
  struct Choices {
    QList<const char *> items;
    std::function<int(const settings::Values &)> value;  // as the settings file keeps it
  };
  const Choices all[] = {
      {{"Compressionlh7", "Compressionlh6", "Compressionlh5"}, [](const settings::Values &v) { return int(v.comp); }},
      {{"HeaderLevel2", "HeaderLevel1", "HeaderLevel0"}, [](const settings::Values &v) { return int(v.headerlevel); }},
  };
  for (const Choices &c : all) {
    QSet<int> values;
    for (const char *name : c.items) {
      OrvoMain &w = env.start();
      QList<QAction *> items;
      for (const char *n : c.items) items << action(w, n);
      QActionGroup *group = items.first()->actionGroup();
      QVERIFY(group);
      QCOMPARE(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
      QCOMPARE(group->actions(), items);
      QAction *a = action(w, name);
      QVERIFY(trigger(w, name));
      QCOMPARE(group->checkedAction(), a);
      QVERIFY(trigger(w, name));  // again: stays the one choice
      QCOMPARE(group->checkedAction(), a);
      int checkedCount = 0;
      for (QAction *other : items) checkedCount += other->isChecked();
      QCOMPARE(checkedCount, 1);
      // What the choice sets is kept when the window closes.
      w.close();
      env.window.reset();
      values.insert(c.value(windowtest::savedSettings(env.folders.preferences())));
    }
    QCOMPARE(values.size(), 3);  // each item sets a value of its own
    // The next start checks the choice made last, and only it.
    OrvoMain &w = env.start();
    QCOMPARE(action(w, c.items.last())->actionGroup()->checkedAction(), action(w, c.items.last()));
    w.close();
    env.window.reset();
  }
  // At first start lh7 and level 2 are the choices.
  Env first;
  OrvoMain &w = first.start();
  QCOMPARE(action(w, "Compressionlh7")->actionGroup()->checkedAction(), action(w, "Compressionlh7"));
  QCOMPARE(action(w, "HeaderLevel2")->actionGroup()->checkedAction(), action(w, "HeaderLevel2"));
  // "Save full path to files" is an on/off mark of its own.
  QVERIFY(action(w, "SettingsSavefullpath")->isCheckable());
  QVERIFY(!action(w, "SettingsSavefullpath")->actionGroup());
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
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list(w)));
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
      {"back to the list", [&] { list(w)->setFocus(); }, "----A"},
      {"a toolbar button: nothing", [&] { button(w, "bbOpen")->setFocus(); }, "-----"},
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
  QVERIFY(trigger(w, "EditCopy"));
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copied"));
  field->clear();
  editState(w);
  QVERIFY(trigger(w, "EditPaste"));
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
  QTRY_COMPARE(list(w)->rowCount(), 3);
  QList<int> rows;
  for (const QString &n : {QStringLiteral("gone 1.txt"), QStringLiteral("gone 2.txt")})
    rows << static_cast<int>(rowNames(w).indexOf(n));
  windowtest::selectRows(w, rows);

  // Edit's Delete item is the Delete key's action.
  QAction *editDelete = nullptr;
  for (QAction *a : menu(w, "EditMenu")->actions())
    if (a->text() == QLatin1String("&Delete")) editDelete = a;
  QVERIFY(editDelete);
  QCOMPARE(editDelete->shortcut(), QKeySequence(QKeySequence::Delete));

  env.dialogs.answerConfirmDelete(true);
  if (byMenu) editDelete->trigger();
  else QTest::keyClick(list(w), Qt::Key_Delete);
  QCOMPARE(env.dialogs.count(FakeDialogs::Kind::ConfirmDelete), 1);
  QVERIFY(windowtest::finishJob(w));
  QCOMPARE(rowNames(w), QStringList{QStringLiteral("keep.txt")});
  QCOMPARE(env.dialogs.failures, QStringList());
}

void TestMenus::convertToZipWaitsForAnArchive() {
  ORVO_REQUIRE_LHA64();
  Env env;
  OrvoMain &w = env.start();
  QAction *toZip = action(w, "ToolsConverttoZip");
  QVERIFY(!toZip->isEnabled());
  QVERIFY(action(w, "ToolsConverttoLHa")->isEnabled());  // a ZIP is chosen in its dialog

  const QString archive = fixture::makeArchive(env.folders.makeFolder(QStringLiteral("z")), QStringLiteral("z.lzh"),
                                               {{QStringLiteral("a.txt"), "a"}});
  QVERIFY(!archive.isEmpty());
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  QTRY_COMPARE(list(w)->rowCount(), 1);
  QVERIFY(windowtest::finishJob(w));
  QVERIFY(toZip->isEnabled());

  // New, cancelled: the archive stays open, and so does the conversion.
  env.dialogs.answerSaveArchive(QString());
  QVERIFY(click(w, "bbNew"));
  QCOMPARE(w.session().archive(), archive);
  QCOMPARE(w.windowTitle(), QStringLiteral("Orvo - z.lzh"));
  QVERIFY(windowtest::finishJob(w));
  QVERIFY(toZip->isEnabled());
  // While a job runs it waits with the other commands.
  env.dialogs.answerOpenFiles({archive});  // the archive itself: nothing to add
  QVERIFY(click(w, "bbAdd"));
  QVERIFY(!w.idle());
  QVERIFY(!toZip->isEnabled());
  QVERIFY(windowtest::finishJob(w));
  QVERIFY(toZip->isEnabled());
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
