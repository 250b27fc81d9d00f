// Dialogs answered by script. A test queues the answers it expects to give, in
// order; every question is recorded; a question that has no scripted answer,
// or one of another kind than the next answer, fails the running test and is
// answered as a cancel.
#pragma once

#include "platform/platform.h"

#include <QStringList>
#include <deque>
#include <functional>

class FakeDialogs final : public Dialogs {
public:
  enum class Kind {
    OpenArchive,
    OpenFiles,
    OpenFolder,
    OpenZip,
    SaveArchive,
    ChooseFolder,
    ConfirmDelete,
    AskOverwrite,
    AskReplace,
    AskExistingEntries,
    StopAndQuit,
    About,
    Report,       // a failure report: recorded in reports, never scripted
    ReportDamage  // a damage report: recorded in reports; its button answered only when scripted
  };

  // Script the next answers.
  void answerOpenArchive(const QString &path) { push(Kind::OpenArchive, {path}); }
  void answerOpenFiles(const QStringList &paths) { push(Kind::OpenFiles, paths); }
  void answerOpenFolder(const QString &path) { push(Kind::OpenFolder, {path}); }
  void answerOpenZip(const QString &path) { push(Kind::OpenZip, {path}); }
  void answerSaveArchive(const QString &path) { push(Kind::SaveArchive, {path}); }
  void answerChooseFolder(const QString &path) { push(Kind::ChooseFolder, {path}); }
  void answerConfirmDelete(bool deleteThem) { push(Kind::ConfirmDelete, {}, deleteThem); }
  void answerOverwrite(OverwriteAnswer a) { push(Kind::AskOverwrite, {}, false, a); }
  void answerReplace(ExistingFileAnswer a) { push(Kind::AskReplace, {}, false, OverwriteAnswer::Skip, a); }
  void answerExistingEntries(ExistingEntriesAnswer a) {
    push(Kind::AskExistingEntries, {}, false, OverwriteAnswer::Skip, ExistingFileAnswer::Cancel, a);
  }
  void answerStopAndQuit(bool stop) { push(Kind::StopAndQuit, {}, stop); }
  void expectAbout() { push(Kind::About, {}); }
  // The next damage report is answered "Recover Entries" (true) or "Close".
  void answerReportDamage(bool recover) { push(Kind::ReportDamage, {}, recover); }

  // Runs while a question is "open" (before it is answered), the way a modal
  // dialog's own event loop would run: tests use it to spin the event loop.
  std::function<void(Kind)> whileOpen;

  QStringList asked;                 // one line per question: its kind and start folder
  QStringList startFolders;          // the start folder of each file or folder dialog
  QStringList suggestedNames;        // the name each save dialog suggested
  QStringList failures;              // unexpected questions
  QStringList overwriteNames;        // the name each overwrite question named
  QList<bool> overwriteMore;         // whether each offered the "All" answers
  QList<QStringList> existingNames;  // the names each existing-entries question listed
  // The counts each delete question gave: entries, and the unselected ones.
  QList<QPair<qint64, qint64>> deleteCounts;
  int pending() const { return int(script_.size()); }
  int count(Kind k) const;

  QString openArchive(const QString &startFolder) override;
  QStringList openFiles(const QString &startFolder) override;
  QString openFolder(const QString &startFolder) override;
  QString openZip(const QString &startFolder) override;
  QString saveArchive(const QString &startFolder, const QString &suggestedName) override;
  QString chooseFolder(const QString &startFolder) override;
  bool confirmDelete(qint64 entries, qint64 unselected) override;
  OverwriteAnswer askOverwrite(const QString &name, bool more) override;
  ExistingEntriesAnswer askExistingEntries(const QStringList &names) override;
  ExistingFileAnswer askReplace(const QString &fileName, bool canReplace) override;
  QStringList replaceNames;    // the file named by each askReplace, in order
  QList<bool> replaceOffered;  // whether each askReplace offered "Replace"
  bool confirmStopAndQuit() override;
  // A report asks nothing: it is recorded, heading and details on one line.
  void reportFailure(const QString &heading, const QString &details) override;
  // Recorded in reports like any failure; "Close" unless an answer is scripted next.
  bool reportDamage(const QString &heading, const QString &details) override;
  QStringList reports;
  void showAbout() override;

  static QString kindName(Kind k);

private:
  struct Answer {
    Kind kind;
    QStringList paths;
    bool yes = false;
    OverwriteAnswer overwrite = OverwriteAnswer::Skip;
    ExistingFileAnswer existing = ExistingFileAnswer::Cancel;
    ExistingEntriesAnswer entries = ExistingEntriesAnswer::Cancel;
  };
  void push(Kind k, const QStringList &paths, bool yes = false, OverwriteAnswer a = OverwriteAnswer::Skip,
            ExistingFileAnswer e = ExistingFileAnswer::Cancel, ExistingEntriesAnswer n = ExistingEntriesAnswer::Cancel);
  // The next scripted answer when it is of kind k; nullptr (and a failure)
  // otherwise.
  const Answer *take(Kind k, const QString &startFolder);

  std::deque<Answer> script_;
  Answer last_{};
  QList<Kind> kinds_;
};
