// Bill generation and ledger posting on the hand-worked settlement of
// BillsFixture.h. Every expected figure below is worked out by hand.
//
// NSE-FO S01, prices rounded to four decimals (halves to even):
//   C001  buys 100 x 3000.05, 50 x 3010.05; sells 120 x 3019.95
//         amount -300005 - 150502.50 + 362394 = -88113.50; brokerage 5 + 2.50 + 6 = 13.50
//         charges 1.40 -> -88114.90; paise 90 -> -88115.00, round-off 0.10
//         remisier R1: 20 % of -88115 = -17623: REM1 debit, C001 credit
//   C002  buys 200 x 45.6000 (45.60005 rounds to even); sells 10 x 3014.90
//         amount -9120 + 30149 = 21029.00; brokerage 20 + 1 = 21.00
//         charges 2.10 + 0.035 -> 21026.865 -> 21026.86 (half to even); paise 86 -> 21027.00,
//         round-off -0.14
//   BRK1  (BROKER) sells 100 x 3000.01, 50 x 3010.01, 200 x 45.51; buys 120 x 3019.99
//         amount 300001 + 150500.50 + 9102 - 362398.80 = 97204.70; brokerage 1 + 0.50 + 2 + 1.20 = 4.70
//         charges added for a broker: 97204.70 + 0.80 = 97205.50; paise exactly 50 -> 97205.00,
//         round-off (broker: rounded - amount) -0.50
//   OTH1  (OTHER) numbered, not posted.
//   Brokerage income in bill order BRK1, C001, C002: -4.70 + 13.50 + 21.00 = 29.80
//   Charges per account (broker rows negated, round-offs included):
//         RNDOFF 0.10 - 0.14 + 0.50 = 0.46; STAX 1.40 + 2.10 - 0.80 = 2.70;
//         STT 0.035 + 0.19 = 0.225 -> 0.22 (half to even)
//   Commission CMS1 10 + 2.50 = 12.50 (two master rows, counted once); CMS2 does not post.
//   Journal serials under the book NSE-FO on 30/04: 043001 is taken (S00), so 043002 on.
//   Open quantities: C001 NIFTYFUT buys 100, 50 against sells 120: the 50 keeps 30;
//   BRK1 the mirror (sells 100, 50 against buys 120): 30 on trade 2; C002 only bought
//   NIFTYCE: 200; BRK1 only sold it: 200; trade 6: OTH1 only bought, C002 only sold: 10.

#include "BillGeneration.h"
#include "BillsFixture.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::settlement;
using billsfixture::Fixture;

namespace {

// Checks bill generation at two levels: the rounding, open-quantity and numbering helpers on small
// data tables, then GenerateSettlementBills on a fixture database whose tables are dumped as text
// rows and compared whole. The expected dumps are built from these constants, what stood before
// plus what the run adds. Ledger rows end in debit, credit and description. The rows here are near
// misses: journal 043001 pushes the new serials to 043002, while 043007 under book S01 and bill
// S01/00001 under NSE-EQ must neither block the same numbers on NSE-FO nor be removed with them.
const QStringList kLedgerBefore = {
    "Bill|NSE-FO|S00|30/04/2008|S00/00002|C001|Client One|NULL|NULL|NULL|2900.05|0|NULL",
    "VJV|NSE-FO|S00|30/04/2008|043001|BRKG|Brokerage Income|NULL|NULL|NULL|0|0.05|NULL",
    "VJV|S01|S01|30/04/2008|043007|C002|Client Two|NULL|NULL|NULL|5|0|typed by hand",
    "Jrnl|JRNL|NULL|15/04/2008|041501|C001|Client One|NULL|NULL|NULL|100|0|adjustment",
    "Jrnl|JRNL|NULL|15/04/2008|041501|C002|Client Two|NULL|NULL|NULL|0|100|adjustment",
    "Rcpt|BANK1|NULL|20/04/2008|042001|C002|Client Two|NULL|NULL|NULL|0|500|NULL",
    "Bill|NSE-EQ|S01|30/04/2008|S01/00001|C001|Client One|NULL|NULL|NULL|10|0|NULL",
};

// In posting order. C001's sharing journal stands before its bill, and its two rows share serial
// 043002, as the two commission rows share 043007: a serial counts journals, not rows. A positive
// bill is credited and a negative one debited, so C001's -88115 is a debit of 88115. OTH1 has no
// row although it takes bill number S01/00004.
const QStringList kPosted = {
    "Bill|NSE-FO|S01|30/04/2008|S01/00001|BRK1|Exchange Broker|NULL|NULL|NULL|0|97205|NULL",
    "VJV|NSE-FO|S01|30/04/2008|043002|REM1|Remisier One|NULL|NULL|NULL|17623|0|RPL:C001,BILL:-88115,%:20",
    "VJV|NSE-FO|S01|30/04/2008|043002|C001|Client One|NULL|NULL|NULL|0|17623|RPL:REM1,BILL:-88115,%:20",
    "Bill|NSE-FO|S01|30/04/2008|S01/00002|C001|Client One|NULL|NULL|NULL|88115|0|NULL",
    "Bill|NSE-FO|S01|30/04/2008|S01/00003|C002|Client Two|NULL|NULL|NULL|0|21027|NULL",
    "VJV|NSE-FO|S01|30/04/2008|043003|BRKG|Brokerage Income|NULL|NULL|NULL|0|29.8|NULL",
    "VJV|NSE-FO|S01|30/04/2008|043004|RNDOFF|Round Off A/c|NULL|NULL|NULL|0|0.46|NULL",
    "VJV|NSE-FO|S01|30/04/2008|043005|STAX|Service Tax|NULL|NULL|NULL|0|2.7|NULL",
    "VJV|NSE-FO|S01|30/04/2008|043006|STT|Securities Tax|NULL|NULL|NULL|0|0.22|NULL",
    "VJV|NSE-FO|S01|30/04/2008|043007|CMS1|Commission Agent|NULL|NULL|NULL|0|12.5|REMISER POSTING",
    "VJV|NSE-FO|S01|30/04/2008|043007|BRKG|Brokerage Income|NULL|NULL|NULL|12.5|0|REMISER POSTING",
};

// Columns: trade, buyer's bill number, seller's bill number, bill date, open quantity of the buy,
// open quantity of the sell. Trade 2 has 30 on both sides because C001's purchase and BRK1's
// matching sale each keep 30 of 50. Trade 5 is the brought-forward option row, whose 100 is there
// before billing and stays. Trade 7 belongs to S00, 8 and 9 to NSE-EQ E01.
const QStringList kTradesBilled = {
    "1|S01/00002|S01/00001|30/04/2008|0|0",
    "2|S01/00002|S01/00001|30/04/2008|30|30",
    "3|S01/00001|S01/00002|30/04/2008|0|0",
    "4|S01/00003|S01/00001|30/04/2008|200|200",
    "5|S01/00003|S01/00004|30/04/2008|100|100",
    "6|S01/00004|S01/00003|30/04/2008|10|10",
    "7|S00/00002|S00/00001|30/04/2008|1|1",
    "8|NULL|NULL|NULL|NULL|NULL",
    "9|NULL|NULL|NULL|NULL|NULL",
};

// The register keeps unrounded amounts; the posted total is what gets rounded. OTH1's 0.19 counts
// in the STT journal even though OTH1 has no posted bill, and BRK1's 0.8 is taken off STAX: 1.4 +
// 2.1 - 0.8 = 2.7. The 9.99 of S00 must stay out of that sum.
const QStringList kChargesBefore = {
    "NSE-FO|S01|01/04/2008|C001|Client One|ALL|TO|1.4|0|STAX|Service Tax|",
    "NSE-FO|S01|05/04/2008|C002|Client Two|ALL|TO|2.1|0|STAX|Service Tax|",
    "NSE-FO|S01|05/04/2008|C002|Client Two|ALL|TO|0.035|0|STT|Securities Tax|",
    "NSE-FO|S01|01/04/2008|BRK1|Exchange Broker|ALL|TO|0.8|0|STAX|Service Tax|",
    "NSE-FO|S01|04/04/2008|OTH1|Other House|ALL|TO|0.19|0|STT|Securities Tax|",
    "NSE-FO|S00|03/03/2008|C001|Client One|ALL|TO|9.99|0|STAX|Service Tax|",
};

// The first figure is the round-off, the second the bill amount before it. C001: -88114.9 -
// (-88115) = 0.1. For BRK1 the subtraction is turned round, 97205 - 97205.5 = -0.5, and its row
// carries BRK in place of ALL.
const QStringList kRoundOffs = {
    "NSE-FO|S01|30/04/2008|BRK1|Exchange Broker|BRK|RND|-0.5|97205.5|RNDOFF|Round Off A/c|",
    "NSE-FO|S01|30/04/2008|C001|Client One|ALL|RND|0.1|-88114.9|RNDOFF|Round Off A/c|",
    "NSE-FO|S01|30/04/2008|C002|Client Two|ALL|RND|-0.14|21026.86|RNDOFF|Round Off A/c|",
};

// The last column is PostFlag. Both CMS1 rows of S01 go to -1 and together make the one journal of
// 12.5; CMS2 keeps 0 because nothing is posted for it. The S00 row is already at -1, and its 1
// must not be posted again.
const QStringList kCommissionPosted = {
    "NSE-FO|S01|CMS1|10|-1",
    "NSE-FO|S01|CMS1|2.5|-1",
    "NSE-FO|S01|CMS2|7|0",
    "NSE-FO|S00|CMS1|1|-1",
};

// Rebuilds the text a failed run shows: the cause first, then the action under way. Exchange and
// settlement are fixed here, so a test on NSE-EQ has to spell its message out.
QString failure(const QString& head, const QString& doing) {
    return head + QStringLiteral("\nWhile ") + doing + QStringLiteral(" (NSE-FO settlement S01): nothing has been changed.");
}

} // namespace

// The first group of slots needs no database; the second builds a new Fixture in each test. Qt
// Test pairs a slot with the one of the same name ending in _data, so the two have to be renamed
// together.
class TestBillGeneration : public QObject {
    Q_OBJECT

private slots:
    void roundsPricesToFourDecimalsHalfToEven_data();
    void roundsPricesToFourDecimalsHalfToEven();
    void roundsBillsOff_data();
    void roundsBillsOff();
    void marksOpenQuantities_data();
    void marksOpenQuantities();
    void numbersBills();

    void generatesAndPostsTheHandWorkedSettlement();
    void cashSettlementHasNoOpenMarks();
    void regeneratesWithTheSameNumbersAndNoDuplicates();
    void regenerationDeclinedChangesNothing();
    void missingIncomeAccountIsRefusedBeforeAnythingIsPosted();
    void missingIncomeAccountKeyTakesTheDefaultAndWritesItBack();
    void settlementWithoutBillDateIsRefused();
    void forcedFailureLeavesEverythingAsItWas_data();
    void forcedFailureLeavesEverythingAsItWas();
    void failedRegenerationKeepsTheEarlierBills();
    void optionMarkingRunsInsideTheStep();
    void failedOptionMarkingChangesNothing();
};

void TestBillGeneration::roundsPricesToFourDecimalsHalfToEven_data() {
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("expected");
    QTest::newRow("four decimals stay") << 3000.05 << 3000.05;
    // In units of the fourth decimal this is 456000.5, which goes to the even 456000; the next row
    // is 456001.5 and goes to 456002. Neither price has an exact binary form, so the half has to
    // be recognised in the decimal value.
    QTest::newRow("half to even, down") << 45.60005 << 45.6;
    QTest::newRow("half to even, up") << 45.60015 << 45.6002;
    QTest::newRow("past the half") << 1.000051 << 1.0001;
    QTest::newRow("below the half") << 2.675049 << 2.675;
    QTest::newRow("negative half") << -0.00125 << -0.0012;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void TestBillGeneration::roundsPricesToFourDecimalsHalfToEven() {
    QFETCH(double, price);
    QFETCH(double, expected);
    QCOMPARE(billPrice(price), expected);
}

// The paise decide: 50 or fewer go toward zero, 51 or more away from it, for both signs. The
// charge is the amount less the rounded bill for a client and the reverse for a broker. Without
// paise there is no result at all, and the last two figures of such a row are not read.
void TestBillGeneration::roundsBillsOff_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("broker");
    QTest::addColumn<bool>("applies");
    QTest::addColumn<double>("rounded");
    QTest::addColumn<double>("charge");
    QTest::newRow("67 paise up") << 123.67 << false << true << 124.0 << -0.33;
    QTest::newRow("67 paise up, broker") << 123.67 << true << true << 124.0 << 0.33;
    QTest::newRow("exactly 50 paise toward zero") << 123.50 << false << true << 123.0 << 0.50;
    QTest::newRow("51 paise up") << 123.51 << false << true << 124.0 << -0.49;
    QTest::newRow("negative 40 paise") << -123.40 << false << true << -123.0 << -0.40;
    QTest::newRow("negative 67 paise") << -123.67 << false << true << -124.0 << 0.33;
    // The bill goes to 0, yet a round-off still applies: 0 - (-0.50) = 0.50.
    QTest::newRow("negative exactly 50, broker") << -0.50 << true << true << 0.0 << 0.50;
    QTest::newRow("1 paisa") << 1000.01 << false << true << 1000.0 << 0.01;
    QTest::newRow("paise 00") << 123.00 << false << false << 0.0 << 0.0;
    QTest::newRow("zero") << 0.0 << false << false << 0.0 << 0.0;
}

void TestBillGeneration::roundsBillsOff() {
    QFETCH(double, amount);
    QFETCH(bool, broker);
    QFETCH(bool, applies);
    QFETCH(double, rounded);
    QFETCH(double, charge);
    const auto r = billRoundOff(amount, broker);
    QCOMPARE(r.has_value(), applies);
    // Without a result there is nothing to read. has_value() was compared just above, so a result
    // missing by mistake has already ended the test.
    if (!r) return;
    QCOMPARE(r->rounded, rounded);
    QCOMPARE(r->charge, charge);
}

// The smaller side is set against the larger side's legs from the oldest date on, and what is left
// of the larger side stays open. With one side empty, the other is open in full. The index in an
// expected mark counts over both lists, buys first, so after a single buy the first sell is 1.
void TestBillGeneration::marksOpenQuantities_data() {
    // Legs as date:qty; the expected marks as leg index:open, on the side named.
    QTest::addColumn<QString>("buys");
    QTest::addColumn<QString>("sells");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sold only: every sell open") << "" << "1:10 2:20 3:30" << "S 0:10 1:20 2:30";
    QTest::newRow("bought only: every buy open") << "1:5 2:6" << "" << "B 0:5 1:6";
    QTest::newRow("flat: nothing") << "1:100 2:50" << "3:150" << "";
    // The 120 sold use up the first 100 and 20 of the 50, which leaves 30 on leg 1. Leg 0 is
    // closed and gets no mark.
    QTest::newRow("sells 120 against 100 then 50") << "1:100 2:50" << "1:120" << "B 1:30";
    QTest::newRow("sells 120 against 100, 50, 40") << "1:100 2:50 3:40" << "4:120" << "B 1:30 2:40";
    // The sell of day 2 goes first although it is written second: 30 - 10 leaves 20 for the 25 of
    // day 9, so 5 stay open on id 1. Entry order would leave 5 on id 2 instead.
    QTest::newRow("buys 30 against sells 10, 25 (date order, not entry order)")
        << "5:30" << "9:25 2:10" << "S 1:5";
    QTest::newRow("an exact fill closes the row") << "1:50" << "1:20 2:30 3:40" << "S 3:40";
}

void TestBillGeneration::marksOpenQuantities() {
    QFETCH(QString, buys);
    QFETCH(QString, sells);
    QFETCH(QString, expected);
    // Ids: buys from 0 in the order written, sells after them.
    qint64 id = 0;
    // Reads day:quantity pairs; an empty text gives no legs. The id counter is shared by both
    // calls, so the buys have to be read before the sells or the expected ids no longer fit.
    auto legs = [&](const QString& text) {
        std::vector<OpenLeg> out;
        for (const QString& leg : text.split(u' ', Qt::SkipEmptyParts))
            out.push_back({leg.section(u':', 0, 0).toInt(), id++, leg.section(u':', 1, 1).toDouble()});
        return out;
    };
    std::vector<OpenLeg> b = legs(buys);
    std::vector<OpenLeg> s = legs(sells);
    const OpenMarks marks = openQuantities(b, s);
    QStringList got;
    for (const OpenMark& m : marks.marks) got << QStringLiteral("%1:%2").arg(m.id).arg(m.open);
    // One flag names the side for the whole set of marks. A flat position has no marks and
    // compares as an empty text, whatever the flag says. The marks are not sorted here, so their
    // order is checked as well.
    QCOMPARE(got.isEmpty() ? QString() : QString(marks.buys ? "B " : "S ") + got.join(u' '), expected);
}

void TestBillGeneration::numbersBills() {
    QCOMPARE(billNumber("S01", 3), QString("S01/00003"));
    QCOMPARE(billNumber("2008123", 12345), QString("2008123/12345"));
}

void TestBillGeneration::generatesAndPostsTheHandWorkedSettlement() {
    Fixture f;
    f.prompter.expectMessage(kBillGenerated, Icon::Information);
    RunContext run = f.run();
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    // The old rows stay first and unchanged, and the new ones follow in posting order. A journal
    // posted at another point would take a different serial and fail here.
    QCOMPARE(f.ledger(), kLedgerBefore + kPosted);
    QCOMPARE(f.trades(), kTradesBilled);
    QCOMPARE(f.charges(), kChargesBefore + kRoundOffs);
    QCOMPARE(f.commission(), kCommissionPosted);
    QCOMPARE(f.settlements(), QStringList({"NSE-EQ|E01|0", "NSE-FO|S00|-1", "NSE-FO|S01|-1"}));
    QCOMPARE(f.progress.statuses, QStringList({"Generating bills for sett. no. - S01", "Posting Bills ...",
                                               "Bill Posting Completed."}));
    QCOMPARE(f.progress.maximum, qint64(4));
    QCOMPARE(f.progress.value, qint64(4));
    QCOMPARE(f.progress.finished, 1);

    // Every journal of more than one row balances; each party's postings of
    // the settlement come to its bill (and, for C001, its remisier share).
    QCOMPARE(f.rows("SELECT SrNo, round(sum(DAmt) - sum(CAmt), 6) FROM Ledger WHERE Type = 'VJV' AND "
                    "BookCode = 'NSE-FO' AND SettCode = 'S01' GROUP BY SrNo HAVING count(*) > 1 ORDER BY SrNo"),
             QStringList({"043002|0", "043007|0"}));
    // C001 comes to -88115 + 17623 = -70492. OTH1 is asked for but has no such rows, so GROUP BY
    // gives no line for it.
    QCOMPARE(f.rows("SELECT PtyCode, round(sum(CAmt) - sum(DAmt), 6) FROM Ledger WHERE BookCode = 'NSE-FO' AND "
                    "SettCode = 'S01' AND PtyCode IN ('BRK1', 'C001', 'C002', 'OTH1') GROUP BY PtyCode "
                    "ORDER BY PtyCode"),
             QStringList({"BRK1|97205", "C001|-70492", "C002|21027"}));
}

void TestBillGeneration::cashSettlementHasNoOpenMarks() {
    // NSE-EQ E01: C001 buys 10 x 100.25 and sells 4 x 100.75: -599.50, brokerage
    // 2.50 + 1.00; BRK1 sells 10 x 100.01 and buys 4 x 100.99: 596.14, brokerage
    // 0.10 + 0.04. No round-off code on NSE-EQ; C001's remisier code has no NSE-EQ
    // rows and posts nothing, so the income takes the first serial of its book.
    Fixture f;
    f.prompter.expectMessage(kBillGenerated, Icon::Information);
    RunContext run = f.run("NSE-EQ", "E01");
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Done);
    // The 596.14 keeps its paise, as nothing rounds it off here. Income is 2.50 + 1.00 - 0.10 -
    // 0.04 = 3.36, with the broker's brokerage subtracted. Serials run per book, so the 043001 of
    // NSE-FO does not push this one on.
    QCOMPARE(f.ledger(),
             kLedgerBefore + QStringList({
                                 "Bill|NSE-EQ|E01|30/04/2008|E01/00001|BRK1|Exchange Broker|NULL|NULL|NULL|0|596.14|NULL",
                                 "Bill|NSE-EQ|E01|30/04/2008|E01/00002|C001|Client One|NULL|NULL|NULL|599.5|0|NULL",
                                 "VJV|NSE-EQ|E01|30/04/2008|043001|BRKG|Brokerage Income|NULL|NULL|NULL|0|3.36|NULL",
                             }));
    const QStringList trades = f.trades();
    QCOMPARE(trades.mid(7), QStringList({"8|E01/00002|E01/00001|30/04/2008|NULL|NULL",
                                         "9|E01/00001|E01/00002|30/04/2008|NULL|NULL"}));
    QCOMPARE(trades.mid(0, 7).join(u'\n').count("30/04/2008"), 1);  // only S00's trade carries a bill date
}

void TestBillGeneration::regeneratesWithTheSameNumbersAndNoDuplicates() {
    Fixture f;
    // This row comes from no bill of S01. The regeneration has to clear it when it stores the bill
    // numbers it replaces.
    f.db().exec("INSERT INTO vBillBack (PtyCode, BillNo) VALUES ('OLD', 'X/00001')");
    f.prompter.expectMessage(kBillGenerated, Icon::Information);
    f.prompter.expectYesNo(kRegenerateBill, Answer::Yes);
    f.prompter.expectMessage(kBillGenerated, Icon::Information);
    RunContext run = f.run();
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Done);
    // Marks the option marking or an earlier run left on rows the bills now
    // close are not kept.
    f.db().exec("UPDATE Trade SET BBillOpn = 77, SBillOpn = 77 WHERE TradeId IN (1, 3)");
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    // The journals get 043002 to 043007 again, which works only if the old ones are gone before
    // new serials are looked up; otherwise they would go on from 043008.
    QCOMPARE(f.ledger(), kLedgerBefore + kPosted);
    QCOMPARE(f.trades(), kTradesBilled);  // the brought-forward option row keeps its marks
    QCOMPARE(f.charges(), kChargesBefore + kRoundOffs);
    QCOMPARE(f.commission(), kCommissionPosted);
    QCOMPARE(f.rows("SELECT PtyCode, BillNo FROM vBillBack ORDER BY PtyCode"),
             QStringList({"BRK1|S01/00001", "C001|S01/00002", "C002|S01/00003", "OTH1|S01/00004"}));
}

void TestBillGeneration::regenerationDeclinedChangesNothing() {
    Fixture f;
    f.prompter.expectMessage(kBillGenerated, Icon::Information);
    f.prompter.expectYesNo(kRegenerateBill, Answer::No);
    RunContext run = f.run();
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Done);
    // Taken between the two runs, because the state to keep is the billed one.
    const QStringList before = f.state();
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Declined);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.state(), before);
}

void TestBillGeneration::missingIncomeAccountIsRefusedBeforeAnythingIsPosted() {
    Fixture f;
    f.db().exec("DELETE FROM Party WHERE PtyCode = 'BRKG'");
    const QStringList before = f.state();
    f.prompter.expectMessage(failure("The brokerage income account \"BRKG\" (Config.ini [NSE-FO] BrkgAc) is not in "
                                     "the party master: no bill can be posted.",
                                     "finding the brokerage income account"),
                             Icon::Critical);
    RunContext run = f.run();
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.state(), before);
    // A failed run has to finish the progress display too, and just once.
    QCOMPARE(f.progress.finished, 1);
}

void TestBillGeneration::missingIncomeAccountKeyTakesTheDefaultAndWritesItBack() {
    Fixture f;
    f.setIni("NSE-EQ", "BrkgAc", "");
    f.prompter.expectMessage(
        "The brokerage income account \"ZBRKG\" (Config.ini [NSE-EQ] BrkgAc) is not in the party master: no bill can "
        "be posted.\nWhile finding the brokerage income account (NSE-EQ settlement E01): nothing has been changed.",
        Icon::Critical);
    RunContext run = f.run("NSE-EQ", "E01");
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Failed);
    // The default stays in the ini although the run failed: the rollback covers the database, not
    // the file.
    QCOMPARE(ReadINI("NSE-EQ", "BrkgAc", f.ctx.configPath()), QString("ZBRKG"));

    f.db().exec("INSERT INTO Party (PtyCode, PtyName, Type) VALUES ('ZBRKG', 'Default Income', 'INCOME')");
    f.prompter.expectMessage(kBillGenerated, Icon::Information);
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.ledger().last(), QString("VJV|NSE-EQ|E01|30/04/2008|043001|ZBRKG|Default Income|NULL|NULL|NULL|0|3.36|NULL"));
}

void TestBillGeneration::settlementWithoutBillDateIsRefused() {
    Fixture f;
    const QStringList before = f.state();
    f.prompter.expectMessage("Settlement S01 of NSE-FO has no bill date: no bill has been generated.", Icon::Critical);
    RunContext run = f.run();
    // A default-built QDate is null. This refusal has its own wording, without the line that names
    // the action under way.
    run.billDate = QDate();
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.state(), before);
}

void TestBillGeneration::forcedFailureLeavesEverythingAsItWas_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("message");
    // Failures while posting carry this heading before the database text; those in the open marks,
    // the numbering and the billed mark show the database text alone.
    const QString posting = kLedgerEffectFailed + "\nErr : forced";
    // C002 is the last bill posted, so the ledger already holds the rows of BRK1 and C001 when
    // this fails, and the rollback has something to undo.
    QTest::newRow("a bill row") << "AFTER INSERT ON Ledger WHEN NEW.PtyCode = 'C002'"
                                << failure(posting, "posting the bill of C002");
    QTest::newRow("the remisier sharing") << "AFTER INSERT ON Ledger WHEN NEW.\"Desc\" LIKE 'RPL:%'"
                                          << failure(posting, "posting the remisier sharing of the bill of C001");
    QTest::newRow("a round-off row") << "AFTER INSERT ON ChrgReg WHEN NEW.ChargeOn = 'RND' AND NEW.PtyCode = 'C002'"
                                     << failure(posting, "writing the round-off of the bill of C002");
    QTest::newRow("the commission") << "AFTER UPDATE OF PostFlag ON CmsnReg WHEN NEW.PostFlag = -1"
                                    << failure(posting, "posting the commission of the account CMS1");
    QTest::newRow("an open mark") << "AFTER UPDATE OF SBillOpn ON Trade WHEN NEW.SBillOpn = 10"
                                  << failure("forced", "marking the open quantities");
    QTest::newRow("the numbering") << "AFTER UPDATE OF BBillNo ON Trade WHEN NEW.BBillNo = 'S01/00003'"
                                   << failure("forced", "numbering the bills");
    QTest::newRow("the billed mark") << "AFTER UPDATE OF BillPrc ON Settlement"
                                     << failure("forced", "marking the settlement billed");
}

void TestBillGeneration::forcedFailureLeavesEverythingAsItWas() {
    QFETCH(QString, trigger);
    QFETCH(QString, message);
    Fixture f;
    // ABORT takes back just the statement that fired the trigger, so earlier postings disappear
    // only through the step's own rollback.
    f.db().exec("CREATE TRIGGER forced " + trigger + " BEGIN SELECT RAISE(ABORT, 'forced'); END");
    const QStringList before = f.state();
    f.prompter.expectMessage(message, Icon::Critical);
    RunContext run = f.run();
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.state(), before);
    QCOMPARE(f.db().transactionDepth(), 0);
}

void TestBillGeneration::failedRegenerationKeepsTheEarlierBills() {
    Fixture f;
    f.prompter.expectMessage(kBillGenerated, Icon::Information);
    RunContext run = f.run();
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Done);
    const QStringList billed = f.state();
    // Created after the first run so that one can post. The second run fails at its first new
    // bill, and the old bills come back only if their removal is in the same transaction as the
    // new postings.
    f.db().exec("CREATE TRIGGER forced AFTER INSERT ON Ledger WHEN NEW.Type = 'Bill' BEGIN "
                "SELECT RAISE(ABORT, 'disk full'); END");
    f.prompter.expectYesNo(kRegenerateBill, Answer::Yes);
    f.prompter.expectMessage(failure(kLedgerEffectFailed + "\nErr : disk full", "posting the bill of BRK1"),
                             Icon::Critical);
    QCOMPARE(GenerateSettlementBills(run), StepOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.state(), billed);
}

void TestBillGeneration::optionMarkingRunsInsideTheStep() {
    Fixture f;
    int calls = 0;
    int depth = -1;
    // The marking writes through the connection of the run it is given, so its changes join the
    // step's transaction; the depth of 1 checked below confirms that one is open. Returning true
    // lets the step go on.
    const OptionMarking marking = [&](RunContext& r) {
        ++calls;
        depth = r.db->transactionDepth();
        // What the marking writes on brought-forward option rows stays; on
        // the other rows the bills' own marks replace it.
        r.db->exec("UPDATE Trade SET BBillOpn = 60, SBillOpn = 60 WHERE SettCode = 'S01' AND TrdType LIKE 'OPT%'");
        return true;
    };
    f.prompter.expectMessage(kBillGenerated, Icon::Information);
    RunContext run = f.run();
    QCOMPARE(GenerateSettlementBills(run, marking), StepOutcome::Done);
    QCOMPARE(calls, 1);
    QCOMPARE(depth, 1);
    // A copy, because just trade 5 differs: 60 from the marking where the fixture had 100.
    QStringList expected = kTradesBilled;
    expected[4] = "5|S01/00003|S01/00004|30/04/2008|60|60";
    QCOMPARE(f.trades(), expected);
    QCOMPARE(f.ledger(), kLedgerBefore + kPosted);

    // A later failure takes the marking back with everything else.
    Fixture g;
    g.db().exec("CREATE TRIGGER forced AFTER INSERT ON Ledger BEGIN SELECT RAISE(ABORT, 'forced'); END");
    const QStringList before = g.state();
    g.prompter.expectMessage(failure(kLedgerEffectFailed + "\nErr : forced", "posting the bill of BRK1"),
                             Icon::Critical);
    RunContext run2 = g.run();
    QCOMPARE(GenerateSettlementBills(run2, marking), StepOutcome::Failed);
    QVERIFY2(g.prompter.ok(), qPrintable(g.prompter.problems()));
    QCOMPARE(g.state(), before);
}

void TestBillGeneration::failedOptionMarkingChangesNothing() {
    Fixture f;
    const QStringList before = f.state();
    const OptionMarking marking = [](RunContext& r) {
        // Without a WHERE, trades of other settlements and exchanges change as well, so the
        // comparison also covers rows these bills do not touch.
        r.db->exec("UPDATE Trade SET BBillOpn = 1");
        return false;
    };
    f.prompter.expectMessage(failure(kOptionMarkingFailed, "marking the open option positions"), Icon::Critical);
    RunContext run = f.run();
    QCOMPARE(GenerateSettlementBills(run, marking), StepOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.state(), before);
}

QTEST_GUILESS_MAIN(TestBillGeneration)
#include "tst_billgeneration.moc"
