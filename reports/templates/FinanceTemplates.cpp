/*
 * Produces the ledger, trial balance, interest report, profit and loss account and balance sheet
 * as template reports. A routine first asks its questions, then a builder composes one SQL text,
 * its bound values and a set of formulas and passes them to ShowTemplateReport under a template
 * file name. The definition listed under that same name supplies a prepare function, which sorts
 * the rows, works out balances, interest or totals and adds the columns the layout reads. Query
 * aliases and formula names tie the two halves together, so a rename in a builder must be followed
 * in the prepare function and the column list.
 */
#include "templates/FinanceTemplates.h"

#include "Database.h"
#include "Seams.h"
#include "SqlText.h"
#include "VB.h"
#include "engine/Print.h"
#include "finance/Balances.h"
#include "finance/Interest.h"
#include "finance/TrialBalance.h"
#include "statements/StatementTree.h"
#include "templates/TemplateShow.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace quillon::reports::templates {

namespace {

using finance::allOf;
using finance::paise;

// Each name is used twice, by the builder that shows the report and by the definition that lays it
// out, and the two must agree. statementDef also compares against kBsTemplate to tell the balance
// sheet from the profit and loss account.
const QString kLedgerTemplate = QStringLiteral("zptyldgr.rpt");
const QString kTrialTemplate = QStringLiteral("ztrailbal.rpt");
const QString kInterestTemplate = QStringLiteral("zintcalc.rpt");
const QString kPnlTemplate = QStringLiteral("zpnl.rpt");
const QString kBsTemplate = QStringLiteral("zbs.rpt");

// --- helpers -----------------------------------------------------------------

// A request date as the reports print it ("dd/mm/yyyy"); a text that is no
// date as typed.
QString dateAsText(const QString& typed) {
    // The result is meant for printing and is bound as plain text for opening and closing rows.
    // Comparisons in SQL use the ISO form from vb::toIsoDate instead, so the two must not be
    // swapped.
    const std::optional<QDate> d = vb::parseDate(typed.trimmed());
    return d ? vb::dateText(*d) : typed.trimmed();
}

// Rows mix real dates from the database with dates bound as text, and both are read here. An
// unreadable or empty value gives an invalid QDate, which sorts before any valid date and counts
// as 0 days in daysBetween.
QDate dateOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    return vb::parseDate(value.toString().trimmed()).value_or(QDate());
}

// Null and empty text come out the same, so sorting and grouping treat a missing code or name as
// the empty one.
QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// The index of a column of the report, added (null in every row) when missing.
int columnOf(TemplateReport& report, const QString& name) {
    // A new column goes at the end, and every row grows by one cell in the same step, so indexes
    // fetched earlier stay valid and rows stay as wide as the column list. Call this before
    // copying rows or taking the report's width, or the copies will lack the cell.
    int i = report.columnIndex(name);
    if (i >= 0) return i;
    report.columns << name;
    for (QVariantList& row : report.rows) row << QVariant();
    return int(report.columns.size()) - 1;
}

// The indexes of the columns that the ledger and the interest report both work on. Building it can
// add columns to the report, so it has to come before the rows are copied or sorted.
struct Columns {
    int tid, date, type, srNo, book, acShrt, code, name, desc, debit, credit;
    explicit Columns(TemplateReport& r)
        : tid(columnOf(r, QStringLiteral("TID"))), date(columnOf(r, QStringLiteral("TrnDt"))),
          type(columnOf(r, QStringLiteral("Type"))), srNo(columnOf(r, QStringLiteral("SrNo"))),
          book(columnOf(r, QStringLiteral("BookCode"))), acShrt(columnOf(r, QStringLiteral("AcShrt"))),
          code(columnOf(r, QStringLiteral("PtyCode"))), name(columnOf(r, QStringLiteral("PtyName"))),
          desc(columnOf(r, QStringLiteral("Description"))), debit(columnOf(r, QStringLiteral("Debit"))),
          credit(columnOf(r, QStringLiteral("Credit"))) {}
};

// "1234.50 CR" / "1234.50 DR" (a balance of 0 is a debit one, as the text
// reports print it).
QString balanceText(double balance) {
    // Rounding comes before the sign test, so a leftover such as 0.001 turns into 0 and prints as
    // DR rather than as 0.00 CR. Credit balances are positive throughout these reports.
    balance = paise(balance);
    return finance::amountText(std::fabs(balance)) + (balance > 0 ? QStringLiteral(" CR") : QStringLiteral(" DR"));
}

// The book column of a posting: the book code for bills and journal
// vouchers of the settlement, else the short code handed (the account's or
// its book's), else the book code.
QString bookText(const TemplateRow& row) {
    // The type is tested before the short code, so a BILL row shows its book code even when a
    // short code was handed. Comparison and result are in upper case with outer blanks removed.
    const QString type = row.text(QStringLiteral("Type")).trimmed().toUpper();
    const QString book = row.text(QStringLiteral("BookCode")).trimmed().toUpper();
    const QString shortCode = row.text(QStringLiteral("AcShrt")).trimmed().toUpper();
    if (type == QLatin1String("BILL") || type == QLatin1String("VJV") || shortCode.isEmpty()) return book;
    return shortCode;
}

// A posting's amount of the column; nothing on an opening row.
std::function<QVariant(const TemplateRow&)> postingAmount(const QString& field) {
    // An opening row gives a null value rather than 0, which keeps its amount out of the column
    // and its total. The field name is captured by value because the returned function is called
    // long after this one has ended.
    return [field](const TemplateRow& row) {
        return row.number(QStringLiteral("TID")) == 1 ? QVariant() : QVariant(row.number(field));
    };
}

// Asks until valid; nullopt when cancelled.
std::optional<double> askRate(Prompter& prompter) {
    // A text that is no number, or a rate above 100, brings the question up again; exactly 100 is
    // accepted.
    for (;;) {
        const std::optional<QString> answer = prompter.input(finance::kInterestRatePrompt);
        if (!answer) return std::nullopt;
        const std::optional<double> rate = vb::numericValue(*answer);
        if (rate && *rate <= 100) return rate;
    }
}

// -1 debit balances ("D"), 1 credit balances ("C"), 0 both ("B"); nullopt
// when cancelled.
std::optional<int> askInterestFlag(Prompter& prompter) {
    // Lower case is accepted, but the answer is not trimmed, so "d" works while " D" is asked
    // again. The number travels to prepareInterest as the formula "interest_flag", where
    // interestOption turns its sign back into a letter.
    for (;;) {
        const std::optional<QString> answer = prompter.input(finance::kInterestOptionPrompt);
        if (!answer) return std::nullopt;
        const QString option = answer->toUpper();
        if (option == QLatin1String("D")) return -1;
        if (option == QLatin1String("C")) return 1;
        if (option == QLatin1String("B")) return 0;
    }
}

// The opening-book condition of a listing: postings of the opening book, or
// (with none) nothing.
SqlCondition inOpeningBook(const QString& column, const QString& openingBook) {
    // The literal 0 is a condition that is false for every row. It is needed because callers
    // append " OR ..." to this text, and an empty condition would leave the OR without a left
    // side.
    if (openingBook.isEmpty()) return {QStringLiteral("0"), {}};
    return {QStringLiteral("%1 = ?").arg(column), {openingBook}};
}

// --- statement of accounts -------------------------------------------------

void partyLedger(Print& engine) {
    // One UNION ALL query delivers two kinds of row: TID 1, one netted opening row per account,
    // and TID 2, the postings of the period. An account with nothing before the period gets no
    // opening row, and prepareLedger then starts it from 0.
    const ReportRequest& r = engine.request();
    const QString openingBook = engine.OpeningBook();
    const QString from = dateAsText(r.RptDtFrom);
    // When the start date cannot be read this is empty and NULL is bound below. A comparison with
    // NULL is not true, so the opening row then holds the opening book alone.
    const QString fromIso = vb::toIsoDate(r.RptDtFrom.trimmed());
    const SqlCondition accounts = allOf({
        partyFilterCondition(QStringLiteral("p.PtyCode"), r.RptPtyFilt),
        {r.RptState == QLatin1String("Disp_PtyLdgr") ? QStringLiteral("p.Type = 'CUSTOMER'")
                                                      : QStringLiteral("p.Type <> 'CUSTOMER'"),
         {}},
    });
    // Before the period, or in the opening book whatever its date.
    const SqlCondition openingBookRows = inOpeningBook(QStringLiteral("v.BookCode"), openingBook);
    // This text contains an OR and must stay one unit when joined to the account filter. If the
    // AND bound tighter, opening-book postings of accounts outside the filter would come in too.
    const SqlCondition before = {openingBookRows.sql + QStringLiteral(" OR CDate(v.Dt) < ?"),
                                 openingBookRows.values
                                     + QVariantList{fromIso.isEmpty() ? QVariant() : QVariant(fromIso)}};
    const SqlCondition openingWhere = allOf({before, accounts});
    SqlCondition notOpeningBook;
    // Opening-book postings are already inside the opening row, so leaving them in the period
    // would count them twice. COALESCE keeps postings without a book code, since NULL <> 'X' is
    // not true and would drop them. With no opening book the condition stays empty.
    if (!openingBook.isEmpty()) notOpeningBook = {QStringLiteral("COALESCE(v.BookCode, '') <> ?"), {openingBook}};
    const SqlCondition postingWhere = allOf({finance::periodCondition(QStringLiteral("v.Dt"), r.RptDtFrom, r.RptDtTo),
                                             notOpeningBook, accounts});
    // total() yields 0.0 where sum() would yield NULL, so the signs can be tested directly. With
    // credits of 300 and debits of 500 the net is -200, and the opening row shows Debit 200 and
    // Credit 0.
    const QString net = QStringLiteral("(total(v.Credit) - total(v.Debit))");
    // The aliases of the first SELECT name the columns of the whole union; the second half is
    // matched by position, so both lists need the same twelve columns in the same order. The LEFT
    // JOIN to the book keeps postings whose book has no entry in Party.
    const QString select =
        finance::kAccountViewWith
        + QStringLiteral("SELECT 1 AS TID, ? AS TrnDt, '' AS Type, '' AS SrNo, '' AS BookCode, '' AS AcShrt, "
                         "'' AS SettCode, p.PtyCode AS PtyCode, p.PtyName AS PtyName, '' AS Description, "
                         "CASE WHEN %1 < 0 THEN -%1 ELSE 0.0 END AS Debit, CASE WHEN %1 > 0 THEN %1 ELSE 0.0 END AS Credit "
                         "FROM accountView v JOIN Party p ON p.PtyCode = v.AcCode")
              .arg(net)
        + openingWhere.where()
        + QStringLiteral(" GROUP BY p.PtyCode, p.PtyName UNION ALL "
                         "SELECT 2, v.Dt, v.Type, v.SrNo, v.BookCode, "
                         "CASE WHEN COALESCE(p.AcShort, '') <> '' THEN p.AcShort ELSE b.AcShort END, v.SettCode, "
                         "p.PtyCode, p.PtyName, v.\"Desc\", v.Debit, v.Credit "
                         "FROM accountView v JOIN Party p ON p.PtyCode = v.AcCode "
                         "LEFT JOIN Party b ON b.PtyCode = v.BookCode")
        + postingWhere.where();
    Formulas formulas;
    formulas.insert(QStringLiteral("title"), FormulaValue::ofText(QStringLiteral("STATEMENT OF ACCOUNTS")));
    formulas.insert(QStringLiteral("subtitle"),
                    FormulaValue::ofText(QStringLiteral("PERIOD FROM ") + r.RptDtFrom + QStringLiteral(" TO ")
                                         + r.RptDtTo));
    // Values are bound in the order their question marks stand in the text: the opening row's
    // printed date, then the opening conditions, then those of the postings. Moving a part of the
    // query means moving its values too.
    ShowTemplateReport(engine, kLedgerTemplate, select,
                       QVariantList{from} + openingWhere.values + postingWhere.values, formulas);
}

// Account by account (name, code), the opening row first, then the postings
// by date in the order handed; a running balance on every row.
void prepareLedger(TemplateReport& report) {
    // The Balance column is added before sorting, so every row already has the cell that the loop
    // below fills.
    const Columns c(report);
    const int balance = columnOf(report, QStringLiteral("Balance"));
    // The sort is stable, so postings of one account and one date keep the order of the query. The
    // layout groups on the code, which works because this sort puts each account's rows together.
    std::stable_sort(report.rows.begin(), report.rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        const int byName = textOf(a[c.name]).compare(textOf(b[c.name]), Qt::CaseInsensitive);
        if (byName != 0) return byName < 0;
        // Two accounts can share a name. Without the code as second key their rows would mix by
        // date and the running balance would restart at each change.
        const int byCode = textOf(a[c.code]).compare(textOf(b[c.code]), Qt::CaseInsensitive);
        if (byCode != 0) return byCode < 0;
        // TID comes before the date because the opening row bears the first day of the period, the
        // same date a posting may have.
        if (a[c.tid].toInt() != b[c.tid].toInt()) return a[c.tid].toInt() < b[c.tid].toInt();
        return dateOf(a[c.date]) < dateOf(b[c.date]);
    });
    QString account;
    double running = 0;
    for (QVariantList& row : report.rows) {
        // Upper case matches the case-insensitive sort, so a code written "ab1" in one row and
        // "AB1" in the next is still one account and its balance runs on.
        const QString code = textOf(row[c.code]).toUpper();
        if (code != account) {
            account = code;
            running = 0;
        }
        // Rounding at every step stops binary fractions from building up over a long account. An
        // opening debit of 200 gives -200, and a credit of 350 after it gives 150, printed as
        // 150.00 CR.
        running = paise(running + row[c.credit].toDouble() - row[c.debit].toDouble());
        row[balance] = running;
    }
}

// --- trial balance -----------------------------------------------------------

// The postings counted: up to the date (with or without the opening book),
// or the opening book alone; without a date to count up to, every date.
SqlCondition postingCondition(int type, const QString& toDate, const QString& openingBook, const QString& prefix) {
    // The prefix is the table alias with its dot, "l." for the party query and "v." for the
    // general one. The values returned follow the question marks of the text, and both queries
    // depend on that.
    const QString date = prefix + QStringLiteral("Dt");
    const QString book = prefix + QStringLiteral("BookCode");
    // The opening book alone is wanted, whatever the date, so the date is not even parsed.
    if (type == 3) return {book + QStringLiteral(" = ?"), {openingBook}};
    const QString to = vb::toIsoDate(toDate.trimmed());
    // A blank or unreadable date removes the upper limit instead of matching nothing. COALESCE
    // lets postings without a book code through when the opening book is left out.
    if (to.isEmpty()) {
        if (type == 2) return {QStringLiteral("COALESCE(%1, '') <> ?").arg(book), {openingBook}};
        return {};
    }
    if (type == 2)
        return {QStringLiteral("CDate(%1) <= ? AND COALESCE(%2, '') <> ?").arg(date, book), {to, openingBook}};
    // Opening-book postings count even when dated later than the day asked for. With a date of
    // 31/03, an opening posting dated 01/04 is still in the balance, while an ordinary posting of
    // 01/04 is not.
    return {QStringLiteral("CDate(%1) <= ? OR %2 = ?").arg(date, book), {to, openingBook}};
}

// Both branches yield the same four columns, PGroup, PtyCode, PtyName and NetAmt, with credit
// positive, so that one prepare function and one template serve both reports. They differ in which
// accounts they list and how far they add them together.
void trialBalance(Print& engine, int type) {
    const ReportRequest& r = engine.request();
    const QString openingBook = engine.OpeningBook();
    const bool party = r.RptState == QLatin1String("Disp_PtyLdgrSumm");
    QString select;
    QVariantList values;
    if (party) {
        // The account side of each posting; one row per account, named from
        // the master.
        const SqlCondition where = allOf({postingCondition(type, r.RptToDate, openingBook, QStringLiteral("l.")),
                                          {QStringLiteral("p.Type = 'CUSTOMER'"), {}}});
        // The order set here is the printed one: prepareTrialBalance sorts again only when every
        // kept row is in the group ZBOOK.
        select = QStringLiteral("SELECT p.\"Group\" AS PGroup, p.PtyCode AS PtyCode, p.PtyName AS PtyName, "
                                "total(COALESCE(l.CAmt, 0)) - total(COALESCE(l.DAmt, 0)) AS NetAmt "
                                "FROM Ledger l JOIN Party p ON p.PtyCode = l.PtyCode")
                 + where.where() + QStringLiteral(" GROUP BY p.PtyCode ORDER BY p.\"Group\", p.PtyName, p.PtyCode");
        values = where.values;
    } else {
        // Both sides of each posting; every customer together as one row.
        const SqlCondition when = postingCondition(type, r.RptToDate, openingBook, QStringLiteral("v."));
        // Accounts of type BOOK are left out of both halves of the general report, and customers
        // are left to the second half, so no account is counted twice.
        const SqlCondition accountsWhere =
            allOf({when, {QStringLiteral("p.Type <> 'CUSTOMER' AND p.Type <> 'BOOK'"), {}}});
        // The date condition stands in both halves of the union, so its values are bound twice,
        // once with each account filter.
        const SqlCondition customersWhere = allOf({when, {QStringLiteral("p.Type = 'CUSTOMER'"), {}}});
        // The fixed group 'ZBOOK' is how prepareTrialBalance recognises the general report. The
        // second half has no GROUP BY and therefore returns one row even when no customer posting
        // matches; its net is then 0 and the row is dropped in preparation.
        select = finance::kAccountViewWith
                 + QStringLiteral("SELECT 'ZBOOK' AS PGroup, p.PtyCode AS PtyCode, p.PtyName AS PtyName, "
                                  "total(v.Credit) - total(v.Debit) AS NetAmt "
                                  "FROM accountView v JOIN Party p ON p.PtyCode = v.AcCode")
                 + accountsWhere.where()
                 + QStringLiteral(" GROUP BY p.PtyCode UNION ALL SELECT 'ZBOOK', 'ZPCTRL', 'PARTY CONTROL A/C.', "
                                  "total(v.Credit) - total(v.Debit) FROM accountView v "
                                  "JOIN Party p ON p.PtyCode = v.AcCode")
                 + customersWhere.where();
        values = accountsWhere.values + customersWhere.values;
    }
    QString title = (party ? QStringLiteral("PARTY ") : QStringLiteral("GENERAL ")) + QStringLiteral("LEDGER TRAIL BALANCE");
    if (type == 2) title += QStringLiteral(" (WITHOUT OPENING BAL.)");
    if (type == 3) title += QStringLiteral(" (ONLY OPENING BAL.)");
    Formulas formulas;
    formulas.insert(QStringLiteral("title"), FormulaValue::ofText(title));
    formulas.insert(QStringLiteral("subtitle"), FormulaValue::ofText(QStringLiteral("AS ON DATE : ") + r.RptToDate));
    ShowTemplateReport(engine, kTrialTemplate, select, values, formulas);
}

// Debit and credit columns from the net amount (in whole paise); accounts
// whose balance is nil are left out; the general accounts by code.
void prepareTrialBalance(TemplateReport& report) {
    // NetAmt is split here, not in the query, so that rounding, the nil test and the choice of
    // side all use the same figure.
    const int net = columnOf(report, QStringLiteral("NetAmt"));
    const int code = columnOf(report, QStringLiteral("PtyCode"));
    const int group = columnOf(report, QStringLiteral("PGroup"));
    const int debit = columnOf(report, QStringLiteral("Debit"));
    const int credit = columnOf(report, QStringLiteral("Credit"));
    QList<QVariantList> rows;
    // Starts true and is cleared by the first kept row of another group. A report without rows
    // stays general, which merely sorts an empty list.
    bool general = true;
    for (QVariantList row : report.rows) {
        // Rounding before the nil test removes accounts whose balance is a binary leftover such as
        // 0.001. A net of -250.50 becomes Debit 250.50 and Credit 0.00.
        const double amount = paise(row[net].toDouble());
        if (amount == 0) continue;
        if (textOf(row[group]) != QLatin1String("ZBOOK")) general = false;
        row[net] = amount;
        row[debit] = amount < 0 ? -amount : 0.0;
        row[credit] = amount > 0 ? amount : 0.0;
        rows << row;
    }
    // The general query has no ORDER BY, and the customers' row comes from its second half, so the
    // order by code, with ZPCTRL in its place, is made here.
    if (general)
        std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
            return textOf(a[code]).compare(textOf(b[code]), Qt::CaseInsensitive) < 0;
        });
    report.rows = rows;
}

// --- interest report ---------------------------------------------------------

void interestReport(Print& engine, double rate, int flag) {
    // The query delivers three kinds of row per account: TID 1 for what came before the period,
    // TID 2 for its postings and TID 3 as a closing mark. Interest itself is worked out in
    // prepareInterest, which sees the report alone; that is why rate, option and both dates also
    // go along as formulas.
    const ReportRequest& r = engine.request();
    const QString openingBook = engine.OpeningBook();
    const QString fromIso = vb::toIsoDate(r.RptDtFrom.trimmed());
    const QString toIso = vb::toIsoDate(r.RptDtTo.trimmed());
    // An unreadable date is bound as NULL, and a comparison with NULL is not true. Without a start
    // date, for instance, no posting falls inside the period, and the opening rows are those of
    // the opening book.
    const QVariant fromValue = fromIso.isEmpty() ? QVariant() : QVariant(fromIso);
    const QVariant toValue = toIso.isEmpty() ? QVariant() : QVariant(toIso);
    const SqlCondition party = partyFilterCondition(QStringLiteral("p.PtyCode"), r.RptPtyFilt);
    // Every posting counts for its book and for its account, each side's
    // debit and credit as the text report takes them.
    const QString& debit = finance::kAccountDebitSql;
    const QString& credit = finance::kAccountCreditSql;
    // The OR in the join makes one ledger entry appear once for each side found in Party: an entry
    // between book B and account A gives a row under B and a row under A. When both codes are the
    // same it gives one row.
    const QString from = QStringLiteral(" FROM Ledger l JOIN Party p ON (l.BookCode = p.PtyCode OR l.PtyCode = "
                                        "p.PtyCode) LEFT JOIN Party b ON b.PtyCode = l.BookCode WHERE ");
    // The account's own short code comes first and the book's stands in for an empty one. bookText
    // prints it, and prepareInterest uses it to recognise the opening book.
    const QString acShrt = QStringLiteral("CASE WHEN COALESCE(p.AcShort, '') <> '' THEN p.AcShort ELSE b.AcShort END");
    const SqlCondition opening = inOpeningBook(QStringLiteral("l.BookCode"), openingBook);
    QVariantList values;
    // Opening rows stay split by type, book and short code, so an account can have several.
    // prepareInterest needs book and short code to spot the opening book and nets the rows
    // afterwards. The brackets around the OR make the party filter apply to opening-book postings
    // as well.
    QString select = QStringLiteral("SELECT 1 AS TID, ? AS TrnDt, l.Type AS Type, '' AS SrNo, l.BookCode AS BookCode, ")
                     + acShrt
                     + QStringLiteral(" AS AcShrt, '' AS SettCode, p.PtyCode AS PtyCode, p.PtyName AS PtyName, "
                                      "'' AS Description, total(")
                     + debit + QStringLiteral(") AS Debit, total(") + credit + QStringLiteral(") AS Credit")
                     + from + u'(' + opening.sql + QStringLiteral(" OR CDate(l.Dt) < ?)") + party.andClause()
                     + QStringLiteral(" GROUP BY l.Type, l.BookCode, AcShrt, p.PtyCode, p.PtyName");
    // Four groups of values in the order of the text: the printed date, the opening book if there
    // is one, the start date and the party filter. The party values are added again for each of
    // the two other parts.
    values << dateAsText(r.RptDtFrom) << opening.values << fromValue << party.values;

    select += QStringLiteral(" UNION ALL SELECT 2, l.Dt, l.Type, l.SrNo, l.BookCode, ") + acShrt
              + QStringLiteral(", l.SettCode, p.PtyCode, p.PtyName, l.\"Desc\", ") + debit + QStringLiteral(", ")
              + credit
              + from + QStringLiteral("CDate(l.Dt) BETWEEN ? AND ?");
    values << fromValue << toValue;
    // These postings are already in the opening rows. The value is added together with its
    // condition, so that text and bindings stay in step when there is no opening book.
    if (!openingBook.isEmpty()) {
        select += QStringLiteral(" AND COALESCE(l.BookCode, '') <> ?");
        values << openingBook;
    }
    select += party.andClause();
    values << party.values;

    // One closing row for each account with a posting up to the end of the period, dated at that
    // end. Its amounts are 0 because the final balance is not known until the postings have been
    // run through.
    select += QStringLiteral(" UNION ALL SELECT 3, ?, '', '', 'ZJE003', 'CLNG', 0, p.PtyCode, p.PtyName, '', 0, 0")
              + from + QStringLiteral("CDate(l.Dt) <= ?") + party.andClause()
              + QStringLiteral(" GROUP BY p.PtyCode, p.PtyName");
    values << dateAsText(r.RptDtTo) << toValue << party.values;

    Formulas formulas;
    // These names are read back in prepareInterest: a misspelt rate would count as 0, a misspelt
    // option as both sides, and a misspelt date would give 0 days.
    formulas.insert(QStringLiteral("title"), FormulaValue::ofText(QStringLiteral("CLIENTWS INTEREST REPORT")));
    formulas.insert(QStringLiteral("subtitle"), FormulaValue::ofText(QStringLiteral("AS ON DATE : ") + r.RptDtTo));
    formulas.insert(QStringLiteral("interest_rate"), FormulaValue::ofNumber(rate));
    formulas.insert(QStringLiteral("interest_flag"), FormulaValue::ofNumber(flag));
    formulas.insert(QStringLiteral("zstartdt"), FormulaValue::ofText(r.RptDtFrom));
    formulas.insert(QStringLiteral("zenddt"), FormulaValue::ofText(r.RptDtTo));
    ShowTemplateReport(engine, kInterestTemplate, select, values, formulas);
}

// Works on the sign alone: -1 gives D, 1 gives C, and 0 or a missing formula gives B, which takes
// both kinds of balance.
QChar interestOption(const TemplateReport& report) {
    const auto it = report.formulas.constFind(QStringLiteral("interest_flag"));
    const double flag = it == report.formulas.constEnd() ? 0 : it->number;
    return flag < 0 ? u'D' : flag > 0 ? u'C' : u'B';
}

// A number kept as text is read too. A missing formula counts as 0; where that must be told apart
// from a real 0, numberFormula is used instead.
double formulaNumber(const TemplateReport& report, const QString& name) {
    const auto it = report.formulas.constFind(name);
    if (it == report.formulas.constEnd()) return 0;
    if (it->kind == FormulaValue::Kind::Number) return it->number;
    return vb::Val(it->text);
}

// A missing or unreadable formula gives an invalid date, which daysBetween turns into 0 days.
QDate formulaDate(const TemplateReport& report, const QString& name) {
    return vb::parseDate(report.formulaText(name).trimmed()).value_or(QDate());
}

// The first day counts and the last does not: from 01/04 to 11/04 is 10 days. The result is
// negative when the second date is the earlier one, and 0 when either is invalid.
qint64 daysBetween(const QDate& from, const QDate& to) {
    return from.isValid() && to.isValid() ? from.daysTo(to) : 0;
}

// The interest of every line, account by account, as the text interest
// report works it out: one opening line (the opening rows together, or 0.00
// for an account without one), the postings by date with a running balance,
// each balance standing until the next line's date (the last until the end
// of the period), simple interest on 365 days at the rate for the balances
// the option takes; the closing line carries the account's last balance.
void prepareInterest(TemplateReport& report) {
    // All columns are fetched or added before rows are copied, so that the copies and the new rows
    // made below have a cell for each of them.
    const Columns c(report);
    const int balanceCol = columnOf(report, QStringLiteral("Balance"));
    const int daysCol = columnOf(report, QStringLiteral("Days"));
    const int interestCol = columnOf(report, QStringLiteral("Interest"));
    const int settCode = columnOf(report, QStringLiteral("SettCode"));
    const double rate = formulaNumber(report, QStringLiteral("interest_rate"));
    const QChar option = interestOption(report);
    const QDate periodFrom = formulaDate(report, QStringLiteral("zstartdt"));
    const QDate periodTo = formulaDate(report, QStringLiteral("zenddt"));

    // TID puts each account's opening rows first, its postings next and its closing mark last, and
    // the postings must be in date order because each line's days run to the date of the next. On
    // equal dates the serial number decides, then the order of the query.
    QList<QVariantList> rows = report.rows;
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        const int byCode = textOf(a[c.code]).compare(textOf(b[c.code]), Qt::CaseInsensitive);
        if (byCode != 0) return byCode < 0;
        if (a[c.tid].toInt() != b[c.tid].toInt()) return a[c.tid].toInt() < b[c.tid].toInt();
        const QDate da = dateOf(a[c.date]);
        const QDate db = dateOf(b[c.date]);
        if (da != db) return da < db;
        return textOf(a[c.srNo]).compare(textOf(b[c.srNo]), Qt::CaseInsensitive) < 0;
    });

    QList<QVariantList> out;
    // Taken after the last column was added; a row built with a smaller width would be too short
    // for the cells written below.
    const int width = int(report.columns.size());
    qsizetype i = 0;
    while (i < rows.size()) {
        const QString code = textOf(rows[i][c.code]);
        // The rows from i up to end are one account, compared without regard to case as in the
        // sort. The first row matches its own code, so end moves at least one place and the outer
        // loop goes forward.
        qsizetype end = i;
        while (end < rows.size() && textOf(rows[end][c.code]).compare(code, Qt::CaseInsensitive) == 0) ++end;

        // One opening row: the opening rows netted, or a nil one.
        QVariantList opening(width);
        bool hasOpening = false;
        // Set when the account at hand is the opening book: one of its rows has the short code
        // OPNG and names the account as its own book. This affects the days of the opening line
        // alone.
        bool openingBookItself = false;
        double x = 0;
        QList<QVariantList> movements;
        std::optional<QVariantList> closing;
        for (qsizetype k = i; k < end; ++k) {
            const QVariantList& row = rows[k];
            const int tid = row[c.tid].toInt();
            if (textOf(row[c.acShrt]).trimmed().toUpper() == QLatin1String("OPNG")
                && textOf(row[c.book]).compare(code, Qt::CaseInsensitive) == 0)
                openingBookItself = true;
            // The first opening row lends its name and date, while the amounts of all of them go
            // into x. A debit of 500 in one book and a credit of 200 in another give x = -300.
            if (tid == 1) {
                if (!hasOpening) opening = row;
                hasOpening = true;
                x += row[c.credit].toDouble() - row[c.debit].toDouble();
            } else if (tid == 2) {
                movements << row;
            } else if (!closing) {
                closing = row;
            }
        }
        x = paise(x);
        // The first row of the account is copied for its code and name. What else it holds belongs
        // to a posting or to the closing mark, so the date is replaced here and the remaining
        // details are cleared below.
        if (!hasOpening) {
            opening = rows[i];
            opening[c.date] = periodFrom.isValid() ? QVariant(vb::dateText(periodFrom)) : QVariant();
        }
        opening[c.tid] = 1;
        // The line can stand for several books and types netted together, so the details of
        // whichever row was copied must not show on it.
        for (int col : {c.type, c.srNo, c.book, c.acShrt, c.desc, settCode}) opening[col] = QString();
        // One side at most is filled: x = -300 gives Debit 300 and Credit 0, and x = 0 gives 0 on
        // both.
        opening[c.debit] = x > 0 ? 0.0 : std::fabs(x);
        opening[c.credit] = x > 0 ? x : 0.0;
        if (!closing) {
            // No posting up to the end of the period (opening-book postings
            // dated after it): the account ends at its last balance.
            QVariantList mark(width);
            // The code and name keep this line in the account's group, since the layout groups on
            // them. Balance and amounts are filled in at the end, as for a closing row from the
            // query.
            mark[c.tid] = 3;
            mark[c.date] = periodTo.isValid() ? QVariant(vb::dateText(periodTo)) : QVariant();
            mark[c.code] = rows[i][c.code];
            mark[c.name] = rows[i][c.name];
            closing = mark;
        }
        const QDate closingDate = dateOf((*closing)[c.date]);
        // The last movement, or the opening line of an account without movements, runs to the
        // closing date. Both captured names must therefore have their final values before the
        // first call.
        auto nextDate = [&](qsizetype m) {  // after movement m (-1: the opening line)
            return m + 1 < movements.size() ? dateOf(movements[m + 1][c.date]) : closingDate;
        };

        double running = x;
        // With an opening row the date is the one the query put there, the printed start of the
        // period; otherwise the period's start is taken directly.
        const QDate openingDate = hasOpening ? dateOf(opening[c.date]) : periodFrom;
        qint64 days = 0;
        // Three cases set the days of the opening line. The opening book with movements counts
        // from the period's start to the opening date, which is 0 days when both are the same day.
        // Otherwise a balance other than 0, or an account without opening rows, counts to the next
        // line. Opening rows that net to nil leave the days at 0.
        if (openingBookItself && !movements.isEmpty()) days = daysBetween(periodFrom, openingDate);
        else if (x != 0) days = daysBetween(openingDate, nextDate(-1));
        else if (!hasOpening) days = daysBetween(openingDate, nextDate(-1));
        // As a measure, a balance of 10000.00 standing for 73 days at 10 per cent comes to 200.00,
        // as 73 days are a fifth of 365. The option decides whether the balance takes part.
        double interest = finance::lineInterest(running, days, rate, option);
        opening[balanceCol] = running;
        opening[daysCol] = days;
        opening[interestCol] = interest;
        out << opening;

        // An opening of -300 on 01/04, a credit of 500 on 11/04 and a period ending 30/06 give an
        // opening line of 10 days at -300 and a posting line of 80 days at 200. Of several
        // postings on one day, the last carries the days and the others have 0.
        for (qsizetype m = 0; m < movements.size(); ++m) {
            QVariantList row = movements[m];
            // A row with amounts on both sides is reduced to its net: Debit 100 and Credit 30
            // become Debit 70 and Credit 0. Column totals thus add up nets, not the figures as
            // posted.
            const double amount = row[c.credit].toDouble() - row[c.debit].toDouble();
            row[c.debit] = amount < 0 ? -amount : 0.0;
            row[c.credit] = amount > 0 ? amount : 0.0;
            running += amount;
            days = daysBetween(dateOf(row[c.date]), nextDate(m));
            interest = finance::lineInterest(running, days, rate, option);
            row[balanceCol] = running;
            row[daysCol] = days;
            row[interestCol] = interest;
            out << row;
        }
        // The amounts are set to 0 so that the closing line adds nothing to the account's totals,
        // and days and interest are left null so that their cells hold no figure. The balance is
        // the one the last movement left, rounded here.
        QVariantList last = *closing;
        last[c.debit] = 0.0;
        last[c.credit] = 0.0;
        last[balanceCol] = paise(running);
        last[daysCol] = QVariant();
        last[interestCol] = QVariant();
        out << last;
        i = end;
    }
    report.rows = out;
}

// --- profit and loss account and balance sheet ------------------------------

using statements::Statement;

// Where the statements' amount column begins (after PARTICULARS and SCH.).
constexpr int kStatementAmountColumn = 48;

// The top group a row of a statement belongs to, from its position code.
QString sideOf(const QString& pType) {
    // The first letter alone decides, in either case. An empty code or another letter gives an
    // empty side, which callers take to mean that the row belongs to no top group.
    const QChar first = pType.isEmpty() ? QChar() : pType.at(0).toUpper();
    switch (first.unicode()) {
    case 'A': return QStringLiteral("ASSET");
    case 'L': return QStringLiteral("LIABILITY");
    case 'I': return QStringLiteral("INCOME");
    case 'E': return QStringLiteral("EXPENSE");
    default: return {};
    }
}

// Assets and expenses, debit balances, show positive.
double signOf(const QString& pType) {
    // Balances are kept with credit positive, so an asset of -500 is multiplied by -1 and shows as
    // 500, while a liability of 500 stays as it is. An unknown code keeps its sign.
    const QString side = sideOf(pType);
    return side == QLatin1String("ASSET") || side == QLatin1String("EXPENSE") ? -1 : 1;
}

// The formula that carries a top group's own balance (credit positive):
// "total_asset", or "pytotal_asset" for the previous year's.
QString totalFormula(const QString& side, bool previousYear) {
    // statement() stores under these names and prepareStatement looks them up, both through this
    // function, so the spelling is settled in one place.
    return (previousYear ? QStringLiteral("pytotal_") : QStringLiteral("total_")) + side.toLower();
}

// Returns nullopt for a missing formula or one that holds text, so prepareStatement can tell a
// handed total of 0 from no total and fall back on the rows in the second case.
std::optional<double> numberFormula(const TemplateReport& report, const QString& name) {
    const auto it = report.formulas.constFind(name);
    if (it == report.formulas.constEnd() || it->kind != FormulaValue::Kind::Number) return std::nullopt;
    return it->number;
}

// reportFormat is 1 for the concise statement and 2 for the detailed one. The values pass
// unchanged into the statement settings.
struct StatementAnswers {
    int reportFormat = 1;
    bool printSchedules = false;
    bool comparative = false;
};

// Cancelling any of the three questions drops the whole set, so a statement is not started on half
// the answers.
std::optional<StatementAnswers> askStatement(Prompter& prompter, Statement kind) {
    StatementAnswers a;
    const std::optional<QString> format = prompter.input(kStatementFormatPrompt, QStringLiteral("C"));
    if (!format) return std::nullopt;
    // Only "D" asks for the detailed format; an empty or unknown answer means concise.
    a.reportFormat = format->trimmed().toUpper() == QLatin1String("D") ? 2 : 1;
    const std::optional<QString> schedules = prompter.input(kStatementSchedulesPrompt, QStringLiteral("Y"));
    if (!schedules) return std::nullopt;
    // Here only "Y" or "y" says yes, so an empty answer means no schedules, the opposite of how
    // the comparative question below treats one.
    a.printSchedules = *schedules == QLatin1String("Y") || *schedules == QLatin1String("y");
    const std::optional<QString> comparative = prompter.input(
        kind == Statement::BalanceSheet ? kComparativeBsPrompt : kComparativePnlPrompt, QStringLiteral("N"));
    if (!comparative) return std::nullopt;
    // Only "N" says no: an empty answer asks for the comparative report.
    a.comparative = !(*comparative == QLatin1String("N") || *comparative == QLatin1String("n"));
    return a;
}

// Sets up a balance sheet or profit and loss object, lets it build the query for the date, and
// shows the result through a template. The totals of the top groups go along as formulas, because
// prepareStatement cannot always derive them from the rows.
void statement(Print& engine, Statement kind, const StatementAnswers& answers) {
    const ReportRequest& r = engine.request();
    const EngineSettings& settings = engine.settings();
    statements::StatementHost host;
    host.yearCode = r.RptPNLYr;
    host.companyCode = r.RptCmpCode;
    host.dataFolder = r.RptProgDir;
    host.yearFile = r.RptYearDB;
    // The computer name is also the UID by which the top groups are read from the work table
    // below, so both places have to use the same value. Without a host it is empty.
    host.uid = engine.host().host ? engine.host().host->computerName() : QString();
    host.prompter = engine.host().prompter;
    host.appTitle = kAppTitle;
    host.clock = engine.host().clock;
    // The configured length is taken as a page size only when it contains a slash; otherwise the
    // host keeps its own default.
    if (settings.C_DefRptLength.contains(u'/')) host.pageSize = settings.C_DefRptLength;

    statements::StatementSettings s;
    s.printDateTime = false;
    for (int i = 0; i < 4; ++i) s.ownerInformation[std::size_t(i)] = engine.owner()[std::size_t(i)];
    s.printHeader = settings.printHeader();
    s.reportFormat = answers.reportFormat;
    s.reportSize = settings.C_PrnPageSize == QLatin1String("Full") ? 1 : 2;
    s.printSchedules = answers.printSchedules;
    s.comparative = answers.comparative;
    s.prnScheduleLevel = kind == Statement::BalanceSheet ? 5 : 0;
    s.excludeZeroBalances = true;

    // The date is needed for the query, so an unreadable one ends the routine here, before a
    // statement object is created.
    const std::optional<QDate> asOf = vb::parseDate(r.RptDtTo.trimmed());
    if (!asOf) throw std::runtime_error("Type mismatch");
    const QString date = vb::dateText(*asOf);
    statements::StatementQuery query;
    bool comparative = false;
    if (kind == Statement::BalanceSheet) {
        // The object gets its connection and settings before the query is requested. Whether the
        // report is comparative is read back from the object afterwards, and that result, not the
        // user's answer, governs the title and the previous-year totals.
        statements::BalanceSheet bs(host);
        bs.SetDBConnection(engine.database());
        bs.setSettings(s);
        query = bs.objGetBS_QRY(date, r.RptPNLYr);
        comparative = bs.settings().comparative;
    } else {
        statements::ProfitLossAccount pnl(host);
        pnl.SetDBConnection(engine.database());
        pnl.setSettings(s);
        query = pnl.objGetPNLAC_QRY(date, r.RptPNLYr);
        comparative = pnl.settings().comparative;
    }
    QString title = kind == Statement::BalanceSheet ? QStringLiteral("BALANCE SHEET")
                                                    : QStringLiteral("PROFIT AND LOSS ACCOUNT");
    if (comparative) title += QStringLiteral(" (COMPARATIVE)");
    Formulas formulas;
    formulas.insert(QStringLiteral("title"), FormulaValue::ofText(title));
    formulas.insert(QStringLiteral("subtitle"),
                    FormulaValue::ofText((QStringLiteral("For the year ending on ") + r.RptDtTo).toUpper()));
    // The template lays out the schedules of a concise statement when asked.
    formulas.insert(QStringLiteral("printschedules"), FormulaValue::ofNumber(answers.printSchedules ? 1 : 0));
    // The top groups' own balances, which the "TOTAL OF" lines show, as the
    // text statement does: a concise query holds no top group, and an
    // account of the previous year alone has no row at all, so the lines
    // handed cannot add up to them. A top group without a previous-year
    // balance counts 0 there, as in the text statement.
    QSqlQuery top = engine.database().exec(
        QStringLiteral("SELECT PType, Balance, PYBalance FROM \"%1\" WHERE UID = ? AND \"Level\" = 0 "
                       "AND PType IS NOT NULL")
            .arg(statements::workTable(kind)),
        {host.uid});
    // Codes outside the four sides are passed over. Previous-year totals are stored only for a
    // comparative report; without them prepareStatement leaves that cell of the total line null
    // instead of printing 0.00.
    while (top.next()) {
        const QString side = sideOf(textOf(top.value(0)));
        if (side.isEmpty()) continue;
        formulas.insert(totalFormula(side, false), FormulaValue::ofNumber(top.value(1).toDouble()));
        if (comparative) formulas.insert(totalFormula(side, true), FormulaValue::ofNumber(top.value(2).toDouble()));
    }
    ShowTemplateReport(engine, kind == Statement::BalanceSheet ? kBsTemplate : kPnlTemplate, query.sql,
                       query.values, formulas);
}

// The rows a statement shows, by Key: a concise report (its rows have no
// top group) the groups and ledgers of the first level below the top groups,
// each holding everything under it; a detailed report every ledger under its
// top group. Rows outside the two trees are left out. Adds the top group
// (Side) and the amounts as printed (Amount, PYAmount: assets and expenses
// positive); the rows of the tree that are not shown stay (Shown 0) for the
// schedules. Each top group ends in its total line (Total 1) with the top
// group's own balances: as handed in "total_<side>" and "pytotal_<side>",
// else its row's (a detailed report), else the sum of its lines.
void prepareStatement(TemplateReport& report) {
    // Columns missing from the query are added here, among them the working ones (Side, Amount,
    // PYAmount, Total and Shown) that the layout and the summary read by name.
    const int pType = columnOf(report, QStringLiteral("PType"));
    const int level = columnOf(report, QStringLiteral("Level"));
    const int key = columnOf(report, QStringLiteral("Key"));
    const int name = columnOf(report, QStringLiteral("PtyName"));
    const int balance = columnOf(report, QStringLiteral("Balance"));
    const int pyBalance = columnOf(report, QStringLiteral("PYBalance"));
    const int side = columnOf(report, QStringLiteral("Side"));
    const int amount = columnOf(report, QStringLiteral("Amount"));
    const int pyAmount = columnOf(report, QStringLiteral("PYAmount"));
    const int total = columnOf(report, QStringLiteral("Total"));
    const int shownCol = columnOf(report, QStringLiteral("Shown"));
    const int width = int(report.columns.size());
    QList<QVariantList> inTree;
    // One row at level 0 is enough to make the report a detailed one. Rows without a position code
    // or key are dropped before that test and so cannot decide it.
    bool concise = true;
    for (const QVariantList& row : report.rows) {
        if (textOf(row[pType]).isEmpty() || textOf(row[key]).isEmpty()) continue;
        if (row[level].toInt() == 0) concise = false;
        inTree << row;
    }
    // A group's key is the beginning of the keys below it, and a shorter text sorts before its
    // extensions, so each group comes ahead of its members. The sides must also come out in
    // unbroken runs, since a change of side writes a total line.
    std::stable_sort(inTree.begin(), inTree.end(), [&](const QVariantList& a, const QVariantList& b) {
        return textOf(a[key]) < textOf(b[key]);
    });

    // The total of one side while the rows are passed. Once fromTopGroup is set the figure is
    // final and no line is added to it. pyBalance stays empty until a previous-year figure turns
    // up, so that none and 0 remain distinct.
    struct SideTotal {
        QString side;
        QString pType;
        double balance = 0;
        std::optional<double> pyBalance;
        bool fromTopGroup = false;
    };
    QList<SideTotal> totals;
    // Finds the side's total or starts one, with the handed formulas when there are any. The
    // reference points into the list, and starting another side can move the entries, so it must
    // not be kept across such a call.
    auto totalOf = [&](const QString& sideName, const QString& pt) -> SideTotal& {
        for (SideTotal& t : totals)
            if (t.side == sideName) return t;
        SideTotal t{sideName, pt, 0, std::nullopt, false};
        if (const std::optional<double> handed = numberFormula(report, totalFormula(sideName, false))) {
            t.balance = *handed;
            t.pyBalance = numberFormula(report, totalFormula(sideName, true));
            t.fromTopGroup = true;
        }
        totals.append(t);
        return totals.last();
    };
    QList<QVariantList> shown;
    // Balance keeps the stored sign and Amount gets the printed one: a total of -1500 for the
    // assets gives Balance -1500 and Amount 1500. pnlResult relies on the stored sign. Level is
    // left unset on these rows.
    auto closeSide = [&](const SideTotal& t) {
        QVariantList row(width);
        const double sign = signOf(t.pType);
        row[side] = t.side;
        row[name] = QStringLiteral("TOTAL OF ") + t.side;
        row[pType] = t.pType;
        row[total] = 1;
        row[shownCol] = 1;
        row[balance] = paise(t.balance);
        row[pyBalance] = t.pyBalance ? QVariant(paise(*t.pyBalance)) : QVariant();
        row[amount] = paise(sign * t.balance);
        row[pyAmount] = t.pyBalance ? QVariant(paise(sign * *t.pyBalance)) : QVariant();
        shown << row;
    };
    QString current;
    for (QVariantList row : inTree) {
        const QString pt = textOf(row[pType]).toUpper();
        const QString sideName = sideOf(pt);
        // The finished side gets its total before the first row of the next one is added, which
        // makes the total the last line of its group. The side already exists in the list, so the
        // empty code passed here is not used.
        if (!current.isEmpty() && sideName != current) closeSide(totalOf(current, {}));
        current = sideName;
        SideTotal& t = totalOf(sideName, pt);
        // Used when no total was handed: the top group's row, which sorts ahead of its members,
        // sets the figure, and the lines after it are then not added. Adding them would count the
        // same money twice.
        if (row[level].toInt() == 0 && !t.fromTopGroup) {
            // The top group holds every ledger below it.
            t.balance = row[balance].toDouble();
            t.pyBalance = row[pyBalance].isNull() ? std::nullopt : std::optional<double>(row[pyBalance].toDouble());
            t.fromTopGroup = true;
        }
        // A concise report shows level 1; a detailed one shows the rows whose position code ends
        // in L.
        const bool keep = concise ? row[level].toInt() == 1 : pt.endsWith(u'L');
        const double sign = signOf(pt);
        row[side] = sideName;
        row[total] = 0;
        row[shownCol] = keep ? 1 : 0;
        row[amount] = paise(sign * row[balance].toDouble());
        row[pyAmount] = row[pyBalance].isNull() ? QVariant() : QVariant(paise(sign * row[pyBalance].toDouble()));
        // Hidden rows are stored as well, since statementSchedules takes the members of a group
        // from them. The layout filters on Shown.
        shown << row;
        if (!keep) continue;
        // The last resort, with neither formula nor top group row. Only shown lines are added,
        // because in a concise report a level 1 row already contains everything beneath it: lines
        // of 300 and 200 give 500, whatever their members hold.
        if (!t.fromTopGroup) {
            t.balance += row[balance].toDouble();
            if (!row[pyBalance].isNull()) t.pyBalance = t.pyBalance.value_or(0) + row[pyBalance].toDouble();
        }
    }
    // The loop closes a side when the next one begins, so the last side has to be closed here.
    if (!current.isEmpty()) closeSide(totalOf(current, {}));
    report.rows = shown;
}

// The result line of the profit and loss account, from the two totals, its
// amount under the amount column.
QStringList pnlResult(const TemplateReport& report) {
    // Income is positive and expense negative, so their sum is the result. Income 1000 and expense
    // -800 give an excess of income of 200; with expense -1200 the sum is -200, printed as 200
    // under the other wording. Equal totals take the second wording with 0.00.
    double income = 0, expense = 0, pyIncome = 0, pyExpense = 0;
    bool anyPrevious = false;
    for (int i = 0; i < report.rows.size(); ++i) {
        const TemplateRow row(report, i);
        if (row.number(QStringLiteral("Total")) != 1) continue;
        const bool isIncome = row.text(QStringLiteral("Side")) == QLatin1String("INCOME");
        (isIncome ? income : expense) += row.number(QStringLiteral("Balance"));
        if (!row.value(QStringLiteral("PYBalance")).isNull()) anyPrevious = true;
        (isIncome ? pyIncome : pyExpense) += row.number(QStringLiteral("PYBalance"));
    }
    const QString text = std::fabs(income) > std::fabs(expense) ? QStringLiteral("EXCESS OF INCOME OVER EXPENSES : ")
                                                              : QStringLiteral("EXCESS OF EXPENSES OVER INCOME : ");
    QString line = text.leftJustified(kStatementAmountColumn, u' ') + finance::amountField(std::fabs(paise(income + expense)), 15);
    // The previous year's result keeps its sign, as the wording speaks of the current year: -50
    // means that expenses were the larger then. It is left out when no total has a previous-year
    // figure.
    if (anyPrevious) line += u' ' + finance::amountField(paise(pyIncome + pyExpense), 15);
    return {line};
}

// A statement line: name, label, amount and (when comparative) the previous
// year's, in the columns of the statement.
QString statementLine(const QString& name, const QString& label, double amount, const QVariant& previous,
                      bool comparative) {
    // Name and label take 41 and 7 characters, which adds up to kStatementAmountColumn; a change
    // of either width has to be made there as well. Cutting the name to 40 and the label to 6
    // leaves a blank after each.
    QString line = name.left(40).leftJustified(41, u' ') + label.left(6).leftJustified(7, u' ')
                   + finance::amountField(amount, 15);
    // A missing previous-year figure is filled with 15 blanks, so it stays distinct from 0.00 and
    // the line keeps its width.
    if (comparative) line += u' ' + (previous.isNull() ? QString(15, u' ') : finance::amountField(previous.toDouble(), 15));
    return line;
}

// The schedules of a concise statement, when "printschedules" is 1: each
// group with a schedule label, in label order, with the rows of the next
// level below it (the balance sheet's by name, without the nil ones) and
// the group's total.
QStringList statementSchedules(const TemplateReport& report, bool balanceSheet) {
    // Works on the rows prepareStatement left, hidden ones included, and returns nothing for a
    // detailed statement.
    const auto it = report.formulas.constFind(QStringLiteral("printschedules"));
    if (it == report.formulas.constEnd() || it->number != 1) return {};
    bool comparative = false;
    for (int i = 0; i < report.rows.size(); ++i) {
        const TemplateRow row(report, i);
        // A level 0 row marks a detailed statement. Total lines have no level of their own, so the
        // test on Total keeps them from being taken for a top group.
        if (row.number(QStringLiteral("Level")) == 0 && row.number(QStringLiteral("Total")) == 0) return {};  // detailed
        if (!row.value(QStringLiteral("PYBalance")).isNull()) comparative = true;
    }
    // Row indexes are collected rather than copies, since a TemplateRow is made from the report
    // and an index. Hidden rows with a label count too, so a group below level 1 can have its own
    // schedule.
    QList<int> groups;
    for (int i = 0; i < report.rows.size(); ++i)
        if (!TemplateRow(report, i).text(QStringLiteral("Schedule")).trimmed().isEmpty()) groups << i;
    std::stable_sort(groups.begin(), groups.end(), [&](int a, int b) {
        return TemplateRow(report, a).text(QStringLiteral("Schedule")).trimmed()
               < TemplateRow(report, b).text(QStringLiteral("Schedule")).trimmed();
    });
    QStringList lines;
    // 79 characters are the width of a comparative line: 48 before the amount, 15 for it, one
    // blank and 15 for the previous year.
    const QString rule(79, u'-');
    for (int g : groups) {
        const TemplateRow group(report, g);
        const QString key = group.text(QStringLiteral("Key"));
        const int level = int(group.number(QStringLiteral("Level")));
        QList<int> children;
        for (int i = 0; i < report.rows.size(); ++i) {
            const TemplateRow row(report, i);
            // The key test alone would also take the group itself and deeper levels, as all of
            // them begin with the group's key; asking for exactly the next level leaves the direct
            // members.
            if (row.number(QStringLiteral("Total")) == 1 || int(row.number(QStringLiteral("Level"))) != level + 1
                || !row.text(QStringLiteral("Key")).startsWith(key))
                continue;
            // A member is nil only when both years are 0. One with 0 now and 500 last year stays
            // in the list.
            if (balanceSheet && row.number(QStringLiteral("Balance")) == 0
                && row.number(QStringLiteral("PYBalance")) == 0)
                continue;
            children << i;
        }
        // A group whose members were all left out prints neither heading nor total.
        if (children.isEmpty()) continue;
        // Without this sort, as in the profit and loss account, members keep the key order made by
        // prepareStatement.
        if (balanceSheet)
            std::stable_sort(children.begin(), children.end(), [&](int a, int b) {
                return TemplateRow(report, a).text(QStringLiteral("PtyName"))
                       < TemplateRow(report, b).text(QStringLiteral("PtyName"));
            });
        lines << QString() << QStringLiteral("SCHEDULE - [") + group.text(QStringLiteral("Schedule")).trimmed()
                                  + QStringLiteral("] : ") + group.text(QStringLiteral("PtyName")).trimmed()
              << rule;
        for (int c : children) {
            const TemplateRow row(report, c);
            const QString label = row.text(QStringLiteral("Schedule")).trimmed();
            lines << statementLine(row.text(QStringLiteral("PtyName")).trimmed(),
                                   label.isEmpty() ? QString() : u'[' + label + u']',
                                   row.number(QStringLiteral("Amount")), row.value(QStringLiteral("PYAmount")),
                                   comparative);
        }
        // The total is the group's own amount, not the sum of the lines above, so it also covers
        // whatever those lines leave out.
        lines << rule
              << statementLine(QStringLiteral("TOTAL :"), {}, group.number(QStringLiteral("Amount")),
                               group.value(QStringLiteral("PYAmount")), comparative);
    }
    return lines;
}

// The amount columns read Amount and PYAmount, which have the printed sign, not Balance and
// PYBalance. They are not marked for totals, because prepareStatement already supplies the total
// lines as rows.
QList<TemplateColumn> statementColumns() {
    TemplateColumn name = computed(QStringLiteral("PARTICULARS"), 40, Align::Left, {}, [](const TemplateRow& row) {
        return QVariant(row.text(QStringLiteral("PtyName")).trimmed());
    });
    TemplateColumn schedule = computed(QStringLiteral("SCH."), 6, Align::Left, {}, [](const TemplateRow& row) {
        const QString label = row.text(QStringLiteral("Schedule")).trimmed();
        return QVariant(label.isEmpty() ? QString() : u'[' + label + u']');
    });
    return {name, schedule,
            column(QStringLiteral("Amount"), QStringLiteral("AMOUNT"), 15, Align::Right, QStringLiteral("0.00")),
            column(QStringLiteral("PYAmount"), QStringLiteral("PREV. YEAR"), 15, Align::Right, QStringLiteral("0.00"))};
}

// Both statements share columns, grouping and preparation. The file name settles the rest: the
// result line belongs to the profit and loss account, and the schedules are sorted and thinned out
// for the balance sheet.
TemplateDef statementDef(const QString& file, const QString& title) {
    TemplateDef def;
    def.file = file;
    def.title = title;
    def.columns = statementColumns();
    // The heading of each top group; its total is its last line.
    def.groups = {{columnKey({QStringLiteral("Side")}), headingOf({QStringLiteral("Side")}), QString()}};
    def.prepare = prepareStatement;
    // Filtering happens at display time, so the summary below still finds the hidden rows in the
    // report.
    def.showRow = [](const TemplateRow& row) { return row.number(QStringLiteral("Shown")) == 1; };
    def.grandCaption.clear();
    // Worked out now and captured by value, because the summary runs after this call has ended and
    // must not refer to its parameters.
    const bool balanceSheet = file == kBsTemplate;
    def.summary = [balanceSheet](const TemplateReport& report) {
        QStringList lines = balanceSheet ? QStringList() : pnlResult(report);
        lines << statementSchedules(report, balanceSheet);
        return lines;
    };
    return def;
}

} // namespace

// --- the routines ------------------------------------------------------------

void PartyLedger_NEW(Print& engine, const QVariantList&) {
    // Asks nothing: period, account filter and kind of account all come from the request.
    runTemplateRoutine(engine, [&] { partyLedger(engine); });
}

// Without a prompter the full trial balance, type 1, is made, unlike the interest report and the
// statements, which do not run without one. Cancelling the question ends the routine.
void TrailBal_NEW(Print& engine, const QVariantList&) {
    int type = 1;
    if (Prompter* prompter = engine.host().prompter) {
        const std::optional<QString> answer = prompter->input(finance::kTrialBalanceTypePrompt, QStringLiteral("1"));
        if (!answer) return;
        // A text that is not entirely a number counts as 0. Anything other than exactly 2 or 3
        // then falls back to type 1, so "x", "7" and "2.5" all give the full trial balance.
        const double value = vb::IsNumeric(*answer) ? vb::Val(*answer) : 0;
        type = value == 2 ? 2 : value == 3 ? 3 : 1;
    }
    runTemplateRoutine(engine, [&] { trialBalance(engine, type); });
}

// Rate and option have no default, so nothing is produced without a prompter. Both are asked
// before the report is started, so that cancelling leaves nothing half done.
void Interest_Calc_Report_NEW(Print& engine, const QVariantList&) {
    Prompter* prompter = engine.host().prompter;
    if (!prompter) return;
    const std::optional<double> rate = askRate(*prompter);
    if (!rate) return;
    const std::optional<int> flag = askInterestFlag(*prompter);
    if (!flag) return;
    runTemplateRoutine(engine, [&] { interestReport(engine, *rate, *flag); });
}

// The statement kind given here selects the wording of the comparative question, the object that
// builds the query and the template, so it has to be the same in both calls.
void PNL_NEW(Print& engine, const QVariantList&) {
    Prompter* prompter = engine.host().prompter;
    if (!prompter) return;
    const std::optional<StatementAnswers> answers = askStatement(*prompter, Statement::ProfitLoss);
    if (!answers) return;
    runTemplateRoutine(engine, [&] { statement(engine, Statement::ProfitLoss, *answers); });
}

// Runs like PNL_NEW but with the balance sheet kind, which must again be the same for the
// questions and the statement.
void BalanceSheet_NEW(Print& engine, const QVariantList&) {
    Prompter* prompter = engine.host().prompter;
    if (!prompter) return;
    const std::optional<StatementAnswers> answers = askStatement(*prompter, Statement::BalanceSheet);
    if (!answers) return;
    runTemplateRoutine(engine, [&] { statement(engine, Statement::BalanceSheet, *answers); });
}

// --- the templates -----------------------------------------------------------

QList<TemplateDef> financeTemplateDefs() {
    QList<TemplateDef> defs;

    TemplateDef ledger;
    ledger.file = kLedgerTemplate;
    ledger.title = QStringLiteral("STATEMENT OF ACCOUNTS");
    // Most texts are computed so that they print trimmed and in upper case. The columns TID,
    // Balance and AcShrt are read here although they have no column of their own under those
    // names.
    ledger.columns = {
        column(QStringLiteral("TrnDt"), QStringLiteral("DATE"), 10, Align::Left, QStringLiteral("dd/mm/yyyy")),
        computed(QStringLiteral("TYPE"), 4, Align::Left, {},
                 [](const TemplateRow& row) { return QVariant(row.text(QStringLiteral("Type")).trimmed().toUpper()); }),
        computed(QStringLiteral("BOOK"), 8, Align::Left, {}, [](const TemplateRow& row) { return QVariant(bookText(row)); }),
        computed(QStringLiteral("SR. NO."), 9, Align::Left, {},
                 [](const TemplateRow& row) { return QVariant(row.text(QStringLiteral("SrNo")).trimmed().toUpper()); }),
        // The opening balance stands in the balance column; the totals are
        // those of the postings, as in the text ledger.
        computed(QStringLiteral("DEBIT"), 12, Align::Right, QStringLiteral("0.00"), postingAmount(QStringLiteral("Debit")),
                 true),
        computed(QStringLiteral("CREDIT"), 12, Align::Right, QStringLiteral("0.00"),
                 postingAmount(QStringLiteral("Credit")), true),
        computed(QStringLiteral("BALANCE"), 14, Align::Right, {},
                 [](const TemplateRow& row) { return QVariant(balanceText(row.number(QStringLiteral("Balance")))); }),
        computed(QStringLiteral("DESCRIPTION"), 24, Align::Left, {}, [](const TemplateRow& row) {
            if (row.number(QStringLiteral("TID")) == 1) return QVariant(QStringLiteral("OPENING BALANCE"));
            return QVariant(row.text(QStringLiteral("Description")).trimmed().toUpper());
        }),
    };
    // Grouping on the code relies on prepareLedger having placed each account's rows together. The
    // heading shows code and name.
    ledger.groups = {{columnKey({QStringLiteral("PtyCode")}), headingOf({QStringLiteral("PtyCode"), QStringLiteral("PtyName")}),
                      QStringLiteral("TOTAL")}};
    ledger.prepare = prepareLedger;
    ledger.grandCaption.clear();
    defs << ledger;

    TemplateDef trial;
    trial.file = kTrialTemplate;
    trial.title = QStringLiteral("LEDGER TRAIL BALANCE");
    trial.columns = {
        computed(QStringLiteral("CODE"), 8, Align::Left, {},
                 [](const TemplateRow& row) { return QVariant(row.text(QStringLiteral("PtyCode")).trimmed().toUpper()); }),
        computed(QStringLiteral("NAME"), 30, Align::Left, {},
                 [](const TemplateRow& row) { return QVariant(row.text(QStringLiteral("PtyName")).trimmed().toUpper()); }),
        column(QStringLiteral("Debit"), QStringLiteral("DEBIT"), 14, Align::Right, QStringLiteral("0.00"), true),
        column(QStringLiteral("Credit"), QStringLiteral("CREDIT"), 14, Align::Right, QStringLiteral("0.00"), true),
    };
    // Positions 2 and 3 are DEBIT and CREDIT in the list above, so a column inserted before them
    // shifts these numbers. prepareTrialBalance puts 0.0 on the unused side of each account, which
    // is what this setting is for.
    trial.columns[2].blankZero = true;
    trial.columns[3].blankZero = true;
    trial.prepare = prepareTrialBalance;
    // Of the templates here this one alone has a caption for a grand total, which puts all debits
    // against all credits.
    trial.grandCaption = QStringLiteral("TOTAL");
    defs << trial;

    TemplateDef interest;
    interest.file = kInterestTemplate;
    interest.title = QStringLiteral("CLIENTWS INTEREST REPORT");
    // Balance and days are not marked for totals, since adding up running balances means nothing;
    // debit, credit and interest are. Opening and closing lines are named from TID because
    // prepareInterest clears or omits their other details.
    interest.columns = {
        column(QStringLiteral("TrnDt"), QStringLiteral("DATE"), 10, Align::Left, QStringLiteral("dd/mm/yyyy")),
        computed(QStringLiteral("PARTICULARS"), 15, Align::Left, {}, [](const TemplateRow& row) {
            const int tid = int(row.number(QStringLiteral("TID")));
            if (tid == 1) return QVariant(QStringLiteral("OPENING BALANCE"));
            if (tid == 3) return QVariant(QStringLiteral("CLOSING BALANCE"));
            return QVariant(row.text(QStringLiteral("Type")).trimmed().toUpper() + u' ' + bookText(row));
        }),
        column(QStringLiteral("Debit"), QStringLiteral("DEBIT"), 10, Align::Right, QStringLiteral("0.00"), true),
        column(QStringLiteral("Credit"), QStringLiteral("CREDIT"), 10, Align::Right, QStringLiteral("0.00"), true),
        column(QStringLiteral("Balance"), QStringLiteral("BALANCE"), 12, Align::Right, QStringLiteral("0.00")),
        column(QStringLiteral("Days"), QStringLiteral("DAY"), 4, Align::Right, QStringLiteral("0")),
        column(QStringLiteral("Interest"), QStringLiteral("INTEREST"), 10, Align::Right, QStringLiteral("0.00"), true),
    };
    // Again by position: 2 and 3 are DEBIT and CREDIT, where each line has 0 on at least one side.
    interest.columns[2].blankZero = true;
    interest.columns[3].blankZero = true;
    interest.groups = {{columnKey({QStringLiteral("PtyCode")}),
                        headingOf({QStringLiteral("PtyCode"), QStringLiteral("PtyName")}), QStringLiteral("TOTAL")}};
    interest.prepare = prepareInterest;
    interest.grandCaption.clear();
    defs << interest;

    // The file name passed here makes statementDef add the line with the excess of income or
    // expenses ahead of the schedules.
    defs << statementDef(kPnlTemplate, QStringLiteral("PROFIT AND LOSS ACCOUNT"));
    defs << statementDef(kBsTemplate, QStringLiteral("BALANCE SHEET"));
    return defs;
}

} // namespace quillon::reports::templates
