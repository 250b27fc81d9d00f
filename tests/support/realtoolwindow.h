// What the window tests with the real lha64 share: a fresh working folder
// for the whole test program (the tool runs there, so a name that ran a
// command would leave its traces where the test looks), warnings that fail
// the test, and a window on the real tool runner that makes its first
// archive through New as a user would. Header only: the support library
// itself does not link the window.
#pragma once

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "faketools.h"
#include "lha64path.h"
#include "windowdriving.h"
#include "windowenv.h"

namespace windowtest {

// The test program's working folder, for initTestCase: it fails the test when
// lha64 is not built, then makes a fresh temporary folder and changes into
// it. The folder goes with the object.
class FreshWorkingFolder {
public:
  void enter() {
    ORVO_REQUIRE_LHA64();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY2(dir_->isValid(), qPrintable(dir_->errorString()));
    QVERIFY(QDir::setCurrent(dir_->path()));
  }
  QString path() const { return dir_ ? dir_->path() : QString(); }

private:
  std::unique_ptr<QTemporaryDir> dir_;
};

// For init: any warning fails the test, except the offscreen platform's note
// that it cannot pass size hints to a window manager.
inline void failOnWarnings() {
  QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support propagateSizeHints).*")));
}

// The window on the real lha64 (every command recorded, unless a test brings
// a runner of its own).
template <class Runner>
struct RealToolEnvOn : WindowEnv<Runner> {
  // Starts the window and makes ARCHIVE from ITEMS (files or folders)
  // through New: the save dialog names it, the file dialog picks them.
  // False when New could not be clicked or the add job and its listing did
  // not finish.
  bool newArchive(const QString &archive, const QStringList &items) {
    this->dialogs.answerSaveArchive(archive);
    this->dialogs.answerOpenFiles(items);
    OrvoMain &w = this->start();
    return click(w, "bbNew") && finishJob(w);
  }
};
using RealToolEnv = RealToolEnvOn<RecordingToolRunner>;

}  // namespace windowtest
