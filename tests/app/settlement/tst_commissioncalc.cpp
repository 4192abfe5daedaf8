// The commission register of a day: every commission type worked out by
// hand (with and without remisier sharing), the slab brokerage re-priced on
// a copy (daily sides, square-up, cash delivery), the missing code reported
// once, and a failure that leaves the register as it was.

#include "CommissionCalc.h"
#include "RegisterCalc.h"
#include "RegistersFixture.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;
using namespace registersfixture;

namespace {

const char* kYearStart = "01/04/2008";
const char* kYearEnd = "31/03/2009";

// Slab rows: code, trade flag, type, percent (all prices 0 to 999999, two
// decimals halves to even).
void slabs(Fixture& f, const QList<QVariantList>& rows) {
    QList<QVariantList> full;
    for (const QVariantList& r : rows)
        full << QVariantList{r[0], f.run.exchange, r[1], "", "No", r[2], "", "", 0, 999999, "Prcnt", 0, 0, r[3], 2,
                             "Actual", kYearStart, kYearEnd, 0};
    insertRows(*f.ctx.vDb,
               "INSERT INTO Brokerage (BrkCode, ExCode, TrnType, ScpType, RPFlag, BrkType, ScpCode, ScpName, RateFrom, "
               "RateTo, SlabType, FixRate, MinRate, Prcnt, RndAmt, RndTo, StartDt, EndDt, DCount) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               full);
}

// Commission rows of code CM on NSE-FO: type, account, percent or slab code.
void commissionRows(Fixture& f, const QList<QVariantList>& rows) {
    QList<QVariantList> full;
    for (const QVariantList& r : rows)
        full << QVariantList{f.run.exchange, "CM", r[0], r[1], QString(r[1].toString() + " NAME"), r[2]};
    insertRows(*f.ctx.vDb,
               "INSERT INTO CmsnMast (ExCode, CmsnCode, CmsnType, AcCode, AcName, CmsnPrcnt, LdgrPosting) "
               "VALUES (?, ?, ?, ?, ?, ?, -1)",
               full);
}

// C1 bought 100 at 100 (client 100.5, the broker's side 99.8) and sold 50
// at 102 (client 101.25, the broker's side 102.1): own brokerage 87.50,
// counter 25.00. A brought-forward row of C1 never earns commission.
void day2(Fixture& f) {
    f.parties({{"C1", "CLIENT", QVariant(), "CM"},
               {"C2", "CLIENT", QVariant(), "NOPE"},
               {"C3", "CLIENT", QVariant(), "CM"},
               {"BRK", "BROKER", QVariant(), QVariant()}});
    f.series({{"F1", "FUTSTK", "", 0, 1, 1, "F"}});
    f.trades({
        {2, "T", "F1", 100, 100, 1, "C1", 100.5, "BRK", 99.8, "1", 0, 0},
        {2, "T", "F1", 50, 102, 1, "BRK", 102.1, "C1", 101.25, "2", 0, 0},
        {2, "B", "F1", 10, 90, 1, "C1", 95, "BRK", 90, "3", 0, 0},
        {2, "T", "F1", 10, 100, 1, "C2", 101, "BRK", 100, "4", 0, 0},
        {3, "T", "F1", 10, 100, 1, "C2", 101, "BRK", 100, "5", 0, 0},
        {2, "T", "F1", 10, 100, 1, "C3", 100, "BRK", 99, "6", 0, 0},
    });
    // Re-priced under SB: the purchase (first side by value) at 0.10, the
    // sale at 0.051 -> 0.05: 10.00 + 2.50 = 12.50.
    slabs(f, {{"SB", "T", 1, 0.1}, {"SB", "T", 2, 0.05}});
    commissionRows(f, {{"Net", "A1", "40"},
                       {"Gross", "A2", "40"},
                       {"NetR", "A3", "10"},
                       {"Slab", "A4", "SB"},
                       {"SlabR", "A5", "SB"},
                       {"GrossR", "A6", "3"},
                       {"Other", "A7", "50"},
                       {"Gross", "A8", "0.004"}});
}

const QString kNotFound = QStringLiteral("'NOPE' slab not found for exchange 'NSE-FO' in Commission Slab.");

} // namespace

class TestCommissionCalc : public QObject {
    Q_OBJECT
private slots:
    void everyTypeWithRemisierSharing();
    void remisierTypesNeedTheSetting();
    void slabSquareUpNetsAgainstThePriorPosition();
    void slabOnACashExchangePricesDelivery();
    void slabWithoutAValidGroupIsZero();
    void dayIsReplaced();
    void percentThatIsNoNumberStopsTheRun();
    void failureLeavesTheRegisterAsItWas();
    void runCarriesWhatFreshReadsGive();
};

void TestCommissionCalc::everyTypeWithRemisierSharing() {
    Fixture f;
    day2(f);
    f.run.remisierSharing = true;
    f.prompter.expectMessage(kNotFound, Icon::Critical);
    f.runDays(CalcCommission, {day(2), day(3)});
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.lines("SELECT ExCode, SettCode, Dt, PtyCode, PtyName, RefCode, BrkgAmt, Amount, CmsnCode, PostFlag "
                     "FROM CmsnReg ORDER BY rowid"),
             (QStringList{
                 "NSE-FO|S1|02/04/2008|A1|A1 NAME|C1|62.5|25|CM|0",    // Net: |87.50 - 25.00| x 40 %
                 "NSE-FO|S1|02/04/2008|A2|A2 NAME|C1|87.5|35|CM|0",    // Gross: 87.50 x 40 %
                 "NSE-FO|S1|02/04/2008|A3|A3 NAME|C1|62.5|6.25|CM|0",  // NetR
                 "NSE-FO|S1|02/04/2008|A4|A4 NAME|C1|87.5|75|CM|0",    // Slab: 87.50 - 12.50
                 "NSE-FO|S1|02/04/2008|A5|A5 NAME|C1|87.5|12.5|CM|0",  // SlabR: 12.50
                 "NSE-FO|S1|02/04/2008|A6|A6 NAME|C1|87.5|2.63|CM|0",  // GrossR: 2.625, half away from zero
             }));
    QCOMPARE(SlabBrokerage_Party(f.run, day(2), "C1", "SB"), 12.5);
}

void TestCommissionCalc::remisierTypesNeedTheSetting() {
    Fixture f;
    day2(f);
    f.prompter.expectMessage(kNotFound, Icon::Critical);
    f.runDays(CalcCommission, {day(2)});
    QCOMPARE(f.lines("SELECT PtyCode, BrkgAmt, Amount FROM CmsnReg ORDER BY rowid"),
             (QStringList{"A1|62.5|25", "A2|87.5|35", "A4|87.5|75"}));
}

void TestCommissionCalc::slabSquareUpNetsAgainstThePriorPosition() {
    Fixture f;
    f.parties({{"C1", "CLIENT", QVariant(), "CM"}, {"BRK", "BROKER", QVariant(), QVariant()}});
    f.series({{"G1", "FUTSTK", "", 0, 1, 1, "G"}});
    slabs(f, {{"SQ", "T", 1, 0.1}, {"SQ", "T", 2, 0.1}, {"SQ", "T", 3, 0.02}});
    f.trades({
        {1, "B", "G1", 100, 100, 1, "C1", 100, "BRK", 100, "1", 0, 0},  // long 100 brought forward
        {1, "T", "G1", 60, 100, 1, "BRK", 100, "C1", 100, "2", 0, 0},
        {2, "T", "G1", 60, 100, 1, "BRK", 100, "C1", 100, "3", 0, 0},
        {2, "T", "G1", 60, 100, 1, "BRK", 100, "C1", 100, "4", 0, 0},
        {2, "T", "G1", 30, 100, 1, "BRK", 100, "C1", 100, "5", 0, 0},
    });
    // First day: only the brought-forward row is the prior position (long
    // 100), so the sale of 60 is squared up whole at 0.02: 1.20.
    QCOMPARE(SlabBrokerage_Party(f.run, day(1), "C1", "SQ"), 1.2);
    // Second day: long 40 before the day; the first sale of 60 is split into
    // 40 at 0.02 and 20 at 0.10, the others stay at 0.10:
    // 0.80 + 2.00 + 6.00 + 3.00 = 11.80.
    QCOMPARE(SlabBrokerage_Party(f.run, day(2), "C1", "SQ"), 11.8);
    // The trades themselves are not touched.
    QCOMPARE(f.lines("SELECT Qty, BuyerPrice, SellerPrice FROM Trade ORDER BY TradeId").join(' '),
             QString("100|100|100 60|100|100 60|100|100 60|100|100 30|100|100"));
}

void TestCommissionCalc::slabOnACashExchangePricesDelivery() {
    Fixture f(QStringLiteral("NSE-EQ"));
    WriteINI("NSE-EQ", "T2TGrp", "BE,", f.run.configPath);
    f.parties({{"C1", "CLIENT", QVariant(), "CM"}, {"BRK", "BROKER", QVariant(), QVariant()}});
    f.cashProducts({{"OBR", "BE", 1}, {"ACC", "EQ", 1}});
    slabs(f, {{"CS", "T", 1, 0.1}, {"CS", "T", 2, 0.1}, {"CS", "T", 4, 0.5}});
    f.trades({
        // Trade-to-trade: both sides delivery, both at 0.50: 100.00.
        {2, "T", "OBR", 100, 100, 1, "C1", 100, "BRK", 100, "1", 100, 0},
        {2, "T", "OBR", 100, 100, 1, "BRK", 100, "C1", 100, "2", 0, 100},
        // Normal product: bought 70 + 30 (30 delivery), sold 50: the
        // delivery purchase at 0.50 (15.00), the other purchase on the first
        // side at 0.10 (7.00), the sale on the second side at 0.10 (5.00).
        {2, "T", "ACC", 70, 100, 1, "C1", 100, "BRK", 100, "3", 0, 0},
        {2, "T", "ACC", 30, 100, 1, "C1", 100, "BRK", 100, "4", 30, 0},
        {2, "T", "ACC", 50, 100, 1, "BRK", 100, "C1", 100, "5", 0, 0},
    });
    QCOMPARE(SlabBrokerage_Party(f.run, day(2), "C1", "CS"), 127.0);
}

void TestCommissionCalc::slabWithoutAValidGroupIsZero() {
    Fixture f;
    day2(f);
    f.ctx.vDb->exec("UPDATE Brokerage SET StartDt = '03/04/2008'");
    QCOMPARE(SlabBrokerage_Party(f.run, day(2), "C1", "SB"), 0.0);
    f.run.remisierSharing = true;
    f.prompter.expectMessage(kNotFound, Icon::Critical);
    f.runDays(CalcCommission, {day(2)});
    // "Slab" gives the whole own brokerage; "SlabR" writes nothing.
    QCOMPARE(f.lines("SELECT PtyCode, Amount FROM CmsnReg WHERE PtyCode IN ('A4', 'A5')"), QStringList{"A4|87.5"});
}

void TestCommissionCalc::dayIsReplaced() {
    Fixture f;
    day2(f);
    insertRows(*f.ctx.vDb,
               "INSERT INTO CmsnReg (ExCode, SettCode, Dt, PtyCode, RefCode, BrkgAmt, Amount, PostFlag) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {{"NSE-FO", "S1", "02/04/2008", "OLD", "C1", 1, 1, -1},    // posted or not, it goes
                {"NSE-FO", "S1", "04/04/2008", "OLD", "C1", 1, 1, -1}});
    f.prompter.expectMessage(kNotFound, Icon::Critical);
    f.runDays(CalcCommission, {day(2), day(5)});
    QCOMPARE(f.lines("SELECT Dt, PtyCode, PostFlag FROM CmsnReg ORDER BY rowid"),
             (QStringList{"04/04/2008|OLD|-1", "02/04/2008|A1|0", "02/04/2008|A2|0", "02/04/2008|A4|0"}));
}

void TestCommissionCalc::percentThatIsNoNumberStopsTheRun() {
    Fixture f;
    day2(f);
    f.ctx.vDb->exec("UPDATE CmsnMast SET CmsnPrcnt = '4O' WHERE AcCode = 'A2'");
    try {
        f.runDays(CalcCommission, {day(2)});
        QFAIL("no error");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromStdString(e.what()),
                 QString("Commission of C1 on 02/04/2008: the percent \"4O\" of account A2 in commission code 'CM' "
                         "is not a number."));
    }
    QCOMPARE(f.rows("SELECT * FROM CmsnReg").size(), 0);
}

void TestCommissionCalc::failureLeavesTheRegisterAsItWas() {
    Fixture f;
    day2(f);
    f.prompter.expectMessage(kNotFound, Icon::Critical);
    f.runDays(CalcCommission, {day(2)});
    const QStringList before = f.lines("SELECT rowid, * FROM CmsnReg ORDER BY rowid");
    QCOMPARE(before.size(), 3);
    f.failWrites("CmsnReg", "INSERT", "NEW.PtyCode = 'A4'");
    try {
        f.runDays(CalcCommission, {day(2)});
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY2(e.text().startsWith("Commission Process Error : forced failure"), qPrintable(e.text()));
        QVERIFY2(e.text().contains("date 02/04/2008, client C1, commission code 'CM'"), qPrintable(e.text()));
    }
    QCOMPARE(f.lines("SELECT rowid, * FROM CmsnReg ORDER BY rowid"), before);
}

// A brokerage run reads the settlement's earlier trades once and carries the
// square-up positions from day to day, and leaves a day's rows in place when
// they are what it would write. Over brought-forward rows, splits on three
// days, a day without trades and a client code in another case, its rows
// are those of each day worked out on its own, and a changed trade or a
// posted row is written anew.
void TestCommissionCalc::runCarriesWhatFreshReadsGive() {
    Fixture f;
    f.run.remisierSharing = true;
    f.parties({{"C1", "CLIENT", QVariant(), "CM"}, {"C2", "CLIENT", QVariant(), "CM"},
               {"BRK", "BROKER", QVariant(), QVariant()}});
    f.series({{"G1", "FUTSTK", "", 0, 1, 1, "G"}});
    slabs(f, {{"SQ", "T", 1, 0.1}, {"SQ", "T", 2, 0.1}, {"SQ", "T", 3, 0.02}});
    commissionRows(f, {{"Gross", "A2", "10"}, {"Slab", "A4", "SQ"}, {"SlabR", "A5", "SQ"}});
    f.trades({
        {1, "B", "G1", 100, 100, 1, "C1", 100, "BRK", 100, "1", 0, 0},        // C1 long 100 brought forward
        {1, "T", "G1", 60, 100, 1, "BRK", 99.5, "C1", 99.5, "2", 0, 0},
        {1, "T", "G1", 40, 100, 1, "C2", 100.5, "BRK", 100.5, "3", 0, 0},
        {2, "T", "G1", 60, 100, 1, "BRK", 99.5, "C1", 99.5, "4", 0, 0},
        {2, "T", "G1", 60, 100, 1, "BRK", 99.5, "c1", 99.5, "5", 0, 0},
        {2, "T", "G1", 30, 100, 1, "BRK", 99.5, "C1", 99.5, "6", 0, 0},
        {2, "T", "G1", 50, 100, 1, "BRK", 99.5, "C2", 99.5, "7", 0, 0},
        {3, "T", "G1", 130, 100, 1, "C1", 100.5, "BRK", 100.5, "8", 0, 0},
        {5, "T", "G1", 20, 100, 1, "c2", 100.5, "BRK", 100.5, "9", 0, 0},
    });
    const QList<QDate> days{day(1), day(2), day(3), day(4), day(5)};
    const QString sql = QStringLiteral("SELECT Dt, PtyCode, RefCode, BrkgAmt, Amount, CmsnCode, PostFlag FROM CmsnReg "
                                       "ORDER BY Dt, rowid");
    const auto fresh = [&] {
        f.ctx.vDb->exec("DELETE FROM CmsnReg");
        f.run.registerCache.reset();
        f.runDays(CalcCommission, days);
        return f.lines(sql);
    };
    const auto inRun = [&] {
        registers::beginRun(f.run);
        f.runDays(CalcCommission, days);
        return f.lines(sql);
    };

    const QStringList alone = fresh();
    // The square-ups: C1 long 100 brought forward (its sale of day 1 at
    // 0.02), long 40 before day 2 (the first sale split 40 and 20), short
    // 110 before day 3 (130 bought: 110 at 0.02, 20 at 0.10); C2 buys 40 on
    // day 1 at 0.10, then sells 50 (40 and 10), then short 10 buys 20 under
    // its code in lower case (10 and 10).
    QCOMPARE(f.lines("SELECT Dt, RefCode, Amount FROM CmsnReg WHERE PtyCode = 'A5' ORDER BY Dt, RefCode"),
             (QStringList{"01/04/2008|C1|1.2", "01/04/2008|C2|4", "02/04/2008|C1|11.8", "02/04/2008|C2|1.8", "03/04/2008|C1|4.2",
                          "05/04/2008|C2|1.2"}));
    for (const QVariantList& r : f.rows("SELECT Dt, RefCode, Amount FROM CmsnReg WHERE PtyCode = 'A5'"))
        QCOMPARE(SlabBrokerage_Party(f.run, vb::parseDate(r[0].toString()).value(), r[1].toString(), "SQ"),
                 r[2].toDouble());

    QCOMPARE(inRun(), alone);

    // Again with nothing changed: the rows stay as they are, but a posted
    // row is written anew, unposted.
    f.ctx.vDb->exec("UPDATE CmsnReg SET PostFlag = -1 WHERE Dt = '03/04/2008' AND PtyCode = 'A4'");
    const QString others = QStringLiteral("SELECT rowid, * FROM CmsnReg WHERE Dt <> '03/04/2008' ORDER BY rowid");
    const QStringList kept = f.lines(others);
    QCOMPARE(inRun(), alone);
    QCOMPARE(f.lines(others), kept);

    // A smaller sale on day 2 changes that day and the positions after it.
    f.ctx.vDb->exec("UPDATE Trade SET Qty = 20 WHERE TrdNo = '6'");
    const QStringList changed = inRun();
    QVERIFY(changed != alone);
    QCOMPARE(fresh(), changed);
}

QTEST_GUILESS_MAIN(TestCommissionCalc)
#include "tst_commissioncalc.moc"
