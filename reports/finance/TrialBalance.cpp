/*
 * Prints a trial balance with one line per account, its net balance under debit when negative and
 * under credit when positive. TrialBal_Detail asks for the report type, has readAccounts total the
 * postings in SQL, and ends with a message if no account is left. Otherwise it starts the output
 * file, writes the copies and passes the result to outputReport. The accounts are read once,
 * before the first copy, so the copies share the same figures. The type chosen at the start drives
 * both the SQL condition and the title, and the run's line count decides where a page breaks.
 */
#include "finance/TrialBalance.h"

#include "Database.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "finance/Balances.h"

#include <QSqlQuery>
#include <vector>

namespace quillon::reports::finance {

namespace {

struct Account {
    QString code;
    QString name;
    double balance = 0;   // credit positive, in whole paise
};

// 1 with opening balances, 2 without, 3 only; anything else (Cancel too) 1.
int askReportType(Print& engine) {
    // With no prompter to ask, the report goes ahead as type 1 instead of failing.
    Prompter* prompter = engine.host().prompter;
    if (!prompter) return 1;
    const std::optional<QString> answer = prompter->input(kTrialBalanceTypePrompt, QStringLiteral("1"));
    if (!answer) return 1;
    // Text that is not numeric becomes 0 and so ends as type 1. The comparison is made on the
    // double, so 2.5 is not taken for 2.
    const double value = vb::IsNumeric(*answer) ? vb::Val(*answer) : 0;
    return value == 2 ? 2 : value == 3 ? 3 : 1;
}

// The postings counted: up to the date (with or without the opening book),
// or the opening book alone. Without a date to count up to, every date.
SqlCondition typeCondition(int type, const QString& toDate, const QString& openingBook, const QString& prefix) {
    // The prefix is a table alias with its dot: "l." gives l.Dt and l.BookCode, so one function
    // serves both queries of readAccounts.
    const QString date = prefix + QStringLiteral("Dt");
    const QString book = prefix + QStringLiteral("BookCode");
    // The opening book alone is wanted, so the date is not looked at.
    if (type == 3) return {book + QStringLiteral(" = ?"), {openingBook}};
    const QString to = vb::toIsoDate(toDate.trimmed());
    if (to.isEmpty()) {
        if (type == 2) return {book + QStringLiteral(" <> ?"), {openingBook}};
        return {};
    }
    // Type 2 needs both tests to hold. The type 1 condition below joins them with OR, so an
    // opening posting counts even when it is dated after the report date.
    if (type == 2)
        return {QStringLiteral("CDate(%1) <= ? AND %2 <> ?").arg(date, book), {to, openingBook}};
    return {QStringLiteral("CDate(%1) <= ? OR %2 = ?").arg(date, book), {to, openingBook}};
}

// Both queries return code, name and credit minus debit in that order, so one loop reads either
// result. Both also name the Party table p, which lets them share the filter.
std::vector<Account> readAccounts(Print& engine, int type, bool party) {
    const ReportRequest& r = engine.request();
    const QString openingBook = engine.OpeningBook();
    const SqlCondition filter = accountFilter(QStringLiteral("p.PtyCode"), r.RptPtyFilt, SingleCode::Equal);
    std::vector<Account> accounts;
    QSqlQuery q;
    if (party) {
        // The party side of each posting; one line per account (its name
        // from the master, so a renamed posting does not split it).
        const SqlCondition where = allOf({filter, typeCondition(type, r.RptToDate, openingBook, QStringLiteral("l.")),
                                          {QStringLiteral("p.Type = 'CUSTOMER'"), {}}});
        q = engine.database().exec(
            QStringLiteral("SELECT p.PtyCode, p.PtyName, total(COALESCE(l.CAmt, 0)) - total(COALESCE(l.DAmt, 0)) "
                           "FROM Ledger l JOIN Party p ON p.PtyCode = l.PtyCode")
                + where.where()
                + QStringLiteral(" GROUP BY p.PtyCode ORDER BY p.\"Group\", p.PtyName, p.PtyCode"),
            where.values);
    } else {
        // Both sides of each posting; every customer together as one line.
        const SqlCondition when = typeCondition(type, r.RptToDate, openingBook, QStringLiteral("v."));
        // Customers are kept out here because they are summed in the control line. Accounts of
        // type BOOK appear in neither part.
        const SqlCondition accountsWhere =
            allOf({filter, when, {QStringLiteral("p.Type <> 'CUSTOMER' AND p.Type <> 'BOOK'"), {}}});
        const SqlCondition customersWhere = allOf({filter, when, {QStringLiteral("p.Type = 'CUSTOMER'"), {}}});
        // The second SELECT has no GROUP BY, so it gives one row even when no customer matches;
        // its total is then 0 and the loop below drops it. The bound values must follow the order
        // of the placeholders: accounts first, then customers.
        q = engine.database().exec(
            kAccountViewWith
                + QStringLiteral("SELECT p.PtyCode AS Code, p.PtyName, total(v.Credit) - total(v.Debit) "
                                 "FROM accountView v JOIN Party p ON p.PtyCode = v.AcCode")
                + accountsWhere.where()
                + QStringLiteral(" GROUP BY p.PtyCode UNION ALL SELECT 'ZPCTRL', 'PARTY CONTROL A/C.', "
                                 "total(v.Credit) - total(v.Debit) FROM accountView v "
                                 "JOIN Party p ON p.PtyCode = v.AcCode")
                + customersWhere.where() + QStringLiteral(" ORDER BY 1 COLLATE NOCASE"),
            accountsWhere.values + customersWhere.values);
    }
    while (q.next()) {
        Account a;
        a.code = text(q.value(0));
        a.name = text(q.value(1));
        // The amount goes through paise before the zero test, so a floating-point remainder such
        // as that of 0.1 + 0.2 - 0.3 does not put a settled account on the report.
        a.balance = paise(q.value(2).toDouble());
        if (a.balance != 0) accounts.push_back(std::move(a));
    }
    return accounts;
}

void header(ReportRun& run, int type, bool party) {
    QString title = (party ? QStringLiteral("PARTY ") : QStringLiteral("GENERAL ")) + QStringLiteral("LEDGER TRAIL BALANCE");
    if (type == 2) title += QStringLiteral(" (WITHOUT OPENING BAL.)");
    if (type == 3) title += QStringLiteral(" (ONLY OPENING BAL.)");
    HeaderOptions options;
    // Type 3 shows no date because its figures do not depend on one.
    options.subtitle = type == 3 ? QString() : QStringLiteral("AS ON DATE ") + run.request().RptToDate;
    options.pageNumber = true;
    const QString captions = QStringLiteral("CODE  ") + u' ' + QStringLiteral("NAME                          ") + u' '
                             + QStringLiteral("PHONE NO.      ") + u' ' + QStringLiteral("       DEBIT") + u' '
                             + QStringLiteral("      CREDIT");
    run.pageHeader(title, {captions}, options);
}

} // namespace

void TrialBal_Detail(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        const bool party = engine.request().RptState == QLatin1String("Disp_PtyLdgrSumm");
        const int type = askReportType(engine);
        const std::vector<Account> accounts = readAccounts(engine, type, party);
        // This test comes before run.start, so an empty result starts no output file.
        if (accounts.empty()) {
            if (Prompter* prompter = engine.host().prompter) prompter->message(kNoRecords, Icon::Critical);
            return;
        }
        run.start(QStringLiteral("Ledger.txt"));
        run.writeCopies(
            CopyRule::Repeat,
            [&](qint64) {
                header(run, type, party);
                double debit = 0;
                double credit = 0;
                for (const Account& a : accounts) {
                    // The test comes before the row is printed, so a new page is opened only when
                    // there is another account to put on it.
                    if (run.LineNo >= run.PageLines) {
                        run.pageFooter(true);
                        header(run, type, party);
                    }
                    ReportWriter& out = run.out();
                    out.print(fieldLeft(a.code.toUpper(), 6)).spc(1).print(textField(a.name, 30)).spc(1);
                    // The phone column stays blank. Its 24 condensed blanks count as 14 normal
                    // columns, so the debit column starts at 6 + 1 + 30 + 1 + 14 + 2 = 54, the
                    // indent used by the total lines.
                    out.code(PrinterCode::CondensedOn).print(blanks(24)).code(PrinterCode::CondensedOff).spc(2);
                    if (a.balance < 0) {
                        out.print(amountField(std::abs(a.balance), 12)).spc(1).print(blanks(12));
                        // The debit total is summed as a negative number and loses its sign only
                        // when printed.
                        debit += a.balance;
                    } else {
                        out.print(blanks(12)).spc(1).print(amountField(a.balance, 12));
                        credit += a.balance;
                    }
                    out.endLine();
                    ++run.LineNo;
                }
                // The rule, the totals and the blank line need three lines. With PageLines 60 and
                // LineNo 58 only two are left, so they move to a new page. This page may not be
                // full, unlike at the break in the loop, so Page_Spool runs before the footer.
                if (run.PageLines - run.LineNo < 3) {
                    run.Page_Spool();
                    run.pageFooter(true);
                    header(run, type, party);
                }
                run.line(blanks(54) + QString(12, u'-') + u' ' + QString(12, u'-'));
                run.line(QStringLiteral("TOTAL") + blanks(49) + amountField(std::abs(debit), 12) + u' '
                         + amountField(std::abs(credit), 12));
                run.line();
            },
            [&] { run.pageFooter(true); });
        const QString previewTitle =
            (party ? QStringLiteral("Party ") : QStringLiteral("General ")) + QStringLiteral("Ledger Trial Balance");
        outputReport(run, previewTitle, Announce::BeforeOutput);
    });
}

} // namespace quillon::reports::finance
