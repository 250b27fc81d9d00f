// The main window: a view of an ArchiveSession. It owns the controls and
// turns what the user does into jobs that the session runs, one at a time;
// what the session reports (the job's lines, its progress, its question,
// its end, the listing's entries) arrives by signals and goes straight to the
// screen. Nothing is polled. The settings, the remembered folders and the
// recent archives are the session's; the few facts of the view itself are
// the fields of OrvoState, private to the window.
//
// Its public face is small: the session for reading, whether it is idle,
// files handed over by the desktop, the termination signal's close, and the
// drag-out's data. Everything else is reached as the user reaches it: the
// controls and menu items by their object names. All of its member
// functions are defined in this folder, one file per concern
// (orvomain_<concern>.cpp).
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "app/orvostate.h"
#include "app/settings.h"
#include "app/watcheddialogs.h"
#include "listing/records.h"
#include "operations/jobresult.h"
#include "operations/sessionsettings.h"
#include "platform/platform.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QMimeData;
class QTimer;
class QToolButton;
class ArchiveView;
class ArchiveListModel;
class BusyIndicator;
class QProgressBar;
class ToolJob;
class FindAndPreview;
class ArchiveSession;
namespace conversion {
class ConversionJob;
}

class OrvoMain : public QMainWindow, private OrvoState {
  Q_OBJECT
public:
  // Creates the controls and menus, connects their handlers, then runs the
  // opening handler (reads the settings, restores the recent list).
  explicit OrvoMain(Platform &platform, QWidget *parent = nullptr);
  ~OrvoMain() override;

  // The open archive, its entries and the running job, for reading.
  const ArchiveSession &session() const;
  // Nothing runs and nothing is owed: no job, no listing, no file handed
  // over waiting to open, and the outcome of the last job is on the screen.
  bool idle() const;

  // Files handed over by the desktop (or a second start): opened as soon as
  // no job runs and no dialog is open; of several, archives come first.
  void documentOpened(const QString &path);
  void documentsOpened(const QStringList &paths);
  // Closes the window; a running job is stopped cleanly without asking
  // (a termination signal).
  void closeStoppingJob();
  // What a drag of the row last pressed carries: the entry extracted into a
  // fresh folder inside the private temporary folder, named as
  // text/uri-list; empty when there is nothing to drag. (A drag runs its own
  // event loop, so tests and the view both start here.)
  std::unique_ptr<QMimeData> dragOutData();

private:
  WatchedDialogs watchedDialogs_;  // the given dialogs, counted; before platform

  Platform platform;         // dialogs (watched), special folders, tool runner
  settings::Document prefs;  // the settings document
  // The session's settings, remembered folders and recent archives.
  SessionSettings &remembered();
  const SessionSettings &remembered() const;

  // ---- Controls (objectName = the member's name) -------------------------
  ArchiveView *lbViewer = nullptr;        // the archive list (a QTreeView)
  ArchiveListModel *listModel = nullptr;  // rows made by parseList
  QLabel *lbStatus = nullptr;
  QToolButton *bbOpen = nullptr;
  QToolButton *bbNew = nullptr;
  QToolButton *bbAdd = nullptr;
  QToolButton *bbDelete = nullptr;
  QToolButton *bbExtract = nullptr;
  QLabel *cLogo1 = nullptr;
  QLabel *cLogo2 = nullptr;
  BusyIndicator *pw1 = nullptr;
  QToolButton *bbStop = nullptr;       // shown while a job runs
  QProgressBar *pbProgress = nullptr;  // beside the status line while a job runs

  // ---- Menu bar MainMenuBar (objectName = item name) ---------------------
  QMenuBar *MainMenuBar = nullptr;
  QMenu *FileMenu = nullptr;
  QAction *FileNew = nullptr;  // "New..." (Ctrl+N)
  QAction *FileOpen = nullptr;
  QMenu *FileOpenRecent = nullptr;
  QMenu *EditMenu = nullptr;
  QAction *EditUndo = nullptr, *EditCut = nullptr, *EditCopy = nullptr, *EditPaste = nullptr, *EditClear = nullptr,
          *EditSelectAll = nullptr;
  QMenu *ArchiveMenu = nullptr;
  QAction *ArchiveAdd = nullptr;           // Add Files... (Ctrl+Shift+A)
  QAction *ArchiveAddFolder = nullptr;     // Add Folder… (a folder picker)
  QAction *ArchiveExtract = nullptr;       // Extract... (Ctrl+E)
  QAction *ArchiveDelete = nullptr;        // Delete (Del); also Edit > Delete (EditClear)
  QAction *ArchiveTest = nullptr;          // Test Archive (Ctrl+T)
  QAction *ArchiveStop = nullptr;          // Stop (Escape)
  QAction *ArchiveRecover = nullptr;       // Recover Entries (a damaged archive)
  QAction *ArchiveSaveRepaired = nullptr;  // Save Repaired Copy… (a damaged archive)
  QMenu *SettingsMenu = nullptr;
  QMenu *SettingsCompression = nullptr;
  QAction *Compressionlh7 = nullptr, *Compressionlh6 = nullptr, *Compressionlh5 = nullptr;
  QMenu *SettingsHeaderLevel = nullptr;
  QAction *HeaderLevel2 = nullptr, *HeaderLevel1 = nullptr, *HeaderLevel0 = nullptr;
  QMenu *SettingsNames = nullptr;  // "Names in new archives"
  QAction *NamesUtf8 = nullptr, *NamesShiftJis = nullptr;
  QAction *SettingsSavefullpath = nullptr;
  QAction *SettingsShowDetails = nullptr;
  QMenu *ToolsMenu = nullptr;
  QAction *ToolsConverttoZipItem = nullptr;  // "Convert to Zip"
  QAction *ToolsConverttoLHaItem = nullptr;  // "Convert to LHa"
  QMenu *WindowMenu = nullptr;
  QMenu *HelpMenu = nullptr;
  QAction *About = nullptr;  // QAction::AboutRole

  // Edit > Find and File > Preview (orvomain_look.cpp), named EditFind and
  // FilePreview; the search field and the preview window are its.
  FindAndPreview *look = nullptr;
  int findBarHeight() const;  // the room the search field takes over the list
  // Places the controls by the pane's edges they are anchored to.
  void placeControls(QSize pane);

  // ---- Start-up, shut-down, settings (orvomain.cpp, orvomain_settings.cpp)
  void Closing();                // write settings, deletetemp, quit
  static QString versionText();  // e.g. "1.0.0x64" (settings file)

  // ---- Menus (orvomain_menus.cpp) ----------------------------------------
  bool FileOpen_Action();

private:
  // Start-up, and the settings items' handlers: reached through the window's
  // creation and its menu actions only.
  void Opening();  // locate lha64, start-up text, read settings, recents
  static QString startupStatusText();
  QString settingsFile() const;  // <preferences>/org.orvo.Orvo.plist
  void setmenubar();
  bool Compressionlh7_Action();
  bool Compressionlh6_Action();
  bool Compressionlh5_Action();
  bool HeaderLevel2_Action();
  bool HeaderLevel1_Action();
  bool HeaderLevel0_Action();
  void buildNamesMenu();  // Settings > Names in new archives
  bool NamesUtf8_Action();
  bool NamesShiftJis_Action();
  bool SettingsSavefullpath_Action();
  bool SettingsShowDetails_Action();
  bool About_Action();

  // ---- Recent archives (orvomain_recent.cpp) -----------------------------
  void recentAdd(const QString &archivePath);
  // Takes the archive out of the recent list and its menu (it is gone).
  void recentRemove(const QString &archivePath);
  void loadRecentEntries(const QStringList &stored);  // at start-up
  void OpenRecentMenuItem_Action(const QString &archivePath);
  QAction *addRecentItem(const QString &caption, const QString &path);
  void rebuildRecentMenu();

  // ---- Opening an archive (orvomain_open.cpp) ----------------------------
  void openarchive();
  // Opens the archive at `path` (absolute). A file that is missing or no LHA
  // archive is refused with a message, and the archive open before stays
  // open; a missing one also leaves the recent list. False when refused.
  bool openArchiveAt(const QString &path);
  void bbOpen_Pressed();
  // Lists the open archive again in the background (lha --json -vv); the
  // rows follow when the session has the entries. False when nothing is open
  // or a job runs.
  bool listArchive();
  // Opens the archive in the session, which lists it in the background,
  // names it in the title; a damaged one is said when its listing has ended.
  void listOpenedArchive();

  // ---- Damaged archives (orvomain_recover.cpp) ---------------------------
  // The open archive's last listing met damage.
  bool damaged() const;
  // The open archive is read past its damage: its listing, extraction,
  // drag-out and double-click all run the tool with --recover.
  bool recovering() const;
  void buildRecoverItems();   // Archive > Recover Entries, Save Repaired Copy…
  void updateRecoverItems();  // on while a damaged archive is open
  // Lists the open archive again with --recover and names the damage.
  void recoverEntries();
  // Asks for a new name beside the archive and writes a repaired copy.
  void saveRepairedCopy();
  // True, with a message that says why, when the open archive is damaged:
  // adding or deleting would write it anew without what follows the damage.
  bool refusedAsDamaged(bool adding);
  // The listing past the damage has ended: the report names the damage.
  void recoveredListed(const JobResult &result);
  bool recoverListing_ = false;  // the running listing is the one past the damage

  // ---- Archive view (orvomain_listing.cpp) -------------------------------
  // Fills the list from the entry records; with `whole`, the status line
  // and title too.
  void parseList(const records::Run &run, bool whole);
  void setheaders();
  bool lbViewer_MouseDown(int x, int y);
  void lbViewer_Opening();

  // ---- Operations: jobs through the session (orvomain_add/_delete/_extract/_dragout/_jobs.cpp)
  void bbNew_Pressed();
  void bbAdd_Pressed();
  void ArchiveAddFolder_Action();  // one folder, with everything below it
  void bbDelete_Pressed();
  void bbExtract_Pressed();
  void lbViewer_DropObject(const QMimeData *data);
  bool lbViewer_DragRow(int row);
  void lbViewer_DoublePressed();
  void deletetemp();
  void stopJobs();  // stops the running job at once (no grace)
  // Stop (toolbar, Archive > Stop, Escape): asks the running job to end.
  void bbStop_Pressed();
  // Archive > Test Archive: lha -t, the result in the status line.
  bool ArchiveTest_Action();
  // A job or a listing runs. Every command that would start a job or run
  // the tool on the archive (toolbar, Open, Open Recent, the conversions,
  // drops, drag-out, double-click) is refused while this holds, so the tool
  // never runs twice on one archive at a time.
  bool jobActive() const;
  // What follows a job: the open archive is listed again (it may have
  // changed), or it is left as listed and its totals come back.
  enum class AfterJob { Relist, KeepList };
  // Starts `job` as the window's one running job (false, and the job
  // deleted, while another one runs). `done` runs when it has finished,
  // before the listing that follows it. When the job fails (and was not
  // stopped) the user is told, under failureHeading, in the tool's words; an
  // empty heading leaves the telling to `done`.
  bool runJob(ToolJob *job, const QString &failureHeading, std::function<void(const JobResult &)> done = {},
              AfterJob after = AfterJob::Relist);
  // Shows `text` in the status line once the list is up to date after the
  // running job: an action's outcome replaces the totals the listing shows.
  void sayAfterListing(const QString &text) { afterListing_ = text; }
  // Set by a job's `done` when the archive must be listed again after all.
  bool relistOwed_ = false;
  // The outcome of a job, or the archive's totals, once nothing runs.
  void showOutcome();
  // Follows the session: the wheel, the Stop button, the commands held back
  // while it is busy, the progress bar.
  void showBusy();
  // The running job's latest line: shown at a painting pace, not per line.
  void showJobLine(const QString &line);
  // Asks the running job's overwrite question (from the event loop).
  void askOverwrite();
  // One run of lha64 -x -i for one entry (named in a names file) into
  // folder: its records and its result.
  struct OneEntryRun {
    records::Run records;
    JobResult result;
  };
  OneEntryRun extractOneHere(const QString &folder, const QString &entry, bool force);

  // ---- Adding (orvomain_add.cpp) -------------------------------------------
  // Starts one add job for the items (see makeAddJob), asking first about
  // items stored under names the archive already holds. listShowsArchive:
  // the list shows the archive added to (false for a new archive's name).
  void startAdd(const QStringList &items, std::function<void(const JobResult &)> done = {},
                bool listShowsArchive = true);
  QStringList entryNames(bool listShowsArchive) const;
  QString addStart() const;  // where the Add and New pickers start
  void rememberAddFolder(const QStringList &picked);

  // ---- Conversion: glue to the jobs of src/conversion (orvomain_conversion.cpp)
  void convert2zip();
  bool ToolsConverttoZip();
  bool ToolsConverttoLHa();
  void thZippit_Run();                            // starts LHA to ZIP of the open archive
  void thLHAit_Run();                             // starts ZIP to LHA of the ZIP in zipfolder
  bool conversionRefused();                       // true, with a status text, while a job runs
  void conversionFailed(const QString &message);  // status line, after any owed listing
  // Runs a conversion as the window's job: its question about an existing
  // target goes to the Replace / Keep Both / Cancel dialog, a failure is
  // reported under failureHeading, and `done` gets the finished file.
  void runConversion(conversion::ConversionJob *job, const QString &failureHeading,
                     std::function<void(const QString &written)> done, AfterJob after = AfterJob::Relist);

protected:
  void closeEvent(QCloseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void jobEnded(ToolJob *job, const JobResult &result, const std::function<void(const JobResult &)> &done,
                AfterJob after);
  // Stops the running job (SIGTERM, SIGKILL after the grace) and waits for
  // its end; the event loop runs meanwhile.
  void stopJobAndWait();
  // Files handed over while a job ran or a dialog was open; the last one is
  // opened once the job has ended and no dialog is open.
  void openHandedOverWhenIdle();
  bool readyToOpenHandedOver() const;
  // The open archive's session: the one job slot, and the listings, which
  // run in the background.
  ArchiveSession *session_ = nullptr;
  void onListed(const JobResult &result, bool whole);
  bool openingListing_ = false;  // the running listing is that of a newly opened archive
  bool overwriteMore_ = true;    // the job's last question may be followed by others
  bool asking_ = false;          // the overwrite question is open
  int progress_ = -1;            // 0..1000 of the running job; -1: unknown
  QString jobLine_;              // what the running job said last, as shown
  QTimer *linePace_ = nullptr;   // paints jobLine_ at most ten times a second
  QString totals_;               // the totals line of the last whole listing
  // Shows the running job's progress beside the status line (hidden while
  // unknown or when no job runs), as soon as the job reports it.
  void showProgress();
  // With ORVO_PROGRESS_LOG set, each state the bar is put in ("shown VALUE"
  // or "hidden") is added to that file: a test outside the process reads
  // what the bar showed without looking at pixels.
  QString progressLog_;
  QString lastProgressState_ = QStringLiteral("hidden");
  QString failureHeading_;
  bool lastListingWhole_ = true;  // the last listing gave entries, or ended well
  // Enables the commands: Open and New whenever no job holds them back; the
  // commands that act on an archive only while one is open as well.
  void updateCommands();
  // Nothing is open: an empty list, the plain title, the archive commands off.
  void showNothingOpen();
  QString afterListing_;  // see sayAfterListing
  // What the status line says of a job the user stopped.
  QString stoppedText(const ToolJob *job) const;
  QString lastToolLine_;
  QString overwriteName_;  // the entry the job's last question is about
  QStringList handedOver_;
  bool quitWithoutAsking_ = false;
  // Undo, Cut, Copy, Paste and Select All as the focused widget allows.
  void updateEditMenu();
  QMetaObject::Connection focusWatch_;
  void buildControls();
  void buildMenuBar();
  void buildFindAndPreview();
  void connectHandlers();
  bool closed_ = false;
};
