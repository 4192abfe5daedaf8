// The tariff lists' rules: the filter bar's condition (exchange, field and a
// text matched literally or with the user's wildcards), the Side filter,
// the lists' cells and order.

#include "BrokMast.h"
#include "ChgsMast.h"
#include "TariffsFixture.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::tariffs;

// Checks the brokerage and charges lists by running their query on a small database. Each test
// builds its own fixture, fills it with slabs or charges, and takes the list definition through
// tariffFilter or an empty condition, tariffListQuery and masters::loadMasterRows, so a condition
// is judged by the rows it lets through and not by its SQL text. The filter tests compare one
// column as an ordered list, which pins order and duplicates too; the cell tests compare whole
// rows and their tags.
class TestTariffList : public QObject {
    Q_OBJECT
private slots:
    // QTest pairs this slot with brokerageFilter by name and runs that test once per row added
    // here, so the two must be renamed together.
    void brokerageFilter_data();
    void brokerageFilter();
    void chargesFilter();
    void brokerageCellsAndOrder();
    void chargesCells();
};

namespace {

// A load error comes back as a one-item list, so even a test that expects no rows fails and shows
// the message.
QStringList codesOf(Database& db, const TariffListDef& def, const SqlCondition& c, int column) {
    const masters::MasterRows rows = masters::loadMasterRows(&db, def.list, tariffListQuery(def, c));
    if (!rows.error.isEmpty())
        return {QStringLiteral("error: ") + rows.error};
    QStringList out;
    for (const masters::MasterRow& r : rows.rows)
        out << r.cells.value(column);
    return out;
}

} // namespace

void TestTariffList::brokerageFilter_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // MCX comes first with O'B, then NSE-EQ with B2, then the two NSE-FO slabs of B1, which stay
    // two rows.
    const QStringList all = {"O'B", "B2", "B1", "B1"};
    QTest::newRow("all rows") << "ALL" << "" << "" << all;
    QTest::newRow("text without a field is ignored") << "ALL" << "" << "B" << all;
    QTest::newRow("exchange") << "NSE-FO" << "" << "" << QStringList{"B1", "B1"};
    // B2 exists, but under NSE-EQ, so the empty result shows that both conditions must hold.
    QTest::newRow("exchange and text together") << "NSE-FO" << "BrkCode" << "B2" << QStringList{};
    QTest::newRow("begins with, any case") << "ALL" << "BrkCode" << "b" << QStringList{"B2", "B1", "B1"};
    QTest::newRow("a quote is a plain character") << "ALL" << "BrkCode" << "O'" << QStringList{"O'B"};
    QTest::newRow("a quote cannot change the query") << "ALL" << "BrkCode" << "' OR 1=1 --" << QStringList{};
    QTest::newRow("% is a plain character") << "ALL" << "BrkCode" << "%" << QStringList{};
    // Taken as a LIKE wildcard, _1 would match both B1 rows.
    QTest::newRow("_ is a plain character") << "ALL" << "BrkCode" << "_1" << QStringList{};
    // The ? stands for the O, the quote for itself, and the final B is covered by the begins-with
    // match.
    QTest::newRow("the user's ? wildcard") << "ALL" << "BrkCode" << "?'" << QStringList{"O'B"};
    QTest::newRow("the user's * wildcard") << "ALL" << "ScpName" << "*ltd" << QStringList{"B2"};
    QTest::newRow("the user's # wildcard") << "ALL" << "BrkCode" << "B#" << QStringList{"B2", "B1", "B1"};
    QTest::newRow("Side by its text") << "ALL" << "Side" << "sec" << QStringList{"B1"};
    QTest::newRow("Side by its type digit") << "ALL" << "Side" << "4" << QStringList{"B2"};
    QTest::newRow("Side Repeat") << "ALL" << "Side" << "Rep" << QStringList{"O'B"};
    QTest::newRow("Days") << "ALL" << "DCount" << "3" << QStringList{"O'B"};
    // The exchange still applies when the field is dropped: MCX leaves one row out of four.
    QTest::newRow("an unknown field is ignored") << "MCX" << "Bogus" << "x" << QStringList{"O'B"};
}

void TestTariffList::brokerageFilter() {
    QFETCH(QString, exchange);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    tariffsfixture::Fixture f;
    f.slabs();
    const TariffListDef& def = brokerageListDef();
    QCOMPARE(codesOf(*f.ctx.vDb, def, tariffFilter(def, exchange, field, text), 1), codes);
}

void TestTariffList::chargesFilter() {
    tariffsfixture::Fixture f;
    f.charges();
    const TariffListDef& def = chargesListDef();
    QCOMPARE(codesOf(*f.ctx.vDb, def, tariffFilter(def, "ALL", "", ""), 1), QStringList({"CH2", "CH1"}));
    QCOMPARE(codesOf(*f.ctx.vDb, def, tariffFilter(def, "ALL", "GLName", "stamp"), 1), QStringList({"CH2"}));
    QCOMPARE(codesOf(*f.ctx.vDb, def, tariffFilter(def, "NSE-FO", "ChargeOn", "T"), 1), QStringList({"CH1"}));
    // The empty list also proves that the query ran, since a quote that broke the SQL would give
    // an "error: " item.
    QCOMPARE(codesOf(*f.ctx.vDb, def, tariffFilter(def, "ALL", "ChrgCd", "'"), 1), QStringList());
    QStringList fields;
    for (const FilterField& ff : def.filterFields)
        fields << ff.caption;
    QCOMPARE(fields, QStringList({"ChrgCd", "TradeType", "ScpType", "RPFlag", "GLName", "ChargeOn"}));
}

void TestTariffList::brokerageCellsAndOrder() {
    tariffsfixture::Fixture f;
    f.slabs();
    // The lower-case code comes back as B2 in the cells below while the stored value stays b2, and
    // type 7 gives an empty Side cell.
    f.ctx.vDb->exec("UPDATE Brokerage SET BrkCode = 'b2', BrkType = 7 WHERE BrkCode = 'B2'");
    const TariffListDef& def = brokerageListDef();
    const masters::MasterRows rows = masters::loadMasterRows(f.ctx.vDb.get(), def.list, tariffListQuery(def, {}));
    QVERIFY(rows.error.isEmpty());
    // A failed QCOMPARE leaves the function, so this count guards the at() calls up to index 3.
    QCOMPARE(rows.rows.size(), 4);
    // MCX first; the key is the row id, the tag the hidden product code.
    const masters::MasterRow& eq = rows.rows.at(1);
    QCOMPARE(eq.cells,
             QStringList({"NSE-EQ", "B2", "T", "", "No", "", "0", "Acc Ltd", "10.00", "100.00", "Prcnt", "5.0000",
                          "0.0000", "0.0000", "2.00", "Actual", "01/04/2008", "31/03/2009"}));
    QCOMPARE(eq.tag, QStringLiteral("ACC"));
    QCOMPARE(eq.key, f.idOf("SELECT BrkId FROM Brokerage WHERE BrkCode = 'b2'"));
    QCOMPARE(rows.rows.at(2).cells.at(5), QStringLiteral("First"));
    QCOMPARE(rows.rows.at(3).cells.at(5), QStringLiteral("Second"));
    QCOMPARE(rows.rows.at(0).cells.at(5), QStringLiteral("Repeat"));
    // As plain text 9.00 would sort after 10.00, and 01/04/2008 before 31/03/2008, so these
    // columns need a tag for their kind.
    QCOMPARE(def.list.columns.at(8).sortTag, QStringLiteral("Number"));
    QCOMPARE(def.list.columns.at(16).sortTag, QStringLiteral("Date"));
}

void TestTariffList::chargesCells() {
    tariffsfixture::Fixture f;
    f.charges();
    const TariffListDef& def = chargesListDef();
    const masters::MasterRows rows = masters::loadMasterRows(f.ctx.vDb.get(), def.list, tariffListQuery(def, {}));
    QVERIFY(rows.error.isEmpty());
    QCOMPARE(rows.rows.at(1).cells,
             QStringList({"NSE-FO", "CH1", "T", "", "Yes", "SERVICE TAX", "TTN", "No", "", "0.00", "10.50",
                          "100000.00", "2", "Next", "01/04/2008", "31/03/2009"}));
    QCOMPARE(rows.rows.at(1).tag, QStringLiteral("STAX"));
    // A Rnd Amt that is no number shows 0; an end date that is no date is empty.
    QCOMPARE(rows.rows.at(0).cells.at(12), QStringLiteral("0"));
    QCOMPARE(rows.rows.at(0).cells.at(15), QString());
    QCOMPARE(rows.rows.at(0).cells.at(7), QString());
}

// No GUI application object is created, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTariffList)
#include "tst_tarifflist.moc"
