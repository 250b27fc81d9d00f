// How the archive list copes with 100,000 entries: parsing the listing,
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

#include "archivelistmodel.h"
#include "archiveview.h"
#include "listing.h"

namespace {

QString makeListing(int n) {
  QString t;
  t.reserve(qsizetype(n) * 120);
  t += QStringLiteral("PERMISSION      UID/GID     PACKED       SIZE  RATIO METHOD CRC  STAMP               LEVEL\n");
  t += QString(76, u'-') + u'\n';
  quint64 seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  };
  qint64 total = 0, packed = 0;
  for (int i = 0; i < n; ++i) {
    const qint64 size = qint64(next() % 5000000);
    const qint64 pk = size * qint64(30 + next() % 70) / 100;
    total += size;
    packed += pk;
    t += QStringLiteral("folder %1/sub folder/file name %2.dat\n").arg(i % 97).arg(i);
    t += QStringLiteral("-rw-r--r--      1000/1000 %1 %2 %3% -lh7- %4 2024-03-07 09:05:00 lv2\n")
             .arg(pk, 10)
             .arg(size, 10)
             .arg(size ? 100.0 * double(pk) / double(size) : 0.0, 5, 'f', 1)
             .arg(next() & 0xffff, 4, 16, QLatin1Char('0'));
  }
  t += QString(76, u'-') + u'\n';
  t += QStringLiteral("Total %1 files %2 %3 %4% 2024-03-07 09:05:00\n")
           .arg(n)
           .arg(packed)
           .arg(total)
           .arg(100.0 * double(packed) / double(total), 0, 'f', 1);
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
  const QString text = makeListing(n);
  std::printf("archive list with %d entries (%.1f MB of listing text)\n", n, double(text.size()) / 1e6);

  QElapsedTimer t;
  // Orvo: pure parse, one model reset, proxy sorting by precomputed keys.
  ArchiveListModel model;
  ArchiveView view(&model);
  view.resize(750, 357);
  view.show();
  QApplication::processEvents();
  t.start();
  listing::Listing l = listing::parse(text, false);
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
  listing::Listing pl = listing::parse(text, false);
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
