// The window at scale, measured: the real window (offscreen, dialogs answered
// by script) runs the real lha64 on a 20,000-entry archive, and each
// operation is timed against the tool doing the same work alone, in the same
// run. Prints the times and four ratios; asserts nothing.
//
//   window_bench [ENTRIES]   (default 20000; needs lha64 beside it, bsdtar)
//
//   extract all      window Extract of every row   / lha64 -x of the archive
//   delete 1,000     window Delete of 1,000 rows    / one lha64 -d with those names
//   drop 1,000       runs of the tool for a drop of 1,000 files of one folder
//                    (and its time / lha64 -a of those files)
//   LHA to ZIP       window Convert to Zip          / lha64 -x + bsdtar --format zip
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>

#include "benchwindow.h"
#include "platform/qttoolrunner.h"

namespace {

using bench::list;

// Counts the runs of the tool (and passes them on to the real runner).
class CountingRunner final : public ToolRunner {
public:
  QtToolRunner real;
  int started = 0;
  ToolResult runSync(const ToolCommand &c) override { return real.runSync(c); }
  ToolResult runSyncApart(const ToolCommand &c) override { return real.runSyncApart(c); }
  ToolProcess *start(const ToolCommand &c, QObject *parent) override {
    ++started;
    return real.start(c, parent);
  }
};

double seconds(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

double runTimed(const QString &program, const QStringList &args, const QString &cwd = {}) {
  QProcess p;
  if (!cwd.isEmpty()) p.setWorkingDirectory(cwd);
  p.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer t;
  t.start();
  p.start(program, args);
  p.waitForFinished(-1);
  const double s = seconds(t);
  if (p.exitCode() != 0) std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAll().constData());
  return s;
}

// Opens `path` as the user does: the Open button, the archive chosen.
void openArchive(OrvoMain &w, bench::ScriptedDialogs &dialogs, const QString &path) {
  dialogs.archive = path;
  bench::part<QAbstractButton>(w, "bbOpen")->click();
  bench::waitIdle(w);
}

void click(OrvoMain &w, const char *button) { bench::part<QAbstractButton>(w, button)->click(); }

void removeTree(const QString &path) { QDir(path).removeRecursively(); }

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int entries = argc > 1 ? std::atoi(argv[1]) : 20000;
  const QString lha64 = QCoreApplication::applicationDirPath() + QStringLiteral("/lha64");
  if (!QFileInfo(lha64).isExecutable()) {
    std::fprintf(stderr, "lha64 not found beside window_bench\n");
    return 1;
  }
  QTemporaryDir work;
  const QString root = work.path();
  const QString src = root + QStringLiteral("/src");
  QDir().mkpath(src);
  QStringList names;
  for (int i = 0; i < entries; ++i) {
    const QString name =
        QStringLiteral("d%1/file%2.txt").arg(i % 50, 2, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0'));
    QDir().mkpath(QFileInfo(src + u'/' + name).path());
    QFile f(src + u'/' + name);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("entry ") + QByteArray::number(i) + '\n' + QByteArray(200 + i % 300, char('a' + i % 26)));
    names << name;
  }
  // Files only: the tool is given the files, so no folder entries are made.
  const QString archive = root + QStringLiteral("/Big.lzh");
  runTimed(lha64, QStringList{QStringLiteral("-a"), archive} + names, src);
  const QString namesFile = root + QStringLiteral("/all.names");
  {
    QFile f(namesFile);
    f.open(QIODevice::WriteOnly);
    for (const QString &n : names) f.write(n.toUtf8() + '\0');
  }
  const QString pristine = root + QStringLiteral("/Pristine.lzh");
  QFile::copy(archive, pristine);
  std::printf("window benchmark: %d entries, files only; fastest of 3 rounds for extract and delete\n", entries);

  bench::ScriptedDialogs dialogs;
  bench::BenchFolders folders(root, QCoreApplication::applicationDirPath());
  CountingRunner tools;
  Platform platform{dialogs, folders, tools};
  OrvoMain w(platform);
  w.show();
  openArchive(w, dialogs, archive);
  if (list(w)->rowCount() != entries) {
    std::fprintf(stderr, "listed %d rows, expected %d\n", list(w)->rowCount(), entries);
    return 1;
  }

  // The machine may be shared: each measurement is taken in several rounds,
  // the tool and the window in turn, and the fastest of each counts.
  const int rounds = 3;
  double toolExtract = 1e9, toolNamed = 1e9, windowExtract = 1e9, toolDelete = 1e9, windowDelete = 1e9, relist = 1e9;
  const QString copy = root + QStringLiteral("/Copy.lzh");
  const QString toolCopy = root + QStringLiteral("/ToolCopy.lzh");
  QElapsedTimer t;
  for (int round = 0; round < rounds; ++round) {
    // 1. Extract all rows.
    const QString out1 = root + QStringLiteral("/out-tool"), out2 = root + QStringLiteral("/out-window");
    toolExtract = std::min(toolExtract, runTimed(lha64, {QStringLiteral("-x"), QStringLiteral("-w=") + out1, archive}));
    removeTree(out1);
    // The same extraction with every name listed, as the window runs it.
    toolNamed = std::min(toolNamed, runTimed(lha64, {QStringLiteral("-x"), QStringLiteral("-w=") + out1,
                                                     QStringLiteral("--names-from=") + namesFile, archive}));
    QDir().mkpath(out2);
    openArchive(w, dialogs, archive);
    list(w)->selectAll();
    dialogs.folder = out2;
    t.start();
    click(w, "bbExtract");
    bench::waitIdle(w);
    windowExtract = std::min(windowExtract, seconds(t));
    removeTree(out1);
    removeTree(out2);

    // 2. Delete 1,000 of the rows (every 20th), each side on a fresh copy.
    QFile::remove(copy);
    QFile::remove(toolCopy);
    QFile::copy(pristine, copy);
    QFile::copy(pristine, toolCopy);
    openArchive(w, dialogs, copy);
    QStringList doomed;
    QItemSelectionModel *sel = list(w)->selectionModel();
    sel->clearSelection();
    for (int r = 0; r < entries && doomed.size() < 1000; r += 20) {
      doomed << list(w)->nameAt(r);
      sel->select(list(w)->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    toolDelete = std::min(toolDelete, runTimed(lha64, QStringList{QStringLiteral("-d"), toolCopy} + doomed));
    t.restart();
    click(w, "bbDelete");
    bench::waitIdle(w);
    windowDelete = std::min(windowDelete, seconds(t));
    // What a new listing of the archive would have added (the delete takes
    // the deleted rows out of the list instead).
    t.restart();
    w.documentOpened(copy);
    bench::waitIdle(w);
    relist = std::min(relist, seconds(t));
  }
  openArchive(w, dialogs, archive);

  // 3. Drop 1,000 files of one folder.
  const QString dropFolder = root + QStringLiteral("/drop");
  QDir().mkpath(dropFolder);
  QList<QUrl> urls;
  QStringList dropNames;
  for (int i = 0; i < 1000; ++i) {
    const QString name = QStringLiteral("dropped%1.txt").arg(i, 4, 10, QLatin1Char('0'));
    QFile f(dropFolder + u'/' + name);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("dropped ") + QByteArray::number(i) + QByteArray(300, 'x'));
    urls << QUrl::fromLocalFile(dropFolder + u'/' + name);
    dropNames << name;
  }
  QFile::remove(toolCopy);
  QFile::copy(archive, toolCopy);
  const double toolAdd = runTimed(lha64, QStringList{QStringLiteral("-a"), toolCopy} + dropNames, dropFolder);
  QMimeData mime;
  mime.setUrls(urls);
  QWidget *vp = list(w)->viewport();
  const int runsBefore = tools.started;
  t.restart();
  // As a file manager's drag arrives: enter, move, drop.
  const QPoint at = vp->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(vp, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(vp, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(vp, &drop);
  bench::waitIdle(w);
  const double windowDrop = seconds(t);
  const int dropRuns = tools.started - runsBefore;

  // 4. LHA to ZIP of the 20,000-entry archive (opened afresh).
  QFile::remove(copy);
  QFile::copy(pristine, copy);
  openArchive(w, dialogs, copy);
  const QString tree = root + QStringLiteral("/zip-tree");
  const double toolX = runTimed(lha64, {QStringLiteral("-x"), QStringLiteral("-w=") + tree, copy});
  const double toolZip = runTimed(QStringLiteral("bsdtar"),
                                  {QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("-cf"),
                                   root + QStringLiteral("/tool.zip"), QStringLiteral(".")},
                                  tree);
  removeTree(tree);
  t.restart();
  bench::part<QAction>(w, "ToolsConverttoZip")->trigger();
  bench::waitIdle(w);
  const double windowZip = seconds(t);
  const bool zipWritten = QFileInfo(root + QStringLiteral("/Copy.zip")).size() > 0;

  std::printf("%-14s %10s %10s %8s %s\n", "operation", "window s", "tool s", "ratio", "target");
  std::printf("%-14s %10.2f %10.2f %8.2f %s\n", "extract all", windowExtract, toolExtract, windowExtract / toolExtract,
              "<= 1.5");
  std::printf("%-14s %10.2f %10.2f %8.2f %s\n", "  (tool, named)", windowExtract, toolNamed, windowExtract / toolNamed,
              "the same run with --names-from");
  std::printf("%-14s %10.2f %10.2f %8.2f %s (a new listing would add %.2f s)\n", "delete 1,000", windowDelete,
              toolDelete, windowDelete / toolDelete, "<= 1.5", relist);
  std::printf("%-14s %10.2f %10.2f %8.2f %s (%d run%s of the tool)\n", "drop 1,000", windowDrop, toolAdd,
              windowDrop / toolAdd, "1 rewrite", dropRuns, dropRuns == 1 ? "" : "s");
  std::printf("%-14s %10.2f %10.2f %8.2f %s%s\n", "LHA to ZIP", windowZip, toolX + toolZip,
              windowZip / (toolX + toolZip), "<= 2", zipWritten ? "" : " (no ZIP written!)");
  w.close();
  return 0;
}
