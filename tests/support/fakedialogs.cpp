/*
 * Scripted answers for the Dialogs interface, used by tests. Each dialog method records its
 * arguments in the public lists and then calls take, which compares the question with the front of
 * the queue that push fills. A matching answer is popped and copied into last_, and the method
 * returns that answer's value. A question of the wrong kind records a failure, fails the running
 * QTest, and gets a cancel-like default. Failure reports never touch the script; a damage report
 * consumes an answer only when one of its kind is next.
 */
#include "fakedialogs.h"

#include <QTest>

// These names appear in asked and in failure messages. StopAndQuit and Report are named after
// their Dialogs methods.
QString FakeDialogs::kindName(Kind k) {
  switch (k) {
    case Kind::OpenArchive: return QStringLiteral("openArchive");
    case Kind::OpenFiles: return QStringLiteral("openFiles");
    case Kind::OpenFolder: return QStringLiteral("openFolder");
    case Kind::OpenZip: return QStringLiteral("openZip");
    case Kind::SaveArchive: return QStringLiteral("saveArchive");
    case Kind::ChooseFolder: return QStringLiteral("chooseFolder");
    case Kind::ConfirmDelete: return QStringLiteral("confirmDelete");
    case Kind::StopAndQuit: return QStringLiteral("confirmStopAndQuit");
    case Kind::AskOverwrite: return QStringLiteral("askOverwrite");
    case Kind::AskReplace: return QStringLiteral("askReplace");
    case Kind::AskExistingEntries: return QStringLiteral("askExistingEntries");
    case Kind::About: return QStringLiteral("about");
    case Kind::Report: return QStringLiteral("reportFailure");
    case Kind::ReportDamage: return QStringLiteral("reportDamage");
  }
  // Reached only for a value outside the enum, and yields a null QString.
  return {};
}

// Counts questions passed to take, expected or not; plain failure reports are not counted because
// they skip take.
int FakeDialogs::count(Kind k) const { return int(kinds_.count(k)); }

void FakeDialogs::push(Kind k, const QStringList &paths, bool yes, OverwriteAnswer a, ExistingFileAnswer e,
                       ExistingEntriesAnswer n) {
  script_.push_back(Answer{k, paths, yes, a, e, n});
}

const FakeDialogs::Answer *FakeDialogs::take(Kind k, const QString &startFolder) {
  // The question is recorded before the script is checked, so asked and kinds_ include unexpected
  // questions too.
  asked << (startFolder.isNull() ? kindName(k) : kindName(k) + QLatin1Char(' ') + startFolder);
  kinds_ << k;
  if (!startFolder.isNull()) startFolders << startFolder;
  if (whileOpen) whileOpen(k);
  if (script_.empty() || script_.front().kind != k) {
    const QString why =
        QStringLiteral("unexpected question %1 (next scripted: %2)")
            .arg(kindName(k), script_.empty() ? QStringLiteral("none") : kindName(script_.front().kind));
    failures << why;
    // qFail marks the test as failed and returns here, so the caller still receives nullptr and
    // falls back to its default.
    QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    return nullptr;
  }
  // The copy outlives pop_front. The returned pointer stays valid until the next take overwrites
  // last_.
  last_ = script_.front();
  script_.pop_front();
  return &last_;
}

QString FakeDialogs::openArchive(const QString &startFolder) {
  const Answer *a = take(Kind::OpenArchive, startFolder);
  // value(0) gives an empty QString when the scripted answer has no path.
  return a ? a->paths.value(0) : QString();
}

QStringList FakeDialogs::openFiles(const QString &startFolder) {
  const Answer *a = take(Kind::OpenFiles, startFolder);
  return a ? a->paths : QStringList();
}

QString FakeDialogs::openFolder(const QString &startFolder) {
  const Answer *a = take(Kind::OpenFolder, startFolder);
  return a ? a->paths.value(0) : QString();
}

QString FakeDialogs::openZip(const QString &startFolder) {
  const Answer *a = take(Kind::OpenZip, startFolder);
  return a ? a->paths.value(0) : QString();
}

QString FakeDialogs::saveArchive(const QString &startFolder, const QString &suggestedName) {
  // The suggested name is recorded before take, so it is kept even when the question was
  // unexpected.
  suggestedNames << suggestedName;
  const Answer *a = take(Kind::SaveArchive, startFolder);
  return a ? a->paths.value(0) : QString();
}

QString FakeDialogs::chooseFolder(const QString &startFolder) {
  const Answer *a = take(Kind::ChooseFolder, startFolder);
  return a ? a->paths.value(0) : QString();
}

bool FakeDialogs::confirmDelete(qint64 entries, qint64 unselected) {
  deleteCounts << qMakePair(entries, unselected);
  const Answer *a = take(Kind::ConfirmDelete, QString());
  // A missing answer counts as "no".
  return a && a->yes;
}

bool FakeDialogs::confirmStopAndQuit() {
  const Answer *a = take(Kind::StopAndQuit, QString());
  return a && a->yes;
}

void FakeDialogs::reportFailure(const QString &heading, const QString &details) {
  // whileOpen runs as it does for a question, but take is never called, so the script and asked
  // stay unchanged.
  if (whileOpen) whileOpen(Kind::Report);
  reports << heading + QStringLiteral(" | ") + QString(details).replace(QLatin1Char('\n'), QStringLiteral(" | "));
}

bool FakeDialogs::reportDamage(const QString &heading, const QString &details) {
  reportFailure(heading, details);
  // The front is checked here rather than in take. An unscripted damage report therefore neither
  // fails the test nor appears in asked, and it is answered false.
  if (script_.empty() || script_.front().kind != Kind::ReportDamage) return false;
  const Answer *a = take(Kind::ReportDamage, QString());
  return a && a->yes;
}

OverwriteAnswer FakeDialogs::askOverwrite(const QString &name, bool more) {
  overwriteNames << name;
  overwriteMore << more;
  const Answer *a = take(Kind::AskOverwrite, QString());
  return a ? a->overwrite : OverwriteAnswer::Cancel;
}

ExistingEntriesAnswer FakeDialogs::askExistingEntries(const QStringList &names) {
  existingNames << names;
  const Answer *a = take(Kind::AskExistingEntries, QString());
  return a ? a->entries : ExistingEntriesAnswer::Cancel;
}

ExistingFileAnswer FakeDialogs::askReplace(const QString &fileName, bool canReplace) {
  replaceNames << fileName;
  replaceOffered << canReplace;
  const Answer *a = take(Kind::AskReplace, QString());
  // An unscripted question is answered as the safe choice.
  return a ? a->existing : ExistingFileAnswer::Cancel;
}

// The result only checks that an About question was scripted next; there is no answer to return.
void FakeDialogs::showAbout() { take(Kind::About, QString()); }
