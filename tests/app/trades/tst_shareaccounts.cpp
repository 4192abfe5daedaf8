// The share-accounting lists on a small settlement: the sauda register's
// order, cells and criteria, the summaries with their totals, the charges
// register; trade deletion and the client-code change.

#include "ShareAccounts.h"
#include "ShareFixture.h"
#include "TradeDelete.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::trades;

namespace {

// Runs the share-accounting functions on a small fixture database and compares lists, totals and
// messages with fixed values. A register takes two steps: one call gives the ids in order for the
// criteria, a second turns ids into rows of cells, which are joined with bars here so that a whole
// row is compared at once. Summaries come from a single call. Deletion and the client-code change
// talk to a scripted prompter: questions and messages are queued before the call, and ok() tells
// afterwards whether they were met. Each test makes its own fixture, so no change carries over.
QStringList texts(const QList<RegisterRow>& rows) {
    QStringList out;
    for (const RegisterRow& r : rows) out << r.texts().join(u'|');
    return out;
}

// Written as a call so that the round brackets keep the commas of the list together; a bare braced
// list inside QCOMPARE would be split into several macro arguments.
QVector<qint64> ids(std::initializer_list<qint64> list) { return QVector<qint64>(list); }

} // namespace

class TestShareAccounts : public QObject {
    Q_OBJECT
private slots:
    void registerOrderAndCells();
    void cashRegisterCells();
    void registerCriteria_data();
    void registerCriteria();
    void registerSortsByColumn();
    void rowsOfVanishedTradesAreLeftOut();
    void clientwiseSummary();
    void serieswiseSummaryTotalsPerSeries();
    void nonZeroViewAndEmptySummary();
    void chargesRegister();
    void settlementLookups();

    void deleteOneTrade();
    void deleteTickedTrades();
    void deleteRefusedForBilledSettlementAtTheWrite();
    void deleteRollsBackOnFailure_data();
    void deleteRollsBackOnFailure();
    void deleteDeclined();
    void changeUcc_data();
    void changeUcc();
    void changeUccFailureRollsBack();
};

void TestShareAccounts::registerOrderAndCells() {
    sharefixture::Fixture f;
    const auto c = f.criteria();
    // With the criteria as the fixture gives them, the dates cover the whole settlement. Later
    // tests narrow a copy of the same criteria.
    QVERIFY(wholeSettlement(c));
    const QVector<qint64> order = saudaRegisterIds(f.db(), c);
    // By date; on a day brought forward, trades, expiry; then trade type.
    QCOMPARE(order, ids({2, 3, 1, 4, 6, 5}));

    const QList<RegisterRow> rows = saudaRegisterRows(f.db(), false, order);
    // The amount is quantity x price x multiplier: 2 x 5000 x 50 = 500000. The last cell, the
    // brokerage, is the spread of the two party prices on the same quantity: (5000.5 - 5000) x 2 x
    // 50 = 50.
    QCOMPARE(texts(rows).at(2),
             QStringLiteral("1|03/03/2008|T|FUTIDX|XX|BRK1|5000.0000|NIFTY MAR FUT|2|5000.0000|50.00|500000.00|C001|"
                            "5000.5000|101|09:15:01|9001|U1|50.00"));
    // An option's amount counts its strike; no brokerage gives 0.00.
    QCOMPARE(texts(rows).at(3),
             QStringLiteral("4|03/03/2008|E|OPTIDX|CE|C002|20.0000|NIFTY MAR 5000 CE|1|20.0000|50.00|251000.00|BRK1|"
                            "20.0000|||||0.00"));
    // Captions and cells are built apart, so their counts must be kept equal whenever a column is
    // added.
    QCOMPARE(saudaRegisterColumns(false).size(), rows.first().cells.size());

    const RegisterRow& r = rows.at(1);  // the brought-forward trade
    // The flag in cell 2 is coloured by kind: green for the brought-forward trade 3, orange for
    // the expiry trade 4.
    QCOMPARE(r.cells[2].tone, Tone::Green);
    QCOMPARE(rows.at(3).cells[2].tone, Tone::Orange);
    QCOMPARE(r.cells[5].tone, Tone::Red);    // Bought From
    QVERIFY(r.cells[5].bold);
    QCOMPARE(r.cells[7].tone, Tone::Blue);   // series
    QCOMPARE(r.cells[12].tone, Tone::Blue);  // Sold To
}

void TestShareAccounts::cashRegisterCells() {
    sharefixture::Fixture f;
    const auto c = f.criteria(QStringLiteral("NSE-EQ"), QStringLiteral("E001"));
    const QVector<qint64> order = saudaRegisterIds(f.db(), c);
    QCOMPARE(order, ids({11, 12}));
    const QList<RegisterRow> rows = saudaRegisterRows(f.db(), true, order);
    // Cash rows have 17 cells, without option type, instrument type and multiplier but with a code
    // and a name. Trade 11 has 10 x 123.456 = 1234.56 as its amount and (123.5 - 123.4) x 10 =
    // 1.00 as its brokerage.
    QCOMPARE(texts(rows),
             QStringList({QStringLiteral("11|05/03/2008|T|BRK1|123.4000|ABC|ABC LTD|10|123.4560|1234.56|C001|123.5000|"
                                         "501|09:30:00|7001|C1|1.00"),
                          QStringLiteral("12|05/03/2008|T|C002|123.8750|ABC|ABC LTD|4|124.0000|496.00|BRK1|124.0000|"
                                         "502|09:31:00|7002|C2|0.50")}));
    QCOMPARE(saudaRegisterColumns(true).at(15).caption, QStringLiteral("Ucc"));
    QCOMPARE(saudaRegisterColumns(false).at(17).caption, QStringLiteral("Ucc"));
    // One tick column serves both registers, though it falls on Quantity in the cash register and
    // on Series Name in the other. Moving columns in either one shifts the caption under the tick.
    QCOMPARE(saudaRegisterColumns(true).at(kTickColumn).caption, QStringLiteral("Quantity"));
    QCOMPARE(saudaRegisterColumns(false).at(kTickColumn).caption, QStringLiteral("Series Name"));
}

void TestShareAccounts::registerCriteria_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("filterOn");
    QTest::addColumn<QVector<qint64>>("expected");
    // What wholeSettlement() must say for the row. It depends on the dates alone: party, series
    // and kind filters leave it true, while a range one day short makes it false even if no trade
    // drops out.
    QTest::addColumn<bool>("whole");
    const QVector<qint64> all = ids({2, 3, 1, 4, 6, 5});
    QTest::newRow("whole settlement") << "" << "" << false << all << true;
    QTest::newRow("from a later day") << "dateFrom" << "03/03/2008" << false << ids({3, 1, 4, 6, 5}) << false;
    QTest::newRow("to one day less") << "dateTo" << "30/03/2008" << false << all << false;
    QTest::newRow("to the first day") << "dateTo" << "01/03/2008" << false << ids({2}) << false;
    // C002 is on one side of trade 3 and on the other side of trade 4, so both sides have to be
    // searched.
    QTest::newRow("party, buyer or seller") << "party" << "C002" << true << ids({3, 4}) << true;
    QTest::newRow("party with the filter off") << "party" << "C002" << false << all << true;
    // The quote must be treated as part of the party code. Pasted into the SQL text it would make
    // the condition true for all trades; here it has to find none.
    QTest::newRow("party as SQL text") << "party" << "C001' OR '1'='1" << true << ids({}) << true;
    QTest::newRow("series") << "series" << "NIFTYC" << true << ids({4}) << true;
    QTest::newRow("expiry") << "expiry" << "24/04/2008" << true << ids({5}) << true;
    // With the filter on, an empty box still means no restriction, not trades with an empty
    // expiry.
    QTest::newRow("expiry box empty") << "expiry" << "" << true << all << true;
    QTest::newRow("kind Exercise") << "kind" << "Exercise" << true << ids({4}) << true;
    QTest::newRow("kind B/f") << "kind" << "B/f" << true << ids({3}) << true;
    QTest::newRow("kind All") << "kind" << "All" << true << all << true;
    QTest::newRow("kind with the filter off") << "kind" << "B/f" << false << all << true;
    // The blanks round the settlement code are trimmed before the search; compared as typed, the
    // code would find no trade.
    QTest::newRow("settlement with blanks") << "settlement" << " S001 " << false << all << true;
}

void TestShareAccounts::registerCriteria() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, filterOn);
    QFETCH(QVector<qint64>, expected);
    QFETCH(bool, whole);
    sharefixture::Fixture f;
    auto c = f.criteria();
    // The filter switch covers party, series, expiry and kind. The dates and the settlement count
    // even with it off, as the rows with false show.
    c.filterOn = filterOn;
    if (field == u"dateFrom") c.dateFrom = value;
    if (field == u"dateTo") c.dateTo = value;
    if (field == u"party") c.party = value;
    if (field == u"series") c.series = value;
    if (field == u"expiry") c.expiry = value;
    if (field == u"kind") c.tradeKind = value;
    if (field == u"settlement") c.settlement = value;
    QCOMPARE(wholeSettlement(c), whole);
    QCOMPARE(saudaRegisterIds(f.db(), c), expected);
}

void TestShareAccounts::registerSortsByColumn() {
    sharefixture::Fixture f;
    // Quantity descending, ties by trade id descending.
    QCOMPARE(saudaRegisterIds(f.db(), f.criteria(), {8, Qt::DescendingOrder}), ids({5, 3, 6, 1, 4, 2}));
    // Date ascending by the date, not the text.
    QCOMPARE(saudaRegisterIds(f.db(), f.criteria(), {1, Qt::AscendingOrder}), ids({2, 1, 3, 4, 5, 6}));
    // Brokerage (computed) ascending.
    QCOMPARE(saudaRegisterIds(f.db(), f.criteria(), {18, Qt::AscendingOrder}), ids({3, 4, 2, 1, 6, 5}));
}

void TestShareAccounts::rowsOfVanishedTradesAreLeftOut() {
    sharefixture::Fixture f;
    f.db().exec(QStringLiteral("DELETE FROM Trade WHERE TradeId = 3"));
    // The ids may be older than the rows: a trade deleted in between gives no row and no error,
    // and the others keep the order in which their ids were passed.
    QCOMPARE(texts(saudaRegisterRows(f.db(), false, ids({4, 3, 2}))).size(), 2);
    QCOMPARE(saudaRegisterRows(f.db(), false, ids({4, 3, 2})).at(0).id, 4);
}

void TestShareAccounts::clientwiseSummary() {
    sharefixture::Fixture f;
    const QList<RegisterRow> rows = saudaSummary(f.db(), f.criteria(), true, false);
    const QString blank = QStringLiteral("|||||||||||");
    // Twelve cells per row: two pairs of quantity and amount, the net of both, and the average.
    // For the first row 1242500 - 746000 = 496500, divided by 5 - 3 = 2, gives 248250, so the
    // average includes the multiplier. An option counts its premium only, 20 x 50 = 1000, where
    // the register adds the strike. A total has its party in the first cell and no average.
    QCOMPARE(texts(rows),
             QStringList({"BROKER|BRK1|FUTIDX|NIFTY MAR FUT|27/03/2008|5|1242500.00|3|746000.00|2|496500.00|248250.00",
                          "BROKER|BRK1|FUTSTK|ABC APR FUT|24/04/2008|5|50625.00|0|0.00|5|50625.00|10125.00",
                          "BROKER|BRK1|OPTIDX|NIFTY MAR 5000 CE|27/03/2008|0|0.00|1|1000.00|-1|-1000.00|1000.00",
                          blank,
                          "BRK1|||TOTAL : ||10|1293125.00|4|747000.00|6|546125.00|",
                          blank,
                          "CLIENT|C001|FUTIDX|NIFTY MAR FUT|27/03/2008|3|745937.50|2|500050.00|1|245887.50|245887.50",
                          "CLIENT|C001|FUTSTK|ABC APR FUT|24/04/2008|0|0.00|5|50750.00|-5|-50750.00|10150.00",
                          blank,
                          "C001|||TOTAL : ||3|745937.50|7|550800.00|-4|195137.50|",
                          blank,
                          "CLIENT|C002|FUTIDX|NIFTY MAR FUT|27/03/2008|0|0.00|3|742500.00|-3|-742500.00|247500.00",
                          "CLIENT|C002|OPTIDX|NIFTY MAR 5000 CE|27/03/2008|1|1000.00|0|0.00|1|1000.00|1000.00",
                          blank,
                          "C002|||TOTAL : ||1|1000.00|3|742500.00|-2|-741500.00|"}));
    // The net amount in cell 10 is blue when positive and red when negative, on detail rows and
    // totals alike. Rows 4, 9 and 14 are the totals, with a blank row before each.
    QCOMPARE(rows[0].cells[10].tone, Tone::Blue);
    QCOMPARE(rows[2].cells[10].tone, Tone::Red);
    QCOMPARE(rows[0].cells[3].tone, Tone::Blue);
    QVERIFY(rows[4].cells[6].bold);
    QCOMPARE(rows[9].cells[10].tone, Tone::Blue);
    QCOMPARE(rows[14].cells[10].tone, Tone::Red);

    // The party filter narrows to the summarised party only.
    auto c = f.criteria();
    c.filterOn = true;
    c.party = QStringLiteral("C002");
    QCOMPARE(texts(saudaSummary(f.db(), c, true, false)).first(),
             QStringLiteral("CLIENT|C002|FUTIDX|NIFTY MAR FUT|27/03/2008|0|0.00|3|742500.00|-3|-742500.00|247500.00"));
    // Two series, a blank row and the total. Broker BRK1, on the other side of the same trades, is
    // not listed although the filter finds those trades through C002.
    QCOMPARE(saudaSummary(f.db(), c, true, false).size(), 4);
}

void TestShareAccounts::serieswiseSummaryTotalsPerSeries() {
    sharefixture::Fixture f;
    const QStringList rows = texts(saudaSummary(f.db(), f.criteria(), false, false));
    QStringList totals;
    for (const QString& r : rows)
        if (r.contains(QStringLiteral("TOTAL : "))) totals << r;
    // Each trade counts once on either side of its series, so the net quantity is 0. The net
    // amount left over is the brokerage with a minus sign: 50625 - 50750 = -125 for ABC APR FUT.
    QCOMPARE(totals, QStringList({"NIFTY MAR FUT|||TOTAL : ||8|1988437.50|8|1988550.00|0|-112.50|",
                                  "ABC APR FUT|||TOTAL : ||5|50625.00|5|50750.00|0|-125.00|",
                                  "NIFTY MAR 5000 CE|||TOTAL : ||1|1000.00|1|1000.00|0|0.00|"}));
    // Within a series: group, then party.
    QVERIFY(rows[0].startsWith(QStringLiteral("BROKER|BRK1|FUTIDX")));
    QVERIFY(rows[1].startsWith(QStringLiteral("CLIENT|C001|FUTIDX")));
    QVERIFY(rows[2].startsWith(QStringLiteral("CLIENT|C002|FUTIDX")));
}

void TestShareAccounts::nonZeroViewAndEmptySummary() {
    sharefixture::Fixture f;
    // A square position: ABC bought and sold back in equal quantity.
    f.db().exec(QStringLiteral("INSERT INTO Trade (TradeId, ExCode, SettCode, TrdDate, TrdFlag, TrdType, ScpCode, Qty, "
                               "Price, Multiplier, Buyer, Seller, BuyerPrice, SellerPrice) VALUES (8, 'NSE-FO', "
                               "'S001', '04/03/2008', 'T', 'FUTSTK', 'ABCF', 5, 101, 100, 'BRK1', 'C001', 101, 101)"));
    const QStringList all = texts(saudaSummary(f.db(), f.criteria(), true, false));
    // BRK1 is the buyer of trade 8, and that lands in the second pair: 5 x 101 x 100 = 50500
    // beside the 50625 of trade 5. The net quantity is 0, so the average is given as 0.00 and not
    // divided out.
    QVERIFY(all.contains("BROKER|BRK1|FUTSTK|ABC APR FUT|24/04/2008|5|50625.00|5|50500.00|0|125.00|0.00"));
    const QStringList open = texts(saudaSummary(f.db(), f.criteria(), true, true));
    // The view goes by quantity, not by amount: the row is left out although 125.00 remains on it.
    QVERIFY(!open.join(u'\n').contains(QStringLiteral("FUTSTK|ABC APR FUT")));
    // The totals add up the rows shown and nothing else, so the 125.00 of the square series is
    // gone from them: 1242500 - 747000 = 495500.
    QVERIFY(open.contains("BRK1|||TOTAL : ||5|1242500.00|4|747000.00|1|495500.00|"));

    auto c = f.criteria();
    c.settlement = QStringLiteral("S009");
    QVERIFY(saudaSummary(f.db(), c, true, false).isEmpty());
    QVERIFY(saudaRegisterIds(f.db(), c).isEmpty());
}

void TestShareAccounts::chargesRegister() {
    sharefixture::Fixture f;
    auto c = f.criteria();
    const QVector<qint64> order = chargesRegisterIds(f.db(), c);
    // Charge 3 comes before charge 2 on the same day although it is an expiry (E) and 2 a trade
    // (T), so the kind order of the sauda register does not hold here.
    QCOMPARE(order, ids({3, 2, 1}));
    const QList<RegisterRow> rows = chargesRegisterRows(f.db(), order);
    QCOMPARE(texts(rows),
             QStringList({"3|03/03/2008|E|C001|ABBOTT LTD|STT|SEC. TAX|QTY|1.50",
                          "2|03/03/2008|T|C002|BROWN & CO|STT|SEC. TAX|TURNOVER|5.00",
                          "1|04/03/2008|T|C001|ABBOTT LTD|STAX|SERVICE TAX|TURNOVER|12.35"}));
    QCOMPARE(rows[0].cells[7].tone, Tone::Blue);
    QCOMPARE(rows[0].cells[2].tone, Tone::Orange);
    c.dateFrom = QStringLiteral("04/03/2008");
    QCOMPARE(chargesRegisterIds(f.db(), c), ids({1}));
    c = f.criteria();
    c.filterOn = true;
    c.party = QStringLiteral("C001");
    c.tradeKind = QStringLiteral("Trade");
    // Party and kind must both hold. C001 has charges 1 and 3, and 3 is an expiry, so charge 1 is
    // left.
    QCOMPARE(chargesRegisterIds(f.db(), c), ids({1}));
    // The party C001 is still set; "All" lifts the kind alone. The series then picks charge 3.
    c.tradeKind = QStringLiteral("All");
    c.series = QStringLiteral("NIFTYC");
    QCOMPARE(chargesRegisterIds(f.db(), c), ids({3}));
}

void TestShareAccounts::settlementLookups() {
    sharefixture::Fixture f;
    const auto setts = exchangeSettlements(f.db(), QStringLiteral("NSE-FO"));
    // Checked first, because a failed QCOMPARE leaves the test and so keeps setts[1] below from
    // reading past the end of a shorter list.
    QCOMPARE(setts.size(), 2);
    QCOMPARE(setts[0].code, QStringLiteral("S002"));
    QVERIFY(setts[0].billed);
    QVERIFY(!setts[1].billed);
    QVERIFY(settlementBilled(f.db(), QStringLiteral("NSE-FO"), QStringLiteral("S002")));
    QVERIFY(!settlementBilled(f.db(), QStringLiteral("NSE-FO"), QStringLiteral("S001")));
    // A settlement that does not exist counts as not billed; the lookup gives no error for it.
    QVERIFY(!settlementBilled(f.db(), QStringLiteral("NSE-FO"), QStringLiteral("NONE")));
    QCOMPARE(settlementExpiries(f.db(), QStringLiteral("NSE-FO"), QStringLiteral("S001")),
             QStringList({"24/04/2008", "27/03/2008"}));
    QCOMPARE(partyName(f.db(), QStringLiteral("C002")), QStringLiteral("Brown & Co"));
    QCOMPARE(seriesName(f.db(), QStringLiteral("NSE-EQ"), QStringLiteral("ABC")), QStringLiteral("Abc Ltd"));
    // The product is looked up by exchange and code together. ABC exists for NSE-EQ, and for
    // NSE-FO the answer is an empty name.
    QCOMPARE(seriesName(f.db(), QStringLiteral("NSE-FO"), QStringLiteral("ABC")), QString());
    QCOMPARE(partyBarTrade(f.db(), QStringLiteral("BRK1"), QStringLiteral("C001")),
             QStringLiteral("BRK1 - Big Broker PH : 999 | C001 - Abbott Ltd PH : 111"));
    QCOMPARE(partyBarSummary(f.db(), QStringLiteral("C002")), QStringLiteral("Brown & Co PH : 222"));
}

// ---------------------------------------------------------------- deletion

void TestShareAccounts::deleteOneTrade() {
    sharefixture::Fixture f;
    f.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(kTradeDeleted, Icon::Information);
    // The pair is the trade id and its row in the displayed list, followed by the number of rows
    // shown. Trade 1 stands at row 2 of the six. The progress may be null.
    QCOMPARE(deleteTrades(f.db(), f.prompter, nullptr, {{1, 2}}, 6), DeleteOutcome::Deleted);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Trade WHERE TradeId = 1")), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Trade")), 8);
}

void TestShareAccounts::deleteTickedTrades() {
    sharefixture::Fixture f;
    f.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(kTradeDeleted, Icon::Information);
    // Only the last row ticked, and one further up.
    QCOMPARE(deleteTrades(f.db(), f.prompter, &f.progress, {{3, 1}, {5, 5}}, 6), DeleteOutcome::Deleted);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeId FROM Trade WHERE SettCode = 'S001' ORDER BY TradeId")),
             QStringList({"1", "2", "4", "6"}));
    QCOMPARE(f.progress.caption, QStringLiteral("Deleting Trades ..."));
    QCOMPARE(f.progress.maximum, 6);
    // The progress runs over the six displayed rows and not over the two ticked trades, so it must
    // end at 6 and be finished exactly once.
    QCOMPARE(f.progress.value, 6);
    QCOMPARE(f.progress.finished, 1);
}

void TestShareAccounts::deleteRefusedForBilledSettlementAtTheWrite() {
    sharefixture::Fixture f;
    // Trade 7 lies in S002, which is billed: nothing is deleted, trade 1 neither.
    f.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(kDeleteLocked, Icon::Information);
    // All or nothing: trade 1 lies in an open settlement but has to stay as well. The refusal
    // comes after the question has been answered, and the progress is still finished.
    QCOMPARE(deleteTrades(f.db(), f.prompter, &f.progress, {{1, 0}, {7, 1}}, 2), DeleteOutcome::Locked);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Trade WHERE TradeId IN (1, 7)")), 2);
    QCOMPARE(f.progress.finished, 1);

    // Billed after the list was shown: the write still refuses.
    f.db().exec(QStringLiteral("UPDATE Settlement SET BillPrc = -1 WHERE SettCode = 'S001'"));
    f.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes)
        .expectMessage(kDeleteLocked, Icon::Information);
    QCOMPARE(deleteTrades(f.db(), f.prompter, nullptr, {{1, 0}}, 6), DeleteOutcome::Locked);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Trade WHERE TradeId = 1")), 1);
}

void TestShareAccounts::deleteRollsBackOnFailure_data() {
    QTest::addColumn<qint64>("second");
    QTest::addColumn<QString>("message");
    // The value is written as qint64 because Qt Test needs data of exactly the column's type; a
    // plain int would not fit.
    QTest::newRow("trade gone") << qint64(99) << kTradeGone.arg(99);
    QTest::newRow("database refuses") << qint64(5) << QStringLiteral("trade 5 is kept");
}

void TestShareAccounts::deleteRollsBackOnFailure() {
    QFETCH(qint64, second);
    QFETCH(QString, message);
    sharefixture::Fixture f;
    // The trigger refuses trade 5 alone, and its text must reach the user as it is. In the row
    // with trade 99 it has no part, as there the delete finds no trade.
    f.db().exec(QStringLiteral("CREATE TRIGGER keep5 BEFORE DELETE ON Trade WHEN old.TradeId = 5 "
                               "BEGIN SELECT RAISE(ABORT, 'trade 5 is kept'); END"));
    f.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::Yes).expectMessage(message, Icon::Critical);
    QCOMPARE(deleteTrades(f.db(), f.prompter, &f.progress, {{1, 0}, {second, 1}}, 6), DeleteOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // Trade 1 comes first in the list and would be gone already when the second delete fails. It
    // must be back, and a depth of 0 shows that no transaction is left open for the next write.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Trade WHERE TradeId = 1")), 1);
    QCOMPARE(f.db().transactionDepth(), 0);
}

void TestShareAccounts::deleteDeclined() {
    sharefixture::Fixture f;
    f.prompter.expectYesNo(QStringLiteral("Are You Sure ?"), Answer::No);
    QCOMPARE(deleteTrades(f.db(), f.prompter, &f.progress, {{1, 0}}, 6), DeleteOutcome::Declined);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Trade")), 9);
    // An empty caption shows that the progress is not started before the question is answered with
    // Yes.
    QCOMPARE(f.progress.caption, QString());
}

// ---------------------------------------------------------------- client code

void TestShareAccounts::changeUcc_data() {
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<std::optional<QString>>("result");
    QTest::addColumn<QString>("stored");
    // The input is trimmed and put in upper case before it is stored and returned: " abc9 "
    // becomes ABC9. The optional type is written out for each value because it has to match the
    // column's type.
    QTest::newRow("lower case") << std::optional<QString>(" abc9 ") << std::optional<QString>("ABC9") << "ABC9";
    QTest::newRow("apostrophe") << std::optional<QString>("o'neil") << std::optional<QString>("O'NEIL") << "O'NEIL";
    // A blank entry ends like a cancelled one: no result, no message, and the stored code stays.
    // That code is u1 in lower case, although the register shows U1.
    QTest::newRow("blanks") << std::optional<QString>("   ") << std::optional<QString>() << "u1";
    QTest::newRow("cancelled") << std::optional<QString>() << std::optional<QString>() << "u1";
}

void TestShareAccounts::changeUcc() {
    QFETCH(std::optional<QString>, answer);
    QFETCH(std::optional<QString>, result);
    QFETCH(QString, stored);
    sharefixture::Fixture f;
    f.prompter.expectInput(QStringLiteral("Enter Unique Client Code"), answer);
    // The success message is queued only when a change is expected, so a message after a cancelled
    // or blank entry would fail the ok() check.
    if (result) f.prompter.expectMessage(kUccUpdated, Icon::Information);
    // The namespace is needed: inside this class the plain name means the test slot itself, which
    // takes no arguments.
    QCOMPARE(trades::changeUcc(f.db(), f.prompter, 1, QStringLiteral("U1")), result);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.rows(QStringLiteral("SELECT Ucc FROM Trade WHERE TradeId = 1")), QStringList{stored});
    // Only that trade changes.
    QCOMPARE(f.rows(QStringLiteral("SELECT Ucc FROM Trade WHERE TradeId = 5")), QStringList{"U1"});
}

void TestShareAccounts::changeUccFailureRollsBack() {
    sharefixture::Fixture f;
    // The trigger fires after the row has been updated, so the old code u1 can be found again only
    // if the change is undone.
    f.db().exec(QStringLiteral("CREATE TRIGGER noucc AFTER UPDATE OF Ucc ON Trade "
                               "BEGIN SELECT RAISE(ABORT, 'no client codes today'); END"));
    f.prompter.expectInput(QStringLiteral("Enter Unique Client Code"), QStringLiteral("NEW"))
        .expectMessage(QStringLiteral("no client codes today"), Icon::Critical);
    QCOMPARE(trades::changeUcc(f.db(), f.prompter, 1, QStringLiteral("U1")), std::nullopt);
    QCOMPARE(f.rows(QStringLiteral("SELECT Ucc FROM Trade WHERE TradeId = 1")), QStringList{"u1"});

    f.prompter.expectInput(QStringLiteral("Enter Unique Client Code"), QStringLiteral("NEW"))
        .expectMessage(QStringLiteral("Trade 99 is no longer in the database: display the register again."),
                       Icon::Critical);
    // No row has id 99, so the trigger does not fire; an update that touches no trade has to be
    // noticed and reported by the function itself.
    QCOMPARE(trades::changeUcc(f.db(), f.prompter, 99, QString()), std::nullopt);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.db().transactionDepth(), 0);
}

QTEST_GUILESS_MAIN(TestShareAccounts)
#include "tst_shareaccounts.moc"
