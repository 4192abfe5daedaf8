/*
 * Lists the rows of CmsnReg account by account, each account with a heading, its detail lines and
 * a totals block. CmsnReg_Detail makes one pass over a result sorted by party code and closes an
 * account when the code changes, so the sort order and the loop depend on each other. The header
 * and footer routines write either the page part or the account part according to the kind passed
 * in. The account parts move run.LineNo by three themselves, and the page-break checks rely on
 * that count.
 */
#include "registers/CommissionRegister.h"

#include "Database.h"
#include "Seams.h"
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

// An amount of the register as printed: 0 when it is not a number.
double printedAmount(const QVariant& value) {
    // Rounds by way of the printed text, so the totals add up exactly the amounts that the reader
    // sees.
    const std::optional<double> number = vb::numericValue(fieldText(value));
    return number ? vb::Val(money(*number)) : 0.0;
}

} // namespace

void CmsnReg_Header(ReportRun& run, const QString& kind, const QString& code, const QString& name) {
    if (kind == QLatin1String("Page")) {
        HeaderOptions options;
        options.subtitle = registerCaption(run.request());
        // The captions follow the widths of the detail line, 6, 8, 10, 6, 12 and 12 with two
        // blanks between, so the brokerage column starts at offset 38. The account totals use the
        // same offset; change all three together.
        const QString first = QStringLiteral("EX.   ") + blanks(2) + QStringLiteral("SETTL.  ") + blanks(2)
                              + QStringLiteral("DATE      ") + blanks(2) + QStringLiteral("REF.  ") + blanks(2)
                              + QStringLiteral("       BRKG.") + blanks(2) + QStringLiteral("       CMSN.");
        const QString second = QStringLiteral("CODE  ") + blanks(2) + QStringLiteral("CODE    ") + blanks(2)
                               + blanks(10) + blanks(2) + QStringLiteral("CODE  ") + blanks(2)
                               + QStringLiteral("      AMOUNT") + blanks(2) + QStringLiteral("      AMOUNT");
        run.pageHeader(QStringLiteral("CLIENTWISE COMMISION REGISTER"), {first, second}, options);
    } else if (kind == QLatin1String("Client")) {
        ReportWriter& out = run.out();
        out.line();
        out.code(PrinterCode::BoldOn).print(code + QStringLiteral(" - ") + name).code(PrinterCode::BoldOff).endLine();
        out.line();
        run.LineNo += 3;
    }
}

void CmsnReg_Footer(ReportRun& run, const QString& kind, const QString& value) {
    if (kind == QLatin1String("Page")) {
        run.pageFooter();
    } else if (kind == QLatin1String("Client")) {
        // The value carries both totals in one text, already formatted: "1250.00|300.50" prints
        // 1250.00 under brokerage and 300.50 under commission. A missing piece comes out as an
        // empty field.
        const QStringList totals = value.split(u'|');
        ReportWriter& out = run.out();
        out.spc(38).print(QString(12, u'-')).spc(2).print(QString(12, u'-')).endLine();
        out.print(QStringLiteral("TOTAL")).spc(33).code(PrinterCode::BoldOn).right(totals.value(0), 12).spc(2)
            .right(totals.value(1), 12).code(PrinterCode::BoldOff).endLine();
        out.line();
        run.LineNo += 3;
    }
}

void CmsnReg_Detail(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        const ReportRequest& rq = engine.request();
        // Criteria and values grow in step, since the question marks are filled by position. With
        // no criteria the WHERE is left out and the whole table is listed.
        QStringList criteria;
        QVariantList values;
        if (!rq.RptExCode.trimmed().isEmpty()) {
            criteria << QStringLiteral("ExCode = ?");
            values << rq.RptExCode;
        }
        if (!rq.RptSettCode.trimmed().isEmpty()) {
            criteria << QStringLiteral("SettCode = ?");
            values << rq.RptSettCode;
        }
        if (vb::IsDate(rq.RptFromDate) && vb::IsDate(rq.RptToDate)) {
            criteria << QStringLiteral("CDate(Dt) BETWEEN ? AND ?");
            values << vb::toIsoDate(rq.RptFromDate) << vb::toIsoDate(rq.RptToDate);
        }
        const SqlCondition party = registerPartyCondition(QStringLiteral("PtyCode"), rq.RptPtyFilt);
        if (!party.isEmpty()) {
            criteria << party.sql;
            values += party.values;
        }
        QString sql = QStringLiteral("SELECT PtyCode, PtyName, ExCode, SettCode, Dt, RefCode, BrkgAmt, Amount "
                                     "FROM CmsnReg");
        if (!criteria.isEmpty()) sql += QStringLiteral(" WHERE ") + criteria.join(QStringLiteral(" AND "));
        // The party code has to come first, because the loop closes an account as soon as the code
        // changes; scattered rows would give one account several headings and partial totals.
        sql += QStringLiteral(" ORDER BY PtyCode, PtyName, ExCode, SettCode, CDate(Dt), RefCode");
        QSqlQuery rows = engine.database().prepare(sql);
        rows.setForwardOnly(true);
        Database::execPrepared(rows, values);
        // This next() both tests for an empty result and steps onto the first row, which is why
        // the loop below is a do-while. Returning here comes before run.start, so an empty
        // selection shows the message and goes no further.
        if (!rows.next()) {
            if (Prompter* prompter = engine.host().prompter) prompter->message(kNoRecords, Icon::Critical);
            return;
        }
        run.start(run.userFileName(QStringLiteral("CmsnReg")));
        const QString page = QStringLiteral("Page");
        const QString client = QStringLiteral("Client");
        // The body consumes a forward-only result and cannot read it a second time, so it must run
        // once only, unlike the brokerage register, which rewinds for each copy.
        run.writeCopies(
            CopyRule::Once,
            [&](qint64) {
                QString code = fieldText(rows.value(0));
                QString name = fieldText(rows.value(1));
                double brokerage = 0;
                double commission = 0;
                // Captures the sums by reference, so each call gives their value at that moment;
                // it has to be called before they are reset.
                auto totals = [&] { return money(brokerage) + u'|' + money(commission); };
                CmsnReg_Header(run, page);
                CmsnReg_Header(run, client, code, name);
                do {
                    const QString rowCode = fieldText(rows.value(0));
                    // Tested before the change of account, while code and name still belong to the
                    // previous row. If A's last row fills the page and B comes next, the new page
                    // opens with A's heading and totals, and B's heading follows.
                    if (run.LineNo >= run.PageLines) {
                        // The account whose rows or totals follow is named
                        // again at the top of the new page.
                        CmsnReg_Footer(run, page);
                        CmsnReg_Header(run, page);
                        CmsnReg_Header(run, client, code, name);
                    }
                    // Codes that differ only in case count as one account, so neighbouring rows
                    // "ab1" and "AB1" share the heading in the first spelling.
                    if (rowCode.toUpper() != code.toUpper()) {
                        // The totals block is three lines long and is kept whole: with two lines
                        // left it goes to the next page.
                        if (run.PageLines - run.LineNo < 3) {
                            run.Page_Spool();
                            CmsnReg_Footer(run, page);
                            CmsnReg_Header(run, page);
                        }
                        // Must come before code, name and the sums change, as it closes the
                        // account just finished.
                        CmsnReg_Footer(run, client, totals());
                        code = rowCode;
                        name = fieldText(rows.value(1));
                        // Here the limit is <= 3, not < 3, because the heading takes three lines
                        // and needs a detail line below it. With three left a new page begins;
                        // with four, the heading and one row still fit.
                        if (run.PageLines - run.LineNo <= 3) {
                            run.Page_Spool();
                            CmsnReg_Footer(run, page);
                            CmsnReg_Header(run, page);
                        }
                        CmsnReg_Header(run, client, code, name);
                        brokerage = 0;
                        commission = 0;
                    }
                    const QString dt = fieldText(rows.value(4));
                    const double brkg = printedAmount(rows.value(6));
                    const double amount = printedAmount(rows.value(7));
                    // A stored date that is not valid prints as an empty date field, and the row
                    // and its amounts still count.
                    run.line(fieldLeft(fieldText(rows.value(2)).toUpper(), 6) + blanks(2)
                             + fieldLeft(fieldText(rows.value(3)).toUpper(), 8) + blanks(2)
                             + fieldRight(vb::IsDate(dt) ? dt : QString(), 10) + blanks(2)
                             + fieldLeft(fieldText(rows.value(5)).toUpper(), 6) + blanks(2)
                             + numberRight(money(brkg), 12) + blanks(2) + numberRight(money(amount), 12));
                    brokerage += brkg;
                    commission += amount;
                } while (rows.next());
                // No further row triggers the change of account for the last one, so its totals
                // are written here, after the loop, with the same three-line check.
                if (run.PageLines - run.LineNo < 3) {
                    run.Page_Spool();
                    CmsnReg_Footer(run, page);
                    CmsnReg_Header(run, page);
                }
                CmsnReg_Footer(run, client, totals());
            },
            [&] { CmsnReg_Footer(run, page); });
        outputReport(run, QStringLiteral("Commission Register"), Announce::None);
    });
}

} // namespace quillon::reports::registers
