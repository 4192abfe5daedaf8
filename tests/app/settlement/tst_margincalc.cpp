// The margin register of a day by each margin method, worked out by hand:
// "NetOS" at client prices with the next day's credit, options by side and
// the firm's accounts, the settlement's last day, "M2MValue" at closing
// prices (and a day without a closing price), "Exch", positions kept apart by client
// code, a cash exchange, and a failure that leaves the register as it was.

#include "IniFile.h"
#include "MarginCalc.h"
#include "RegisterCalc.h"
#include "RegistersFixture.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;
using namespace registersfixture;

namespace {

const char* kRows = "SELECT TrdDate, PtyCode, ScpCode, ScpMrgn, DrAmt, CrAmt FROM MrgnReg ORDER BY TrdDate, PtyCode, ScpCode";

void rate(Fixture& f, const char* series, const char* date, double percent) {
    insertRows(*f.ctx.vDb,
               "INSERT INTO ScpMrgn (ExCode, SettCode, TrdDate, ScpCode, ScpName, ScpMrgn) VALUES (?, 'S1', ?, ?, ?, ?)",
               {{f.run.exchange, date, series, QString(series) + " NAME", percent}});
}

// C1 bought 100 of M1 at 10 (client 10.05) and sold 60 at 12 (client 11.95)
// on 02/04, against the firm's account BRK (its prices 10 and 12).
void positions(Fixture& f) {
    f.parties({{"C1", "CLIENT", QVariant(), QVariant()},
               {"C2", "CLIENT", QVariant(), QVariant()},
               {"BRK", "BROKER", QVariant(), QVariant()},
               {"BRK2", "BROKER", QVariant(), QVariant()}});
    f.series({{"M1", "FUTSTK", "", 0, 1, 1, "M"}, {"OC", "OPTIDX", "CE", 100, 50, 1, "N"}});
    f.trades({
        {2, "T", "M1", 100, 10, 1, "C1", 10.05, "BRK", 10, "1", 0, 0, "U1"},
        {2, "T", "M1", 60, 12, 1, "BRK", 12, "C1", 11.95, "2", 0, 0, "U2"},
        {2, "C", "M1", 40, 12, 1, "BRK", 12, "C1", 12, "3", 0, 0, ""},  // never counts
    });
    rate(f, "M1", "02/04/2008", 10);
}

} // namespace

class TestMarginCalc : public QObject {
    Q_OBJECT
private slots:
    void netOutstandingWithNextDayCredit();
    void optionsBySideAndTheLastDay();
    void markToMarketAtClosingPrices();
    void missingClosingPriceStopsOnlyThatDay();
    void exchangeMethodLeavesTheRegister();
    void positionsKeptApartByClientCode();
    void cashExchangeHasNoMargin();
    void failureLeavesTheRegisterAsItWas();
    void unchangedDaysRewriteNoRow();
    void aLaterPositionOfTheSeriesGivesTheNewRowItsFigures();
    void newRowsTakeRowidsInTheOrderTheyAreMet();
    void closingRateIsTheFirstStoredOfTheSeriesAndDate_data();
    void closingRateIsTheFirstStoredOfTheSeriesAndDate();
    void firmAccountsAndOptionsKnownInAnySpelling_data();
    void firmAccountsAndOptionsKnownInAnySpelling();
    void aPartySpeltInAnotherCaseIsOnePosition();
    void aStoredRowInAnotherCaseIsThePositionsRow_data();
    void aStoredRowInAnotherCaseIsThePositionsRow();
};

void TestMarginCalc::netOutstandingWithNextDayCredit() {
    Fixture f;
    positions(f);
    // A credit-only row of 02/04 from the day before stays.
    insertRows(*f.ctx.vDb,
               "INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, ScpCode, ScpName, ScpMrgn, DrAmt, CrAmt) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {{"NSE-FO", "S1", "02/04/2008", "C9", "M1", "M1 NAME", 10, 7, 3},
                {"NSE-FO", "S1", "02/04/2008", "C8", "M1", "M1 NAME", 10, 7, QVariant()}});
    f.runDays(CalcMargin, {day(2), day(3)});
    // C1: NetQty 60 - 100 = -40, NetAmt 60 x 11.95 - 100 x 10.05 = -288,
    // 10 % -> 28.80. BRK: 100 x 10 - 60 x 12 = 280 -> 28.00. On 03/04 M1
    // has no rate and MrgnPrcnt is empty: no debit, the credits stay.
    QCOMPARE(f.lines(kRows), (QStringList{
                                 "02/04/2008|BRK|M1|10|28|0",
                                 "02/04/2008|C1|M1|10|28.8|0",
                                 "02/04/2008|C9|M1|10|0|3",
                                 "03/04/2008|BRK|M1|0|0|28",
                                 "03/04/2008|C1|M1|0|0|28.8",
                             }));
    QCOMPARE(ReadINI("NSE-FO", "MrgnMethod", f.run.configPath), QString("NetOS"));
    QCOMPARE(ReadINI("NSE-FO", "MrgnUcc", f.run.configPath), QString("No"));

    // With a fallback percent of 5 the next day carries the position on.
    WriteINI("NSE-FO", "MrgnPrcnt", "5", f.run.configPath);
    f.runDays(CalcMargin, {day(2), day(3)});  // a new run reads Config.ini again
    QCOMPARE(f.lines(kRows), (QStringList{
                                 "02/04/2008|BRK|M1|10|28|0",
                                 "02/04/2008|C1|M1|10|28.8|0",
                                 "02/04/2008|C9|M1|10|0|3",
                                 "03/04/2008|BRK|M1|5|14|28",
                                 "03/04/2008|C1|M1|5|14.4|28.8",
                                 "04/04/2008|BRK|M1|5|0|14",
                                 "04/04/2008|C1|M1|5|0|14.4",
                             }));
}

void TestMarginCalc::optionsBySideAndTheLastDay() {
    Fixture f;
    positions(f);
    f.trades({
        {5, "T", "OC", 100, 5, 1, "C1", 5, "BRK", 5, "4", 0, 0},   // C1 long: none; BRK short: none
        {5, "T", "OC", 50, 6, 1, "BRK2", 6, "C2", 6, "5", 0, 0},  // C2 short, BRK2 long: both
        {5, "T", "M1", 10, 20, 1, "C2", 20, "BRK2", 20, "6", 0, 0},  // a future: long or short
    });
    rate(f, "OC", "05/04/2008", 10);
    rate(f, "M1", "05/04/2008", 10);
    f.runDays(CalcMargin, {day(5)});
    // The last day counts every trade of the settlement and gives no credit.
    // OC at 10 %: 50 x (6 + 100) = 5300 -> 530.00. M1: C1 -40 (as on 02/04)
    // -> 28.80, BRK 28.00, C2 long 10 at 20 -> 20.00, BRK2 short -> 20.00.
    QCOMPARE(f.lines(kRows), (QStringList{
                                 "05/04/2008|BRK|M1|10|28|0",
                                 "05/04/2008|BRK2|M1|10|20|0",
                                 "05/04/2008|BRK2|OC|10|530|0",
                                 "05/04/2008|C1|M1|10|28.8|0",
                                 "05/04/2008|C2|M1|10|20|0",
                                 "05/04/2008|C2|OC|10|530|0",
                             }));
}

void TestMarginCalc::markToMarketAtClosingPrices() {
    Fixture f;
    positions(f);
    WriteINI("NSE-FO", "MrgnMethod", "M2MValue", f.run.configPath);
    insertRows(*f.ctx.vDb,
               "INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) VALUES ('NSE-FO', 'M1', 'M1', ?, ?)",
               {{12.5, "02/04/2008"}, {99, "03/04/2008"}});
    f.runDays(CalcMargin, {day(2)});
    // Both trades at the closing price of 02/04: C1 60 x 12.5 - 100 x 12.5
    // = -500 -> 50.00; BRK +500 -> 50.00.
    QCOMPARE(f.lines(kRows), (QStringList{"02/04/2008|BRK|M1|10|50|0", "02/04/2008|C1|M1|10|50|0",
                                          "03/04/2008|BRK|M1|10|0|50", "03/04/2008|C1|M1|10|0|50"}));
}

// No closing price on 02/04: that day keeps no debit (its credit from the
// day before stays) and gives no credit to 03/04; the series and day are
// noted once, however often the day is run. 03/04, where the position is
// closed and another opened at a known price, gets its margin.
void TestMarginCalc::missingClosingPriceStopsOnlyThatDay() {
    Fixture f;
    positions(f);
    WriteINI("NSE-FO", "MrgnMethod", "M2MValue", f.run.configPath);
    f.trades({
        {3, "T", "M1", 40, 12, 1, "BRK", 12, "C1", 12, "7", 0, 0, ""},   // C1 and BRK square up
        {3, "T", "M1", 10, 20, 1, "C2", 20, "BRK2", 20, "8", 0, 0, ""},  // C2 long, BRK2 short
    });
    rate(f, "M1", "03/04/2008", 10);
    insertRows(*f.ctx.vDb,
               "INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) VALUES ('NSE-FO', 'M1', 'M1', ?, ?)",
               {{20, "03/04/2008"}});
    // What an earlier run left: a debit of 02/04 with its credit on 03/04,
    // and a credit that 02/04 received from 01/04.
    insertRows(*f.ctx.vDb,
               "INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, ScpCode, ScpName, ScpMrgn, DrAmt, CrAmt) "
               "VALUES ('NSE-FO', 'S1', ?, ?, 'M1', 'M1 NAME', 10, ?, ?)",
               {{"02/04/2008", "C1", 50, 0}, {"03/04/2008", "C1", 0, 50}, {"02/04/2008", "C9", 0, 3}});
    f.runDays(CalcMargin, {day(2), day(2), day(3)});
    QCOMPARE(f.run.marginIncomplete,
             QStringList{"Closing rate not found for series : 'M1 NAME', date : '02/04/2008'"});
    QCOMPARE(closingRateNotFound("M1 NAME", "02/04/2008"), f.run.marginIncomplete.first());
    // 03/04: C2 long 10 at 20 -> 200 x 10 % = 20.00, BRK2 the same.
    QCOMPARE(f.lines(kRows), (QStringList{
                                 "02/04/2008|C9|M1|10|0|3",
                                 "03/04/2008|BRK2|M1|10|20|0",
                                 "03/04/2008|C2|M1|10|20|0",
                                 "04/04/2008|BRK2|M1|10|0|20",
                                 "04/04/2008|C2|M1|10|0|20",
                             }));
}

void TestMarginCalc::exchangeMethodLeavesTheRegister() {
    Fixture f;
    positions(f);
    WriteINI("NSE-FO", "MrgnMethod", "Exch", f.run.configPath);
    insertRows(*f.ctx.vDb,
               "INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, IntialMrgn, ExposureMrgn, DrAmt) "
               "VALUES ('NSE-FO', 'S1', '02/04/2008', 'C1', 40, 10, 50)",
               {{}});
    const QStringList before = f.lines("SELECT * FROM MrgnReg");
    f.runDays(CalcMargin, {day(2)});
    QCOMPARE(f.lines("SELECT * FROM MrgnReg"), before);
}

void TestMarginCalc::positionsKeptApartByClientCode() {
    Fixture f;
    positions(f);
    f.ctx.vDb->exec("UPDATE Trade SET BuyerPrice = Price, SellerPrice = Price");
    WriteINI("NSE-FO", "MrgnUcc", "Yes", f.run.configPath);
    f.runDays(CalcMargin, {day(5)});
    // U1 long 100 at 10 -> 100.00 and U2 short 60 at 12 -> 72.00 do not
    // offset: 172.00 (netted they would give 28.00). BRK's trades carry
    // the same codes: short 100 at 10, long 60 at 12.
    QVERIFY(f.lines(kRows).isEmpty());  // no rate on 05/04 and no fallback
    rate(f, "M1", "05/04/2008", 10);
    f.runDays(CalcMargin, {day(5)});
    QCOMPARE(f.lines(kRows), (QStringList{"05/04/2008|BRK|M1|10|172|0", "05/04/2008|C1|M1|10|172|0"}));
}

void TestMarginCalc::cashExchangeHasNoMargin() {
    Fixture f(QStringLiteral("NSE-EQ"));
    f.parties({{"C1", "CLIENT", QVariant(), QVariant()}, {"BRK", "BROKER", QVariant(), QVariant()}});
    f.cashProducts({{"ACC", "EQ", 1}});
    f.trades({{2, "T", "ACC", 100, 10, 1, "C1", 10, "BRK", 10, "1", 100, 0}});
    WriteINI("NSE-EQ", "MrgnPrcnt", "10", f.run.configPath);
    insertRows(*f.ctx.vDb,
               "INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, ScpCode, DrAmt, CrAmt) VALUES (?, ?, ?, ?, ?, ?, ?)",
               {{"NSE-EQ", "S1", "02/04/2008", "C1", "ACC", 9, 0}, {"NSE-EQ", "S1", "02/04/2008", "C2", "ACC", 9, 4}});
    f.runDays(CalcMargin, {day(2)});
    QCOMPARE(f.lines("SELECT TrdDate, PtyCode, DrAmt, CrAmt FROM MrgnReg"), QStringList{"02/04/2008|C2|0|4"});
}

void TestMarginCalc::failureLeavesTheRegisterAsItWas() {
    Fixture f;
    positions(f);
    rate(f, "M1", "03/04/2008", 10);
    f.runDays(CalcMargin, {day(2)});
    const QStringList before = f.lines("SELECT rowid, * FROM MrgnReg ORDER BY rowid");
    QCOMPARE(before.size(), 4);
    f.failWrites("MrgnReg", "INSERT", "NEW.PtyCode = 'C1' AND NEW.TrdDate = '04/04/2008'");
    try {
        f.runDays(CalcMargin, {day(2), day(3)});
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY2(e.text().startsWith("Margin Process Error : forced failure"), qPrintable(e.text()));
        QVERIFY2(e.text().contains("date 03/04/2008, party C1, series M1"), qPrintable(e.text()));
    }
    QCOMPARE(f.lines("SELECT rowid, * FROM MrgnReg ORDER BY rowid"), before);
}

// A second run over days whose positions have not changed updates no row
// (a trigger refuses any update); only a figure that changes is written.
void TestMarginCalc::unchangedDaysRewriteNoRow() {
    Fixture f;
    positions(f);
    rate(f, "M1", "03/04/2008", 10);
    f.runDays(CalcMargin, {day(2), day(3)});
    const QStringList expected{
        "02/04/2008|BRK|M1|10|28|0",
        "02/04/2008|C1|M1|10|28.8|0",
        "03/04/2008|BRK|M1|10|28|28",
        "03/04/2008|C1|M1|10|28.8|28.8",
        "04/04/2008|BRK|M1|10|0|28",
        "04/04/2008|C1|M1|10|0|28.8",
    };
    QCOMPARE(f.lines(kRows), expected);
    f.failWrites("MrgnReg", "UPDATE");
    f.runDays(CalcMargin, {day(2), day(3)});
    QCOMPARE(f.lines(kRows), expected);

    // A changed rate is written to the rows that hold it.
    f.ctx.vDb->exec(QStringLiteral("DROP TRIGGER fail_MrgnReg"));
    f.ctx.vDb->exec(QStringLiteral("UPDATE ScpMrgn SET ScpMrgn = 5 WHERE TrdDate = '03/04/2008'"));
    f.runDays(CalcMargin, {day(2), day(3)});
    QCOMPARE(f.lines(kRows), (QStringList{
                                 "02/04/2008|BRK|M1|10|28|0",
                                 "02/04/2008|C1|M1|10|28.8|0",
                                 "03/04/2008|BRK|M1|5|14|28",
                                 "03/04/2008|C1|M1|5|14.4|28.8",
                                 "04/04/2008|BRK|M1|5|0|14",
                                 "04/04/2008|C1|M1|5|0|14.4",
                             }));
}

// A party's positions in one series under two trade types are apart in
// the order (another series between them): the later one's figures are
// what the party and series' row of each date holds, also for a row the
// same calculation adds.
void TestMarginCalc::aLaterPositionOfTheSeriesGivesTheNewRowItsFigures() {
    Fixture f;
    positions(f);
    f.series({{"M2", "FUTSTK", "", 0, 1, 1, "M"}});
    f.trades({
        {3, "T", "M1", 10, 100, 1, "C2", 100, "BRK2", 100, "7", 0, 0},
        {3, "T", "M2", 5, 20, 1, "C2", 20, "BRK2", 20, "8", 0, 0},
        {3, "T", "M1", 2, 50, 1, "BRK2", 50, "C2", 50, "9", 0, 0},
    });
    f.ctx.vDb->exec(QStringLiteral("UPDATE Trade SET TrdType = 'OPTSTK' WHERE TrdNo = '9'"));
    rate(f, "M1", "03/04/2008", 10);
    rate(f, "M2", "03/04/2008", 10);
    f.runDays(CalcMargin, {day(3)});
    // C2: M1 futures long 10 at 100 -> 100.00, M2 -> 10.00, M1 options
    // short 2 at 50 -> 10.00, which the M1 row keeps; BRK2 the same. C1 and
    // BRK hold 02/04's M1 position.
    QCOMPARE(f.lines(kRows), (QStringList{
                                 "03/04/2008|BRK|M1|10|28|0",
                                 "03/04/2008|BRK2|M1|10|10|0",
                                 "03/04/2008|BRK2|M2|10|10|0",
                                 "03/04/2008|C1|M1|10|28.8|0",
                                 "03/04/2008|C2|M1|10|10|0",
                                 "03/04/2008|C2|M2|10|10|0",
                                 "04/04/2008|BRK|M1|10|0|28",
                                 "04/04/2008|BRK2|M1|10|0|10",
                                 "04/04/2008|BRK2|M2|10|0|10",
                                 "04/04/2008|C1|M1|10|0|28.8",
                                 "04/04/2008|C2|M1|10|0|10",
                                 "04/04/2008|C2|M2|10|0|10",
                             }));
}

// Many rows added in one day (more than one statement's worth) take their
// rowids position by position, each date's debit before the next date's
// credit, as the positions are ordered.
void TestMarginCalc::newRowsTakeRowidsInTheOrderTheyAreMet() {
    Fixture f;
    QList<QVariantList> parties{{"BRK", "BROKER", QVariant(), QVariant()}};
    QList<QVariantList> trades;
    QStringList expected;
    for (int k = 0; k < 60; ++k) {
        const QString party = QStringLiteral("C%1").arg(k, 2, 10, QLatin1Char('0'));
        parties << QVariantList{party, "CLIENT", QVariant(), QVariant()};
        trades << QVariantList{2, "T", "M1", 1 + k, 10, 1, party, 10, "BRK", 10, QString::number(k), 0, 0};
    }
    f.parties(parties);
    f.series({{"M1", "FUTSTK", "", 0, 1, 1, "M"}});
    f.trades(trades);
    rate(f, "M1", "02/04/2008", 10);
    f.runDays(CalcMargin, {day(2)});
    // BRK sold 1 + 2 + ... + 60 = 1830 at 10: 10 % -> 1830.
    expected << "02/04/2008|BRK|1830|0" << "03/04/2008|BRK|0|1830";
    for (int k = 0; k < 60; ++k) {
        const QString party = QStringLiteral("C%1").arg(k, 2, 10, QLatin1Char('0'));
        const QString amount = QString::number(1 + k);
        expected << QStringLiteral("02/04/2008|%1|%2|0").arg(party, amount)
                 << QStringLiteral("03/04/2008|%1|0|%2").arg(party, amount);
    }
    QCOMPARE(f.lines("SELECT TrdDate, PtyCode, DrAmt, CrAmt FROM MrgnReg ORDER BY rowid"), expected);
}

void TestMarginCalc::closingRateIsTheFirstStoredOfTheSeriesAndDate_data() {
    QTest::addColumn<bool>("inRun");
    QTest::newRow("day by day") << false;
    QTest::newRow("carried through a run") << true;
}

// Under "M2MValue" each leg takes its series' first stored closing rate of
// the trade's own date, matched without regard to case and only of the
// exchange; a day carried on keeps the earlier day's legs at their rate.
void TestMarginCalc::closingRateIsTheFirstStoredOfTheSeriesAndDate() {
    QFETCH(bool, inRun);
    Fixture f;
    positions(f);
    WriteINI("NSE-FO", "MrgnMethod", "M2MValue", f.run.configPath);
    f.trades({{3, "T", "m1", 10, 20, 1, "C2", 20, "BRK2", 20, "7", 0, 0, ""}});
    rate(f, "M1", "03/04/2008", 10);
    insertRows(*f.ctx.vDb,
               "INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) VALUES (?, ?, 'M1', ?, ?)",
               {{"NSE-EQ", "M1", 1, "02/04/2008"},
                {"NSE-FO", "m1", 12.5, "02/04/2008"},
                {"NSE-FO", "M1", 99, "02/04/2008"},
                {"NSE-FO", "M1", 30, "03/04/2008"},
                {"NSE-FO", "m1", 5, "03/04/2008"}});
    if (inRun) registers::beginRun(f.run);
    f.runDays(CalcMargin, {day(2), day(3)});
    // 02/04 at 12.5: C1 and BRK 500 x 10 % = 50.00 both days; 03/04 C2
    // long 10 at 30 -> 30.00, BRK2 the same.
    QCOMPARE(f.lines(kRows), (QStringList{
                                 "02/04/2008|BRK|M1|10|50|0",
                                 "02/04/2008|C1|M1|10|50|0",
                                 "03/04/2008|BRK|M1|10|50|50",
                                 "03/04/2008|BRK2|m1|10|30|0",
                                 "03/04/2008|C1|M1|10|50|50",
                                 "03/04/2008|C2|m1|10|30|0",
                                 "04/04/2008|BRK|M1|10|0|50",
                                 "04/04/2008|BRK2|m1|10|0|30",
                                 "04/04/2008|C1|M1|10|0|50",
                                 "04/04/2008|C2|m1|10|0|30",
                             }));
}

void TestMarginCalc::firmAccountsAndOptionsKnownInAnySpelling_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("type");
    QTest::newRow("upper case") << "BROKER" << "OPTIDX";
    QTest::newRow("mixed case") << "Broker" << "optIdx";
    QTest::newRow("a letter outside ASCII") << QString::fromUtf8("bro\u212Aer") << "Optidx";  // the Kelvin sign folds to k
}

// The firm's accounts (group "BROKER") and options (a type beginning "OPT")
// are known without regard to case: of an option, a client's long and a
// firm account's short position need no margin, the other two do.
void TestMarginCalc::firmAccountsAndOptionsKnownInAnySpelling() {
    QFETCH(QString, group);
    QFETCH(QString, type);
    Fixture f;
    f.parties({{"C1", "CLIENT", QVariant(), QVariant()},
               {"C2", "CLIENT", QVariant(), QVariant()},
               {"BRK", group, QVariant(), QVariant()},
               {"BRK2", group, QVariant(), QVariant()}});
    f.series({{"OC", "OPTIDX", "CE", 100, 50, 1, "N"}});
    f.trades({
        {5, "T", "OC", 100, 5, 1, "C1", 5, "BRK", 5, "4", 0, 0},   // C1 long, BRK short: none
        {5, "T", "OC", 50, 6, 1, "BRK2", 6, "C2", 6, "5", 0, 0},  // BRK2 long, C2 short: both
    });
    f.ctx.vDb->exec(QStringLiteral("UPDATE Trade SET TrdType = ?"), {type});
    rate(f, "OC", "05/04/2008", 10);
    f.runDays(CalcMargin, {day(5)});
    // 50 x (6 + 100) = 5300 at 10 % -> 530.00.
    QCOMPARE(f.lines(kRows), (QStringList{"05/04/2008|BRK2|OC|10|530|0", "05/04/2008|C2|OC|10|530|0"}));
}

// A trade naming the party in another case adds to the party's one
// position, which the register names as the party is spelt in its master.
void TestMarginCalc::aPartySpeltInAnotherCaseIsOnePosition() {
    Fixture f;
    positions(f);
    f.trades({{2, "T", "M1", 10, 12, 1, "brk", 12, "c1", 11.95, "9", 0, 0}});
    f.runDays(CalcMargin, {day(2)});
    // C1 sold 70 at 11.95 = 836.50 and bought 100 at 10.05 = 1005: 168.50
    // x 10 % = 16.85; BRK bought 70 at 12 = 840 and sold 100 at 10: 16.00.
    QCOMPARE(f.lines(kRows), (QStringList{"02/04/2008|BRK|M1|10|16|0", "02/04/2008|C1|M1|10|16.85|0",
                                          "03/04/2008|BRK|M1|10|0|16", "03/04/2008|C1|M1|10|0|16.85"}));
}

void TestMarginCalc::aStoredRowInAnotherCaseIsThePositionsRow_data() {
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("stored");
    QTest::newRow("ASCII") << "CX" << "cx";
    QTest::newRow("a letter outside ASCII") << QString::fromUtf8("C\u00C9") << QString::fromUtf8("c\u00E9");
}

// A row an earlier run stored with the party and series in other cases is
// the row of the position: it takes the figures and keeps its spelling.
void TestMarginCalc::aStoredRowInAnotherCaseIsThePositionsRow() {
    QFETCH(QString, party);
    QFETCH(QString, stored);
    Fixture f;
    f.parties({{party, "CLIENT", QVariant(), QVariant()}, {"BRK", "BROKER", QVariant(), QVariant()}});
    f.series({{"M1", "FUTSTK", "", 0, 1, 1, "M"}});
    f.trades({{2, "T", "M1", 100, 10, 1, party, 10, "BRK", 10, "1", 0, 0}});
    rate(f, "M1", "02/04/2008", 10);
    insertRows(*f.ctx.vDb,
               "INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, ScpCode, ScpName, ScpMrgn, DrAmt, CrAmt) "
               "VALUES ('NSE-FO', 'S1', '03/04/2008', ?, 'm1', 'M1 NAME', 10, 0, 99)",
               {{stored}});
    f.runDays(CalcMargin, {day(2)});
    QCOMPARE(f.lines(kRows), (QStringList{"02/04/2008|BRK|M1|10|100|0", "02/04/2008|" + party + "|M1|10|100|0",
                                          "03/04/2008|BRK|M1|10|0|100", "03/04/2008|" + stored + "|m1|10|0|100"}));
}

QTEST_GUILESS_MAIN(TestMarginCalc)
#include "tst_margincalc.moc"
