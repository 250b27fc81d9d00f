// Orvo's scratch on disk and what is left of it.
//
// Each running Orvo keeps a private folder "orvo-XXXXXX" in the system's
// temporary folder (made with mkdtemp: mode 0700, a name nobody else
// chose). Inside it, the file ".lock" is held with flock() for as long as the
// process lives, so a folder whose lock can be taken belongs to an Orvo that
// has ended. Scratch the process has to place elsewhere (a batch extraction's
// ".orvo-XXXXXX" folder inside the target, the ".NAME.lha.part-…" file a
// conversion writes beside its result) is named by a note, a file
// "outside-XXXXXX" in the private folder that holds the path; the note goes
// when the scratch does.
//
// A process killed outright (kill -9, a crash, a power cut) cleans nothing
// up. sweepStaleScratch(), run at start-up, removes what such processes left:
// only private folders of this user, unlocked and old enough, and only the
// outside scratch their notes name, when it is still this user's and still
// has the shape Orvo gives it.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace scratch {

// The name of the lock file inside a private folder.
inline constexpr char kLockName[] = ".lock";

// True when `path` is a folder (not a link) owned by this user with mode
// 0700: a private folder nobody else can have made or changed.
bool isPrivateFolder(const QString &path);

// Creates the lock file in `folder` and holds it; the descriptor (close-on-
// exec, kept open until the process ends), or -1.
int holdLock(const QString &folder);

// Removes `path` and, when it is a folder, everything below it, however deep
// (the walk goes from folder to folder by descriptor, so no path grows past
// the system's limit), never following a link, and giving the owner back
// the rights a folder needs to be emptied. False when something is left.
bool removeTree(const QString &path);

// Names `scratchPath` (a file or folder outside `privateFolder`) in a note
// inside it for as long as the object lives.
class OutsideNote {
public:
  OutsideNote(const QString &privateFolder, const QString &scratchPath);
  ~OutsideNote();
  OutsideNote(const OutsideNote &) = delete;
  OutsideNote &operator=(const OutsideNote &) = delete;

private:
  QString note_;
};

struct SweepRules {
  // A private folder with a lock file is left alone unless that file is at
  // least this old (the lock is taken a moment after the file is made).
  std::chrono::seconds lockedAge{60};
  // A private folder without a lock file (made by an older Orvo, or in the
  // moment before its lock) must be this old.
  std::chrono::seconds unlockedAge{std::chrono::hours(24)};
};

// Removes the private folders in `temporaryRoot` (the system's temporary
// folder) that Orvo processes of this user left behind, with the outside
// scratch their notes name. What was removed, for the record.
QStringList sweepStaleScratch(const QString &temporaryRoot, const SweepRules &rules = {});

}  // namespace scratch
