/*
 * Builds four printed registers from SQL: brokerage by trade date, charges by account, brokerage
 * by party, and a bill summary. A routine turns the engine's request into criteria and a SELECT
 * with positional values, then passes both to the viewer with a .rpt name; the definition under
 * that name lays the rows out in columns. Three routines read the books directly, while the bill
 * summary first gathers its figures in the scratch table zBWS and commits them before it is shown.
 * The SQL yields signed amounts, with the BROKER group counted opposite to clients, and the column
 * functions split the sign into paired columns such as receivable and payable. The aliases in a
 * SELECT are therefore a contract with the names its template reads.
 */
#include "templates/RegisterTemplates.h"

#include "Database.h"
#include "Seams.h"
#include "SqlText.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Print.h"
#include "engine/TradeRegisters.h"
#include "registers/BrokerageRegister.h"
#include "templates/TemplateChecks.h"
#include "templates/TemplateShow.h"

#include <algorithm>
#include <cmath>

namespace quillon::reports::templates {

namespace {

const QString kInvalidDate = QStringLiteral("Invalid Date.");

// A missing argument becomes an empty string, so a routine called with too few arguments goes on
// with blanks and leaves it to its own checks to stop.
QString argText(const QVariantList& arguments, int i) {
    return i < arguments.size() ? arguments.at(i).toString() : QString();
}

// Without a prompter the message is dropped silently. The caller must still return by itself, as
// this neither throws nor reports a result.
void showCritical(Print& engine, const QString& text) {
    if (Prompter* prompter = engine.host().prompter) prompter->message(text, Icon::Critical);
}

bool isDate(const QString& text) {
    return vb::IsDate(text.trimmed());
}

// Trims just as isDate does, so a text that passed that test is converted from the same
// characters. The result is bound against CDate(...) in the queries.
QString isoDate(const QString& text) {
    return vb::toIsoDate(text.trimmed());
}

// The sign of a party's brokerage: the firm's own side (group BROKER) pays.
const QString kSideSign = QStringLiteral("CASE WHEN p.\"Group\" = 'BROKER' THEN -1 ELSE 1 END");

// Criteria joined with AND, their values in order.
struct Criteria {
    // The placeholders in parts, read from first to last, match values one for one. Binding is by
    // position, so a criterion and its values have to be added in the same call.
    QStringList parts;
    QVariantList values;
    void add(const QString& sql, const QVariantList& v = {}) {
        parts << sql;
        values += v;
    }
    // An empty condition, such as a party filter left blank, must add nothing: an empty part would
    // leave a dangling AND in the joined text.
    void add(const SqlCondition& c) {
        if (!c.isEmpty()) add(c.sql, c.values);
    }
    // Starts with a space and is empty without criteria, so it can be appended straight after a
    // FROM clause. Parts are joined without parentheses; one with an OR at its top level has to
    // bring its own, or the OR would override the other criteria.
    QString where() const { return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND ")); }
};

// --- the bill summary's scratch rows --------------------------------------------------

const QString kBillSummaryTable = QStringLiteral("zBWS");
// The amounts default to 0 because each insert fills just one of them: a bill row has BillAmt, a
// ledger row LAmt, a margin row DMargin. The final SUM per bill line then puts them side by side.
// NOCASE makes grouping and the lookups by party ignore case.
const QString kBillSummaryColumns = QStringLiteral(
    "SettCode TEXT COLLATE NOCASE, PGroup TEXT COLLATE NOCASE, PtyCode TEXT COLLATE NOCASE, "
    "PtyName TEXT COLLATE NOCASE, BillNo TEXT COLLATE NOCASE, BillDt TEXT COLLATE NOCASE, "
    "BillAmt REAL DEFAULT 0, LAmt REAL DEFAULT 0, DMargin REAL DEFAULT 0");

// Stacks rows of four kinds in zBWS and leaves adding them up to the caller's SELECT. The order
// matters: bill rows come first because they decide which parties appear, ledger rows are made
// while there are only bill rows to copy, and charge and margin rows, which arrive without a group
// or bill number, get these last. Expects a trimmed settlement code and a transaction opened by
// the caller.
void fillBillSummary(Print& engine, const QString& exchange, const QString& settlement) {
    Database& db = engine.database();
    // Everything below is summed, so rows left from an earlier run would be added to this one's
    // amounts.
    resetScratchTable(db, kBillSummaryTable, kBillSummaryColumns);

    // Each side of a trade once, at the side's client price taken to 4
    // decimals: a sale is a credit, a purchase a debit. Brought-forward
    // options are not billed again; parties of group OTHER get no bill.
    const QString side = QStringLiteral(
        "SELECT t.SettCode, p.\"Group\" AS PGroup, p.PtyCode, p.PtyName, %1 AS BillNo, t.BillDt, "
        "%2 * t.Qty * VBRound(%3, 4) * t.Multiplier AS Amt FROM Trade t JOIN Party p ON p.PtyCode = %4 "
        "WHERE t.ExCode = ? AND t.SettCode = ? AND p.\"Group\" <> 'OTHER' "
        "AND NOT (t.TrdType LIKE 'OPT%' AND t.TrdFlag = 'B')");
    // The two halves repeat the same placeholders, hence exchange and settlement are bound twice.
    // A purchase of 100 at 25.5 with multiplier 1 gives -2550, and a sale of 100 at 25.4 gives
    // 2540; if both belong to one party under the same bill number and date, they net to one row
    // of -10.
    db.exec(QStringLiteral("INSERT INTO zBWS (SettCode, PGroup, PtyCode, PtyName, BillNo, BillDt, BillAmt) "
                           "SELECT SettCode, PGroup, PtyCode, PtyName, BillNo, BillDt, SUM(Amt) FROM (")
                + side.arg(QStringLiteral("t.BBillNo"), QStringLiteral("-1"), QStringLiteral("t.BuyerPrice"),
                           QStringLiteral("t.Buyer"))
                + QStringLiteral(" UNION ALL ")
                + side.arg(QStringLiteral("t.SBillNo"), QStringLiteral("1"), QStringLiteral("t.SellerPrice"),
                           QStringLiteral("t.Seller"))
                + QStringLiteral(") GROUP BY SettCode, PGroup, PtyCode, PtyName, BillNo, BillDt"),
            {exchange, settlement, exchange, settlement});

    // The ledger balance (credits less debits) as of the bill date, opening
    // balances whatever their date, once per bill line.
    QString ledger = QStringLiteral("CDate(l.Dt) <= ?");
    // The cut-off is the request's RptToDate, one date for the whole run; the BillDt of the
    // individual line is not compared.
    QVariantList ledgerValues = {isoDate(engine.request().RptToDate)};
    // The book test is added only when there is an opening book. With an empty code it would match
    // ledger entries whose BookCode is blank, whatever their date.
    if (!engine.OpeningBook().isEmpty()) {
        ledger += QStringLiteral(" OR l.BookCode = ?");
        ledgerValues << engine.OpeningBook();
    }
    // The parentheses around the ledger test keep its OR inside the party condition; without them
    // the opening entries of all parties would be counted. DISTINCT works on bill rows alone at
    // this point: run after the charges, it would also produce lines with no group or bill number.
    // A party without ledger entries gets 0 through COALESCE.
    db.exec(QStringLiteral("INSERT INTO zBWS (SettCode, PGroup, PtyCode, PtyName, BillNo, BillDt, LAmt) "
                           "SELECT z.SettCode, z.PGroup, z.PtyCode, z.PtyName, z.BillNo, z.BillDt, "
                           "(SELECT VBRound(COALESCE(SUM(l.CAmt), 0) - COALESCE(SUM(l.DAmt), 0), 2) FROM Ledger l "
                           "WHERE l.PtyCode = z.PtyCode AND (")
                + ledger
                + QStringLiteral(")) FROM (SELECT DISTINCT SettCode, PGroup, PtyCode, PtyName, BillNo, BillDt "
                                 "FROM zBWS) z"),
            ledgerValues);

    // Charges are subtracted from a bill, a broker's added.
    db.exec(QStringLiteral("INSERT INTO zBWS (SettCode, PtyCode, PtyName, BillAmt) "
                           "SELECT c.SettCode, c.PtyCode, p.PtyName, VBRound(SUM(CASE WHEN p.\"Group\" = 'BROKER' "
                           "THEN c.ChrgAmt ELSE -c.ChrgAmt END), 2) FROM ChrgReg c JOIN Party p ON p.PtyCode = c.PtyCode "
                           "WHERE c.ExCode = ? AND c.SettCode = ? AND c.PtyCode IN (SELECT PtyCode FROM zBWS) "
                           "GROUP BY c.SettCode, c.PtyCode, p.PtyName"),
            {exchange, settlement});

    // The margin debited on the settlement's last day, of this exchange's
    // settlement only (another exchange may use the same code and days).
    db.exec(QStringLiteral("INSERT INTO zBWS (SettCode, PtyCode, DMargin) "
                           "SELECT m.SettCode, m.PtyCode, SUM(m.DrAmt) FROM MrgnReg m JOIN Settlement s "
                           "ON s.ExCode = m.ExCode AND s.SettCode = m.SettCode AND s.SettDtTo = m.TrdDate "
                           "WHERE m.ExCode = ? AND m.SettCode = ? AND m.PtyCode IN (SELECT PtyCode FROM zBWS) "
                           "GROUP BY m.SettCode, m.PtyCode"),
            {exchange, settlement});

    // Charge and margin rows join their party's bill line.
    db.exec(QStringLiteral(
        "UPDATE zBWS SET (PtyCode, PtyName, PGroup, BillNo, BillDt) = (SELECT g.PtyCode, g.PtyName, g.PGroup, "
        "g.BillNo, g.BillDt FROM zBWS g WHERE g.PtyCode = zBWS.PtyCode AND COALESCE(g.PGroup, '') <> '' "
        "ORDER BY g.rowid LIMIT 1) WHERE COALESCE(PGroup, '') = '' AND EXISTS (SELECT 1 FROM zBWS g "
        "WHERE g.PtyCode = zBWS.PtyCode AND COALESCE(g.PGroup, '') <> '')"));
}

} // namespace

// --- the routines -------------------------------------------------------------------------

void BrokReg_NEW(Print& engine, const QVariantList& /*arguments*/) {
    // Sums the brokerage of unbilled-flag trades (BillFlag 0 or null) per trade date for one
    // exchange and settlement. Unlike the two registers that follow, which drop the period when it
    // is not valid, this one stops with a message.
    runTemplateRoutine(engine, [&] {
        const ReportRequest& rq = engine.request();
        // The period is needed: without it there is no register to show.
        if (!isDate(rq.RptFromDate) || !isDate(rq.RptToDate)) {
            showCritical(engine, kInvalidDate);
            return;
        }
        // Each side of a trade once; the broker's side counts against the
        // clients'.
        const QString side = QStringLiteral(
            "SELECT t.TrdDate, p.\"Group\" AS PGroup, ABS(VBRound(%1, 4) - VBRound(t.Price, 4)) * t.Multiplier * t.Qty "
            "AS Brok FROM Trade t JOIN Party p ON p.PtyCode = %2 WHERE t.ExCode = ? AND t.SettCode = ? "
            "AND COALESCE(t.BillFlag, 0) = 0 AND CDate(t.TrdDate) BETWEEN ? AND ?");
        // Four values for the four placeholders of one side, in the order they stand in the text.
        // The UNION ALL holds two sides, so the list is passed twice below.
        const QVariantList values = {rq.RptExCode, rq.RptSettCode.trimmed(), isoDate(rq.RptFromDate),
                                     isoDate(rq.RptToDate)};
        // Brokerage is the gap between client price and trade price. A client buying 50 at 100.25
        // against a price of 100 gives 12.50; a broker selling the same 50 at 99.90 gives 5.00,
        // and the day shows 7.50. Grouping and sorting use CDate, not the dd/mm/yyyy text, which
        // would put 01/02 before 02/01.
        const QString select =
            QStringLiteral("SELECT strftime('%d/%m/%Y', CDate(TrdDate)) AS Dt, VBRound(SUM(CASE WHEN PGroup = 'BROKER' "
                           "THEN -Brok ELSE Brok END), 2) AS Brok FROM (")
            + side.arg(QStringLiteral("t.BuyerPrice"), QStringLiteral("t.Buyer")) + QStringLiteral(" UNION ALL ")
            + side.arg(QStringLiteral("t.SellerPrice"), QStringLiteral("t.Seller"))
            + QStringLiteral(") GROUP BY CDate(TrdDate) ORDER BY CDate(TrdDate)");
        ShowTemplateReport(engine, QStringLiteral("zbrkgreg.rpt"), select, values + values);
    });
}

// Each filter is optional: a blank exchange, settlement or party filter adds no criterion, and
// with none at all the whole charge register is summed.
void ChargesRegister_NEW(Print& engine, const QVariantList& /*arguments*/) {
    runTemplateRoutine(engine, [&] {
        const ReportRequest& rq = engine.request();
        Criteria where;
        if (!rq.RptExCode.trimmed().isEmpty()) where.add(QStringLiteral("c.ExCode = ?"), {rq.RptExCode});
        if (!rq.RptSettCode.trimmed().isEmpty()) where.add(QStringLiteral("c.SettCode = ?"), {rq.RptSettCode});
        // Both dates must be valid for the period to apply. If one is blank or unreadable, the
        // other is ignored too and charges of every date are taken.
        if (isDate(rq.RptFromDate) && isDate(rq.RptToDate))
            where.add(QStringLiteral("CDate(c.ChrgDate) BETWEEN ? AND ?"),
                      {isoDate(rq.RptFromDate), isoDate(rq.RptToDate)});
        // A range is its first two pieces ("A-B-C" is A to B).
        where.add(registers::registerPartyCondition(QStringLiteral("c.PtyCode"), rq.RptPtyFilt));
        // The LEFT JOIN keeps charges whose party is not in Party; their group is null, so they
        // take the ELSE branch and count as a client's. The sign can stand outside the SUM because
        // the group is part of GROUP BY. Charges of 150 give 150 for a client and -150 for a
        // broker.
        const QString select =
            QStringLiteral("SELECT c.PtyCode, c.PtyName, SUM(c.ChrgAmt) * CASE WHEN p.\"Group\" = 'BROKER' THEN -1 "
                           "ELSE 1 END AS TCharg, c.GlCode, c.GlName, p.\"Group\" AS \"Group\" FROM ChrgReg c "
                           "LEFT JOIN Party p ON p.PtyCode = c.PtyCode")
            + where.where()
            + QStringLiteral(" GROUP BY c.GlCode, p.\"Group\", c.PtyCode, c.PtyName, c.GlName "
                             "ORDER BY c.GlCode, p.\"Group\", c.PtyCode, c.PtyName, c.GlName");
        ShowTemplateReport(engine, QStringLiteral("zchrgreg.rpt"), select, where.values);
    });
}

// Works party by party instead of side by side: the join matches a trade to a party found as its
// buyer or its seller, and the CASE then picks the price of that side. The flag criterion is
// fixed, so the WHERE clause is present even when all the request's filters are blank.
void CLBRKGRPT(Print& engine, const QVariantList& /*arguments*/) {
    runTemplateRoutine(engine, [&] {
        const ReportRequest& rq = engine.request();
        Criteria where;
        where.add(QStringLiteral("t.TrdFlag IN ('T', 'E')"));
        if (!rq.RptExCode.trimmed().isEmpty()) where.add(QStringLiteral("t.ExCode = ?"), {rq.RptExCode});
        if (!rq.RptSettCode.trimmed().isEmpty()) where.add(QStringLiteral("t.SettCode = ?"), {rq.RptSettCode});
        if (isDate(rq.RptFromDate) && isDate(rq.RptToDate))
            where.add(QStringLiteral("CDate(t.TrdDate) BETWEEN ? AND ?"),
                      {isoDate(rq.RptFromDate), isoDate(rq.RptToDate)});
        where.add(partyFilterCondition(QStringLiteral("p.PtyCode"), rq.RptPtyFilt));
        // The client price of the party's side.
        const QString brokerage = QStringLiteral(
            "ABS(CASE WHEN t.Seller = p.PtyCode THEN t.SellerPrice ELSE t.BuyerPrice END - t.Price) "
            "* t.Multiplier * t.Qty");
        // A party sold 200 at 99.50 against a price of 100 has a gross of 100, or -100 if its
        // group is BROKER. HAVING tests the sum without the sign and drops parties whose trades
        // carry no brokerage. Amounts leave here unrounded; the template rounds them through
        // shown2.
        const QString select =
            QStringLiteral("SELECT p.\"Group\" AS \"Group\", p.PtyCode, p.PtyName, SUM(") + kSideSign
            + QStringLiteral(" * ") + brokerage
            + QStringLiteral(") AS GrossBrkg FROM Trade t JOIN Party p ON (t.Buyer = p.PtyCode OR t.Seller = p.PtyCode)")
            + where.where() + QStringLiteral(" GROUP BY p.\"Group\", p.PtyCode, p.PtyName HAVING SUM(") + brokerage
            + QStringLiteral(") <> 0 ORDER BY p.\"Group\", p.PtyCode, p.PtyName");
        ShowTemplateReport(engine, QStringLiteral("zclbrkgrpt.rpt"), select, where.values);
    });
}

// Takes the exchange and settlement from its arguments, not from the request. The order is check,
// fill, commit, show: a failed bill check ends the routine before zBWS is touched.
void BillSummary_New(Print& engine, const QVariantList& arguments) {
    const QString exchange = argText(arguments, 0);
    const QString settlement = argText(arguments, 1);
    runTemplateRoutine(engine, [&] {
        if (!CheckBillState(engine, exchange, settlement)) return;
        {
            // The inner block ends the transaction before the viewer runs its SELECT, so the
            // report is not shown inside it.
            Transaction tx(engine.database());
            fillBillSummary(engine, exchange, settlement.trimmed());
            tx.commit();
        }
        // This GROUP BY folds the stacked rows into one line per bill. It works only because
        // charge and margin rows were given the same party name, group, bill number and date as
        // their bill row. A bill of -2550 with a client's charges of 30 comes out as -2580.
        ShowTemplateReport(engine, QStringLiteral("zbillsummary.rpt"),
                           QStringLiteral("SELECT SettCode, PGroup, PtyCode, PtyName, BillNo, BillDt, SUM(BillAmt) AS BAmt, "
                                          "SUM(LAmt) AS LDAmt, SUM(DMargin) AS DMAmt FROM zBWS "
                                          "GROUP BY SettCode, PGroup, PtyCode, PtyName, BillNo, BillDt "
                                          "ORDER BY PGroup, PtyCode, BillNo"));
    });
}

// --- the templates -----------------------------------------------------------------------

namespace {

bool isBroker(const TemplateRow& row, const QString& column) {
    return row.text(column).compare(QLatin1String("BROKER"), Qt::CaseInsensitive) == 0;
}

// An amount as a "0.00" column shows it.
double shown2(double value) {
    // Rounding by way of the printed text makes sums agree with what the reader sees. Three
    // amounts of 10.004 add up to 30.00 like the printed column, where the raw sum 30.012 would
    // show as 30.01.
    return vb::Val(vb::Format(value, QStringLiteral("0.00")));
}

} // namespace

// Each definition repeats the .rpt name that its routine passes to ShowTemplateReport, and reads
// its values by the aliases of that SELECT. A rename has to be made on both sides.
QList<TemplateDef> registerTemplateDefs() {
    QList<TemplateDef> defs;

    {
        // One line per trade date; the brokerage of the day as an amount.
        TemplateDef def;
        def.file = QStringLiteral("zbrkgreg.rpt");
        def.title = QStringLiteral("BROKERAGE REGISTER");
        // Dt arrives as text already in dd/mm/yyyy. The amount drops its sign, so a day on which
        // the broker's side outweighs the clients' prints like any other.
        def.columns = {column(QStringLiteral("Dt"), QStringLiteral("TRADE DATE"), 10, Align::Right,
                              QStringLiteral("dd/mm/yyyy")),
                       computed(QStringLiteral("BROK. AMOUNT"), 12, Align::Right, QStringLiteral("0.00"),
                                [](const TemplateRow& row) { return QVariant(std::fabs(row.number(QStringLiteral("Brok")))); },
                                true)};
        def.grandCaption = QStringLiteral("TOTAL");
        defs << def;
    }
    {
        // Account by account, each party's charges receivable or payable.
        TemplateDef def;
        def.file = QStringLiteral("zchrgreg.rpt");
        def.title = QStringLiteral("CLIENTWISE CHARGES REGISTER");
        def.groups = {{columnKey({QStringLiteral("GlCode")}), headingOf({QStringLiteral("GlName")}),
                       QStringLiteral("TOTAL :"), false}};
        // The account's net on the smaller side, as the text register has it.
        def.groups[0].footerLines = [](const QList<double>& totals) {
            // Totals are indexed by column, so 2 and 3 are RECEIVABLE and PAYABLE; inserting a
            // column before them means changing these indexes and the list returned below. The
            // side without the net gets NaN, as a 0 would be a figure.
            const trades::NetAmount net = trades::netAmount(totals.value(2), totals.value(3));
            const double blank = std::nan("");
            return QList<TotalsLine>{{QStringLiteral("NET AMOUNT :"),
                                      {0, 0, net.underReceivable ? net.amount : blank,
                                       net.underReceivable ? blank : net.amount}}};
        };
        def.columns = {
            column(QStringLiteral("PtyCode"), QStringLiteral("CODE"), 6),
            column(QStringLiteral("PtyName"), QStringLiteral("NAME"), 43),
            computed(QStringLiteral("RECEIVABLE"), 12, Align::Right, QStringLiteral("0.00"),
                     [](const TemplateRow& row) {
                         const QVariant v = row.value(QStringLiteral("TCharg"));
                         return !v.isNull() && v.toDouble() > 0 ? QVariant(v.toDouble()) : QVariant();
                     },
                     true),
            computed(QStringLiteral("PAYABLE"), 12, Align::Right, QStringLiteral("0.00"),
                     [](const TemplateRow& row) {
                         const QVariant v = row.value(QStringLiteral("TCharg"));
                         // Zero belongs here, so a party whose charges cancel out still prints
                         // 0.00 in one column. A broker's -40 prints as 40.00.
                         return !v.isNull() && v.toDouble() <= 0 ? QVariant(std::fabs(v.toDouble())) : QVariant();
                     },
                     true)};
        def.grandCaption.clear();
        defs << def;
    }
    {
        // Party by party, the brokerage receivable or payable, and the net.
        TemplateDef def;
        def.file = QStringLiteral("zclbrkgrpt.rpt");
        def.title = QStringLiteral("CLIENTWISE BROKERAGE REGISTER");
        def.columns = {
            column(QStringLiteral("PtyCode"), QStringLiteral("CODE"), 6),
            column(QStringLiteral("PtyName"), QStringLiteral("NAME"), 36),
            computed(QStringLiteral("RECEIVABLE"), 10, Align::Right, QStringLiteral("0.00"),
                     [](const TemplateRow& row) {
                         // Rounded before the sign is tested, so a gross of 0.004 becomes 0 and
                         // leaves both columns empty instead of printing 0.00.
                         const double gross = shown2(row.number(QStringLiteral("GrossBrkg")));
                         return gross > 0 ? QVariant(gross) : QVariant();
                     },
                     true),
            computed(QStringLiteral("PAYABLE"), 10, Align::Right, QStringLiteral("0.00"),
                     [](const TemplateRow& row) {
                         const double gross = shown2(row.number(QStringLiteral("GrossBrkg")));
                         return gross < 0 ? QVariant(-gross) : QVariant();
                     },
                     true)};
        def.grandCaption = QStringLiteral("TOTAL");
        def.summary = [](const TemplateReport& report) {
            double receivable = 0, payable = 0;
            // Adds the rounded row amounts, the same ones the columns show, so that the net line
            // matches the printed totals. Rounding the two sums again removes the binary residue
            // of the additions.
            for (int i = 0; i < report.rows.size(); ++i) {
                const double gross = shown2(TemplateRow(report, i).number(QStringLiteral("GrossBrkg")));
                if (gross > 0) receivable += gross;
                else payable -= gross;
            }
            return QStringList{registers::netBrokerageText(shown2(receivable) - shown2(payable))};
        };
        defs << def;
    }
    {
        // One line per party and bill: the bill as a debit or a credit, the
        // ledger balance, the margin (a broker's shown negated) and the
        // balance net of it.
        TemplateDef def;
        def.file = QStringLiteral("zbillsummary.rpt");
        def.title = QStringLiteral("BILLWISE SUMMARY");
        // Shared by the margin and net columns so that both use the same rounded, signed figure.
        // For a margin of 200 a client gets 200 and a broker -200, which raises the broker's net
        // by 200 instead of lowering it.
        auto margin = [](const TemplateRow& row) {
            const double m = vb::Round(row.number(QStringLiteral("DMAmt")));
            return isBroker(row, QStringLiteral("PGroup")) ? -m : m;
        };
        def.columns = {
            computed(QStringLiteral("BIL"), 3, Align::Left, {},
                     [](const TemplateRow& row) {
                         // The serial of "settlement/nnnnn" after its first two digits.
                         const QString billNo = row.text(QStringLiteral("BillNo"));
                         // "12/00045" has its slash at position 2, so the text from position 5 is
                         // taken: "045", which fits the width of 3. Without a slash indexOf gives
                         // -1 and just the first two characters are dropped.
                         return QVariant(billNo.mid(billNo.indexOf(u'/') + 1 + 2));
                     }),
            column(QStringLiteral("PtyCode"), QStringLiteral("CODE"), 6),
            column(QStringLiteral("PtyName"), QStringLiteral("PARTY NAME"), 13),
            computed(QStringLiteral("DEBIT AMOUNT"), 12, Align::Right, QStringLiteral("0.00"),
                     [](const TemplateRow& row) {
                         const double amount = row.number(QStringLiteral("BAmt"));
                         return amount < 0 ? QVariant(-amount) : QVariant();
                     },
                     true),
            computed(QStringLiteral("CREDIT AMT."), 12, Align::Right, QStringLiteral("0.00"),
                     [](const TemplateRow& row) {
                         const double amount = row.number(QStringLiteral("BAmt"));
                         // A bill of exactly zero counts as a credit and prints 0.00 here, so each
                         // line shows an amount in one of the two columns.
                         return amount >= 0 ? QVariant(amount) : QVariant();
                     },
                     true),
            computed(QStringLiteral("A/C. BAL."), 9, Align::Right, QStringLiteral("0"),
                     [](const TemplateRow& row) { return QVariant(vb::Round(row.number(QStringLiteral("LDAmt")))); },
                     true),
            computed(QStringLiteral("DR MARGIN"), 9, Align::Right, QStringLiteral("0"),
                     [margin](const TemplateRow& row) { return QVariant(margin(row)); }, true),
            computed(QStringLiteral("NET AMT."), 9, Align::Right, QStringLiteral("0"),
                     [margin](const TemplateRow& row) {
                         // Subtracts two figures that are already rounded, so the line adds up as
                         // printed. A balance of 1000.60 and a margin of 200.40 show as 1001 and
                         // 200 with a net of 801, where rounding the exact difference of 800.20
                         // would give 800.
                         return QVariant(vb::Round(row.number(QStringLiteral("LDAmt"))) - margin(row));
                     },
                     true)};
        def.grandCaption = QStringLiteral("TOTAL AMOUNT");
        defs << def;
    }
    return defs;
}

} // namespace quillon::reports::templates
