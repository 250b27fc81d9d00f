// The list's filter: which names a filter text matches (a table), and the
// proxy that applies it: the rows shown, their order under sorting, the
// selection of the rows that stay, the status text, and a filter on a list
// that is replaced or shrinks while it is set.
#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTest>

#include "listing/entryfilter.h"

namespace {

std::vector<listing::Row> rowsNamed(const QStringList &names) {
  std::vector<listing::Row> rows;
  int i = 0;
  for (const QString &n : names) {
    const QString size = QString::number(1000 - 10 * i++);
    records::Entry e;
    e.name = n;
    rows.push_back({{n, size, size, "100.0%", "-lh0-", "0000", "2024-01-01"}, n, e});
  }
  return rows;
}

QStringList shownNames(const QAbstractItemModel &m) {
  QStringList out;
  for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, listing::Name).data().toString();
  return out;
}

}  // namespace

class TestEntryFilter : public QObject {
  Q_OBJECT
private slots:
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

  void matchesNames_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("match");
    // Plain text: contained anywhere, ignoring case.
    QTest::newRow("empty text matches all") << ""
                                            << "anything.txt" << true;
    QTest::newRow("contained in the middle") << "adm"
                                             << "docs/README.md" << true;
    QTest::newRow("case ignored both ways") << "ReadMe"
                                            << "docs/README.md" << true;
    QTest::newRow("folder part counts") << "docs/"
                                        << "docs/a/b.c" << true;
    QTest::newRow("not contained") << "readme.txt"
                                   << "docs/README.md" << false;
    QTest::newRow("longer than the name") << "abcd"
                                          << "abc" << false;
    QTest::newRow("non-ASCII case folding") << "ÉTÉ"
                                            << "photos/été.jpg" << true;
    QTest::newRow("Japanese text") << "日本"
                                   << "資料/日本語.txt" << true;
    // Characters a regular expression would read as syntax are plain here.
    QTest::newRow("dot is a dot") << "a.c"
                                  << "abc" << false;
    QTest::newRow("dot matches a dot") << "a.c"
                                       << "x/a.c" << true;
    QTest::newRow("brackets are plain") << "[1]"
                                        << "file[1].txt" << true;
    QTest::newRow("brackets are no class") << "[1]"
                                           << "file1.txt" << false;
    QTest::newRow("plus and parens plain") << "a+(b)"
                                           << "a+(b).txt" << true;
    QTest::newRow("backslash of an escape") << "\\n"
                                            << "line\\nbreak" << true;
    // Wildcards: "*" any run (none included), "?" exactly one character.
    QTest::newRow("star alone matches all") << "*"
                                            << "x" << true;
    QTest::newRow("star extension") << "*.txt"
                                    << "notes/a.TXT" << true;
    QTest::newRow("star extension unanchored") << "*.txt"
                                               << "a.txt.gz" << true;
    QTest::newRow("star between parts") << "doc*md"
                                        << "docs/README.md" << true;
    QTest::newRow("star matches nothing") << "ab*cd"
                                          << "abcd" << true;
    QTest::newRow("star keeps order") << "md*doc"
                                      << "docs/README.md" << false;
    QTest::newRow("star crosses folders") << "a*z"
                                          << "a/b/c/z" << true;
    QTest::newRow("question one char") << "a?c"
                                       << "xabcx" << true;
    QTest::newRow("question not zero chars") << "a?c"
                                             << "ac" << false;
    QTest::newRow("question not two chars") << "a?c"
                                            << "abbc" << false;
    QTest::newRow("question one Japanese char") << "日?語"
                                                << "日本語" << true;
    QTest::newRow("question then star") << "?*.c"
                                        << ".c" << false;
    QTest::newRow("wildcards with dots") << "v?.?.*"
                                         << "pkg-v1.2.tar" << true;
    QTest::newRow("wildcards case ignored") << "READ*.MD"
                                            << "readme.md" << true;
    QTest::newRow("wildcard and brackets") << "[*]"
                                           << "[x]" << true;
    QTest::newRow("wildcard and brackets miss") << "[*]"
                                                << "x" << false;
  }
  void matchesNames() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(bool, match);
    QCOMPARE(listing::NameFilter(text).matches(name), match);
  }

  // The proxy shows the matching rows, in the list's order, and all of them
  // again when the text is cleared; the model tester watches every change.
  void showsMatchingRows() {
    ArchiveListModel model;
    EntryFilter proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList names{"a/readme.txt", "b/photo.jpg", "c/README.md", "d/notes.TXT", "e/"};
    model.setRows(rowsNamed(names));
    QVERIFY(!proxy.isFiltering());
    QCOMPARE(shownNames(proxy), names);

    proxy.setFilterText("readme");
    QVERIFY(proxy.isFiltering());
    QCOMPARE(shownNames(proxy), (QStringList{"a/readme.txt", "c/README.md"}));
    proxy.setFilterText("*.txt");
    QCOMPARE(shownNames(proxy), (QStringList{"a/readme.txt", "d/notes.TXT"}));
    proxy.setFilterText("nothing matches this");
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(proxy.shownText(), QStringLiteral("0 of 5 entries"));
    proxy.setFilterText({});
    QVERIFY(!proxy.isFiltering());
    QCOMPARE(shownNames(proxy), names);
  }

  // Sorted by a column, the rows shown keep that order through the filter.
  void keepsTheSortOrder() {
    ArchiveListModel model;
    EntryFilter proxy;
    proxy.setSourceModel(&model);
    // Sizes fall from the first row to the last.
    model.setRows(rowsNamed({"x1", "y1", "x2", "y2", "x3"}));
    proxy.sort(listing::Size, Qt::AscendingOrder);
    proxy.setFilterText("x");
    QCOMPARE(shownNames(proxy), (QStringList{"x3", "x2", "x1"}));
    proxy.setFilterText("?");
    QCOMPARE(shownNames(proxy), (QStringList{"x3", "y2", "x2", "y1", "x1"}));
  }

  // In every column and both directions, ties included, the rows come in
  // the order the list's plain sorting proxy gives them, also after the
  // rows have changed under a sorted proxy (removed, or all replaced).
  void sortsAsTheListProxyDoes() {
    ArchiveListModel model;
    EntryFilter filter;
    ArchiveSortProxy plain;
    filter.setSourceModel(&model);
    plain.setSourceModel(&model);
    auto rows = [](const QList<QStringList> &cells) {
      std::vector<listing::Row> out;
      for (const QStringList &c : cells) {
        records::Entry e;
        e.name = c.value(0);
        out.push_back({c, c.value(0), e});
      }
      return out;
    };
    auto order = [](const QAbstractItemModel &m) {
      QStringList out;
      for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, listing::Name).data().toString();
      return out;
    };
    model.setRows(rows({
        {"e", "10", "5", "50.0%", "-lh5-", "0001", "2024-01-02"},
        {"b", "7", "7", "100.0%", "-lh0-", "0002", "2024-01-01"},
        {"d", "10", "4", "40.0%", "-lh5-", "0003", "2024-01-02"},
        {"a", "999", "9", "0.9%", "-lh7-", "0004", "2023-12-31"},
        {"c", "10", "5", "50.0%", "-lh5-", "0005", "2024-01-02"},
    }));
    auto compareAll = [&](const char *when) {
      for (int column = 0; column < listing::plainColumns; ++column)
        for (Qt::SortOrder o : {Qt::AscendingOrder, Qt::DescendingOrder}) {
          filter.sort(column, o);
          plain.sort(column, o);
          QVERIFY2(order(filter) == order(plain),
                   qPrintable(QStringLiteral("%1, column %2, order %3: %4 against %5")
                                  .arg(when)
                                  .arg(column)
                                  .arg(int(o))
                                  .arg(order(filter).join(','), order(plain).join(','))));
        }
    };
    compareAll("first rows");
    filter.sort(listing::Size, Qt::AscendingOrder);
    plain.sort(listing::Size, Qt::AscendingOrder);
    QVERIFY(model.removeNames({"a"}));
    QCOMPARE(order(filter), order(plain));
    compareAll("one removed");
    model.setRows(rows({
        {"x", "3", "3", "100.0%", "-lh0-", "0001", "2024-01-02"},
        {"y", "1", "1", "100.0%", "-lh0-", "0002", "2024-01-01"},
        {"z", "2", "2", "100.0%", "-lh0-", "0003", "2024-01-03"},
        {"w", "0", "0", "0.0%", "-lh0-", "0004", "2024-01-04"},  // as many rows as before
    }));
    QCOMPARE(order(filter), order(plain));
    compareAll("replaced");
    filter.setFilterText("?");
    compareAll("with a filter");
  }

  // Rows that stay shown stay selected; rows the filter hides leave the
  // selection, so what acts on the selection acts on rows the user sees.
  void selectionKeepsRowsStillShown() {
    ArchiveListModel model;
    EntryFilter proxy;
    proxy.setSourceModel(&model);
    QItemSelectionModel sel(&proxy);
    model.setRows(rowsNamed({"keep1", "drop1", "keep2", "drop2"}));
    for (int r = 0; r < proxy.rowCount(); ++r)
      sel.select(proxy.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    proxy.setFilterText("keep");
    QStringList selected;
    for (const QModelIndex &i : sel.selectedRows()) selected << i.data().toString();
    selected.sort();
    QCOMPARE(selected, (QStringList{"keep1", "keep2"}));
    proxy.setFilterText({});
    QCOMPARE(sel.selectedRows().size(), 2);
  }

  // A filter set before the rows arrive applies to them, and to rows taken
  // out of the list; the count names the rows of the whole list.
  void appliesToNewAndRemovedRows() {
    ArchiveListModel model;
    EntryFilter proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setFilterText(".c");
    model.setRows(rowsNamed({"a.c", "a.h", "b.c", "b.h", "c.c"}));
    QCOMPARE(shownNames(proxy), (QStringList{"a.c", "b.c", "c.c"}));
    QCOMPARE(proxy.shownText(), QStringLiteral("3 of 5 entries"));
    QVERIFY(model.removeNames({"b.c", "a.h"}));
    QCOMPARE(shownNames(proxy), (QStringList{"a.c", "c.c"}));
    QCOMPARE(proxy.shownText(), QStringLiteral("2 of 3 entries"));
  }

  // On 100,000 rows with scattered matches, each keystroke leaves exactly
  // the matching rows (the count is known from how the names are made).
  void filtersManyRows() {
    ArchiveListModel model;
    EntryFilter proxy;
    proxy.setSourceModel(&model);
    QStringList names;
    for (int i = 0; i < 100000; ++i)
      names << QStringLiteral("dir%1/file%2.%3").arg(i % 7).arg(i).arg(i % 3 ? "c" : "txt");
    model.setRows(rowsNamed(names));
    proxy.sort(listing::Name, Qt::AscendingOrder);
    proxy.setFilterText("*.t");
    QCOMPARE(proxy.rowCount(), 33334);  // i % 3 == 0
    proxy.setFilterText("*.tx");
    QCOMPARE(proxy.rowCount(), 33334);
    proxy.setFilterText("dir3/*.txt");
    int expected = 0;
    for (int i = 0; i < 100000; ++i) expected += i % 7 == 3 && i % 3 == 0;
    QCOMPARE(proxy.rowCount(), expected);
    for (int r = 0; r < proxy.rowCount(); ++r) QVERIFY(proxy.index(r, 0).data().toString().startsWith("dir3/"));
    QCOMPARE(proxy.shownText(), QStringLiteral("%1 of 100000 entries").arg(expected));
  }
};

QTEST_GUILESS_MAIN(TestEntryFilter)
#include "tst_entryfilter.moc"
