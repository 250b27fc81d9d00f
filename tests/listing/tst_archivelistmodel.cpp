// The list's model and its sorting proxy: checked by Qt's model tester, the
// numeric order of the size columns, the text order of the others, and the
// switch between the plain and detailed layouts.
#include <QAbstractItemModelTester>
#include <QSortFilterProxyModel>
#include <QTest>
#include <memory>

#include "listing/archivelistmodel.h"

namespace {

// Each cell list becomes a row shown exactly as given; its first cell also serves as the row's
// name and as the name of an otherwise default entry, and a list with no cells gets an empty name
// because QStringList::value returns an empty string past the end.
std::vector<listing::Row> rowsOf(const QList<QStringList> &cells) {
  std::vector<listing::Row> rows;
  for (const QStringList &c : cells) {
    records::Entry e;
    e.name = c.value(0);
    rows.push_back({c, c.value(0), e});
  }
  return rows;
}

// Reads the display text of one column from top to bottom, so when it is given a proxy it shows
// the order that proxy sorted the rows into.
QStringList column(const QAbstractItemModel &m, int col) {
  QStringList out;
  for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, col).data().toString();
  return out;
}

}  // namespace

class TestArchiveListModel : public QObject {
  Q_OBJECT
private slots:
  // A warning with any text fails the test, so a complaint that Qt or the model tester would only
  // print still counts as a failure.
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

  void sortsByColumn_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QStringList>("ascending");
    // Sizes compare as numbers: "999" comes before "1000", and 5000000000 is still placed last
    // even though it is beyond the 32-bit range; text order would instead put "1000" before "5".
    QTest::newRow("size by number") << 1 << QStringList{"5", "999", "1000", "1000", "5000000000"};
    QTest::newRow("packed by number") << 2 << QStringList{"0", "7", "10", "100", "999"};
    // Ratios compare by their number without the percent sign, so "9.5%" comes before "77.7%" and
    // "100.0%" before "100.4%".
    QTest::newRow("ratio by number") << 3 << QStringList{"0.0%", "9.5%", "77.7%", "100.0%", "100.4%"};
    // Text columns compare by code point, so the capitals "A" and "B" come before the small
    // letters "a" and "b".
    QTest::newRow("name by text") << 0 << QStringList{"A", "B", "a", "b", "c"};
    QTest::newRow("method by text") << 4 << QStringList{"-lh0-", "-lh5-", "-lh5-", "-lh6-", "-lh7-"};
  }
  void sortsByColumn() {
    QFETCH(int, col);
    QFETCH(QStringList, ascending);
    // The list's own proxy (direct comparison) and a plain proxy sorting by
    // SortKeyRole must agree.
    ArchiveListModel model;
    ArchiveSortProxy listProxy;
    QSortFilterProxyModel roleProxy;
    roleProxy.setSortRole(ArchiveListModel::SortKeyRole);
    // The testers are created before setRows, so they watch the model reset as well as each sort;
    // the vector keeps the proxy testers alive until the test ends.
    QAbstractItemModelTester t1(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (QSortFilterProxyModel *proxy : {static_cast<QSortFilterProxyModel *>(&listProxy), &roleProxy}) {
      proxy->setSourceModel(&model);
      testers.push_back(
          std::make_unique<QAbstractItemModelTester>(proxy, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
    // The rows arrive only after both proxies are attached, so each proxy has to react to the
    // reset rather than start from rows it already has.
    model.setRows(rowsOf({
        {"b", "1000", "10", "77.7%", "-lh5-", "aaaa", "2020-01-01"},
        {"A", "999", "999", "100.4%", "-lh0-", "bbbb", "2020-01-02"},
        {"c", "5000000000", "7", "9.5%", "-lh7-", "cccc", "2020-01-03"},
        {"a", "5", "100", "100.0%", "-lh6-", "dddd", "2020-01-04"},
        {"B", "1000", "0", "0.0%", "-lh5-", "eeee", "2020-01-05"},
    }));
    // An exact reverse is expected even though some cells tie, such as the two "1000" sizes and
    // the two "-lh5-" methods, because tied cells read the same in the compared column.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (QSortFilterProxyModel *proxy : {static_cast<QSortFilterProxyModel *>(&listProxy), &roleProxy}) {
      proxy->sort(col, Qt::AscendingOrder);
      QCOMPARE(column(*proxy, col), ascending);
      proxy->sort(col, Qt::DescendingOrder);
      QCOMPARE(column(*proxy, col), descending);
    }
  }

  void switchingLayoutsKeepsCells() {
    ArchiveListModel model;
    QAbstractItemModelTester t(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(rowsOf({{"n", "1", "2", "3%", "-lh5-", "abcd", "2020-01-01"}}));
    // The plain layout has seven columns; switching to details adds Permission, UID and GID as
    // columns 7 to 9.
    QCOMPARE(model.columnCount(), 7);
    QCOMPARE(model.headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Date"));
    model.setDetails(true);
    QCOMPARE(model.columnCount(), 10);
    QCOMPARE(model.headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("GID"));
    // Plain rows show empty Permission, UID and GID until the next listing.
    QCOMPARE(model.index(0, 7).data().toString(), QString());
    QCOMPARE(model.index(0, 6).data().toString(), QStringLiteral("2020-01-01"));
    model.setDetails(false);
    QCOMPARE(model.columnCount(), 7);
    // After switching back, the name cell still has a tool tip, and it is the row's name.
    QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("n"));
  }

  void headings() {
    QCOMPARE(ArchiveListModel::headings(false),
             (QStringList{"Name", "Size", "Packed", "Ratio", "Method", "CRC", "Date"}));
    QCOMPARE(ArchiveListModel::headings(true),
             (QStringList{"Name", "Size", "Packed", "Ratio", "Method", "CRC", "Date", "Permission", "UID", "GID"}));
  }

  // Cells and headings of the number columns align right, the others left.
  void numberColumnsAlignRightWithTheirHeadings() {
    ArchiveListModel m;
    m.setDetails(true);
    m.setRows(rowsOf({{"n", "1", "2", "3.0%", "-lh5-", "abcd", "2020-01-01", "-rw-r--r--", "1", "2"}}));
    for (int c = 0; c < m.columnCount(); ++c) {
      // Only Size, Packed and Ratio (columns 1 to 3) count as number columns; all other plain and
      // detail columns must not carry AlignRight.
      const bool number = c >= 1 && c <= 3;
      const auto head = m.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
      QCOMPARE(bool(head & Qt::AlignRight), number);
      const auto cell = m.index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
      QCOMPARE(bool(cell & Qt::AlignRight), number);
    }
  }
};

QTEST_GUILESS_MAIN(TestArchiveListModel)
#include "tst_archivelistmodel.moc"
