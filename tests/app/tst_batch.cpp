// The batch modes of orvo without the main window: the command line, the
// names that never overwrite, and extraction and adding run through the job
// layer with the real lha64, checked on disk. Offscreen, dialogs by script.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "app/batchcommandline.h"
#include "app/batchmode.h"
#include "app/batchrun.h"
#include "app/batchwindow.h"
#include "app/freename.h"
#include "damagedarchive.h"
#include "fakedialogs.h"
#include "lha64path.h"
#include "listing/commands.h"
#include "platform/qttoolrunner.h"
#include "tempfolderlocations.h"

namespace {

// Makes the parent folders first, so nested names such as "docs/b.txt" can be written directly.
// WriteOnly truncates an existing file. The result is true only when the open succeeds and every
// byte is written.
bool writeFile(const QString &path, const QByteArray &data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty file read
// the same. Contents comparisons then fail without any extra check.
QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the built lha64 in `folder`; its output, or a failed test.
QString lha64(const QString &folder, const QStringList &args, int *exitCode = nullptr) {
  // Merged channels put the tool's standard output and error into one text. Listing checks such as
  // "-lh5-" search that whole text.
  QProcess p;
  p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(orvo_test::lha64Path(), args);
  // Waits up to 60 seconds. The exit code and output are read only after this wait.
  p.waitForFinished(60000);
  if (exitCode) *exitCode = p.exitCode();
  return QString::fromUtf8(p.readAll());
}

// Everything under `folder`, relative, sorted; folders end in "/".
QStringList tree(const QString &folder) {
  // Hidden entries are included, so leftover dot-folders such as ".orvo-…" show up in the tree.
  QStringList out;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    // Each entry is made relative to `folder`, with "/" added for folders. For example,
    // folder/docs/b.txt gives "docs/b.txt" and folder/docs gives "docs/".
    out << QDir(folder).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? "/" : "");
  }
  // Sorting makes the result independent of iteration order, so whole trees can be compared with
  // QCOMPARE.
  out.sort();
  return out;
}

// Makes `archive` in `folder` from the files (relative name -> contents),
// written into a source folder of their own first.
QString makeArchive(const QString &folder, const QString &archive, const QList<QPair<QString, QByteArray>> &files) {
  // The source folder is named after the archive (for example "src-Box.lzh"), so two archives made
  // in the same folder never share sources.
  const QString src = folder + QStringLiteral("/src-") + archive;
  QStringList tops;
  // Each distinct first path component is collected once. For example, "a.txt" and "docs/b.txt"
  // give tops {"a.txt", "docs"}, and these are handed to lha64 so that "docs/b.txt" is stored
  // under its relative name.
  for (const auto &[name, data] : files) {
    writeFile(src + u'/' + name, data);
    const QString top = name.section(u'/', 0, 0);
    if (!tops.contains(top)) tops << top;
  }
  const QString path = folder + u'/' + archive;
  int status = -1;
  // Runs inside `src`, so the stored names are relative to it rather than absolute.
  const QString out = lha64(src, QStringList{QStringLiteral("-a"), path} + tops, &status);
  // A failure only warns, and the path is still returned. The callers' later checks on the
  // archive's contents are what fail the test.
  if (status != 0) qWarning("lha64 -a failed: %s", qPrintable(out));
  // Removing the sources leaves only the archive in `folder`, which the before/after tree
  // comparisons rely on.
  QDir(src).removeRecursively();
  return path;
}

// Bundles a real tool runner, temporary special folders, and a BatchRun built from them. Members
// are initialised in declaration order, so `run` is built after `tools` and `folders`, which it is
// handed.
struct Runner {
  QtToolRunner tools;
  TempSpecialFolders folders;
  BatchRun run{tools, orvo_test::lha64Path(), folders.temporary()};
  // The temporary folder is created up front; BatchRun is given its path.
  Runner() { QDir().mkpath(folders.temporary()); }
  // Spins the event loop until the run is no longer running, for at most 60 seconds. It returns
  // false on timeout, so QVERIFY(r.wait()) fails instead of hanging.
  bool wait() {
    return QTest::qWaitFor([this] { return !run.isRunning(); }, 60000);
  }
};

}  // namespace

// Each slot with a matching _data slot is run once per row that _data adds. The slots that drive
// BatchRun or runBatchMode use the real lha64 and check the results on disk.
class TestBatch : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { ORVO_REQUIRE_LHA64(); }

  void commandLine_data();
  void commandLine();
  void candidateNames_data();
  void candidateNames();
  void topLevelNames();
  void suggestedArchiveNames_data();
  void suggestedArchiveNames();

  void extractHere_data();
  void extractHere();
  void extractToMakesTheFolder();
  void damagedArchiveKeepsWhatCameOutAndSaysSo();
  void damagedArchiveIsExtractedPastTheDamage();
  void aNamedPipeIsRefusedWithoutWaiting();
  void stopBeforeTheExtractionLeavesNothing();
  void progressWindowStopsTheRun();
  void addUsesTheSettingsAndReportsMissingFiles();
  void addWithFullPathStoresPathsBelowTheRoot();
  void askingModesAndFailureReports();
  void addToLeavesExistingEntriesUnlessTold_data();
  void addToLeavesExistingEntriesUnlessTold();
  void escapeStopsTheRun();
};

// "/w" stands as the working folder. Relative names are made absolute against it and cleaned, so
// "sub/../b.lzh" becomes "/w/b.lzh". Every row that expects an error expects Mode::Help.
void TestBatch::commandLine_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("target");
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<bool>("error");
  using batch::Mode;
  const QStringList none;
  QTest::newRow("files open the window") << QStringList{"a.lzh", "/x/b.lzh"} << int(Mode::Window) << QString()
                                         << QStringList{"/w/a.lzh", "/x/b.lzh"} << false;
  QTest::newRow("extract here") << QStringList{"--extract-here", "a.lzh", "sub/../b.lzh"} << int(Mode::ExtractHere)
                                << QString() << QStringList{"/w/a.lzh", "/w/b.lzh"} << false;
  QTest::newRow("extract to") << QStringList{"--extract-to", "out", "a.lzh"} << int(Mode::ExtractTo)
                              << QString("/w/out") << QStringList{"/w/a.lzh"} << false;
  QTest::newRow("extract to, = form") << QStringList{"--extract-to=/o", "a.lzh"} << int(Mode::ExtractTo)
                                      << QString("/o") << QStringList{"/w/a.lzh"} << false;
  QTest::newRow("extract asks") << QStringList{"--extract", "a.lzh"} << int(Mode::Extract) << QString()
                                << QStringList{"/w/a.lzh"} << false;
  QTest::newRow("compress") << QStringList{"--compress", "dir"} << int(Mode::Compress) << QString()
                            << QStringList{"/w/dir"} << false;
  QTest::newRow("compress asks for files")
      << QStringList{"--compress"} << int(Mode::Compress) << QString() << none << false;
  // "--" ends the options, so "-g" after it is taken as a file, "/w/-g".
  QTest::newRow("add to") << QStringList{"--add-to", "a.lzh", "f", "--", "-g"} << int(Mode::AddTo)
                          << QString("/w/a.lzh") << QStringList{"/w/f", "/w/-g"} << false;
  QTest::newRow("help") << QStringList{"--help"} << int(Mode::Help) << QString() << none << false;
  QTest::newRow("version") << QStringList{"--version"} << int(Mode::Version) << QString() << none << false;
  QTest::newRow("extract here without archives")
      << QStringList{"--extract-here"} << int(Mode::Help) << QString() << none << true;
  QTest::newRow("add to without files") << QStringList{"--add-to", "a.lzh"} << int(Mode::Help) << QString("/w/a.lzh")
                                        << none << true;
  QTest::newRow("extract to without its folder")
      << QStringList{"--extract-to"} << int(Mode::Help) << QString() << none << true;
  QTest::newRow("two modes") << QStringList{"--extract-here", "--compress", "a.lzh"} << int(Mode::Help) << QString()
                             << none << true;
  QTest::newRow("unknown option") << QStringList{"--explode", "a.lzh"} << int(Mode::Help) << QString() << none << true;
  QTest::newRow("add to, replacing") << QStringList{"--add-to", "a.lzh", "--replace", "f"} << int(Mode::AddTo)
                                     << QString("/w/a.lzh") << QStringList{"/w/f"} << false;
  QTest::newRow("add to, skipping") << QStringList{"--skip-existing", "--add-to", "a.lzh", "f"} << int(Mode::AddTo)
                                    << QString("/w/a.lzh") << QStringList{"/w/f"} << false;
  // --replace and --skip-existing together are an error, as is either one outside --add-to (next
  // row).
  QTest::newRow("replace and skip at once") << QStringList{"--add-to", "a.lzh", "--replace", "--skip-existing", "f"}
                                            << int(Mode::Help) << QString("/w/a.lzh") << none << true;
  QTest::newRow("replace without add to")
      << QStringList{"--extract-here", "--replace", "a.lzh"} << int(Mode::Help) << QString() << none << true;
}

// "orvo" stands in the program-name position of the argument list. Target and files are compared
// only when no error is expected, so those columns are not checked on error rows.
void TestBatch::commandLine() {
  QFETCH(QStringList, args);
  QFETCH(int, mode);
  QFETCH(QString, target);
  QFETCH(QStringList, files);
  QFETCH(bool, error);
  const batch::Request r = batch::parse(QStringList{"orvo"} + args, "/w");
  QCOMPARE(int(r.mode), mode);
  QCOMPARE(!r.error.isEmpty(), error);
  if (!error) {
    QCOMPARE(r.target, target);
    QCOMPARE(r.files, files);
  }
}

// n = 1 keeps the name as it is. Otherwise " (n)" goes before the last extension of a file. For
// example, "a.tar.gz" with 3 gives "a.tar (3).gz". A folder, or a name whose only dot leads it,
// takes the suffix at the end.
void TestBatch::candidateNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("n");
  QTest::addColumn<bool>("folder");
  QTest::addColumn<QString>("expected");
  QTest::newRow("first is the name") << "notes.txt" << 1 << false << "notes.txt";
  QTest::newRow("file keeps its extension") << "notes.txt" << 2 << false << "notes (2).txt";
  QTest::newRow("last extension only") << "a.tar.gz" << 3 << false << "a.tar (3).gz";
  QTest::newRow("dot file") << ".profile" << 2 << false << ".profile (2)";
  QTest::newRow("no extension") << "README" << 2 << false << "README (2)";
  QTest::newRow("folder with a dot") << "v1.2" << 2 << true << "v1.2 (2)";
  QTest::newRow("folder") << "Photos" << 10 << true << "Photos (10)";
}

void TestBatch::candidateNames() {
  QFETCH(QString, name);
  QFETCH(int, n);
  QFETCH(bool, folder);
  QFETCH(QString, expected);
  QCOMPARE(freename::candidate(name, n, folder), expected);
}

// Each first path component appears once, whether it came from a file, a nested file or a folder
// entry ending in "/". archiveStem drops the last extension, but a name made only of a leading dot
// part is kept whole.
void TestBatch::topLevelNames() {
  QCOMPARE(freename::topLevelNames({"docs/a.txt", "readme", "docs/sub/b.txt", "docs/"}),
           (QStringList{"docs", "readme"}));
  QCOMPARE(freename::topLevelNames({"only/x", "only/y/z"}), QStringList{"only"});
  QCOMPARE(freename::archiveStem("/a/Photos.lzh"), QString("Photos"));
  QCOMPARE(freename::archiveStem("/a/noext"), QString("noext"));
  QCOMPARE(freename::archiveStem("/a/.hidden"), QString(".hidden"));
}

// One item gives its own stem plus ".lzh". Several items give the name of the folder holding them.
// A taken name is bumped through the candidate numbers: with "Pictures.lzh" and "Pictures (2).lzh"
// present, "Pictures (3).lzh" is expected.
void TestBatch::suggestedArchiveNames_data() {
  QTest::addColumn<QStringList>("items");  // relative to the test folder "Work"
  QTest::addColumn<QStringList>("taken");  // archives that exist already
  QTest::addColumn<QString>("expected");
  QTest::newRow("one folder") << QStringList{"Pictures"} << QStringList{} << "Pictures.lzh";
  QTest::newRow("one file") << QStringList{"notes.txt"} << QStringList{} << "notes.lzh";
  QTest::newRow("several: the folder they are in")
      << QStringList{"notes.txt", "Pictures"} << QStringList{} << "Work.lzh";
  QTest::newRow("taken") << QStringList{"Pictures"} << QStringList{"Pictures.lzh", "Pictures (2).lzh"}
                         << "Pictures (3).lzh";
}

// Work always holds the Pictures folder and notes.txt; only the taken archives vary per row. The
// expected name is always inside Work.
void TestBatch::suggestedArchiveNames() {
  QFETCH(QStringList, items);
  QFETCH(QStringList, taken);
  QFETCH(QString, expected);
  QTemporaryDir root;
  const QString work = root.path() + "/Work";
  QDir().mkpath(work + "/Pictures");
  writeFile(work + "/notes.txt", "n");
  for (const QString &t : taken) writeFile(work + u'/' + t, "x");
  QStringList files;
  for (const QString &i : items) files << work + u'/' + i;
  QCOMPARE(suggestedArchive(files), work + u'/' + expected);
}

// Extract Here on one archive, with some names already taken beside it.
void TestBatch::extractHere_data() {
  QTest::addColumn<QStringList>("entries");   // files of the archive Box.lzh
  QTest::addColumn<QStringList>("taken");     // files beside it before
  QTest::addColumn<QString>("made");          // what the run makes
  QTest::addColumn<QStringList>("madeTree");  // what is inside it
  QTest::addColumn<QString>("sample");        // a file the run made ...
  QTest::addColumn<QString>("sampleEntry");   // ... and the entry it holds
  QTest::newRow("several entries: a folder named after the archive")
      << QStringList{"a.txt", "docs/b.txt"} << QStringList{} << "Box" << QStringList{"a.txt", "docs/", "docs/b.txt"}
      << "Box/docs/b.txt"
      << "docs/b.txt";
  QTest::newRow("one file: the file itself")
      << QStringList{"only.txt"} << QStringList{} << "only.txt" << QStringList{} << "only.txt"
      << "only.txt";
  QTest::newRow("one folder: the folder itself") << QStringList{"docs/b.txt", "docs/c/d.txt"} << QStringList{} << "docs"
                                                 << QStringList{"b.txt", "c/", "c/d.txt"} << "docs/c/d.txt"
                                                 << "docs/c/d.txt";
  // "Box" is taken as a folder (it holds keep.txt) and "Box (2)" as a plain file. Both kinds count
  // as taken, so the run makes "Box (3)".
  QTest::newRow("folder name taken") << QStringList{"a.txt", "b.txt"} << QStringList{"Box/keep.txt", "Box (2)"}
                                     << "Box (3)" << QStringList{"a.txt", "b.txt"} << "Box (3)/b.txt"
                                     << "b.txt";
  // The made file's name is bumped, but it still holds the entry "only.txt", as the sample check
  // shows.
  QTest::newRow("file name taken") << QStringList{"only.txt"} << QStringList{"only.txt"} << "only (2).txt"
                                   << QStringList{} << "only (2).txt"
                                   << "only.txt";
}

// The archive and the taken names are in place before `before` is recorded, so the checks below
// see only what the run adds.
void TestBatch::extractHere() {
  QFETCH(QStringList, entries);
  QFETCH(QStringList, taken);
  QFETCH(QString, made);
  QFETCH(QStringList, madeTree);
  QFETCH(QString, sample);
  QFETCH(QString, sampleEntry);
  Runner r;
  const QString here = r.folders.makeFolder("here");
  QList<QPair<QString, QByteArray>> files;
  // Each entry's contents name the entry, so reading one made file proves which entry landed
  // there.
  for (const QString &e : entries) files << qMakePair(e, ("contents of " + e).toUtf8());
  const QString archive = makeArchive(here, "Box.lzh", files);
  for (const QString &t : taken) writeFile(here + u'/' + t, "old");
  const QStringList before = tree(here);

  // An empty target means beside each archive.
  r.run.extract({archive}, QString());
  QVERIFY(r.wait());
  QVERIFY2(r.run.succeeded(), qPrintable(r.run.failures().join('\n')));
  // made() names exactly one path per archive: the folder or file the run created.
  QCOMPARE(r.run.made(), QStringList{here + u'/' + made});
  // Nothing that was there changed, and nothing but `made` was added.
  for (const QString &t : taken)
    if (QFileInfo(here + u'/' + t).isFile()) QCOMPARE(readFile(here + u'/' + t), QByteArray("old"));
  QStringList after = tree(here);
  // Each entry seen before must still exist. removeOne also strips it from `after`, leaving only
  // new entries to check.
  for (const QString &p : before) QVERIFY2(after.removeOne(p), qPrintable(p + " is gone"));
  for (const QString &p : after)
    QVERIFY2(p == made || p.startsWith(made + "/"), qPrintable(p + " was made besides " + made));
  // Skipped when `made` is a single file: the tree of a file path is empty.
  if (!madeTree.isEmpty()) QCOMPARE(tree(here + u'/' + made), madeTree);
  QCOMPARE(readFile(here + u'/' + sample), ("contents of " + sampleEntry).toUtf8());
}

// "out/deeper" does not exist yet, so the run must make it with its parents. One.lzh holds a
// single file, so one.txt lands directly in `out`. Two.lzh holds two entries, so it gets a folder
// named "Two".
void TestBatch::extractToMakesTheFolder() {
  Runner r;
  const QString here = r.folders.makeFolder("here");
  const QString one = makeArchive(here, "One.lzh", {{"one.txt", "1"}});
  const QString two = makeArchive(here, "Two.lzh", {{"x.txt", "x"}, {"y.txt", "y"}});
  const QString out = r.folders.root() + "/out/deeper";
  r.run.extract({one, two}, out);
  QVERIFY(r.wait());
  QVERIFY2(r.run.succeeded(), qPrintable(r.run.failures().join('\n')));
  QCOMPARE(tree(out), (QStringList{"Two/", "Two/x.txt", "Two/y.txt", "one.txt"}));
  // The folder the run makes must be readable by others.
  QCOMPARE(QFileInfo(out + "/Two").permissions() & QFile::ReadOther, QFile::ReadOther);
}

// A damaged archive is extracted up to the damage; the damage is reported in
// the tool's words, the next archive is still extracted, and no private
// folder is left behind.
void TestBatch::damagedArchiveKeepsWhatCameOutAndSaysSo() {
  // The second entry is made about 20000 lines long so that it holds most of the archive. Cutting
  // the archive in half then falls inside that entry's data while first.txt stays whole.
  Runner r;
  const QString here = r.folders.makeFolder("here");
  QByteArray big;
  for (int i = 0; i < 20000; ++i) big += QByteArray::number(i * 7919) + '\n';
  const QString good = makeArchive(here, "Good.lzh", {{"g.txt", "good"}});
  const QString cut = makeArchive(here, "Cut.lzh", {{"first.txt", "first"}, {"second.txt", big}});
  QByteArray bytes = readFile(cut);
  QVERIFY(bytes.size() > 2000);
  bytes.chop(bytes.size() / 2);  // the second entry's data is cut short
  QVERIFY(writeFile(cut, bytes));
  // Plain text that is not an archive, so a second kind of failure is reported alongside the
  // truncation.
  const QString junk = here + "/Junk.lzh";
  QVERIFY(writeFile(junk, "this is not an archive at all"));

  // The good archive comes last, to show the run goes on after two failures. The failures keep the
  // order of the archives.
  r.run.extract({cut, junk, good}, QString());
  QVERIFY(r.wait());
  QVERIFY(!r.run.succeeded());
  QCOMPARE(r.run.failures().size(), 2);
  QVERIFY(r.run.failures().at(0).startsWith("Cut.lzh:\n"));
  QVERIFY2(r.run.failures().at(0).contains("The archive is damaged at byte "), qPrintable(r.run.failures().at(0)));
  // The damage is said once, though the listing and the extraction both
  // met it (their lines differ only after the last ";").
  QStringList gists;
  // Each line is cut at its last ";", and lines with no ";" (or one only at position 0) are kept
  // whole. removeDuplicates returns how many lines it dropped, so 0 means no two lines share a
  // gist.
  for (const QString &line : r.run.failures().at(0).split('\n')) {
    const qsizetype at = line.lastIndexOf(';');
    gists << (at > 0 ? line.left(at) : line);
  }
  QCOMPARE(gists.removeDuplicates(), 0);
  QVERIFY(r.run.failures().at(1).startsWith("Junk.lzh:\n"));
  QVERIFY2(r.run.failures().at(1).contains("damaged"), qPrintable(r.run.failures().at(1)));
  // Cut.lzh held two entries, so what came out sits in a "Cut" folder. Good.lzh held one entry, so
  // g.txt lands directly beside it.
  QCOMPARE(readFile(here + "/Cut/first.txt"), QByteArray("first"));
  QCOMPARE(readFile(here + "/g.txt"), QByteArray("good"));
  for (const QString &p : tree(here)) QVERIFY2(!p.startsWith(".orvo-"), qPrintable(p + " was left behind"));
}

// A damaged archive is read past its damage: the entries after a broken
// header come out whole too, and the report says the archive was recovered
// and where the damage is.
void TestBatch::damagedArchiveIsExtractedPastTheDamage() {
  // breakSecondHeader damages the second entry's header and gives the offset of the damage. That
  // offset must appear in the report.
  Runner r;
  const QString here = r.folders.makeFolder("here");
  const QString damaged =
      makeArchive(here, "Dmg.lzh", {{"a.txt", "first entry"}, {"b.txt", "second entry"}, {"c.txt", "third entry"}});
  const qint64 brokenAt = fixture::breakSecondHeader(damaged);
  QVERIFY(brokenAt > 0);

  r.run.extract({damaged}, QString());
  QVERIFY(r.wait());
  QVERIFY(!r.run.succeeded());
  QCOMPARE(r.run.failures().size(), 1);
  const QString report = r.run.failures().at(0);
  QVERIFY2(report.startsWith("Dmg.lzh:\nThe archive is damaged; it was read past the damage (recovery), and every "
                             "entry found is extracted.\n"),
           qPrintable(report));
  QVERIFY2(report.contains(QStringLiteral("The archive is damaged at byte %1, up to byte ").arg(brokenAt)),
           qPrintable(report));
  // b.txt, whose header was broken, is absent. The entries on both sides of it come out with their
  // full contents.
  QCOMPARE(tree(here), (QStringList{"Dmg.lzh", "Dmg/", "Dmg/a.txt", "Dmg/c.txt"}));
  QCOMPARE(readFile(here + "/Dmg/a.txt"), QByteArray("first entry"));
  QCOMPARE(readFile(here + "/Dmg/c.txt"), QByteArray("third entry"));
}

// A named pipe among the archives is refused at once, in words, and the
// archives after it are still extracted: reading it could wait for ever.
void TestBatch::aNamedPipeIsRefusedWithoutWaiting() {
  Runner r;
  const QString here = r.folders.makeFolder("here");
  const QString good = makeArchive(here, "Good.lzh", {{"g.txt", "good"}});
  const QString pipe = here + "/pipe.lzh";
  // mkfifo returns 0 on success; 0600 lets only the owner read and write the pipe.
  QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  r.run.extract({pipe, good}, QString());
  QVERIFY(r.wait());
  // The pipe's failure is the only one, word for word, and the good archive after it still runs.
  QCOMPARE(r.run.failures(), QStringList{"pipe.lzh:\npipe.lzh is not a regular file"});
  QCOMPARE(readFile(here + "/g.txt"), QByteArray("good"));
}

void TestBatch::stopBeforeTheExtractionLeavesNothing() {
  Runner r;
  const QString here = r.folders.makeFolder("here");
  const QString archive = makeArchive(here, "A.lzh", {{"a.txt", "a"}, {"b.txt", "b"}});
  const QStringList before = tree(here);
  // Stopped as soon as the listing has run: the extraction never places anything.
  connect(&r.run, &BatchRun::status, &r.run, [&r] { r.run.stop(); });
  r.run.extract({archive, archive}, QString());
  QVERIFY(r.wait());
  // A stopped run counts as not succeeded, reports nothing made, and leaves the folder exactly as
  // it was.
  QVERIFY(r.run.wasStopped());
  QVERIFY(!r.run.succeeded());
  QVERIFY(r.run.made().isEmpty());
  QCOMPARE(tree(here), before);
}

// The progress window names the step in its title, and its Stop button (or
// closing it) stops the run; it stays open until the run has ended.
void TestBatch::progressWindowStopsTheRun() {
  Runner r;
  const QString here = r.folders.makeFolder("here");
  const QString archive = makeArchive(here, "A.lzh", {{"a.txt", "a"}, {"b.txt", "b"}});
  const QStringList before = tree(here);
  BatchWindow window(r.run);
  // The button is found by its object name "stop".
  auto *stop = window.findChild<QPushButton *>("stop");
  QVERIFY(stop);
  QCOMPARE(stop->text(), QString("Stop"));
  bool closedWhileRunning = false;
  // Runs on each status signal but acts only while Stop is enabled. A close attempted while the
  // run goes on returns false. The click that follows stops the run.
  connect(&r.run, &BatchRun::status, &window, [&] {
    if (!stop->isEnabled()) return;
    closedWhileRunning = !window.close();  // refused: it stops the run instead
    QTest::mouseClick(stop, Qt::LeftButton);
  });
  // The title already names the first step when the window is shown, right after extract() starts.
  r.run.extract({archive}, QString());
  window.show();
  QCOMPARE(window.windowTitle(), QString("Extracting A.lzh (1 of 1) - Orvo"));
  QVERIFY(r.wait());
  QVERIFY(closedWhileRunning);
  QVERIFY(r.run.wasStopped());
  QVERIFY(!stop->isEnabled());
  QCOMPARE(tree(here), before);
  // Once the run has ended, closing is no longer refused.
  QVERIFY(window.close());  // once the run has ended
}

void TestBatch::addUsesTheSettingsAndReportsMissingFiles() {
  Runner r;
  const QString work = r.folders.makeFolder("work");
  QByteArray text;
  for (int i = 0; i < 3000; ++i) text += "line " + QByteArray::number(i) + '\n';
  writeFile(work + "/Folder/a.txt", text);
  writeFile(work + "/Folder/sub/b.txt", text);
  writeFile(work + "/c.txt", text);
  AddRequest request;
  request.archive = work + "/New.lzh";
  // One item does not exist. It is reported, and the other two are still added.
  request.items = {work + "/Folder", work + "/c.txt", work + "/missing"};
  // lh5 and header level 1 are chosen over other values. The listing must show "-lh5-" and " lv1",
  // and neither "-lh7-" nor " lv2".
  request.method = CompressionMethod::lh5;
  request.level = HeaderLevel::level1;
  r.run.add(request);
  QVERIFY(r.wait());
  // What is there is added; what is not is reported.
  QCOMPARE(r.run.failures(), QStringList{"missing:\nThere is no such file."});
  // The archive is still counted as made, although one item failed.
  QCOMPARE(r.run.made(), QStringList{request.archive});
  const QString listing = lha64(work, {"-vv", request.archive});
  for (const char *name : {"Folder/a.txt", "Folder/sub/b.txt", "c.txt"})
    QVERIFY2(listing.contains(name), qPrintable(listing));
  QVERIFY2(listing.contains("-lh5-") && !listing.contains("-lh7-"), qPrintable(listing));
  QVERIFY2(listing.contains(" lv1") && !listing.contains(" lv2"), qPrintable(listing));
}

// "Save full path to files" holds for a batch add as for the window's: each
// item is stored under its whole path, without the leading "/".
void TestBatch::addWithFullPathStoresPathsBelowTheRoot() {
  Runner r;
  const QString work = r.folders.makeFolder("work");
  writeFile(work + "/Folder/a.txt", "a");
  writeFile(work + "/b.txt", "b");
  AddRequest request;
  request.archive = work + "/Full.lzh";
  request.items = {work + "/Folder", work + "/b.txt"};
  request.fullPath = true;
  r.run.add(request);
  QVERIFY(r.wait());
  QVERIFY2(r.run.failures().isEmpty(), qPrintable(r.run.failures().join('\n')));
  // Drops the leading "/" from the work path; for example, "/tmp/x/work" gives "tmp/x/work". The
  // extracted files must appear under that path inside `out`.
  const QString below = work.mid(1);
  const QString out = r.folders.makeFolder("out");
  int status = -1;
  lha64(out, {"-x", request.archive}, &status);
  QCOMPARE(status, 0);
  // Nothing but the first folder of the path at the top.
  QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{below.section(u'/', 0, 0)});
  QCOMPARE(readFile(out + u'/' + below + "/Folder/a.txt"), QByteArray("a"));
  QCOMPARE(readFile(out + u'/' + below + "/b.txt"), QByteArray("b"));
}

// The modes that ask, through runBatchMode: the archive dialog of --compress
// and the folder dialog of --extract start beside the first item, a cancel
// gives exit status 1 and writes nothing, and a failure comes back as one
// report and exit status 1.
void TestBatch::askingModesAndFailureReports() {
  // Builds a Platform from scripted dialogs, temporary folders and the real tool runner. Each
  // dialog answer is queued before the runBatchMode call that consumes it.
  QtToolRunner tools;
  TempSpecialFolders folders;
  QDir().mkpath(folders.temporary());
  FakeDialogs dialogs;
  Platform platform{dialogs, folders, tools};
  BatchSettings settings;
  settings.lha = orvo_test::lha64Path();
  const QString work = folders.makeFolder("work");
  writeFile(work + "/Folder/a.txt", "a");

  batch::Request compress;
  compress.mode = batch::Mode::Compress;
  compress.files = {work + "/Folder"};
  dialogs.answerSaveArchive(work + "/Chosen.lzh");
  // runBatchMode returns 0 on success and 1 on cancel or failure, as the calls below show.
  QCOMPARE(runBatchMode(compress, platform, settings), 0);
  // startFolders records where each dialog opened. The save dialog started in work, the folder
  // holding the first item.
  QCOMPARE(dialogs.startFolders, QStringList{work});
  QVERIFY(lha64(work, {"-vv", work + "/Chosen.lzh"}).contains("Folder/a.txt"));

  dialogs.answerSaveArchive(QString());  // cancelled: nothing written
  QCOMPARE(runBatchMode(compress, platform, settings), 1);

  // Compress with no files: the file picker starts at the last add folder.
  batch::Request pick;
  pick.mode = batch::Mode::Compress;
  // With no files given, Compress opens the file picker first and then the save dialog.
  settings.pickFrom = work + "/Folder";
  dialogs.answerOpenFiles({work + "/Folder/a.txt"});
  dialogs.answerSaveArchive(work + "/Picked.lzh");
  QCOMPARE(runBatchMode(pick, platform, settings), 0);
  // mid(size - 2, 1) takes the second-to-last start folder: the picker's, which opened before the
  // save dialog.
  QCOMPARE(dialogs.startFolders.mid(dialogs.startFolders.size() - 2, 1), QStringList{work + "/Folder"});
  QVERIFY(lha64(work, {"-vv", work + "/Picked.lzh"}).contains("a.txt"));

  // Extract To…: asks for the folder, starting beside the archive.
  batch::Request ask;
  ask.mode = batch::Mode::Extract;
  ask.files = {work + "/Chosen.lzh"};
  dialogs.answerChooseFolder(work + "/picked");
  QCOMPARE(runBatchMode(ask, platform, settings), 0);
  // The folder dialog started in work, the folder holding Chosen.lzh.
  QCOMPARE(dialogs.startFolders.last(), work);
  QCOMPARE(readFile(work + "/picked/Folder/a.txt"), QByteArray("a"));
  dialogs.answerChooseFolder(QString());  // cancelled
  QCOMPARE(runBatchMode(ask, platform, settings), 1);
  // Neither cancel produced a report.
  QCOMPARE(dialogs.reports.size(), 0);

  batch::Request extract;
  extract.mode = batch::Mode::ExtractHere;
  extract.files = {work + "/Folder/a.txt"};  // not an archive
  // A file that is not an archive fails the run: exit status 1 and exactly one report.
  QCOMPARE(runBatchMode(extract, platform, settings), 1);
  QCOMPARE(dialogs.reports.size(), 1);
  QVERIFY2(dialogs.reports.first().contains("Not everything could be extracted."), qPrintable(dialogs.reports.first()));
  QVERIFY(dialogs.failures.isEmpty());
}

// The archive holds keep.txt and docs/a.txt; the add brings a new keep.txt,
// a folder docs with a new a.txt and b.txt, and new.txt.
void TestBatch::addToLeavesExistingEntriesUnlessTold_data() {
  // `status` is the expected exit status. `replaced` says whether existing entries take the new
  // contents. `reported` says whether one report names the entries left alone.
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<int>("status");
  QTest::addColumn<bool>("replaced");
  QTest::addColumn<bool>("reported");
  QTest::newRow("neither option") << QStringList{} << 1 << false << true;
  QTest::newRow("--skip-existing") << QStringList{"--skip-existing"} << 0 << false << false;
  QTest::newRow("--replace") << QStringList{"--replace"} << 0 << true << false;
}

// The archive starts with keep.txt and docs/a.txt; the sources in a separate folder hold new
// versions of both, plus docs/b.txt and new.txt.
void TestBatch::addToLeavesExistingEntriesUnlessTold() {
  QFETCH(QStringList, options);
  QFETCH(int, status);
  QFETCH(bool, replaced);
  QFETCH(bool, reported);
  QtToolRunner tools;
  TempSpecialFolders folders;
  QDir().mkpath(folders.temporary());
  FakeDialogs dialogs;
  Platform platform{dialogs, folders, tools};
  BatchSettings settings;
  settings.lha = orvo_test::lha64Path();
  const QString work = folders.makeFolder("work");
  const QString archive = makeArchive(work, "A.lzh", {{"keep.txt", "archived keep"}, {"docs/a.txt", "archived a"}});
  const QString src = folders.makeFolder("src");
  writeFile(src + "/keep.txt", "new keep");
  writeFile(src + "/docs/a.txt", "new a");
  writeFile(src + "/docs/b.txt", "new b");
  writeFile(src + "/new.txt", "new");
  // Parsing with src as the working folder makes the relative names "keep.txt", "docs" and
  // "new.txt" resolve into src.
  const batch::Request r = batch::parse(
      QStringList{"orvo", "--add-to", archive} + options + QStringList{"keep.txt", "docs", "new.txt"}, src);
  QCOMPARE(int(r.mode), int(batch::Mode::AddTo));
  QCOMPARE(runBatchMode(r, platform, settings), status);

  const QString out = folders.makeFolder("out");
  int extracted = -1;
  // The result is checked by extracting the archive with lha64 into a fresh folder.
  lha64(out, {"-x", archive}, &extracted);
  QCOMPARE(extracted, 0);
  QCOMPARE(readFile(out + "/keep.txt"), QByteArray(replaced ? "new keep" : "archived keep"));
  QCOMPARE(readFile(out + "/docs/a.txt"), QByteArray(replaced ? "new a" : "archived a"));
  // Entries that were not in the archive are added in every case; only the existing ones depend on
  // the option.
  QCOMPARE(readFile(out + "/docs/b.txt"), QByteArray("new b"));
  QCOMPARE(readFile(out + "/new.txt"), QByteArray("new"));
  if (reported) {
    QCOMPARE(dialogs.reports.size(), 1);
    // Every entry left alone is named.
    for (const char *name : {"keep.txt", "docs/a.txt"})
      QVERIFY2(dialogs.reports.first().contains(QString(" | ") + name), qPrintable(dialogs.reports.first()));
    QVERIFY2(!dialogs.reports.first().contains("b.txt"), qPrintable(dialogs.reports.first()));
  } else {
    QCOMPARE(dialogs.reports, QStringList());
  }
}

// Escape in the progress window stops the run as Stop does.
void TestBatch::escapeStopsTheRun() {
  Runner r;
  const QString here = r.folders.makeFolder("here");
  const QString archive = makeArchive(here, "A.lzh", {{"a.txt", "a"}, {"b.txt", "b"}});
  const QStringList before = tree(here);
  BatchWindow window(r.run);
  auto *stop = window.findChild<QPushButton *>("stop");
  QVERIFY(stop);
  // Escape is sent only while Stop is enabled, so once the run has stopped, later status signals
  // do nothing.
  connect(&r.run, &BatchRun::status, &window, [&] {
    if (stop->isEnabled()) QTest::keyClick(&window, Qt::Key_Escape);
  });
  r.run.extract({archive}, QString());
  window.show();
  // The window must be exposed before the run is awaited.
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QVERIFY(r.wait());
  QVERIFY(r.run.wasStopped());
  QVERIFY(!stop->isEnabled());
  QCOMPARE(tree(here), before);
}

// QTEST_MAIN creates the application object and runs every private slot in turn. The .moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
