// Finding and looking: the search field over the list (Edit > Find) and the
// preview of the selected entry (File > Preview, Space), handed the window's
// list, status line and menus. Their logic is FindAndPreview's.
#include "app/orvomain.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QResizeEvent>

#include "app/archiveview.h"
#include "app/findandpreview.h"
#include "app/findbar.h"
#include "listing/archivelistmodel.h"

void OrvoMain::buildFindAndPreview() {
  FindAndPreview::Hooks hooks;
  hooks.busy = [this] { return jobActive(); };
  hooks.archive = [this] { return archive; };
  hooks.tool = [this] { return QDir(platform.folders.resources()).filePath(QStringLiteral("lha64")); };
  hooks.totals = [this] { return listModel->totals().text(); };
  look = new FindAndPreview(this, lbViewer, lbStatus, centralWidget(), EditMenu, EditSelectAll, FileMenu,
                            FileOpenRecent->menuAction(), std::move(hooks));
  // The field takes its room from the top of the list.
  connect(look, &FindAndPreview::findBarToggled, this, [this] {
    QWidget *pane = centralWidget();
    QResizeEvent again(pane->size(), pane->size());
    QCoreApplication::sendEvent(pane, &again);
  });
}

int OrvoMain::findBarHeight() const {
  return look && look->findBar()->isVisible() ? look->findBar()->sizeHint().height() : 0;
}
