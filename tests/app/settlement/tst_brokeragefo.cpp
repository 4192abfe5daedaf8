// The derivative and commodity brokerage run on a small settlement worked by hand.

#include "BrokerageFO.h"
#include "BrokerageSlabs.h"
#include "MarginCalc.h"
#include "RegisterCalc.h"
#include "SettlementFixture.h"

using namespace quillon;
using namespace quillon::settlement;
using settlementfixture::Fixture;
using settlementfixture::RecordingRegisters;
using settlementfixture::Slab;

namespace {

const QString FO = QStringLiteral("NSE-FO");
const QString FUT = QStringLiteral("NIFTY08MARFUT");
const QString CE = QStringLiteral("NIFTY08MAR5000CE");
const QString ABC = QStringLiteral("ABC08MARFUT");

// Three days, 03/03 to 05/03/2008. C001 and C002 are clients, BRK1 the
// firm's broker (brokerage with the sign reversed), CF the carry-forward
// account (a code without slab rows).
void makeSettlement(Fixture& f) {
    f.parties({{"C001", "Client One", "CLIENT", "F1"},
               {"C002", "Client Two", "CLIENT", "F2"},
               {"BRK1", "Broker", "BROKER", "BR"},
               {"CF", "Carry Forward", "OTHER", "F0"}});
    f.insert(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, Multiplier, "
                            "QuotMultiplier, ScpType, OpType, NseSymbol, ProductCode) "
                            "VALUES ('NSE-FO', ?, ?, ?, '27/03/2008', ?, 1, 1, ?, ?, ?, ?)"),
             {{FUT, "NIFTY 08MAR FUT", 0, 50, "FUTIDX", "", "NIFTY", "NIFTY"},
              {CE, "NIFTY 08MAR 5000 CE", 5000, 50, "OPTIDX", "CE", "NIFTY", "NIFTY"},
              {ABC, "ABC 08MAR FUT", 0, 100, "FUTSTK", "", "ABC", "ABC"}});
    const double top = 999999;
    f.slabs({
        // F1: daily sides, square-up; options priced with a per-lot minimum
        // and a fixed rate; brought-forward rows repeat at every second carry.
        {"F1", FO, "T", "", "No", "", 0, top, 1, 0, "Prcnt", 0, 0, 0.05, 2, "Next"},
        {"F1", FO, "T", "", "No", "", 0, top, 2, 0, "Prcnt", 0, 0, 0.02, 2, "Actual"},
        {"F1", FO, "T", "", "No", "", 0, top, 3, 0, "Prcnt", 0, 0, 0.1, 4, "Actual"},
        {"F1", FO, "T", "OPT", "No", "", 0, top, 1, 0, "Prcnt", 0, 5, 0.1, 2, "Actual"},
        {"F1", FO, "T", "OPT", "No", "", 0, top, 2, 0, "Prcnt", 100, 0, 0, 2, "Actual"},
        {"F1", FO, "B", "", "No", "", 0, top, 5, 2, "Prcnt", 0, 0, 0.01, 2, "Next"},
        // F2: a fixed rate rounded to whole rupees, a slab type that prices
        // nothing, and a repeat row with no day count (it repeats nothing).
        {"F2", FO, "T", "", "No", "", 0, top, 1, 0, "Prcnt", 250, 0, 0, 0, "Actual"},
        {"F2", FO, "T", "", "No", "", 0, top, 2, 0, "Slab", 0, 0, 1, 2, "Actual"},
        {"F2", FO, "B", "", "No", "", 0, top, 5, 0, "Prcnt", 0, 0, 1, 2, "Actual"},
        // BR: the broker's own rates.
        {"BR", FO, "T", "", "No", "", 0, top, 1, 0, "Prcnt", 0, 0, 0.03, 2, "Next"},
        {"BR", FO, "T", "", "No", "", 0, top, 2, 0, "Prcnt", 0, 0, 0.01, 2, "Actual"},
    });
    const QString d1 = QStringLiteral("03/03/2008"), d2 = QStringLiteral("04/03/2008");
    f.trades({
        // 1: C001 long 100 brought forward, tranche carried twice.
        {FO, "S1", d1, "B", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 100, 5000, 1, "C001", "CF", "", 2},
        // 2, 3: C001 buys 50, sells 20 with the broker.
        {FO, "S1", d1, "T", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 50, 5000, 1, "C001", "BRK1", "", 0},
        {FO, "S1", d1, "T", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 20, 5010, 1, "BRK1", "C001", "", 0},
        // 4: C001 buys a call at a premium of 2.
        {FO, "S1", d1, "T", "OPTIDX", "CE", CE, "NIFTY 08MAR 5000 CE", 100, 2, 1, "C001", "BRK1", "", 0},
        // 5, 6: C002 buys 10, sells 4.
        {FO, "S1", d1, "T", "FUTSTK", "", ABC, "ABC 08MAR FUT", 10, 100, 1, "C002", "BRK1", "", 0},
        {FO, "S1", d1, "T", "FUTSTK", "", ABC, "ABC 08MAR FUT", 4, 101, 1, "BRK1", "C002", "", 0},
        // 7: C002 short 5 brought forward, carried three times.
        {FO, "S1", d1, "B", "FUTSTK", "", ABC, "ABC 08MAR FUT", 5, 100, 1, "CF", "C002", "", 3},
        // 8, 9, 10: the next day C001 sells 60, 60 and 30.
        {FO, "S1", d2, "T", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 60, 5100, 1, "BRK1", "C001", "", 0},
        {FO, "S1", d2, "T", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 60, 5100, 1, "BRK1", "C001", "", 0},
        {FO, "S1", d2, "T", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 30, 5100, 1, "BRK1", "C001", "", 0},
    });
}

// What the run must leave: TradeId|Qty|BuyerPrice|SellerPrice|BOpenPs|SOpenPs.
const QStringList kPriced = {
    // Repeat brokerage: DCount 2 / 2 = 1: 0.01 % of 5000 = 0.50. Open: the only purchase, 100.
    "1|100|5000.5|5000|100|0",
    // C001 buys first (250000 against 100200): 0.05 % of 5000 = 2.50 ("Next" keeps it).
    // BRK1 sells first: 0.03 % = 1.50, reversed: 5000 + 1.50. Open 50 - 20 = 30 on both.
    "2|50|5002.5|5001.5|30|30",
    // C001's second side: 0.02 % of 5010 = 1.002 -> 1.00. BRK1's: 0.501 -> 0.50, reversed.
    "3|20|5009.5|5009|0|0",
    // The option group overrides the all-products one: 0.002 a unit is 0.1 a lot, under the
    // minimum of 5 a lot: 5 / 50 = 0.10. BRK1: 0.0006 goes up to the next cent, reversed.
    "4|100|2.1|2.01|100|100",
    // C002: 250 a lot of 100 = 2.50 -> 2 (half to even, no decimals), written with two.
    // BRK1 sells first: 0.03, reversed. Open 10 - 4 = 6 on both sides.
    "5|10|102|100.03|6|6",
    // C002's second side is a "Slab" row: no price. BRK1: 0.0101 -> 0.01, reversed.
    "6|4|100.99|101|0|0",
    // A repeat row with day count 0 prices nothing. Open: the only sale, 5.
    "7|5|100|100|0|5",
    // Day 2: C001 was long 130 before the day (100 + 50 - 20). The sales square it up:
    // 60 and 60 whole at 0.1 % of 5100 = 5.10 (4 decimals), the third split into 10 at the
    // square-up rate and a new row of 20 that keeps the first-side rate (0.05 % = 2.55).
    // BRK1 buys all 150: 0.03 % = 1.53, reversed; it marked its purchases before the split,
    // so the new row copies the mark of 30.
    "8|60|5098.47|5094.9|60|60",
    "9|60|5098.47|5094.9|60|60",
    "10|10|5098.47|5094.9|30|10",
    "11|20|5098.47|5097.45|30|20",
};

} // namespace

class TestBrokerageFO : public QObject {
    Q_OBJECT

private slots:
    void pricesMarksAndSplitsTheSettlement() {
        Fixture f;
        makeSettlement(f);
        RecordingRegisters regs;
        // The registers see the day's prices already written.
        QStringList seen;
        regs.onCall = [&](const QString& which, const QDate& day) {
            if (which == QLatin1String("charges"))
                seen << vb::dateText(day) + QLatin1Char(' ') +
                            f.rows(QStringLiteral("SELECT BuyerPrice FROM Trade WHERE TradeId = 2")).join(u',') +
                            QLatin1Char(' ') +
                            f.rows(QStringLiteral("SELECT count(*) FROM Trade")).join(u',');
        };
        f.prompter.expectMessage(kBrokerageDone, Icon::Information);
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 5));
        QCOMPARE(CalcBrokerage_FO(run, regs.registers()), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        QCOMPARE(f.tradeState(), kPriced);
        // The split row is a copy of its trade with the day count at 0.
        QCOMPARE(f.rows(QStringLiteral("SELECT ExCode, SettCode, TrdDate, TrdFlag, TrdType, ScpCode, Buyer, Seller, "
                                       "Multiplier, Price, DCount FROM Trade WHERE TradeId = 11")),
                 QStringList{"NSE-FO|S1|04/03/2008|T|FUTIDX|NIFTY08MARFUT|BRK1|C001|1|5100|0"});
        // Every day in order, also the day without trades, each after its prices.
        QCOMPARE(regs.calls, QStringList({"charges 03/03/2008", "commission 03/03/2008", "margin 03/03/2008",
                                          "charges 04/03/2008", "commission 04/03/2008", "margin 04/03/2008",
                                          "charges 05/03/2008", "commission 05/03/2008", "margin 05/03/2008"}));
        QCOMPARE(seen, QStringList({"03/03/2008 5002.5 10", "04/03/2008 5002.5 11", "05/03/2008 5002.5 11"}));
        QCOMPARE(f.progress.statuses.first(), QStringLiteral("Calc. Brkg. For '03/03/2008' ..."));
        QCOMPARE(f.progress.statuses.size(), 2);
    }

    void aSecondRunPricesTheSameAndSplitsNothingMore() {
        Fixture f;
        makeSettlement(f);
        f.prompter.expectMessage(kBrokerageDone).expectMessage(kBrokerageDone);
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 5));
        QCOMPARE(CalcBrokerage_FO(run, {}), StepOutcome::Done);
        QCOMPARE(CalcBrokerage_FO(run, {}), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        // The split trade of 10 now squares up whole; the broker marks the two rows apart.
        QStringList again = kPriced;
        again[9] = QStringLiteral("10|10|5098.47|5094.9|10|10");
        again[10] = QStringLiteral("11|20|5098.47|5097.45|20|20");
        QCOMPARE(f.tradeState(), again);
    }

    void theBookListsAPartysTradesAsTheTableHoldsThem() {
        // After each summary is priced (a square-up splits a row off on the
        // second day) the book's trades of the party in the series are those
        // the table holds, in TradeId order.
        Fixture f;
        makeSettlement(f);
        f.prompter.expectMessage(kBrokerageDone);
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 5));
        const int firstDay = derivativeFirstDay(run);
        QStringList differ;
        int checked = 0;
        const SummaryStep step = [&](TradeBook& book, const PartyGroup& row, const DaySummary& s) {
            priceDerivativeSummary(book, row, s, firstDay);
            QStringList listed;
            book.settlementTrades(row.party, s.series).forEach([&](int i) {
                listed << QString::number(book.trade(i).id);
            });
            const QString code = book.party(row.party).code, series = book.series(s.series).code;
            const QStringList stored =
                f.rows(QStringLiteral("SELECT TradeId FROM Trade WHERE ExCode = 'NSE-FO' AND SettCode = 'S1' AND "
                                      "ScpCode = ? AND (Buyer = ? OR Seller = ?) ORDER BY TradeId"),
                       {series, code, code});
            if (listed != stored)
                differ << QStringLiteral("%1 %2 %3: book %4, table %5")
                              .arg(code, series, QDate::fromJulianDay(book.at.day).toString(Qt::ISODate),
                                   listed.join(u','), stored.join(u','));
            if (listed.contains(QStringLiteral("11"))) ++checked;
        };
        QCOMPARE(runBrokerage(run, {}, Segment::Derivative, step), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        QCOMPARE(differ, QStringList());
        QVERIFY(checked > 0);  // the split row was listed
    }

    void theCarriedSquareUpPositionAgreesWithAFullWalk() {
        // Five days: square-ups that split on the second and third days, a second
        // square-up group over a narrower band, a trade dated in another form (it
        // counts for the later days), an undated one (it never counts), fractional
        // quantities, an expiry and a carried-out row; then the run again over the
        // split rows. At every summary with a square-up row the position carried
        // from day to day must be the one a walk over the whole settlement gives.
        Fixture f;
        makeSettlement(f);
        const double top = 999999;
        f.slabs({{"F1", FO, "T", "FUT", "No", "", 5050, top, 1, 0, "Prcnt", 0, 0, 0.04, 2, "Actual"},
                 {"F1", FO, "T", "FUT", "No", "", 5050, top, 3, 0, "Prcnt", 0, 0, 0.2, 2, "Actual"},
                 {"F2", FO, "T", "", "No", "", 0, top, 3, 0, "Prcnt", 0, 0, 0.1, 2, "Actual"},
                 {"F1", FO, "E", "", "No", "", 0, top, 3, 0, "Prcnt", 0, 0, 0.3, 2, "Actual"}});
        const QString d3 = QStringLiteral("05/03/2008"), d4 = QStringLiteral("06/03/2008"),
                      d5 = QStringLiteral("07/03/2008");
        f.trades({
            // C001 is short 20 after the second day: buys 30 (split 20 / 10), sells 5, buys 2.
            {FO, "S1", d3, "T", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 30, 5060, 1, "C001", "BRK1", "", 0},
            {FO, "S1", "5/3/2008", "T", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 7, 5070, 1, "C001", "BRK1", "", 0},
            {FO, "S1", "", "T", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 9, 5070, 1, "BRK1", "C001", "", 0},
            {FO, "S1", d4, "T", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 5, 5080, 1, "BRK1", "C001", "", 0},
            {FO, "S1", d5, "T", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 2, 5090, 1, "C001", "BRK1", "", 0},
            {FO, "S1", d5, "E", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 4, 5090, 1, "C001", "CF", "", 0},
            {FO, "S1", d5, "C", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 3, 5090, 1, "CF", "C001", "", 0},
            // C002 is long 1 of ABC after the first day; fractional lots after that.
            {FO, "S1", d3, "T", "FUTSTK", "", ABC, "ABC 08MAR FUT", 0.3, 100, 1, "BRK1", "C002", "", 0},
            {FO, "S1", d3, "T", "FUTSTK", "", ABC, "ABC 08MAR FUT", 0.1, 100, 1, "C002", "BRK1", "", 0},
            {FO, "S1", d4, "T", "FUTSTK", "", ABC, "ABC 08MAR FUT", 0.2, 100, 1, "BRK1", "C002", "", 0},
            {FO, "S1", d5, "T", "FUTSTK", "", ABC, "ABC 08MAR FUT", 0.9, 100, 1, "BRK1", "C002", "", 0},
        });
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 7));
        const int firstDay = derivativeFirstDay(run);
        QStringList differ;
        QSet<QString> heldBefore;  // party, series and day of a position not 0 after the first day
        const SummaryStep step = [&](TradeBook& book, const PartyGroup& row, const DaySummary& s) {
            book.carryFrom = 0;  // every position carried, however few its trades
            if (row.group->row(3)) {
                const int day = book.at.day;
                const double carried = book.priorPosition(row, s.series, firstDay, day);
                const double walked = book.priorPositionByWalk(row, s.series, firstDay, day);
                const QString where = QStringLiteral("%1 %2 %3 %4-%5")
                                          .arg(book.party(row.party).code, book.series(s.series).code,
                                               QDate::fromJulianDay(day).toString(Qt::ISODate))
                                          .arg(row.group->rateFrom)
                                          .arg(row.group->trnType);
                if (carried != walked)
                    differ << QStringLiteral("%1: carried %2, walked %3").arg(where).arg(carried).arg(walked);
                if (day > firstDay && walked != 0) heldBefore << where;
            }
            priceDerivativeSummary(book, row, s, firstDay);
        };
        f.prompter.expectMessage(kBrokerageDone).expectMessage(kBrokerageDone);
        QCOMPARE(runBrokerage(run, {}, Segment::Derivative, step), StepOutcome::Done);
        QCOMPARE(runBrokerage(run, {}, Segment::Derivative, step), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        QCOMPARE(differ, QStringList());
        // The positions compared were held on later days, in both bands and in fractions.
        for (const char* held : {"C001 NIFTY08MARFUT 2008-03-05 0-T", "C001 NIFTY08MARFUT 2008-03-05 5050-T",
                                 "C001 NIFTY08MARFUT 2008-03-06 0-T", "C002 ABC08MARFUT 2008-03-06 0-T",
                                 "C002 ABC08MARFUT 2008-03-07 0-T"})
            QVERIFY2(heldBefore.contains(QLatin1String(held)), held);
        // The first run split C001's purchase of 30 on the third day into 20 and 10.
        QCOMPARE(f.rows(QStringLiteral("SELECT Qty FROM Trade WHERE Price = 5060 ORDER BY TradeId")),
                 QStringList({"20", "10"}));
    }

    void tradesOfTheFirstDayAreNoPriorPosition() {
        // On the first day only brought-forward rows count: a sale larger than the day's
        // purchases after a same-day purchase squares up nothing.
        Fixture f;
        f.parties({{"C001", "Client One", "CLIENT", "F1"}, {"X", "Exchange", "OTHER", "NONE"}});
        f.insert(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, MktLot, Multiplier, "
                                "ScpType, OpType, ProductCode) VALUES ('NSE-FO', ?, 'F', 0, 1, 1, 'FUTIDX', '', 'N')"),
                 {{FUT}});
        f.slabs({{"F1", FO, "T", "", "No", "", 0, 999999, 1, 0, "Prcnt", 0, 0, 1, 2, "Actual"},
                 {"F1", FO, "T", "", "No", "", 0, 999999, 3, 0, "Prcnt", 0, 0, 5, 2, "Actual"}});
        const QString d1 = QStringLiteral("03/03/2008"), d2 = QStringLiteral("04/03/2008");
        f.trades({{FO, "S1", d1, "T", "FUTIDX", "", FUT, "F", 10, 100, 1, "C001", "X", "", 0},
                  {FO, "S1", d1, "T", "FUTIDX", "", FUT, "F", 15, 100, 1, "X", "C001", "", 0},
                  {FO, "S1", d2, "T", "FUTIDX", "", FUT, "F", 8, 100, 1, "C001", "X", "", 0}});
        f.prompter.expectMessage(kBrokerageDone);
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 4));
        QCOMPARE(CalcBrokerage_FO(run, {}), StepOutcome::Done);
        // Day 1: sells first (1500 > 1000): type 1 on the sale only; no type 3.
        // Day 2: short 5 before the day, the purchase of 8 squares up 5: split 5 / 3.
        // Then the purchases are all open: each marked with its own quantity.
        QCOMPARE(f.tradeState(), QStringList({"1|10|100|100|0|0", "2|15|100|99|0|5", "3|5|105|100|5|0",
                                              "4|3|101|100|3|0"}));
    }

    void aDayWithoutSlabGroupsIsNamedWhenItIsTheWholeRun() {
        Fixture f;
        makeSettlement(f);
        RecordingRegisters regs;
        f.prompter.expectMessage(kNoTradesOn + QStringLiteral("\n\n(05/03/2008)"), Icon::Information);
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 5), QDate(2008, 3, 5));
        QCOMPARE(CalcBrokerage_FO(run, regs.registers()), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        QCOMPARE(regs.calls, QStringList({"charges 05/03/2008", "commission 05/03/2008", "margin 05/03/2008"}));
    }

    // "M2MValue" with no closing price for a series traded on the last day:
    // that day gets no margin, the days before keep theirs, every price and
    // the other registers stand, and the series and day are named once at
    // the end of the run.
    void aDayWithoutClosingPriceLosesOnlyItsMargin() {
        const QString XYZ = QStringLiteral("XYZ08MARFUT");
        const auto settlement = [&XYZ](Fixture& f, const QString& method) {
            makeSettlement(f);
            f.insert(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, "
                                    "Multiplier, QuotMultiplier, ScpType, OpType, NseSymbol, ProductCode) "
                                    "VALUES ('NSE-FO', ?, 'XYZ 08MAR FUT', 0, '27/03/2008', 100, 1, 1, 'FUTSTK', "
                                    "'', 'XYZ', 'XYZ')"),
                     {{XYZ}});
            f.trades(
                {{FO, "S1", "05/03/2008", "T", "FUTSTK", "", XYZ, "XYZ 08MAR FUT", 10, 50, 1, "C002", "BRK1", "", 0}});
            f.setIni(FO, QStringLiteral("MrgnMethod"), method);
            f.setIni(FO, QStringLiteral("MrgnPrcnt"), QStringLiteral("10"));
            f.insert(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) "
                                    "VALUES ('NSE-FO', ?, ?, ?, ?)"),
                     {{FUT, "F", 5000, "03/03/2008"}, {FUT, "F", 5100, "04/03/2008"}, {ABC, "A", 100, "03/03/2008"}});
            return f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 5));
        };
        // The same settlement with a margin that needs no closing price.
        Fixture netOS;
        RunContext plain = settlement(netOS, QStringLiteral("NetOS"));
        netOS.prompter.expectMessage(kBrokerageDone, Icon::Information);
        QCOMPARE(CalcBrokerage_FO(plain, settlementRegisters()), StepOutcome::Done);

        Fixture f;
        RunContext run = settlement(f, QStringLiteral("M2MValue"));
        DailyRegisters regs = settlementRegisters();
        QStringList commissionDays;
        const auto commission = regs.commission;
        regs.commission = [&](RunContext& c, const QDate& day) {
            commissionDays << vb::dateText(day);
            commission(c, day);
        };
        f.prompter.expectMessage(kMarginIncomplete + QStringLiteral("\nClosing rate not found for series : "
                                                                    "'XYZ 08MAR FUT', date : '05/03/2008'"),
                                 Icon::Critical);
        f.prompter.expectMessage(kBrokerageDone, Icon::Information);
        QCOMPARE(CalcBrokerage_FO(run, regs), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        QCOMPARE(commissionDays, QStringList({"03/03/2008", "04/03/2008", "05/03/2008"}));
        QCOMPARE(f.tradeState(), netOS.tradeState());
        QCOMPARE(f.rows(QStringLiteral("SELECT DISTINCT TrdDate FROM MrgnReg WHERE DrAmt <> 0 ORDER BY TrdDate")),
                 QStringList({"03/03/2008", "04/03/2008"}));
        // The last day keeps only the credits 04/03 gave it.
        QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM MrgnReg WHERE TrdDate = '05/03/2008' AND "
                                       "(DrAmt <> 0 OR CrAmt = 0)")),
                 QStringList{"0"});
    }

    // Inside a run the margin carries each day's positions to the next; the
    // register must be what reading every day from the start gives, through
    // brought-forward rows, the square-up split, client codes, a trade
    // without a date (it counts on the last day only), a run that starts
    // after the settlement's first day, and a second run.
    void theCarriedMarginAgreesWithAFullReread_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("byUcc");
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<bool>("undated");
        QTest::newRow("NetOS") << "NetOS" << "No" << 3 << true;
        QTest::newRow("NetOS, every trade dated") << "NetOS" << "No" << 3 << false;
        QTest::newRow("NetOS by client code") << "NetOS" << "Yes" << 3 << true;
        QTest::newRow("M2MValue by client code") << "M2MValue" << "Yes" << 3 << true;
        QTest::newRow("M2MValue, every trade dated") << "M2MValue" << "No" << 3 << false;
        QTest::newRow("run from the second day") << "NetOS" << "No" << 4 << false;
    }
    void theCarriedMarginAgreesWithAFullReread() {
        QFETCH(QString, method);
        QFETCH(QString, byUcc);
        QFETCH(int, firstDay);
        QFETCH(bool, undated);
        Fixture f;
        makeSettlement(f);
        f.trades({{FO, "S1", "05/03/2008", "T", "FUTIDX", "", FUT, "NIFTY 08MAR FUT", 40, 5200, 1, "C002", "BRK1",
                   "U2", 0},
                  {FO, "S1", "05/03/2008", "T", "OPTIDX", "CE", CE, "NIFTY 08MAR 5000 CE", 50, 3, 1, "BRK1", "C001",
                   "U1", 0},
                  {FO, "S1", undated ? "" : "05/03/2008", "T", "FUTSTK", "", ABC, "ABC 08MAR FUT", 7, 102, 1, "BRK1",
                   "C002", "U3", 0},
                  {FO, "S1", "04/03/2008", "T", "FUTSTK", "", ABC, "ABC 08MAR FUT", 3, 99, 1, "C002", "BRK1", "U3",
                   0}});
        f.db().exec(QStringLiteral("UPDATE Trade SET Ucc = CASE TradeId % 3 WHEN 0 THEN 'U1' WHEN 1 THEN 'U2' "
                                   "ELSE NULL END"));
        f.setIni(FO, QStringLiteral("MrgnMethod"), method);
        f.setIni(FO, QStringLiteral("MrgnUcc"), byUcc);
        f.setIni(FO, QStringLiteral("MrgnPrcnt"), QStringLiteral("10"));
        f.insert(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) "
                                "VALUES ('NSE-FO', ?, ?, ?, ?)"),
                 {{FUT, "F", 5000, "03/03/2008"}, {FUT, "F", 5100, "04/03/2008"}, {FUT, "F", 5150, "05/03/2008"},
                  {CE, "C", 2, "03/03/2008"}, {CE, "C", 3, "05/03/2008"}, {ABC, "A", 100, "03/03/2008"},
                  {ABC, "A", 98, "04/03/2008"}, {ABC, "A", 101, ""}});
        f.insert(QStringLiteral("INSERT INTO ScpMrgn (ExCode, SettCode, TrdDate, ScpCode, ScpName, ScpMrgn) "
                                "VALUES ('NSE-FO', 'S1', ?, ?, ?, ?)"),
                 {{"04/03/2008", FUT, "F", 12}, {"05/03/2008", ABC, "A", 15}});
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, firstDay), QDate(2008, 3, 5));
        run.settlementFirstDay = QDate(2008, 3, 3);
        f.prompter.expectMessage(kBrokerageDone).expectMessage(kBrokerageDone);
        QCOMPARE(CalcBrokerage_FO(run, settlementRegisters()), StepOutcome::Done);
        QCOMPARE(CalcBrokerage_FO(run, settlementRegisters()), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        const QString registerRows = QStringLiteral(
            "SELECT TrdDate, PtyCode, ScpCode, ScpMrgn, DrAmt, CrAmt FROM MrgnReg ORDER BY CDate(TrdDate), PtyCode, "
            "ScpCode, rowid");
        const QStringList carried = f.rows(registerRows);
        QVERIFY(f.rows(QStringLiteral("SELECT DISTINCT TrdDate FROM MrgnReg WHERE DrAmt <> 0")).size() >= 2);

        // Day by day outside a run: each day read from the settlement's start.
        RunContext alone = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, firstDay), QDate(2008, 3, 5));
        for (int day = firstDay; day <= 5; ++day) CalcMargin(alone, QDate(2008, 3, day));
        QCOMPARE(f.rows(registerRows), carried);
    }

    // A series spelt in other cases on other days is one position (codes and
    // names ignore ASCII case), while the trade type keeps its case apart:
    // closing on the second day what the first opened leaves no margin, the
    // rate of a code stored in lower case applies, and the carried register
    // is what reading every day from the start gives.
    void caseVariantsOfASeriesAreCarriedAsOnePosition_data() {
        QTest::addColumn<QString>("method");
        QTest::newRow("NetOS") << "NetOS";
        QTest::newRow("M2MValue") << "M2MValue";
    }
    void caseVariantsOfASeriesAreCarriedAsOnePosition() {
        QFETCH(QString, method);
        Fixture f;
        makeSettlement(f);
        f.parties({{"C003", "Client Three", "CLIENT", "F2"}});
        f.trades({{FO, "S1", "03/03/2008", "T", "FUTSTK", "", "abc08marfut", "abc 08mar fut", 10, 100, 1, "C003",
                   "BRK1", "", 0},
                  {FO, "S1", "04/03/2008", "T", "FUTSTK", "", "Abc08MarFut", "ABC 08MAR FUT", 10, 103, 1, "BRK1",
                   "C003", "", 0},
                  {FO, "S1", "04/03/2008", "T", "futstk", "", ABC, "Abc 08Mar Fut", 3, 102, 1, "C003", "BRK1", "", 0},
                  {FO, "S1", "05/03/2008", "T", "FUTIDX", "", "nifty08marfut", "nifty 08mar fut", 5, 5150, 1,
                   "BRK1", "C003", "", 0}});
        f.setIni(FO, QStringLiteral("MrgnMethod"), method);
        f.setIni(FO, QStringLiteral("MrgnPrcnt"), QStringLiteral("10"));
        f.insert(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) "
                                "VALUES ('NSE-FO', ?, ?, ?, ?)"),
                 {{FUT, "F", 5000, "03/03/2008"}, {FUT, "F", 5100, "04/03/2008"}, {FUT, "F", 5150, "05/03/2008"},
                  {CE, "C", 2, "03/03/2008"}, {CE, "C", 2, "04/03/2008"}, {CE, "C", 3, "05/03/2008"},
                  {ABC, "A", 100, "03/03/2008"}, {"abc08marfut", "A", 98, "04/03/2008"},
                  {ABC, "A", 101, "05/03/2008"}});
        f.insert(QStringLiteral("INSERT INTO ScpMrgn (ExCode, SettCode, TrdDate, ScpCode, ScpName, ScpMrgn) "
                                "VALUES ('NSE-FO', 'S1', ?, ?, ?, ?)"),
                 {{"04/03/2008", "abc08marfut", "A", 20}});
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 5));
        f.prompter.expectMessage(kBrokerageDone).expectMessage(kBrokerageDone);
        QCOMPARE(CalcBrokerage_FO(run, settlementRegisters()), StepOutcome::Done);
        QCOMPARE(CalcBrokerage_FO(run, settlementRegisters()), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        const QString registerRows = QStringLiteral(
            "SELECT TrdDate, PtyCode, ScpCode, ScpMrgn, DrAmt, CrAmt FROM MrgnReg ORDER BY CDate(TrdDate), PtyCode, "
            "ScpCode, rowid");
        const QStringList carried = f.rows(registerRows);
        // C003 in ABC at closing prices, one row a day: long 10 at 100 on
        // 03/03 (10 %); on 04/03 the 10 sold close them and the 3 bought as
        // "futstk" stay, at 98 and 20 %; on 05/03 the same 3 at the fallback
        // 10 %. A row keeps the code it was made with (its credit row, made
        // the day before, names the code of that day's position).
        if (method == QLatin1String("M2MValue"))
            QCOMPARE(f.rows(QStringLiteral("SELECT TrdDate, ScpCode, ScpMrgn, DrAmt FROM MrgnReg WHERE PtyCode = "
                                           "'C003' AND upper(ScpCode) = 'ABC08MARFUT' ORDER BY CDate(TrdDate)")),
                     QStringList({"03/03/2008|abc08marfut|10|100", "04/03/2008|abc08marfut|20|58.8",
                                  "05/03/2008|ABC08MARFUT|10|29.4"}));

        RunContext alone = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 5));
        for (int day = 3; day <= 5; ++day) CalcMargin(alone, QDate(2008, 3, day));
        QCOMPARE(f.rows(registerRows), carried);
    }

    void partiesWithoutACodeStopTheRunBeforeAnyWrite() {
        Fixture f;
        makeSettlement(f);
        f.parties({{"Z9", "No Code", "CLIENT", QVariant()}, {"A9", "No Code Either", "BROKER", QVariant()}});
        f.trades({{FO, "S1", "04/03/2008", "T", "FUTIDX", "", FUT, "F", 1, 5000, 1, "Z9", "A9", "", 0}});
        const QStringList before = f.everything();
        RecordingRegisters regs;
        f.prompter.expectMessage(kNoSlabClients + QStringLiteral("\n\nA9, Z9"), Icon::Critical);
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 5));
        QCOMPARE(CalcBrokerage_FO(run, regs.registers()), StepOutcome::Failed);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        QVERIFY(regs.calls.isEmpty());
        QCOMPARE(f.everything(), before);
    }

    void aFailureMidRunLeavesEveryTableAsItWas_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("where");
        // The split of the second day's third sale fails.
        QTest::newRow("split") << "CREATE TRIGGER fail BEFORE INSERT ON Trade BEGIN "
                                  "SELECT RAISE(ABORT, 'forced failure'); END"
                               << ""
                               << "Stopped in the brokerage calculation (party C001, series NIFTY08MARFUT, date "
                                  "04/03/2008). Nothing of this run has been saved.";
        // The second day's commission register fails after its prices were written.
        QTest::newRow("register") << "" << "commission 04/03/2008"
                                  << "Stopped in the commission calculation (date 04/03/2008). Nothing of this run "
                                     "has been saved.";
    }
    void aFailureMidRunLeavesEveryTableAsItWas() {
        QFETCH(QString, trigger);
        QFETCH(QString, failing);
        QFETCH(QString, where);
        Fixture f;
        makeSettlement(f);
        if (!trigger.isEmpty()) f.db().exec(trigger);
        RecordingRegisters regs;
        regs.onCall = [&](const QString& which, const QDate& day) {
            f.db().exec(QStringLiteral("INSERT INTO CmsnReg (ExCode, SettCode, Dt, PtyCode) VALUES ('NSE-FO', 'S1', "
                                       "?, ?)"),
                        {vb::dateText(day), which});
            if (which + QLatin1Char(' ') + vb::dateText(day) == failing) throw DbError(QStringLiteral("forced failure"));
        };
        const QStringList before = f.everything();
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 5));
        QCOMPARE(CalcBrokerage_FO(run, regs.registers()), StepOutcome::Failed);
        QCOMPARE(f.everything(), before);
        QCOMPARE(f.db().transactionDepth(), 0);
        QCOMPARE(f.prompter.shown().size(), 1);
        const auto shown = f.prompter.shown().first();
        QCOMPARE(shown.icon, Icon::Critical);
        QVERIFY2(shown.text.contains(QStringLiteral("forced failure")), qPrintable(shown.text));
        QVERIFY2(shown.text.endsWith(QStringLiteral("\n\n") + where), qPrintable(shown.text));
        QCOMPARE(f.progress.running, false);
    }

    void aFixedRateOverALotOfZeroStopsTheRun() {
        Fixture f;
        f.parties({{"C001", "Client One", "CLIENT", "F1"}, {"X", "Exchange", "OTHER", "NONE"}});
        f.insert(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, MktLot, Multiplier, "
                                "ScpType, OpType, ProductCode) VALUES ('NSE-FO', ?, 'F', 0, 0, 1, 'FUTIDX', '', 'N')"),
                 {{FUT}});
        f.slabs({{"F1", FO, "T", "", "No", "", 0, 999999, 1, 0, "Prcnt", 100, 0, 0, 2, "Actual"}});
        f.trades({{FO, "S1", "03/03/2008", "T", "FUTIDX", "", FUT, "F", 1, 100, 1, "C001", "X", "", 0}});
        const QStringList before = f.everything();
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 3));
        QCOMPARE(CalcBrokerage_FO(run, {}), StepOutcome::Failed);
        QCOMPARE(f.everything(), before);
        QVERIFY(f.prompter.shown().first().text.contains(QStringLiteral("market lot")));
        QVERIFY(f.prompter.shown().first().text.contains(QStringLiteral("party C001, series NIFTY08MARFUT")));
    }

    void theMoreSpecificGroupWinsAndBandsSelect() {
        // RP "Yes" compares price + strike with the band and prices on it (an exercised
        // put on strike - price); a product group comes after the all-products group.
        Fixture f;
        f.parties({{"C001", "Client One", "CLIENT", "F1"}, {"X", "Exchange", "OTHER", "NONE"}});
        f.insert(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, MktLot, Multiplier, "
                                "ScpType, OpType, ProductCode) VALUES ('NSE-FO', ?, ?, ?, 50, 1, ?, ?, ?)"),
                 {{"NIFTYPE", "NIFTY PE", 5000, "OPTIDX", "PE", "NIFTY"},
                  {"NIFTYITFUT", "NIFTYIT FUT", 0, "FUTIDX", "", "NIFTYIT"},
                  {"BANKFUT", "BANK FUT", 0, "FUTIDX", "", "BANK"}});
        f.slabs({{"F1", FO, "E", "", "Yes", "", 4000, 6000, 1, 0, "Prcnt", 0, 0, 0.1, 2, "Actual"},
                 {"F1", FO, "T", "", "No", "", 0, 999999, 1, 0, "Prcnt", 0, 0, 1, 2, "Actual"},
                 {"F1", FO, "T", "", "No", "NIFTY", 0, 999999, 1, 0, "Prcnt", 0, 0, 2, 2, "Actual"},
                 {"F1", FO, "T", "FUT", "No", "", 150, 999999, 1, 0, "Prcnt", 0, 0, 3, 2, "Actual"}});
        const QString d = QStringLiteral("03/03/2008");
        f.trades({{FO, "S1", d, "E", "OPTIDX", "PE", "NIFTYPE", "NIFTY PE", 50, 20, 1, "X", "C001", "", 0},
                  {FO, "S1", d, "T", "FUTIDX", "", "NIFTYITFUT", "NIFTYIT FUT", 1, 100, 1, "C001", "X", "", 0},
                  {FO, "S1", d, "T", "FUTIDX", "", "BANKFUT", "BANK FUT", 1, 100, 1, "C001", "X", "", 0},
                  {FO, "S1", d, "T", "FUTIDX", "", "BANKFUT", "BANK FUT", 1, 200, 1, "C001", "X", "", 0}});
        f.prompter.expectMessage(kBrokerageDone);
        RunContext run = f.run(FO, QStringLiteral("S1"), QDate(2008, 3, 3), QDate(2008, 3, 3));
        QCOMPARE(CalcBrokerage_FO(run, {}), StepOutcome::Done);
        QCOMPARE(f.rows(QStringLiteral("SELECT TradeId, SellerPrice, BuyerPrice FROM Trade ORDER BY TradeId")),
                 QStringList({// (5000 - 20) x 0.1 % = 4.98 on the seller side: 20 - 4.98.
                              "1|15.02|20",
                              // NIFTYIT belongs to the NIFTY product group: 2 %.
                              "2|100|102",
                              // FUT group with its band from 150: only the trade at 200 (3 %).
                              "3|100|101", "4|200|206"}));
    }
};

QTEST_GUILESS_MAIN(TestBrokerageFO)
#include "tst_brokeragefo.moc"
