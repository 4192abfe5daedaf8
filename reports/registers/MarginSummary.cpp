/*
 * Prints margin debits and credits per account, with the net amount split by a cash and a share
 * percentage. MrgnSumm_Detail builds the query from the filters that are filled in, reads the two
 * percentages and walks the sorted rows once, starting a new block whenever the account changes.
 * Summary writes the pages and carries the running account totals, which totals() prints and
 * clears. The row loop and Summary share run.LineNo, so whatever prints a line must keep that
 * count right or the page breaks shift.
 */
#include "registers/MarginSummary.h"

#include "Database.h"
#include "Seams.h"
#include "IniFile.h"
#include "Installation.h"
#include "ReportWriter.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "registers/BrokerageRegister.h"

#include <QSqlQuery>

namespace quillon::reports::registers {

namespace {

const QString kNoRecords = QStringLiteral("No records found.");

QString money(double value) {
    return vb::Format(value, QStringLiteral("0.00"));
}

QString fieldText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// Page layout and running totals for one report run. The percentages are kept as text because the
// captions print them as configured; the amounts use the numbers parsed from them.
struct Summary {
    ReportRun& run;
    QString cashR;
    QString shareR;
    double debit = 0;
    double credit = 0;
    double net = 0;

    void header() {
        ReportWriter& out = run.out();
        int lines = 0;
        if (run.settings().printHeader()) {
            const QString owner = run.owner()[0];
            const QString address = run.owner()[1] + QStringLiteral(", ") + run.owner()[2] + QStringLiteral(", ")
                                    + run.owner()[3];
            // Double-width characters take two of the 80 columns each, so a 20-byte owner name
            // fills 40 columns and gets 20 blanks in front.
            out.spc(blankCount((80 - 2.0 * double(byteWidth(owner))) / 2)).code(PrinterCode::DoubleOn).print(owner)
                .code(PrinterCode::DoubleOff).endLine();
            // Condensed print puts 1.6 characters in one column, so a 64-byte address takes 40
            // columns and also gets 20 blanks.
            out.spc(blankCount((80 - double(byteWidth(address)) / 1.6) / 2)).code(PrinterCode::CondensedOn)
                .print(address).code(PrinterCode::CondensedOff).endLine();
            lines += 2;
        }
        out.line();
        out.spc(28).code(PrinterCode::BoldOn).print(QStringLiteral("CLIENTWISE MARGIN SUMMARY"))
            .code(PrinterCode::BoldOff).endLine();
        const QString caption = registerCaption(run.request());
        out.spc(blankCount((80 - double(byteWidth(caption))) / 2)).print(caption).endLine();
        out.line(ruleLine());
        out.line(QStringLiteral("SETTL.  ") + blanks(1) + QStringLiteral("DATE ") + blanks(1)
                 + QStringLiteral("       DEBIT") + blanks(1) + QStringLiteral("      CREDIT") + blanks(1)
                 + QStringLiteral("         NET") + blanks(1) + QStringLiteral("     CASH M.") + blanks(1)
                 + QStringLiteral("    SHARE M."));
        out.line(QStringLiteral("CODE    ") + blanks(1) + blanks(5) + blanks(1) + QStringLiteral("      AMOUNT")
                 + blanks(1) + QStringLiteral("      AMOUNT") + blanks(1) + QStringLiteral("      AMOUNT") + blanks(1)
                 + fieldRight(u'(' + cashR + QStringLiteral(" %)"), 12) + blanks(1)
                 + fieldRight(u'(' + shareR + QStringLiteral(" %)"), 12));
        out.line(ruleLine());
        // The header prints through the writer and not through run.line, so the count is set by
        // hand: seven fixed lines, plus two when owner and address are printed, which makes 9.
        // Adding a header line means raising the 7.
        run.LineNo = lines + 7;
    }

    void footer() { run.pageFooter(); }

    // A new page when fewer than 3 lines are left.
    void keepThree() {
        // The account heading and the totals block are three lines each, and this keeps either
        // from being split across pages. With PageLines at 60, a LineNo of 57 still fits and 58
        // starts a new page. The page may not be full yet, unlike at the break in the row loop,
        // hence the Page_Spool call before the footer.
        if (run.PageLines - run.LineNo < 3) {
            run.Page_Spool();
            footer();
            header();
        }
    }

    void heading(const QString& code, const QString& name) {
        run.line();
        run.line(code + QStringLiteral(" - ") + name);
        run.line();
    }

    void totals() {
        run.line(blanks(15) + QString(12, u'-') + blanks(1) + QString(12, u'-') + blanks(1) + QString(12, u'-'));
        run.line(QStringLiteral("TOTAL : ") + blanks(7) + numberRight(money(debit), 12) + blanks(1)
                 + numberRight(money(credit), 12) + blanks(1) + numberRight(money(net), 12));
        run.line();
        // Cleared here so that the next account starts from zero.
        debit = credit = net = 0;
    }
};

// The trade date as "dd/mm" (the stored text cut to 5 when it is no date).
QString dayAndMonth(const QString& text) {
    const std::optional<QDate> date = vb::parseDate(text);
    return date ? date->toString(QStringLiteral("dd/MM")) : text;
}

} // namespace

void MrgnSumm_Detail(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        const ReportRequest& rq = engine.request();
        QString where;
        QVariantList values;
        // Every condition is optional, so the first one added writes WHERE and later ones AND.
        // Values are bound by position: each block must append its values in the same order as its
        // conditions.
        auto add = [&](const QString& condition) {
            where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + condition;
        };
        if (!rq.RptExCode.trimmed().isEmpty()) {
            add(QStringLiteral("m.ExCode = ?"));
            values << rq.RptExCode;
        }
        if (!rq.RptSettCode.trimmed().isEmpty()) {
            add(QStringLiteral("m.SettCode = ?"));
            values << rq.RptSettCode;
        }
        // With only one valid date the period is left out entirely. BETWEEN includes both end
        // dates.
        if (vb::IsDate(rq.RptFromDate) && vb::IsDate(rq.RptToDate)) {
            add(QStringLiteral("CDate(m.TrdDate) BETWEEN ? AND ?"));
            values << vb::toIsoDate(rq.RptFromDate) << vb::toIsoDate(rq.RptToDate);
        }
        const SqlCondition party = registerPartyCondition(QStringLiteral("m.PtyCode"), rq.RptPtyFilt);
        if (!party.isEmpty()) {
            add(party.sql);
            values += party.values;
        }
        // Within a name the account's rows stay together (two accounts of
        // one name would otherwise interleave and each be cut in pieces).
        const QString sql =
            QStringLiteral("SELECT m.PtyCode, p.PtyName, m.SettCode, m.TrdDate, SUM(m.DrAmt) AS CurrMrgn, "
                           "SUM(m.CrAmt) AS PrevMrgn FROM MrgnReg m JOIN Party p ON m.PtyCode = p.PtyCode")
            + where
            + QStringLiteral(" GROUP BY p.\"Group\", m.PtyCode, p.PtyName, m.ExCode, m.SettCode, m.TrdDate "
                             "ORDER BY p.\"Group\", p.PtyName, m.PtyCode, m.ExCode, m.SettCode, m.TrdDate");
        QSqlQuery rows = engine.database().prepare(sql);
        // Has to be set before the query is executed. The rows are read once from front to back,
        // so nothing below may step back.
        rows.setForwardOnly(true);
        Database::execPrepared(rows, values);
        if (!rows.next()) {
            if (Prompter* prompter = engine.host().prompter) prompter->message(kNoRecords, Icon::Critical);
            return;
        }

        const QString config = configIniPath(installationFolder());
        Summary summary{run, ReadINI(rq.RptExCode, QStringLiteral("CashR"), config).trimmed(),
                        ReadINI(rq.RptExCode, QStringLiteral("ShareR"), config).trimmed()};
        const double cashRate = vb::Val(summary.cashR);
        const double shareRate = vb::Val(summary.shareR);

        run.start(run.userFileName(QStringLiteral("MrgnSumm")));
        run.writeCopies(
            CopyRule::Once,
            [&](qint64) {
                summary.header();
                bool more = true;
                while (more) {
                    // The query already stands on the first row of this account. Codes are
                    // compared in upper case, so rows that differ only in case stay in one block.
                    const QString account = fieldText(rows.value(0)).toUpper();
                    summary.keepThree();
                    summary.heading(fieldText(rows.value(0)), fieldText(rows.value(1)));
                    while (more) {
                        // Checked before the account test, so when an account ends on a full page
                        // and another follows, its totals go to the new page.
                        if (run.LineNo >= run.PageLines) {
                            summary.footer();
                            summary.header();
                        }
                        // Leaves without calling next(), so the row just seen becomes the first
                        // row of the next account.
                        if (fieldText(rows.value(0)).toUpper() != account) break;
                        // Amounts are rounded to the two printed decimals before they are added,
                        // so the totals equal the sum of the printed figures: three debits of
                        // 10.004 print as 10.00 and total 30.00, not 30.01.
                        const double debit = vb::Val(money(rows.value(4).toDouble()));
                        const double credit = vb::Val(money(rows.value(5).toDouble()));
                        const double net = vb::Val(money(credit - debit));
                        // With a debit of 1000, a credit of 1500 and rates of 60 and 40, the row
                        // shows a net of 500.00, then 300.00 for cash and 200.00 for shares. A
                        // debit above the credit makes all three negative.
                        run.line(fieldLeft(fieldText(rows.value(2)), 8) + blanks(1)
                                 + fieldLeft(dayAndMonth(fieldText(rows.value(3))), 5) + blanks(1)
                                 + numberRight(money(debit), 12) + blanks(1) + numberRight(money(credit), 12)
                                 + blanks(1) + numberRight(money(net), 12) + blanks(1)
                                 + numberRight(money(net * cashRate / 100), 12) + blanks(1)
                                 + numberRight(money(net * shareRate / 100), 12));
                        summary.debit += debit;
                        summary.credit += credit;
                        summary.net += net;
                        more = rows.next();
                    }
                    summary.keepThree();
                    summary.totals();
                }
            },
            [&] { summary.footer(); });
        outputReport(run, QStringLiteral("Clientwise Margin Summary"), Announce::None);
    });
}

} // namespace quillon::reports::registers
