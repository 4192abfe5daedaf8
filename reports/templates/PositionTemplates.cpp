/*
 * Fills the scratch table zOP with one request's trades, summed per party and series, and shows it
 * through a report template. Each of the three routines builds its trade and party conditions,
 * refills zOP inside a transaction, commits, and then calls ShowTemplateReport with the query that
 * reads the table back. The two summary routines share one template, and the open position has its
 * own. Quantities and amounts are signed from the party's sales: a positive net quantity means it
 * has sold more than it bought. The definitions at the end sort the rows that were read, group
 * them and work out the printed columns, so they depend on the order and signs the routines leave
 * in zOP.
 */
#include "templates/PositionTemplates.h"

#include "Database.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/PositionReports.h"
#include "engine/Print.h"
#include "engine/SaudaReports.h"
#include "templates/TemplateShow.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace quillon::reports::templates {

using trades::isCashSegment;
using trades::partyFilter;
using trades::sideCte;
using trades::sideValues;

// The numeric defaults matter because no INSERT here names all the columns. A charge row gives
// only MktLot and NetAmt, so its quantities stay 0 and its TMulti 1, and the open position leaves
// BFQty, BFAmt and STAmt at 0 until something updates them. A column added here must also go into
// kScratchRows if a template is to read it.
const QString kPositionScratchColumns = QStringLiteral(
    "ExCode TEXT COLLATE NOCASE, SettCode TEXT COLLATE NOCASE, PGroup TEXT COLLATE NOCASE, "
    "PtyCode TEXT COLLATE NOCASE, PtyName TEXT COLLATE NOCASE, TrdType TEXT COLLATE NOCASE, "
    "ScpCode TEXT COLLATE NOCASE, ScpName TEXT COLLATE NOCASE, TMulti REAL DEFAULT 1, "
    "NSEShort TEXT COLLATE NOCASE, MktLot REAL DEFAULT 0, NetQty REAL DEFAULT 0, NetAmt REAL DEFAULT 0, "
    "ScpRate REAL DEFAULT 0, BFQty REAL DEFAULT 0, BFAmt REAL DEFAULT 0, STQty REAL DEFAULT 0, "
    "STAmt REAL DEFAULT 0");

namespace {

// The SQL below spells this name out as temp.zOP, so changing the constant alone would reset one
// table and fill another.
const QString kScratch = QStringLiteral("zOP");
const QString kSummaryTemplate = QStringLiteral("zsaudasummary.rpt");
const QString kOpenPositionTemplate = QStringLiteral("zopenps.rpt");
// The charge INSERT writes the same text as an SQL literal. The summary definition compares
// against this constant to sort, blank and rename charge rows, so the two must stay equal.
const QString kChargeType = QStringLiteral("ZCHRG");

// Every row of zOP in the order it was filled.
const QString kScratchRows = QStringLiteral(
    "SELECT ExCode, SettCode, PGroup, PtyCode, PtyName, TrdType, ScpCode, ScpName, TMulti, NSEShort, MktLot, "
    "NetQty, NetAmt, ScpRate, BFQty, BFAmt, STQty, STAmt FROM temp.zOP ORDER BY rowid");

// The sums of a side per group: bought from the party (it sells), sold to
// it (it buys), each price taken to `decimals` places.
QString sideSums(int decimals) {
    // Rounding is applied to the price before it is multiplied, so the number of places changes
    // the amount. For 100 units at 12.3456 with multiplier 1, 4 places give 1234.56, while 2
    // places give 12.35 * 100 = 1235.00.
    const QString price = QStringLiteral("VBRound(s.CP, %1)").arg(decimals);
    // arg() replaces every %1, so both amounts use the same rounded price. The ELSE 0 branches
    // make a group with trades on one side only yield 0 for the other side instead of NULL, which
    // would turn the net figures taken from them into NULL too.
    return QStringLiteral("SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty ELSE 0 END) AS BFQty, "
                          "SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty * %1 * s.Multiplier ELSE 0 END) AS BFAmt, "
                          "SUM(CASE WHEN s.IsBuy = 1 THEN s.Qty ELSE 0 END) AS STQty, "
                          "SUM(CASE WHEN s.IsBuy = 1 THEN s.Qty * %1 * s.Multiplier ELSE 0 END) AS STAmt")
        .arg(price);
}

// A text that does not parse as a date equals nothing, not even itself, so two empty dates do not
// count as the same.
bool sameDate(const QString& a, const QString& b) {
    const std::optional<QDate> da = vb::parseDate(a.trimmed());
    const std::optional<QDate> db = vb::parseDate(b.trimmed());
    return da && db && *da == *db;
}

// The trades of one settlement: the whole settlement when the request asks
// for exactly its dates (compared as dates), else the request's dates
// within it (and then, for the summary, trades and exercises only).
SqlCondition settlementTrades(Database& db, const ReportRequest& rq, bool tradesOnlyInPart) {
    // Stays false when the settlement is not on file or either of its dates differs, and the date
    // condition then applies. For a settlement from 1 to 30 April, a request for 1 to 30 April
    // takes every row of the settlement whatever its trade date, and a request for 5 to 10 April
    // takes only rows dated within those days.
    bool whole = false;
    {
        QSqlQuery st =
            db.exec(QStringLiteral("SELECT SettDtFrom, SettDtTo FROM Settlement WHERE ExCode = ? AND SettCode = ?"),
                    {rq.RptExCode, rq.RptSettCode.trimmed()});
        whole = st.next() && sameDate(trades::text(st.value(0)), rq.RptFromDate)
                && sameDate(trades::text(st.value(1)), rq.RptToDate);
    }
    SqlCondition cond;
    cond.sql = QStringLiteral("t.ExCode = ? AND t.SettCode = ?");
    // The values are bound by position, so each one appended below must follow the order in which
    // its placeholder is added to the SQL.
    cond.values = {rq.RptExCode, rq.RptSettCode.trimmed()};
    if (!whole) {
        cond.sql += QStringLiteral(" AND CDate(t.TrdDate) BETWEEN ? AND ?");
        cond.values << vb::toIsoDate(rq.RptFromDate.trimmed()) << vb::toIsoDate(rq.RptToDate.trimmed());
        // A row whose TrdFlag is NULL fails the IN test and is left out too, unlike the
        // carry-forward test in OpenPsSumm_New, which keeps such rows.
        if (tradesOnlyInPart) cond.sql += QStringLiteral(" AND t.TrdFlag IN ('T', 'E')");
    }
    return cond;
}

// Runs one statement of a fill.
void run(Database& db, const QString& sql, const QVariantList& values) {
    db.exec(sql, values);
}

} // namespace

// --- sauda summary, format 1 --------------------------------------------------

void SaudaSummary_F1_NEW(Print& engine, const QVariantList&) {
    runTemplateRoutine(engine, [&] {
        const ReportRequest& rq = engine.request();
        Database& db = engine.database();
        const bool cash = isCashSegment(rq.RptExCode);
        const SqlCondition trades = settlementTrades(db, rq, true);
        const SqlCondition party = partyFilter(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);
        // The cash segment takes its second series column from ScriptEquity as a short name, and
        // the other exchanges take theirs from Script as an expiry date. Both end up in zOP's
        // NSEShort column, so the template needs only one column for them.
        const QString master = cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script");
        const QString second = cash ? QStringLiteral("m.NseShort") : QStringLiteral("m.ExpiryDate");
        // Expiries are sorted as dates, with the text itself as tie-breaker. If the texts were day
        // first, plain text order would put 28/05/2009 before 30/04/2009, although the April
        // expiry comes earlier.
        const QString secondOrder = cash ? QStringLiteral("Second") : QStringLiteral("CDate(Second), Second");

        Transaction tx(db);
        resetScratchTable(db, kScratch, kPositionScratchColumns);
        // The ORDER BY decides the report's row order, since kScratchRows reads the table back by
        // rowid. Grouping uses the full TrdType and only the outer SELECT cuts it to three
        // letters, so two types sharing those letters stay separate rows. NetAmt is sales less
        // purchases: 100 sold at 52 and 60 bought at 50 with multiplier 1 give NetQty 40 and
        // NetAmt 5200 - 3000 = 2200.
        run(db,
            sideCte(trades)
                + QStringLiteral("INSERT INTO temp.zOP (ExCode, SettCode, PGroup, PtyCode, PtyName, TrdType, ScpCode, "
                                 "ScpName, TMulti, NSEShort, MktLot, NetQty, NetAmt, BFQty, BFAmt, STQty, STAmt) "
                                 "SELECT ExCode, SettCode, PGroup, PtyCode, PtyName, substr(TrdType, 1, 3), ScpCode, "
                                 "ScpName, Multiplier, Second, MktLot, BFQty - STQty, VBRound(BFAmt - STAmt, 2), "
                                 "BFQty, BFAmt, STQty, STAmt FROM (SELECT s.ExCode AS ExCode, s.SettCode AS SettCode, "
                                 "p.\"Group\" AS PGroup, p.PtyCode AS PtyCode, p.PtyName AS PtyName, "
                                 "s.TrdType AS TrdType, s.ScpCode AS ScpCode, s.ScpName AS ScpName, ")
                + second
                + QStringLiteral(" AS Second, s.Multiplier AS Multiplier, m.MktLot AS MktLot, ") + sideSums(4)
                + QStringLiteral(" FROM side s JOIN ") + master
                + QStringLiteral(" m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode JOIN Party p ON p.PtyCode = s.Pty")
                + party.where()
                + QStringLiteral(" GROUP BY s.ExCode, s.SettCode, p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, "
                                 "s.ScpCode, s.ScpName, ")
                + second
                + QStringLiteral(", s.Multiplier, m.MktLot) "
                                 "ORDER BY ExCode, SettCode, PGroup, PtyCode, TrdType, ScpName, ")
                + secondOrder,
            sideValues(trades) + party.values);
        // The refill is committed before the report is shown, so the transaction is not held open
        // while the template reads its rows.
        tx.commit();
        ShowTemplateReport(engine, kSummaryTemplate, kScratchRows);
    });
}

// --- profit and loss summary over a period ---------------------------------------

void CLSCPLSM_NEW(Print& engine, const QVariantList&) {
    runTemplateRoutine(engine, [&] {
        const ReportRequest& rq = engine.request();
        Database& db = engine.database();
        const trades::DateRange dates = trades::dateRange(rq.RptFromDate.trimmed(), rq.RptToDate.trimmed());
        const QString exchange = rq.RptExCode.trimmed();

        // Brought-forward options are left out; dates and exchange only
        // when given.
        SqlCondition cond;
        // COALESCE keeps options whose flag is NULL. Without it the inner test would be NULL for
        // them, NOT NULL is still NULL, and WHERE would drop the rows as if they were brought
        // forward.
        cond.sql = QStringLiteral("NOT (t.TrdType LIKE 'OPT%' AND COALESCE(t.TrdFlag, '') = 'B')");
        if (dates.ok) {
            cond.sql += QStringLiteral(" AND CDate(t.TrdDate) BETWEEN ? AND ?");
            cond.values << dates.from << dates.to;
        }
        if (!exchange.isEmpty()) {
            cond.sql += QStringLiteral(" AND t.ExCode = ?");
            cond.values << exchange;
        }
        // This condition stands in both halves of the UNION ALL below, which is why its values are
        // bound twice after those of the trades. A third use of the clause would need a third copy
        // of the values.
        const SqlCondition party = partyFilter(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);
        // Prices are taken to 2 places here and to 4 in SaudaSummary_F1_NEW, so the same trades
        // can give slightly different amounts in the two statements.
        const QString sums = sideSums(2);

        Transaction tx(db);
        // The three routines share zOP, so the reset has to come before the first INSERT, or rows
        // of an earlier report would mix with this one. It also has to precede the charges, which
        // pick their parties from the rows just filled.
        resetScratchTable(db, kScratch, kPositionScratchColumns);
        // Cash trades by product (joined with the products on exchange and
        // code), every other trade by its series' symbol (joined with the
        // series on exchange and code), so all expiries of a symbol add up.
        run(db,
            sideCte(cond)
                + QStringLiteral("INSERT INTO temp.zOP (ExCode, PGroup, PtyCode, PtyName, TrdType, ScpCode, ScpName, "
                                 "TMulti, NSEShort, MktLot, NetQty, NetAmt, BFQty, BFAmt, STQty, STAmt) "
                                 "SELECT ExCode, PGroup, PtyCode, PtyName, substr(TrdType, 1, 3), Code, Name, "
                                 "Multiplier, Second, 1, BFQty - STQty, VBRound(BFAmt - STAmt, 2), BFQty, BFAmt, "
                                 "STQty, STAmt FROM (SELECT s.ExCode AS ExCode, p.\"Group\" AS PGroup, "
                                 "p.PtyCode AS PtyCode, p.PtyName AS PtyName, s.TrdType AS TrdType, s.ScpCode AS Code, "
                                 "s.ScpName AS Name, m.NseShort AS Second, s.Multiplier AS Multiplier, ")
                + sums
                + QStringLiteral(" FROM side s JOIN ScriptEquity m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode "
                                 "JOIN Party p ON p.PtyCode = s.Pty WHERE s.ExCode LIKE '%-EQ'")
                + party.andClause()
                + QStringLiteral(" GROUP BY s.ExCode, p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, s.ScpCode, "
                                 "s.ScpName, m.NseShort, s.Multiplier "
                                 "UNION ALL SELECT s.ExCode, p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, "
                                 "m.NseSymbol, m.NseSymbol, substr(s.TrdType, 1, 3), s.Multiplier, ")
                + sums
                + QStringLiteral(" FROM side s JOIN Script m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode "
                                 "JOIN Party p ON p.PtyCode = s.Pty WHERE s.ExCode NOT LIKE '%-EQ'")
                + party.andClause()
                + QStringLiteral(" GROUP BY s.ExCode, p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, m.NseSymbol, "
                                 "s.Multiplier) ORDER BY ExCode, PGroup, PtyCode, TrdType, Code, Name"),
            sideValues(cond) + party.values + party.values);

        // The charges of the parties listed, of the same exchange and period
        // as their trades; a broker's carry the opposite sign.
        QString chargeWhere = QStringLiteral(" WHERE c.PtyCode IN (SELECT PtyCode FROM temp.zOP)");
        // Kept apart from the trade values because the charge statement does not use the side CTE
        // and binds only its own exchange and dates, in the order in which the clauses are added.
        QVariantList chargeValues;
        if (!exchange.isEmpty()) {
            chargeWhere += QStringLiteral(" AND c.ExCode = ?");
            chargeValues << exchange;
        }
        if (dates.ok) {
            chargeWhere += QStringLiteral(" AND CDate(c.ChrgDate) BETWEEN ? AND ?");
            chargeValues << dates.from << dates.to;
        }
        // One row per party and ledger account. NetAmt is positive when the party is to receive,
        // so a client's charge goes in negative: a trading result of 500 with a charge of 30 adds
        // up to 470. A party without any trade row in zOP gets no charge row either. These rows
        // follow those of all the trades in rowid order, and the template's prepare step moves
        // them to their party.
        run(db,
            QStringLiteral("INSERT INTO temp.zOP (ExCode, PGroup, PtyCode, PtyName, TrdType, ScpCode, ScpName, MktLot, "
                           "NetAmt) SELECT c.ExCode, p.\"Group\", p.PtyCode, p.PtyName, 'ZCHRG', 'ZCHRG', "
                           "'Z' || COALESCE(c.GlName, ''), 1, "
                           "SUM(CASE WHEN p.\"Group\" = 'BROKER' THEN c.ChrgAmt ELSE -c.ChrgAmt END) "
                           "FROM ChrgReg c JOIN Party p ON p.PtyCode = c.PtyCode")
                + chargeWhere
                + QStringLiteral(" GROUP BY c.ExCode, p.\"Group\", p.PtyCode, p.PtyName, c.GlCode, c.GlName "
                                 "ORDER BY c.ExCode, p.\"Group\", p.PtyCode, c.GlCode"),
            chargeValues);
        tx.commit();

        Formulas formulas;
        // The template is the one SaudaSummary_F1_NEW shows, so the title formula is what marks
        // this statement as the cumulative one.
        formulas.insert(QStringLiteral("title"),
                        FormulaValue::ofText(QStringLiteral("CLIENTWS/SCRIPTWS PROFIT/LOSS SUMMARY (CUMULATIVE)")));
        ShowTemplateReport(engine, kSummaryTemplate, kScratchRows, {}, formulas);
    });
}

// --- open position ------------------------------------------------------------------

void OpenPsSumm_New(Print& engine, const QVariantList& arguments) {
    // A missing first argument reads as an empty text and gives the clientwise statement, as does
    // any value other than "S" in either case.
    const bool serieswise = arguments.value(0).toString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    const ReportRequest& rq = engine.request();
    const bool cash = isCashSegment(rq.RptExCode);
    // A derivative exchange asks whether the carried-forward rows count;
    // without a prompter they do.
    bool withCarryForward = true;
    // Only an explicit No leaves the carried-forward rows out; any other answer keeps them. The
    // question comes before the transaction is opened, so no transaction waits on the user.
    if (!cash)
        if (Prompter* prompter = engine.host().prompter)
            withCarryForward = prompter->yesNo(trades::kCarryForwardQuestion, Icon::Question) != Answer::No;

    runTemplateRoutine(engine, [&] {
        Database& db = engine.database();
        // With false, a request for part of a settlement is limited by date only, and rows of
        // every TrdFlag count towards the position.
        SqlCondition trades = settlementTrades(db, rq, false);
        // COALESCE keeps rows without a flag, because NULL <> 'C' is not true and would drop them.
        if (!withCarryForward) trades.sql += QStringLiteral(" AND COALESCE(t.TrdFlag, '') <> 'C'");
        const SqlCondition party = partyFilter(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);
        const QString master = cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script");
        const QString second = cash ? QStringLiteral("m.NseShort") : QStringLiteral("m.ExpiryDate");
        // For cash the lot is the constant 1, so MktLot is left out of the GROUP BY below as well.
        // The two choices must change together.
        const QString lot = cash ? QStringLiteral("1") : QStringLiteral("m.MktLot");
        const QString secondOrder = cash ? QStringLiteral("Second") : QStringLiteral("CDate(Second), Second");
        // The positions of the request: one per party and series, with
        // their net quantity and amount.
        const QString positions =
            sideCte(trades)
            + QStringLiteral(", pos AS (SELECT s.ExCode AS ExCode, s.SettCode AS SettCode, p.\"Group\" AS PGroup, "
                             "p.PtyCode AS PtyCode, p.PtyName AS PtyName, s.TrdType AS TrdType, s.ScpCode AS ScpCode, "
                             "s.ScpName AS ScpName, ")
            + second + QStringLiteral(" AS Second, s.Multiplier AS Multiplier, ") + lot
            + QStringLiteral(" AS Lot, SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty ELSE -s.Qty END) AS NetQty, "
                             "SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty * VBRound(s.CP, 4) * s.Multiplier "
                             "ELSE -s.Qty * VBRound(s.CP, 4) * s.Multiplier END) AS NetAmt FROM side s JOIN ")
            + master
            + QStringLiteral(" m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode JOIN Party p ON p.PtyCode = s.Pty")
            + party.where()
            + QStringLiteral(" GROUP BY s.ExCode, s.SettCode, p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, "
                             "s.ScpCode, s.ScpName, ")
            + second + QStringLiteral(", s.Multiplier") + (cash ? QString() : QStringLiteral(", m.MktLot"))
            + QStringLiteral(") ");
        // The same CTE text and values serve two statements: the INSERT of positions that are
        // still open, and the UPDATE that adds up those that net to 0. A series in which the party
        // sold 100 at 52 and bought 100 at 50 with multiplier 1 has NetQty 0 and NetAmt 5200 -
        // 5000 = 200. It gets no row of its own, and the 200 goes into the party's STAmt.
        const QVariantList positionValues = sideValues(trades) + party.values;

        Transaction tx(db);
        resetScratchTable(db, kScratch, kPositionScratchColumns);
        // Only open positions are inserted, so a party whose positions all net to 0 is not listed
        // and its squared-off result does not show. The order by party name and code keeps a
        // party's rows next to each other, which the template needs both for its groups and for
        // printing the squared-off result once.
        run(db,
            positions
                + QStringLiteral("INSERT INTO temp.zOP (ExCode, SettCode, PGroup, PtyCode, PtyName, TrdType, ScpCode, "
                                 "ScpName, TMulti, NSEShort, MktLot, NetQty, NetAmt) SELECT ExCode, SettCode, PGroup, "
                                 "PtyCode, PtyName, substr(TrdType, 1, 3), ScpCode, ScpName, Multiplier, Second, Lot, "
                                 "NetQty, NetAmt FROM pos WHERE NetQty <> 0 "
                                 "ORDER BY ExCode, SettCode, PGroup, PtyName, PtyCode, TrdType, ScpName, ")
                + secondOrder,
            positionValues);
        // The mode is compared case-sensitively here, for the title below and in withEstimate, so
        // all three agree on whether the statement is valued. In any other mode ScpRate stays 0.
        if (rq.RptMode == QLatin1String("WPL")) {
            // The closing rate of the to date (the first stored when there
            // are several); none leaves 0.
            run(db,
                QStringLiteral("UPDATE temp.zOP SET ScpRate = COALESCE((SELECT r.ScpRate FROM ScriptRate r "
                               "WHERE r.ExCode = zOP.ExCode AND r.ScpCode = zOP.ScpCode AND CDate(r.ScpDate) = ? "
                               "ORDER BY r.rowid LIMIT 1), 0)"),
                {vb::toIsoDate(rq.RptToDate.trimmed())});
        }
        // Each party's squared-off result: the positions of the same trades
        // that net to 0, their amounts added up per party.
        run(db,
            positions
                + QStringLiteral(", closed AS (SELECT PtyCode, VBRound(SUM(NetAmt), 2) AS Amount FROM pos "
                                 "WHERE NetQty = 0 GROUP BY PtyCode) "
                                 "UPDATE temp.zOP SET STAmt = (SELECT c.Amount FROM closed c WHERE c.PtyCode = "
                                 "zOP.PtyCode) WHERE PtyCode IN (SELECT PtyCode FROM closed)"),
            positionValues);
        tx.commit();

        const bool withPnl = rq.RptMode == QLatin1String("WPL");
        const std::optional<QDate> asOn = vb::parseDate(rq.RptToDate.trimmed());
        Formulas formulas;
        formulas.insert(QStringLiteral("title"),
                        FormulaValue::ofText(QStringLiteral("STATEMENT OF OPEN POSITION ")
                                             + (withPnl ? QStringLiteral("WITH ESTMT. P/L") : QString())));
        // A to date that cannot be parsed is printed as it was typed instead of leaving the
        // heading without a date.
        formulas.insert(QStringLiteral("subtitle"),
                        FormulaValue::ofText(GenerateTitle(rq) + QStringLiteral(", AS ON DATE : ")
                                             + (asOn ? vb::dateText(*asOn) : rq.RptToDate.trimmed())));
        formulas.insert(QStringLiteral("rptmode"), FormulaValue::ofText(rq.RptMode));
        // Serieswise swaps the roles of party and series: the group key and heading come from
        // TrdType and ScpName, and the detail line shows the party's name and code where the
        // series and its expiry would stand. Clientwise none of these formulas is set, and the
        // definition falls back to its own columns.
        if (serieswise) {
            formulas.insert(QStringLiteral("ptygrp"),
                            FormulaValue::ofFields({QStringLiteral("TrdType"), QStringLiteral("ScpName")}));
            formulas.insert(QStringLiteral("ptycode"), FormulaValue::ofFields({QStringLiteral("TrdType")}));
            formulas.insert(QStringLiteral("ptyname"), FormulaValue::ofFields({QStringLiteral("ScpName")}));
            formulas.insert(QStringLiteral("scpname"), FormulaValue::ofFields({QStringLiteral("PtyName")}));
            formulas.insert(QStringLiteral("scpshort"), FormulaValue::ofFields({QStringLiteral("PtyCode")}));
        }
        ShowTemplateReport(engine, kOpenPositionTemplate, kScratchRows, {}, formulas);
    });
}

// --- template definitions --------------------------------------------------------------

namespace {

// Tells the serieswise statement from the clientwise one when given "ptygrp", since only the
// serieswise run sets that formula. A missing formula counts as no.
bool isFields(const TemplateRow& row, const QString& formula) {
    const FormulaValue* f = row.formula(formula);
    return f && f->kind == FormulaValue::Kind::Fields;
}

bool withEstimate(const TemplateRow& row) {
    const FormulaValue* f = row.formula(QStringLiteral("rptmode"));
    return f && f->kind == FormulaValue::Kind::Text && f->text == QLatin1String("WPL");
}

// Stable sort of the rows by the texts of key (case-insensitive).
void sortRows(TemplateReport& report, const std::function<QStringList(const TemplateRow&)>& key) {
    // The keys are worked out for all rows before any row is moved, because TemplateRow reads the
    // report by row index.
    QList<std::pair<QStringList, QVariantList>> keyed;
    keyed.reserve(report.rows.size());
    for (int i = 0; i < report.rows.size(); ++i) keyed.append({key(TemplateRow(report, i)), report.rows.at(i)});
    // Stability matters: rows with equal keys keep the order of the SQL, so within a party the
    // summary stays sorted by type and series, and a serieswise group keeps its parties in name
    // order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        for (int i = 0; i < a.first.size() && i < b.first.size(); ++i) {
            const int c = a.first.at(i).compare(b.first.at(i), Qt::CaseInsensitive);
            if (c != 0) return c < 0;
        }
        return false;
    });
    for (int i = 0; i < keyed.size(); ++i) report.rows[i] = keyed.at(i).second;
}

// The open position's figures of a row, as the text statements work them
// out: the average price to 4 places, the difference from the closing rate
// (to 4 places clientwise, 2 serieswise) with the sign of a sale, and the
// estimated profit or loss in whole rupees.
struct Estimate {
    double average = 0;
    double market = 0;
    double diff = 0;
    double pnl = 0;
    bool valued = false;
};

// Stops early and leaves the remaining figures 0 when something is lacking: everything without a
// quantity or multiplier, all but the average when the mode is not WPL, and market, difference and
// result when there is no closing rate.
Estimate estimate(const TemplateRow& row) {
    Estimate e;
    const double netQty = row.number(QStringLiteral("NetQty"));
    const double multiplier = row.number(QStringLiteral("TMulti"));
    if (netQty == 0 || multiplier == 0) return e;
    // Amount and quantity carry the same sign, so the average comes out positive for purchases
    // too. A net purchase of 100 at 50 is stored as -5000 and -100, and -5000 / -100 / 1 =
    // 50.0000.
    e.average = vb::Format(row.number(QStringLiteral("NetAmt")) / netQty / multiplier, QStringLiteral("0.0000")).toDouble();
    if (!withEstimate(row)) return e;
    e.market = vb::Format(row.number(QStringLiteral("ScpRate")), QStringLiteral("0.0000")).toDouble();
    // A missing rate was stored as 0. Going on would value the position against a price of 0 and
    // show its whole amount as profit or loss.
    if (e.market == 0) return e;
    e.valued = true;
    // The places chosen here also affect the result, since the rounded difference is what gets
    // multiplied. An average of 50.1234 against 45 on 1000 units gives 5.1234 and 5123 clientwise,
    // but 5.12 and 5120 serieswise.
    const QString places = isFields(row, QStringLiteral("ptygrp")) ? QStringLiteral("0.00") : QStringLiteral("0.0000");
    const double d = vb::Format(e.average - e.market, places).toDouble();
    // Turned round for a net purchase, so that a gain is positive on either side. Bought at 50
    // with the market at 55, d is -5 and the difference shown is 5.
    e.diff = netQty < 0 ? -d : d;
    // Uses d and not the turned diff, because netQty already carries the sign: -100 * -5 * 1 = 500
    // profit on the purchase, and 100 * 5 * 1 = 500 for a sale at 50 with the market at 45.
    e.pnl = vb::Format(netQty * d * multiplier, QStringLiteral("0")).toDouble();
    return e;
}

TemplateColumn blankingZero(TemplateColumn c) {
    c.blankZero = true;
    return c;
}

TemplateDef saudaSummaryDef() {
    TemplateDef def;
    def.file = kSummaryTemplate;
    def.title = QStringLiteral("SAUDA SUMMARY REPORT");
    // Party by party; a party's charge rows after its trades.
    def.prepare = [](TemplateReport& report) {
        // zOP holds all charge rows after all trade rows, so read in rowid order a party's charges
        // would be cut off from its trades. The last key, 0 for trades and 1 for charges, puts
        // them right behind the party's own rows.
        sortRows(report, [](const TemplateRow& row) {
            return QStringList{row.text(QStringLiteral("ExCode")), row.text(QStringLiteral("PGroup")),
                               row.text(QStringLiteral("PtyCode")),
                               row.text(QStringLiteral("TrdType")) == kChargeType ? QStringLiteral("1")
                                                                                  : QStringLiteral("0")};
        });
    };
    def.groups = {{columnKey({QStringLiteral("ExCode"), QStringLiteral("PtyCode")}),
                   headingOf({QStringLiteral("PtyCode"), QStringLiteral("PtyName"), QStringLiteral("ExCode")}),
                   QStringLiteral("PARTY TOTAL")}};
    def.columns = {
        computed(QStringLiteral("TY"), 3, Align::Left, {},
                 [](const TemplateRow& row) -> QVariant {
                     const QString type = row.text(QStringLiteral("TrdType"));
                     return type == kChargeType ? QString() : type;
                 }),
        computed(QStringLiteral("SERIES NAME"), 23, Align::Left, {},
                 [](const TemplateRow& row) -> QVariant {
                     const QString name = row.text(QStringLiteral("ScpName"));
                     // A charge row names its account after a "Z".
                     if (row.text(QStringLiteral("TrdType")) == kChargeType && name.startsWith(u'Z'))
                         return name.mid(1);
                     return name;
                 }),
        column(QStringLiteral("NSEShort"), QStringLiteral("EXPRY"), 5),
        column(QStringLiteral("BFQty"), QStringLiteral("BF QTY"), 7, Align::Right, QStringLiteral("0")),
        column(QStringLiteral("BFAmt"), QStringLiteral("BOUGHT FROM"), 12, Align::Right, QStringLiteral("0.00"), true),
        column(QStringLiteral("STQty"), QStringLiteral("ST QTY"), 7, Align::Right, QStringLiteral("0")),
        column(QStringLiteral("STAmt"), QStringLiteral("SOLD TO"), 12, Align::Right, QStringLiteral("0.00"), true),
        column(QStringLiteral("NetQty"), QStringLiteral("NET QTY"), 7, Align::Right, QStringLiteral("0")),
        column(QStringLiteral("NetAmt"), QStringLiteral("NET AMOUNT"), 12, Align::Right, QStringLiteral("0.00"), true),
        blankingZero(computed(QStringLiteral("AVRG.PRICE"), 10, Align::Right, QStringLiteral("0.0000"),
                              [](const TemplateRow& row) -> QVariant {
                                  // A charge row or a squared-off series has a net quantity of 0.
                                  // It returns 0 to avoid the division, and the column prints that
                                  // as blank.
                                  const double per = row.number(QStringLiteral("NetQty"))
                                                     * row.number(QStringLiteral("TMulti"));
                                  return per == 0 ? 0.0 : row.number(QStringLiteral("NetAmt")) / per;
                              })),
    };
    return def;
}

TemplateDef openPositionDef() {
    TemplateDef def;
    def.file = kOpenPositionTemplate;
    def.title = QStringLiteral("STATEMENT OF OPEN POSITION");
    // Serieswise the rows are regrouped by the columns "ptygrp" names; the
    // party's squared-off result (STAmt, the same on each of its rows) is
    // written once, on its first row, clientwise only.
    def.prepare = [](TemplateReport& report) {
        // The mode is read from the formula and not from the routine's argument, which the
        // definition does not receive.
        const auto f = report.formulas.constFind(QStringLiteral("ptygrp"));
        const bool serieswise = f != report.formulas.constEnd() && f->kind == FormulaValue::Kind::Fields;
        if (serieswise) {
            const QStringList fields = f->fields;
            sortRows(report, [fields](const TemplateRow& row) {
                QStringList key;
                for (const QString& field : fields) key << row.text(field);
                return key;
            });
        }
        // The column name is added once and one value is appended to every row below, 0.0
        // included, so names and values stay in step. This follows the sort, which moves whole
        // rows.
        report.columns << QStringLiteral("SqrPL");
        QString previous;
        for (int i = 0; i < report.rows.size(); ++i) {
            const QString party = TemplateRow(report, i).text(QStringLiteral("PtyCode"));
            const bool first = i == 0 || party != previous;
            // With three rows of one party that each hold STAmt 250, the new column gets 250, 0
            // and 0, so a sum over them gives 250 and not 750. A party counts as new when its code
            // differs from the row before, so its rows must be adjacent.
            report.rows[i] << (!serieswise && first ? TemplateRow(report, i).number(QStringLiteral("STAmt")) : 0.0);
            previous = party;
        }
    };
    TemplateGroup group;
    // Must follow the same fields the rows are sorted by: the "ptygrp" columns serieswise, PtyCode
    // clientwise. If sort and key differed, one group would be split over several headings.
    group.key = [](const TemplateRow& row) { return row.fieldsOr(QStringLiteral("ptygrp"), QStringLiteral("PtyCode")); };
    group.heading = [](const TemplateRow& row) {
        return row.fieldsOr(QStringLiteral("ptycode"), QStringLiteral("PtyCode")).trimmed() + QStringLiteral(" - ")
               + row.fieldsOr(QStringLiteral("ptyname"), QStringLiteral("PtyName")).trimmed();
    };
    group.footerCaption = QStringLiteral("TOTAL");
    def.groups = {group};
    def.columns = {
        computed(QStringLiteral("NAME"), 23, Align::Left, {},
                 [](const TemplateRow& row) -> QVariant { return row.fieldsOr(QStringLiteral("scpname"), QStringLiteral("ScpName")); }),
        computed(QStringLiteral("EXPRY/CODE"), 10, Align::Left, {},
                 [](const TemplateRow& row) -> QVariant { return row.fieldsOr(QStringLiteral("scpshort"), QStringLiteral("NSEShort")); }),
        blankingZero(computed(QStringLiteral("BUY QTY"), 7, Align::Right, QStringLiteral("0"),
                              [](const TemplateRow& row) -> QVariant {
                                  // A negative net quantity means the party has bought more than
                                  // it sold, so -100 prints as 100 here and leaves SALE QTY blank.
                                  const double q = row.number(QStringLiteral("NetQty"));
                                  return q < 0 ? -q : 0.0;
                              })),
        blankingZero(computed(QStringLiteral("SALE QTY"), 8, Align::Right, QStringLiteral("0"),
                              [](const TemplateRow& row) -> QVariant {
                                  const double q = row.number(QStringLiteral("NetQty"));
                                  return q > 0 ? q : 0.0;
                              })),
        computed(QStringLiteral("AVRG.PRICE"), 10, Align::Right, QStringLiteral("0.0000"),
                 [](const TemplateRow& row) -> QVariant { return estimate(row).average; }),
        blankingZero(computed(QStringLiteral("MKT.PRICE"), 10, Align::Right, QStringLiteral("0.0000"),
                              [](const TemplateRow& row) -> QVariant { return estimate(row).market; })),
        blankingZero(computed(QStringLiteral("DIFF"), 9, Align::Right, QStringLiteral("0.0000"),
                              [](const TemplateRow& row) -> QVariant { return estimate(row).diff; })),
        blankingZero(computed(QStringLiteral("ESTMTD P/L"), 10, Align::Right, QStringLiteral("0"),
                              [](const TemplateRow& row) -> QVariant { return estimate(row).pnl; }, true)),
        blankingZero(column(QStringLiteral("SqrPL"), QStringLiteral("SQR P/L"), 11, Align::Right,
                            QStringLiteral("0.00"), true)),
    };
    return def;
}

} // namespace

// The definitions carry the same file constants that the routines pass to ShowTemplateReport, so a
// new template needs both its constant used there and its definition in this list.
QList<TemplateDef> positionTemplateDefs() {
    return {saudaSummaryDef(), openPositionDef()};
}

} // namespace quillon::reports::templates
