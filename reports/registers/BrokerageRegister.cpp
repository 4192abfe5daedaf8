/*
 * Prints one line per account with the brokerage contained in its client prices, followed by
 * totals and the net. The SQL does the summing and gives brokers a negative sign; the printing
 * loop only rounds each sum and places it under receivable or payable by that sign. Caption and
 * WHERE clause are built separately from the same request, so a change to how a filter is read
 * must be made in both. The result is read again from the top for each copy, and run.LineNo drives
 * the page breaks, so lines written directly through run.out() have to be added to it by hand.
 */
#include "registers/BrokerageRegister.h"

#include "Database.h"
#include "ReportWriter.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"

#include <QSqlQuery>

namespace quillon::reports::registers {

namespace {

QString money(double value) {
    return vb::Format(value, QStringLiteral("0.00"));
}

HeaderOptions captionOnly(const ReportRun& run) {
    HeaderOptions options;
    options.subtitle = registerCaption(run.request());
    return options;
}

} // namespace

// The period appears only when both dates are valid, the same test that Brokreg_Register uses
// before it filters by date, so the caption does not name a period that was not applied.
QString registerCaption(const ReportRequest& request) {
    auto orAll = [](const QString& text) { return text.isEmpty() ? QStringLiteral("ALL") : text; };
    QString caption = QStringLiteral("EX. : ") + orAll(request.RptExCode) + QStringLiteral(", SETTL : ")
                      + orAll(request.RptSettCode);
    if (vb::IsDate(request.RptFromDate) && vb::IsDate(request.RptToDate))
        caption += QStringLiteral(", PERIOD : ") + request.RptFromDate.trimmed() + QStringLiteral(" - ")
                   + request.RptToDate.trimmed();
    const QString filter = request.RptPtyFilt;
    if (filter.trimmed().isEmpty()) return caption;
    caption += QStringLiteral(", A/C : ");
    // The "-" is tested before the ",", as in registerPartyCondition, so a filter holding both is
    // shown as a range: "A1-B2,C3" gives "A1 - B2,C3". A text that contains "-" splits into at
    // least two pieces, so at(1) exists even for "A1-", where it is empty.
    if (filter.contains(u'-')) {
        const QStringList pieces = filter.split(u'-');
        return caption + pieces.at(0) + QStringLiteral(" - ") + pieces.at(1);
    }
    if (filter.contains(u',')) {
        QStringList codes = filter.split(u',');
        for (QString& code : codes) code = code.trimmed();
        return caption + codes.join(QStringLiteral(", "));
    }
    return caption + filter;
}

SqlCondition registerPartyCondition(const QString& column, const QString& filter) {
    if (filter.trimmed().isEmpty()) return {};
    // Pieces after the second are dropped before the filter is handed on, so the rows selected
    // match the range that the caption prints.
    if (filter.contains(u'-')) {
        const QStringList pieces = filter.split(u'-');
        return partyFilterCondition(column, pieces.at(0) + u'-' + pieces.at(1));
    }
    return partyFilterCondition(column, filter);
}

QString netBrokerageText(double net) {
    return QStringLiteral("NET BROKERAGE ") + (net > 0 ? QStringLiteral("Receivable : ") : QStringLiteral("Payable : "))
           + money(net);
}

void BrokReg_Header(ReportRun& run, const QString& kind) {
    if (kind != QLatin1String("Page")) return;
    const QString captions = QStringLiteral("CODE  ") + blanks(2) + fieldLeft(QStringLiteral("NAME"), 36) + blanks(10)
                             + blanks(2) + QStringLiteral(" RECEIVABLE") + blanks(2) + QStringLiteral("   PAYABLE");
    run.pageHeader(QStringLiteral("CLIENTWISE BROKERAGE REGISTER"), {captions}, captionOnly(run));
}

void BrokReg_Footer(ReportRun& run, const QString& kind) {
    if (kind == QLatin1String("Page")) run.pageFooter();
}

void Brokreg_Register(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        const ReportRequest& rq = engine.request();
        // Each condition is added together with its value, because the question marks are matched
        // by position; a new condition must keep both in the same order.
        QString where = QStringLiteral(" WHERE t.TrdFlag IN ('T', 'E')");
        QVariantList values;
        if (!rq.RptExCode.trimmed().isEmpty()) {
            where += QStringLiteral(" AND t.ExCode = ?");
            values << rq.RptExCode;
        }
        if (!rq.RptSettCode.trimmed().isEmpty()) {
            where += QStringLiteral(" AND t.SettCode = ?");
            values << rq.RptSettCode;
        }
        if (vb::IsDate(rq.RptFromDate) && vb::IsDate(rq.RptToDate)) {
            where += QStringLiteral(" AND CDate(t.TrdDate) BETWEEN ? AND ?");
            values << vb::toIsoDate(rq.RptFromDate) << vb::toIsoDate(rq.RptToDate);
        }
        const SqlCondition party = registerPartyCondition(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);
        where += party.andClause();
        values += party.values;
        // The client price of the account's side; a broker's brokerage is paid.
        const QString brokerage = QStringLiteral(
            "ABS(CASE WHEN t.Seller = p.PtyCode THEN t.SellerPrice ELSE t.BuyerPrice END - t.Price) "
            "* t.Multiplier * t.Qty");
        // The join yields a row for the buyer and one for the seller, so a trade counts for both
        // accounts. Selling 50 at 100.00 with a SellerPrice of 99.50 and multiplier 1 gives 25.00,
        // or -25.00 when the account's group is BROKER. HAVING tests the sum without that sign and
        // leaves out accounts whose brokerage is zero.
        const QString sql =
            QStringLiteral("SELECT p.PtyCode, p.PtyName, SUM(CASE WHEN p.\"Group\" = 'BROKER' THEN -1 ELSE 1 END * ")
            + brokerage + QStringLiteral(") AS GrossBrkg FROM Trade t JOIN Party p ON (t.Buyer = p.PtyCode OR "
                                         "t.Seller = p.PtyCode)")
            + where
            + QStringLiteral(" GROUP BY p.\"Group\", p.PtyCode, p.PtyName HAVING SUM(") + brokerage
            + QStringLiteral(") <> 0 ORDER BY p.\"Group\", p.PtyName, p.PtyCode");
        QSqlQuery rows = engine.database().prepare(sql);
        // The rows are walked once per copy, and going back to the start needs a result that is
        // not forward-only.
        rows.setForwardOnly(false);
        Database::execPrepared(rows, values);

        run.start(run.userFileName(QStringLiteral("BrokReg")));
        run.writeCopies(
            CopyRule::Repeat,
            [&](qint64) {
                // Both sums are local to the copy, so every copy starts its totals from zero.
                double receivable = 0;
                double payable = 0;
                BrokReg_Header(run, QStringLiteral("Page"));
                // Position -1 is before the first row, so the following next() lands on row 0.
                // Without it a second copy would find the result already used up.
                rows.seek(-1);
                while (rows.next()) {
                    if (run.LineNo >= run.PageLines) {
                        BrokReg_Footer(run, QStringLiteral("Page"));
                        BrokReg_Header(run, QStringLiteral("Page"));
                    }
                    // The account's brokerage as the register prints it.
                    const double gross = vb::Val(money(rows.value(2).toDouble()));
                    QString receivableText = blanks(10);
                    QString payableText = blanks(10);
                    // A sum such as 0.004 passes the HAVING test but rounds to 0.00 here; the
                    // account is still listed, with both columns blank.
                    if (gross > 0) {
                        receivableText = numberRight(money(gross), 10);
                        // The rounded amount is added, so the total agrees with the printed
                        // column: two lines of 10.004 print as 10.00 each and total 20.00, not
                        // 20.01.
                        receivable += gross;
                    } else if (gross < 0) {
                        payableText = numberRight(money(-gross), 10);
                        payable += -gross;
                    }
                    run.line(fieldLeft(rows.value(0).toString(), 6) + blanks(2)
                             + fieldLeft(rows.value(1).toString(), 36) + blanks(2) + blanks(10) + blanks(2)
                             + receivableText + blanks(2) + payableText);
                }
                // The totals block takes five lines: blank, rule, totals, blank, net. With
                // PageLines 60 and LineNo 56 only four remain and the block moves to a new page;
                // at 55 it just fits.
                if (run.PageLines - run.LineNo < 5) {
                    run.Page_Spool();
                    BrokReg_Footer(run, QStringLiteral("Page"));
                    BrokReg_Header(run, QStringLiteral("Page"));
                }
                const double receivableShown = vb::Val(money(receivable));
                const double payableShown = vb::Val(money(payable));
                ReportWriter& out = run.out();
                out.line();
                out.spc(58).print(QString(10, u'-')).spc(2).print(QString(10, u'-')).endLine();
                // 8 + 5 + 33 + 10 + 2 puts the first total at column offset 58, under the rule
                // above and the receivable amounts of the rows.
                out.spc(8).print(QStringLiteral("TOTAL")).spc(33).code(PrinterCode::BoldOn).print(blanks(10)).spc(2)
                    .number(money(receivableShown), 10).spc(2).number(money(payableShown), 10)
                    .code(PrinterCode::BoldOff).endLine();
                out.line();
                const QString net = netBrokerageText(receivableShown - payableShown);
                // Sets the net flush with the 80-column right edge: "NET BROKERAGE Receivable :
                // 1250.00" is 34 wide, which leaves 46 spaces before it.
                out.spc(blankCount(80.0 - double(byteWidth(net)))).code(PrinterCode::BoldOn).print(net)
                    .code(PrinterCode::BoldOff).endLine();
                run.LineNo += 5;
            },
            [&] { BrokReg_Footer(run, QStringLiteral("Page")); });
        outputReport(run, QStringLiteral("Clientwise Brokerage Summary (Cumulative)"), Announce::BeforeOutput);
    });
}

} // namespace quillon::reports::registers
