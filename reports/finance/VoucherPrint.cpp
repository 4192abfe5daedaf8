/*
 * Prints receipts, payments and journals as boxed slips, each voucher starting on a page of its
 * own with its total at the foot. VchrPrn_Detail settles the serial numbers, reads the ledger rows
 * sorted so that a voucher's rows lie together, and walks them once per copy. Each row is compared
 * with the first row of the voucher in hand; a difference closes the box, ends the page and opens
 * the next slip. Slip does the drawing and shares the run's line count with that loop. Its current
 * pointer must be set before a posting is written, because a page break inside a posting repeats
 * the header from it.
 */
#include "finance/VoucherPrint.h"

#include "Database.h"
#include "ReportWriter.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "finance/Balances.h"

#include <QSqlQuery>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quillon::reports::finance {

namespace {

// One ledger posting. A voucher is a run of these with the same srNo and, clientwise, the same
// party.
struct VoucherRow {
    QString date;
    QString srNo;
    QString party;
    QString name;
    QString narration;
    QString chequeNo;
    QString bank;
    double debit = 0;
    double credit = 0;
};

// The voucher numbers: from the request, else asked until an answer is
// given; nothing when the question is cancelled.
std::optional<QString> voucherNumbers(Print& engine) {
    QString numbers = engine.request().RptSettFilt.trimmed();
    // An answer of spaces alone is trimmed to nothing and asked again. A missing prompter has to
    // leave the loop, which could otherwise never end.
    while (numbers.isEmpty()) {
        Prompter* prompter = engine.host().prompter;
        if (!prompter) return std::nullopt;
        const std::optional<QString> answer = prompter->input(kVoucherNumberPrompt);
        if (!answer) return std::nullopt;
        numbers = answer->trimmed();
    }
    return numbers;
}

// The second argument is the whole text as entered and serves only the error message, so the user
// sees the full range and not just the half that failed.
qint64 wholeNumber(const QString& text, const QString& numbers) {
    const std::optional<double> value = vb::numericValue(text);
    if (!value)
        throw std::runtime_error(QStringLiteral("The voucher numbers \"%1\" are not a range of whole numbers.")
                                     .arg(numbers)
                                     .toStdString());
    return vb::CLng(*value);
}

// "low-high" the serial numbers between the two, compared as numbers (a
// serial that is no whole number is outside every range); "a, b" the listed
// serials; else the one serial.
SqlCondition numberCondition(const QString& numbers) {
    const qsizetype dash = numbers.indexOf(u'-');
    // The first dash decides, before any comma is looked at. "10-20" gives low 10 and high 20, and
    // a serial "0015" matches as 15. The GLOB test is needed because CAST would read "12A" as 12
    // and let it in. If low is above high, BETWEEN matches nothing and the report ends with the
    // no-records message.
    if (dash >= 0) {
        const qint64 low = wholeNumber(numbers.left(dash), numbers);
        const qint64 high = wholeNumber(numbers.mid(dash + 1), numbers);
        return {QStringLiteral("trim(SrNo) <> '' AND trim(SrNo) NOT GLOB '*[^0-9]*' "
                               "AND CAST(trim(SrNo) AS INTEGER) BETWEEN ? AND ?"),
                {low, high}};
    }
    if (numbers.contains(u',')) return accountFilter(QStringLiteral("SrNo"), numbers, SingleCode::Equal);
    return {QStringLiteral("SrNo = ?"), {numbers}};
}

// The loop in VchrPrn_Detail finds a new voucher only by comparing neighbouring rows, so it
// depends on this sort order. The rowid fixes the order of the postings within a voucher.
std::vector<VoucherRow> readVouchers(Print& engine, const QString& kind, const QString& numbers, bool clientwise) {
    const ReportRequest& r = engine.request();
    const SqlCondition where = allOf({{QStringLiteral("Type = ? AND BookCode = ?"), {kind, r.RptScpFilt}},
                                      numberCondition(numbers),
                                      accountFilter(QStringLiteral("PtyCode"), r.RptPtyFilt, SingleCode::Equal)});
    // Clientwise a party's vouchers come one serial after the other.
    QSqlQuery q = engine.database().exec(
        QStringLiteral("SELECT Dt, SrNo, PtyCode, PtyName, \"Desc\", ChqNo, Bank, Branch, DAmt, CAmt FROM Ledger")
            + where.where()
            + (clientwise ? QStringLiteral(" ORDER BY PtyCode, SrNo, rowid") : QStringLiteral(" ORDER BY SrNo, rowid")),
        where.values);
    std::vector<VoucherRow> rows;
    while (q.next()) {
        VoucherRow v;
        v.date = text(q.value(0));
        v.srNo = text(q.value(1));
        v.party = text(q.value(2));
        // Name and narration are trimmed and put in capitals here, before posting measures the
        // narration and cuts it into pieces.
        v.name = text(q.value(3)).trimmed().toUpper();
        v.narration = text(q.value(4)).trimmed().toUpper();
        v.chequeNo = text(q.value(5));
        // The dash is added only when there is a branch, so a bank without one prints no trailing
        // separator.
        const QString branch = text(q.value(7));
        v.bank = text(q.value(6)) + (branch.isEmpty() ? QString() : QStringLiteral(" - ") + branch);
        v.debit = q.value(8).toDouble();
        v.credit = q.value(9).toDouble();
        rows.push_back(std::move(v));
    }
    return rows;
}

// Draws the slips of one run. It holds references to the run and the database, so both must
// outlive it.
struct Slip {
    ReportRun& run;
    Database& db;
    QString kind;
    QString book;
    bool clientwise = false;
    bool journal = false;
    // Points into the caller's rows, which must not grow or move while a slip is being written.
    const VoucherRow* current = nullptr;   // the voucher being written
    // The line count just after the last header. While LineNo still equals it, the box on this
    // page is empty.
    int headerLines = 0;

    // For lines put together piece by piece on run.out(), which have to be counted here; run.line
    // does its own counting.
    void endLine() {
        run.out().endLine();
        ++run.LineNo;
    }
    QString title() const {
        if (kind == QLatin1String("Rcpt")) return QStringLiteral("RECEIPT");
        if (kind == QLatin1String("Pymt")) return QStringLiteral("PAYMENT");
        return QStringLiteral("JOURNAL");
    }

    // Also used to repeat the heading on a continuation page, so it is always given the voucher's
    // first row.
    void header(const VoucherRow& v) {
        ReportWriter& out = run.out();
        run.LineNo = run.ownerBlock();
        run.line();
        QSqlQuery b = db.exec(QStringLiteral("SELECT PtyName FROM Party WHERE PtyCode = ?"), {book});
        const QString bookName = b.next() ? text(b.value(0)).trimmed().toUpper() : QString();
        const QString t = title();
        out.print(QStringLiteral("A/C. : ")).code(PrinterCode::BoldOn).print(bookName);
        // The label takes 7 columns, so 73 less the title and the name puts the title's end at
        // column 80. With RECEIPT and a name 20 wide the gap is 46: 7 + 20 + 46 + 7 = 80.
        out.spc(73 - t.size() - byteWidth(bookName)).print(t).code(PrinterCode::BoldOff);
        endLine();
        run.line(blanks(80 - t.size()) + QString(t.size(), u'-'));
        const QString date = fieldRight(v.date, 10);
        const QString number = fieldRight(v.srNo, 10);
        if (clientwise) {
            // Name and city come from the party master, not from the posting; if the party is not
            // found there, both print blank.
            QSqlQuery p = db.exec(QStringLiteral("SELECT PtyName, City FROM Party WHERE PtyCode = ?"), {v.party});
            QString partyText;
            QString city;
            if (p.next()) {
                partyText = (text(p.value(0)).trimmed() + QStringLiteral(" (") + v.party + u')').toUpper();
                city = text(p.value(1)).trimmed().toUpper();
            }
            out.print(QStringLiteral("TO   : ")).code(PrinterCode::BoldOn).print(partyText).code(PrinterCode::BoldOff);
            // The 7 columns of the label and the padding to 50 put the date at column 57, the same
            // indent as in the layout without a party.
            out.spc(50 - byteWidth(partyText)).print(QStringLiteral("DATE       : ") + date);
            endLine();
            out.spc(7).print(city).spc(50 - byteWidth(city)).print(QStringLiteral("SERIAL NO. : ") + number);
            endLine();
        } else {
            run.line(blanks(57) + QStringLiteral("DATE       : ") + date);
            run.line(blanks(57) + QStringLiteral("SERIAL NO. : ") + number);
        }
        run.line();
        // A journal gets a blank line where the other kinds have their sentence, so the header is
        // equally long for all three.
        if (journal)
            run.line();
        else
            run.line(QStringLiteral("I/WE HAVE ")
                     + (kind == QLatin1String("Rcpt") ? QStringLiteral("CREDITED") : QStringLiteral("DEBITED"))
                     + QStringLiteral(" YOUR ACCOUNT AS UNDER."));
        // The border is 80 wide, and the columns must add up to it: 1+2+1+10+1+12+1+40+1+10+1 for
        // receipts and payments, 1+2+1+53+1+10+1+10+1 for journals. A changed width has to be
        // changed in the captions, the box lines, write and total alike.
        const QString border = u'+' + QString(78, u'-') + u'+';
        run.line(border);
        if (journal)
            run.line(QStringLiteral("|SR|DESCRIPTION") + blanks(42) + QStringLiteral("|     DEBIT|    CREDIT|"));
        else
            run.line(QStringLiteral("|SR|CHQ. NO.  |BANK") + blanks(8) + QStringLiteral("|DESCRIPTION") + blanks(29)
                     + QStringLiteral("|    AMOUNT|"));
        run.line(border);
        headerLines = run.LineNo;
    }

    // The extra blank line is the one for which VchrPrn_Detail lowers PageLines by 1.
    void footer() {
        run.Page_Spool();
        run.line();
        run.pageFooter(true);
    }

    QString emptyBoxLine() const {
        if (journal) return QStringLiteral("|  |") + blanks(53) + u'|' + blanks(10) + u'|' + blanks(10) + u'|';
        return QStringLiteral("|  |") + blanks(10) + u'|' + blanks(12) + u'|' + blanks(40) + u'|' + blanks(10) + u'|';
    }
    QString narrationBoxLine(const QString& piece) const {
        if (journal) return QStringLiteral("|  |") + fieldLeft(piece, 53) + u'|' + blanks(10) + u'|' + blanks(10) + u'|';
        return QStringLiteral("|  |") + blanks(10) + u'|' + blanks(12) + u'|' + fieldLeft(piece, 40) + u'|'
               + blanks(10) + u'|';
    }

    // Works out every line below the first one before anything is written, since the page break
    // decision needs the full height of the posting.
    void posting(const VoucherRow& v, int number) {
        const int width = journal ? 53 : 40;
        QStringList pieces;
        if (v.narration.size() <= width) {
            pieces << v.narration;
        } else {
            // The cut is by character count, not at words: 100 characters at width 40 give pieces
            // of 40, 40 and 20.
            for (qsizetype at = 0; at < v.narration.size(); at += width) pieces << v.narration.mid(at, width);
        }
        QStringList more;
        // In a journal the first line is kept for the account name, or clientwise for a narration
        // that fits. A longer narration goes wholly below it, first piece included.
        if (journal) {
            if (pieces.size() == 1) {
                if (!clientwise && !v.narration.isEmpty()) more << narrationBoxLine(v.narration);
            } else {
                for (const QString& piece : pieces) more << narrationBoxLine(piece);
            }
        } else if (pieces.size() > 1) {
            // The first piece is printed by write, so this starts at 1. QStringList::value gives
            // an empty string past the end, so nine lines always follow: 90 characters fill two of
            // them and leave seven blank.
            for (int i = 1; i < 10; ++i) more << narrationBoxLine(pieces.value(i));
        } else if (!clientwise && !v.narration.isEmpty()) {
            more << narrationBoxLine(v.narration);
        }
        // A posting's lines stay together on one page (one longer than a
        // page starts at its top).
        if (run.PageLines - run.LineNo < 1 + more.size() && run.LineNo > headerLines) {
            // A posting of 10 lines with 6 left moves to the next page. The headerLines test stops
            // this when the box is still empty, where a new page would give no more room and leave
            // an empty slip behind.
            footer();
            header(*current);
        }
        write(v, number, pieces, more);
    }

    void write(const VoucherRow& v, int number, const QStringList& pieces, const QStringList& more) {
        ReportWriter& out = run.out();
        out.print(u'|' + fieldRight(QString::number(number), 2) + u'|');
        if (journal) {
            QString description;
            if (!clientwise) description = v.name;
            else if (pieces.size() == 1) description = v.narration;
            out.print(fieldLeft(description, 53) + u'|' + amountField(v.debit, 10, true) + u'|'
                      + amountField(v.credit, 10, true) + u'|');
        } else {
            // A receipt shows the credit side and a payment the debit side; total makes the same
            // choice.
            const double amount = kind == QLatin1String("Rcpt") ? v.credit : v.debit;
            // The bank is printed condensed so that 20 characters fit the 12 normal columns of its
            // box.
            out.print(fieldLeft(v.chequeNo, 10) + u'|').code(PrinterCode::CondensedOn).print(fieldLeft(v.bank, 20));
            out.code(PrinterCode::CondensedOff).print(QStringLiteral("|"));
            if (pieces.size() > 1) out.print(fieldLeft(pieces.first(), 40));
            else if (clientwise) out.print(fieldLeft(v.narration, 40));
            else out.print(fieldLeft(v.name, 24) + blanks(16));
            out.print(u'|' + amountField(amount, 10, true) + u'|');
        }
        endLine();
        for (const QString& line : more) {
            // Only a posting longer than a whole page gets here: it goes on
            // under the voucher's header on the next page.
            if (run.LineNo >= run.PageLines) {
                footer();
                header(*current);
            }
            run.line(line);
        }
    }

    // Writes exactly three lines, the number that close keeps free for it.
    void total(double debit, double credit) {
        QString border;
        if (journal) {
            border = QStringLiteral("+--+") + QString(53, u'-') + u'+' + QString(10, u'-') + u'+' + QString(10, u'-')
                     + u'+';
            run.line(border);
            run.line(QStringLiteral("|  |TOTAL") + blanks(48) + u'|' + amountField(std::abs(debit), 10) + u'|'
                     + amountField(std::abs(credit), 10) + u'|');
        } else {
            border = QStringLiteral("+--+") + QString(10, u'-') + u'+' + QString(12, u'-') + u'+' + QString(40, u'-')
                     + u'+' + QString(10, u'-') + u'+';
            run.line(border);
            const double amount = kind == QLatin1String("Rcpt") ? credit : debit;
            // The 27 blanks cover the columns left of the description, so the total row is open on
            // that side and starts at the description's border.
            run.line(blanks(1 + 2 + 1 + 10 + 1 + 12) + QStringLiteral("|TOTAL") + blanks(35) + u'|'
                     + amountField(std::abs(amount), 10) + u'|');
        }
        run.line(border);
    }

    // The box filled with empty lines to its total at the page's foot;
    // with fewer than 3 lines left the total moves to a new page under the
    // voucher's own header.
    void close(const VoucherRow& v, double debit, double credit) {
        if (run.PageLines - run.LineNo < 3) {
            footer();
            header(v);
        }
        while (run.LineNo <= run.PageLines - 4) run.line(emptyBoxLine());
        // The filling stops with three lines left. With PageLines 60, empty lines are added up to
        // LineNo 57 and the total takes the rest; with just three left at the start, none is
        // added.
        total(debit, credit);
    }
};

} // namespace

void VchrPrn_Detail(Print& engine, const QVariantList& arguments) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        // A missing argument gives an empty kind, which reads no rows and ends in the no-records
        // message.
        const QString kind = arguments.value(0).toString();
        const bool clientwise = engine.request().RptState == QLatin1String("VchrPrn_Clws");
        const std::optional<QString> numbers = voucherNumbers(engine);
        if (!numbers) return;   // Cancel ends the report
        std::vector<VoucherRow> rows;
        // Only the three voucher kinds have a slip.
        if (kind == QLatin1String("Jrnl") || kind == QLatin1String("Rcpt") || kind == QLatin1String("Pymt"))
            rows = readVouchers(engine, kind, *numbers, clientwise);
        if (rows.empty()) {
            if (Prompter* prompter = engine.host().prompter) prompter->message(kNoRecords, Icon::Critical);
            return;
        }
        run.start(QStringLiteral("Voucher.txt"));
        // This must come after run.start and before the first header, so that each page break of
        // the slip leaves room for the longer footer.
        run.PageLines -= 1;   // the voucher's page footer has 4 lines
        Slip slip{run, engine.database(), kind, engine.request().RptScpFilt, clientwise, kind == QLatin1String("Jrnl")};
        run.writeCopies(
            CopyRule::Repeat,
            [&](qint64) {
                // Index of the first row of the voucher in hand. Everything here is set anew for
                // each copy, because the copy before it ended on the last voucher. Row 0 exists,
                // as an empty result has already returned.
                std::size_t current = 0;
                double debit = 0;
                double credit = 0;
                int number = 1;
                slip.current = &rows[current];
                slip.header(rows[current]);
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const VoucherRow& row = rows[i];
                    // If the page is full just where the voucher changes, the new page still
                    // belongs to the old voucher and takes its total.
                    if (run.LineNo >= run.PageLines) {
                        slip.footer();
                        slip.header(rows[current]);
                    }
                    // The party counts only clientwise, and its code is compared without regard to
                    // case.
                    const bool other = row.srNo != rows[current].srNo
                                       || (clientwise && row.party.toUpper() != rows[current].party.toUpper());
                    if (other) {
                        // The old voucher is closed and its page ended before current moves on,
                        // since close may need to repeat the old header.
                        slip.close(rows[current], debit, credit);
                        slip.footer();
                        current = i;
                        slip.current = &rows[current];
                        debit = 0;
                        credit = 0;
                        number = 1;
                        slip.header(row);
                    }
                    slip.posting(row, number);
                    debit += row.debit;
                    credit += row.credit;
                    ++number;
                }
                // No later row follows to close the last voucher, so it is closed here; its footer
                // comes from the closing step given to writeCopies.
                slip.close(rows[current], debit, credit);
            },
            [&] { slip.footer(); });
        // The previewer pages by the voucher's page: its lines and 4.
        run.PageLines += 1;
        outputReport(run, QStringLiteral("Voucher Preview"), Announce::BeforeOutput);
    });
}

} // namespace quillon::reports::finance
