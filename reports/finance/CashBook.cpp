/*
 * Turns the postings of one book into a paged text report in either of two layouts: one closes
 * each day with a balance, the other is a plain list with totals at the end. Both take the same
 * path: readListing fetches the rows, PartyLedger_OpngBal gives the starting balance, Book names
 * the account, and the body passed to writeCopies writes the pages before outputReport delivers
 * them. Page breaks rest on the run's LineNo and PageLines, so printed lines have to be counted.
 * Balances are credits less debits, so money received lowers the figure and cash in hand shows as
 * a negative balance.
 */
#include "finance/CashBook.h"

#include "Database.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "finance/Balances.h"
#include "finance/Ledgers.h"

#include <QSqlQuery>
#include <vector>

namespace quillon::reports::finance {

namespace {

// One posting as the listed book sees it, filled by readBook from the query columns. The date
// stays in its stored text form, because dateField and the day-change test both work on that text.
struct BookRow {
    QString date;
    QString type;
    QString srNo;
    QString bookCode;
    QString accountShort;   // the listed book's own short code
    QString accountType;
    QString code;           // the posting's party
    QString name;
    QString narration;
    QString chequeNo;
    double debit = 0;       // received
    double credit = 0;      // paid
};

// Reads the postings through accountView with the book itself as the account, so Debit and Credit
// already carry its point of view and need no swapping. If either period date is not a date,
// periodCondition adds nothing and postings of every date come back.
std::vector<BookRow> readBook(Print& engine, const QString& book) {
    const ReportRequest& r = engine.request();
    const SqlCondition where = allOf({{QStringLiteral("p.PtyCode = ?"), {book}},
                                      periodCondition(QStringLiteral("v.Dt"), r.RptDtFrom, r.RptDtTo)});
    // The order by date and then LedgerId matters: the daily layout opens a new day whenever the
    // date differs from the previous listed row, so unsorted rows would split one day into several
    // blocks. The columns are read by position below, so a change to the SELECT list must be
    // carried into the value() calls.
    QSqlQuery q = engine.database().exec(
        kAccountViewWith
            + QStringLiteral("SELECT v.Dt, v.Type, v.SrNo, v.BookCode, p.AcShort, p.Type, v.PtyCode, v.PtyName, "
                             "v.\"Desc\", v.ChqNo, v.Debit, v.Credit FROM accountView v "
                             "JOIN Party p ON p.PtyCode = v.AcCode")
            + where.where() + QStringLiteral(" ORDER BY CDate(v.Dt), v.LedgerId"),
        where.values);
    std::vector<BookRow> rows;
    while (q.next()) {
        BookRow b;
        b.date = text(q.value(0)).trimmed();
        b.type = text(q.value(1)).trimmed();
        b.srNo = text(q.value(2)).trimmed();
        b.bookCode = text(q.value(3)).trimmed();
        b.accountShort = text(q.value(4)).trimmed();
        // Upper-cased because bookTitle compares it exactly with "CASH".
        b.accountType = text(q.value(5)).trimmed().toUpper();
        b.code = text(q.value(6)).trimmed().toUpper();
        b.name = text(q.value(7)).trimmed().toUpper();
        b.narration = text(q.value(8)).trimmed().toUpper();
        b.chequeNo = text(q.value(9)).trimmed().toUpper();
        b.debit = q.value(10).toDouble();
        b.credit = q.value(11).toDouble();
        rows.push_back(std::move(b));
    }
    return rows;
}

// Ends a line that was pieced together through out() and counts it. A line ended on the writer
// alone would be missing from LineNo, and the page-full tests would break too late.
void endLine(ReportRun& run) {
    run.out().endLine();
    ++run.LineNo;
}

// What both layouts share: the book, its name, title and page header.
struct Book {
    // The run and the engine are held by reference, so a Book must not outlive them. Both layouts
    // fill the members by position, so reordering them means changing those initializers too.
    ReportRun& run;
    Print& engine;
    QString code;
    QString name;
    QString title;
    bool older = false;

    // The book's name; a book that is not a non-customer account is named
    // blank, after the message (once a run: the master cannot change
    // while the report is written). The older layout, asked for from the
    // party ledger (the finance window's state an earlier request left),
    // lists a party's account and names it from the customers.
    void readName() {
        const bool party = older && engine.request().RptState == QLatin1String("Disp_PtyLdgr");
        QSqlQuery q = engine.database().exec(
            party ? QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ? AND Type = 'CUSTOMER'")
                  : QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ? AND Type <> 'CUSTOMER'"),
            {code});
        if (q.next()) {
            name = text(q.value(0)).trimmed().toUpper();
            return;
        }
        // A missing name does not stop the report: the pages are written with the code alone, and
        // without a prompter no message appears either.
        name.clear();
        if (Prompter* prompter = engine.host().prompter) prompter->message(kMasterNotFound, Icon::Exclamation);
    }

    void header() {
        const ReportRequest& r = run.request();
        HeaderOptions options;
        options.subtitle = QStringLiteral("PERIOD FROM ") + r.RptDtFrom + QStringLiteral(" TO ") + r.RptDtTo;
        options.pageNumber = true;
        QStringList captions;
        if (older) {
            captions << QStringLiteral("DATE      ") + u' ' + QStringLiteral("TYPE") + u' ' + QStringLiteral("SRNO")
                            + u' ' + QStringLiteral("CODE  ") + u' ' + QStringLiteral("NAME        ") + u' '
                            + QStringLiteral("       DEBIT") + u' ' + QStringLiteral("      CREDIT") + u' '
                            + QStringLiteral("DESCRIPTION");
        } else {
            // NAME starts after 5 + 1 + 5 + 1 = 12 characters, and the second caption line is
            // indented by the same 12. RECEIPTS starts after 12 + 22 + 1 + 6 + 1 = 42 and PAYMENTS
            // after 42 + 12 + 1 = 55, which is where the tabs 43 and 56 in the daily layout come
            // from.
            captions << QStringLiteral("SRNO ") + u' ' + QStringLiteral("CODE ") + u' '
                            + QStringLiteral("NAME                  ") + u' ' + QStringLiteral("CHQ.NO") + u' '
                            + QStringLiteral("    RECEIPTS") + u' ' + QStringLiteral("    PAYMENTS") + u' '
                            + QStringLiteral("     BALANCE");
            captions << blanks(12) + QStringLiteral("DESCRIPTION          ");
        }
        run.pageHeader(title, captions, options);
        run.line();
        run.out().code(PrinterCode::BoldOn).print(fieldLeft(code, 6)).spc(1).print(fieldLeft(name, 30));
        run.out().code(PrinterCode::BoldOff);
        endLine(run);
        run.line();
    }

    // Finishes the current page with its footer and repeats the full header, so the book's code
    // and name stand on the new page too. Page_Spool has to come before the footer, since this may
    // be called while lines are still left on the page.
    void newPage() {
        run.Page_Spool();
        run.pageFooter(true);
        header();
    }
    // A new page unless lines are left on this one.
    void keep(int lines) {
        // With PageLines 60 and LineNo 58 two lines are left: a request for 2 stays on the page, a
        // request for 3 starts a new one.
        if (run.PageLines - run.LineNo < lines) newPage();
    }
};

// The common start of both layouts: the book code, its listing and its
// opening balance; false (after "No records found.") when there is nothing.
bool readListing(Print& engine, QString& code, std::vector<BookRow>& rows) {
    // A blank filter skips the query and ends in the same message as an empty result. Rows that
    // the listing later leaves out still count here, so a book with nothing but opening postings
    // in the period gets a report without day blocks.
    code = engine.request().RptPtyFilt.trimmed().toUpper();
    if (!code.isEmpty()) rows = readBook(engine, code);
    if (!code.isEmpty() && !rows.empty()) return true;
    if (Prompter* prompter = engine.host().prompter) prompter->message(kNoRecords, Icon::Critical);
    return false;
}

// Needs at least one row, as front() on an empty vector is undefined; readListing returning true
// guarantees it.
QString bookTitle(const std::vector<BookRow>& rows) {
    return rows.front().accountType == QLatin1String("CASH") ? QStringLiteral("CASH BOOK")
                                                            : QStringLiteral("BANK BOOK");
}

} // namespace

// Carries the balance from posting to posting and closes a day when the next date appears or the
// rows end.
void CashBook_Detail2(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::PassToCaller, [&] {
        QString code;
        std::vector<BookRow> rows;
        // Nothing has been started at this point, so an empty listing ends without a report.
        if (!readListing(engine, code, rows)) return;
        const QString openingBook = engine.OpeningBook();
        const QString from = engine.request().RptDtFrom;
        const double opening = paise(PartyLedger_OpngBal(engine.database(), openingBook, code, from));
        Book book{run, engine, code, {}, bookTitle(rows)};
        book.readName();
        run.start(QStringLiteral("Ledger.txt"));
        run.writeCopies(
            CopyRule::Repeat,
            [&](qint64) {
                ReportWriter& out = run.out();
                book.header();
                out.print(fieldRight(dateField(from, false), 5)).tab(13).print(QStringLiteral("OPENING BALANCE"));
                // The first amount ends at the same column in both branches, 43 + 25 = 56 + 12 =
                // 68. An opening of exactly zero takes the second branch.
                if (opening > 0) {
                    const QString amount = amountField(opening, 25);
                    out.tab(43).print(amount).spc(1).print(amount);
                } else {
                    const QString amount = amountField(std::abs(opening), 12);
                    out.tab(56).print(amount).spc(1).print(amount);
                }
                endLine(run);
                run.line(ruleLine());

                // The sums are declared inside the body so that they begin again from the opening
                // balance whenever it runs for another copy.
                double running = opening;
                double debit = 0;
                double credit = 0;
                double dayReceipts = 0;
                double dayPayments = 0;
                QString day;
                bool dayOpen = false;
                // Works on the outer variables by reference: it prints the day and running balance
                // as they stand, then clears the day's sums while the running balance carries on.
                // It must therefore be called before day is moved to the next date. It writes
                // three lines, which the callers reserve with keep(3).
                auto closeDay = [&] {
                    run.line();
                    out.print(fieldRight(dateField(day, false), 5)).tab(13).print(QStringLiteral("CLOSING BALANCE"));
                    out.tab(43).print(amountField(dayReceipts, 12)).spc(1).print(amountField(dayPayments, 12));
                    out.spc(1).print(amountField(running, 12));
                    endLine(run);
                    run.line(ruleLine());
                    dayReceipts = 0;
                    dayPayments = 0;
                };
                for (const BookRow& row : rows) {
                    if (run.LineNo >= run.PageLines) book.newPage();
                    // These postings are already part of the opening balance; adding them here
                    // would count them twice.
                    if (leftOutOfListing(row.accountShort, row.bookCode, openingBook)) continue;
                    if (!dayOpen || row.date != day) {
                        if (dayOpen) {
                            book.keep(3);
                            closeDay();
                        }
                        // Keeps the date and the blank line below it together on one page.
                        book.keep(2);
                        run.line(fieldRight(dateField(row.date, false), 5));
                        run.line();
                        day = row.date;
                        dayOpen = true;
                    }
                    book.keep(1);
                    // Type "VJV" with number 12 gives "V-12".
                    const QString reference = (row.type.left(1) + u'-' + row.srNo).toUpper();
                    out.code(PrinterCode::CondensedOn).print(fieldLeft(reference, 9)).spc(1);
                    out.print(fieldLeft(row.code, 6)).code(PrinterCode::CondensedOff).spc(2);
                    out.print(fieldLeft(row.name, 22)).spc(1).print(fieldLeft(row.chequeNo, 6)).spc(1);
                    out.print(amountField(row.debit, 12, true)).spc(1).print(amountField(row.credit, 12, true));
                    endLine(run);
                    if (!row.narration.isEmpty()) {
                        const QStringList lines =
                            row.narration.size() > 33 ? wrappedLines(row.narration, 33) : QStringList{row.narration};
                        // Reserves room for the whole narration so that its lines are not split;
                        // the posting line above may already stand on the previous page.
                        book.keep(int(lines.size()));
                        for (const QString& narration : lines) {
                            out.code(PrinterCode::CondensedOn).spc(19).print(fieldLeft(narration, 33));
                            out.code(PrinterCode::CondensedOff);
                            endLine(run);
                        }
                    }
                    // Rounded at each step so that binary fractions do not build up. From an
                    // opening of -500.00, a receipt of 200.00 gives -700.00, and a payment of
                    // 50.00 then gives -650.00.
                    running = paise(running + row.credit - row.debit);
                    dayReceipts = paise(dayReceipts + row.debit);
                    dayPayments = paise(dayPayments + row.credit);
                    debit += row.debit;
                    credit += row.credit;
                }
                // The loop closes a day only when another one follows, so the last day is closed
                // here. With no listed posting there is no day to close.
                if (dayOpen) {
                    book.keep(3);
                    closeDay();
                }
                // Worked out afresh from the period totals, which were summed without rounding,
                // and rounded once here.
                const double closing = paise(opening + credit - debit);
                // The closing block below is exactly six lines: rule, totals, blank, rule, balance
                // and double rule.
                book.keep(6);
                out.tab(43).print(QString(12, u'-')).spc(1).print(QString(12, u'-'));
                endLine(run);
                out.tab(13).print(QStringLiteral("TOTAL")).tab(43).print(amountField(std::abs(debit), 12)).spc(1);
                out.print(amountField(std::abs(credit), 12));
                endLine(run);
                run.line();
                out.tab(66).print(QString(15, u'-'));
                endLine(run);
                out.tab(13).code(PrinterCode::BoldOn).print(QStringLiteral("CLOSING BALANCE")).tab(68);
                // The sign becomes a suffix: -650.00 prints as "650.00 DR". A zero balance also
                // gets "DR", since only values above zero count as credit.
                out.print(numberRight(amountText(std::abs(closing))
                                         + (closing > 0 ? QStringLiteral(" CR") : QStringLiteral(" DR")),
                                     15));
                out.code(PrinterCode::BoldOff);
                endLine(run);
                out.tab(66).print(QString(15, u'='));
                endLine(run);
            },
            [&] { run.pageFooter(true); });
        outputReport(run, QStringLiteral("Ledger"), Announce::BeforeOutput);
    });
}

// Prints one line per posting without day blocks or a running balance, so the closing figure is
// worked out once at the end from the opening and the two totals.
void CashBook_Detail(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::PassToCaller, [&] {
        QString code;
        std::vector<BookRow> rows;
        if (!readListing(engine, code, rows)) return;
        const QString openingBook = engine.OpeningBook();
        bool found = false;
        const double opening =
            paise(PartyLedger_OpngBal(engine.database(), openingBook, code, engine.request().RptDtFrom, &found));
        Book book{run, engine, code, {}, bookTitle(rows), true};
        book.readName();
        run.start(QStringLiteral("Ledger.txt"));
        run.writeCopies(
            CopyRule::Repeat,
            [&](qint64) {
                ReportWriter& out = run.out();
                book.header();
                out.code(PrinterCode::BoldOn).print(QStringLiteral("OPENING BALANCE")).spc(20);
                // The wider field moves the figure right by one amount column and its gap, 12 + 1
                // + 12 = 25. An account without an opening balance prints its zero in the wide
                // field too.
                out.print(amountField(std::abs(opening), opening > 0 || !found ? 25 : 12));
                out.code(PrinterCode::BoldOff);
                endLine(run);
                run.line();
                double debit = 0;
                double credit = 0;
                for (const BookRow& row : rows) {
                    // The page is already full here, so the footer follows directly without
                    // Page_Spool.
                    if (run.LineNo >= run.PageLines) {
                        run.pageFooter(true);
                        book.header();
                    }
                    if (leftOutOfListing(row.accountShort, row.bookCode, openingBook)) continue;
                    out.print(fieldRight(dateField(row.date), 10)).spc(1).print(fieldLeft(row.type.toUpper(), 4));
                    out.spc(1).code(PrinterCode::CondensedOn).print(fieldLeft(row.srNo.toUpper(), 6));
                    out.code(PrinterCode::CondensedOff).spc(1).print(fieldLeft(row.code, 6)).spc(1);
                    out.print(fieldLeft(row.name, 12)).spc(1).print(amountField(row.debit, 12, true)).spc(1);
                    out.print(amountField(row.credit, 12, true)).spc(1).code(PrinterCode::CondensedOn);
                    // The narration is given a single 18-character field and is not wrapped, which
                    // keeps every posting to one counted line.
                    out.print(fieldLeft(row.narration, 18)).code(PrinterCode::CondensedOff);
                    endLine(run);
                    debit += row.debit;
                    credit += row.credit;
                }
                book.keep(6);
                writeAccountTotals(run, debit, credit, opening + credit - debit);
            },
            [&] { run.pageFooter(true); });
        outputReport(run, QStringLiteral("Ledger"), Announce::BeforeOutput);
    });
}

} // namespace quillon::reports::finance
