// The trade row: the split copy and the brokerage signs and amounts.

#include "TradesFixture.h"

#include "TradeRow.h"

using namespace quillon;
using namespace quillon::trades;

// Checks the helpers that work on a single Trade row: copying it under a new quantity, the sign
// and size of its brokerage, and the rank of its trade flag. The copy test writes to a fixture
// database of its own. The other two pass literal values and compare the results, so no test
// depends on another or on their order.
class TestTradeRow : public QObject {
    Q_OBJECT
private slots:
    void splitCopiesItsColumnsOnly();
    void brokerageSignsAndAmounts();
    void flagOrder();
};

void TestTradeRow::splitCopiesItsColumnsOnly() {
    tradesfixture::Fixture f;
    f.db().exec(QStringLiteral(
        "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, Qty, Price, "
        "Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag, TrdNo, TrdTime, OrdNo, Ucc, BOpenPs, SOpenPs, "
        "BBillNo, SBillNo, BillDt, BBillOpn, SBillOpn, OrdTime, DCount, TExCode, TScpCD, ISIN) VALUES "
        "('NSE-EQ', 'E001', '03/03/2008', 'T', 'EQ', '', 'ABC', 'ABC LTD', 100, 10, 1, 'C001', 10.5, 'BRK1', 9.5, 0, "
        "'77', '10:00', 'O7', 'U1', 100, 0, 'E001/00001', '', '05/03/2008', 1, 0, '09:59', 3, 'BSE-EQ', 'ABCB', "
        "'INE1')"));
    const qint64 id = f.db().scalar(QStringLiteral("SELECT TradeId FROM Trade")).toLongLong();
    const qint64 added = insertSplitRow(f.db(), id, 40);
    QVERIFY(added != id);
    // Comparing through the helper's own list checks a column only as far as the insert above
    // fills it; a new copied column needs a value there.
    const QString cols = splitCopyColumns().join(QStringLiteral(", "));
    QCOMPARE(f.rows(QStringLiteral("SELECT %1 FROM Trade WHERE TradeId = ?").arg(cols), {added}),
             f.rows(QStringLiteral("SELECT %1 FROM Trade WHERE TradeId = ?").arg(cols), {id}));
    // Outside the list, Qty is the argument, DCount falls from 3 to 0 and the others are null.
    QCOMPARE(f.rows(QStringLiteral("SELECT Qty, DCount, OrdTime, TExCode, TScpCD, ISIN FROM Trade WHERE TradeId = ?"),
                    {added}),
             QStringList{"40|0|<null>|<null>|<null>|<null>"});
    // An id without a row must throw.
    QVERIFY_THROWS_EXCEPTION(DbError, insertSplitRow(f.db(), id + 100, 1));
}

void TestTradeRow::brokerageSignsAndAmounts() {
    QCOMPARE(brokerageSign(QStringLiteral("CLIENT")), 1);
    // Case is ignored, and an unknown kind counts as a client.
    QCOMPARE(brokerageSign(QStringLiteral("broker")), -1);
    QCOMPARE(brokerageSign(QStringLiteral("OTHER")), 1);
    // A broker buyer with 0.50 a unit on 100: buyer price 99.50; its size
    // 0.50 x Qty x Multiplier.
    const double b = brokerageSign(QStringLiteral("BROKER")) * 0.5;
    QCOMPARE(buyerPrice(100, b), 99.5);
    QCOMPARE(sellerPrice(100, 0.25), 99.75);
    // (99.5 - 100) x 10 x 2 = -10; the final true drops the sign.
    QCOMPARE(brokerageAmount(Side::Buyer, 100, 99.5, 10, 2), -10.0);
    QCOMPARE(brokerageAmount(Side::Buyer, 100, 99.5, 10, 2, true), 10.0);
    // The seller's difference runs the other way: (100 - 99.75) x 4 = 1.
    QCOMPARE(brokerageAmount(Side::Seller, 100, 99.75, 4, 1), 1.0);
    // Sizes read the prices at four decimals.
    QCOMPARE(brokerageAmount(Side::Seller, 100.00004, 99.99996, 1000, 1, true), 0.0);
    // A fresh import: both prices at the market price, no brokerage.
    QCOMPARE(brokerageAmount(Side::Buyer, 4500.25, 4500.25, 50, 1), 0.0);
}

void TestTradeRow::flagOrder() {
    QStringList flags = {"S", "E", "T", "C", "B"};
    std::stable_sort(flags.begin(), flags.end(),
                     [](const QString& a, const QString& b) { return tradeFlagOrder(a) < tradeFlagOrder(b); });
    QCOMPARE(flags, (QStringList{"B", "T", "E", "S", "C"}));
}

QTEST_GUILESS_MAIN(TestTradeRow)
#include "tst_traderow.moc"
