// The lookup list's modes, queries, search and chosen row, on a small year
// database.

#include "ListPicker.h"
#include "PickerFixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;

namespace {

// "code|name" of every row, in list order.
QStringList shown(const ListRows& rows, const ListMode& mode) {
    // The cells follow the mode's own columns, so a mode with one column gives the bare code
    // without a bar.
    QStringList out;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (const ListColumn& c : mode.columns)
            cells << rows.value(r, c.field);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

const ListMode& modeOf(const QString& caption) {
    const ListMode* m = listModeForCaption(caption);
    // qFatal ends the whole run, so the dereference below is reached only with a mode. A misspelt
    // caption in a table therefore stops the program instead of failing one row.
    if (!m)
        qFatal("no mode for %s", qPrintable(caption));
    return *m;
}

} // namespace

// Runs the list from caption to chosen row: listModeForCaption finds the mode, loadListRows
// queries the database with it, findListRow picks a row for typed text and takeListRow writes the
// choice into a WorkingContext. The tests share one database, filled once before the first of
// them, so a test that changed its records would alter what later ones see.
class TestListPicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void modeTable_data();
    void modeTable();
    void rowsOfEachMode_data();
    void rowsOfEachMode();
    void filterValuesAreBound_data();
    void filterValuesAreBound();
    void groupIgnoresFilter();
    void partyListKeepsEveryField();
    void search_data();
    void search();
    void searchOnEmptyList();
    void takeRowOnEmptyListKeepsExtras();
    void failingQueryGivesEmptyList();

private:
    // Members are destroyed in reverse order, so the database goes before the directory that holds
    // its file. Keep m_dir declared first.
    QTemporaryDir m_dir;
    Database m_db;
};

// Qt Test calls this once before the other slots and skips them if it fails. The directory is
// checked first because the database file is created inside it, and the records have to be in
// place before any mode is queried.
void TestListPicker::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db.open(m_dir.filePath(QStringLiteral("F0010809.db")), Database::Mode::Create);
    pickerfixture::fill(m_db);
}

// The columns shown, their headers and widths, the search field and the
// fields that go into vListExtra.
void TestListPicker::modeTable_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("columns");  // "field header width"
    QTest::addColumn<QString>("searchField");
    QTest::addColumn<QStringList>("extras");

    QTest::newRow("scrip") << "Scrip List" << QStringList{"ScpCode Symbol 1140", "ScpName Series Name 2880"}
                           << "ScpName" << QStringList{"ExpiryDate", "MktLot", "Multiplier"};
    QTest::newRow("product") << "Product List"
                             << QStringList{"ScpCode Scrip Code 1140", "ScpName Scrip Name 2880"} << "ScpName"
                             << QStringList{"MktLot", "NseSymbol", "Multiplier", "QuotMultiplier"};
    QTest::newRow("ledger a/c") << "Ledger A/c List" << QStringList{"PtyCode Code 1140", "PtyName Name 2880"}
                                << "PtyName" << QStringList{};
    QTest::newRow("book") << "Book List" << QStringList{"PtyCode Code 1140", "PtyName Name 2880"} << "PtyName"
                          << QStringList{};
    // Same columns and headers as "Ledger Party List" below, but only this mode hands on the
    // party's Group.
    QTest::newRow("party") << "Party List" << QStringList{"PtyCode Party Code 1140", "PtyName Party Name 2880"}
                           << "PtyName" << QStringList{"Group"};
    QTest::newRow("ledger party") << "Ledger Party List"
                                  << QStringList{"PtyCode Party Code 1140", "PtyName Party Name 2880"} << "PtyName"
                                  << QStringList{};
    QTest::newRow("group") << "Group" << QStringList{"SubGroup Group 1140"} << "SubGroup" << QStringList{};
    QTest::newRow("slab") << "Brokerage Slab List" << QStringList{"BrkCode Slab 1140"} << "BrkCode"
                          << QStringList{};
}

void TestListPicker::modeTable() {
    QFETCH(QString, caption);
    QFETCH(QStringList, columns);
    QFETCH(QString, searchField);
    QFETCH(QStringList, extras);
    const ListMode& mode = modeOf(caption);
    QStringList got;
    // The two-string arg() fills %1 and %2 in one pass, so a percent sign in a header could not be
    // taken for a place marker. The joined text is compared whole, which lets headers such as
    // "Series Name" contain blanks.
    for (const ListColumn& c : mode.columns)
        got << QStringLiteral("%1 %2 %3").arg(c.field, c.header).arg(c.widthTwips);
    QCOMPARE(got, columns);
    QCOMPARE(mode.searchField, searchField);
    QCOMPARE(mode.extraFields, extras);
}

// Each mode's rows with a filter that screens pass, and the extras of the
// first row.
void TestListPicker::rowsOfEachMode_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("firstExtras");

    // Markers put into the extras before a row is taken. A slot the mode does not fill keeps its
    // marker: "Scrip List" has three extra fields, so "e3" survives in the fourth, and a mode
    // without extras leaves all four.
    const QStringList none{"e0", "e1", "e2", "e3"};
    QTest::newRow("scrip of one exchange")
        << "Scrip List" << "ExCode = ?" << QVariantList{"nse-fo"}
        << QStringList{"NIFTY|NIFTY 26/03/2009", "RELIANCE|RELIANCE 26/03/2009"}
        << QStringList{"26/03/2009", "50", "1", "e3"};
    // Numbers reach the extras as plain text: 1.5 keeps its fraction, while a whole multiplier
    // reads "1" and not "1.0".
    QTest::newRow("scrip, fractional multiplier")
        << "Scrip List" << "ExCode = ?" << QVariantList{"BSE-FO"} << QStringList{"SENSEX|SENSEX 26/03/2009"}
        << QStringList{"26/03/2009", "15", "1.5", "e3"};
    QTest::newRow("products of one exchange")
        << "Product List" << "ExCode = ?" << QVariantList{"BSE-EQ"}
        << QStringList{"500209|Infosys", "500325|Reliance Inds"} << QStringList{"1", "INFY", "1", "100"};
    // An empty condition lists the whole table, here three products instead of two.
    QTest::newRow("products, all") << "Product List" << "" << QVariantList{}
                                   << QStringList{"500209|Infosys", "500325|Reliance Inds", "TCS|Tata Consultancy"}
                                   << QStringList{"1", "INFY", "1", "100"};
    // The order ignores letter case: "abacus traders" stands between "100% Pure" and "Abbott Ltd".
    // Ordering by character code would put it after "Zeta_Corp". The excluded types are also given
    // in mixed case.
    QTest::newRow("ledger accounts but groups and books")
        << "Ledger A/c List" << "Type <> ? AND Type <> ?" << QVariantList{"GROUP", "book"}
        << QStringList{"C004|100% Pure", "C002|abacus traders", "C001|Abbott Ltd", "L001|Brokerage Income",
                       "C003|O'Brien & Sons", "C005|Zeta_Corp"}
        << none;
    QTest::newRow("books") << "Book List" << "Type = ?" << QVariantList{"BOOK"} << QStringList{"B001|Cash Book"}
                           << none;
    // "CUSTOMER" here and "Customer" in the next row both find C001, so comparing Type ignores
    // letter case.
    QTest::newRow("customers, any letter case")
        << "Party List" << "Type = ?" << QVariantList{"CUSTOMER"}
        << QStringList{"C004|100% Pure", "C002|abacus traders", "C001|Abbott Ltd", "C003|O'Brien & Sons",
                       "C005|Zeta_Corp"}
        << QStringList{"RETAIL", "e1", "e2", "e3"};
    // Group is an SQL keyword, so the column name has to stand in double quotes inside the
    // condition.
    QTest::newRow("customers of a group")
        << "Party List" << "Type = ? AND \"Group\" = ?" << QVariantList{"Customer", "BROKER"}
        << QStringList{"C001|Abbott Ltd"} << QStringList{"BROKER", "e1", "e2", "e3"};
    // This filter names the table with the column and folds the stored type with upper(), so the
    // bound value is given in upper case. C001 and C003 are each listed once.
    QTest::newRow("parties with a ledger, once each")
        << "Ledger Party List" << "upper(Party.Type) = ?" << QVariantList{"CUSTOMER"}
        << QStringList{"C001|Abbott Ltd", "C003|O'Brien & Sons"} << none;
    // Without the customer condition L001 joins the list, in its place by name.
    QTest::newRow("parties with a ledger, all")
        << "Ledger Party List" << "" << QVariantList{}
        << QStringList{"C001|Abbott Ltd", "L001|Brokerage Income", "C003|O'Brien & Sons"} << none;
    QTest::newRow("slabs of one exchange") << "Brokerage Slab List" << "ExCode = ?" << QVariantList{"NSE-FO"}
                                           << QStringList{"A0", "S1"} << none;
}

void TestListPicker::rowsOfEachMode() {
    QFETCH(QString, caption);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, firstExtras);
    const ListMode& mode = modeOf(caption);
    QString error;
    const ListRows list = loadListRows(&m_db, mode, {sql, values}, &error);
    // Checked before the rows, because a refused query also gives an empty list; this way the
    // database's message is reported instead of a bare difference in rows.
    QCOMPARE(error, QString());
    QCOMPARE(shown(list, mode), rows);

    // Row 0 is taken into a context whose extras hold the markers, so the comparison shows both
    // what was written and what was left alone. Every table row needs at least one expected list
    // row, since rows.first() is read below.
    WorkingContext ctx;
    ctx.vListExtra = {"e0", "e1", "e2", "e3"};
    takeListRow(ctx, mode, list, 0);
    const QStringList code = rows.first().split(QLatin1Char('|'));
    QCOMPARE(ctx.vListCode, code.at(0));
    QCOMPARE(ctx.vListName, code.value(1));  // empty in one-column modes
    QCOMPARE(QStringList(ctx.vListExtra.begin(), ctx.vListExtra.end()), firstExtras);
}

// Quotes, Like wildcards and SQL in a filter's values are data: the statement
// is the same whatever the values, and they match only themselves.
void TestListPicker::filterValuesAreBound_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("quote") << "O'Brien & Sons" << QStringList{"C003|O'Brien & Sons"};
    // "100% Pure" is in the table, yet "%" finds nothing: the value is compared as a whole name,
    // not as a pattern.
    QTest::newRow("percent") << "%" << QStringList{};
    QTest::newRow("jet star") << "*" << QStringList{};
    QTest::newRow("underscore") << "Zeta_Corp" << QStringList{"C005|Zeta_Corp"};
    QTest::newRow("underscore as one character") << "Zeta-Corp" << QStringList{};
    QTest::newRow("sql text") << "x' OR '1'='1" << QStringList{};
    // Binding a value does not make the comparison exact in letter case: "abbott ltd" still finds
    // "Abbott Ltd".
    QTest::newRow("lower case") << "abbott ltd" << QStringList{"C001|Abbott Ltd"};
}

// Looks at the query twice: first as built, where the text holds only a question mark and the
// value travels beside it, then as run against the database. PtyCode in the ORDER BY settles the
// order of parties with equal names.
void TestListPicker::filterValuesAreBound() {
    QFETCH(QString, value);
    QFETCH(QStringList, rows);
    const ListMode& mode = modeOf(QStringLiteral("Party List"));
    const SqlCondition filter{QStringLiteral("PtyName = ?"), {value}};
    const ListQuery q = listQuery(mode, filter);
    QCOMPARE(q.sql, QStringLiteral("SELECT * FROM Party WHERE PtyName = ? ORDER BY PtyName, PtyCode"));
    QCOMPARE(q.values, QVariantList{value});
    QString error;
    QCOMPARE(shown(loadListRows(&m_db, mode, filter, &error), mode), rows);
    QCOMPARE(error, QString());
}

// "Group" lists each sub-group that is set once, in order, whatever the
// caller's filter (even one the database would refuse).
void TestListPicker::groupIgnoresFilter() {
    const ListMode& mode = modeOf(QStringLiteral("Group"));
    // The database refuses this column when the condition reaches it, as
    // failingQueryGivesEmptyList shows. An empty error below therefore means the condition was
    // left out of the query, and its value has to be left out with it.
    const SqlCondition filter{QStringLiteral("NoSuchColumn = ?"), {"x"}};
    const ListQuery q = listQuery(mode, filter);
    QVERIFY(q.values.isEmpty());
    QVERIFY(!q.sql.contains(QStringLiteral("NoSuchColumn")));
    QString error;
    const ListRows list = loadListRows(&m_db, mode, filter, &error);
    QCOMPARE(error, QString());
    // "fam0" comes first only because the order ignores letter case; by character code it would
    // follow "FAM2".
    QCOMPARE(shown(list, mode), (QStringList{"fam0", "FAM1", "FAM2"}));
}

// "Party List" fetches every field of the party; the chosen row's Group
// goes into vListExtra(0).
void TestListPicker::partyListKeepsEveryField() {
    const ListMode& mode = modeOf(QStringLiteral("Party List"));
    const ListRows list = loadListRows(&m_db, mode, {QStringLiteral("PtyCode = ?"), {"C002"}});
    QCOMPARE(list.size(), 1);
    // Far more fields than the two shown. SubGroup is neither a column nor an extra of this mode,
    // yet the row can still give it.
    QVERIFY(list.fields.size() >= 17);
    QCOMPARE(list.value(0, QStringLiteral("SubGroup")), QStringLiteral("FAM1"));
    // Field names are looked up in any letter case: "group" reads the field that the mode calls
    // "Group". A name the list does not have gives an empty string, not a failure.
    QCOMPARE(list.value(0, QStringLiteral("group")), QStringLiteral("RETAIL"));
    QCOMPARE(list.value(0, QStringLiteral("NoSuchField")), QString());
}

// The row typing makes current: the first, by name, that begins with the
// typed text in any letter case; the first row when none does.
void TestListPicker::search_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    // Party List order: C004 100% Pure, C002 abacus traders, C001 Abbott Ltd,
    // L001 Brokerage Income, B001 Cash Book, C003 O'Brien & Sons,
    // G001 Sundry Debtors, C005 Zeta_Corp.
    QTest::newRow("ab") << "Party List" << "ab" << "C002";
    QTest::newRow("AB") << "Party List" << "AB" << "C002";
    QTest::newRow("Ab") << "Party List" << "Ab" << "C002";
    // "abb" passes over "abacus traders", which "ab" stops at, and reaches C001.
    QTest::newRow("abb") << "Party List" << "abb" << "C001";
    // The typed text is trimmed before it is compared, so "  cash " looks for "cash".
    QTest::newRow("blanks around") << "Party List" << "  cash " << "B001";
    QTest::newRow("quote") << "Party List" << "o'b" << "C003";
    // C004 is the first row of the list, so it is also the answer when nothing begins with the
    // typed text. No name begins with a quote.
    QTest::newRow("lone quote") << "Party List" << "'" << "C004";
    QTest::newRow("no match") << "Party List" << "xyz" << "C004";
    QTest::newRow("empty") << "Party List" << "" << "C004";
    // As a wildcard "b*" would find L001, Brokerage Income, and "zeta%" below would find C005.
    // Taken as plain characters they match no name, so the first row is chosen.
    QTest::newRow("star is a character") << "Party List" << "b*" << "C004";
    QTest::newRow("question mark is a character") << "Party List" << "?" << "C004";
    QTest::newRow("percent is a character") << "Party List" << "zeta%" << "C004";
    QTest::newRow("underscore is a character") << "Party List" << "zeta_" << "C005";
    QTest::newRow("bracket") << "Party List" << "[" << "C004";
    QTest::newRow("digits") << "Party List" << "100%" << "C004";
    // In modes with one column the code is the search field itself: "s" passes A0 and finds S1.
    QTest::newRow("slab") << "Brokerage Slab List" << "s" << "S1";
    QTest::newRow("group") << "Group" << "fam2" << "FAM2";
}

void TestListPicker::search() {
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, code);
    const ListMode& mode = modeOf(caption);
    const ListRows list = loadListRows(&m_db, mode, {});
    const int row = findListRow(list, mode, typed);
    // An empty list would give -1. Checking this first keeps a missing row from showing up only as
    // an empty code below.
    QVERIFY(row >= 0);
    // The code is the mode's first column in each caption used here: PtyCode, BrkCode or SubGroup.
    QCOMPARE(list.value(row, mode.columns.first().field), code);
}

void TestListPicker::searchOnEmptyList() {
    const ListMode& mode = modeOf(QStringLiteral("Party List"));
    const ListRows list = loadListRows(&m_db, mode, {QStringLiteral("Type = ?"), {"NOBODY"}});
    QCOMPARE(list.size(), 0);
    // The fallback to the first row needs a row to fall back to. Without one the result is -1, the
    // same index the next test passes to takeListRow.
    QCOMPARE(findListRow(list, mode, QStringLiteral("a")), -1);
}

// Enter on an empty list: empty code and name; the extras of the last choice stay.
void TestListPicker::takeRowOnEmptyListKeepsExtras() {
    const ListMode& mode = modeOf(QStringLiteral("Product List"));
    WorkingContext ctx;
    ctx.vListCode = QStringLiteral("old");
    ctx.vListName = QStringLiteral("old");
    // "Product List" has four extra fields, so a row taken from a filled list would overwrite all
    // four slots. With row -1 only the code and the name are cleared, and the earlier extras
    // remain for whoever reads them next.
    ctx.vListExtra = {"1", "INFY", "1", "100"};
    takeListRow(ctx, mode, ListRows(), -1);
    QCOMPARE(ctx.vListCode, QString());
    QCOMPARE(ctx.vListName, QString());
    QCOMPARE(ctx.vListExtra[1], QStringLiteral("INFY"));
}

// A query the database refuses, or no open year, gives an empty list.
void TestListPicker::failingQueryGivesEmptyList() {
    const ListMode& mode = modeOf(QStringLiteral("Party List"));
    QString error;
    // The failure is reported through the return value and the error text. The message names the
    // refused column, which is how the test knows that the condition itself caused it.
    ListRows list = loadListRows(&m_db, mode, {QStringLiteral("NoSuchColumn = ?"), {"x"}}, &error);
    QCOMPARE(list.size(), 0);
    QVERIFY(error.contains(QStringLiteral("NoSuchColumn")));
    // A null database is an accepted argument and gives a list without rows.
    list = loadListRows(nullptr, mode, {}, &error);
    QCOMPARE(list.size(), 0);
    QVERIFY(!error.isEmpty());
}

// Creates a core application object without a GUI, as the tests load rows and pick among them
// without showing a window.
QTEST_GUILESS_MAIN(TestListPicker)
#include "tst_listpicker.moc"
