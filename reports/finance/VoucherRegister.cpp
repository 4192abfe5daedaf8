/*
 * Reads the postings of a period into memory, then prints them under date headings as a paged
 * register, once for each copy. The detail routine builds the query, lets the request's period,
 * party filter and kind narrow it, and hands the sorted rows to a print loop. That loop asks the
 * narration splitter how many lines a posting takes, breaks the page when they do not fit, and
 * adds the number of lines written to the run's line counter. Header, date heading and posting
 * writer share that counter, so a change in what one of them prints must change its count as well.
 */
#include "finance/VoucherRegister.h"

#include "Database.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "SqlText.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>

namespace quillon::reports::finance {

namespace {

const QString kPage = QStringLiteral("Page");

QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// "0.00" right-aligned in 10, blank when zero.
QString amount(double value) {
    return value == 0 ? blanks(10) : numberRight(vb::Format(value, QStringLiteral("0.00")), 10);
}

// Decides between one amount with cheque and bank columns and the journal's debit and credit pair.
// The narration width, the indent of further lines and the captions depend on it too, so they
// change together.
bool amountLayout(const QString& type) {
    return type == QLatin1String("Rcpt") || type == QLatin1String("Pymt");
}

// A kind without a type text gets an empty subtitle. The header still prints that line, which
// keeps its count of six lines right.
QString subtitleFor(const QString& kind, const ReportRequest& request) {
    QString type;
    if (kind == QLatin1String("Rcpt")) type = QStringLiteral("TYPE : RECEIPT, ");
    else if (kind == QLatin1String("Pymt")) type = QStringLiteral("TYPE : PAYMENT, ");
    else if (kind == QLatin1String("Jrnl")) type = QStringLiteral("TYPE : JOURNAL, ");
    else return {};
    return type + QStringLiteral(" PERIOD : ") + request.RptFromDate + QStringLiteral(" - ") + request.RptToDate;
}

// A date of the request as the ISO text the query binds; a date that is not
// one stops the register.
QString isoOf(const QString& date, const char* which) {
    const QString iso = vb::toIsoDate(date.trimmed());
    if (iso.isEmpty())
        throw ReportFileError(QStringLiteral("The %1 date \"%2\" is not a date.").arg(QLatin1String(which), date));
    return iso;
}

void dateLine(ReportRun& run, const QString& date) {
    run.out().code(PrinterCode::BoldOn).print(QStringLiteral("DATE : ") + date).code(PrinterCode::BoldOff).endLine();
    ++run.LineNo;
}

} // namespace

QString voucherKind(const QString& type) {
    if (type == QLatin1String("Journal")) return QStringLiteral("Jrnl");
    if (type == QLatin1String("Receipt")) return QStringLiteral("Rcpt");
    if (type == QLatin1String("Payment")) return QStringLiteral("Pymt");
    return type;
}

QStringList narrationPieces(const VoucherPosting& p) {
    // The same widths stand in writeVoucherPosting and must stay equal to these, since that method
    // prints the pieces cut here into fields of its own width.
    const int width = amountLayout(p.type) ? 29 : 35;
    const QString narration = p.narration.trimmed().toUpper();
    // An empty narration also returns one piece, so pieces.first() exists for the writer. A
    // journal narration of 80 characters is cut into 35, 35 and 10 and takes three lines; a
    // receipt's is cut into 29, 29 and 22.
    if (narration.size() <= width) return {narration};
    QStringList pieces;
    for (qsizetype at = 0; at < narration.size(); at += width) pieces << narration.mid(at, width);
    return pieces;
}

int writeVoucherPosting(ReportWriter& out, const VoucherPosting& p) {
    const bool amounts = amountLayout(p.type);
    const int width = amounts ? 29 : 35;
    const QStringList pieces = narrationPieces(p);
    out.left(p.book.trimmed().toUpper(), 6).spc(1).right(p.srNo.trimmed(), 6).spc(1);
    out.left(p.ptyCode.trimmed().toUpper(), 6).spc(1).left(p.ptyName.trimmed().toUpper(), 15).spc(1);
    if (amounts) {
        // A receipt shows the credit side of its posting and a payment the debit side; the other
        // side is not printed.
        out.print(amount(p.type == QLatin1String("Rcpt") ? p.credit : p.debit)).spc(1);
        const QString bank = p.branch.isEmpty() ? p.bank : p.bank + QStringLiteral(" - ") + p.branch;
        out.code(PrinterCode::CondensedOn).left(p.chqNo, 10).code(PrinterCode::CondensedOff).spc(1);
        out.code(PrinterCode::CondensedOn).left(bank, 10).code(PrinterCode::CondensedOff).spc(1);
    } else {
        out.print(amount(p.debit)).spc(1).print(amount(p.credit)).spc(1);
    }
    out.code(PrinterCode::CondensedOn).left(pieces.first(), width).code(PrinterCode::CondensedOff).endLine();
    // Further pieces start under the narration column. The fields before it take 48 columns in the
    // amount layout; cheque number and bank add about 6 each, being 10 condensed characters, plus
    // a space each, which makes 62. In the journal layout 48 plus a second amount of 10 and its
    // space makes 59.
    for (qsizetype i = 1; i < pieces.size(); ++i)
        out.spc(amounts ? 62 : 59)
            .code(PrinterCode::CondensedOn)
            .left(pieces[i], width)
            .code(PrinterCode::CondensedOff)
            .endLine();
    return int(pieces.size());
}

void VchrReg_Header(ReportRun& run, const QString& kind) {
    ReportWriter& out = run.out();
    int lines = run.ownerBlock();
    out.endLine();
    const QString title = QStringLiteral("VOUCHER REGISTER");
    out.spc(blankCount((80.0 - title.size()) / 2)).code(PrinterCode::BoldOn).print(title).code(PrinterCode::BoldOff);
    out.endLine();
    const QString subtitle = subtitleFor(kind, run.request());
    // Condensed print fits about 1.6 characters into a normal column, so the length is divided
    // before centring. A subtitle of 49 characters takes about 30.6 columns, which leaves about
    // 24.7 blank on its left.
    out.spc(blankCount((80.0 - subtitle.size() / 1.6) / 2))
        .code(PrinterCode::CondensedOn)
        .print(subtitle)
        .code(PrinterCode::CondensedOff)
        .endLine();
    out.line(ruleLine());
    QString captions;
    if (amountLayout(kind))
        captions = QStringLiteral("BOOK  ") + u' ' + QStringLiteral("SR.NO.") + u' ' + QStringLiteral("PARTY CODE & NAME     ")
                   + u' ' + QStringLiteral("    AMOUNT") + u' ' + QStringLiteral("CHQ NO") + u' ' + QStringLiteral("BANK  ")
                   + u' ' + QStringLiteral("NARRATION");
    else if (kind == QLatin1String("Jrnl"))
        captions = QStringLiteral("BOOK  ") + u' ' + QStringLiteral("SR.NO.") + u' ' + QStringLiteral("PARTY CODE & NAME    ")
                   + u' ' + QStringLiteral("     DEBIT") + u' ' + QStringLiteral("    CREDIT") + u' ' + QStringLiteral("NARRATION");
    // A register of every kind mixes the layouts: its caption line stays empty.
    out.line(captions);
    out.line(ruleLine());
    // The six lines are the empty one, title, subtitle, rule, captions and rule. The sum with the
    // owner block is assigned to LineNo, not added, so counting starts afresh on each page.
    lines += 6;
    run.LineNo = lines;
}

void VchrReg_Footer(ReportRun& run, const QString& kind) {
    if (kind == kPage) run.pageFooter(false);
}

void VchrReg_Detail(Print& engine, const QVariantList& arguments) {
    const QString kind = voucherKind(arguments.isEmpty() ? QString() : variantText(arguments.first()));
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        const ReportRequest& request = engine.request();
        Database& db = engine.database();
        const SqlCondition party = partyFilterCondition(QStringLiteral("PtyCode"), request.RptPtyFilt);
        // The values must follow the order of the question marks in the text: from date, to date,
        // the party filter's values, then the kind.
        QVariantList values = {isoOf(request.RptFromDate, "from"), isoOf(request.RptToDate, "to")};
        values << party.values;
        QString sql = QStringLiteral(
                          "SELECT Type, BookCode, SrNo, PtyCode, PtyName, ChqNo, Bank, Branch, DAmt, CAmt, \"Desc\", "
                          "Dt FROM Ledger WHERE CDate(Dt) BETWEEN ? AND ?")
                      + party.andClause();
        if (kind != QLatin1String("All")) {
            sql += QStringLiteral(" AND Type = ?");
            values << kind;
        }
        // The print loop starts a new heading whenever the date differs from the last one, so rows
        // of one date must stand together. The rowid settles ties and keeps the lines of one
        // voucher in stored order.
        sql += QStringLiteral(" ORDER BY CDate(Dt), BookCode, SrNo, rowid");

        // The postings in memory: the copies read them again from the first.
        struct Row {
            QString date;
            VoucherPosting posting;
        };
        QList<Row> rows;
        QHash<QString, QString> books;  // book code -> short code as printed
        // Prepared once and run for a book code not met before; later rows of the same book take
        // the short code from the hash. A code without a Party row is printed as it stands.
        QSqlQuery bookQuery = db.prepare(QStringLiteral("SELECT AcShort FROM Party WHERE PtyCode = ? LIMIT 1"));
        QSqlQuery q = db.exec(sql, values);
        while (q.next()) {
            Row row;
            row.date = text(q.value(11));
            VoucherPosting& p = row.posting;
            p.type = text(q.value(0));
            const QString bookCode = text(q.value(1));
            auto found = books.constFind(bookCode);
            if (found == books.constEnd()) {
                Database::execPrepared(bookQuery, {bookCode});
                const QString shortCode = bookQuery.next() ? text(bookQuery.value(0)) : bookCode;
                bookQuery.finish();
                found = books.insert(bookCode, shortCode.trimmed().toUpper());
            }
            p.book = *found;
            p.srNo = text(q.value(2));
            p.ptyCode = text(q.value(3));
            p.ptyName = text(q.value(4));
            p.chqNo = text(q.value(5));
            p.bank = text(q.value(6));
            p.branch = text(q.value(7));
            p.debit = q.value(8).toDouble();
            p.credit = q.value(9).toDouble();
            p.narration = text(q.value(10));
            // A register of one kind prints its own layout for every row.
            if (kind == QLatin1String("Jrnl") || amountLayout(kind)) p.type = kind;
            rows << row;
        }
        if (rows.isEmpty()) return;

        run.start(QStringLiteral("VchrReg.txt"));
        const double L = run.PageLines;
        QString current;
        // Besides printing the header and date heading this records the date in current, so the
        // loop does not print the same heading again after a page break.
        auto startPage = [&](const QString& date) {
            VchrReg_Header(run, kind);
            run.line();
            dateLine(run, date);
            run.line();
            current = date;
        };
        auto breakPage = [&](const QString& date) {
            run.Page_Spool();
            VchrReg_Footer(run, kPage);
            startPage(date);
        };
        run.writeCopies(
            CopyRule::Repeat,
            [&](qint64) {
                // Each copy begins with its own first page, which also replaces the date that the
                // copy before left in current.
                startPage(rows.first().date);
                for (const Row& row : rows) {
                    if (run.LineNo == L) breakPage(row.date);
                    if (row.date != current) {
                        // A date heading takes three lines: empty, date, empty. With fewer left it
                        // moves to a new page. With exactly three left it is printed, the page is
                        // then full, and the break below repeats the heading on the next page.
                        if (L - run.LineNo < 3) {
                            breakPage(row.date);
                        } else {
                            run.line();
                            dateLine(run, row.date);
                            run.line();
                            if (run.LineNo == L) breakPage(row.date);
                        }
                        current = row.date;
                    }
                    // Counted before writing so that a posting and its further narration lines
                    // stay on one page: three pieces with two lines left cause a break first.
                    const int need = int(narrationPieces(row.posting).size());
                    if (L - run.LineNo < need) breakPage(current);
                    run.LineNo += writeVoucherPosting(run.out(), row.posting);
                }
            },
            [&] { VchrReg_Footer(run, kPage); });
        outputReport(run, QStringLiteral("Voucher Register"), Announce::BeforeOutput);
    });
}

} // namespace quillon::reports::finance
