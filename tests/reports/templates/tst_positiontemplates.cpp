// The template sauda summary, profit and loss summary and open position
// statement: the rows and formulas handed to the viewer, checked against the
// figures of their text statements on the same small settlement, and the
// faults they mend.

#include "TemplateRequest.h"
#include "../ReportCases21.h"
#include "../SettlementFixture21.h"
#include "Database.h"
#include "TestDoubles.h"
#include "engine/Print.h"
#include "templates/PositionTemplates.h"
#include "templates/TemplateRender.h"
#include "templates/TemplateViewer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports;
using namespace quillon::reports::templates;

namespace {

// The line break and the ten spaces of indent are part of the text the tests expect, so a change
// to the wording of the question has to be made here too.
const QString kChoicePrompt =
    QStringLiteral("Press 'C' - Clientwise Openposition\n          'S' - Serieswise Openposition");
const QString kCfQuestion = QStringLiteral("Open Position With C/f Position");

// One request in the "New" style, the viewer lent by the test.
struct TemplateRun : template_request::Request {
    // The reports write the owner in capitals and join the address parts with a comma and a space,
    // so the three parts after the name come out as "12 MARKET ROAD, FORT, MUMBAI". The report
    // folder stays empty.
    explicit TemplateRun(const QString& db, int header = 1)
        : template_request::Request(db, {.reportFolder = {},
                                         .header = header,
                                         .owner = {QStringLiteral("Quillon Securities Ltd"), QStringLiteral("12 Market Road"),
                                                     QStringLiteral("Fort"), QStringLiteral("Mumbai")}}) {}

    // The report member takes the party before the settlement, while this helper takes the
    // settlement second and the party last, so the arguments are reordered here. A true result
    // means that the call went through, not that a report was shown: the failure test gets true
    // together with an error message.
    bool saudaSummary(const QString& ex, const QString& sett, const QString& from, const QString& to,
                      const QString& party = {}) {
        return invoke(QStringLiteral("SaudaSummary"), {ex, from, to, party, sett, true, QStringLiteral("Format 1")});
    }
    // No settlement is passed, because this report covers a period across settlements; its
    // subtitle therefore reads "SETTL : ALL".
    bool pnlSummary(const QString& ex, const QString& from, const QString& to, const QString& party = {}) {
        return invoke(QStringLiteral("SaudaSumm_Cummulative"), {ex, from, to, party});
    }
    // The open position member: the choice asked, then (derivatives) the
    // carried-forward question with `cf`.
    bool openPositions(const QString& choice, const QString& ex, const QString& sett, const QString& from,
                       const QString& to, const QString& mode, std::optional<Answer> cf, const QString& party = {}) {
        // Answers are queued before the call, in the order in which the report asks, because the
        // report runs to its end inside invoke.
        prompter.expectInput(kChoicePrompt, choice);
        // With nullopt no answer is queued, which is how the cash test states that the question
        // must not come up.
        if (cf) prompter.expectYesNo(kCfQuestion, *cf);
        return invoke(QStringLiteral("OpenPs"), {ex, sett, from, to, party, mode});
    }
    // Needs at least one shown report. After a failed run it would still give the report of the
    // run before, so the failure test counts the shown reports instead. The reference points into
    // the viewer's list, so a test that compares two reports uses two TemplateRun objects.
    const TemplateReport& last() const { return viewer.shown.last(); }
};

// A row of zOP as the tests compare it.
struct Row {
    // The meaning of second, compared with NSEShort, depends on the report: the expiry date for a
    // derivative series, the short group for a cash product, the type FUT or OPT in the profit and
    // loss summary, and empty on a charge row.
    QString party, series, second;
    // On a trade row net is bf minus st, for quantity and amount alike: 280000 against 285000
    // gives -5000. A charge row breaks this rule, as it has zeros everywhere except in netAmt.
    double bfQty, bfAmt, stQty, stAmt, netQty, netAmt;
};

// Gives one row as "column=value" pairs in column order, so that a failed comparison shows the
// whole row and not just the cell that differed.
QString describe(const TemplateReport& r, int i) {
    QStringList parts;
    for (const QString& c : r.columns) parts << c + u'=' + r.value(i, c).toString();
    return parts.join(QStringLiteral(", "));
}

// The summary rows of a report, in the order handed, against `expected`.
void compareSummaryRows(const TemplateReport& r, const QList<Row>& expected) {
    // Checked before the loop, so that the loop can index both lists with the same i.
    QCOMPARE(r.rows.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const Row& e = expected[i];
        const QString where = describe(r, i);
        // Comparing as text makes a null cell equal to an empty one, which is what the empty
        // second field of the charge rows relies on.
        QVERIFY2(r.value(i, QStringLiteral("PtyCode")).toString() == e.party, qPrintable(where));
        QVERIFY2(r.value(i, QStringLiteral("ScpName")).toString() == e.series, qPrintable(where));
        QVERIFY2(r.value(i, QStringLiteral("NSEShort")).toString() == e.second, qPrintable(where));
        // qFuzzyCompare has a relative tolerance, which shrinks to nothing at zero, so a tiny
        // rounding residue would not match an expected 0. Adding 1 to both sides moves the
        // comparison away from zero, while an amount such as 2800200 is still held to a few
        // millionths.
        QVERIFY2(qFuzzyCompare(1 + r.value(i, QStringLiteral("BFQty")).toDouble(), 1 + e.bfQty), qPrintable(where));
        QVERIFY2(qFuzzyCompare(1 + r.value(i, QStringLiteral("BFAmt")).toDouble(), 1 + e.bfAmt), qPrintable(where));
        QVERIFY2(qFuzzyCompare(1 + r.value(i, QStringLiteral("STQty")).toDouble(), 1 + e.stQty), qPrintable(where));
        QVERIFY2(qFuzzyCompare(1 + r.value(i, QStringLiteral("STAmt")).toDouble(), 1 + e.stAmt), qPrintable(where));
        QVERIFY2(qFuzzyCompare(1 + r.value(i, QStringLiteral("NetQty")).toDouble(), 1 + e.netQty), qPrintable(where));
        QVERIFY2(qFuzzyCompare(1 + r.value(i, QStringLiteral("NetAmt")).toDouble(), 1 + e.netAmt), qPrintable(where));
    }
}

// Sum of a column over the rows of one party.
double partySum(const TemplateReport& r, const QString& party, const QString& column) {
    // A party without rows gives 0, the same as a party whose amounts cancel out, so the tests
    // compare the rows themselves before they use these sums.
    double sum = 0;
    for (int i = 0; i < r.rows.size(); ++i)
        if (r.value(i, QStringLiteral("PtyCode")).toString() == party) sum += r.value(i, column).toDouble();
    return sum;
}

// Keeps the row order, so comparing the list also checks the sorting. Numbers appear in their
// shortest form, "2" or "2950.5", and expected values have to be written that way.
QStringList columnTexts(const TemplateReport& r, const QString& column) {
    QStringList out;
    for (int i = 0; i < r.rows.size(); ++i) out << r.value(i, column).toString();
    return out;
}

} // namespace

// Qt Test runs initTestCase once before the other slots, and a slot whose name ends in _data
// supplies the cases of its namesake. The tests share one year file but open their own TemplateRun
// on it, so they do not depend on each other's order as long as none of them commits a change to
// that file.
class TestPositionTemplates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void saudaSummaryWholeSettlement();
    void saudaSummaryPartOfTheSettlement();
    void saudaSummaryCashSettlement();
    void pnlSummaryOneRowPerSymbolWithCharges();
    void seriesSharedByTwoExchangesCountOnce();
    void openPositionClientwise_data();
    void openPositionClientwise();
    void openPositionCashIsNeverAsked();
    void openPositionRates_data();
    void openPositionRates();
    void openPositionSerieswiseFormulas();
    void partyFilterIsBound();
    void failureRollsBackAndShowsNothing_data();
    void failureRollsBackAndShowsNothing();
    void scratchRowsStayWithTheConnection();
    void renderedPages_data();
    void renderedPages();

private:
    // Removes its folder, and the year file in it, when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_db;
};

void TestPositionTemplates::initTestCase() {
    // Creating the temporary folder can fail, and then no path in it would be usable. A failure
    // here makes Qt Test skip the remaining tests.
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    reportsfixture::makeSettlementFixture21(m_db);
}

// The whole settlement: brought-forward, carried-forward and exercise rows
// count. Every figure is the text summary's (saudasummary/fo-full-settlement).
void TestPositionTemplates::saudaSummaryWholeSettlement() {
    // The expected list also fixes the order: parties come as BRK, A01, B02, C03, OTH, which is
    // not alphabetical, and within a party the futures stand before the options, with symbols and
    // then expiries ascending.
    TemplateRun run(m_db);
    QVERIFY(run.saudaSummary(QStringLiteral("NSE-FO"), QStringLiteral("2009001"), QStringLiteral("01/03/2009"),
                             QStringLiteral("31/03/2009")));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& r = run.last();
    QCOMPARE(r.templateFile, QStringLiteral("zsaudasummary.rpt"));
    compareSummaryRows(
        r, {
               {"BRK", "BANKNIFTY 26MAR2009 FUT LONG NAME SERIES", "26/03/2009", 25, 102500, 0, 0, 25, 102500},
               {"BRK", "NIFTY 26MAR2009 FUT", "26/03/2009", 100, 280000, 100, 285000, 0, -5000},
               {"BRK", "NIFTY 30APR2009 FUT", "30/04/2009", 150, 405000, 150, 442500, 0, -37500},
               {"BRK", "NIFTY 26MAR2009 CE 3000", "26/03/2009", 200, 9000, 100, 6000, 100, 3000},
               {"A01", "BANKNIFTY 26MAR2009 FUT LONG NAME SERIES", "26/03/2009", 0, 0, 25, 102525, -25, -102525},
               {"A01", "NIFTY 26MAR2009 FUT", "26/03/2009", 100, 284950, 100, 280050, 0, 4900},
               {"A01", "NIFTY 30APR2009 FUT", "30/04/2009", 0, 0, 50, 145025, -50, -145025},
               {"B02", "NIFTY 30APR2009 FUT", "30/04/2009", 50, 144975, 0, 0, 50, 144975},
               {"B02", "NIFTY 26MAR2009 CE 3000", "26/03/2009", 100, 5980, 200, 9050, -100, -3070},
               {"C03", "NIFTY 26MAR2009 FUT", "26/03/2009", 50, 140495, 0, 0, 50, 140495},
               {"C03", "NIFTY 30APR2009 FUT", "30/04/2009", 150, 442500, 150, 405000, 0, 37500},
               {"OTH", "NIFTY 26MAR2009 FUT", "26/03/2009", 0, 0, 50, 140500, -50, -140500},
           });
    // The first four rows are BRK's, three futures and the option, so this checks the type on both
    // sides of the change.
    QCOMPARE(columnTexts(r, QStringLiteral("TrdType")).mid(0, 4),
             (QStringList{"FUT", "FUT", "FUT", "OPT"}));
    QCOMPARE(r.value(0, QStringLiteral("ExCode")).toString(), QStringLiteral("NSE-FO"));
    QCOMPARE(r.value(0, QStringLiteral("SettCode")).toString(), QStringLiteral("2009001"));
    // The lot belongs to the series, not to the exchange: row 0 is BANKNIFTY with 25 and row 1 is
    // NIFTY with 50.
    QCOMPARE(r.value(0, QStringLiteral("MktLot")).toDouble(), 25.0);
    QCOMPARE(r.value(1, QStringLiteral("MktLot")).toDouble(), 50.0);
    QCOMPARE(r.value(1, QStringLiteral("TMulti")).toDouble(), 1.0);
    // The text summary's TOTAL NET less its charges ("EXP."; a broker's are
    // added): BRK 63000.75 - 0.75, A01 -242663.60 + 13.60, B02 141901.75 + 3.25.
    QCOMPARE(partySum(r, QStringLiteral("BRK"), QStringLiteral("NetAmt")), 63000.0);
    // Worked from the rows above: -102525 + 4900 - 145025 = -242650.
    QCOMPARE(partySum(r, QStringLiteral("A01"), QStringLiteral("NetAmt")), -242650.0);
    QCOMPARE(partySum(r, QStringLiteral("B02"), QStringLiteral("NetAmt")), 141905.0);

    // The formulas: the three every template has, no title of its own.
    QCOMPARE(r.formulas.keys(), (QStringList{"ownadd", "ownname", "subtitle"}));
    // The owner was given in mixed case, so this also checks the conversion to capitals.
    QCOMPARE(r.formulaText(QStringLiteral("ownname")), QStringLiteral("QUILLON SECURITIES LTD"));
    QCOMPARE(r.formulaText(QStringLiteral("ownadd")), QStringLiteral("12 MARKET ROAD, FORT, MUMBAI"));
    QCOMPARE(r.formulaText(QStringLiteral("subtitle")),
             QStringLiteral("EX. : NSE-FO, SETTL : 2009001, PERIOD : 01/03/2009 - 31/03/2009"));
}

// Part of the settlement: only trades and exercises of those dates; the
// same dates written otherwise still mean the whole settlement.
void TestPositionTemplates::saudaSummaryPartOfTheSettlement() {
    // Against the whole settlement four rows drop out: BANKNIFTY of BRK and A01, and NIFTY APR of
    // BRK and C03. The option rows stay but lose one side: BRK's 100 sold for 6000 and B02's 100
    // bought for 5980 lie outside these dates.
    TemplateRun run(m_db);
    QVERIFY(run.saudaSummary(QStringLiteral("NSE-FO"), QStringLiteral("2009001"), QStringLiteral("02/03/2009"),
                             QStringLiteral("05/03/2009")));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    compareSummaryRows(run.last(),
                       {
                           {"BRK", "NIFTY 26MAR2009 FUT", "26/03/2009", 100, 280000, 100, 285000, 0, -5000},
                           {"BRK", "NIFTY 26MAR2009 CE 3000", "26/03/2009", 200, 9000, 0, 0, 200, 9000},
                           {"A01", "NIFTY 26MAR2009 FUT", "26/03/2009", 100, 284950, 100, 280050, 0, 4900},
                           {"A01", "NIFTY 30APR2009 FUT", "30/04/2009", 0, 0, 50, 145025, -50, -145025},
                           {"B02", "NIFTY 30APR2009 FUT", "30/04/2009", 50, 144975, 0, 0, 50, 144975},
                           {"B02", "NIFTY 26MAR2009 CE 3000", "26/03/2009", 0, 0, 200, 9050, -200, -9050},
                           {"C03", "NIFTY 26MAR2009 FUT", "26/03/2009", 50, 140495, 0, 0, 50, 140495},
                           {"OTH", "NIFTY 26MAR2009 FUT", "26/03/2009", 0, 0, 50, 140500, -50, -140500},
                       });

    // The dates are written without leading zeros, so comparing them as text with the settlement's
    // own dates would take this for a part of it.
    TemplateRun whole(m_db);
    QVERIFY(whole.saudaSummary(QStringLiteral("NSE-FO"), QStringLiteral("2009001"), QStringLiteral("1/3/2009"),
                               QStringLiteral("31/3/2009")));
    // Twelve is the length of the full list in the test before, which includes rows made of
    // brought-forward and carried-forward entries, such as C03's NIFTY APR.
    QCOMPARE(whole.last().rows.size(), 12);
}

// A cash settlement takes the product's short group and market lot.
void TestPositionTemplates::saudaSummaryCashSettlement() {
    // BRK and A01 mirror each other in quantity, 10 and 4 against 4 and 10, but not in amount: BRK
    // has 6080 where A01 has 6073.92. A row filled with the other party's amount would therefore
    // be noticed.
    TemplateRun run(m_db);
    QVERIFY(run.saudaSummary(QStringLiteral("NSE-EQ"), QStringLiteral("2009045"), QStringLiteral("02/03/2009"),
                             QStringLiteral("03/03/2009")));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    const TemplateReport& r = run.last();
    compareSummaryRows(r, {
                              {"BRK", "RELIANCE INDUSTRIES LTD", "EQ", 10, 15000, 4, 6080, 6, 8920},
                              {"A01", "RELIANCE INDUSTRIES LTD", "EQ", 4, 6073.92, 10, 15015, -6, -8941.08},
                              {"B02", "INFOSYS TECHNOLOGIES", "BE", 25, 30831.75, 0, 0, 25, 30831.75},
                              {"C03", "INFOSYS TECHNOLOGIES", "BE", 0, 0, 25, 30893.25, -25, -30893.25},
                          });
    QCOMPARE(r.value(0, QStringLiteral("MktLot")).toDouble(), 1.0);
    QCOMPARE(r.value(0, QStringLiteral("TrdType")).toString(), QStringLiteral("EQ"));
}

// The derivative profit and loss summary has one row per party, type and
// symbol whatever the expiries; the charges of the period follow as rows of
// their own. Every figure is the text summary's (cumsummary/nse-fo).
void TestPositionTemplates::pnlSummaryOneRowPerSymbolWithCharges() {
    // The rows are those of the sauda summary with the expiries added up. For BRK's NIFTY futures,
    // MAR 100 and APR 150 make 250, the amounts 280000 + 405000 make 685000 against 285000 +
    // 442500 = 727500, and the net is -42500.
    TemplateRun run(m_db);
    QVERIFY(run.pnlSummary(QStringLiteral("NSE-FO"), QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009")));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    const TemplateReport& r = run.last();
    QCOMPARE(r.templateFile, QStringLiteral("zsaudasummary.rpt"));
    // Both summaries use the same template file. This one hands over a title formula, while the
    // sauda summary hands over none and leaves the template's own heading in place.
    QCOMPARE(r.formulaText(QStringLiteral("title")),
             QStringLiteral("CLIENTWS/SCRIPTWS PROFIT/LOSS SUMMARY (CUMULATIVE)"));
    QCOMPARE(r.formulaText(QStringLiteral("subtitle")),
             QStringLiteral("EX. : NSE-FO, SETTL : ALL, PERIOD : 01/03/2009 - 31/03/2009"));
    // Brought-forward options are left out (none here); the brought-forward
    // and carried-forward futures count.
    compareSummaryRows(
        r, {
               {"BRK", "BANKNIFTY", "FUT", 25, 102500, 0, 0, 25, 102500},
               {"BRK", "NIFTY", "FUT", 250, 685000, 250, 727500, 0, -42500},
               {"BRK", "NIFTY", "OPT", 200, 9000, 100, 6000, 100, 3000},
               {"A01", "BANKNIFTY", "FUT", 0, 0, 25, 102525, -25, -102525},
               {"A01", "NIFTY", "FUT", 100, 284950, 150, 425075, -50, -140125},
               {"B02", "NIFTY", "FUT", 50, 144975, 0, 0, 50, 144975},
               {"B02", "NIFTY", "OPT", 100, 5980, 200, 9050, -100, -3070},
               {"C03", "NIFTY", "FUT", 200, 582995, 150, 405000, 50, 177995},
               {"OTH", "NIFTY", "FUT", 0, 0, 50, 140500, -50, -140500},
               // Charges: a broker's added, a client's subtracted; ZZ9 has
               // no trades and so no charge row.
               {"BRK", "ZTURNOVER CHARGES", "", 0, 0, 0, 0, 0, 0.75},
               {"A01", "ZSECURITIES TRANSACTION TAX", "", 0, 0, 0, 0, 0, -12.5},
               {"A01", "ZTURNOVER CHARGES", "", 0, 0, 0, 0, 0, -1.1},
               {"B02", "ZSECURITIES TRANSACTION TAX", "", 0, 0, 0, 0, 0, -3.25},
           });
    // Rows 0 to 8 are trades, grouped by symbol, so the symbol serves as both code and name. The
    // charge rows start at 9, after the trades of all the parties rather than behind those of
    // their own party; a new trade row in the expected list shifts both loop bounds.
    for (int i = 0; i < 9; ++i) QCOMPARE(r.value(i, QStringLiteral("ScpCode")), r.value(i, QStringLiteral("ScpName")));
    for (int i = 9; i < r.rows.size(); ++i) {
        // Type and code hold the same fixed mark on a charge row; the name of the charge stands in
        // ScpName, with a leading Z.
        QCOMPARE(r.value(i, QStringLiteral("TrdType")).toString(), QStringLiteral("ZCHRG"));
        QCOMPARE(r.value(i, QStringLiteral("ScpCode")).toString(), QStringLiteral("ZCHRG"));
    }
    // A row can add up several settlements, so it carries no settlement code.
    QVERIFY(r.value(0, QStringLiteral("SettCode")).isNull());
    // The party's NET AMOUNT of the text summary: trades less charges.
    QCOMPARE(partySum(r, QStringLiteral("A01"), QStringLiteral("NetAmt")), -242663.6);
    // Worked from the rows: 102500 - 42500 + 3000 = 63000, and the broker's charge of 0.75 is
    // added.
    QCOMPARE(partySum(r, QStringLiteral("BRK"), QStringLiteral("NetAmt")), 63000.75);

    // A period before the charges: no charge rows at all.
    TemplateRun early(m_db);
    QVERIFY(early.pnlSummary(QStringLiteral("NSE-FO"), QStringLiteral("01/03/2009"), QStringLiteral("02/03/2009")));
    QVERIFY(!columnTexts(early.last(), QStringLiteral("TrdType")).contains(QStringLiteral("ZCHRG")));
    // Without this check an empty report would also pass the test for missing charge rows.
    QVERIFY(!early.last().rows.isEmpty());
}

// GOLD is a series of MCX and of NCDEX under one code: its trades on MCX
// count once in every report.
void TestPositionTemplates::seriesSharedByTwoExchangesCountOnce() {
    // A join on the series code alone would find GOLD on both exchanges and double the row, giving
    // BRK 4 and 5600000 in place of 2 and 2800000. The three reports are run one after the other
    // because each has to keep the exchanges apart.
    TemplateRun pnl(m_db);
    QVERIFY(pnl.pnlSummary(QStringLiteral("MCX"), QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009")));
    compareSummaryRows(pnl.last(), {
                                       {"BRK", "GOLD", "FUT", 2, 2800000, 0, 0, 2, 2800000},
                                       {"A01", "GOLD", "FUT", 0, 0, 2, 2800200, -2, -2800200},
                                       {"A01", "ZCOMMODITY TAX", "", 0, 0, 0, 0, 0, -5.6},
                                   });

    // Here the rows are per series, so the name includes the expiry and the second column is a
    // date, where the profit and loss summary shows GOLD and FUT.
    TemplateRun sauda(m_db);
    QVERIFY(sauda.saudaSummary(QStringLiteral("MCX"), QStringLiteral("2009M1"), QStringLiteral("01/03/2009"),
                               QStringLiteral("31/03/2009")));
    compareSummaryRows(sauda.last(), {
                                         {"BRK", "GOLD 05APR2009", "05/04/2009", 2, 2800000, 0, 0, 2, 2800000},
                                         {"A01", "GOLD 05APR2009", "05/04/2009", 0, 0, 2, 2800200, -2, -2800200},
                                     });

    // MCX is treated as a derivative exchange, so the carried-forward question comes up and needs
    // an answer.
    TemplateRun open(m_db);
    QVERIFY(open.openPositions(QStringLiteral("C"), QStringLiteral("MCX"), QStringLiteral("2009M1"),
                               QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"), QStringLiteral("WOPL"),
                               Answer::Yes));
    QVERIFY2(open.prompter.ok(), qPrintable(open.prompter.problems()));
    QCOMPARE(columnTexts(open.last(), QStringLiteral("NetQty")), (QStringList{"2", "-2"}));
}

void TestPositionTemplates::openPositionClientwise_data() {
    // The answer travels through the data table as an int, and the test turns it back into an
    // Answer.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("rows");      // party|series|NetQty|NetAmt
    QTest::addColumn<QStringList>("squaredOff");  // party|STAmt of its rows
    // No: the carried-forward rows are out, so C03's brought-forward NIFTY
    // APR stays open; the figures are the text statement's
    // (openposition/fo-wopl-without-cf; SQR P/L of A01 and BRK).
    QTest::newRow("without carried forward")
        << int(Answer::No)
        << QStringList{"BRK|BANKNIFTY 26MAR2009 FUT LONG NAME SERIES|25|102500",
                       "BRK|NIFTY 30APR2009 FUT|150|405000",
                       "BRK|NIFTY 26MAR2009 CE 3000|100|3000",
                       "A01|BANKNIFTY 26MAR2009 FUT LONG NAME SERIES|-25|-102525",
                       "A01|NIFTY 30APR2009 FUT|-50|-145025",
                       "B02|NIFTY 30APR2009 FUT|50|144975",
                       "B02|NIFTY 26MAR2009 CE 3000|-100|-3070",
                       "C03|NIFTY 26MAR2009 FUT|50|140495",
                       "C03|NIFTY 30APR2009 FUT|-150|-405000",
                       "OTH|NIFTY 26MAR2009 FUT|-50|-140500"}
        << QStringList{"BRK|-5000", "A01|4900", "B02|0", "C03|0", "OTH|0"};
    // Yes: the carried-forward rows close the NIFTY APR positions of BRK
    // and C03, whose results join their squared-off sums.
    QTest::newRow("with carried forward")
        << int(Answer::Yes)
        << QStringList{"BRK|BANKNIFTY 26MAR2009 FUT LONG NAME SERIES|25|102500",
                       "BRK|NIFTY 26MAR2009 CE 3000|100|3000",
                       "A01|BANKNIFTY 26MAR2009 FUT LONG NAME SERIES|-25|-102525",
                       "A01|NIFTY 30APR2009 FUT|-50|-145025",
                       "B02|NIFTY 30APR2009 FUT|50|144975",
                       "B02|NIFTY 26MAR2009 CE 3000|-100|-3070",
                       "C03|NIFTY 26MAR2009 FUT|50|140495",
                       "OTH|NIFTY 26MAR2009 FUT|-50|-140500"}
        << QStringList{"BRK|-42500", "A01|4900", "B02|0", "C03|37500", "OTH|0"};
}

// A squared-off position (A01 bought and sold 100 NIFTY MAR) is left out;
// its amount is the party's squared-off result, on each of its rows.
void TestPositionTemplates::openPositionClientwise() {
    // STAmt changes its meaning in this report: it holds the party's squared-off result and not
    // the amount of one side, and it repeats on each row of the party, so it must not be summed
    // over the rows.
    QFETCH(int, answer);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, squaredOff);
    TemplateRun run(m_db);
    QVERIFY(run.openPositions(QStringLiteral("C"), QStringLiteral("NSE-FO"), QStringLiteral("2009001"),
                              QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"), QStringLiteral("WOPL"),
                              Answer(answer)));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QCOMPARE(run.viewer.shown.size(), 1);
    const TemplateReport& r = run.last();
    QCOMPARE(r.templateFile, QStringLiteral("zopenps.rpt"));
    // Amounts are written with two decimals and a trailing ".00" is cut off. The default number
    // format keeps six significant digits and would hide the paise of an amount like 102500.50.
    QStringList actual;
    for (int i = 0; i < r.rows.size(); ++i)
        actual << QStringList{r.value(i, QStringLiteral("PtyCode")).toString(),
                              r.value(i, QStringLiteral("ScpName")).toString(),
                              QString::number(r.value(i, QStringLiteral("NetQty")).toDouble()),
                              QString::number(r.value(i, QStringLiteral("NetAmt")).toDouble(), 'f', 2).remove(
                                  QRegularExpression(QStringLiteral("\\.00$")))}
                      .join(u'|');
    QCOMPARE(actual, rows);
    for (const QString& s : squaredOff) {
        const QString party = s.section(u'|', 0, 0);
        const double amount = s.section(u'|', 1).toDouble();
        // A party without rows would pass this loop unchecked; the comparison of the row list
        // above ensures that the named parties are present.
        for (int i = 0; i < r.rows.size(); ++i)
            if (r.value(i, QStringLiteral("PtyCode")).toString() == party)
                QCOMPARE(r.value(i, QStringLiteral("STAmt")).toDouble(), amount);
    }
    // In WOPL mode the rates stay 0, although the fixture has closing rates for this date, as the
    // WPL test shows. The quantities of the two sides are 0 because the row states just the net
    // position.
    for (int i = 0; i < r.rows.size(); ++i) {
        QCOMPARE(r.value(i, QStringLiteral("ScpRate")).toDouble(), 0.0);
        QVERIFY(r.value(i, QStringLiteral("BFQty")).toDouble() == 0 && r.value(i, QStringLiteral("STQty")).toDouble() == 0);
    }
    // Row 0 is BRK's BANKNIFTY future in both cases, so the checks from here on hold for either
    // answer.
    QCOMPARE(r.value(0, QStringLiteral("NSEShort")).toString(), QStringLiteral("26/03/2009"));
    QCOMPARE(r.value(0, QStringLiteral("MktLot")).toDouble(), 25.0);
    QCOMPARE(r.value(0, QStringLiteral("TrdType")).toString(), QStringLiteral("FUT"));
    // The trailing space is part of the title; in WPL mode the words "WITH ESTMT. P/L" follow it.
    QCOMPARE(r.formulaText(QStringLiteral("title")), QStringLiteral("STATEMENT OF OPEN POSITION "));
    QCOMPARE(r.formulaText(QStringLiteral("rptmode")), QStringLiteral("WOPL"));
    QCOMPARE(r.formulaText(QStringLiteral("subtitle")),
             QStringLiteral("EX. : NSE-FO, SETTL : 2009001, PERIOD : 01/03/2009 - 31/03/2009, AS ON DATE : 31/03/2009"));
    // The grouping formula is handed over for the serieswise statement alone; here the template
    // keeps its own grouping by party.
    QVERIFY(!r.hasFormula(QStringLiteral("ptygrp")));
}

// A cash exchange never asks about carried-forward rows; its rows take the
// product's short group and a lot of 1.
void TestPositionTemplates::openPositionCashIsNeverAsked() {
    // No answer is queued for the carried-forward question, so the prompter check below covers its
    // absence. The quantities are the nets of the cash summary: 10 - 4 = 6 for BRK and the
    // opposite for A01.
    TemplateRun run(m_db);
    QVERIFY(run.openPositions(QStringLiteral("C"), QStringLiteral("NSE-EQ"), QStringLiteral("2009045"),
                              QStringLiteral("02/03/2009"), QStringLiteral("03/03/2009"), QStringLiteral("WOPL"),
                              std::nullopt));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    const TemplateReport& r = run.last();
    QCOMPARE(columnTexts(r, QStringLiteral("PtyCode")), (QStringList{"BRK", "A01", "B02", "C03"}));
    QCOMPARE(columnTexts(r, QStringLiteral("NSEShort")), (QStringList{"EQ", "EQ", "BE", "BE"}));
    QCOMPARE(columnTexts(r, QStringLiteral("MktLot")), (QStringList{"1", "1", "1", "1"}));
    QCOMPARE(columnTexts(r, QStringLiteral("NetQty")), (QStringList{"6", "-6", "25", "-25"}));
}

void TestPositionTemplates::openPositionRates_data() {
    // The rates line up with the ten rows of the clientwise case without carried-forward rows:
    // BANKNIFTY 0, NIFTY APR 2950.5, the option 52.35, NIFTY MAR 2900. A change in the sorting or
    // in the fixture's positions changes these lists too.
    QTest::addColumn<QString>("toDate");
    QTest::addColumn<QStringList>("rates");  // ScpRate per row, in order
    // Closing rates of 31/03: BANKNIFTY has none and keeps 0.
    QTest::newRow("rates of the day") << QStringLiteral("31/03/2009")
                                      << QStringList{"0", "2950.5", "52.35", "0", "2950.5", "2950.5", "52.35",
                                                     "2900", "2950.5", "2900"};
    // No closing rate on 30/03: every row keeps 0 and the report is shown.
    QTest::newRow("no rates") << QStringLiteral("30/03/2009")
                              << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
}

void TestPositionTemplates::openPositionRates() {
    QFETCH(QString, toDate);
    QFETCH(QStringList, rates);
    TemplateRun run(m_db);
    // WPL is the mode that looks up closing rates, and it does so for the last day of the period.
    QVERIFY(run.openPositions(QStringLiteral("C"), QStringLiteral("NSE-FO"), QStringLiteral("2009001"),
                              QStringLiteral("01/03/2009"), toDate, QStringLiteral("WPL"), Answer::No));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    const TemplateReport& r = run.last();
    QCOMPARE(columnTexts(r, QStringLiteral("ScpRate")), rates);
    QCOMPARE(r.formulaText(QStringLiteral("title")), QStringLiteral("STATEMENT OF OPEN POSITION WITH ESTMT. P/L"));
    QCOMPARE(r.formulaText(QStringLiteral("rptmode")), QStringLiteral("WPL"));
    // The date of the valuation is the end of the period, so it has to follow the date of the data
    // row.
    QVERIFY(r.formulaText(QStringLiteral("subtitle")).endsWith(QStringLiteral(", AS ON DATE : ") + toDate));
}

// Serieswise the same rows go to the template, regrouped through formulas
// that name columns.
void TestPositionTemplates::openPositionSerieswiseFormulas() {
    // The clientwise run supplies the expected rows, title and subtitle, so this test needs no
    // figures of its own.
    TemplateRun clientwise(m_db);
    QVERIFY(clientwise.openPositions(QStringLiteral("C"), QStringLiteral("NSE-FO"), QStringLiteral("2009001"),
                                     QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"),
                                     QStringLiteral("WPL"), Answer::No));
    TemplateRun run(m_db);
    // The choice is given in lower case here and in capitals elsewhere; both must be accepted.
    QVERIFY(run.openPositions(QStringLiteral("s"), QStringLiteral("NSE-FO"), QStringLiteral("2009001"),
                              QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"), QStringLiteral("WPL"),
                              Answer::No));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    const TemplateReport& r = run.last();
    QCOMPARE(r.templateFile, QStringLiteral("zopenps.rpt"));
    // Equal rows in equal order mean that the regrouping is left entirely to the template and its
    // formulas.
    QCOMPARE(r.rows, clientwise.last().rows);
    // The formulas swap the two levels of the statement: the group is formed from type and series,
    // the places for the party show the type and the series name, and the places for the series
    // show the party's name and code. The values name columns, so they are compared as field lists
    // and not as text.
    QCOMPARE(r.formulas.value(QStringLiteral("ptygrp")), FormulaValue::ofFields({"TrdType", "ScpName"}));
    QCOMPARE(r.formulas.value(QStringLiteral("ptycode")), FormulaValue::ofFields({"TrdType"}));
    QCOMPARE(r.formulas.value(QStringLiteral("ptyname")), FormulaValue::ofFields({"ScpName"}));
    QCOMPARE(r.formulas.value(QStringLiteral("scpname")), FormulaValue::ofFields({"PtyName"}));
    QCOMPARE(r.formulas.value(QStringLiteral("scpshort")), FormulaValue::ofFields({"PtyCode"}));
    QCOMPARE(r.formulas.value(QStringLiteral("title")), clientwise.last().formulas.value(QStringLiteral("title")));
    QCOMPARE(r.formulas.value(QStringLiteral("subtitle")),
             clientwise.last().formulas.value(QStringLiteral("subtitle")));
}

// Quotes and SQL words in the party filter select nothing and harm nothing:
// the report is shown without rows, and the next one has them all.
void TestPositionTemplates::partyFilterIsBound() {
    // Pasted into a statement between quotes, this would end the string after A01 and add a
    // condition that holds for each row. Passed as a bound value it is simply a party code that
    // nobody has.
    const QString filter = QStringLiteral("A01' OR '1'='1");
    TemplateRun run(m_db);
    QVERIFY(run.saudaSummary(QStringLiteral("NSE-FO"), QStringLiteral("2009001"), QStringLiteral("01/03/2009"),
                             QStringLiteral("31/03/2009"), filter));
    QVERIFY(run.pnlSummary(QStringLiteral("NSE-FO"), QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"),
                           filter));
    QVERIFY(run.openPositions(QStringLiteral("C"), QStringLiteral("NSE-FO"), QStringLiteral("2009001"),
                              QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"), QStringLiteral("WOPL"),
                              Answer::Yes, filter));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    // An empty result is still a report: the viewer opens three times, once for each call.
    QCOMPARE(run.viewer.shown.size(), 3);
    for (const TemplateReport& r : run.viewer.shown) QVERIFY(r.rows.isEmpty());
    // The same connection is used again with a real party code. A01 has three rows in the full
    // list: BANKNIFTY, NIFTY MAR and NIFTY APR.
    QVERIFY(run.saudaSummary(QStringLiteral("NSE-FO"), QStringLiteral("2009001"), QStringLiteral("01/03/2009"),
                             QStringLiteral("31/03/2009"), QStringLiteral("A01")));
    QCOMPARE(run.last().rows.size(), 3);
}

void TestPositionTemplates::failureRollsBackAndShowsNothing_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("trigger");
    // The profit and loss summary fails on its charges, after its trade
    // rows; the open position on its squared-off results, after its
    // positions and rates; the sauda summary on its one statement.
    QTest::newRow("profit and loss summary") << QStringLiteral("pnl")
                                             << QStringLiteral("BEFORE INSERT ON zOP WHEN NEW.TrdType = 'ZCHRG'");
    // The squared-off results reach the rows through an update after the insert, so a trigger on
    // that column lets the positions in and stops the fill at its last step.
    QTest::newRow("open position") << QStringLiteral("open")
                                   << QStringLiteral("BEFORE UPDATE OF STAmt ON zOP");
    // Without a WHEN condition the trigger stops the very first row.
    QTest::newRow("sauda summary") << QStringLiteral("sauda") << QStringLiteral("BEFORE INSERT ON zOP");
}

// A statement that fails part-way rolls the whole fill back: the error is
// shown, no viewer opens, the scratch rows are those of the last good run,
// and the year file is left free for every other writer.
void TestPositionTemplates::failureRollsBackAndShowsNothing() {
    QFETCH(QString, report);
    QFETCH(QString, trigger);
    TemplateRun run(m_db);
    // A good run first (MCX), which leaves its rows in the scratch table.
    QVERIFY(run.saudaSummary(QStringLiteral("MCX"), QStringLiteral("2009M1"), QStringLiteral("01/03/2009"),
                             QStringLiteral("31/03/2009")));
    QCOMPARE(run.viewer.shown.size(), 1);
    // The trigger is temporary, so it belongs to this connection and leaves the year file and the
    // other tests alone. It is created after the good run, which it would otherwise stop as well.
    // RAISE(ABORT) undoes the failing statement but keeps the transaction open, so undoing the
    // earlier statements is up to the report.
    run.engine.database().exec(QStringLiteral("CREATE TEMP TRIGGER forced ") + trigger
                               + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'forced failure'); END"));

    const QString error = QStringLiteral("forced failure");
    if (report == QLatin1String("pnl")) {
        run.prompter.expectMessage(error, Icon::Critical);
        QVERIFY(run.pnlSummary(QStringLiteral("NSE-FO"), QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009")));
    } else if (report == QLatin1String("open")) {
        // The prompts are queued by hand because the error message comes after both questions, and
        // openPositions queues its questions and makes the call in one go.
        run.prompter.expectInput(kChoicePrompt, QStringLiteral("C"));
        run.prompter.expectYesNo(kCfQuestion, Answer::No);
        run.prompter.expectMessage(error, Icon::Critical);
        QVERIFY(run.invoke(QStringLiteral("OpenPs"), {QStringLiteral("NSE-FO"), QStringLiteral("2009001"),
                                                      QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"),
                                                      QString(), QStringLiteral("WPL")}));
    } else {
        run.prompter.expectMessage(error, Icon::Critical);
        QVERIFY(run.saudaSummary(QStringLiteral("NSE-FO"), QStringLiteral("2009001"), QStringLiteral("01/03/2009"),
                                 QStringLiteral("31/03/2009")));
    }
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    // The one report is that of the good run; the failed run added none.
    QCOMPARE(run.viewer.shown.size(), 1);
    // A depth of 0 shows that the failed fill did not leave its transaction open.
    QCOMPARE(run.engine.database().transactionDepth(), 0);
    // MCX alone means that the rows of the good run survived and that no NSE-FO row written before
    // the failure was kept.
    QSqlQuery left = run.engine.database().exec(QStringLiteral("SELECT DISTINCT ExCode FROM temp.zOP"));
    QStringList exchanges;
    while (left.next()) exchanges << left.value(0).toString();
    QCOMPARE(exchanges, QStringList{QStringLiteral("MCX")});

    // Another connection writes at once.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(m_db);
        // With a timeout of 0 a lock still held on the year file makes the next statement fail at
        // once instead of waiting. Connect options take effect when the connection is opened, so
        // they are set before that.
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(other.open());
        QSqlQuery q(other);
        // BEGIN IMMEDIATE takes SQLite's write lock without changing anything, and the rollback
        // gives it back, so the shared year file stays as it was.
        QVERIFY2(q.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    // Qt wants no database or query object of a connection to be alive when it is removed; the
    // block above ends the lives of both first.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

// The scratch rows are the connection's own: the year file's zOP is never
// written, and another engine on the same file sees none of them.
void TestPositionTemplates::scratchRowsStayWithTheConnection() {
    // Both engines stay open together, and the counts are read after the second fill, so a shared
    // table would show up as a wrong count in the first.
    TemplateRun first(m_db);
    QVERIFY(first.saudaSummary(QStringLiteral("NSE-FO"), QStringLiteral("2009001"), QStringLiteral("01/03/2009"),
                               QStringLiteral("31/03/2009")));
    TemplateRun second(m_db);
    QVERIFY(second.pnlSummary(QStringLiteral("MCX"), QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009")));
    QCOMPARE(first.engine.database().scalar(QStringLiteral("SELECT COUNT(*) FROM temp.zOP")).toInt(), 12);
    // Three rows: GOLD for BRK and for A01, and A01's commodity tax.
    QCOMPARE(second.engine.database().scalar(QStringLiteral("SELECT COUNT(*) FROM temp.zOP")).toInt(), 3);
    // The names temp and main are written out because SQLite looks in temp first, and a plain zOP
    // would count the scratch rows again.
    QCOMPARE(first.engine.database().scalar(QStringLiteral("SELECT COUNT(*) FROM main.zOP")).toInt(), 0);
}

void TestPositionTemplates::renderedPages_data() {
    // The folder does two jobs: its ending selects the report to run, and the whole of it locates
    // the stored page.
    QTest::addColumn<QString>("folder");  // <template>/<case>
    QTest::newRow("sauda summary") << QStringLiteral("zsaudasummary/fo-full-settlement");
    QTest::newRow("profit and loss summary") << QStringLiteral("zsaudasummary/pnl-nse-fo");
    QTest::newRow("open position clientwise") << QStringLiteral("zopenps/fo-wpl-clientwise");
    QTest::newRow("open position serieswise") << QStringLiteral("zopenps/fo-wpl-serieswise");
}

// The first page of each template as the viewer shows it, byte for byte.
void TestPositionTemplates::renderedPages() {
    QFETCH(QString, folder);
    TemplateRun run(m_db);
    const QString from = QStringLiteral("01/03/2009");
    const QString to = QStringLiteral("31/03/2009");
    // An ending that matches neither of the first two cases falls through to the open position
    // statement, so a new case for another report needs a branch of its own.
    if (folder.endsWith(QLatin1String("fo-full-settlement")))
        QVERIFY(run.saudaSummary(QStringLiteral("NSE-FO"), QStringLiteral("2009001"), from, to));
    else if (folder.endsWith(QLatin1String("pnl-nse-fo")))
        QVERIFY(run.pnlSummary(QStringLiteral("NSE-FO"), from, to));
    else
        QVERIFY(run.openPositions(folder.endsWith(QLatin1String("serieswise")) ? QStringLiteral("S")
                                                                               : QStringLiteral("C"),
                                  QStringLiteral("NSE-FO"), QStringLiteral("2009001"), from, to,
                                  QStringLiteral("WPL"), Answer::No));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    // QUILLON_FIXTURES has to be a string literal, since the compiler joins it with the path that
    // follows.
    template_request::compareFirstPage(
        run.last(), QStringLiteral(QUILLON_FIXTURES "/reports/templates/") + folder + QStringLiteral("/page1.txt"));
}

// The guiless main creates a QCoreApplication, so the tests run without a display, with the viewer
// replaced by the test's own. The moc file is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPositionTemplates)
#include "tst_positiontemplates.moc"
