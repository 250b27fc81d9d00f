// How the archive list copes with 100,000 entries: reading the listing's records,
// filling the view, and sorting by a size column and by name, for Orvo's
// table model + proxy against a peer built the common way (one
// QStandardItem per cell, numbers parsed from the text in each comparison),
// measured in the same run. Prints times and ratios; asserts nothing.
//
//   listing_bench [ENTRIES]   (default 100000; runs offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdio>

#include "app/archiveview.h"
#include "listing/archivelistmodel.h"
#include "listing/listing.h"
#include "listing/records.h"

namespace {

// The records of lha64 --json -vv for n entries.
QByteArray makeListing(int n) {
  QByteArray t;
  t.reserve(qsizetype(n) * 300);
  t += "{\"type\":\"lha64\",\"version\":\"1.0.0\",\"format\":1}\n";
  quint64 seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  };
  for (int i = 0; i < n; ++i) {
    const qint64 size = qint64(next() % 5000000);
    const qint64 pk = size * qint64(30 + next() % 70) / 100;
    t += QStringLiteral(
             "{\"type\":\"entry\",\"name\":\"folder %1/sub folder/file name %2.dat\",\"kind\":\"file\","
             "\"size\":%3,\"packed\":%4,\"method\":\"-lh7-\",\"crc\":%5,\"mtime\":1709802300,"
             "\"permissions\":\"-rw-r--r--\",\"mode\":33188,\"uid\":1000,\"gid\":1000,\"level\":2,"
             "\"os_id\":85,\"encoding\":\"utf8\"}\n")
             .arg(i % 97)
             .arg(i)
             .arg(size)
             .arg(pk)
             .arg(next() & 0xffff)
             .toUtf8();
  }
  return t;
}

// The peer's proxy: reads the number out of the text at every comparison.
class TextNumberProxy : public QSortFilterProxyModel {
protected:
  bool lessThan(const QModelIndex &a, const QModelIndex &b) const override {
    if (a.column() >= 1 && a.column() <= 3)
      return listing::leadingNumber(a.data().toString()) < listing::leadingNumber(b.data().toString());
    return QSortFilterProxyModel::lessThan(a, b);
  }
};

double ms(QElapsedTimer &t) {
  const double v = double(t.nsecsElapsed()) / 1e6;
  t.restart();
  return v;
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const QByteArray text = makeListing(n);
  std::printf("archive list with %d entries (%.1f MB of listing records)\n", n, double(text.size()) / 1e6);

  QElapsedTimer t;
  // Orvo: pure parse, one model reset, proxy sorting by precomputed keys.
  ArchiveListModel model;
  ArchiveView view(&model);
  view.resize(750, 357);
  view.show();
  QApplication::processEvents();
  t.start();
  listing::Listing l = listing::fromRun(records::readRun(text), false);
  const double parse = ms(t);
  const size_t rows = l.rows.size();
  model.setRows(std::move(l.rows));
  QApplication::processEvents();
  const double fill = ms(t);
  view.sortByColumn(1, Qt::AscendingOrder);
  QApplication::processEvents();
  const double sortSize = ms(t);
  view.sortByColumn(0, Qt::AscendingOrder);
  QApplication::processEvents();
  const double sortName = ms(t);

  if (qEnvironmentVariableIsSet("LISTING_BENCH_ORVO_ONLY")) {
    std::printf("parse %.1f ms, fill %.1f ms, sort by Size %.1f ms, by Name %.1f ms\n", parse, fill, sortSize,
                sortName);
    return 0;
  }

  // Peer: the same parse, one QStandardItem per cell, text-number proxy.
  QStandardItemModel peerModel;
  TextNumberProxy peerProxy;
  peerProxy.setSourceModel(&peerModel);
  QTreeView peerView;
  peerView.setUniformRowHeights(true);
  peerView.setModel(&peerProxy);
  peerView.header()->setSortIndicator(-1, Qt::AscendingOrder);
  peerView.setSortingEnabled(true);
  peerView.resize(750, 357);
  peerView.show();
  QApplication::processEvents();
  t.restart();
  listing::Listing pl = listing::fromRun(records::readRun(text), false);
  const double peerParse = ms(t);
  peerModel.setColumnCount(7);
  for (const listing::Row &r : pl.rows) {
    QList<QStandardItem *> items;
    for (const QString &c : r.cells) items << new QStandardItem(c);
    peerModel.appendRow(items);
  }
  QApplication::processEvents();
  const double peerFill = ms(t);
  peerView.sortByColumn(1, Qt::AscendingOrder);
  QApplication::processEvents();
  const double peerSortSize = ms(t);
  peerView.sortByColumn(0, Qt::AscendingOrder);
  QApplication::processEvents();
  const double peerSortName = ms(t);

  std::printf("rows: %zu\n", rows);
  std::printf("%-22s %10s %10s %8s\n", "step", "orvo ms", "peer ms", "peer/orvo");
  auto line = [](const char *what, double a, double b) {
    std::printf("%-22s %10.1f %10.1f %8.2f\n", what, a, b, a > 0 ? b / a : 0.0);
  };
  line("parse listing", parse, peerParse);
  line("fill the view", fill, peerFill);
  line("sort by Size", sortSize, peerSortSize);
  line("sort by Name", sortName, peerSortName);
  line("total", parse + fill + sortSize + sortName, peerParse + peerFill + peerSortSize + peerSortName);
  return 0;
}
