// The series split's rules: the settlement list, the net positions up to the
// date (every flag, both sides of a trade, client prices, zero nets and
// later trades left out), the restated quantity and rate of both methods,
// and Process: two split trades per account against the carry-forward
// account in one transaction, refused while the settlement is billed.

#include "SeriesFixture.h"
#include "SeriesSplit.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

// Checks the split in its two stages: splitPositions reads trades and computes a row per account
// with an open position, and processSplit turns such rows into trades. A SplitRun carries
// everything between them, and the helper run() builds one from the fixture's data, so series()
// and splitData() must come before it. The rows are a snapshot taken when the run is built;
// processSplit gets them ready-made. Results are checked as the texts of the rows, as Trade rows
// read back by SQL, or by computing the positions again after the split.
class TestSeriesSplit : public QObject {
    Q_OBJECT
private slots:
    void settlementsAndSeries();
    void positions_data();
    void positions();
    void processWritesSplitTrades();
    void splitLeavesThePositionRestated();
    void processRefusedWhileSettlementBilled();
    void failedProcessWritesNothing();
};

namespace {
// The same day as the trade date text in run(); the two have to be changed together, or the split
// trades would be dated differently from the positions they close.
const QDate kDate(2008, 4, 15);
const QString kEx = QStringLiteral("NSE-FO");
const QString kSeries = QStringLiteral("XYZF080424");

// Builds the input of processSplit. The braces fill SplitRun by position, so its field order
// matters, and rows stays empty until the next statement fills it. splitSeries is dereferenced
// unchecked, so the series must already be in the database.
SplitRun run(seriesfixture::Fixture& f, SplitMethod method, double times, const QString& sett = QStringLiteral("S001")) {
    SplitRun r{kEx, sett, QStringLiteral("15/04/2008"), kSeries, *splitSeries(*f.ctx.vDb, kEx, kSeries), {}};
    r.rows = splitPositions(*f.ctx.vDb, kEx, sett, kDate, kSeries, method, times);
    return r;
}
} // namespace

void TestSeriesSplit::settlementsAndSeries() {
    seriesfixture::Fixture f;
    f.series();
    f.splitData();
    const QList<SplitSettlement> s = splitSettlements(*f.ctx.vDb, kEx);
    QCOMPARE(s.size(), 2);
    QCOMPARE((QStringList{s[0].code, s[0].dtFrom, s[0].dtTo}), (QStringList{"S001", "01/04/2008", "30/04/2008"}));
    QCOMPARE(s[1].code, QStringLiteral("S002"));
    QVERIFY(splitSettlements(*f.ctx.vDb, QStringLiteral("BSE-FO")).isEmpty());
    const auto series = splitSeries(*f.ctx.vDb, kEx, QStringLiteral(" xyzf080424 "));
    QVERIFY(series);
    QCOMPARE(series->scpName, QStringLiteral("xyz apr fut"));
    QCOMPARE(series->scpType, QStringLiteral("FUTSTK"));
    QVERIFY(!splitSeries(*f.ctx.vDb, QStringLiteral("MCX"), kSeries));
    // A blank code must find nothing rather than act as a wildcard.
    QVERIFY(!splitSeries(*f.ctx.vDb, kEx, QStringLiteral("  ")));
    // The order of the names follows the enum: index 0 raises the quantity and index 1 lowers it,
    // as the method numbers in the rows of positions_data show.
    QCOMPARE(splitMethodNames(), (QStringList{"Increase Quantity And Decrease Rate By",
                                              "Decrease Quantity And Increase Rate By"}));
}

// The expected texts are account, name, side, net quantity, rate, new quantity and new rate.
// Quantity counts sales as positive, so a net seller of 100 shows 100 and a net buyer -100.
void TestSeriesSplit::positions_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<double>("times");
    QTest::addColumn<QList<QStringList>>("rows");
    // The broker sold 100 at 49.5 and bought and sold 10 (at 30 and 35): 49;
    // C001 bought 100 at 50; C002 is flat and not listed. The trade of the
    // 20th lies after the date.
    QTest::newRow("x2") << 0 << 2.0
                        << QList<QStringList>{{"BRK1", "BIG BROKER", "Sell", "100", "49", "200", "24.5000"},
                                              {"C001", "ABBOTT LTD", "Buy", "-100", "50", "-200", "25.0000"}};
    // The rate is multiplied by the factor itself, not by the ratio of the rounded quantities: 100
    // / 3 gives 33 and 49 * 3 gives 147. The value therefore moves a little, from 4900 to 33 * 147
    // = 4851.
    QTest::newRow("/3") << 1 << 3.0
                        << QList<QStringList>{{"BRK1", "BIG BROKER", "Sell", "100", "49", "33", "147.0000"},
                                              {"C001", "ABBOTT LTD", "Buy", "-100", "50", "-33", "150.0000"}};
    // 100 / 8 is 12.5, which becomes 13 for the seller and -13 for the buyer, so both sides stay
    // equal in size.
    QTest::newRow("/8: halves away from zero") << 1 << 8.0
                        << QList<QStringList>{{"BRK1", "BIG BROKER", "Sell", "100", "49", "13", "392.0000"},
                                              {"C001", "ABBOTT LTD", "Buy", "-100", "50", "-13", "400.0000"}};
    QTest::newRow("x3: rate to 4 decimals") << 0 << 3.0
                        << QList<QStringList>{{"BRK1", "BIG BROKER", "Sell", "100", "49", "300", "16.3333"},
                                              {"C001", "ABBOTT LTD", "Buy", "-100", "50", "-300", "16.6667"}};
}

void TestSeriesSplit::positions() {
    QFETCH(int, method);
    QFETCH(double, times);
    QFETCH(QList<QStringList>, rows);
    seriesfixture::Fixture f;
    f.series();
    f.splitData();
    // The blanks around S001 must be trimmed, or no trade would match the settlement.
    const QList<SplitRow> got = splitPositions(*f.ctx.vDb, kEx, QStringLiteral(" S001 "), kDate, kSeries,
                                               SplitMethod(method), times);
    QList<QStringList> texts;
    // Comparing texts also fixes the format: the new rate has four decimals, as in 25.0000, while
    // the old one stays a plain 50.
    for (const SplitRow& r : got)
        texts << r.texts();
    QCOMPARE(texts, rows);
}

void TestSeriesSplit::processWritesSplitTrades() {
    seriesfixture::Fixture f;
    f.series();
    f.splitData();
    const SplitRun r = run(f, SplitMethod::IncreaseQuantity, 2);
    QCOMPARE(processSplit(*f.ctx.vDb, r, QStringLiteral(" CF ")), SplitProcess::Done);
    // Ordering by TradeId shows the sequence of the inserts: an account's old position is closed
    // first, then opened again at the new quantity and rate. For the broker both trades are worth
    // 4900, as 100 * 49 = 200 * 24.5, so the split itself brings no gain or loss.
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, Qty, Price, "
                 "Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag FROM Trade WHERE TrdFlag = 'S' "
                 "AND (Buyer = 'CF' OR Seller = 'CF') ORDER BY TradeId")),
             (QList<QVariantList>{
                 // The broker, a net seller, buys back 100 at 49 and sells 200 at 24.5.
                 {"NSE-FO", "S001", "15/04/2008", "S", "FUTSTK", "", "XYZF080424", "xyz apr fut", 100.0, 49.0, 1.0,
                  "BRK1", 49.0, "CF", 49.0, 0.0},
                 {"NSE-FO", "S001", "15/04/2008", "S", "FUTSTK", "", "XYZF080424", "xyz apr fut", 200.0, 24.5, 1.0,
                  "CF", 24.5, "BRK1", 24.5, 0.0},
                 // C001, a net buyer, sells 100 at 50 and buys 200 at 25.
                 {"NSE-FO", "S001", "15/04/2008", "S", "FUTSTK", "", "XYZF080424", "xyz apr fut", 100.0, 50.0, 1.0,
                  "CF", 50.0, "C001", 50.0, 0.0},
                 {"NSE-FO", "S001", "15/04/2008", "S", "FUTSTK", "", "XYZF080424", "xyz apr fut", 200.0, 25.0, 1.0,
                  "C001", 25.0, "CF", 25.0, 0.0},
             }));
    // A run without rows is answered with Nothing, which a caller can tell apart from a finished
    // split.
    QCOMPARE(processSplit(*f.ctx.vDb, SplitRun{}, QStringLiteral("CF")), SplitProcess::Nothing);
}

void TestSeriesSplit::splitLeavesThePositionRestated() {
    seriesfixture::Fixture f;
    f.series();
    f.splitData();
    // For the broker the split buys back 100 at 49 and sells 33 at 147. With the earlier net sale
    // of 100 at 49 that leaves 33 sold at 147, the figures expected below.
    QCOMPARE(processSplit(*f.ctx.vDb, run(f, SplitMethod::DecreaseQuantity, 3), QStringLiteral("CF")),
             SplitProcess::Done);
    // Up to the date, every account now holds the new quantity; the
    // counter-account nets to zero over the split trades.
    const QList<SplitRow> after = splitPositions(*f.ctx.vDb, kEx, QStringLiteral("S001"), kDate, kSeries,
                                                 SplitMethod::IncreaseQuantity, 1);
    // A factor of 1 restates nothing, and mid(0, 5) drops the two restated columns, so the stored
    // position alone is compared.
    QList<QStringList> texts;
    for (const SplitRow& r : after)
        texts << r.texts().mid(0, 5);
    QCOMPARE(texts, (QList<QStringList>{{"BRK1", "BIG BROKER", "Sell", "33", "147"},
                                        {"C001", "ABBOTT LTD", "Buy", "-33", "150"}}));
}

void TestSeriesSplit::processRefusedWhileSettlementBilled() {
    seriesfixture::Fixture f;
    f.series();
    f.splitData();
    // run() works with the April date, so the trade date and the rows are replaced to take in the
    // May trades of S002.
    SplitRun r = run(f, SplitMethod::IncreaseQuantity, 2, QStringLiteral("S002"));
    r.trdDate = QStringLiteral("31/05/2008");
    r.rows = splitPositions(*f.ctx.vDb, kEx, r.settCode, QDate(2008, 5, 31), kSeries, SplitMethod::IncreaseQuantity, 2);
    // Without rows the answer would be Nothing, and the billed check would not be put to the test.
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(processSplit(*f.ctx.vDb, r, QStringLiteral("CF")), SplitProcess::Billed);
    QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM Trade WHERE TrdFlag = 'S' AND SettCode = 'S002'")),
             (QList<QVariantList>{{0}}));
}

void TestSeriesSplit::failedProcessWritesNothing() {
    seriesfixture::Fixture f;
    f.series();
    f.splitData();
    // The positions are read before the trigger exists; C001 is the buyer in the last of the four
    // trades alone.
    const SplitRun r = run(f, SplitMethod::IncreaseQuantity, 2);
    // The fourth insert fails: the three before it go too.
    f.ctx.vDb->exec(QStringLiteral("CREATE TRIGGER NoBuyBack BEFORE INSERT ON Trade WHEN NEW.Buyer = 'C001' "
                                   "BEGIN SELECT RAISE(ABORT, 'no more trades'); END"));
    try {
        processSplit(*f.ctx.vDb, r, QStringLiteral("CF"));
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("no more trades")), qPrintable(e.text()));
    }
    // The date in the filter limits the count to trades that this run would have written.
    QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM Trade WHERE TrdFlag = 'S' AND TrdDate = '15/04/2008'")),
             (QList<QVariantList>{{0}}));
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
}

QTEST_MAIN(TestSeriesSplit)
#include "tst_seriessplit.moc"
