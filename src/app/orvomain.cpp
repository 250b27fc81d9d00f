// OrvoMain: creation of the controls, the menu bar and the connections from
// every control and menu item to its handler, and from the session's signals
// to the screen.
#include "app/orvomain.h"

#include "app/toolline.h"
#include "operations/archivesession.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "app/archiveview.h"
#include "app/busyindicator.h"
#include "app/findandpreview.h"
#include "app/findbar.h"
#include "app/pictures.h"
#include "app/settings.h"
#include "app/statuslabel.h"
#include "listing/archivelistmodel.h"

namespace {

// The client area of the window: has the controls placed whenever it is
// resized.
class WindowPane : public QWidget {
public:
  WindowPane(QWidget *parent, std::function<void(QSize)> place) : QWidget(parent), place_(std::move(place)) {}

protected:
  void resizeEvent(QResizeEvent *) override { place_(size()); }

private:
  std::function<void(QSize)> place_;
};

QToolButton *makeButton(QWidget *parent, const char *name, const char *picture, const char *tooltip,
                        const char *description, int left) {
  auto *b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setIcon(pictures::icon(QLatin1String(picture)));
  b->setIconSize(QSize(48, 48));
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setAutoRaise(true);
  b->setToolTip(QCoreApplication::translate("OrvoMain", tooltip));
  b->setAccessibleName(QCoreApplication::translate("OrvoMain", tooltip));
  b->setAccessibleDescription(QCoreApplication::translate("OrvoMain", description));
  b->setGeometry(left, 0, 54, 64);
  return b;
}

}  // namespace

OrvoMain::OrvoMain(Platform &p, QWidget *parent)
    : QMainWindow(parent), watchedDialogs_(p.dialogs), platform{watchedDialogs_, p.folders, p.tools} {
  setObjectName(QStringLiteral("OrvoMain"));
  setWindowTitle(QStringLiteral("Orvo"));
  // The installed theme icon when there is one, else the built-in picture.
  setWindowIcon(QIcon::fromTheme(QStringLiteral("org.orvo.Orvo"), pictures::icon(QStringLiteral("archive_lha_48x48"))));
  session_ = new ArchiveSession(platform.tools, this);
  session_->setObjectName(QStringLiteral("session"));
  buildControls();
  buildMenuBar();
  // The pane opens at its designed 750 x 440, below the menu bar.
  resize(750, 440 + menuBar()->sizeHint().height());
  connectHandlers();
  buildFindAndPreview();
  Opening();
  updateCommands();  // nothing is open yet: the archive commands wait for one
}

OrvoMain::~OrvoMain() {
  // The controls go after this body, and the focus moves as they go: the
  // Edit items are no longer there to follow it.
  disconnect(focusWatch_);
}

void OrvoMain::placeControls(QSize pane) {
  const int W = pane.width(), H = pane.height();
  // Anchored left, top, right, bottom: stretches both ways, below the
  // search field while it shows.
  const int find = findBarHeight();
  if (find > 0) look->findBar()->setGeometry(0, 64, W, find);
  lbViewer->setGeometry(0, 64 + find, W, qMax(0, H - 64 - 20 - find));
  // Anchored top and right: keep their distance to the right edge.
  cLogo1->setGeometry(W - (750 - 529), 8, 160, 52);
  cLogo2->setGeometry(W - (750 - 688), 8, 52, 52);
  // Anchored left, right, bottom: the full width along the bottom edge,
  // less the progress bar at its right end while a job shows one.
  const int bar = pbProgress->isVisible() ? 140 : 0;
  lbStatus->setGeometry(0, H - 20, W - bar, 20);
  pbProgress->setGeometry(W - bar + 4, H - 18, bar - 8, 16);
}

void OrvoMain::buildControls() {
  auto *pane = new WindowPane(this, [this](QSize size) { placeControls(size); });
  pane->setObjectName(QStringLiteral("pane"));
  // Small enough for a 1280x900 screen at a scale factor of 2 (640x450
  // logical pixels, less the title bar and a panel); the toolbar and the
  // logos still stand apart.
  pane->setMinimumSize(600, 320);
  setCentralWidget(pane);

  listModel = new ArchiveListModel(this);
  listModel->setObjectName(QStringLiteral("listModel"));
  lbViewer = new ArchiveView(listModel, pane);
  lbViewer->setObjectName(QStringLiteral("lbViewer"));
  lbViewer->setGeometry(0, 64, 750, 357);

  bbOpen = makeButton(pane, "bbOpen", "Open48", QT_TRANSLATE_NOOP("OrvoMain", "Open archive"),
                      QT_TRANSLATE_NOOP("OrvoMain", "Choose an LHA archive and list its entries"), 54);
  bbNew = makeButton(pane, "bbNew", "filenew48", QT_TRANSLATE_NOOP("OrvoMain", "New archive"),
                     QT_TRANSLATE_NOOP("OrvoMain", "Name a new LHA archive, then choose the files to put in it"), 0);
  bbAdd = makeButton(pane, "bbAdd", "ark_addfile48", QT_TRANSLATE_NOOP("OrvoMain", "Add file to archive"),
                     QT_TRANSLATE_NOOP("OrvoMain", "Choose files to add to the open archive"), 108);
  bbDelete =
      makeButton(pane, "bbDelete", "ark_delete48", QT_TRANSLATE_NOOP("OrvoMain", "Delete files from archive"),
                 QT_TRANSLATE_NOOP("OrvoMain", "Delete the selected entries from the open archive, after asking"), 270);
  bbExtract = makeButton(pane, "bbExtract", "ark_extract48", QT_TRANSLATE_NOOP("OrvoMain", "Extract file from archive"),
                         QT_TRANSLATE_NOOP("OrvoMain", "Extract the selected entries into a chosen folder"), 162);

  bbStop = makeButton(pane, "bbStop", "ark_delete48", QT_TRANSLATE_NOOP("OrvoMain", "Stop"),
                      QT_TRANSLATE_NOOP("OrvoMain", "Stop the running job; the archive stays as it was"), 324);
  bbStop->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
  bbStop->hide();

  cLogo1 = new QLabel(pane);
  cLogo1->setObjectName(QStringLiteral("cLogo1"));
  cLogo1->setGeometry(529, 8, 160, 52);
  cLogo1->setAlignment(Qt::AlignCenter);
  cLogo1->setPixmap(pictures::logo(QSize(160, 48), devicePixelRatioF()));
  cLogo1->setFocusPolicy(Qt::NoFocus);

  cLogo2 = new QLabel(pane);
  cLogo2->setObjectName(QStringLiteral("cLogo2"));
  cLogo2->setGeometry(688, 8, 52, 52);
  cLogo2->setAlignment(Qt::AlignCenter);
  cLogo2->setPixmap(pictures::pixmap(QStringLiteral("archive_lha_48x48"), 48, devicePixelRatioF()));
  cLogo2->setFocusPolicy(Qt::NoFocus);

  lbStatus = new StatusLabel(pane);
  lbStatus->setObjectName(QStringLiteral("lbStatus"));
  lbStatus->setGeometry(0, 420, 750, 20);
  lbStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lbStatus->setTextInteractionFlags(Qt::NoTextInteraction);
  lbStatus->setWordWrap(false);
  // The start-up text is wider than the window; never let it widen it.
  lbStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

  // The running job's lines reach the label at most ten times a second.
  linePace_ = new QTimer(this);
  linePace_->setInterval(100);
  linePace_->setSingleShot(true);
  connect(linePace_, &QTimer::timeout, this, [this] {
    if (!jobLine_.isEmpty() && lbStatus->text() != jobLine_) lbStatus->setText(jobLine_);
  });

  pbProgress = new QProgressBar(pane);
  pbProgress->setObjectName(QStringLiteral("pbProgress"));
  pbProgress->setRange(0, 1000);
  pbProgress->setTextVisible(true);
  pbProgress->setFormat(QStringLiteral("%p%"));
  pbProgress->setAccessibleName(tr("Progress"));
  pbProgress->hide();

  pw1 = new BusyIndicator(pane);
  pw1->setObjectName(QStringLiteral("pw1"));
  pw1->setGeometry(227, 17, 30, 32);
  pw1->hide();

  // Tab goes from the list along the toolbar, left to right.
  setTabOrder(lbViewer, bbNew);
  setTabOrder(bbNew, bbOpen);
  setTabOrder(bbOpen, bbAdd);
  setTabOrder(bbAdd, bbExtract);
  setTabOrder(bbExtract, bbDelete);

  resize(750, 440);
  // Keys go to the list from the start: arrows move, Shift extends, Return
  // opens, Delete deletes, Tab goes on to the toolbar.
  lbViewer->setFocus();
}

void OrvoMain::buildMenuBar() {
  MainMenuBar = menuBar();
  MainMenuBar->setObjectName(QStringLiteral("MainMenuBar"));

  auto menu = [](QMenuBar *bar, const char *name, const char *caption) {
    QMenu *m = bar->addMenu(OrvoMain::tr(caption));
    m->setObjectName(QLatin1String(name));
    return m;
  };
  auto item = [](QMenu *m, const char *name, const char *caption, QKeySequence key = {}) {
    QAction *a = m->addAction(OrvoMain::tr(caption));
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
  };
  auto separator = [](QMenu *m, const char *name) { m->addSeparator()->setObjectName(QLatin1String(name)); };

  FileMenu = menu(MainMenuBar, "FileMenu", QT_TR_NOOP("&File"));
  FileNew = item(FileMenu, "FileNew", QT_TR_NOOP("&New\u2026"), QKeySequence(Qt::CTRL | Qt::Key_N));
  FileOpen = item(FileMenu, "FileOpen", QT_TR_NOOP("&Open\u2026"), QKeySequence(Qt::CTRL | Qt::Key_O));
  FileOpenRecent = FileMenu->addMenu(tr("Open &Recent"));
  FileOpenRecent->setObjectName(QStringLiteral("FileOpenRecent"));
  FileOpenRecent->menuAction()->setObjectName(QStringLiteral("FileOpenRecentItem"));
  // The application menu's Quit of the original platform, here in File. The
  // role lets a platform with an application menu move it there.
  separator(FileMenu, "FileSeparator1");
  QAction *quit = item(FileMenu, "FileQuit", QT_TR_NOOP("&Quit"));
  QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
  if (quitKeys.isEmpty()) quitKeys << QKeySequence(Qt::CTRL | Qt::Key_Q);
  quit->setShortcuts(quitKeys);
  quit->setMenuRole(QAction::QuitRole);

  EditMenu = menu(MainMenuBar, "EditMenu", QT_TR_NOOP("&Edit"));
  EditUndo = item(EditMenu, "EditUndo", QT_TR_NOOP("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
  separator(EditMenu, "EditSeparator1");
  EditCut = item(EditMenu, "EditCut", QT_TR_NOOP("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
  EditCopy = item(EditMenu, "EditCopy", QT_TR_NOOP("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
  EditPaste = item(EditMenu, "EditPaste", QT_TR_NOOP("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
  // Edit > Delete is Archive > Delete: one action, so the Delete key is
  // bound once (Qt treats a key bound twice as ambiguous and fires neither).
  EditClear = item(EditMenu, "ArchiveDelete", QT_TR_NOOP("&Delete"), QKeySequence(QKeySequence::Delete));
  ArchiveDelete = EditClear;
  separator(EditMenu, "EditSeparator2");
  EditSelectAll = item(EditMenu, "EditSelectAll", QT_TR_NOOP("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));

  ArchiveMenu = menu(MainMenuBar, "ArchiveMenu", QT_TR_NOOP("&Archive"));
  ArchiveAdd =
      item(ArchiveMenu, "ArchiveAdd", QT_TR_NOOP("&Add Files\u2026"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  ArchiveAddFolder = item(ArchiveMenu, "ArchiveAddFolder", QT_TR_NOOP("Add F&older\u2026"));
  ArchiveExtract =
      item(ArchiveMenu, "ArchiveExtract", QT_TR_NOOP("&Extract\u2026"), QKeySequence(Qt::CTRL | Qt::Key_E));
  ArchiveMenu->addAction(ArchiveDelete);
  ArchiveTest = item(ArchiveMenu, "ArchiveTest", QT_TR_NOOP("&Test Archive"), QKeySequence(Qt::CTRL | Qt::Key_T));
  buildRecoverItems();
  separator(ArchiveMenu, "ArchiveSeparator1");
  ArchiveStop = item(ArchiveMenu, "ArchiveStop", QT_TR_NOOP("&Stop"), QKeySequence(Qt::Key_Escape));
  ArchiveStop->setEnabled(false);

  SettingsMenu = menu(MainMenuBar, "SettingsMenu", QT_TR_NOOP("&Settings"));
  SettingsCompression = SettingsMenu->addMenu(tr("&Compression"));
  SettingsCompression->setObjectName(QStringLiteral("SettingsCompression"));
  Compressionlh7 = item(SettingsCompression, "Compressionlh7", "lh&7");
  Compressionlh6 = item(SettingsCompression, "Compressionlh6", "lh&6");
  Compressionlh5 = item(SettingsCompression, "Compressionlh5", "lh&5");
  SettingsHeaderLevel = SettingsMenu->addMenu(tr("&Header Level"));
  SettingsHeaderLevel->setObjectName(QStringLiteral("SettingsHeaderLevel"));
  HeaderLevel2 = item(SettingsHeaderLevel, "HeaderLevel2", "&2");
  HeaderLevel1 = item(SettingsHeaderLevel, "HeaderLevel1", "&1");
  HeaderLevel0 = item(SettingsHeaderLevel, "HeaderLevel0", "&0");
  buildNamesMenu();
  separator(SettingsMenu, "UntitledSeparator");
  SettingsSavefullpath = item(SettingsMenu, "SettingsSavefullpath", QT_TR_NOOP("Save &full path to files"));
  separator(SettingsMenu, "UntitledSeparator0");
  SettingsShowDetails = item(SettingsMenu, "SettingsShowDetails", QT_TR_NOOP("Show &Details"));
  SettingsSavefullpath->setCheckable(true);
  // One method and one level at a time: exclusive groups, which Linux
  // styles draw as radio marks. setmenubar still sets each mark.
  for (auto choices : {std::initializer_list<QAction *>{Compressionlh7, Compressionlh6, Compressionlh5},
                       std::initializer_list<QAction *>{HeaderLevel2, HeaderLevel1, HeaderLevel0}}) {
    auto *group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction *a : choices) {
      a->setCheckable(true);
      group->addAction(a);
    }
  }

  ToolsMenu = menu(MainMenuBar, "ToolsMenu", QT_TR_NOOP("&Tools"));
  ToolsConverttoZipItem = item(ToolsMenu, "ToolsConverttoZip", QT_TR_NOOP("Convert to &Zip"));
  ToolsConverttoLHaItem = item(ToolsMenu, "ToolsConverttoLHa", QT_TR_NOOP("Convert to &LHa"));
  // Nothing to convert until an archive is open (updateCommands keeps it so).
  ToolsConverttoZipItem->setEnabled(false);

  WindowMenu = menu(MainMenuBar, "WindowMenu", QT_TR_NOOP("&Window"));
  // The window commands that the original platform puts here by itself.
  item(WindowMenu, "WindowMinimize", QT_TR_NOOP("Mi&nimize"), QKeySequence(Qt::CTRL | Qt::Key_M));
  item(WindowMenu, "WindowZoom", QT_TR_NOOP("&Zoom"));
  HelpMenu = menu(MainMenuBar, "HelpMenu", QT_TR_NOOP("&Help"));
  About = item(HelpMenu, "About", QT_TR_NOOP("&About Orvo"));
  About->setMenuRole(QAction::AboutRole);
}

void OrvoMain::connectHandlers() {
  // The session: what the running job says, its question, the listings.
  connect(session_, &ArchiveSession::status, this, [this](const QString &line) { showJobLine(toolline::shown(line)); });
  connect(session_, &ArchiveSession::progress, this, [this](int permille) {
    progress_ = permille;
    showProgress();
  });
  progressLog_ = qEnvironmentVariable("ORVO_PROGRESS_LOG");
  // Asked from the event loop, not from inside the job's reading of the
  // tool's output.
  connect(session_, &ArchiveSession::overwriteQuestion, this, [this](const QString &name, bool more) {
    overwriteName_ = name;
    overwriteMore_ = more;
    QTimer::singleShot(0, this, &OrvoMain::askOverwrite);
  });
  connect(session_, &ArchiveSession::busyChanged, this, [this](bool busy) {
    showBusy();
    if (!busy) openHandedOverWhenIdle();
  });
  connect(session_, &ArchiveSession::listed, this, &OrvoMain::onListed);
  // A file handed over while a dialog was open opens once it has closed.
  watchedDialogs_.setAllClosed([this] { QTimer::singleShot(0, this, &OrvoMain::openHandedOverWhenIdle); });
  // The list.
  connect(lbViewer, &ArchiveView::pressedAt, this, [this](int x, int y) { lbViewer_MouseDown(x, y); });
  connect(lbViewer, &ArchiveView::dragRequested, this, [this](int row) { lbViewer_DragRow(row); });
  connect(lbViewer, &ArchiveView::dropped, this, &OrvoMain::lbViewer_DropObject);
  connect(lbViewer, &QAbstractItemView::doubleClicked, this, [this] { lbViewer_DoublePressed(); });
  // Return opens the row as a double-click on it would; Delete is the Delete
  // button (with its question), and does nothing while the button is held back.
  connect(lbViewer, &ArchiveView::openKeyPressed, this, [this](int row) {
    rrow = row;
    lbViewer_DoublePressed();
  });
  // The Delete key reaches the list only when the action's shortcut does not
  // take it (the menu bar hidden or the action disabled).
  connect(lbViewer, &ArchiveView::deleteKeyPressed, this, [this] {
    if (bbDelete->isEnabled()) bbDelete_Pressed();
  });
  lbViewer_Opening();
  // Extract and Delete act on the selection: they wait for one.
  connect(lbViewer->selectionModel(), &QItemSelectionModel::selectionChanged, this, &OrvoMain::updateCommands);
  connect(lbViewer->model(), &QAbstractItemModel::modelReset, this, &OrvoMain::updateCommands);
  connect(lbViewer->model(), &QAbstractItemModel::rowsRemoved, this, &OrvoMain::updateCommands);

  // The toolbar.
  connect(bbOpen, &QToolButton::clicked, this, &OrvoMain::bbOpen_Pressed);
  connect(bbNew, &QToolButton::clicked, this, &OrvoMain::bbNew_Pressed);
  connect(bbAdd, &QToolButton::clicked, this, &OrvoMain::bbAdd_Pressed);
  connect(bbDelete, &QToolButton::clicked, this, &OrvoMain::bbDelete_Pressed);
  connect(bbExtract, &QToolButton::clicked, this, &OrvoMain::bbExtract_Pressed);
  connect(bbStop, &QToolButton::clicked, this, &OrvoMain::bbStop_Pressed);

  // The Archive menu and File > New: the toolbar's commands, which wait
  // while their buttons are held back.
  auto whenEnabled = [this](QToolButton *b, void (OrvoMain::*handler)()) {
    return [this, b, handler] {
      if (b->isEnabled()) (this->*handler)();
    };
  };
  connect(FileNew, &QAction::triggered, this, whenEnabled(bbNew, &OrvoMain::bbNew_Pressed));
  connect(ArchiveAdd, &QAction::triggered, this, whenEnabled(bbAdd, &OrvoMain::bbAdd_Pressed));
  connect(ArchiveAddFolder, &QAction::triggered, this, whenEnabled(bbAdd, &OrvoMain::ArchiveAddFolder_Action));
  connect(ArchiveExtract, &QAction::triggered, this, whenEnabled(bbExtract, &OrvoMain::bbExtract_Pressed));
  connect(ArchiveDelete, &QAction::triggered, this, whenEnabled(bbDelete, &OrvoMain::bbDelete_Pressed));
  connect(ArchiveTest, &QAction::triggered, this, [this] { ArchiveTest_Action(); });
  connect(ArchiveStop, &QAction::triggered, this, &OrvoMain::bbStop_Pressed);

  // Menu handlers.
  connect(FileOpen, &QAction::triggered, this, [this] { FileOpen_Action(); });
  connect(Compressionlh7, &QAction::triggered, this, [this] { Compressionlh7_Action(); });
  connect(Compressionlh6, &QAction::triggered, this, [this] { Compressionlh6_Action(); });
  connect(Compressionlh5, &QAction::triggered, this, [this] { Compressionlh5_Action(); });
  connect(HeaderLevel2, &QAction::triggered, this, [this] { HeaderLevel2_Action(); });
  connect(HeaderLevel1, &QAction::triggered, this, [this] { HeaderLevel1_Action(); });
  connect(HeaderLevel0, &QAction::triggered, this, [this] { HeaderLevel0_Action(); });
  connect(SettingsSavefullpath, &QAction::triggered, this, [this] { SettingsSavefullpath_Action(); });
  connect(SettingsShowDetails, &QAction::triggered, this, [this] { SettingsShowDetails_Action(); });
  connect(About, &QAction::triggered, this, [this] { About_Action(); });
  connect(ToolsConverttoZipItem, &QAction::triggered, this, [this] { ToolsConverttoZip(); });
  connect(ToolsConverttoLHaItem, &QAction::triggered, this, [this] { ToolsConverttoLHa(); });

  // Quit closes the window the ordinary way, so the settings are written.
  connect(findChild<QAction *>(QStringLiteral("FileQuit")), &QAction::triggered, this, [this] { close(); });
  connect(findChild<QAction *>(QStringLiteral("WindowMinimize")), &QAction::triggered, this,
          [this] { showMinimized(); });
  connect(findChild<QAction *>(QStringLiteral("WindowZoom")), &QAction::triggered, this, [this] {
    if (isMaximized()) showNormal();
    else showMaximized();
  });

  // The Edit items run the focused control's own editing, as a desktop
  // framework does for its standard Edit menu; Orvo adds nothing of its own.
  auto forward = [this](QAction *a, const char *slot) {
    connect(a, &QAction::triggered, this, [slot] {
      QWidget *w = QApplication::focusWidget();
      if (w && w->metaObject()->indexOfMethod((QByteArray(slot) + "()").constData()) >= 0)
        QMetaObject::invokeMethod(w, slot, Qt::DirectConnection);
    });
  };
  forward(EditUndo, "undo");
  forward(EditCut, "cut");
  forward(EditCopy, "copy");
  forward(EditPaste, "paste");
  forward(EditSelectAll, "selectAll");
  // Each item is enabled only when the focused widget can do it: checked as
  // the focus moves and again whenever the menu opens (a selection or the
  // clipboard may have changed meanwhile).
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this] { updateEditMenu(); });
  connect(EditMenu, &QMenu::aboutToShow, this, &OrvoMain::updateEditMenu);
  updateEditMenu();
}

void OrvoMain::closeEvent(QCloseEvent *event) {
  if (session_->job() && !closed_) {
    // Quitting in the middle of a job: ask first, then stop it cleanly so the
    // tool removes its temporary files and the archive stays as it was.
    if (!quitWithoutAsking_ && !platform.dialogs.confirmStopAndQuit()) {
      event->ignore();
      return;
    }
    stopJobAndWait();
  }
  if (!closed_) {
    closed_ = true;
    Closing();
  }
  event->accept();
}

void OrvoMain::keyPressEvent(QKeyEvent *event) {
  // Every key that reaches the window itself is taken, so it has no further
  // effect (the list and the menus still see theirs first).
  event->accept();
}
