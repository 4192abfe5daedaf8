// The equity product list's rules: its columns and cells, the filter of
// the exchange and field boxes (values bound, so quotes and % are only
// characters and the user's wildcards still work), and deleting a product,
// refused while anything uses it.

#include "MasterListView.h"
#include "ProductsFixture.h"
#include "ScpMastEq.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

// The tests that need a database build and fill their own products fixture, so no case relies on
// rows another one left. Listing runs from the filter boxes through productFilter to an
// SqlCondition, which productListQuery puts into the list's query; loadMasterRows then returns
// rows whose key is exchange and code joined by a bar. Deleting is checked by calling productInUse
// and deleteProduct on the same product and counting what is left in ScriptEquity. Qt Test runs a
// body once for each row of the _data slot with the same name.
class TestScpMastEq : public QObject {
    Q_OBJECT
private slots:
    void columnsAndCells();
    void filters_data();
    void filters();
    void deleteRefusedWhileInUse_data();
    void deleteRefusedWhileInUse();
    void deleteUnusedProduct();
    void deleteErrorKeepsTheRow();
    void texts();
};

namespace {
// Reduces a listing to its keys in list order, so one comparison checks both which products pass
// the filter and how they are sorted. A load error is printed as a warning and not returned, so
// the log belongs to the result when a comparison fails.
QStringList codes(productsfixture::Fixture& f, const SqlCondition& c) {
    const MasterRows r = loadMasterRows(f.ctx.vDb.get(), productListDef(), productListQuery(c));
    if (!r.error.isEmpty())
        qWarning("%s", qPrintable(r.error));
    QStringList out;
    for (const MasterRow& row : r.rows)
        out << row.key;
    return out;
}
} // namespace

// Cells are compared by position, in the order of productListDef().columns. A column added or
// moved there shifts the indexes used below.
void TestScpMastEq::columnsAndCells() {
    productsfixture::Fixture f;
    f.products();
    QStringList headers;
    for (const MasterColumn& c : productListDef().columns)
        headers << c.header;
    QCOMPARE(headers, (QStringList{"Exchange", "Code", "Name", "Mkt.Lot", "Multiplier", "Quot.Mult.", "Ex. Symbol",
                                   "Ex. Short", "ISIN"}));
    // Positions count from 0, so 3 is Mkt.Lot. It has to sort as a number: as text, 1000 would
    // come before 250.
    QCOMPARE(productListDef().columns.at(3).sortTag, QStringLiteral("Number"));
    // Twips are 1440 to the inch, so the Name column is a little under 1.9 inches wide.
    QCOMPARE(productListDef().columns.at(2).widthTwips, 2675);
    // One row covers two rules: its lower-case texts test the upper-casing, and the columns left
    // out are NULL and test the empty cells.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName) VALUES ('nse-eq', 'low', "
                                   "'lower case')"));
    const MasterRows r = loadMasterRows(f.ctx.vDb.get(), productListDef(), productListQuery({}));
    QVERIFY(r.error.isEmpty());
    // Ordered by exchange, then name; upper-cased texts; numbers formatted;
    // NULL columns empty.
    QStringList keys;
    for (const MasterRow& row : r.rows)
        keys << row.key;
    // Keys keep the stored letter case (nse-eq|low) while cells do not. The row still sorts among
    // the NSE-EQ rows, so the order ignores case, and it stands between INFY and OBR because its
    // name, not its code, decides. For the same reason FREE, named UNUSED LTD, comes last of its
    // exchange.
    QCOMPARE(keys, (QStringList{"MCX|GOLD", "NSE-EQ|ACC", "NSE-EQ|INFY", "nse-eq|low", "NSE-EQ|OBR", "NSE-EQ|FREE",
                                "NSE-FO|NIFTY", "NSE-FO|RELI"}));
    // The lot is shown with two decimals and both multipliers with four.
    QCOMPARE(r.rows.at(0).cells, (QStringList{"MCX", "GOLD", "GOLD", "1.00", "100.0000", "10.0000", "GOLD", "COM", ""}));
    QCOMPARE(r.rows.at(3).cells, (QStringList{"NSE-EQ", "LOW", "LOWER CASE", "", "", "", "", "", ""}));
    // mid(2, 2) picks Name and Mkt.Lot; a stored lot of 2.5 is padded to 2.50.
    QCOMPARE(r.rows.at(5).cells.mid(2, 2), (QStringList{"UNUSED LTD", "2.50"}));
}

void TestScpMastEq::filters_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    // Listed in the list's own order, since the comparison is by position.
    const QStringList all = {"MCX|GOLD", "NSE-EQ|ACC", "NSE-EQ|INFY", "NSE-EQ|OBR", "NSE-EQ|FREE", "NSE-FO|NIFTY",
                             "NSE-FO|RELI"};
    QTest::newRow("all, no text") << "ALL" << "" << "" << all;
    // Three spaces count as no text, even with a field chosen.
    QTest::newRow("all, blank text") << "ALL" << "Code" << "   " << all;
    QTest::newRow("exchange") << "NSE-FO" << "" << "" << QStringList{"NSE-FO|NIFTY", "NSE-FO|RELI"};
    QTest::newRow("isin INE") << "ALL" << "ISIN" << "INE"
                              << QStringList{"NSE-EQ|ACC", "NSE-EQ|INFY", "NSE-EQ|FREE"};
    // Text without a wildcard matches from the start of the value, in any case. The rows with %
    // below show this: "O'Brien 100%" finds OBR, so that name holds a %, yet "%" alone finds
    // nothing because no name begins with it.
    QTest::newRow("name, any case") << "ALL" << "Name" << "in" << QStringList{"NSE-EQ|INFY"};
    QTest::newRow("symbol on exchange") << "NSE-FO" << "Symbol" << "rel" << QStringList{"NSE-FO|RELI"};
    // Both boxes must hold at once: the symbol exists, but only on NSE-FO, so the result is empty.
    QTest::newRow("symbol, other exchange") << "NSE-EQ" << "Symbol" << "rel" << QStringList{};
    QTest::newRow("quote") << "ALL" << "Name" << "O'B" << QStringList{"NSE-EQ|OBR"};
    // Read as part of the statement, the OR would let every row through. Bound as a value it is a
    // name that no product has.
    QTest::newRow("quote and or") << "ALL" << "Name" << "x' OR 'a'='a" << QStringList{};
    QTest::newRow("percent is a character") << "ALL" << "Name" << "%" << QStringList{};
    QTest::newRow("percent inside") << "ALL" << "Name" << "O'Brien 100%" << QStringList{"NSE-EQ|OBR"};
    QTest::newRow("underscore is a character") << "ALL" << "Code" << "_" << QStringList{};
    // The star stands for any run of characters, so it lifts the match from the start of the name.
    QTest::newRow("star wildcard") << "ALL" << "Name" << "*ltd" << QStringList{"NSE-EQ|ACC", "NSE-EQ|OBR", "NSE-EQ|FREE"};
    QTest::newRow("question wildcard") << "ALL" << "Code" << "?CC" << QStringList{"NSE-EQ|ACC"};
    // A # stands for one digit.
    QTest::newRow("digit wildcard") << "ALL" << "ISIN" << "INE0#9" << QStringList{"NSE-EQ|INFY"};
    // Brackets stand for one character out of the list, so this finds codes that begin with A or
    // G.
    QTest::newRow("list wildcard") << "ALL" << "Code" << "[AG]" << QStringList{"MCX|GOLD", "NSE-EQ|ACC"};
    // With no field the text is ignored, while the exchange still applies.
    QTest::newRow("text without field") << "NSE-FO" << "" << "zzz" << QStringList{"NSE-FO|NIFTY", "NSE-FO|RELI"};
    // A field name that is not known adds no condition, so the list comes back whole.
    QTest::newRow("unknown field") << "ALL" << "ScpName; DROP" << "x" << all;
}

void TestScpMastEq::filters() {
    QFETCH(QString, exchange);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    productsfixture::Fixture f;
    f.products();
    const SqlCondition c = productFilter(exchange, field, text);
    // A quote in the condition is accepted only together with an ESCAPE clause, which writes its
    // escape character as a quoted literal.
    QVERIFY(!c.sql.contains(QLatin1Char('\'')) || c.sql.contains(QLatin1String("ESCAPE")));
    // The empty text is left out because contains() is true for an empty string, whatever the
    // condition holds.
    if (!text.isEmpty())
        QVERIFY(!c.sql.contains(text));
    QCOMPARE(codes(f, c), keys);
    // Counted after the query ran: the seven products must still be there, whatever the text
    // contained.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity")), 7);
}

void TestScpMastEq::deleteRefusedWhileInUse_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("use");
    // The trade names 'acc' while the product is ACC, so a use counts in any letter case.
    QTest::newRow("trade") << "NSE-EQ" << "ACC"
                           << "INSERT INTO Trade (ExCode, SettCode, TrdDate, ScpCode) VALUES ('NSE-EQ', 'E1', "
                              "'02/04/2008', 'acc')";
    QTest::newRow("closing price") << "NSE-EQ" << "INFY"
                                   << "INSERT INTO ScriptRate (ExCode, ScpCode, ScpRate, ScpDate) VALUES ('NSE-EQ', "
                                      "'INFY', 1200, '02/04/2008')";
    QTest::newRow("margin rate") << "NSE-EQ" << "INFY"
                                 << "INSERT INTO ScpMrgn (ExCode, SettCode, TrdDate, ScpCode, ScpMrgn) VALUES "
                                    "('NSE-EQ', 'E1', '02/04/2008', 'INFY', 20)";
    QTest::newRow("no-delivery period") << "NSE-EQ" << "OBR"
                                        << "INSERT INTO NDScript (ExCode, ScpCode, ScpName, NDSDt, NDEDt) VALUES "
                                           "('NSE-EQ', 'OBR', 'x', '01/04/2008', '02/04/2008')";
    // The use is empty because the fixture's own series already hold RELI.
    QTest::newRow("series of the symbol") << "NSE-FO" << "RELI" << "";
    // Giving the series another symbol leaves its product code as the only tie to NIFTY, so this
    // link is tested apart from the symbol.
    QTest::newRow("series naming the product") << "NSE-FO" << "NIFTY"
                                               << "UPDATE Script SET NseSymbol = 'OTHER' WHERE ScpCode = "
                                                  "'NIFTYF090430'";
}

void TestScpMastEq::deleteRefusedWhileInUse() {
    QFETCH(QString, exchange);
    QFETCH(QString, code);
    QFETCH(QString, use);
    productsfixture::Fixture f;
    f.products();
    if (!use.isEmpty())
        f.ctx.vDb->exec(use);
    // The same product goes to both functions: deleteProduct has to refuse by itself, not count on
    // its caller having asked productInUse first.
    QVERIFY(productInUse(*f.ctx.vDb, exchange, code));
    QCOMPARE(deleteProduct(*f.ctx.vDb, exchange, code), ProductDelete::InUse);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity WHERE ExCode = ? AND ScpCode = ?"),
                     {exchange, code}),
             1);
    // A refusal must leave no transaction open, or the statements that follow would become part of
    // it.
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
}

void TestScpMastEq::deleteUnusedProduct() {
    productsfixture::Fixture f;
    f.products();
    // A trade of another exchange and a series of another exchange with
    // the symbol do not hold it.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, ScpCode) VALUES ('BSE-EQ', 'B1', "
                                   "'02/04/2008', 'FREE')"));
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, NseSymbol) VALUES ('NSE-FO', 'X', 'FREE')"));
    QVERIFY(!productInUse(*f.ctx.vDb, QStringLiteral("NSE-EQ"), QStringLiteral("FREE")));
    QCOMPARE(deleteProduct(*f.ctx.vDb, QStringLiteral("NSE-EQ"), QStringLiteral("FREE")), ProductDelete::Deleted);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity WHERE ScpCode = 'FREE'")), 0);
    // A product with an empty symbol is not held by series with empty symbols.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, NseSymbol) VALUES ('MCX', 'S', '')"));
    // Comparing symbols alone, '' would equal '' and the series SF1 would hold product S.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, NseSymbol) VALUES ('MCX', 'SF1', '')"));
    QCOMPARE(deleteProduct(*f.ctx.vDb, QStringLiteral("MCX"), QStringLiteral("S")), ProductDelete::Deleted);
}

void TestScpMastEq::deleteErrorKeepsTheRow() {
    productsfixture::Fixture f;
    f.products();
    // This has to follow products(), which still needs to write its rows.
    f.readOnly();
    // FREE is not in use, so the call gets past the refusal and the failed write comes out as an
    // exception, not as a ProductDelete value.
    QVERIFY_THROWS_EXCEPTION(DbError, deleteProduct(*f.ctx.vDb, QStringLiteral("NSE-EQ"), QStringLiteral("FREE")));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity WHERE ScpCode = 'FREE'")), 1);
}

// The texts are compared whole, so spelling, spacing and the choice of \r or \n are part of what
// is fixed here.
void TestScpMastEq::texts() {
    QCOMPARE(productDeleteQuestion(QStringLiteral("NSE-EQ"), QStringLiteral("ACC")),
             QStringLiteral("Delete Scrip (NSE-EQ - ACC) ?"));
    QCOMPARE(productInUseMessage(), QStringLiteral("Refrence Record Exist.\rProduct can not be deleted, first remove "
                                                   "all entry for this product."));
    QCOMPARE(productDeleteFailed(QStringLiteral("locked")), QStringLiteral("Unable To Delete Product\nError : locked"));
    // These are the names productFilter accepts as its field. If one changed on one side only, the
    // filter would treat it as unknown and list everything.
    QCOMPARE(productFilterFields(), (QStringList{"Code", "Name", "Symbol", "ISIN"}));
}

QTEST_GUILESS_MAIN(TestScpMastEq)
#include "tst_scpmasteq.moc"
