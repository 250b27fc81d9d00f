// Names and private folders of the conversions, and the worker that runs the
// ZIP steps off the main thread.
#include "conversion/conversionpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Data-driven tests of the pure name helpers, then tests that make real folders under a
// QTemporaryDir. It uses POSIX stat, lstat and chmod, so it runs only where those exist.
class TstConversionPaths : public QObject {
  Q_OBJECT
private slots:
  // Every trailing .lha, .lzh or .zip is stripped, whatever its case, and so is one in the middle
  // ("a.zip.b.zip" gives "a.b"). Any other dotted part stays: "a.b.lha" keeps ".b".
  void baseName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::newRow("plain") << "Photos.lzh"
                           << "Photos";
    QTest::newRow("inner dot kept") << "a.b.lha"
                                    << "a.b";
    QTest::newRow("repeated extension") << "x.lha.lha"
                                        << "x";
    QTest::newRow("no extension") << "README"
                                  << "README";
    QTest::newRow("upper case") << "DATA.LZH"
                                << "DATA";
    QTest::newRow("japanese") << QString::fromUtf8("写真.zip") << QString::fromUtf8("写真");
    QTest::newRow("extension inside") << "a.zip.b.zip"
                                      << "a.b";
    QTest::newRow("blanks") << "my photos.zip"
                            << "my photos";
  }
  void baseName() {
    QFETCH(QString, name);
    QFETCH(QString, base);
    QCOMPARE(conversion::baseName(name), base);
  }

  // Only the file name loses its extensions and gains the new one. A folder named like an archive
  // stays as it is: "/data/a.lha/x.lha.lha" with ".zip" gives "/data/a.lha/x.zip".
  void targetBeside_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("target");
    QTest::newRow("lzh to zip") << "/data/F/Data.lzh"
                                << ".zip"
                                << "/data/F/Data.zip";
    QTest::newRow("zip to lha") << "/data/F/Photos.zip"
                                << ".lha"
                                << "/data/F/Photos.lha";
    QTest::newRow("dotted folder untouched") << "/data/a.lha/x.lha.lha"
                                             << ".zip"
                                             << "/data/a.lha/x.zip";
  }
  void targetBeside() {
    QFETCH(QString, source);
    QFETCH(QString, extension);
    QFETCH(QString, target);
    QCOMPARE(conversion::targetBeside(source, extension), target);
  }

  // Names are never trimmed, so " a.txt" and "a.txt" are two entries. A row ending in "/" hides
  // every row below it, whether listed before or after it. The parent match includes the slash, so
  // "ab/" does not hide "abc/file". A duplicate is kept once, at its first place, and an empty
  // name is dropped.
  void entriesToExtract_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("files only, exactly as listed, in order")
        << QStringList{" b.txt ", "a.txt", "c d.txt"} << QStringList{" b.txt ", "a.txt", "c d.txt"};
    QTest::newRow("contents of a listed folder left out")
        << QStringList{"three/", "three/inner.txt", "three/sub/", "three/sub/x", "one.txt"}
        << QStringList{"three/", "one.txt"};
    QTest::newRow("contents listed before their folder") << QStringList{"d/x.txt", "d/"} << QStringList{"d/"};
    QTest::newRow("folder without its own row")
        << QStringList{"d/x.txt", "d/y.txt"} << QStringList{"d/x.txt", "d/y.txt"};
    QTest::newRow("similar prefix is not a parent")
        << QStringList{"ab/", "abc/file", "ab.txt"} << QStringList{"ab/", "abc/file", "ab.txt"};
    QTest::newRow("duplicates once; a blank makes another name")
        << QStringList{"a.txt", " a.txt", "a.txt", "b"} << QStringList{"a.txt", " a.txt", "b"};
    QTest::newRow("a folder with a blank is not the folder without")
        << QStringList{" d/", "d/x", " d/y"} << QStringList{" d/", "d/x"};
    QTest::newRow("empty names dropped") << QStringList{"", "x"} << QStringList{"x"};
  }
  void entriesToExtract() {
    QFETCH(QStringList, rows);
    QFETCH(QStringList, entries);
    QCOMPARE(conversion::entriesToExtract(rows), entries);
  }

  // Two conversions of the same name never share a folder, and the folder is
  // private.
  void conversionFoldersAreFreshAndPrivate() {
    QTemporaryDir root;
    const QString tmp = root.filePath("orvo-private");
    // The root is made owner-only because the second test shows that a root open to all is
    // refused.
    QVERIFY(QDir().mkdir(tmp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QString error;
    const QString a = conversion::makeConversionFolder(tmp, "Photos", &error);
    // The same base name twice must still give two folders; the test only checks that each name
    // starts with "Photos-".
    const QString b = conversion::makeConversionFolder(tmp, "Photos", &error);
    QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(error));
    QVERIFY(a != b);
    QCOMPARE(QFileInfo(a).absolutePath(), tmp);
    QVERIFY(QFileInfo(a).fileName().startsWith("Photos-"));
    QVERIFY(QDir(a).isEmpty());
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(a).constData(), &st), 0);
    // Masking with 0777 compares only the permission bits. 0700 means nobody but the owner can
    // enter.
    QCOMPARE(st.st_mode & 0777, 0700u);
  }

  void conversionFolderFailsWithAReason() {
    QTemporaryDir root;
    QFile blocker(root.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    // A plain file stands where the root should be, so the call returns an empty path and the
    // error names it.
    QVERIFY(conversion::makeConversionFolder(root.filePath("file"), "x", &error).isEmpty());
    QVERIFY(error.contains("file"));
    error.clear();
    QVERIFY(conversion::makeConversionFolder(QString(), "x", &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // A root that is gone is not made again, and one that anybody could
    // have made (open to all, or a link) is not used.
    const QString gone = root.filePath("orvo-gone");
    error.clear();
    QVERIFY(conversion::makeConversionFolder(gone, "x", &error).isEmpty());
    QVERIFY2(error.contains(gone), qPrintable(error));
    // A missing root is reported, not created.
    QVERIFY(!QFileInfo::exists(gone));
    const QString open = root.filePath("orvo-open");
    QVERIFY(QDir().mkdir(open));
    // Mode 0777 is set explicitly because mkdir alone would be narrowed by the umask.
    QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString link = root.filePath("orvo-link");
    const QString real = root.filePath("real");
    QVERIFY(QDir().mkdir(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The link points at an owner-only folder. It is still refused, so the check looks at the link
    // itself, not at its target.
    QVERIFY(QFile::link(real, link));
    for (const QString &squatted : {open, link}) {
      error.clear();
      QVERIFY(conversion::makeConversionFolder(squatted, "x", &error).isEmpty());
      QVERIFY2(error.contains(squatted), qPrintable(error));
    }
    // Neither refused root got anything made inside it.
    QVERIFY(QDir(open).isEmpty());
    QVERIFY(QDir(real).isEmpty());
  }

  // Folders without owner rights, as an archive may bring them, get them
  // back (links are not followed) and then go.
  void ownerRightsComeBackBeforeRemoval() {
    QTemporaryDir root;
    const QString top = root.filePath("conv");
    QVERIFY(QDir().mkpath(top + "/locked/inner"));
    QFile f(top + "/locked/inner/file.txt");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QString outside = root.filePath("outside");
    QVERIFY(QDir().mkpath(outside));
    ::chmod(QFile::encodeName(outside).constData(), 0500);
    QVERIFY(QFile::link(outside, top + "/link-out"));
    ::chmod(QFile::encodeName(top + "/locked/inner").constData(), 0500);
    ::chmod(QFile::encodeName(top + "/locked").constData(), 0000);

    // "locked" is 0000 and cannot be listed until its own rights come back. The restore therefore
    // has to fix a folder before it descends into it.
    conversion::restoreOwnerRights(top);
    auto mode = [](const QString &path) {
      struct stat st {};
      ::lstat(QFile::encodeName(path).constData(), &st);
      return st.st_mode & 07777;
    };
    // Only the owner bits of "locked" are checked. "inner" went from 0500 to exactly 0700, so
    // owner write is added and nothing else.
    QCOMPARE(mode(top + "/locked") & 0700, 0700u);
    QCOMPARE(mode(top + "/locked/inner"), 0700u);
    QCOMPARE(mode(outside), 0500u);  // reached only through a link: untouched

    ::chmod(QFile::encodeName(top + "/locked").constData(), 0000);
    QString error;
    // "locked" is made 0000 again first. The removal therefore has to restore rights by itself to
    // delete the tree.
    QVERIFY2(conversion::removeConversionFolder(top, &error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(top));
    // The link inside is deleted without following it, so the folder it pointed to survives.
    QVERIFY(QFileInfo(outside).isDir());
    QVERIFY(conversion::removeConversionFolder(top, &error));  // already gone: fine
  }
};

// No GUI application is made; the code under test needs only QtCore.
QTEST_GUILESS_MAIN(TstConversionPaths)
#include "tst_conversionpaths.moc"
