// The two conversions through the real window, the real jobs and the real
// lha64, offscreen. ZIP files are checked with unzip and bsdtar, LHA archives
// with lha64 -vv and lhasa; fixtures are made by python3's zipfile and lha64.
// The question about an existing target is answered through the dialogs seam.
#include "app/orvomain.h"

#include "app/archiveview.h"
#include "conversion/lhatozipjob.h"
#include "conversion/zipfolder.h"
#include "fakedialogs.h"
#include "faketools.h"
#include "lha64path.h"
#include "operations/archivesession.h"
#include "operations/extractjob.h"
#include "tempfolderlocations.h"
#include "windowdriving.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

struct Run {
  int exitCode = -1;
  QString output;
};

Run run(const QString &program, const QStringList &args, const QString &workDir = {}) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
  p.start(program, args);
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

void writeFile(const QString &path, const QByteArray &data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(data);
}

QByteArray compressible(int n) {
  QByteArray out;
  while (out.size() < n) out += "All work and no play makes Jack a dull boy. ";
  return out.left(n);
}

// Relative path -> contents ("<dir>" for folders) of everything below root.
QMap<QString, QByteArray> treeOf(const QString &root) {
  QMap<QString, QByteArray> out;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString rel = QDir(root).relativeFilePath(path);
    if (QFileInfo(path).isDir()) {
      out[rel] = "<dir>";
    } else {
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      out[rel] = f.readAll();
    }
  }
  return out;
}

QStringList entriesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Zip with python3's zipfile: argv = zip, then name/data pairs ("/" at the
// end of a name makes a folder).
const char *kMakeZip = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    rest = sys.argv[2:]
    for i in range(0, len(rest), 2):
        z.writestr(rest[i], rest[i + 1].encode())
)";

// A small ZIP of `count` deflated entries, each declaring (in its local
// header and in the central directory) that it unpacks to almost 4 GiB.
const char *kMakeLyingZip = R"(
import struct, sys, zipfile
path, count = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(count):
        z.writestr("part%04d.bin" % i, b"x" * 1000)
data = bytearray(open(path, "rb").read())
huge = struct.pack("<I", 0xFFFFFFF0)
i = 0
while True:
    i = data.find(b"PK\x03\x04", i)
    if i < 0: break
    data[i + 22:i + 26] = huge; i += 4
i = 0
while True:
    i = data.find(b"PK\x01\x02", i)
    if i < 0: break
    data[i + 24:i + 28] = huge; i += 4
open(path, "wb").write(data)
)";

}  // namespace

class TstConversionWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<TempSpecialFolders> folders;
  std::unique_ptr<FakeDialogs> dialogs;
  std::unique_ptr<RecordingToolRunner> tools;  // the real /bin/sh, recorded
  std::unique_ptr<Platform> platform;
  std::unique_ptr<OrvoMain> w;
  QString work;          // the test's own folder (archives and ZIPs live here)
  QStringList statSeen;  // every distinct line the running jobs gave the status line, in order

  // Waits until no job, no conversion step and no listing is pending.
  bool waitIdle(int ms = 60000) { return windowtest::finishJob(*w, ms); }

  QString statusText() const { return windowtest::statusText(*w); }

  // Nothing of a job is left on the screen: the commands are back, Stop is
  // gone.
  bool settled() const {
    return w->idle() && windowtest::action(*w, "ToolsConverttoLHa")->isEnabled() &&
           !windowtest::button(*w, "bbStop")->isVisible();
  }

  // A message the job's end left in the status line is still there a moment
  // later (longer than the status line's pace): nothing overwrites it.
  void expectStatusKept(const QString &part) {
    QTRY_VERIFY2(statusText().contains(part), qPrintable(statusText()));
    QTest::qWait(700);
    QVERIFY2(statusText().contains(part), qPrintable(statusText()));
  }

  QString lha64() const { return orvo_test::lha64Path(); }

  // An LHA archive of the given files (relative to `from`) made by lha64.
  void makeLha(const QString &archive, const QString &from, const QStringList &names) {
    const Run r = run(lha64(), QStringList{"-a", archive} + names, from);
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
  }

  void makeZip(const QString &zip, const QStringList &nameDataPairs) {
    const Run r = run("python3", QStringList{"-c", kMakeZip, zip} + nameDataPairs);
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
  }

  void openInWindow(const QString &archive) { QVERIFY(windowtest::openListed(*w, archive)); }

  QStringList zipMembers(const QString &zip) {
    const Run r = run("unzip", {"-Z1", zip});
    if (r.exitCode != 0) return {QStringLiteral("unzip failed: ") + r.output};
    QStringList names = r.output.split('\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
  }

  QStringList topLevel(const QStringList &members) {
    QSet<QString> top;
    for (const QString &m : members) top.insert(m.section('/', 0, 0));
    QStringList out(top.begin(), top.end());
    out.sort();
    return out;
  }

private slots:
  void initTestCase() {
    ORVO_REQUIRE_LHA64();
    orvo::conversion::ensureUtf8Locale();
  }

  void init() {
    folders = std::make_unique<TempSpecialFolders>();
    dialogs = std::make_unique<FakeDialogs>();
    tools = std::make_unique<RecordingToolRunner>();
    platform = std::make_unique<Platform>(Platform{*dialogs, *folders, *tools});
    w = std::make_unique<OrvoMain>(*platform);
    w->show();
    work = folders->makeFolder("work");
    statSeen.clear();
    connect(&w->session(), &ArchiveSession::status, this, [this](const QString &line) {
      if (statSeen.isEmpty() || statSeen.last() != line) statSeen << line;
    });
  }

  void cleanup() {
    QVERIFY2(dialogs->failures.isEmpty(), qPrintable(dialogs->failures.join('\n')));
    QCOMPARE(tools->overlaps, 0);  // the tool never ran twice at once
    QCOMPARE(dialogs->pending(), 0);
    w.reset();
    platform.reset();
    tools.reset();
    dialogs.reset();
    folders.reset();
  }

  // Data.lzh with three entries becomes Data.zip beside it with exactly those
  // three at its top level; no temporary folder is left.
  void lhaToZipPacksTheListedEntries() {
    const QString src = folders->makeFolder("src");
    writeFile(src + "/one.txt", compressible(20000));
    writeFile(src + "/two.txt", "second");
    writeFile(src + "/three/inner.txt", "inner");
    const QString data = work + "/Data.lzh";
    makeLha(data, src, {"one.txt", "two.txt", "three"});
    openInWindow(data);
    ArchiveView *list = windowtest::list(*w);
    QCOMPARE(list->rowCount(), 4);  // three/ and three/inner.txt

    QVERIFY(windowtest::trigger(*w, "ToolsConverttoZip"));
    QVERIFY(qobject_cast<conversion::LhaToZipJob *>(w->session().job()));
    // One extraction run for every entry; the folder's contents come with
    // the folder, so they are not named again.
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
      if (!list->cellTextAt(row, 0).trimmed().startsWith("three/inner")) names << list->cellTextAt(row, 0).trimmed();
    QByteArray namesSent;
    QTRY_VERIFY_WITH_TIMEOUT(!tools->started.isEmpty(), 10000);
    // The private folder the run extracts into.
    const QString tmp = tools->started.at(0).section(" -w=", 1).section(' ', 0, 0);
    QVERIFY2(tmp.startsWith(folders->temporary() + "/Data-"), qPrintable(tools->started.at(0)));
    {
      const QString cmd = tools->started.at(0);
      const QString file = cmd.section(" --names-from=", 1).section(' ', 0, 0);
      QFile f(file);
      if (f.open(QIODevice::ReadOnly)) namesSent = f.readAll();
    }
    QVERIFY(waitIdle());
    QCOMPARE(tools->started.size(), 1);
    QVERIFY(tools->started.at(0).startsWith(w->session().tool() + " --json -x -w=" + tmp + " --names-from="));
    QVERIFY(tools->started.at(0).endsWith(" " + data));
    // The names file is read by the tool while it runs; if the run was over
    // before the test could look, the file is already gone.
    if (!namesSent.isEmpty()) QCOMPARE(namesSent, (names.join(QChar(0)) + QChar(0)).toUtf8());

    const QString zip = work + "/Data.zip";
    QVERIFY(QFileInfo(zip).isFile());
    const QStringList members = zipMembers(zip);
    QCOMPARE(topLevel(members), (QStringList{"one.txt", "three", "two.txt"}));
    QVERIFY2(members.contains("three/inner.txt"), qPrintable(members.join(',')));
    const Run bsdtar = run("bsdtar", {"-xOf", zip, "two.txt"});
    QCOMPARE(bsdtar.output, QString("second"));
    QVERIFY(statSeen.contains("Zipping..."));
    QCOMPARE(entriesIn(folders->temporary()), QStringList());
    QTRY_VERIFY(settled());
    expectStatusKept("The ZIP file was written to " + zip);
    QCOMPARE(w->session().archive(), data);  // the LHA archive stays open
    QCOMPARE(list->rowCount(), 4);
    QCOMPARE(entriesIn(work), (QStringList{"Data.lzh", "Data.zip"}));
  }

  // An entry that fails its check is not extracted: no ZIP that would pass
  // for the whole archive, a message instead, nothing left behind.
  void lhaToZipOfADamagedArchiveWritesNoZip() {
    const QString src = folders->makeFolder("src");
    QByteArray text;
    for (int i = 0; i < 4000; ++i) text += QByteArray::number(i * 7919 % 10007) + (i % 13 ? " " : "\n");
    writeFile(src + "/big.txt", text);
    const QString data = work + "/Data.lzh";
    makeLha(data, src, {"big.txt"});
    QFile f(data);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    QVERIFY(bytes.size() > 2000);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
    f.seek(0);
    f.write(bytes);
    f.close();
    openInWindow(data);
    QCOMPARE(windowtest::list(*w)->rowCount(), 1);
    QVERIFY(windowtest::trigger(*w, "ToolsConverttoZip"));
    QVERIFY(waitIdle());
    expectStatusKept("no ZIP");
    QVERIFY2(statusText().contains("big.txt"), qPrintable(statusText()));
    QCOMPARE(entriesIn(work), QStringList{"Data.lzh"});
    QCOMPARE(entriesIn(folders->temporary()), QStringList());
    QTRY_VERIFY(settled());
    QVERIFY(!statSeen.contains("Zipping..."));
  }

  // Convert to Zip packs the rows shown: with a search that shows none,
  // there is nothing to pack and nothing runs.
  void lhaToZipWithAnEmptyListDoesNothing() {
    const QString src = folders->makeFolder("src");
    writeFile(src + "/a.txt", "a");
    const QString data = work + "/Data.lzh";
    makeLha(data, src, {"a.txt"});
    openInWindow(data);
    QVERIFY(windowtest::trigger(*w, "EditFind"));
    QTest::keyClicks(windowtest::part<QLineEdit>(*w, "findField"), "nothing like it");
    QCOMPARE(windowtest::list(*w)->rowCount(), 0);
    QVERIFY(windowtest::trigger(*w, "ToolsConverttoZip"));
    QVERIFY(!w->session().job());
    QVERIFY(w->idle());
    // Anything the refusal had set going would run now.
    QTest::qWait(700);
    QVERIFY(!w->session().job());
    QCOMPARE(tools->started, QStringList());
    QCOMPARE(entriesIn(work), QStringList{"Data.lzh"});
    QCOMPARE(entriesIn(folders->temporary()), QStringList());
  }

  // The packing fails (a folder holds the ZIP's name and the user chose to
  // replace it): the reason is shown, the job state is reset and nothing is
  // left behind.
  void lhaToZipFailureIsReportedAndCleanedUp() {
    const QString src = folders->makeFolder("src");
    writeFile(src + "/a.txt", "a");
    const QString data = work + "/Data.lzh";
    makeLha(data, src, {"a.txt"});
    writeFile(work + "/Data.zip/keep.txt", "mine");
    openInWindow(data);
    dialogs->answerReplace(ExistingFileAnswer::Replace);
    QVERIFY(windowtest::trigger(*w, "ToolsConverttoZip"));
    QVERIFY(waitIdle());
    expectStatusKept("Data.zip");
    QTRY_VERIFY(settled());
    QCOMPARE(entriesIn(folders->temporary()), QStringList());
    QCOMPARE(entriesIn(work + "/Data.zip"), QStringList{"keep.txt"});
    QVERIFY(entriesIn(work).filter(".part-").isEmpty());
  }

  // While a job runs (here an extraction, held at its question about a file
  // that exists), neither conversion can be chosen: nothing is asked,
  // nothing is started, and the job ends as it would have.
  void conversionsWaitForARunningJob() {
    const QString src = folders->makeFolder("src");
    writeFile(src + "/a.txt", "a");
    const QString data = work + "/Data.lzh";
    makeLha(data, src, {"a.txt"});
    openInWindow(data);
    const QString out = folders->makeFolder("out");
    writeFile(out + "/a.txt", "mine");
    windowtest::selectRows(*w, {0});
    dialogs->answerChooseFolder(out);
    dialogs->answerOverwrite(OverwriteAnswer::Skip);
    bool asked = false, zipChosen = true, lhaChosen = true;
    bool extracting = false;
    dialogs->whileOpen = [&](FakeDialogs::Kind kind) {
      if (kind != FakeDialogs::Kind::AskOverwrite) return;
      asked = true;
      extracting = qobject_cast<ExtractJob *>(w->session().job()) != nullptr;
      zipChosen = windowtest::trigger(*w, "ToolsConverttoZip");
      lhaChosen = windowtest::trigger(*w, "ToolsConverttoLHa");  // would ask for a ZIP
    };
    QVERIFY(windowtest::click(*w, "bbExtract"));
    QVERIFY(waitIdle());
    dialogs->whileOpen = nullptr;
    QVERIFY(asked);
    QVERIFY(extracting);
    QVERIFY(!zipChosen);
    QVERIFY(!lhaChosen);
    QCOMPARE(dialogs->count(FakeDialogs::Kind::OpenZip), 0);
    QCOMPARE(tools->started.size(), 1);  // the extraction alone
    QVERIFY2(tools->started.first().contains(" -x "), qPrintable(tools->started.first()));
    QCOMPARE(entriesIn(work), QStringList{"Data.lzh"});
    QFile kept(out + "/a.txt");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("mine"));
    QCOMPARE(entriesIn(folders->temporary()), QStringList());
  }

  // Photos.zip becomes Photos.lha beside it, lh7 at header level 2 whatever
  // the settings, becomes the open archive and is listed; top-level names
  // beginning with "." are kept like any other.
  void zipToLhaMakesAnLh7Level2ArchiveAndOpensIt() {
    const QString zip = work + "/Photos.zip";
    makeZip(zip, {"summer.txt", QString::fromLatin1(compressible(30000)), QString::fromUtf8("写真/"), "",
                  QString::fromUtf8("写真/夏.txt"), QString::fromLatin1(compressible(9000)), "empty.txt", "", ".hidden",
                  "secret"});
    QVERIFY(windowtest::trigger(*w, "Compressionlh5"));
    QVERIFY(windowtest::trigger(*w, "HeaderLevel0"));
    dialogs->answerOpenZip(zip);
    QVERIFY(windowtest::trigger(*w, "ToolsConverttoLHa"));
    QCOMPARE(w->windowTitle(), QString("Orvo"));
    QVERIFY(waitIdle());
    QVERIFY(statSeen.contains("Unzipping..."));

    const QString lhaPath = work + "/Photos.lha";
    QCOMPARE(w->session().archive(), lhaPath);
    // One add command, run in the private folder on a names file, writing a
    // new file beside the target: lh7 and level 2 whatever the settings say.
    QCOMPARE(tools->started.size(), 1);
    const QString add = tools->started.first();
    QVERIFY2(add.startsWith("cd " + folders->temporary() + "/Photos-"), qPrintable(add));
    QVERIFY2(add.contains(" -a -o7 -2 --names-from="), qPrintable(add));
    QVERIFY2(add.endsWith(" " + work + "/.Photos.lha.part-" + add.section(".part-", 1)), qPrintable(add));
    QVERIFY(QFileInfo(lhaPath).isFile());
    QCOMPARE(entriesIn(folders->temporary()), QStringList());
    QCOMPARE(entriesIn(work), (QStringList{"Photos.lha", "Photos.zip"}));

    const Run ours = run(lha64(), {"-vv", lhaPath});
    QCOMPARE(ours.exitCode, 0);
    QVERIFY2(ours.output.contains(".hidden\n"), qPrintable(ours.output));
    const Run lhasa = run("lhasa", {"-vv", lhaPath});
    QCOMPARE(lhasa.exitCode, 0);
    // Each entry's attribute line in lhasa's listing ends with its header
    // level; the compressible files are -lh7-.
    int entries = 0;
    for (const QString &line : lhasa.output.split('\n')) {
      if (line.contains("-lh")) {
        ++entries;
        QVERIFY2(line.trimmed().endsWith("[2]"), qPrintable(line));
      }
    }
    QCOMPARE(entries, 5);  // summer.txt, 写真/, 写真/夏.txt, empty.txt, .hidden
    QVERIFY2(ours.output.contains("summer.txt\n") && ours.output.count("-lh7-") == 2, qPrintable(ours.output));

    // Listed in the window, and its entries extract.
    QCOMPARE(windowtest::list(*w)->rowCount(), 5);
    QVERIFY(w->windowTitle().contains("Photos.lha"));
    const QString out = folders->makeFolder("out");
    const Run x = run(lha64(), {"-x", "-w=" + out, lhaPath});
    QCOMPARE(x.exitCode, 0);
    QFile f(out + QString::fromUtf8("/写真/夏.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), compressible(9000));
  }

  void zipToLhaCancelledChangesOnlyTheTitle() {
    const QString src = folders->makeFolder("src");
    writeFile(src + "/a.txt", "a");
    const QString data = work + "/Data.lzh";
    makeLha(data, src, {"a.txt"});
    openInWindow(data);
    dialogs->answerOpenZip(QString());
    QVERIFY(windowtest::trigger(*w, "ToolsConverttoLHa"));
    QCOMPARE(w->windowTitle(), QString("Orvo"));
    QCOMPARE(w->session().archive(), data);
    QCOMPARE(windowtest::list(*w)->rowCount(), 1);
    QVERIFY(w->idle());
  }

  // A damaged or empty ZIP: the reason in the status line, the state reset,
  // no LHA archive and no temporary folder left, the open archive unchanged.
  void zipToLhaFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("damaged") << "damaged"
                             << "damaged";
    QTest::newRow("not a zip") << "text"
                               << "not a readable ZIP";
    QTest::newRow("no entries") << "empty"
                                << "nothing to convert";
    QTest::newRow("escaping name") << "escape"
                                   << "outside the destination";
  }
  void zipToLhaFailures() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    const QString zip = work + "/Photos.zip";
    if (kind == "damaged") {
      makeZip(zip, {"a.txt", QString::fromLatin1(compressible(50000)), "b.txt", "bbb"});
      QFile f(zip);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QByteArray bytes = f.readAll();
      bytes[100] = char(bytes[100] ^ 0x5a);
      f.seek(0);
      f.write(bytes);
    } else if (kind == "text") {
      writeFile(zip, "this is not a zip file\n");
    } else if (kind == "empty") {
      makeZip(zip, {});
    } else {
      makeZip(zip, {"ok.txt", "fine", "../evil.txt", "bad"});
    }
    dialogs->answerOpenZip(zip);
    QVERIFY(windowtest::trigger(*w, "ToolsConverttoLHa"));
    QVERIFY(waitIdle());
    expectStatusKept(expected);
    QCOMPARE(dialogs->reports.size(), 1);
    QVERIFY2(dialogs->reports.first().contains(expected), qPrintable(dialogs->reports.first()));
    QCOMPARE(entriesIn(work), QStringList{"Photos.zip"});
    QVERIFY(!QFileInfo::exists(folders->root() + "/evil.txt"));
    QCOMPARE(entriesIn(folders->temporary()), QStringList());
    QTRY_VERIFY(settled());
    QCOMPARE(w->session().archive(), QString());
    QVERIFY(!w->session().job());
  }

  // LHA -> ZIP -> LHA keeps a tree of nested folders, Japanese names and
  // empty files and folders.
  void roundTripKeepsTheTree() {
    const QString src = folders->makeFolder("tree");
    writeFile(src + "/readme.txt", compressible(12345));
    writeFile(src + QString::fromUtf8("/日本語/ファイル名.txt"), "こんにちは");
    writeFile(src + QString::fromUtf8("/日本語/深い/もっと深い/空.txt"), "");
    writeFile(src + "/a/b/c/d.bin", QByteArray(5000, '\0') + "tail");
    writeFile(src + "/zero.txt", "");
    QVERIFY(QDir().mkpath(src + "/empty folder"));
    int age = 0;
    for (const QString &file : {QString("readme.txt"), QString::fromUtf8("日本語/ファイル名.txt"),
                                QString("a/b/c/d.bin"), QString("zero.txt")}) {
      QFile f(src + "/" + file);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(
          f.setFileTime(QDateTime(QDate(2019, 3, 4), QTime(5, 6, 7 + 2 * age++)), QFileDevice::FileModificationTime));
    }
    const QString lzh = work + "/Tree.lzh";
    makeLha(lzh, src, entriesIn(src));
    openInWindow(lzh);

    QVERIFY(windowtest::trigger(*w, "ToolsConverttoZip"));
    QVERIFY(waitIdle());
    const QString zip = work + "/Tree.zip";
    QVERIFY(QFileInfo(zip).isFile());

    dialogs->answerOpenZip(zip);
    QVERIFY(windowtest::trigger(*w, "ToolsConverttoLHa"));
    QVERIFY(waitIdle());
    const QString lha = work + "/Tree.lha";
    QCOMPARE(w->session().archive(), lha);

    const QString out = folders->makeFolder("roundtrip");
    // lha64 extracts: lhasa reads UTF-8 names as Latin-1.
    const Run x = run(lha64(), {"-x", "-w=" + out, lha});
    QVERIFY2(x.exitCode == 0, qPrintable(x.output));
    const auto original = treeOf(src), back = treeOf(out);
    QCOMPARE(back.keys(), original.keys());
    QVERIFY(back == original);
    // Modification times of the files survive both conversions.
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
      if (it.value() == "<dir>") continue;
      const QDateTime was = QFileInfo(src + "/" + it.key()).lastModified();
      const QDateTime is = QFileInfo(out + "/" + it.key()).lastModified();
      QVERIFY2(qAbs(was.secsTo(is)) <= 1,
               qPrintable(it.key() + ": " + was.toString(Qt::ISODate) + " became " + is.toString(Qt::ISODate)));
    }
    QCOMPARE(entriesIn(folders->temporary()), QStringList());
  }

  // Both conversions with a file of the target's name already there: no
  // question when there is none; Replace writes over it (an LHA archive is
  // replaced, never merged into); Keep Both writes the next free numbered
  // name; Cancel leaves everything as it was and runs nothing.
  void existingTargetIsAskedAbout_data() {
    QTest::addColumn<QString>("direction");     // "zip": LHA to ZIP, "lha": ZIP to LHA
    QTest::addColumn<int>("answer");            // -1: nothing there, no question
    QTest::addColumn<QStringList>("existing");  // files there before, old contents
    QTest::addColumn<QString>("converted");     // the file that gets the conversion
    const int replace = int(ExistingFileAnswer::Replace), keep = int(ExistingFileAnswer::KeepBoth),
              cancel = int(ExistingFileAnswer::Cancel);
    QTest::newRow("zip, no file") << "zip" << -1 << QStringList{} << "Data.zip";
    QTest::newRow("zip, Replace") << "zip" << replace << QStringList{"Data.zip"} << "Data.zip";
    QTest::newRow("zip, Keep Both, (2) taken")
        << "zip" << keep << QStringList{"Data.zip", "Data (2).zip"} << "Data (3).zip";
    QTest::newRow("zip, Cancel") << "zip" << cancel << QStringList{"Data.zip"} << "";
    QTest::newRow("lha, no file") << "lha" << -1 << QStringList{} << "Data.lha";
    QTest::newRow("lha, Replace") << "lha" << replace << QStringList{"Data.lha"} << "Data.lha";
    QTest::newRow("lha, Keep Both, (2) taken")
        << "lha" << keep << QStringList{"Data.lha", "Data (2).lha"} << "Data (3).lha";
    QTest::newRow("lha, Cancel") << "lha" << cancel << QStringList{"Data.lha"} << "";
  }
  void existingTargetIsAskedAbout() {
    QFETCH(QString, direction);
    QFETCH(int, answer);
    QFETCH(QStringList, existing);
    QFETCH(QString, converted);
    const bool toZip = direction == "zip";
    // The source holds fresh.txt; every file there before holds old.txt, an
    // LHA archive for the LHA cases (so a merge would show), a ZIP otherwise.
    const QString oldSrc = folders->makeFolder("old");
    writeFile(oldSrc + "/old.txt", "old");
    for (const QString &name : existing) {
      if (toZip) makeZip(work + "/" + name, {"old.txt", "old"});
      else makeLha(work + "/" + name, oldSrc, {"old.txt"});
    }
    QMap<QString, QByteArray> before;
    for (const QString &name : existing) {
      QFile f(work + "/" + name);
      QVERIFY(f.open(QIODevice::ReadOnly));
      before[name] = f.readAll();
    }
    const QString source = work + (toZip ? "/Data.lzh" : "/Data.zip");
    if (toZip) {
      const QString src = folders->makeFolder("src");
      writeFile(src + "/fresh.txt", "fresh");
      makeLha(source, src, {"fresh.txt"});
      openInWindow(source);
    } else {
      makeZip(source, {"fresh.txt", "fresh"});
      dialogs->answerOpenZip(source);
    }
    const QStringList everythingBefore = entriesIn(work);
    if (answer >= 0) dialogs->answerReplace(ExistingFileAnswer(answer));
    QVERIFY(windowtest::trigger(*w, toZip ? "ToolsConverttoZip" : "ToolsConverttoLHa"));
    QVERIFY(waitIdle());
    QCOMPARE(dialogs->replaceNames, answer >= 0 ? QStringList{existing.first()} : QStringList{});
    QCOMPARE(dialogs->reports, QStringList());

    if (converted.isEmpty()) {  // Cancel: nothing ran, nothing changed
      QCOMPARE(tools->started, QStringList());
      QCOMPARE(entriesIn(work), everythingBefore);
    } else {
      QStringList expected = everythingBefore;
      if (!expected.contains(converted)) expected << converted;
      expected.sort();
      QCOMPARE(entriesIn(work), expected);
      // The converted file holds exactly the source's entry.
      const QString path = work + "/" + converted;
      if (toZip) {
        QCOMPARE(zipMembers(path), QStringList{"fresh.txt"});
      } else {
        const Run listing = run(lha64(), {"-vv", path});
        QCOMPARE(listing.exitCode, 0);
        QVERIFY2(listing.output.contains("fresh.txt") && !listing.output.contains("old.txt"),
                 qPrintable(listing.output));
        QCOMPARE(w->session().archive(), path);  // the new archive is the open one
      }
    }
    // Every other file there before is untouched.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
      if (it.key() == converted) continue;
      QFile f(work + "/" + it.key());
      QVERIFY(f.open(QIODevice::ReadOnly));
      QVERIFY2(f.readAll() == it.value(), qPrintable(it.key()));
    }
    QCOMPARE(entriesIn(folders->temporary()), QStringList());
  }

  // Top-level names that begin with "." reach the archive: the add run is
  // given every item of the unpacked folder, not the shell's "*".
  void zipToLhaKeepsHiddenFiles() {
    const QString zip = work + "/Dots.zip";
    makeZip(zip, {".dotfile", "dot", ".config/", "", ".config/app.conf", "conf", "plain.txt", "plain"});
    dialogs->answerOpenZip(zip);
    QVERIFY(windowtest::trigger(*w, "ToolsConverttoLHa"));
    QVERIFY(waitIdle());
    const QString out = folders->makeFolder("out");
    const Run x = run(lha64(), {"-x", "-w=" + out, work + "/Dots.lha"});
    QVERIFY2(x.exitCode == 0, qPrintable(x.output));
    QCOMPARE(treeOf(out),
             (QMap<QString, QByteArray>{
                 {".config", "<dir>"}, {".config/app.conf", "conf"}, {".dotfile", "dot"}, {"plain.txt", "plain"}}));
  }

  // A small ZIP that declares far more than the temporary folder's disk
  // holds is refused before anything is unpacked.
  void zipToLhaRefusesAZipLargerThanTheDisk() {
    const QString zip = work + "/Huge.zip";
    // 2,000 entries of almost 4 GiB each: about 8 TiB.
    const Run r = run("python3", {"-c", kMakeLyingZip, zip, "2000"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    QVERIFY(QFileInfo(zip).size() < 1 << 20);
    dialogs->answerOpenZip(zip);
    QVERIFY(windowtest::trigger(*w, "ToolsConverttoLHa"));
    QVERIFY(waitIdle());
    expectStatusKept("nothing was converted");
    const QString status = statusText();
    QVERIFY2(status.contains("Huge.zip unpacks to") && status.contains("nothing was converted"), qPrintable(status));
    QCOMPARE(dialogs->reports.size(), 1);
    QCOMPARE(tools->started, QStringList());
    QCOMPARE(entriesIn(work), QStringList{"Huge.zip"});
    QCOMPARE(entriesIn(folders->temporary()), QStringList());
  }

  // A truncated archive: the tool extracts what it can, exits 1 and says
  // "damaged archive". No ZIP is written; the status line says the archive
  // is damaged and the report gives the tool's words.
  void lhaToZipOfATruncatedArchiveReportsTheDamage() {
    const QString src = folders->makeFolder("src");
    writeFile(src + "/first.txt", "first");
    QByteArray noise;
    quint32 x = 12345;
    for (int i = 0; i < 200000; ++i) {
      x = x * 1103515245u + 12345u;
      noise += char(x >> 24);
    }
    writeFile(src + "/last.bin", noise);
    const QString data = work + "/Data.lzh";
    makeLha(data, src, {"first.txt", "last.bin"});
    QFile f(data);
    QVERIFY(f.resize(f.size() - 50000));
    openInWindow(data);
    QVERIFY(windowtest::list(*w)->rowCount() >= 1);
    dialogs->reports.clear();  // opening it says it is damaged already
    QVERIFY(windowtest::trigger(*w, "ToolsConverttoZip"));
    QVERIFY(waitIdle());
    expectStatusKept("Data.lzh is damaged; no ZIP file was written");
    QCOMPARE(dialogs->reports.size(), 1);
    QVERIFY2(dialogs->reports.first().contains("The archive is damaged at byte "),
             qPrintable(dialogs->reports.first()));
    QCOMPARE(entriesIn(work), QStringList{"Data.lzh"});
    QCOMPARE(entriesIn(folders->temporary()), QStringList());
  }
};

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  orvo::conversion::ensureUtf8Locale();
  TstConversionWindow test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_conversionwindow.moc"
