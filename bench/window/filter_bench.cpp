// The list's filter at scale, measured: the real window (offscreen) opens a
// 100,000-entry archive made by the real lha64, then the search field is
// typed into a key at a time, each key's time taken from the key to the
// list painted again. Printed beside the time the window takes to open the
// archive and the time lha64 takes to list it alone (its peer in the same
// run). Asserts nothing.
//
//   filter_bench [ENTRIES]   (default 100000; needs lha64 beside it)
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/previewwindow.h"
#include "benchwindow.h"
#include "platform/qttoolrunner.h"

namespace {

using bench::list;

// The window lists in the background: until its rows are in.
void waitListed(OrvoMain &w) { bench::waitIdle(w); }

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

struct Keystrokes {
  std::vector<double> ms;
  double mean() const {
    double s = 0;
    for (double v : ms) s += v;
    return ms.empty() ? 0 : s / double(ms.size());
  }
  double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// One key into the field, then the list painted: the time of both.
double typeKey(QLineEdit *field, ArchiveView *list, int key, const QString &text) {
  QElapsedTimer t;
  t.start();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(field, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(field, &release);
  QCoreApplication::processEvents();
  list->viewport()->repaint();
  return msSince(t);
}

// Types each text a letter at a time, then takes it back a letter at a time.
Keystrokes typeAndErase(QLineEdit *field, ArchiveView *list, const QStringList &texts, int *shownAtEnd) {
  Keystrokes k;
  for (const QString &text : texts) {
    for (const QChar c : text) k.ms.push_back(typeKey(field, list, 0, QString(c)));
    if (shownAtEnd) *shownAtEnd = std::max(*shownAtEnd, list->rowCount());
    for (qsizetype i = 0; i < text.size(); ++i) k.ms.push_back(typeKey(field, list, Qt::Key_Backspace, {}));
  }
  return k;
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
  const QString lha64 = QCoreApplication::applicationDirPath() + QStringLiteral("/lha64");
  if (!QFileInfo(lha64).isExecutable()) {
    std::fprintf(stderr, "lha64 not found beside filter_bench\n");
    return 1;
  }
  QTemporaryDir work;
  const QString root = work.path();
  const QString src = root + QStringLiteral("/src");
  QFile names(root + QStringLiteral("/names"));
  names.open(QIODevice::WriteOnly);
  for (int i = 0; i < entries; ++i) {
    const QString folder = QStringLiteral("dir%1").arg(i % 100, 2, 10, QLatin1Char('0'));
    const QString name = folder + QStringLiteral("/Report-%1.txt").arg(i, 6, 10, QLatin1Char('0'));
    if (i < 100) QDir().mkpath(src + u'/' + folder);
    QFile f(src + u'/' + name);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("entry ") + QByteArray::number(i) + '\n');
    names.write(name.toUtf8() + '\0');
  }
  names.close();
  const QString archive = root + QStringLiteral("/Large.lzh");
  {
    QProcess p;
    p.setWorkingDirectory(src);
    p.start(lha64, {QStringLiteral("-a"), QStringLiteral("--names-from=") + names.fileName(), archive});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
      std::fprintf(stderr, "lha64 -a failed\n");
      return 1;
    }
  }
  QDir(src).removeRecursively();

  bench::ScriptedDialogs dialogs;
  bench::BenchFolders folders(root, QCoreApplication::applicationDirPath());
  QtToolRunner tools;
  Platform platform{dialogs, folders, tools};
  OrvoMain w(platform);
  w.show();

  // The machine may be shared: the fastest of three rounds counts.
  double open = 1e12, tool = 1e12;
  for (int round = 0; round < 3; ++round) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(lha64, {QStringLiteral("--json"), QStringLiteral("-vv"), archive});
    p.waitForFinished(-1);
    tool = std::min(tool, msSince(t));
    t.restart();
    w.documentOpened(archive);
    waitListed(w);
    list(w)->viewport()->repaint();
    open = std::min(open, msSince(t));
  }
  if (list(w)->rowCount() != entries) {
    std::fprintf(stderr, "listed %d rows, expected %d\n", list(w)->rowCount(), entries);
    return 1;
  }

  w.findChild<QAction *>(QStringLiteral("EditFind"))->trigger();
  auto *field = w.findChild<QLineEdit *>(QStringLiteral("findField"));
  if (!field) {
    std::fprintf(stderr, "no search field\n");
    return 1;
  }
  // A name typed out (the rows narrow to one), a folder, a pattern with
  // wildcards; each taken back again (the rows widen to all).
  const QStringList texts{QStringLiteral("report-012345"), QStringLiteral("dir42/"), QStringLiteral("r*7?.txt")};
  int widest = 0;
  const Keystrokes unsorted = typeAndErase(field, list(w), texts, &widest);
  list(w)->sortByColumn(0, Qt::DescendingOrder);
  const Keystrokes byName = typeAndErase(field, list(w), texts, nullptr);
  list(w)->sortByColumn(1, Qt::AscendingOrder);
  const Keystrokes bySize = typeAndErase(field, list(w), texts, nullptr);

  std::printf("filter benchmark: %d entries; fastest of 3 rounds for opening\n", entries);
  std::printf("%-26s %10s %10s %8s\n", "", "window ms", "tool ms", "ratio");
  std::printf("%-26s %10.1f %10.1f %8.2f  (lha64 --json -vv alone)\n", "open the archive", open, tool, open / tool);
  for (const auto &[label, k] : {std::pair<const char *, const Keystrokes &>{"key in the filter", unsorted},
                                 {"  sorted by name", byName},
                                 {"  sorted by size", bySize}})
    std::printf("%-26s %10.1f %10s %8.3f  (max %.1f ms of %zu keys; mean / open)\n", label, k.mean(), "",
                k.mean() / open, k.max(), k.ms.size());

  // The preview of a large text.
  const QString textSrc = root + QStringLiteral("/text");
  QDir().mkpath(textSrc);
  {
    QFile f(textSrc + QStringLiteral("/big.txt"));
    f.open(QIODevice::WriteOnly);
    QByteArray block;
    for (int i = 0; block.size() < 49000000; ++i)
      block += "line " + QByteArray::number(i) + " of a long text, to see the first screen come before the rest\n";
    block.truncate(49000000);
    f.write(block);
  }
  const QString textArchive = root + QStringLiteral("/Text.lzh");
  {
    QProcess p;
    p.setWorkingDirectory(textSrc);
    p.start(lha64, {QStringLiteral("-a"), QStringLiteral("-o5"), textArchive, QStringLiteral("big.txt")});
    p.waitForFinished(-1);
  }
  QDir(textSrc).removeRecursively();
  w.findChild<QLineEdit *>(QStringLiteral("findField"))->clear();
  w.documentOpened(textArchive);
  waitListed(w);
  list(w)->setSelectedRow(0);
  auto *previewWindow = w.findChild<PreviewWindow *>(QStringLiteral("previewWindow"));
  QElapsedTimer t;
  double firstScreen = -1, lastTick = 0, longestPause = 0;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double now = msSince(t);
    longestPause = std::max(longestPause, now - lastTick);
    lastTick = now;
  });
  QObject::connect(previewWindow, &PreviewWindow::pageShown, [&](PreviewWindow::Page) {
    if (firstScreen < 0) firstScreen = msSince(t);
  });
  t.start();
  ticker.start();
  w.findChild<QAction *>(QStringLiteral("FilePreview"))->trigger();
  while (previewWindow->isLoading() || previewWindow->page() == PreviewWindow::Page::Loading)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double whole = msSince(t);
  ticker.stop();
  std::printf("%-26s %10.1f  first screen; whole text after %.1f ms; the window answered within %.1f ms throughout%s\n",
              "preview of 49 MB of text", firstScreen, whole, longestPause,
              previewWindow->text().size() == 49000000 ? "" : " (text incomplete!)");
  w.close();
  return 0;
}
