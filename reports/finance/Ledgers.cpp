/*
 * Prints a ledger for the accounts that have postings in the period, each with opening balance,
 * postings, totals and closing balance. PartyLedger_Detail gets the sorted rows from readPostings
 * and takes a change of code as the start of the next account. A LedgerWriter prints the lines of
 * one account, with page header and account heading coming from PartyLedger_Header. Balances are
 * credit minus debit, so a positive one stands under CREDIT. Page breaks are decided from LineNo,
 * so every printed line has to be counted there.
 */
#include "finance/Ledgers.h"

#include "Database.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "finance/Balances.h"

#include <QSqlQuery>
#include <vector>

namespace quillon::reports::finance {

namespace {

// One posting seen from one account, debit and credit kept apart. The raw bookCode is kept beside
// the printable book because leftOutOfListing needs it.
struct Posting {
    QString date;
    QString type;
    QString srNo;
    QString book;       // the book column
    QString code;       // the account the row is seen from
    QString name;
    QString narration;
    QString accountShort;
    QString bookCode;
    double debit = 0;
    double credit = 0;
};

// The query starts from postings, so an account with none in the period is not listed, whatever
// its balance. The customer test for the book stands inside the left join: a posting whose book is
// a customer keeps its row and only lacks the short name.
std::vector<Posting> readPostings(Print& engine) {
    const ReportRequest& r = engine.request();
    const bool party = r.RptState == QLatin1String("Disp_PtyLdgr");
    const SqlCondition where = allOf({
        accountFilter(QStringLiteral("p.PtyCode"), r.RptPtyFilt, SingleCode::Like),
        periodCondition(QStringLiteral("v.Dt"), r.RptDtFrom, r.RptDtTo),
        {party ? QStringLiteral("p.Type = 'CUSTOMER'") : QStringLiteral("p.Type <> 'CUSTOMER'"), {}},
    });
    // One account's rows stay together even when two accounts share a name.
    QSqlQuery q = engine.database().exec(
        kAccountViewWith
            + QStringLiteral("SELECT v.Dt, v.Type, v.SrNo, v.BookCode, b.AcShort, p.PtyCode, p.PtyName, v.\"Desc\", "
                             "v.Debit, v.Credit, p.AcShort FROM accountView v JOIN Party p ON p.PtyCode = v.AcCode "
                             "LEFT JOIN Party b ON b.PtyCode = v.BookCode AND b.Type <> 'CUSTOMER'")
            + where.where() + QStringLiteral(" ORDER BY p.PtyName, p.PtyCode, CDate(v.Dt), v.LedgerId"),
        where.values);
    std::vector<Posting> rows;
    while (q.next()) {
        Posting p;
        p.date = text(q.value(0));
        p.type = text(q.value(1));
        p.srNo = text(q.value(2));
        p.bookCode = text(q.value(3));
        p.book = bookColumn(p.type, p.bookCode, q.value(4));
        // Normalised here once, since the detail loop finds the end of an account by comparing
        // these codes.
        p.code = text(q.value(5)).trimmed().toUpper();
        p.name = text(q.value(6)).trimmed().toUpper();
        p.narration = text(q.value(7)).trimmed().toUpper();
        p.debit = q.value(8).toDouble();
        p.credit = q.value(9).toDouble();
        p.accountShort = text(q.value(10)).trimmed();
        rows.push_back(std::move(p));
    }
    return rows;
}

// Ends a line built piece by piece on the writer and counts it; ending it on the writer directly
// would leave LineNo one short.
void endLine(ReportRun& run) {
    run.out().endLine();
    ++run.LineNo;
}

void boldLine(ReportRun& run, const QString& body) {
    run.out().code(PrinterCode::BoldOn).print(body).code(PrinterCode::BoldOff);
    endLine(run);
}

struct LedgerWriter {
    ReportRun& run;
    Print& engine;
    QString code;
    QString name;

    // Prints no account heading. A caller in the middle of an account adds heading(), while
    // between two accounts the next one prints its own.
    void newPage() {
        run.Page_Spool();
        run.pageFooter(true);
        PartyLedger_Header(run, QStringLiteral("Page"));
    }
    void heading() { PartyLedger_Header(run, QStringLiteral("Client"), code + u'|' + name); }

    // The width places the figure: caption and blanks fill 35 columns, so 12 ends at column 47
    // under DEBIT and 25 at column 60 under CREDIT. Zero goes under DEBIT.
    void opening(double balance) {
        balance = paise(balance);
        boldLine(run, QStringLiteral("OPENING BALANCE") + blanks(20)
                          + amountField(std::abs(balance), balance > 0 ? 25 : 12));
        run.line();
    }

    void posting(const Posting& p) {
        const QStringList lines = p.narration.size() > 30 ? wrappedLines(p.narration, 30) : QStringList{p.narration};
        // Keeps a wrapped posting on one page: with three lines to print and two left, the page is
        // changed first.
        if (run.PageLines - run.LineNo < lines.size()) {
            newPage();
            heading();
        }
        ReportWriter& out = run.out();
        out.print(fieldRight(dateField(p.date), 10)).spc(1).print(fieldLeft(p.type.trimmed().toUpper(), 4)).spc(1);
        out.print(fieldLeft(p.book, 8)).spc(1).code(PrinterCode::CondensedOn);
        // Fifteen condensed characters take about the room of the nine-column SR. NO. caption,
        // which keeps the amounts under their captions.
        out.print(fieldLeft(p.srNo.trimmed().toUpper(), 15)).code(PrinterCode::CondensedOff).spc(1);
        out.print(amountField(p.debit, 12)).spc(1).print(amountField(p.credit, 12)).spc(1);
        out.code(PrinterCode::CondensedOn).print(fieldLeft(lines.first(), 30)).code(PrinterCode::CondensedOff);
        endLine(run);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            out.tab(61).code(PrinterCode::CondensedOn).spc(2).print(fieldLeft(lines[i], 30));
            out.code(PrinterCode::CondensedOff);
            endLine(run);
        }
    }

};

} // namespace

void PartyLedger_Header(ReportRun& run, const QString& kind, const QString& text) {
    if (kind == QLatin1String("Page")) {
        const ReportRequest& r = run.request();
        const QString title = r.RptState == QLatin1String("Disp_PtyLdgr") ? QStringLiteral("PARTY LEDGER")
                                                                           : QStringLiteral("GENERAL LEDGER");
        const QString captions = QStringLiteral("DATE      ") + u' ' + QStringLiteral("TYPE") + u' '
                                 + QStringLiteral("BOOK    ") + u' ' + QStringLiteral("SR. NO.  ") + u' '
                                 + QStringLiteral("       DEBIT") + u' ' + QStringLiteral("      CREDIT") + u' '
                                 + QStringLiteral("DESCRIPTION        ");
        HeaderOptions options;
        options.subtitle = QStringLiteral("PERIOD FROM ") + r.RptDtFrom + QStringLiteral(" TO ") + r.RptDtTo;
        options.pageNumber = true;
        run.pageHeader(title, {captions}, options);
    } else if (kind == QLatin1String("Client")) {
        // Splits at the first bar, so a name may hold bars itself: "C12|A|B" gives C12 and A|B.
        // Without a bar the whole text would fill both fields, as indexOf then gives -1.
        const qsizetype bar = text.indexOf(u'|');
        run.line();
        run.out().code(PrinterCode::BoldOn).print(fieldLeft(text.left(bar), 6)).spc(1);
        run.out().print(fieldLeft(text.mid(bar + 1), 30)).code(PrinterCode::BoldOff);
        endLine(run);
        run.line();
    }
}

// Both branches print equally many lines, which lets the caller reserve six in advance. The totals
// are those of the postings alone, without the opening balance, and a closing balance of 0 takes
// the DR branch.
void writeAccountTotals(ReportRun& run, double debit, double credit, double closing) {
    closing = paise(closing);   // no "0.00 CR" out of float noise
    run.line(blanks(35) + QString(12, u'-') + u' ' + QString(12, u'-'));
    run.line(QStringLiteral("TOTAL") + blanks(30) + amountField(std::abs(debit), 12) + u' '
             + amountField(std::abs(credit), 12));
    run.line();
    if (closing > 0) {
        run.line(blanks(48) + QString(15, u'-'));
        boldLine(run, QStringLiteral("CLOSING BALANCE") + blanks(33) + amountField(std::abs(closing), 12)
                          + QStringLiteral(" CR"));
        run.line(blanks(48) + QString(15, u'='));
    } else {
        run.line(blanks(35) + QString(15, u'-'));
        boldLine(run, QStringLiteral("CLOSING BALANCE") + blanks(20) + amountField(std::abs(closing), 12)
                          + QStringLiteral(" DR"));
        run.line(blanks(35) + QString(15, u'='));
    }
}

void PartyLedger_Detail(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    // No handler of its own: an error goes back to the member's caller.
    runReport(run, OnError::PassToCaller, [&] {
        const std::vector<Posting> rows = readPostings(engine);
        if (rows.empty()) {
            if (Prompter* prompter = engine.host().prompter) prompter->message(kNoRecords, Icon::Critical);
            return;
        }
        const QString openingBook = engine.OpeningBook();
        run.start(QStringLiteral("Ledger.txt"));
        run.writeCopies(
            CopyRule::Repeat,
            [&](qint64) {
                PartyLedger_Header(run, QStringLiteral("Page"));
                // Set inside the callback, so each call of it writes the ledger from the first
                // account again.
                std::size_t i = 0;
                while (i < rows.size()) {
                    LedgerWriter w{run, engine, rows[i].code, rows[i].name};
                    w.heading();
                    const double opening = PartyLedger_OpngBal(engine.database(), openingBook, w.code,
                                                               engine.request().RptDtFrom);
                    w.opening(opening);
                    double debit = 0;
                    double credit = 0;
                    // The first pass always matches, because w was made from this very row; i
                    // therefore moves on with each account and the outer loop comes to an end.
                    for (; i < rows.size() && rows[i].code == w.code; ++i) {
                        const Posting& p = rows[i];
                        if (run.LineNo >= run.PageLines) {
                            w.newPage();
                            w.heading();
                        }
                        // A posting left out is neither printed nor added, so the closing balance
                        // below does not contain it either.
                        if (leftOutOfListing(p.accountShort, p.bookCode, openingBook)) continue;
                        w.posting(p);
                        debit += p.debit;
                        credit += p.credit;
                    }
                    // An opening balance of -500 with 1000 credit and 200 debit closes at 300,
                    // printed as CR.
                    const double closing = opening + credit - debit;
                    if (run.PageLines - run.LineNo < 6) {
                        w.newPage();
                        w.heading();
                    }
                    writeAccountTotals(run, debit, credit, closing);
                    // i already points to the next account, so no page is started after the last
                    // one. Five lines hold the heading (three) and the opening balance (two).
                    if (i < rows.size() && (run.settings().newPagePerParty() || run.PageLines - run.LineNo < 5))
                        w.newPage();
                }
            },
            [&] { run.pageFooter(true); });
        outputReport(run, QStringLiteral("Ledger"), Announce::BeforeOutput);
    });
}

} // namespace quillon::reports::finance
