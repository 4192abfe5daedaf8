// The cash-segment brokerage run on a small settlement worked by hand.

#include "BrokerageEQ.h"
#include "SettlementFixture.h"

using namespace quillon;
using namespace quillon::settlement;
using settlementfixture::Fixture;
using settlementfixture::RecordingRegisters;
using settlementfixture::Slab;

namespace {

const QString EQ = QStringLiteral("NSE-EQ");

// Two days, 03/03 and 04/03/2008; C001 trades with the clearing account CLR,
// whose code has no slab rows. Trade-to-trade series: "BE,".
void makeSettlement(Fixture& f) {
    f.setIni(EQ, QStringLiteral("T2TGrp"), QStringLiteral("BE,"));
    f.parties({{"C001", "Client One", "CLIENT", "E1"}, {"CLR", "Clearing", "OTHER", "NONE"}});
    f.insert(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, QuotMultiplier, "
                            "NseSymbol, NseShort) VALUES ('NSE-EQ', ?, ?, 1, 1, 1, ?, ?)"),
             {{"ABC", "Abc Ltd", "ABC", "EQ"},
              {"XYZ", "Xyz Ltd", "XYZ", "BE"},
              {"EEE", "Eee Ltd", "EEE", "E"},
              {"NOS", "No Series Ltd", "NOS", ""}});
    const double top = 999999;
    f.slabs({{"E1", EQ, "T", "", "No", "", 0, top, 1, 0, "Prcnt", 0, 0, 0.1, 2, "Actual"},
             {"E1", EQ, "T", "", "No", "", 0, top, 2, 0, "Prcnt", 0, 0, 0.05, 2, "Next"},
             {"E1", EQ, "T", "", "No", "", 0, top, 4, 0, "Prcnt", 0, 0, 0.5, 2, "Actual"}});
    const QString d1 = QStringLiteral("03/03/2008"), d2 = QStringLiteral("04/03/2008");
    f.trades({
        // 1, 2, 3: ABC bought 100 (lower trade number) and 50, sold 120 at a higher price.
        {EQ, "E1", d1, "T", "EQ", "", "ABC", "Abc Ltd", 100, 200, 1, "C001", "CLR", "1001", 0},
        {EQ, "E1", d1, "T", "EQ", "", "ABC", "Abc Ltd", 50, 200, 1, "C001", "CLR", "1002", 0},
        {EQ, "E1", d1, "T", "EQ", "", "ABC", "Abc Ltd", 120, 260, 1, "CLR", "C001", "1003", 0},
        // 4, 5: XYZ (trade-to-trade) bought and sold 100: the day nets out.
        {EQ, "E1", d1, "T", "EQ", "", "XYZ", "Xyz Ltd", 100, 25, 1, "C001", "CLR", "1004", 0},
        {EQ, "E1", d1, "T", "EQ", "", "XYZ", "Xyz Ltd", 100, 25.5, 1, "CLR", "C001", "1005", 0},
        // 6: EEE: "E," is found inside "BE,", so it is trade-to-trade too.
        {EQ, "E1", d1, "T", "EQ", "", "EEE", "Eee Ltd", 10, 100, 1, "C001", "CLR", "1006", 0},
        // 7, 8: NOS has no short series code: bought and sold 10, nothing delivered.
        {EQ, "E1", d1, "T", "EQ", "", "NOS", "No Series Ltd", 10, 100, 1, "C001", "CLR", "1007", 0},
        {EQ, "E1", d1, "T", "EQ", "", "NOS", "No Series Ltd", 10, 100, 1, "CLR", "C001", "1008", 0},
        // 9: the next day ABC sold 30: the settlement's delivery nets to nothing.
        {EQ, "E1", d2, "T", "EQ", "", "ABC", "Abc Ltd", 30, 210, 1, "CLR", "C001", "2001", 0},
    });
}

// TradeId|Qty|BuyerPrice|SellerPrice|BOpenPs|SOpenPs.
const QStringList kPriced = {
    // ABC: 150 bought, 120 sold: the buyer side is open and first (by quantity, though the
    // sales are worth more). The first purchase is split: 30 delivered, 70 in a new row.
    // Types 1 (0.1 % of 200 = 0.20) on every purchase, then type 4 (0.5 % = 1.00) on the
    // delivered one: the settlement's delivery position is 30 bought.
    "1|30|201|200|30|0",
    "2|50|200.2|200|0|0",
    // Type 2: 0.05 % of 260 = 0.13.
    "3|120|260|259.87|0|0",
    // XYZ, trade-to-trade: both delivered in full. Type 2 on the purchase (0.0125 goes up to
    // 0.02), then type 4: 0.125 -> 0.12 (half to even).
    "4|100|25.12|25|100|0",
    // The sale is the first side by value: 0.0255 -> 0.03; type 4: 0.1275 -> 0.13.
    "5|100|25.5|25.37|0|100",
    // EEE: delivered; type 1 0.10, then type 4 0.50.
    "6|10|100.5|100|10|0",
    // NOS: equal values, the buyer side first; no delivery.
    "7|10|100.1|100|0|0",
    "8|10|100|99.95|0|0",
    // Day 2: the only sale is delivered (30), but the settlement's delivery nets to 0
    // (30 sold against 30 bought): no type 4. Type 1: 0.21.
    "9|30|210|209.79|0|30",
    // The part of trade 1 not delivered: the first-side rate on its own.
    "10|70|200.2|200|0|0",
};

} // namespace

class TestBrokerageEQ : public QObject {
    Q_OBJECT

private slots:
    void marksDeliveryAndPricesTheSettlement() {
        Fixture f;
        makeSettlement(f);
        RecordingRegisters regs;
        QStringList seen;
        regs.onCall = [&](const QString& which, const QDate& day) {
            if (which == QLatin1String("charges"))
                seen << vb::dateText(day) + QLatin1Char(' ') +
                            f.rows(QStringLiteral("SELECT BOpenPs FROM Trade WHERE TradeId = 1")).join(u',');
        };
        f.prompter.expectMessage(kBrokerageDone, Icon::Information);
        RunContext run = f.run(EQ, QStringLiteral("E1"), QDate(2008, 3, 3), QDate(2008, 3, 4));
        QCOMPARE(CalcBrokerage_EQ(run, regs.registers()), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        QCOMPARE(f.tradeState(), kPriced);
        QCOMPARE(f.rows(QStringLiteral("SELECT TrdNo, Buyer, Seller, Price, DCount FROM Trade WHERE TradeId = 10")),
                 QStringList{"1001|C001|CLR|200|0"});
        QCOMPARE(regs.calls, QStringList({"charges 03/03/2008", "commission 03/03/2008", "margin 03/03/2008",
                                          "charges 04/03/2008", "commission 04/03/2008", "margin 04/03/2008"}));
        QCOMPARE(seen, QStringList({"03/03/2008 30", "04/03/2008 30"}));
    }

    void aSecondRunOverAnUnchangedDayWritesNothing() {
        Fixture f;
        makeSettlement(f);
        f.prompter.expectMessage(kBrokerageDone).expectMessage(kBrokerageDone);
        RunContext run = f.run(EQ, QStringLiteral("E1"), QDate(2008, 3, 3), QDate(2008, 3, 3));
        QCOMPARE(CalcBrokerage_EQ(run, {}), StepOutcome::Done);
        const QStringList once = f.tradeState();
        f.db().exec(QStringLiteral("CREATE TRIGGER fail BEFORE UPDATE ON Trade BEGIN "
                                   "SELECT RAISE(ABORT, 'a trade was written again'); END"));
        const StepOutcome again = CalcBrokerage_EQ(run, {});
        QVERIFY2(again == StepOutcome::Done,
                 qPrintable(f.prompter.shown().isEmpty() ? QString() : f.prompter.shown().last().text));
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        QCOMPARE(f.tradeState(), once);
    }

    void aSecondRunCountsTheLaterDaysDeliveryAsItStands() {
        // The second day's sale, marked by the first run, nets the first day's delivery
        // to nothing: the second run gives the first purchase no delivery price.
        Fixture f;
        makeSettlement(f);
        f.prompter.expectMessage(kBrokerageDone).expectMessage(kBrokerageDone);
        RunContext run = f.run(EQ, QStringLiteral("E1"), QDate(2008, 3, 3), QDate(2008, 3, 4));
        QCOMPARE(CalcBrokerage_EQ(run, {}), StepOutcome::Done);
        QCOMPARE(CalcBrokerage_EQ(run, {}), StepOutcome::Done);
        QStringList again = kPriced;
        again[0] = QStringLiteral("1|30|200.2|200|30|0");
        QCOMPARE(f.tradeState(), again);
    }

    void withoutTradeToTradeSeriesOnlyTheNetIsDelivered() {
        Fixture f;
        makeSettlement(f);
        f.setIni(EQ, QStringLiteral("T2TGrp"), QString());
        f.prompter.expectMessage(kBrokerageDone);
        RunContext run = f.run(EQ, QStringLiteral("E1"), QDate(2008, 3, 3), QDate(2008, 3, 3));
        QCOMPARE(CalcBrokerage_EQ(run, {}), StepOutcome::Done);
        // XYZ nets out: no marks; the sale (worth more) takes type 1, the purchase type 2.
        // EEE is bought only: delivered, and priced for delivery.
        const QStringList state = f.tradeState();
        QCOMPARE(state.at(3), QStringLiteral("4|100|25.02|25|0|0"));
        QCOMPARE(state.at(4), QStringLiteral("5|100|25.5|25.47|0|0"));
        QCOMPARE(state.at(5), QStringLiteral("6|10|100.5|100|10|0"));
    }

    void nselProductsMarkedYAreDeliveredInFull() {
        Fixture f;
        const QString NSEL = QStringLiteral("NSEL-EQ");
        f.parties({{"C001", "Client One", "CLIENT", "E1"}, {"CLR", "Clearing", "OTHER", "NONE"}});
        f.insert(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, "
                                "QuotMultiplier, NseSymbol, NseShort) VALUES ('NSEL-EQ', ?, ?, 1, 1, 1, ?, ?)"),
                 {{"GOLD", "Gold", "GOLD", "Y"}, {"SILV", "Silver", "SILV", "N"}});
        f.slabs({{"E1", NSEL, "T", "", "No", "", 0, 999999, 4, 0, "Prcnt", 0, 0, 1, 2, "Actual"}});
        const QString d = QStringLiteral("03/03/2008");
        f.trades({{NSEL, "N1", d, "T", "EQ", "", "GOLD", "Gold", 5, 100, 1, "C001", "CLR", "1", 0},
                  {NSEL, "N1", d, "T", "EQ", "", "GOLD", "Gold", 5, 100, 1, "CLR", "C001", "2", 0},
                  {NSEL, "N1", d, "T", "EQ", "", "SILV", "Silver", 5, 100, 1, "C001", "CLR", "3", 0},
                  {NSEL, "N1", d, "T", "EQ", "", "SILV", "Silver", 5, 100, 1, "CLR", "C001", "4", 0}});
        f.prompter.expectMessage(kBrokerageDone);
        RunContext run = f.run(NSEL, QStringLiteral("N1"), QDate(2008, 3, 3), QDate(2008, 3, 3));
        QCOMPARE(CalcBrokerage_EQ(run, {}), StepOutcome::Done);
        QCOMPARE(f.tradeState(), QStringList({"1|5|101|100|5|0", "2|5|100|99|0|5", "3|5|100|100|0|0",
                                              "4|5|100|100|0|0"}));
    }

    void aFailureMidRunLeavesEveryTableAsItWas() {
        Fixture f;
        makeSettlement(f);
        // The second day's price update fails.
        f.db().exec(QStringLiteral("CREATE TRIGGER fail BEFORE UPDATE OF SellerPrice ON Trade WHEN NEW.TradeId = 9 "
                                   "BEGIN SELECT RAISE(ABORT, 'forced failure'); END"));
        RecordingRegisters regs;
        regs.onCall = [&](const QString& which, const QDate& day) {
            f.db().exec(QStringLiteral("INSERT INTO ChrgReg (ExCode, SettCode, ChrgDate, PtyCode) VALUES (?, ?, ?, ?)"),
                        {EQ, QStringLiteral("E1"), vb::dateText(day), which});
        };
        const QStringList before = f.everything();
        RunContext run = f.run(EQ, QStringLiteral("E1"), QDate(2008, 3, 3), QDate(2008, 3, 4));
        QCOMPARE(CalcBrokerage_EQ(run, regs.registers()), StepOutcome::Failed);
        QCOMPARE(f.everything(), before);
        QCOMPARE(regs.calls.size(), 3);  // the first day's registers ran, and were undone
        QCOMPARE(f.prompter.shown().size(), 1);
        QVERIFY2(f.prompter.shown().first().text.contains(QStringLiteral("forced failure")),
                 qPrintable(f.prompter.shown().first().text));
        QVERIFY(f.prompter.shown().first().text.contains(QStringLiteral("date 04/03/2008")));
    }
};

QTEST_GUILESS_MAIN(TestBrokerageEQ)
#include "tst_brokerageeq.moc"
