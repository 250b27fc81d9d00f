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

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "operations/archivesession.h"
#include "platform/qttoolrunner.h"

namespace {

// Answers every dialog from the fields set before the command.
class ScriptedDialogs final : public Dialogs {
public:
  QString archive, folder, addFolder;
  QStringList files;
  QString openArchive(const QString &) override { return archive; }
  QStringList openFiles(const QString &) override { return files; }
  QString openFolder(const QString &) override { return addFolder; }
  QString openZip(const QString &) override { return {}; }
  QString saveArchive(const QString &, const QString &) override { return archive; }
  QString chooseFolder(const QString &) override { return folder; }
  bool confirmDelete(qint64, qint64) override { return true; }
  OverwriteAnswer askOverwrite(const QString &, bool) override { return OverwriteAnswer::OverwriteAll; }
  // Each measured conversion writes over the one before it.
  ExistingFileAnswer askReplace(const QString &, bool) override { return ExistingFileAnswer::Replace; }
  ExistingEntriesAnswer askExistingEntries(const QStringList &) override { return ExistingEntriesAnswer::Replace; }
  bool confirmStopAndQuit() override { return true; }
  // A failed job makes the measurement meaningless: say so beside the figures.
  void reportFailure(const QString &heading, const QString &details) override {
    std::fprintf(stderr, "window reported: %s\n%s\n", qPrintable(heading), qPrintable(details));
  }
  bool reportDamage(const QString &heading, const QString &details) override {
    reportFailure(heading, details);
    return false;
  }
  void showAbout() override {}
};

class BenchFolders final : public SpecialFolders {
public:
  // The temporary folder is made private (0700), as the window requires.
  explicit BenchFolders(QString root, QString resources) : root_(std::move(root)), resources_(std::move(resources)) {
    QDir().mkpath(temporary());
    QFile::setPermissions(temporary(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString resources() const override { return resources_; }
  QString preferences() const override { return root_ + QStringLiteral("/config"); }
  QString desktop() const override { return root_ + QStringLiteral("/Desktop"); }
  QString temporary() const override { return root_ + QStringLiteral("/tmp"); }

private:
  QString root_, resources_;
};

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

// Lets the background listing of the open archive run to its end.
void waitListed(OrvoMain &w) {
  const auto *session = w.findChild<ArchiveSession *>();
  while (session && session->isListing()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Lets the window's job run to its end and the listing after it. While the
// job runs only the window's own 500 ms timer ticks; once it has ended the
// tick that lists the archive is made at once rather than up to 500 ms later.
void finishJob(OrvoMain &w) {
  while (w.jobActive() || w.threadhasended || w.zippit == 1) {
    // Sleeps until something happens (tool output, the timer, the end):
    // a busy loop here would take a core from the tool.
    if (w.runningJob()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    else QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!w.runningJob()) w.tmUIupdate_Action();
  }
  waitListed(w);
}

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

  ScriptedDialogs dialogs;
  BenchFolders folders(root, QCoreApplication::applicationDirPath());
  CountingRunner tools;
  Platform platform{dialogs, folders, tools};
  OrvoMain w(platform);
  w.show();
  dialogs.archive = archive;
  w.bbOpen_Pressed();
  waitListed(w);
  if (w.lbViewer->rowCount() != entries) {
    std::fprintf(stderr, "listed %d rows, expected %d\n", w.lbViewer->rowCount(), entries);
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
    dialogs.archive = archive;
    w.bbOpen_Pressed();
    waitListed(w);
    waitListed(w);
    w.lbViewer->selectAll();
    dialogs.folder = out2;
    t.start();
    w.bbExtract_Pressed();
    finishJob(w);
    windowExtract = std::min(windowExtract, seconds(t));
    removeTree(out1);
    removeTree(out2);

    // 2. Delete 1,000 of the rows (every 20th), each side on a fresh copy.
    QFile::remove(copy);
    QFile::remove(toolCopy);
    QFile::copy(pristine, copy);
    QFile::copy(pristine, toolCopy);
    dialogs.archive = copy;
    w.bbOpen_Pressed();
    waitListed(w);
    waitListed(w);
    QStringList doomed;
    QItemSelectionModel *sel = w.lbViewer->selectionModel();
    sel->clearSelection();
    for (int r = 0; r < entries && doomed.size() < 1000; r += 20) {
      doomed << w.lbViewer->cellTextAt(r, 0).trimmed();
      sel->select(w.lbViewer->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    toolDelete = std::min(toolDelete, runTimed(lha64, QStringList{QStringLiteral("-d"), toolCopy} + doomed));
    t.restart();
    w.bbDelete_Pressed();
    finishJob(w);
    windowDelete = std::min(windowDelete, seconds(t));
    // What a new listing of the archive would have added (the delete takes
    // the deleted rows out of the list instead).
    t.restart();
    w.listArchive();
    relist = std::min(relist, seconds(t));
  }
  dialogs.archive = archive;
  w.bbOpen_Pressed();
  waitListed(w);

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
  QWidget *vp = w.lbViewer->viewport();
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
  finishJob(w);
  const double windowDrop = seconds(t);
  const int dropRuns = tools.started - runsBefore;

  // 4. LHA to ZIP of the 20,000-entry archive (opened afresh).
  QFile::remove(copy);
  QFile::copy(pristine, copy);
  dialogs.archive = copy;
  w.bbOpen_Pressed();
  waitListed(w);
  const QString tree = root + QStringLiteral("/zip-tree");
  const double toolX = runTimed(lha64, {QStringLiteral("-x"), QStringLiteral("-w=") + tree, copy});
  const double toolZip = runTimed(QStringLiteral("bsdtar"),
                                  {QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("-cf"),
                                   root + QStringLiteral("/tool.zip"), QStringLiteral(".")},
                                  tree);
  removeTree(tree);
  t.restart();
  w.ToolsConverttoZip();
  finishJob(w);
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
