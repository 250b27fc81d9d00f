// The archive view's handlers of the main window: filling the list from a
// listing, the two column layouts, the row comparison, the pressed row.
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>

#include "app/archiveview.h"
#include "app/orvomain.h"
#include "listing/archivelistmodel.h"
#include "listing/listing.h"
#include "listing/records.h"
#include "listing/totals.h"

void OrvoMain::parseList(const records::Run &run, bool whole) {
  listing::Listing l = listing::fromRun(run, remembered().details);
  listModel->setRows(std::move(l.rows));
  if (!whole) return;
  // An archive without entries is dated by its file, as the tool's summary
  // would date it.
  const QString date = QFileInfo(archive).lastModified().toString(QStringLiteral("yyyy-MM-dd"));
  totals_ = l.statusText.isEmpty() ? listing::totalsText(QStringLiteral("0 files"), QStringLiteral("0"),
                                                         QStringLiteral("0"), QStringLiteral("0.0%"), date)
                                   : l.statusText;
  lbStatus->setText(totals_);
  setWindowTitle(QStringLiteral("Orvo - ") + QFileInfo(archive).fileName());
}

void OrvoMain::setheaders() {
  listModel->setDetails(remembered().details);
  if (remembered().details) lbViewer->setColumnPercentages({23, 12, 12, 7, 7, 7, 12, 10, 5, 5});
  else lbViewer->setColumnPercentages({31, 15, 15, 8, 8, 8, 15});
}

bool OrvoMain::lbViewer_MouseDown(int x, int y) {
  rrow = lbViewer->rowFromXY(x, y);
  return false;
}

void OrvoMain::lbViewer_Opening() {
  // Files of any kind may be dropped on the list (lbViewer_DropObject).
  lbViewer->setAcceptDrops(true);
  lbViewer->viewport()->setAcceptDrops(true);
}
