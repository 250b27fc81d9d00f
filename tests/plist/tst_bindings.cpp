// Window and control bindings, and the dump on the system clipboard, with
// real Qt widgets on the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <memory>

#include "plist/plistdocument.h"
#include "plist/qt/plistqt.h"

// Each slot below runs as one test, and init runs before every one of them.
class TestBindings : public QObject {
  Q_OBJECT

private:
  // folder and doc are replaced for every test; root() needs init to have run first.
  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<plist> doc;
  plistDict &root() { return *doc->root; }

private slots:
  // Every test starts from a new, missing file in a folder of its own.
  void init() {
    // The old document is released before the old folder is deleted together with its file.
    doc.reset();
    folder = std::make_unique<QTemporaryDir>();
    doc = std::make_unique<plist>((folder->path() + "/t.plist").toStdString());
  }

  // GetWindow on a missing key leaves the widget as it is. It stores the title as windowName and
  // the geometry under WindowPos, in a new child dictionary named by the key, at path
  // ":root:Main:WindowPos".
  void getWindowWithMissingKeyStoresTheWindowAndLeavesIt() {
    QWidget w;
    w.setWindowTitle("Main");
    w.setGeometry(30, 40, 300, 200);
    root().GetWindow("Main", &w);
    QCOMPARE(w.windowTitle(), QString("Main"));
    QCOMPARE(w.geometry(), QRect(30, 40, 300, 200));
    plistDict *c = root().child("Main");
    QCOMPARE(c->GetString("windowName"), std::string("Main"));
    plistDict *pos = c->child("WindowPos");
    QCOMPARE(pos->GetInteger("left"), 30);
    QCOMPARE(pos->GetInteger("top"), 40);
    QCOMPARE(pos->GetInteger("width"), 300);
    QCOMPARE(pos->GetInteger("height"), 200);
    QCOMPARE(pos->AbsolutePath(), std::string(":root:Main:WindowPos"));
  }

  // SetWindow records the title and geometry, and GetWindow puts both back after the widget has
  // changed. The same values come back from a second plist that reads the saved file.
  void setWindowThenMovingAndGetWindowRestores() {
    QWidget w;
    w.setWindowTitle("Before");
    w.setGeometry(10, 20, 400, 300);
    root().SetWindow("Win", &w);
    w.setWindowTitle("Moved");
    w.setGeometry(99, 98, 120, 110);
    root().GetWindow("Win", &w);
    QCOMPARE(w.windowTitle(), QString("Before"));
    QCOMPARE(w.geometry(), QRect(10, 20, 400, 300));
    // Survives a save and a fresh read.
    doc->Save();
    plist again((folder->path() + "/t.plist").toStdString());
    QWidget other;
    again.root->GetWindow("Win", &other);
    QCOMPARE(other.geometry(), QRect(10, 20, 400, 300));
    QCOMPARE(other.windowTitle(), QString("Before"));
  }

  // When the key holds a string, GetWindow sets error and changes neither the widget nor the
  // stored string.
  void getWindowOnAScalarKeyChangesNothing() {
    root().SetString("Win", "text");
    QWidget w;
    w.setGeometry(1, 2, 30, 40);
    root().GetWindow("Win", &w);
    QVERIFY(doc->error);
    QCOMPARE(w.geometry(), QRect(1, 2, 30, 40));
    QCOMPARE(root().GetString("Win"), std::string("text"));
  }

  // AppendWindow on an array adds one dictionary member, laid out as GetWindow stores it. On the
  // root, which is a dictionary, it only sets errorMessage.
  void appendWindow() {
    root().AddArray("wins");
    plistDict *wins = root().child("wins");
    QWidget w;
    w.setWindowTitle("One");
    w.setGeometry(5, 6, 70, 80);
    wins->AppendWindow(&w);
    QCOMPARE(wins->count(), 1);
    plistDict *m = wins->index(0);
    QVERIFY(m);
    QCOMPARE(m->GetString("windowName"), std::string("One"));
    QCOMPARE(m->child("WindowPos")->GetInteger("height"), 80);
    root().AppendWindow(&w);
    QCOMPARE(doc->errorMessage, std::string("root is not an array"));
  }

  // first and last pick the members to store, as these rows show: 1 to 10 of five gives b to e, a
  // first past the end stores all five, and -3 to 1 gives a and b.
  void setList_data() {
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("stored");
    const QStringList five = {"a", "b", "c", "d", "e"};
    QTest::newRow("first 1 last 10") << five << 1 << 10 << QStringList{"b", "c", "d", "e"};
    QTest::newRow("first beyond the end") << five << 9 << 10 << five;
    QTest::newRow("middle") << five << 1 << 2 << QStringList{"b", "c"};
    QTest::newRow("negative first") << five << -3 << 1 << QStringList{"a", "b"};
    QTest::newRow("empty list") << QStringList{} << 0 << 5 << QStringList{};
  }

  // SetList replaces the existing string under "recent" with an array without setting error.
  // GetList with base 0 reads the members back.
  void setList() {
    QFETCH(QStringList, list);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, stored);
    root().SetString("recent", "old scalar");
    root().SetList("recent", list, first, last);
    QVERIFY(!doc->error);
    plistDict *array = root().child("recent");
    QVERIFY(array->isArray);
    QStringList got;
    root().GetList("recent", got, 0);
    QCOMPARE(got, stored);
    QCOMPARE(array->count(), stored.size());
  }

  // Base 1 puts one empty string before the members, and whatever got held before is discarded. A
  // missing key gives an empty list, and GetType then reports "dict" for it.
  void getListWithBase() {
    root().SetList("l", {"x", "y"}, 0, 1);
    QStringList got = {"stale"};
    root().GetList("l", got, 1);
    QCOMPARE(got, (QStringList{"", "x", "y"}));
    root().GetList("missing", got, 0);
    QCOMPARE(got, QStringList{});
    QCOMPARE(root().GetType("missing"), std::string("dict"));
  }

  // AppendList adds the slice q and r as a single nested array member, so outer grows from one
  // member to two.
  void appendListAddsExactlyOneMember() {
    root().AddArray("outer");
    plistDict *outer = root().child("outer");
    outer->AppendString("before");
    outer->AppendList({"p", "q", "r"}, 1, 2);
    QCOMPARE(outer->count(), 2);
    plistDict *member = outer->index(1);
    QVERIFY(member && member->isArray);
    QCOMPARE(member->count(), 2);
    QCOMPARE(member->GetString("0"), std::string("q"));
    QCOMPARE(member->GetString("1"), std::string("r"));
  }

  // Each channel is written as uppercase hex without zero padding: 16, 171, 9 gives 10, AB, 9,
  // which is "10AB9", and black gives "000".
  void appendColor_data() {
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("FF0A") << QColor(255, 0, 10) << "FF0A";
    QTest::newRow("black") << QColor(0, 0, 0) << "000";
    QTest::newRow("mixed") << QColor(16, 171, 9) << "10AB9";
  }

  void appendColor() {
    QFETCH(QColor, color);
    QFETCH(QString, text);
    root().AddArray("colors");
    root().child("colors")->AppendColor(color);
    QCOMPARE(root().child("colors")->GetString("0"), text.toStdString());
    QCOMPARE(root().child("colors")->GetType("0"), std::string("string"));
  }

  // Each control is stored under its objectName. After the controls are cleared, the getters
  // restore their text, and QTextEdit and QPlainTextEdit both go through the edit-field calls.
  void textControls() {
    QTextEdit edit;
    edit.setObjectName("notes");
    edit.setPlainText("line one\nline two");
    QPlainTextEdit plain;
    plain.setObjectName("plain");
    plain.setPlainText("plain text");
    QLineEdit line;
    line.setObjectName("field");
    line.setText("typed");
    QLabel label;
    label.setObjectName("caption");
    label.setText("Caption");
    root().SetEditField(&edit);
    root().SetEditField(&plain);
    root().SetTextField(&line);
    root().SetStaticText(&label);
    edit.clear();
    plain.clear();
    line.clear();
    label.clear();
    root().GetEditField(&edit);
    root().GetEditField(&plain);
    root().GetTextField(&line);
    root().GetStaticText(&label);
    QCOMPARE(edit.toPlainText(), QString("line one\nline two"));
    QCOMPARE(plain.toPlainText(), QString("plain text"));
    QCOMPARE(line.text(), QString("typed"));
    QCOMPARE(label.text(), QString("Caption"));
  }

  // A getter on a missing key leaves the control unchanged and stores its current state under the
  // control's objectName.
  void getOnMissingKeyStoresTheCurrentState() {
    QCheckBox box;
    box.setObjectName("fullpath");
    box.setChecked(false);
    root().GetCheckbox(&box);
    QVERIFY(!box.isChecked());
    QVERIFY(root().Exists("fullpath"));
    QCOMPARE(root().GetBoolean("fullpath", true), false);
    QLineEdit line;
    line.setObjectName("name");
    line.setText("now");
    root().GetTextField(&line);
    QCOMPARE(line.text(), QString("now"));
    QCOMPARE(root().GetString("name"), std::string("now"));
  }

  // Check boxes and radio buttons are stored as booleans under their object names, and the getters
  // restore the checked state.
  void checkAndRadio() {
    QCheckBox box;
    box.setObjectName("details");
    box.setChecked(true);
    QRadioButton radio;
    radio.setObjectName("lh7");
    radio.setChecked(true);
    root().SetCheckbox(&box);
    root().SetRadio(&radio);
    box.setChecked(false);
    radio.setChecked(false);
    root().GetCheckbox(&box);
    root().GetRadio(&radio);
    QVERIFY(box.isChecked());
    QVERIFY(radio.isChecked());
    QCOMPARE(root().GetType("details"), std::string("boolean"));
  }

  // When "details" holds an integer, GetCheckbox clears the box and sets errorMessage. SetCheckbox
  // afterwards reports the same mismatch.
  void typeConflictGivesTheNeutralValue() {
    root().SetInteger("details", 3);
    QCheckBox box;
    box.setObjectName("details");
    box.setChecked(true);
    root().GetCheckbox(&box);
    QVERIFY(!box.isChecked());
    QCOMPARE(doc->errorMessage, std::string("Type Mismatch: details is a integer"));
    root().SetCheckbox(&box);
    QCOMPARE(doc->errorMessage, std::string("Type Mismatch: details is a integer"));
  }

  // After useSystemClipboard, Dump replaces the system clipboard text instead of appending to it,
  // so "old" is gone. Lines end in \r.
  void dumpGoesToTheSystemClipboard() {
    orvo::plistqt::useSystemClipboard();
    QGuiApplication::clipboard()->setText("old");
    root().SetString("k", "v");
    doc->Dump();
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r"));
    QVERIFY(text.contains("\t<key>k</key>\r\t<search/>\r\t<string>v</string>\r"));
    QVERIFY(text.endsWith("</dict>\r</plist>\r"));
    QVERIFY(!text.contains("old"));
    QCOMPARE(text.toStdString(), doc->DumpText());
  }
};

// The class is declared in this .cpp file, so its moc output is included at the end.
QTEST_MAIN(TestBindings)
#include "tst_bindings.moc"
