// The charges register of a day: every base on a derivative and on a cash
// exchange worked out by hand, the rounding of rates and amounts at exact
// halves, the minimum only for rows valid on the day that match a trade,
// a row with Amount Per 0 left out and reported once, a failure that
// leaves the register as it was, and the register a brokerage run carries
// from day to day against one worked out day by day.

#include "BrokerageFO.h"
#include "ChargesCalc.h"
#include "RegisterCalc.h"
#include "RegistersFixture.h"
#include "SettlementFixture.h"

#include <QRegularExpression>
#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;
using namespace registersfixture;

namespace {

const char* kYearStart = "01/04/2008";
const char* kYearEnd = "31/03/2009";

// NSE-FO: C1 trades on 02/04 against the broker BRK (no charge code).
void derivativeDay(Fixture& f) {
    f.parties({{"C1", "CLIENT", "CH", QVariant()}, {"BRK", "BROKER", QVariant(), QVariant()}});
    f.series({{"NIFTYF", "FUTIDX", "", 0, 50, 1, "NIFTY"},
              {"NIFTYC", "OPTIDX", "CE", 3000, 50, 1, "NIFTY"},
              {"RELF", "FUTSTK", "", 0, 150, 1, "RELI"}});
    f.trades({
        // day, flag, series, qty, price, mult, buyer, price, seller, price, trade no, BOpenPs, SOpenPs
        {1, "T", "RELF", 100, 990, 1, "BRK", 990, "C1", 990, "0", 0, 0},
        {2, "T", "NIFTYF", 100, 3050, 1, "C1", 3051.5, "BRK", 3050, "1", 50, 0},
        {2, "T", "NIFTYF", 50, 3060, 1, "BRK", 3060, "C1", 3059.25, "2", 0, 0},
        {2, "T", "NIFTYC", 100, 20, 1, "BRK", 20, "C1", 19.9, "2", 0, 100},
        {2, "T", "RELF", 150, 1000, 1, "C1", 1000.5, "BRK", 1000, "3", 0, 0},
        {2, "E", "NIFTYF", 10, 3010, 1, "C1", 3010, "BRK", 3010, "4", 0, 0},
        {3, "T", "NIFTYF", 10, 3100, 1, "C1", 3101, "BRK", 3100, "5", 0, 0},
    });
    insertRows(*f.ctx.vDb,
               QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) VALUES (?, ?, ?, ?, ?)"),
               {{"NSE-FO", "NIFTYF", "NIFTYF NAME", 3055, "02/04/2008"},
                {"NSE-FO", "RELF", "RELF NAME", 1002, "02/04/2008"},
                {"NSE-FO", "RELF", "RELF NAME", 999, "03/04/2008"}});
}

QVariantList plainRow(const char* base, const char* rp = "No") {
    return {"CH", "T", base, "", rp, "", "No", 0, 1, 1, 4, "Actual", kYearStart, kYearEnd};
}

} // namespace

class TestChargesCalc : public QObject {
    Q_OBJECT
private slots:
    void roundAmount_data();
    void roundAmount();
    void money();
    void everyDerivativeBase();
    void everyCashBase();
    void rateRoundingAndMinimum();
    void minimumOnlyForValidRowsThatMatchATrade();
    void amountPerZeroIsLeftOutAndReportedOnce();
    void dayIsReplacedAndOtherDaysStay();
    void aNewRunReadsTheTariffAgain();
    void freshPositionListOfNcdex();
    void failureLeavesTheRegisterAsItWas();
    void theCarriedRegisterAgreesWithADayByDayRun_data();
    void theCarriedRegisterAgreesWithADayByDayRun();
    void theCarriedPositionsMeetTheMasterAsTheJoinDoes();
};

void TestChargesCalc::roundAmount_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("to");
    QTest::addColumn<double>("expected");
    auto add = [](const char* name, double v, int n, const char* to, double e) {
        QTest::newRow(name) << v << n << QString::fromLatin1(to) << e;
    };
    // Halves go to the even digit on the decimal value.
    add("2.675 actual", 2.675, 2, "Actual", 2.68);
    add("2.665 actual", 2.665, 2, "Actual", 2.66);
    add("0.125 actual", 0.125, 2, "Actual", 0.12);
    add("0.135 actual", 0.135, 2, "Actual", 0.14);
    add("1.005 actual", 1.005, 2, "Actual", 1.0);
    add("2.725 actual", 2.725, 2, "Actual", 2.72);
    add("0.61725 actual 2", 0.61725, 2, "Actual", 0.62);
    add("case counts", 1.231, 2, "next", 1.23);
    // "Next" moves up to the next cent only with two decimals.
    add("1.231 next", 1.231, 2, "Next", 1.24);
    add("1.239 next", 1.239, 2, "Next", 1.24);
    add("12.3401 next", 12.3401, 2, "Next", 12.35);
    add("1.2 next", 1.2, 2, "Next", 1.2);
    add("1.23 next", 1.23, 2, "Next", 1.23);
    add("2.725 next", 2.725, 2, "Next", 2.73);
    add("5 next", 5, 2, "Next", 5);
    add("0.001 next", 0.001, 2, "Next", 0.01);
    add("exponent form", 0.00001, 2, "Next", 0);
    add("0.61725 next 4", 0.61725, 4, "Next", 0.6172);
    add("0.61725 next 2", 0.61725, 2, "Next", 0.62);
    add("negative next", -1.234, 2, "Next", -1.24);
    add("no decimals", 2.5, 0, "Actual", 2);
}

void TestChargesCalc::roundAmount() {
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(QString, to);
    QFETCH(double, expected);
    QCOMPARE(registers::RoundAmount(value, digits, to), expected);
}

void TestChargesCalc::money() {
    // Amounts of two decimals round halves away from zero.
    QCOMPARE(registers::money2(2.675), 2.68);
    QCOMPARE(registers::money2(0.125), 0.13);
    QCOMPARE(registers::money2(1.005), 1.01);
    QCOMPARE(registers::money2(-2.675), -2.68);
    QCOMPARE(registers::round4(19.90005), 19.9001);
}

void TestChargesCalc::everyDerivativeBase() {
    Fixture f;
    derivativeDay(f);
    // Every row charges 1 per 1 of its base, so ChrgAmt = RefAmt.
    QList<QVariantList> rows;
    for (const char* base : {"TTN", "BTN", "STN", "TTA", "BTA", "STA", "TTQ", "TDN", "TDA", "BDN", "SDN", "TSQ", "TSA",
                             "BR", "TOC", "DSC", "FOP"})
        rows << plainRow(base);
    rows << plainRow("TTN", "Yes") << plainRow("STN", "Yes") << plainRow("RND");
    f.chargeRows(rows);
    f.runDays(CalcCharges, {day(2)});

    // C1 on 02/04 (flag T): bought NIFTYF 100 at 3050 (client 3051.5, open
    // 50), sold NIFTYF 50 at 3060 (client 3059.25), sold the call NIFTYC
    // (strike 3000) 100 at 20 (client 19.9, open 100), bought RELF 150 at
    // 1000 (client 1000.5). The "E" purchase counts only in the average price.
    const QStringList expected = {
        "TTN|No|610177.5|610177.5",          // 305150 + 152962.5 + 1990 + 150075
        "BTN|No|455225|455225",              // 305150 + 150075
        "STN|No|154952.5|154952.5",          // 152962.5 + 1990
        "TTA|No|909593.75|909593.75",        // 3050.625 x 150 + 3020 x 100 + 1000 x 150
        "BTA|No|455000|455000",              // 3050 x 100 + 1000 x 150
        "STA|No|155000|155000",              // 3060 x 50 + 20 x 100
        "TTQ|No|6|6",                        // 2 + 1 + 2 + 1 lots
        "TDN|No|307140|307140",              // 305150 + 1990
        "TDA|No|307000|307000",              // 3050 x 100 + 20 x 100
        "BDN|No|305150|305150",
        "SDN|No|1990|1990",
        "TSQ|No|303037.5|303037.5",          // 152962.5 + 150075
        "TSA|No|303000|303000",              // 3060 x 50 + 1000 x 150
        "BR|No|272.5|272.5",                 // 150 + 37.5 + 10 + 75
        "TOC|No|3|3",                        // trade numbers 1, 2, 3
        "DSC|No|2|2",                        // NIFTYF, NIFTYC
        "FOP|No|233400|233400",              // NIFTYF 60 x 3055 + RELF (150 - 100) x 1002
        "TTN|Yes|910177.5|910177.5",         // the call at 3019.9
        "STN|Yes|454952.5|454952.5",         // 152962.5 + 3019.9 x 100
    };
    QCOMPARE(f.lines("SELECT ChargeOn, RPFlag, RefAmt, ChrgAmt FROM ChrgReg ORDER BY ChrgRegId"), expected);
    // One row carries every column of its charge row.
    QCOMPARE(f.lines("SELECT ExCode, ChrgDate, SettCode, PtyCode, PtyName, TrnType, ScpType, GlCode, GlName, ScpCode "
                     "FROM ChrgReg WHERE ChargeOn = 'BR'"),
             QStringList{"NSE-FO|02/04/2008|S1|C1|C1 NAME|T||GLBR|INCOME BR|"});
    QVERIFY(f.prompter.ok());
}

void TestChargesCalc::everyCashBase() {
    Fixture f(QStringLiteral("NSE-EQ"));
    WriteINI("NSE-EQ", "ExmpScp", "INFY,TCS", f.run.configPath);
    f.parties({{"C1", "CLIENT", "CH", QVariant()}, {"BRK", "BROKER", QVariant(), QVariant()}});
    f.cashProducts({{"ACC", "EQ", 1}, {"OBR", "BE", 1}, {"INFY", "EQ", 1}});
    f.trades({
        {2, "T", "ACC", 10, 100, 1, "C1", 100.1, "BRK", 100, "1", 10, 0},
        {2, "T", "ACC", 4, 110, 1, "BRK", 110, "C1", 109.9, "2", 0, 0},
        {2, "T", "OBR", 5, 50, 1, "C1", 50.05, "BRK", 50, "3", 5, 0},
        {2, "T", "INFY", 2, 1000, 1, "C1", 1001, "BRK", 1000, "4", 0, 0},
    });
    auto row = [](const char* base, const char* scp, const char* exempt, double min = 0) {
        return QVariantList{"CH", "T", base, "", "No", scp, exempt, min, 1, 1, 4, "Actual", kYearStart, kYearEnd};
    };
    f.chargeRows({row("TTN", "G:BE", "No"), row("TTN", "", "Yes"), row("TTN", "", "No"), row("TTN", "AC", "No"),
                  row("TDA", "", "No"), row("TSA", "", "No"), row("BTA", "G:BE", "No"), row("TTA", "", "No"),
                  row("FOP", "", "No", 25)});
    f.runDays(CalcCharges, {day(2)});
    const QStringList expected = {
        "TTN|G:BE|250.25|250.25",               // OBR only (its group is BE)
        "TTN||1690.85|1690.85",                 // INFY exempted: 1001 + 439.6 + 250.25
        "TTN||3692.85|3692.85",                 // + 2002
        "TTN|AC|1440.6|1440.6",                 // ACC: 1001 + 439.6
        "TDA||1278.5714|1278.5714",             // ACC 1440 / 14 x 10 + OBR 50 x 5 + INFY 0
        "TSA||1205.7143|1205.7143",             // ACC 1440 / 14 x 4 / 2 + INFY 1000 x 2 / 2
        "BTA|G:BE|3250|3250",                   // the product restriction does not apply
        "TTA||3689.9994|3689.9994",             // 102.8571 x 14 + 50 x 5 + 1000 x 2
        "FOP||0|25",                            // no base on a cash exchange: the minimum
    };
    QCOMPARE(f.lines("SELECT ChargeOn, ScpCode, RefAmt, ChrgAmt FROM ChrgReg ORDER BY ChrgRegId"), expected);
}

void TestChargesCalc::rateRoundingAndMinimum() {
    Fixture f;
    derivativeDay(f);
    auto row = [](const char* base, double min, double amt, double per, int digits, const char* to) {
        return QVariantList{"CH", "T", base, "", "No", "", "No", min, amt, per, digits, to, kYearStart, kYearEnd};
    };
    f.chargeRows({
        row("TTN", 0, 10.5, 100000, 2, "Next"),   // 610177.5 x 10.5 / 100000 = 64.0686375 -> 64.07
        row("BR", 0, 1, 100, 2, "Actual"),        // 272.5 / 100 = 2.725 -> 2.72 (half to even)
        row("BR", 0, 1, 100, 2, "Next"),          // 2.725 -> 2.73
        row("BR", 5, 1, 100, 2, "Actual"),        // 2.72 raised to the minimum 5
        row("TTQ", 0, 0.125, 1, 2, "Actual"),     // 6 x 0.125 = 0.75
        row("TOC", 0, 0.125, 3, 2, "Actual"),     // 3 x 0.125 / 3 = 0.125 -> 0.12
        row("BR", 0, 0.004, 1000, 2, "Actual"),   // 0.00109 -> 0: nothing written
    });
    f.runDays(CalcCharges, {day(2)});
    QCOMPARE(f.lines("SELECT ChargeOn, RefAmt, ChrgAmt FROM ChrgReg ORDER BY ChrgRegId"),
             (QStringList{"TTN|610177.5|64.07", "BR|272.5|2.72", "BR|272.5|2.73", "BR|272.5|5", "TTQ|6|0.75",
                          "TOC|3|0.12"}));
}

void TestChargesCalc::minimumOnlyForValidRowsThatMatchATrade() {
    Fixture f;
    derivativeDay(f);
    auto row = [](const char* flag, const char* scpType, const char* scp, const char* start, const char* end) {
        return QVariantList{"CH", flag, "BR", scpType, "No", scp, "No", 50, 0, 1, 2, "Actual", start, end};
    };
    f.chargeRows({
        row("T", "", "", kYearStart, kYearEnd),            // valid, matches: the minimum 50
        row("T", "", "", "03/04/2008", kYearEnd),          // not yet valid on 02/04
        row("T", "", "", kYearStart, "01/04/2008"),        // no longer valid
        row("T", "", "", "", ""),                          // no period at all
        row("T", "", "XYZ", kYearStart, kYearEnd),         // no trade of that product
        row("T", "OPT", "RELI", kYearStart, kYearEnd),     // no option of RELI
        row("C", "", "", kYearStart, kYearEnd),            // no trade of that flag
        row("T", "OPT", "NIFTY", kYearStart, kYearEnd),    // the call of NIFTY matches
    });
    // A valid row with a base and no minimum still writes its charge.
    f.chargeRows({{"CH", "T", "TTQ", "", "No", "", "No", 0, 1, 1, 2, "Actual", kYearStart, kYearEnd}});
    f.runDays(CalcCharges, {day(2)});
    QCOMPARE(f.lines("SELECT ChargeOn, ScpType, ScpCode, RefAmt, ChrgAmt FROM ChrgReg ORDER BY ChrgRegId"),
             (QStringList{"BR|||272.5|50", "BR|OPT|NIFTY|10|50", "TTQ|||6|6"}));
}

void TestChargesCalc::amountPerZeroIsLeftOutAndReportedOnce() {
    Fixture f;
    derivativeDay(f);
    f.chargeRows({plainRow("BR"),
                  {"CH", "T", "TTQ", "", "No", "", "No", 50, 1, 0, 2, "Actual", kYearStart, kYearEnd},
                  plainRow("TOC")});
    const QString id = f.ctx.vDb->scalar("SELECT ChrgID FROM ChrgMast WHERE ChargeOn = 'TTQ'").toString();
    f.prompter.expectMessage(QStringLiteral("The charge %1 of code 'CH' (exchange NSE-FO, trade type T, on TTQ) has "
                                            "Amount Per 0: it can not be calculated and was left out of the charges.")
                                 .arg(id),
                             Icon::Exclamation);
    f.runDays(CalcCharges, {day(2), day(3)});
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.lines("SELECT ChrgDate, ChargeOn, ChrgAmt FROM ChrgReg ORDER BY ChrgRegId"),
             (QStringList{"02/04/2008|BR|272.5", "02/04/2008|TOC|3", "03/04/2008|BR|10", "03/04/2008|TOC|1"}));
}

void TestChargesCalc::dayIsReplacedAndOtherDaysStay() {
    Fixture f;
    derivativeDay(f);
    f.chargeRows({plainRow("TOC")});
    insertRows(*f.ctx.vDb,
               "INSERT INTO ChrgReg (ExCode, SettCode, ChrgDate, PtyCode, ChargeOn, ChrgAmt, RefAmt) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               {{"NSE-FO", "S1", "02/04/2008", "C1", "RND", 0.4, 0},      // the bill's round-off of that day goes
                {"NSE-FO", "S1", "02/04/2008", "OLD", "TTN", 9, 9},
                {"NSE-FO", "S1", "04/04/2008", "OLD", "TTN", 9, 9},     // another day stays
                {"NSE-FO", "S2", "02/04/2008", "OLD", "TTN", 9, 9},     // another settlement stays
                {"BSE-FO", "S1", "02/04/2008", "OLD", "TTN", 9, 9}});   // another exchange stays
    f.runDays(CalcCharges, {day(2), day(5)});
    QCOMPARE(f.lines("SELECT ExCode, SettCode, ChrgDate, PtyCode, ChargeOn FROM ChrgReg ORDER BY ChrgRegId"),
             (QStringList{"NSE-FO|S1|04/04/2008|OLD|TTN", "NSE-FO|S2|02/04/2008|OLD|TTN", "BSE-FO|S1|02/04/2008|OLD|TTN",
                          "NSE-FO|S1|02/04/2008|C1|TOC"}));
}

void TestChargesCalc::aNewRunReadsTheTariffAgain() {
    Fixture f;
    derivativeDay(f);
    f.chargeRows({plainRow("TOC")});
    f.runDays(CalcCharges, {day(2), day(3)});
    // The tariff changes between two runs of the same dialog (same context),
    // even a run over one day already run.
    f.ctx.vDb->exec("UPDATE ChrgMast SET ChrgAmt = 2");
    f.runDays(CalcCharges, {day(3)});
    QCOMPARE(f.lines("SELECT ChrgDate, ChrgAmt FROM ChrgReg ORDER BY ChrgRegId"),
             (QStringList{"02/04/2008|3", "03/04/2008|2"}));
}

void TestChargesCalc::freshPositionListOfNcdex() {
    Fixture f(QStringLiteral("NCDEX"));
    f.parties({{"C1", "CLIENT", "CH", QVariant()}, {"BRK", "BROKER", QVariant(), QVariant()}});
    f.series({{"WHEATF", "FUTCOM", "", 0, 10, 1, "WHEAT"}, {"GOLDF", "FUTCOM", "", 0, 1, 1, "GOLD"}});
    f.trades({{2, "T", "WHEATF", 10, 1000, 1, "C1", 1000, "BRK", 1000, "1", 0, 0},
              {2, "T", "GOLDF", 10, 9000, 1, "C1", 9000, "BRK", 9000, "2", 0, 0}});
    insertRows(*f.ctx.vDb,
               "INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) VALUES ('NCDEX', ?, ?, ?, '02/04/2008')",
               {{"WHEATF", "W", 1010}, {"GOLDF", "G", 9100}});
    f.chargeRows({plainRow("FOP")});
    f.runDays(CalcCharges, {day(2)});
    // An empty list is the default list of NCDEX (written back), which holds
    // WHEAT and not GOLD: 10 x 1010.
    QCOMPARE(f.lines("SELECT RefAmt FROM ChrgReg"), QStringList{"10100"});
    QVERIFY(ReadINI("NCDEX", "FOP_Incl", f.run.configPath).endsWith(",TMCFGRNZM,WHEAT"));
}

void TestChargesCalc::failureLeavesTheRegisterAsItWas() {
    Fixture f;
    derivativeDay(f);
    f.chargeRows({plainRow("TOC"), plainRow("BR")});
    f.runDays(CalcCharges, {day(2)});
    const QStringList before = f.lines("SELECT * FROM ChrgReg ORDER BY ChrgRegId");
    QCOMPARE(before.size(), 2);
    // The second day's BR row fails: the whole run, the first day's
    // replacement included, is rolled back.
    f.failWrites("ChrgReg", "INSERT", "NEW.ChargeOn = 'BR' AND NEW.ChrgDate = '03/04/2008'");
    try {
        f.runDays(CalcCharges, {day(2), day(3)});
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY2(e.text().startsWith("Charges Calc. Error : forced failure"), qPrintable(e.text()));
        QVERIFY2(e.text().contains("date 03/04/2008, party C1"), qPrintable(e.text()));
    }
    QCOMPARE(f.lines("SELECT * FROM ChrgReg ORDER BY ChrgRegId"), before);
}

namespace {

// Three days, 03/03 to 05/03/2008, on NSE-FO: a long position brought
// forward and squared up on the second day (the run splits a trade), a
// short one carried, options, two futures and a series missing from the
// master; every party under one charge code with rows on several bases,
// the fresh open position among them.
void broughtForwardSettlement(settlementfixture::Fixture& f, bool undated) {
    const QString fut = QStringLiteral("NIFTYF"), ce = QStringLiteral("NIFTYC"), abc = QStringLiteral("ABCF");
    const QString d1 = QStringLiteral("03/03/2008"), d2 = QStringLiteral("04/03/2008"),
                  d3 = QStringLiteral("05/03/2008");
    f.parties({{"C001", "Client One", "CLIENT", "F1"},
               {"C002", "Client Two", "CLIENT", "F1"},
               {"BRK1", "Broker", "BROKER", "F1"},
               {"CF", "Carry Forward", "OTHER", "F1"}});
    f.db().exec(QStringLiteral("UPDATE Party SET ChrgCode = 'CH'"));
    f.insert(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, Multiplier, "
                            "QuotMultiplier, ScpType, OpType, NseSymbol, ProductCode) "
                            "VALUES ('NSE-FO', ?, ?, ?, '27/03/2008', ?, 1, 1, ?, ?, ?, ?)"),
             {{fut, "NIFTY FUT", 0, 50, "FUTIDX", "", "NIFTY", "NIFTY"},
              {ce, "NIFTY 5000 CE", 5000, 50, "OPTIDX", "CE", "NIFTY", "NIFTY"},
              {abc, "ABC FUT", 0, 100, "FUTSTK", "", "ABC", "ABC"}});
    f.slabs({{"F1", "NSE-FO", "T", "", "No", "", 0, 999999, 1, 0, "Prcnt", 0, 0, 0.05, 2, "Next"},
             {"F1", "NSE-FO", "T", "", "No", "", 0, 999999, 2, 0, "Prcnt", 0, 0, 0.02, 2, "Actual"},
             {"F1", "NSE-FO", "T", "", "No", "", 0, 999999, 3, 0, "Prcnt", 0, 0, 0.1, 4, "Actual"},
             {"F1", "NSE-FO", "B", "", "No", "", 0, 999999, 5, 2, "Prcnt", 0, 0, 0.01, 2, "Next"}});
    f.trades({
        {"NSE-FO", "S1", d1, "B", "FUTIDX", "", fut, "NIFTY FUT", 100, 5000, 1, "C001", "CF", "", 2},
        {"NSE-FO", "S1", d1, "B", "FUTSTK", "", abc, "ABC FUT", 5, 100, 1, "CF", "C002", "", 3},
        {"NSE-FO", "S1", d1, "T", "FUTIDX", "", fut, "NIFTY FUT", 50, 5000, 1, "C001", "BRK1", "1", 0},
        {"NSE-FO", "S1", d1, "T", "FUTIDX", "", fut, "NIFTY FUT", 20, 5010, 1, "BRK1", "C001", "2", 0},
        {"NSE-FO", "S1", d1, "T", "OPTIDX", "CE", ce, "NIFTY 5000 CE", 100, 2, 1, "C001", "BRK1", "3", 0},
        {"NSE-FO", "S1", d1, "T", "FUTSTK", "", abc, "ABC FUT", 10, 100, 1, "C002", "BRK1", "4", 0},
        {"NSE-FO", "S1", d2, "T", "FUTIDX", "", fut, "NIFTY FUT", 60, 5100, 1, "BRK1", "C001", "5", 0},
        {"NSE-FO", "S1", d2, "T", "FUTIDX", "", fut, "NIFTY FUT", 90, 5100, 1, "BRK1", "C001", "6", 0},
        {"NSE-FO", "S1", d2, "T", "FUTSTK", "", abc, "ABC FUT", 20, 99, 1, "BRK1", "C002", "7", 0},
        {"NSE-FO", "S1", d3, "T", "FUTSTK", "", abc, "ABC FUT", 30, 102, 1, "C002", "BRK1", "8", 0},
        // A series without a master row counts nowhere.
        {"NSE-FO", "S1", d3, "T", "FUTSTK", "", "XYZF", "XYZ FUT", 25, 50, 1, "C002", "BRK1", "11", 0},
        {"NSE-FO", "S1", undated ? "" : d3, "T", "FUTIDX", "", fut, "NIFTY FUT", 40, 5200, 1, "C002", "BRK1", "9", 0},
    });
    f.insert(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) "
                            "VALUES ('NSE-FO', ?, ?, ?, ?)"),
             {{fut, "F", 5050, d1}, {fut, "F", 5110, d2}, {fut, "F", 5150, d3}, {ce, "C", 2.5, d1},
              {abc, "A", 101, d1}, {abc, "A", 98, d2}, {abc, "A", 103, d3}});
    QSqlQuery q = f.db().prepare(QStringLiteral(
        "INSERT INTO ChrgMast (ChrgCd, ExCode, TradeType, GLCode, GLName, ChargeOn, ScpCode, ScpName, MinRate, "
        "ChrgAmt, AmtPer, StartDt, EndDt, RndAmt, RndTo, ScpType, RPFlag, ExmpFlag) "
        "VALUES ('CH', 'NSE-FO', ?, ?, 'INCOME', ?, '', '', ?, ?, 100, '01/04/2007', '31/03/2008', 2, 'Actual', '', "
        "'No', 'No')"));
    const QList<QVariantList> rows = {{"T", "G1", "TTN", 0, 0.01}, {"T", "G2", "FOP", 0, 0.02},
                                      {"T", "G3", "TSQ", 0, 0.05}, {"T", "G4", "BR", 0, 10},
                                      {"T", "G5", "TOC", 1, 100}, {"B", "G6", "TTN", 0, 0.001}};
    for (const QVariantList& r : rows) quillon::Database::execPrepared(q, r);
}

} // namespace

// A brokerage run carries the register from day to day (the rows stored
// for each day, the positions before the day of the fresh-open-position
// base) and writes a day only when its rows change. Worked out again day
// by day outside a run, every day must come out the same: nothing is then
// written, so even the row ids stay.
void TestChargesCalc::theCarriedRegisterAgreesWithADayByDayRun_data() {
    QTest::addColumn<int>("firstDay");
    QTest::addColumn<bool>("undated");
    QTest::newRow("every trade dated") << 3 << false;
    QTest::newRow("a trade without a date") << 3 << true;
    QTest::newRow("run from the second day") << 4 << false;
}

void TestChargesCalc::theCarriedRegisterAgreesWithADayByDayRun() {
    QFETCH(int, firstDay);
    QFETCH(bool, undated);
    settlementfixture::Fixture f;
    broughtForwardSettlement(f, undated);
    RunContext run = f.run("NSE-FO", "S1", QDate(2008, 3, firstDay), QDate(2008, 3, 5));
    run.settlementFirstDay = QDate(2008, 3, 3);
    const QString all = QStringLiteral("SELECT * FROM ChrgReg ORDER BY ChrgRegId");
    const QString dayRows = QStringLiteral("SELECT ChrgRegId FROM ChrgReg WHERE ChrgDate = ? ORDER BY ChrgRegId");
    const auto dayByDay = [&] {
        RunContext alone = f.run("NSE-FO", "S1", QDate(2008, 3, firstDay), QDate(2008, 3, 5));
        alone.settlementFirstDay = run.settlementFirstDay;
        quillon::Transaction tx(f.db());
        for (int day = firstDay; day <= 5; ++day) CalcCharges(alone, QDate(2008, 3, day));
        tx.commit();
    };

    f.prompter.expectMessage(kBrokerageDone).expectMessage(kBrokerageDone).expectMessage(kBrokerageDone);
    QCOMPARE(CalcBrokerage_FO(run, settlementRegisters()), StepOutcome::Done);
    const QStringList first = f.rows(all);
    QVERIFY(f.rows("SELECT 1 FROM ChrgReg WHERE ChargeOn = 'FOP' AND ChrgDate = '04/03/2008'").size() >= 1);
    QVERIFY(f.rows("SELECT 1 FROM ChrgReg WHERE ChargeOn = 'FOP' AND ChrgDate = '05/03/2008'").size() >= 1);
    if (firstDay == 3) QVERIFY(f.rows("SELECT 1 FROM ChrgReg WHERE ChargeOn = 'TSQ'").size() >= 1);
    dayByDay();
    QCOMPARE(f.rows(all), first);

    // A second run with nothing changed writes nothing.
    QCOMPARE(CalcBrokerage_FO(run, settlementRegisters()), StepOutcome::Done);
    QCOMPARE(f.rows(all), first);

    // A trade added on the last day: only that day is written again.
    const QStringList day4 = f.rows(dayRows, {"04/03/2008"});
    const QStringList day5 = f.rows(dayRows, {"05/03/2008"});
    f.trades({{"NSE-FO", "S1", "05/03/2008", "T", "FUTIDX", "", "NIFTYF", "NIFTY FUT", 70, 5210, 1, "BRK1", "C001",
               "10", 0}});
    QCOMPARE(CalcBrokerage_FO(run, settlementRegisters()), StepOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.rows(dayRows, {"04/03/2008"}), day4);
    QVERIFY(f.rows(dayRows, {"05/03/2008"}) != day5);
    const QStringList third = f.rows(all);
    QVERIFY(third != first);
    dayByDay();
    QCOMPARE(f.rows(all), third);
}

// The positions a run carries are read with the run's master rows in place
// of a join: a code in other letters is its master's series, a code without
// a master row counts nowhere, and a product outside FOP_Incl is left out,
// as the day-by-day reads see them.
void TestChargesCalc::theCarriedPositionsMeetTheMasterAsTheJoinDoes() {
    settlementfixture::Fixture f;
    broughtForwardSettlement(f, false);
    const QString d1 = QStringLiteral("03/03/2008");
    f.trades({
        // C001 buys 400 more NIFTYF on the first day: before the second day
        // it holds -530, so selling 150 that day opens nothing fresh.
        {"NSE-FO", "S1", d1, "T", "FUTIDX", "", "niftyf", "NIFTY FUT", 400, 5000, 1, "C001", "BRK1", "21", 0},
        {"NSE-FO", "S1", d1, "T", "FUTSTK", "", "XyzF", "XYZ FUT", 500, 50, 1, "BRK1", "C002", "22", 0},
        {"NSE-FO", "S1", d1, "T", "FUTSTK", "", "abcf", "ABC FUT", 500, 100, 1, "BRK1", "C002", "23", 0},
    });
    RunContext run = f.run("NSE-FO", "S1", QDate(2008, 3, 4), QDate(2008, 3, 5));
    run.settlementFirstDay = QDate(2008, 3, 3);
    const QString all = QStringLiteral("SELECT * FROM ChrgReg ORDER BY ChrgRegId");
    const QString fop = QStringLiteral("SELECT PtyCode, ChrgDate, RefAmt FROM ChrgReg WHERE ChargeOn = 'FOP' "
                                       "ORDER BY ChrgRegId");
    for (const char* list : {"", "NIFTY"}) {
        WriteINI("NSE-FO", "FOP_Incl", list, run.configPath);
        f.db().exec(QStringLiteral("DELETE FROM ChrgReg"));
        f.prompter.expectMessage(kBrokerageDone);
        QCOMPARE(CalcBrokerage_FO(run, settlementRegisters()), StepOutcome::Done);
        QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
        const QStringList carried = f.rows(all);
        QVERIFY(!f.rows(fop).isEmpty());
        QVERIFY(!f.rows(fop).join(QLatin1Char(',')).contains(QLatin1String("C001|04/03/2008")));

        RunContext alone = f.run("NSE-FO", "S1", QDate(2008, 3, 4), QDate(2008, 3, 5));
        alone.settlementFirstDay = run.settlementFirstDay;
        quillon::Transaction tx(f.db());
        for (int day = 4; day <= 5; ++day) CalcCharges(alone, QDate(2008, 3, day));
        tx.commit();
        QCOMPARE(f.rows(all), carried);
    }
}

QTEST_GUILESS_MAIN(TestChargesCalc)
#include "tst_chargescalc.moc"
