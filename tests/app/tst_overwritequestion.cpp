// The overwrite question as the window asks it (offscreen, the real lha64,
// answers through the scripted dialogs): it names the file it is about, and
// once answered the status line no longer reads "Overwrite?".
#include <QLabel>
#include <QMetaObject>
#include <QTest>

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "archivefixture.h"
#include "fakedialogs.h"
#include "lha64path.h"
#include "platform/qttoolrunner.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace {

using Env = WindowEnv<QtToolRunner>;
using windowtest::readFile;
using windowtest::writeFile;

}  // namespace

class TestOverwriteQuestion : public QObject {
  Q_OBJECT
private slots:
  void theQuestionNamesTheFile_data();
  void theQuestionNamesTheFile();
};

void TestOverwriteQuestion::theQuestionNamesTheFile_data() {
  QTest::addColumn<QList<int>>("answers");
  QTest::addColumn<QStringList>("named");
  QTest::addColumn<QStringList>("replaced");
  using A = OverwriteAnswer;
  const QString a = QStringLiteral("docs/read me.txt"), b = QStringLiteral("zz.txt");
  QTest::newRow("overwrite, skip") << QList<int>{int(A::Overwrite), int(A::Skip)} << QStringList{a, b}
                                   << QStringList{a};
  QTest::newRow("skip, overwrite") << QList<int>{int(A::Skip), int(A::Overwrite)} << QStringList{a, b}
                                   << QStringList{b};
  QTest::newRow("overwrite all") << QList<int>{int(A::OverwriteAll)} << QStringList{a} << QStringList{a, b};
  QTest::newRow("skip, overwrite all") << QList<int>{int(A::Skip), int(A::OverwriteAll)} << QStringList{a, b}
                                       << QStringList{b};
}

void TestOverwriteQuestion::theQuestionNamesTheFile() {
  ORVO_REQUIRE_LHA64();
  QFETCH(QList<int>, answers);
  QFETCH(QStringList, named);
  QFETCH(QStringList, replaced);
  Env env;
  OrvoMain &w = env.start();
  const QMap<QString, QByteArray> content{{QStringLiteral("docs/read me.txt"), "from the archive 1\n"},
                                          {QStringLiteral("zz.txt"), "from the archive 2\n"}};
  const QString archive =
      fixture::makeArchive(env.folders.makeFolder(QStringLiteral("a")), QStringLiteral("o.lzh"), content);
  QVERIFY(!archive.isEmpty());
  w.documentOpened(archive);
  QVERIFY(windowtest::waitListed(w));
  QTRY_COMPARE(windowtest::list(w)->rowCount(), 2);
  const QString out = env.folders.makeFolder(QStringLiteral("out"));
  const QByteArray mine = "the user's own\n";
  for (const QString &n : content.keys()) QVERIFY(writeFile(out + QLatin1Char('/') + n, mine));

  // The status line while each question is open, and as soon as the last
  // answer has been given (read from an event queued from inside the
  // question, so it runs before the tool can have printed anything).
  QStringList whileAsked;
  QString rightAfter;
  env.dialogs.whileOpen = [&](FakeDialogs::Kind k) {
    if (k != FakeDialogs::Kind::AskOverwrite) return;
    whileAsked << windowtest::statusText(w);
    if (whileAsked.size() == answers.size())
      QMetaObject::invokeMethod(
          &w, [&] { rightAfter = windowtest::statusText(w); }, Qt::QueuedConnection);
  };
  windowtest::selectRows(w, {0, 1});
  env.dialogs.answerChooseFolder(out);
  for (int a : answers) env.dialogs.answerOverwrite(OverwriteAnswer(a));
  QVERIFY(windowtest::click(w, "bbExtract"));
  QVERIFY(windowtest::finishJob(w));

  QCOMPARE(env.dialogs.overwriteNames, named);
  QCOMPARE(whileAsked, QStringList(named.size(), QStringLiteral("Overwrite?")));
  QCOMPARE(rightAfter, replaced.size() == 1 ? QStringLiteral("Overwriting ") + replaced.first()
                                            : QStringLiteral("Overwriting %1 files").arg(replaced.size()));
  for (const QString &n : content.keys())
    QCOMPARE(readFile(out + QLatin1Char('/') + n), replaced.contains(n) ? content[n] : mine);
  QCOMPARE(env.dialogs.pending(), 0);
  QCOMPARE(env.dialogs.failures, QStringList());
}

QTEST_MAIN(TestOverwriteQuestion)
#include "tst_overwritequestion.moc"
