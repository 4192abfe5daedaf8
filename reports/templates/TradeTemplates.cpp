/*
 * Produces the contract note, the detailed bill and the cumulative register, from their data to
 * their page layout. Each routine fills the scratch table zDB inside a transaction, trade rows
 * first and then charge rows for the parties found there, commits, and hands a SELECT over zDB to
 * ShowTemplateReport. The definitions at the end lay those rows out and share zDB's conventions
 * with the SQL: TradeID holds a row kind, purchases have negative quantities and amounts, and
 * charge rows have kind 5. A change to a convention must be made on both sides.
 */
#include "templates/TradeTemplates.h"

#include "Database.h"
#include "IniFile.h"
#include "Installation.h"
#include "Seams.h"
#include "SqlText.h"
#include "VB.h"
#include "engine/Print.h"
#include "engine/TradeText.h"
#include "templates/TemplateChecks.h"
#include "templates/TemplateShow.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace quillon::reports::templates {

namespace {

const QString kNoRecords = QStringLiteral("No Records Found.");

// The scratch table of the three reports, private to the engine's
// connection. Dates are "dd/mm/yyyy" texts as in the year file.
const QString kZdbColumns = QStringLiteral(
    "TradeID TEXT COLLATE NOCASE, ExCode TEXT COLLATE NOCASE, SettCode TEXT COLLATE NOCASE, TradeDt TEXT, "
    "TrdType TEXT COLLATE NOCASE, TrdFlag TEXT COLLATE NOCASE, OrdNo TEXT COLLATE NOCASE, TrdNo TEXT COLLATE NOCASE, "
    "TrdTime TEXT COLLATE NOCASE, PGroup TEXT COLLATE NOCASE, PtyCode TEXT COLLATE NOCASE, "
    "PtyName TEXT COLLATE NOCASE, Add1 TEXT COLLATE NOCASE, Add2 TEXT COLLATE NOCASE, Add3 TEXT COLLATE NOCASE, "
    "City TEXT COLLATE NOCASE, PinCd TEXT COLLATE NOCASE, TrnType TEXT COLLATE NOCASE, ScpCode TEXT COLLATE NOCASE, "
    "ScpName TEXT COLLATE NOCASE, TMulti REAL DEFAULT 1, NSEShort TEXT COLLATE NOCASE, Qty REAL DEFAULT 0, "
    "Price REAL DEFAULT 0, Brok REAL DEFAULT 0, NetPrice REAL DEFAULT 0, Amount REAL DEFAULT 0, BillDt TEXT, "
    "BillNo TEXT COLLATE NOCASE, DelQty REAL DEFAULT 0, BQty REAL DEFAULT 0, SQty REAL DEFAULT 0, "
    "FinBal REAL DEFAULT 0, MrgnDr REAL DEFAULT 0, MrgnCr REAL DEFAULT 0");

// A missing argument reads as empty text, so a routine can be called with a shorter list.
QString argText(const QVariantList& arguments, int i) {
    return i < arguments.size() ? arguments.at(i).toString() : QString();
}

bool isCashSegment(const QString& exchange) {
    // Case and outer blanks don't matter: " abc-eq" is a cash segment, "abc-fo" is not. The answer
    // picks the product table and the meaning of Expiry in tradeSides.
    return exchange.trimmed().toUpper().endsWith(QStringLiteral("-EQ"));
}

// A typed date as the ISO text CDate gives; null when it is no date, so
// that a comparison with it holds for no row.
QVariant isoDate(const QString& text) {
    const QString iso = vb::toIsoDate(text.trimmed());
    return iso.isEmpty() ? QVariant() : QVariant(iso);
}

// A typed date in the stored form "dd/mm/yyyy" (equal dates, equal texts);
// null when it is no date.
QVariant storedDate(const QString& text) {
    const QString iso = vb::toIsoDate(text.trimmed());
    // The cuts below rely on the ten characters of yyyy-mm-dd: the day stands at 8, the month at 5
    // and the year at 0. A text of another length, the empty one included, gives null.
    if (iso.size() != 10) return QVariant();
    return QVariant(iso.mid(8, 2) + u'/' + iso.mid(5, 2) + u'/' + iso.left(4));
}

void tell(Print& engine, const QString& text, Icon icon) {
    // Without a prompter the notice is dropped and the caller goes on.
    if (Prompter* prompter = engine.host().prompter) prompter->message(text, icon);
}

// --- the trade rows ----------------------------------------------------------------

// Each trade once per side whose party joins: a subquery "x" with the trade's
// columns, the party's, IsBuy (1 buyer side, 0 seller side), CP (the side's
// client price), BillNo and OpenPs of the side and Expiry (NseShort of a cash
// product, else the series' ExpiryDate). `where` holds the criteria on "t",
// "p" and "s", and its values are bound in both halves.
struct Sides {
    // A bracketed subquery with its alias x, ready to stand after FROM.
    QString sql;
    // One value per "?" in sql, in the order of the text. A statement that adds placeholders of
    // its own must put their values before or after these to match.
    QVariantList values;
};

// One column list and one FROM text are filled twice, once per side, and joined with UNION ALL, so
// a trade between two known parties gives two rows. The joins are inner ones: a side whose party
// is not in Party is left out, and so is a trade whose product is not in the chosen product table.
Sides tradeSides(bool cash, const QString& where, const QVariantList& values) {
    const QString columns = QStringLiteral(
        "t.TradeId, t.ExCode, t.SettCode, t.TrdDate, t.TrdType, t.TrdFlag, t.OrdNo, t.TrdNo, t.TrdTime, "
        "p.\"Group\" AS PGroup, p.PtyCode, p.PtyName, p.Add1, p.Add2, p.Add3, p.City, p.PinCd, %1 AS IsBuy, "
        "t.ScpCode, t.ScpName, t.Multiplier, %2 AS Expiry, t.Qty, t.Price, %3 AS CP, t.BillDt, %4 AS BillNo, "
        "%5 AS OpenPs");
    const QString expiry = cash ? QStringLiteral("s.NseShort") : QStringLiteral("s.ExpiryDate");
    // The single-argument arg fills the lowest marker only, here %1 with the table. %2 stays open
    // for the side's party column, Buyer or Seller, which is filled in further down.
    const QString from = QStringLiteral(" FROM Trade t JOIN %1 s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode "
                                        "JOIN Party p ON p.PtyCode = t.%2 WHERE ")
                             .arg(cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script"));
    Sides sides;
    sides.sql = QStringLiteral("(SELECT ")
                + columns.arg(QStringLiteral("1"), expiry, QStringLiteral("t.BuyerPrice"), QStringLiteral("t.BBillNo"),
                              QStringLiteral("t.BOpenPs"))
                + from.arg(QStringLiteral("Buyer")) + where + QStringLiteral(" UNION ALL SELECT ")
                + columns.arg(QStringLiteral("0"), expiry, QStringLiteral("t.SellerPrice"), QStringLiteral("t.SBillNo"),
                              QStringLiteral("t.SOpenPs"))
                + from.arg(QStringLiteral("Seller")) + where + QStringLiteral(") x");
    // The criteria appear once in each half, so three values E, S, D must be bound as E, S, D, E,
    // S, D.
    sides.values = values + values;
    return sides;
}

// The row kind that goes into zDB's TradeID in place of the trade's own id: 1 for flag B, 2 for T,
// 3 for E and 4 for the rest. The charge rows use 5, which isChargeRow looks for, so no trade kind
// may take that number.
const QString kRowKind =
    QStringLiteral("CASE upper(x.TrdFlag) WHEN 'B' THEN 1 WHEN 'T' THEN 2 WHEN 'E' THEN 3 ELSE 4 END");
const QString kSignedNet = QStringLiteral("(CASE WHEN x.IsBuy = 1 THEN -VBRound(x.CP, 4) ELSE VBRound(x.CP, 4) END)");

// The order of a party's trade rows: series name, expiry (a date) or cash
// group, trade date.
QString seriesDateOrder(bool cash) {
    // Dates are stored day first, so as plain text "02/11" would sort before "15/03"; CDate puts
    // them in calendar order. For a cash product Expiry is the NseShort text, which is no date and
    // sorts as it stands.
    return QStringLiteral("x.ScpName, ") + (cash ? QStringLiteral("x.Expiry") : QStringLiteral("CDate(x.Expiry)"))
           + QStringLiteral(", CDate(x.TrdDate), x.TrdType");
}

enum class Note { Contract, Bill };

// One zDB row per trade and side, for the contract note or the detailed bill.
void insertTradeRows(Database& db, Note note, bool cash, const QString& where, const QVariantList& values) {
    // A purchase of 10 at market price 100 and client price 100.5, multiplier 1, is stored as Qty
    // -10, NetPrice -100.5, Brok 100 - 100.5 = -0.5 and Amount -1005. A sale of 10 at client price
    // 99.5 gives 10, 99.5, 0.5 and 995. The sign of Brok thus depends on the side, and the columns
    // that show it take its size.
    const Sides sides = tradeSides(cash, where, values);
    // The bill stores just the "dd/mm" of a derivative's expiry, while the contract note stores
    // the whole text. expiryColumn cuts to five characters, so both print alike.
    const QString expiry =
        note == Note::Bill && !cash ? QStringLiteral("substr(x.Expiry, 1, 5)") : QStringLiteral("x.Expiry");
    // The two notes store the open position with opposite signs: a purchase with OpenPs 5 has
    // DelQty 5 on the contract note and -5 on the bill.
    const QString delivery = note == Note::Contract
                                 ? QStringLiteral("CASE WHEN x.IsBuy = 1 THEN x.OpenPs ELSE -x.OpenPs END")
                                 : QStringLiteral("CASE WHEN x.IsBuy = 1 THEN -x.OpenPs ELSE x.OpenPs END");
    // The contract note puts trades before exercises; the bill orders by row kind.
    const QString kindOrder = note == Note::Contract
                                  ? QStringLiteral("CASE upper(x.TrdFlag) WHEN 'T' THEN 0 ELSE 1 END")
                                  : kRowKind;
    // The order of the INSERT matters, because rows get rising rowids in that order and the later
    // SELECTs fall back on rowid. The arguments are filled in by one call of arg, a single pass,
    // so a percent sign inside the subquery's text is not taken for a marker.
    db.exec(QStringLiteral(
                "INSERT INTO zDB (TradeID, ExCode, SettCode, TradeDt, TrdType, TrdFlag, OrdNo, TrdNo, TrdTime, PGroup, "
                "PtyCode, PtyName, Add1, Add2, Add3, City, PinCd, TrnType, ScpCode, ScpName, TMulti, NSEShort, Qty, "
                "Price, Brok, NetPrice, Amount, BillDt, BillNo, DelQty) "
                "SELECT %1, x.ExCode, x.SettCode, x.TrdDate, x.TrdType, x.TrdFlag, x.OrdNo, x.TrdNo, x.TrdTime, "
                "x.PGroup, x.PtyCode, x.PtyName, x.Add1, x.Add2, x.Add3, x.City, x.PinCd, "
                "CASE WHEN x.IsBuy = 1 THEN 'BUY' ELSE 'SALE' END, x.ScpCode, x.ScpName, x.Multiplier, %2, "
                "CASE WHEN x.IsBuy = 1 THEN -x.Qty ELSE x.Qty END, x.Price, x.Price - abs(%3), %3, "
                "%3 * x.Qty * x.Multiplier, x.BillDt, x.BillNo, %4 FROM %5 "
                "ORDER BY x.PGroup, x.PtyCode, %6, %7, x.TradeId")
                .arg(kRowKind, expiry, kSignedNet, delivery, sides.sql, seriesDateOrder(cash), kindOrder),
            sides.values);
}

// The trade rows' criterion on the party filter of the request.
SqlCondition partyCondition(Print& engine) {
    // The condition names the alias p, so it fits only statements that join Party under that
    // alias, as both halves of tradeSides do.
    return partyFilterCondition(QStringLiteral("p.PtyCode"), engine.request().RptPtyFilt);
}

} // namespace

// --- contract note ------------------------------------------------------------------

void ContractNoteF1_New(Print& engine, const QVariantList& /*arguments*/) {
    runTemplateRoutine(engine, [&] {
        const ReportRequest& rq = engine.request();
        const QString exchange = rq.RptExCode.trimmed();
        const QString settlement = rq.RptSettCode.trimmed();
        // Compared as text with the stored TrdDate, so it has to be in the same "dd/mm/yyyy" form;
        // the register, which compares through CDate, uses isoDate instead.
        const QVariant tradeDate = storedDate(rq.RptFromDate);
        const bool cash = isCashSegment(exchange);
        const SqlCondition party = partyCondition(engine);
        Database& db = engine.database();
        {
            // Emptying and filling zDB form one unit: an error before the commit leaves the block
            // without it and is reported by runTemplateRoutine.
            Transaction tx(db);
            resetScratchTable(db, QStringLiteral("zDB"), kZdbColumns);
            // Only flags T and E are taken, so the row kinds of a contract note are 2, 3 and, for
            // charges, 5. The bound values follow the order of the question marks: exchange,
            // settlement, date, then the party filter's own.
            insertTradeRows(db, Note::Contract, cash,
                            QStringLiteral("t.ExCode = ? AND t.SettCode = ? AND t.TrdDate = ? "
                                           "AND t.TrdFlag IN ('T', 'E')")
                                + party.andClause(),
                            QVariantList{exchange, settlement, tradeDate} + party.values);
            // One row per party and charge account. It has to run after the trade rows, since it
            // takes only parties already in zDB; a party with charges but no trade here gets none.
            // A charge of 50 is stored as -50, a debit, but as 50 for a party of group BROKER. The
            // first three values fill the SELECT list and the last three the WHERE.
            db.exec(QStringLiteral(
                        "INSERT INTO zDB (TradeID, ExCode, SettCode, TradeDt, PGroup, PtyCode, PtyName, ScpCode, "
                        "ScpName, Amount) "
                        "SELECT 5, ?, ?, ?, p.\"Group\", p.PtyCode, p.PtyName, 'ZCHRG', c.GlName, "
                        "SUM(CASE WHEN p.\"Group\" = 'BROKER' THEN c.ChrgAmt ELSE -c.ChrgAmt END) "
                        "FROM ChrgReg c JOIN Party p ON p.PtyCode = c.PtyCode "
                        "WHERE c.ExCode = ? AND c.SettCode = ? AND c.ChrgDate = ? "
                        "AND c.PtyCode IN (SELECT PtyCode FROM zDB) "
                        "GROUP BY p.\"Group\", p.PtyCode, p.PtyName, c.GlCode, c.GlName "
                        "ORDER BY p.\"Group\", p.PtyCode, c.GlCode, c.GlName"),
                    {exchange, settlement, tradeDate, exchange, settlement, tradeDate});
            tx.commit();
        }
        // In rowid order the charges of all parties stand behind all trades; chargesLastInParty,
        // the definition's prepare step, then moves them under their own party.
        ShowTemplateReport(engine, QStringLiteral("zcontract.rpt"), QStringLiteral("SELECT * FROM zDB ORDER BY rowid"));
    });
}

// --- detailed bill --------------------------------------------------------------------

void DetailBill_New(Print& engine, const QVariantList& arguments) {
    runTemplateRoutine(engine, [&] {
        // The arguments are read by position: exchange at 0, settlement at 1, party filter at 2
        // and format at 4.
        const QString exchange = argText(arguments, 0).trimmed();
        const QString settlement = argText(arguments, 1).trimmed();
        // Without a fifth argument the first layout is used. A value that is no number becomes 0
        // and so picks the second, as does every number other than 1.
        const int format = arguments.size() > 4 ? arguments.at(4).toInt() : 1;
        BillState billedState;
        // billed points into billedState, which must stay alive until the formulas are built from
        // it further down.
        const BillState* billed = CheckBillState(engine, exchange, settlement, &billedState) ? &billedState : nullptr;
        // Leaves before zDB is touched and without an error, so runTemplateRoutine adds no message
        // of its own.
        if (!billed) return;
        const bool cash = isCashSegment(exchange);
        const SqlCondition party = partyFilterCondition(QStringLiteral("p.PtyCode"), argText(arguments, 2));
        Database& db = engine.database();
        {
            Transaction tx(db);
            resetScratchTable(db, QStringLiteral("zDB"), kZdbColumns);
            // There is no limit on TrdFlag here, unlike the other two reports, so brought-forward
            // rows (flag B, kind 1) are on the bill as well.
            insertTradeRows(db, Note::Bill, cash,
                            QStringLiteral("t.ExCode = ? AND t.SettCode = ? AND p.\"Group\" <> 'OTHER'")
                                + party.andClause(),
                            QVariantList{exchange, settlement} + party.values);
            // The charges' TradeDt is the bill date, but their BillDt and BillNo stay null, which
            // is how the update below recognises them. They share the series code ZZCHRG, so the
            // series group gives them one total of their own. As on the contract note, the trade
            // rows must be in zDB first.
            db.exec(QStringLiteral(
                        "INSERT INTO zDB (TradeID, ExCode, SettCode, TradeDt, TrdType, TrdFlag, PGroup, PtyCode, "
                        "PtyName, ScpCode, ScpName, Amount) "
                        "SELECT 5, ?, ?, ?, 'ZZZZZZ', ' ', p.\"Group\", p.PtyCode, p.PtyName, 'ZZCHRG', c.GlName, "
                        "SUM(CASE WHEN p.\"Group\" = 'BROKER' THEN c.ChrgAmt ELSE -c.ChrgAmt END) "
                        "FROM ChrgReg c JOIN Party p ON p.PtyCode = c.PtyCode "
                        "WHERE c.ExCode = ? AND c.SettCode = ? AND c.PtyCode IN (SELECT PtyCode FROM zDB) "
                        "GROUP BY p.\"Group\", p.PtyCode, p.PtyName, c.GlCode, c.GlName "
                        "ORDER BY p.\"Group\", p.PtyCode, c.GlCode, c.GlName"),
                    {exchange, settlement, billed->billDt, exchange, settlement});
            // A brought-forward option position is listed without an amount.
            db.exec(QStringLiteral("UPDATE zDB SET Amount = 0 WHERE TrdType LIKE 'OPT%' AND upper(TrdFlag) = 'B'"));
            // Rows without a bill (the charge rows) take the party's bill.
            db.exec(QStringLiteral(
                "UPDATE zDB SET BillDt = b.BillDt, BillNo = b.BillNo FROM "
                "(SELECT PtyCode, BillDt, BillNo, MIN(rowid) FROM zDB WHERE COALESCE(BillDt, '') <> '' "
                "GROUP BY PtyCode) b WHERE b.PtyCode = zDB.PtyCode AND COALESCE(zDB.BillDt, '') = ''"));
            // The party's credit balance up to its bill date, opening
            // balances whatever their date.
            const QString openingBook = engine.OpeningBook();
            // The DISTINCT list is needed because a party has many rows: joined directly, a credit
            // of 100 would count as 300 for a party with three. IS also matches two null bill
            // dates, which "=" would not. Without an opening book null is bound, so the BookCode
            // test holds for no entry and the date alone decides. The step must follow the filling
            // of BillDt, or charge rows would get a balance of their own.
            db.exec(QStringLiteral(
                        "WITH bal AS (SELECT z.PtyCode, z.BillDt, "
                        "VBRound(SUM(COALESCE(l.CAmt, 0) - COALESCE(l.DAmt, 0)), 2) AS Bal "
                        "FROM (SELECT DISTINCT PtyCode, BillDt FROM zDB) z JOIN Ledger l ON l.PtyCode = z.PtyCode "
                        "AND (CDate(l.Dt) <= CDate(z.BillDt) OR l.BookCode = ?) GROUP BY z.PtyCode, z.BillDt) "
                        "UPDATE zDB SET FinBal = FinBal + bal.Bal FROM bal "
                        "WHERE bal.PtyCode = zDB.PtyCode AND bal.BillDt IS zDB.BillDt"),
                    {openingBook.isEmpty() ? QVariant() : QVariant(openingBook)});
            // Margins of the settlement's last day.
            db.exec(QStringLiteral(
                        "WITH m AS (SELECT r.PtyCode, SUM(r.DrAmt) AS Dr, SUM(r.CrAmt) AS Cr FROM MrgnReg r "
                        "JOIN Settlement s ON s.ExCode = r.ExCode AND s.SettCode = r.SettCode "
                        "AND CDate(r.TrdDate) = CDate(s.SettDtTo) "
                        "WHERE r.ExCode = ? AND r.SettCode = ? AND r.PtyCode IN (SELECT PtyCode FROM zDB) "
                        "GROUP BY r.SettCode, r.PtyCode) "
                        "UPDATE zDB SET MrgnDr = COALESCE(m.Dr, 0), MrgnCr = COALESCE(m.Cr, 0) FROM m "
                        "WHERE m.PtyCode = zDB.PtyCode"),
                    {exchange, settlement});
            // By now the balance and the margins stand on every row of a party, so the headings
            // can read them from whichever row they are given.
            tx.commit();
        }
        // Read after the commit, so the emptied and filled table stays in place even when the
        // report ends here. The unqualified zDB means the temporary table, which SQLite looks up
        // before the year file's.
        if (!db.exec(QStringLiteral("SELECT 1 FROM zDB LIMIT 1")).next()) {
            tell(engine, kNoRecords, Icon::None);
            return;
        }
        // The keys must be those the headings in detailBillDef ask for. With a key missing there,
        // the period is blank, the margins are shown in full and the balance is left out.
        Formulas formulas;
        formulas.insert(QStringLiteral("billperiod"), FormulaValue::ofText(billed->settDtFrom + QStringLiteral(" - ") + billed->settDtTo));
        // The share of the registered margin a bill shows ("CashR" of the
        // exchange, in per cent), as the text bill shows it.
        formulas.insert(QStringLiteral("cashr"), FormulaValue::ofNumber(trades::marginPercent(exchange)));
        // The heading prints the ledger balance for the value "1" only; any other setting, or
        // none, leaves it off.
        formulas.insert(QStringLiteral("f_ldgrflag"),
                        FormulaValue::ofText(ReadINI(QStringLiteral("Setup"), QStringLiteral("PrnFinBal"),
                                                     configIniPath(installationFolder()))));
        // ScpCode comes straight after the party so that the rows of a series lie together for its
        // total. The rowid at the end settles ties by the order of insertion.
        ShowTemplateReport(engine, format == 1 ? QStringLiteral("zdetailbill.rpt") : QStringLiteral("zdetailbillF2.rpt"),
                           QStringLiteral("SELECT * FROM zDB ORDER BY PGroup, PtyCode, ScpCode, ScpName, NSEShort, "
                                          "CDate(TradeDt), TrdType, TradeID, rowid"),
                           {}, formulas);
    });
}

// --- cumulative sauda register ---------------------------------------------------------

void SaudaRegister_Cumm_NEW(Print& engine, const QVariantList& /*arguments*/) {
    runTemplateRoutine(engine, [&] {
        const ReportRequest& rq = engine.request();
        const QString exchange = rq.RptExCode.trimmed();
        // The limits are ISO texts because the query compares them with CDate of the trade date;
        // year-first texts compare in calendar order, and BETWEEN takes in both end days.
        const QVariant from = isoDate(rq.RptFromDate);
        const QVariant to = isoDate(rq.RptToDate);
        const bool cash = isCashSegment(exchange);
        Database& db = engine.database();
        // A derivative exchange needs a settlement billed within the period.
        if (!cash && !CheckBillStateInPeriod(engine, exchange, rq.RptFromDate, rq.RptToDate)) return;
        const SqlCondition party = partyCondition(engine);
        // The filter names the alias s, which is ScriptEquity or Script according to the flag
        // given to tradeSides, so both places must use the same value of cash.
        SqlCondition series;
        if (!rq.RptScpFilt.trimmed().isEmpty()) {
            series.sql = cash ? QStringLiteral("s.ScpCode = ?") : QStringLiteral("s.ProductCode = ?");
            series.values = {rq.RptScpFilt.trimmed()};
        }
        // Comparing a null group with 'OTHER' gives null, which would drop the row; COALESCE keeps
        // parties without a group. The values are joined in the order of the text: exchange, the
        // two dates, the party filter, then the series filter.
        const Sides sides = tradeSides(
            cash,
            QStringLiteral("t.ExCode = ? AND CDate(t.TrdDate) BETWEEN ? AND ? AND t.TrdFlag IN ('T', 'E', 'S') "
                           "AND COALESCE(p.\"Group\", '') <> 'OTHER'")
                + party.andClause() + series.andClause(),
            QVariantList{exchange, from, to} + party.values + series.values);
        {
            Transaction tx(db);
            resetScratchTable(db, QStringLiteral("zDB"), kZdbColumns);
            // Rows that agree in every grouped field become one. Two purchases under one TrdNo, 10
            // at client price 100 and 30 at 104 with multiplier 1, give NetPrice -102, BQty 40 and
            // Amount -(1000 + 3120) = -4120. Amount is summed row by row and can't be worked out
            // again from the averages. IsBuy is among the grouped fields, so purchases and sales
            // never merge and SQty is 0 on a purchase. TradeId is not grouped, hence its MIN in
            // the order.
            db.exec(QStringLiteral(
                        "INSERT INTO zDB (TradeID, ExCode, SettCode, TradeDt, TrdType, TrdFlag, TrdNo, PGroup, PtyCode, "
                        "PtyName, City, TrnType, ScpCode, ScpName, TMulti, NSEShort, Price, Brok, NetPrice, Amount, "
                        "BillDt, BillNo, DelQty, BQty, SQty) "
                        "SELECT %1 AS RowKind, x.ExCode, x.SettCode, x.TrdDate, x.TrdType, x.TrdFlag, x.TrdNo, x.PGroup, "
                        "x.PtyCode, x.PtyName, x.City, CASE WHEN x.IsBuy = 1 THEN 'BUY' ELSE 'SALE' END, x.ScpCode, "
                        "x.ScpName, x.Multiplier, x.Expiry, AVG(x.Price), AVG(VBRound(x.Price - abs(%2), 4)), AVG(%2), "
                        "SUM(CASE WHEN x.IsBuy = 1 THEN -x.CP ELSE x.CP END * x.Qty * x.Multiplier), x.BillDt, "
                        "x.BillNo, SUM(CASE WHEN x.IsBuy = 1 THEN x.OpenPs ELSE -x.OpenPs END), "
                        "SUM(CASE WHEN x.IsBuy = 1 THEN x.Qty ELSE 0 END), "
                        "SUM(CASE WHEN x.IsBuy = 1 THEN 0 ELSE x.Qty END) FROM %3 "
                        "GROUP BY RowKind, x.ExCode, x.SettCode, x.TrdDate, x.TrdType, x.TrdFlag, x.TrdNo, x.PGroup, "
                        "x.PtyCode, x.PtyName, x.City, x.IsBuy, x.ScpCode, x.ScpName, x.Multiplier, x.Expiry, "
                        "x.BillDt, x.BillNo "
                        "ORDER BY x.PGroup, x.PtyCode, %4, RowKind, MIN(x.TradeId)")
                        .arg(kRowKind, kSignedNet, sides.sql, seriesDateOrder(cash)),
                    sides.values);
            // The party's charges on the exchange, whatever their settlement
            // and date.
            db.exec(QStringLiteral(
                        "INSERT INTO zDB (TradeID, ExCode, SettCode, PGroup, PtyCode, PtyName, ScpCode, ScpName, Amount) "
                        "SELECT 5, ?, '', p.\"Group\", p.PtyCode, p.PtyName, 'ZCHRG', c.GlName, "
                        "SUM(CASE WHEN p.\"Group\" = 'BROKER' THEN c.ChrgAmt ELSE -c.ChrgAmt END) "
                        "FROM ChrgReg c JOIN Party p ON p.PtyCode = c.PtyCode "
                        "WHERE c.ExCode = ? AND c.PtyCode IN (SELECT PtyCode FROM zDB) "
                        "GROUP BY p.\"Group\", p.PtyCode, p.PtyName, c.GlCode, c.GlName "
                        "ORDER BY p.\"Group\", p.PtyCode, c.GlCode, c.GlName"),
                    {exchange, exchange});
            tx.commit();
        }
        // Within a series name rowid keeps the insertion order, by expiry and trade date. Charge
        // rows have the account name as ScpName and so may land between two series here;
        // chargesLastInParty takes them out again.
        ShowTemplateReport(engine, QStringLiteral("zsrcmltv.rpt"),
                           QStringLiteral("SELECT * FROM zDB ORDER BY PGroup, PtyCode, ScpName, rowid"));
    });
}

// --- template definitions -----------------------------------------------------------------

namespace {

bool isChargeRow(const TemplateRow& row) {
    // TradeID holds the row kind in zDB, and 5 is what the three charge INSERTs write.
    return row.text(QStringLiteral("TradeID")).trimmed() == QLatin1String("5");
}

// Rows of each party together, in the order they came; a party's charge
// rows after its trades.
void chargesLastInParty(TemplateReport& report) {
    // Row numbers are sorted instead of the rows themselves. With the rows A trade, B trade, A
    // charge, B charge the result is 0, 2, 1, 3, which puts each charge behind its own party's
    // trade.
    QList<int> order(report.rows.size());
    for (int i = 0; i < order.size(); ++i) order[i] = i;
    // Each row's key once, not once per comparison.
    std::vector<std::tuple<QString, QString, bool>> keys;
    keys.reserve(order.size());
    for (int i = 0; i < order.size(); ++i) {
        const TemplateRow row(report, i);
        // Upper case makes codes that differ only in case one party, as the NOCASE columns of zDB
        // do. The last part puts trades first, since false sorts before true.
        keys.emplace_back(row.text(QStringLiteral("PGroup")).toUpper(), row.text(QStringLiteral("PtyCode")).toUpper(),
                          isChargeRow(row));
    }
    // The sort has to be stable: rows with equal keys keep the order of the SELECT, on which the
    // series totals and the date order rest.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    QList<QVariantList> rows;
    rows.reserve(order.size());
    for (int i : order) rows << report.rows.at(i);
    report.rows = rows;
}

QString partyLabel(const TemplateRow& row) {
    // The code "p01" with the name "Some Party" gives "P01 - SOME PARTY".
    return (row.text(QStringLiteral("PtyCode")).trimmed() + QStringLiteral(" - ")
            + row.text(QStringLiteral("PtyName")).trimmed())
        .toUpper();
}

QVariant nonZero(double value) {
    // Null instead of 0 also keeps the zero out of templateTable, which takes the values as the
    // columns compute them.
    return value == 0 ? QVariant() : QVariant(value);
}

// Works on its own copy of the column, so it can be wrapped around a freshly built one in a column
// list.
TemplateColumn blankingZero(TemplateColumn c) {
    c.blankZero = true;
    return c;
}

// Bought quantity (a purchase's quantity is negative) and sold quantity.
TemplateColumn boughtColumn(int width) {
    return blankingZero(
        computed(QStringLiteral("BUY QTY"), width, Align::Right, QStringLiteral("0"), [](const TemplateRow& r) {
            const double q = r.number(QStringLiteral("Qty"));
            // A Qty of -10 is shown as 10 here and leaves the sold column empty. A charge row has
            // the default Qty of 0 and is empty in both.
            return nonZero(q < 0 ? -q : 0);
        }));
}
TemplateColumn soldColumn(int width) {
    return blankingZero(
        computed(QStringLiteral("SALE QTY"), width, Align::Right, QStringLiteral("0"), [](const TemplateRow& r) {
            const double q = r.number(QStringLiteral("Qty"));
            // The counterpart of boughtColumn: a Qty of 10 is shown here, while one of -10 gives
            // null.
            return nonZero(q > 0 ? q : 0);
        }));
}
// The price a party pays or gets: its size, or the signed net price where
// the brokerage is above the market price (a low-priced option).
QVariant tradePrice(const TemplateRow& r) {
    const double net = r.number(QStringLiteral("NetPrice"));
    const double price = r.number(QStringLiteral("Price"));
    const double brok = r.number(QStringLiteral("Brok"));
    // An ordinary purchase with price 100, Brok -0.5 and NetPrice -100.5 shows 100.5, since 0.5 is
    // not above 100. On a charge row all three are 0, so the cell stays empty.
    return nonZero(std::fabs(brok) > price ? net : std::fabs(net));
}
TemplateColumn amountColumn() {
    // Printed with the sign it is stored with: purchases and ordinary parties' charges are
    // negative, sales and BROKER charges positive.
    return column(QStringLiteral("Amount"), QStringLiteral("CR(+)/DR(-)"), 14, Align::Right, QStringLiteral("0.00"),
                  true);
}
TemplateColumn dayMonthColumn() {
    return computed(QStringLiteral("DATE"), 5, Align::Left, {}, [](const TemplateRow& r) {
        // The first five characters of "dd/mm/yyyy" are day and month. Charge rows are left blank
        // explicitly, because those of the contract note and the bill do have a TradeDt.
        return isChargeRow(r) ? QVariant() : QVariant(r.text(QStringLiteral("TradeDt")).left(5));
    });
}
TemplateColumn expiryColumn() {
    // For a derivative this is the expiry's "dd/mm", for a cash product the first five characters
    // of its NseShort.
    return computed(QStringLiteral("EXP"), 5, Align::Left, {},
                    [](const TemplateRow& r) { return QVariant(r.text(QStringLiteral("NSEShort")).left(5)); });
}

TemplateDef contractNoteDef() {
    TemplateDef def;
    // Has to be the name ContractNoteF1_New hands over, since ShowTemplateReport finds the
    // definition by it.
    def.file = QStringLiteral("zcontract.rpt");
    def.title = QStringLiteral("DAILY SAUDA REGISTER");
    def.prepare = chargesLastInParty;
    // The group key uses the same two columns as the sort in chargesLastInParty, so a party's rows
    // form one group, with its charges inside the net amount.
    def.groups = {{columnKey({QStringLiteral("PGroup"), QStringLiteral("PtyCode")}),
                   [](const TemplateRow& r) { return partyLabel(r); }, QStringLiteral("NET AMT CR/DR")}};
    def.columns = {
        column(QStringLiteral("ScpName"), QStringLiteral("SERIES NAME"), 28),
        expiryColumn(),
        column(QStringLiteral("TrdFlag"), QStringLiteral("TY"), 2),
        boughtColumn(8),
        soldColumn(8),
        blankingZero(column(QStringLiteral("Price"), QStringLiteral("MKT. PRICE"), 11, Align::Right,
                            QStringLiteral("0.0000"))),
        blankingZero(computed(QStringLiteral("BROK."), 8, Align::Right, QStringLiteral("0.0000"),
                              [](const TemplateRow& r) { return nonZero(std::fabs(r.number(QStringLiteral("Brok")))); })),
        blankingZero(computed(QStringLiteral("TRADE PRICE"), 11, Align::Right, QStringLiteral("0.0000"), tradePrice)),
        amountColumn(),
    };
    def.grandCaption.clear();
    return def;
}

// The detailed bill: each party's bill on its own pages, a total per
// series, the charges, the net amount; the party's bill, its margins of the
// settlement's last day (as the register holds them) and its ledger balance
// once, in its headings.
TemplateDef detailBillDef(int format) {
    TemplateDef def;
    // Both formats share the groups and headings below and differ in this name and in their
    // columns. The choice must agree with the one in DetailBill_New, where 1 also means the first
    // file.
    def.file = format == 1 ? QStringLiteral("zdetailbill.rpt") : QStringLiteral("zdetailbillF2.rpt");
    def.title = QStringLiteral("DETAILED BILL");
    def.prepare = chargesLastInParty;
    // Three headings of the party, each once: its name, its bill, its
    // balances; then its series, each with its total.
    const auto partyKey = columnKey({QStringLiteral("PGroup"), QStringLiteral("PtyCode")});
    TemplateGroup party;
    party.key = partyKey;
    party.heading = [](const TemplateRow& r) { return partyLabel(r); };
    // Set on the first of the three party groups alone; they share one key and change together, so
    // the bill and balance headings follow on the same page.
    party.newPage = true;
    TemplateGroup bill;
    bill.key = partyKey;
    bill.heading = [](const TemplateRow& r) {
        // The lookup gives a pointer that may be null, and the period is then left blank.
        const FormulaValue* period = r.formula(QStringLiteral("billperiod"));
        return QStringLiteral("BILL NO. : ") + r.text(QStringLiteral("ExCode")) + u'/' + r.text(QStringLiteral("BillNo"))
               + QStringLiteral("  BILL DATE : ") + r.text(QStringLiteral("BillDt")) + QStringLiteral("  BILL PERIOD : ")
               + (period ? period->text : QString());
    };
    TemplateGroup balances;
    balances.key = partyKey;
    balances.heading = [](const TemplateRow& r) {
        const FormulaValue* share = r.formula(QStringLiteral("cashr"));
        // Without the formula the whole margin is shown. With 50 per cent, a registered margin of
        // 5000 is printed as 2500.00.
        const double percent = share ? share->number : 100;
        QString text = QStringLiteral("MARGIN DR : ")
                       + vb::Format(r.number(QStringLiteral("MrgnDr")) * percent / 100, QStringLiteral("0.00"))
                       + QStringLiteral("  MARGIN CR : ")
                       + vb::Format(r.number(QStringLiteral("MrgnCr")) * percent / 100, QStringLiteral("0.00"));
        // The ledger balance where the installation asks bills to print it.
        const FormulaValue* flag = r.formula(QStringLiteral("f_ldgrflag"));
        if (flag && flag->text.trimmed() == QLatin1String("1")) {
            // FinBal is credit less debit, so the sign becomes a suffix: -250.5 prints as "250.50
            // DR", and a balance of 0 as "0.00 CR".
            const double balance = r.number(QStringLiteral("FinBal"));
            text += QStringLiteral("  FIN. BAL : ") + vb::Format(std::fabs(balance), QStringLiteral("0.00"))
                    + (balance < 0 ? QStringLiteral(" DR") : QStringLiteral(" CR"));
        }
        return text;
    };
    // Of the three groups with the party's key only this one has a footer caption, so the net
    // amount is not captioned three times.
    balances.footerCaption = QStringLiteral("NET AMT CR/DR");
    TemplateGroup series;
    // The charge rows share one ScpCode and therefore form a series of their own, placed last by
    // the prepare step.
    series.key = columnKey({QStringLiteral("ScpCode")});
    series.footerCaption = QStringLiteral("TOTAL ->");
    // From the outermost group to the innermost: the party's three, then its series.
    def.groups = {party, bill, balances, series};
    if (format == 1) {
        // This layout shows the price after brokerage only; the other one also has the market rate
        // and the brokerage, and a wider series name.
        def.columns = {
            dayMonthColumn(),
            column(QStringLiteral("TrdFlag"), QStringLiteral("TY"), 2),
            column(QStringLiteral("ScpName"), QStringLiteral("SERIES NAME"), 28),
            expiryColumn(),
            boughtColumn(8),
            soldColumn(8),
            blankingZero(computed(QStringLiteral("TRADE PRICE"), 11, Align::Right, QStringLiteral("0.0000"), tradePrice)),
            computed(QStringLiteral("MULTIPLIER"), 10, Align::Right, QStringLiteral("0.0000"),
                     [](const TemplateRow& r) {
                         // TMulti defaults to 1 and the charge INSERT does not set it, so without
                         // this test every charge line would show a multiplier of 1.0000.
                         return isChargeRow(r) ? QVariant() : QVariant(r.number(QStringLiteral("TMulti")));
                     }),
            amountColumn(),
        };
    } else {
        def.columns = {
            dayMonthColumn(),
            column(QStringLiteral("TrdFlag"), QStringLiteral("TY"), 2),
            column(QStringLiteral("ScpName"), QStringLiteral("SERIES NAME"), 38),
            expiryColumn(),
            boughtColumn(8),
            soldColumn(8),
            blankingZero(column(QStringLiteral("Price"), QStringLiteral("MKT. RATE"), 10, Align::Right,
                                QStringLiteral("0.0000"))),
            blankingZero(computed(QStringLiteral("BROKERAGE"), 10, Align::Right, QStringLiteral("0.0000"),
                                  [](const TemplateRow& r) {
                                      // Brok is negative for an ordinary purchase and positive for
                                      // a sale; the reader is shown its size.
                                      return isChargeRow(r) ? QVariant()
                                                            : QVariant(std::fabs(r.number(QStringLiteral("Brok"))));
                                  })),
            blankingZero(computed(QStringLiteral("NET PRICE"), 11, Align::Right, QStringLiteral("0.0000"), tradePrice)),
            computed(QStringLiteral("MULTIPLIER"), 10, Align::Right, QStringLiteral("0.0000"),
                     [](const TemplateRow& r) {
                         // Blank on charge rows for the same reason as in the first layout: the
                         // stored default of 1 is no real multiplier.
                         return isChargeRow(r) ? QVariant() : QVariant(r.number(QStringLiteral("TMulti")));
                     }),
            amountColumn(),
        };
    }
    def.grandCaption.clear();
    return def;
}

TemplateDef cumulativeRegisterDef() {
    TemplateDef def;
    def.file = QStringLiteral("zsrcmltv.rpt");
    def.title = QStringLiteral("SAUDA REGISTER (CUMULATIVE)");
    def.prepare = chargesLastInParty;
    TemplateGroup party;
    party.key = columnKey({QStringLiteral("PGroup"), QStringLiteral("PtyCode")});
    party.heading = [](const TemplateRow& r) { return partyLabel(r); };
    // Unlike the bill, the register has a single party group, with both its heading and its total,
    // and parties do not ask for a new page.
    party.footerCaption = QStringLiteral("PARTY TOTAL ->");
    TemplateGroup series;
    series.key = columnKey({QStringLiteral("ScpCode")});
    series.footerCaption = QStringLiteral("TOTAL ->");
    def.groups = {party, series};
    // The quantities come from BQty and SQty, which the grouped INSERT fills; it leaves Qty at 0,
    // so boughtColumn and soldColumn would stay empty here. The caption "TRADE PRICE" stands for
    // the averaged market price in this report, whereas on the contract note and the first bill
    // layout it stands for tradePrice.
    def.columns = {
        dayMonthColumn(),
        column(QStringLiteral("TrdFlag"), QStringLiteral("TY"), 2),
        column(QStringLiteral("ScpName"), QStringLiteral("SERIES NAME"), 28),
        expiryColumn(),
        blankingZero(column(QStringLiteral("BQty"), QStringLiteral("BUY QTY"), 8, Align::Right, QStringLiteral("0"), true)),
        blankingZero(column(QStringLiteral("SQty"), QStringLiteral("SALE QTY"), 8, Align::Right, QStringLiteral("0"), true)),
        blankingZero(column(QStringLiteral("Price"), QStringLiteral("TRADE PRICE"), 11, Align::Right,
                            QStringLiteral("0.0000"))),
        computed(QStringLiteral("BROKERAGE"), 9, Align::Right, QStringLiteral("0.0000"),
                 [](const TemplateRow& r) {
                     // This column does not blank zeros, so a trade without brokerage shows 0.0000
                     // and only the charge rows, given null here, stay empty.
                     return isChargeRow(r) ? QVariant() : QVariant(std::fabs(r.number(QStringLiteral("Brok"))));
                 }),
        blankingZero(computed(QStringLiteral("NET PRICE"), 11, Align::Right, QStringLiteral("0.0000"), tradePrice)),
        amountColumn(),
    };
    def.grandCaption.clear();
    return def;
}

} // namespace

// The four file names are the ones the three routines pass on, the bill having two. If a name is
// changed in one place only, ShowTemplateReport finds no definition and throws before it runs the
// query.
QList<TemplateDef> tradeTemplateDefs() {
    return {contractNoteDef(), detailBillDef(1), detailBillDef(2), cumulativeRegisterDef()};
}

} // namespace quillon::reports::templates
