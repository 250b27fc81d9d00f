// The window under a Japanese locale, offscreen with scripted dialogs and the
// real lha64: the translators main installs give Japanese menus, buttons and
// column headings (each menu keeps an access key of its own per item), Qt's
// own texts come in Japanese too, and the status line keeps its untranslated
// start-up text and totals, whose format users and tests rely on.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QToolButton>

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "app/toolline.h"
#include "app/translations.h"
#include "archivefixture.h"
#include "lha64path.h"
#include "platform/qttoolrunner.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

using Env = WindowEnv<QtToolRunner>;

using windowtest::accessKey;
using windowtest::action;
using windowtest::button;
using windowtest::list;
using windowtest::statusText;

QStringList headings(ArchiveView *v) {
  QStringList out;
  for (int c = 0; c < v->model()->columnCount(); ++c) out << v->model()->headerData(c, Qt::Horizontal).toString();
  return out;
}

}  // namespace

class TestJapanese : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void menuBarAndButtonsSpeakJapanese();
  void menuItemsAreJapanese_data();
  void menuItemsAreJapanese();
  void detailsCaptionTogglesInJapanese();
  void statusTextsKeepTheirFormat();
};

void TestJapanese::initTestCase() {
  // What LANG=ja_JP.UTF-8 gives main: a Japanese default locale.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  QVERIFY(translations::install(*qApp, QLocale()));
}

void TestJapanese::menuBarAndButtonsSpeakJapanese() {
  Env env;
  OrvoMain &w = env.start();
  const QStringList menus = windowtest::menuBarCaptions(w);
  QCOMPARE(menus, (QStringList{"ファイル(&F)", "編集(&E)", "アーカイブ(&A)", "設定(&S)", "ツール(&T)", "ウインドウ(&W)",
                               "ヘルプ(&H)"}));
  // The access keys stay those of the English menus.
  QStringList keys;
  for (const QString &caption : menus) keys << accessKey(caption);
  QCOMPARE(keys, (QStringList{"F", "E", "A", "S", "T", "W", "H"}));
  const QStringList faults = windowtest::itemsWithoutOwnKey(w);
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  QCOMPARE(button(w, "bbOpen")->toolTip(), QStringLiteral("アーカイブを開く"));
  QCOMPARE(button(w, "bbExtract")->toolTip(), QStringLiteral("アーカイブからファイルを展開"));
  QCOMPARE(headings(list(w)), (QStringList{"名前", "サイズ", "圧縮後", "圧縮率", "方式", "CRC", "日時"}));
  // Qt's own texts (the standard dialogs' buttons) are Japanese as well.
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
}

void TestJapanese::menuItemsAreJapanese_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("caption");
  QTest::newRow("File > Open") << "FileOpen"
                               << "開く(&O)…";
  QTest::newRow("File > New") << "FileNew"
                              << "新規(&N)…";
  QTest::newRow("Archive > Add Files") << "ArchiveAdd"
                                       << "ファイルを追加(&A)…";
  QTest::newRow("Archive > Extract") << "ArchiveExtract"
                                     << "展開(&E)…";
  QTest::newRow("Archive > Delete") << "ArchiveDelete"
                                    << "削除(&D)";
  QTest::newRow("Settings > Show Details") << "SettingsShowDetails"
                                           << "詳細を表示(&D)";
  QTest::newRow("Tools > Convert to Zip") << "ToolsConverttoZip"
                                          << "ZIP に変換(&Z)";
  QTest::newRow("Help > About") << "About"
                                << "Orvo について(&A)";
}

void TestJapanese::menuItemsAreJapanese() {
  QFETCH(QString, item);
  QFETCH(QString, caption);
  Env env;
  OrvoMain &w = env.start();
  auto *a = w.findChild<QAction *>(item);
  QVERIFY2(a, qPrintable(item));
  QCOMPARE(a->text(), caption);
}

void TestJapanese::detailsCaptionTogglesInJapanese() {
  // The item's caption says what it will do; with a translated caption it
  // must still show, then hide, the detail columns.
  Env env;
  OrvoMain &w = env.start();
  QCOMPARE(list(w)->model()->columnCount(), 7);
  action(w, "SettingsShowDetails")->trigger();
  QCOMPARE(action(w, "SettingsShowDetails")->text(), QStringLiteral("詳細を隠す(&D)"));
  QCOMPARE(list(w)->model()->columnCount(), 10);
  action(w, "SettingsShowDetails")->trigger();
  QCOMPARE(action(w, "SettingsShowDetails")->text(), QStringLiteral("詳細を表示(&D)"));
  QCOMPARE(list(w)->model()->columnCount(), 7);
}

void TestJapanese::statusTextsKeepTheirFormat() {
  ORVO_REQUIRE_LHA64();
  Env env;
  OrvoMain &w = env.start();
  // The start-up text, word for word as in English.
  static const QRegularExpression startup(QStringLiteral(R"(^Orvo v\d+\.\d+\.\d+ x64 {156}lha64 v\d+\.\d+\.\d+$)"));
  QVERIFY2(startup.match(statusText(w)).hasMatch(), qPrintable(statusText(w)));

  const QString folder = env.folders.makeFolder(QStringLiteral("書類"));
  const QString archive = fixture::makeArchive(folder, QStringLiteral("日本語.lzh"),
                                               {{QStringLiteral("説明書.txt"), QByteArray(300, 'a')},
                                                {QStringLiteral("画像.png"), QByteArray("not really a picture")}});
  QVERIFY(!archive.isEmpty());
  env.dialogs.answerOpenArchive(archive);
  QTest::mouseClick(button(w, "bbOpen"), Qt::LeftButton);
  QTRY_COMPARE(list(w)->rowCount(), 2);
  QCOMPARE(env.dialogs.failures, QStringList());
  QStringList names{list(w)->cellTextAt(0, 0), list(w)->cellTextAt(1, 0)};
  names.sort();
  QCOMPARE(names, (QStringList{"画像.png", "説明書.txt"}));
  // The totals: English words, sizes in bytes, the ratio, the newest date.
  static const QRegularExpression totals(
      QStringLiteral(R"(^2 files    Size: 320  Packed: \d+   \d+\.\d%    Modified: \d{4}-\d\d-\d\d.*$)"));
  QVERIFY2(totals.match(statusText(w)).hasMatch(), qPrintable(statusText(w)));
  // Each row is as tall as the names need, kanji and kana included.
  const QFontMetrics fm(list(w)->font());
  const int need = fm.boundingRect(names.join(QString())).height();
  for (int row = 0; row < 2; ++row) {
    const QRect cell = list(w)->visualRect(list(w)->proxy()->index(row, 0));
    QVERIFY2(cell.height() >= need + 2, qPrintable(QStringLiteral("%1 < %2 + 2").arg(cell.height()).arg(need)));
  }
  // The tool's progress lines speak Japanese too; the name stays as it is.
  QCOMPARE(toolline::shown(QStringLiteral("Extracted 説明書.txt")), QStringLiteral("展開しました 説明書.txt"));
  QCOMPARE(toolline::shown(QStringLiteral("Adding big.bin 45%")), QStringLiteral("追加しています big.bin 45%"));
  QCOMPARE(toolline::shown(QStringLiteral("lha64: a.txt: CRC error")), QStringLiteral("lha64: a.txt: CRC error"));
}

QTEST_MAIN(TestJapanese)
#include "tst_japanese.moc"
