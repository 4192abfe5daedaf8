/*
 * Both registers work in the same order: they turn the request into a bound condition, read the
 * whole result into memory and then lay the rows out on pages. BrokReg_Detail sums the sides of
 * the trades by day and writes its body through writeCopies. Charges_Register writes its body once
 * and starts a new account when a row's account code differs from the current one. Both compare
 * LineNo with PageLines and turn the page themselves, so a block that gains or loses a line needs
 * its room test changed too.
 */
#include "engine/TradeRegisters.h"

#include "Database.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "engine/SaudaReports.h"

#include <QSqlQuery>
#include <cmath>
#include <vector>

namespace quillon::reports::trades {

namespace {

// With no prompter on the host the message is dropped, and the caller still ends normally.
void noRecords(Print& engine) {
    if (Prompter* prompter = engine.host().prompter) prompter->message(kNoRecordsFound, Icon::Critical);
}

} // namespace

// --- brokerage register ------------------------------------------------------------

void BrokReg_Detail(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowPlain, [&] {
        const ReportRequest& rq = engine.request();
        Database& db = engine.database();
        SqlCondition cond;
        // The table must be called t here, because sideCte puts this condition into both halves of
        // its union. A trade whose BillFlag is null counts as unbilled. The values below follow
        // the order of the question marks.
        cond.sql = QStringLiteral("t.ExCode = ? AND t.SettCode = ? AND COALESCE(t.BillFlag, 0) = 0 "
                                  "AND CDate(t.TrdDate) BETWEEN ? AND ?");
        cond.values = {rq.RptExCode, rq.RptSettCode.trimmed(), vb::toIsoDate(rq.RptFromDate),
                       vb::toIsoDate(rq.RptToDate)};
        // Each side's brokerage is the distance of its client price from the
        // market price; the broker's side counts against the clients'.
        QSqlQuery q = db.exec(
            sideCte(cond)
                + QStringLiteral("SELECT CDate(s.TrdDate) AS Dt, VBRound(SUM(ABS(VBRound(s.CP, 4) - VBRound(s.Price, 4)) "
                                 "* s.Multiplier * s.Qty * CASE WHEN upper(COALESCE(p.\"Group\", '')) = 'BROKER' "
                                 "THEN -1 ELSE 1 END), 2) FROM side s JOIN Party p ON p.PtyCode = s.Pty "
                                 "GROUP BY CDate(s.TrdDate) ORDER BY Dt"),
            sideValues(cond));
        // One printed line. With multiplier 1 and quantity 100, a client side at 100.50 against a
        // market price of 100.25 gives 25.00 and a broker side at 100.35 takes off 10.00, so brok
        // is 15.00.
        struct Day {
            QString date;
            double brok;
        };
        // Held in memory so that each run of the body below can walk the same days again.
        std::vector<Day> days;
        while (q.next()) {
            const QDate date = QDate::fromString(text(q.value(0)), Qt::ISODate);
            days.push_back({date.toString(QStringLiteral("dd/MM/yyyy")), number(q.value(1))});
        }
        // No day in the range still gives the page header and a 0.00 total.
        run.start(QStringLiteral("BrokReg.txt"));
        const QString title = QStringLiteral("BROKERAGE REGISTER");
        const QStringList headings = {
            QStringLiteral("     TRADE") + blanks(2) + QStringLiteral("       BROK."),
            QStringLiteral("      DATE") + blanks(2) + QStringLiteral("      AMOUNT")};
        auto header = [&] { skipFailure([&] { run.pageHeader(title, headings); }); };
        auto footer = [&] { skipFailure([&] { run.pageFooter(); }); };
        run.writeCopies(
            CopyRule::Repeat,
            [&](qint64) {
                // Set inside the body, so a further copy starts its sum from zero.
                double total = 0;
                header();
                for (const Day& day : days) {
                    // Tested before a row is written, not after, so a page that fills exactly with
                    // the last day is not turned by this loop.
                    if (run.LineNo >= run.PageLines) {
                        pad(run);
                        footer();
                        header();
                    }
                    // The sign is dropped here and the total adds the printed figure, so it agrees
                    // with the column above it. A day of exactly 0 prints as "0", not "0.00".
                    const QString amount = day.brok == 0 ? QStringLiteral("0") : fixed2(std::fabs(day.brok));
                    run.line(fieldRight(day.date, 10) + blanks(2) + fieldRight(amount, 12));
                    total += amount.toDouble();
                }
                // The closing block takes three lines: a blank, the rule and the total. With
                // PageLines 60 and LineNo 58 only two are left, so the block moves to a new page
                // whole.
                if (run.PageLines - run.LineNo < 3) {
                    pad(run);
                    footer();
                    header();
                }
                run.line();
                run.line(blanks(12) + QString(12, u'-'));
                put(run, Pieces{QStringLiteral("TOTAL     ") + blanks(2)}
                             + bold(numberRight(fixed2(std::fabs(total)), 12)));
            },
            footer);
        outputReport(run, QStringLiteral("Brokerage Register"), Announce::BeforeOutput);
    });
}

// --- charges register ----------------------------------------------------------------

QString chargesSubtitle(const QString& exchange, const QString& settlement, const QString& from, const QString& to,
                        const QString& partyFilter) {
    // The period appears only when dateRange accepts both dates, the same test that decides
    // whether Charges_Register filters by date, so the subtitle names no period that was not
    // applied. The dates are shown as passed in, not in ISO form.
    QString subtitle = QStringLiteral("EX. : ") + (exchange.isEmpty() ? QStringLiteral("ALL") : exchange)
                       + QStringLiteral(", SETTL : ") + (settlement.isEmpty() ? QStringLiteral("ALL") : settlement);
    if (dateRange(from, to).ok) subtitle += QStringLiteral(", PERIOD : ") + from + QStringLiteral(" - ") + to;
    return subtitle + partyFilterTitle(partyFilter);
}

// Rounding comes before the sign test, so a tiny floating point remainder between equal sums
// becomes 0 and does not pick the receivable column. For 100.25 receivable and 150.50 payable the
// net is -50.25, returned as 50.25 with underReceivable true.
NetAmount netAmount(double receivable, double payable) {
    const double net = vb::Round(receivable - payable, 2);
    return {std::fabs(net), net < 0};
}

// With 150.50 receivable and 100.25 payable, the first field is 12 blanks and the second holds
// 50.25. Both keep their width, so the footer line stays aligned.
NetFields netAmountFields(double receivable, double payable) {
    const NetAmount net = netAmount(receivable, payable);
    const QString amount = numberRight(fixed2(net.amount), 12);
    if (net.underReceivable) return {amount, blanks(12)};
    return {blanks(12), amount};
}

void Charges_Register(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        const ReportRequest& rq = engine.request();
        Database& db = engine.database();
        SqlCondition cond;
        // Each filter adds its text to parts and its values to cond at the same step; the two must
        // stay in step because the values are bound by position.
        QStringList parts;
        if (!rq.RptExCode.trimmed().isEmpty()) {
            parts << QStringLiteral("c.ExCode = ?");
            cond.values << rq.RptExCode;
        }
        if (!rq.RptSettCode.trimmed().isEmpty()) {
            parts << QStringLiteral("c.SettCode = ?");
            cond.values << rq.RptSettCode;
        }
        const DateRange dates = dateRange(rq.RptFromDate, rq.RptToDate);
        if (dates.ok) {
            parts << QStringLiteral("CDate(c.ChrgDate) BETWEEN ? AND ?");
            cond.values << dates.from << dates.to;
        }
        const SqlCondition party = partyFilter(QStringLiteral("c.PtyCode"), rq.RptPtyFilt);
        if (!party.isEmpty()) {
            parts << party.sql;
            cond.values += party.values;
        }
        cond.sql = parts.join(QStringLiteral(" AND "));

        struct Charge {
            QString code, name, glCode, glName;
            QVariant amount;
        };
        // The left join keeps charges whose party has no Party row, and these take the sign +1.
        // The control break below relies on the rows being ordered by GlCode first.
        std::vector<Charge> rows;
        {
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT c.PtyCode, c.PtyName, c.GlCode, c.GlName, SUM(c.ChrgAmt) * CASE WHEN "
                               "upper(p.\"Group\") = 'BROKER' THEN -1 ELSE 1 END FROM ChrgReg c LEFT JOIN Party p "
                               "ON p.PtyCode = c.PtyCode")
                    + cond.where()
                    + QStringLiteral(" GROUP BY c.GlCode, p.\"Group\", c.PtyCode, c.PtyName, c.GlName "
                                     "ORDER BY c.GlCode, p.\"Group\", c.PtyCode, c.PtyName, c.GlName"),
                cond.values);
            while (q.next())
                rows.push_back({text(q.value(0)), text(q.value(1)), text(q.value(2)), text(q.value(3)), q.value(4)});
        }
        // Leaving before run.start means no report is begun, and rows.front() below can count on a
        // first row.
        if (rows.empty()) {
            noRecords(engine);
            return;
        }

        run.start(run.userFileName(QStringLiteral("ChrgReg")));
        const QString subtitle =
            chargesSubtitle(rq.RptExCode, rq.RptSettCode, rq.RptFromDate, rq.RptToDate, rq.RptPtyFilt);
        const QString heading = QStringLiteral("CODE  ") + blanks(2) + QStringLiteral("NAME") + blanks(31)
                                + blanks(12) + QStringLiteral(" RECEIVABLE") + blanks(2) + QStringLiteral("   PAYABLE");
        QString glCode = rows.front().glCode;
        QString glName = rows.front().glName;
        double receivable = 0, payable = 0;

        auto pageHeader = [&] {
            skipFailure([&] {
                HeaderOptions options;
                options.subtitle = subtitle;
                run.pageHeader(QStringLiteral("CLIENTWISE CHARGES REGISTER"), {heading}, options);
            });
        };
        auto accountHeading = [&] {
            run.line();
            put(run, bold(fieldLeft(glName, 50)));
            run.line();
        };
        // Repeats the heading of whichever account glName holds at the moment, so callers must set
        // glName before the call if the new page belongs to the next account.
        auto newPage = [&] {
            pad(run);
            skipFailure([&] { run.pageFooter(); });
            pageHeader();
            accountHeading();
        };
        // Writes four lines, the number the roomLeft tests before it reserve. The text before the
        // amounts is 53 wide on each line (39 + 7 + 7 and 26 + 20 + 7), which matches 6 + 2 + 43 +
        // 2 in the rows.
        auto accountFooter = [&] {
            const QString rec = numberRight(fixed2(receivable), 12);
            const QString pay = numberRight(fixed2(payable), 12);
            const NetFields net = netAmountFields(receivable, payable);
            run.line(blanks(53) + QString(12, u'-') + blanks(2) + QString(12, u'-'));
            put(run, Pieces{blanks(39) + QStringLiteral("TOTAL :") + blanks(7)} + bold(rec) + Pieces{blanks(2)}
                         + bold(pay));
            run.line();
            put(run, Pieces{blanks(26) + fieldRight(QStringLiteral("NET AMOUNT :"), 20) + blanks(7)}
                         + bold(net.receivable) + Pieces{blanks(2)} + bold(net.payable));
        };
        auto roomLeft = [&] { return run.PageLines - run.LineNo; };

        pageHeader();
        accountHeading();
        for (const Charge& row : rows) {
            if (run.LineNo >= run.PageLines) newPage();
            // The order matters: the old account's footer is written while glName and the sums are
            // still its own, and only then are they replaced. If the footer needs a new page, that
            // page therefore carries the old account's heading.
            if (row.glCode != glCode) {
                if (roomLeft() < 4) newPage();
                accountFooter();
                glCode = row.glCode;
                glName = row.glName;
                receivable = 0;
                payable = 0;
                // The heading takes three lines, so at least five free lines leave room for two
                // rows under it. Otherwise newPage writes the heading itself, and a second call
                // would print it twice.
                if (roomLeft() > 4) accountHeading();
                else newPage();
            }
            QString rec, pay;
            // A null sum leaves both columns blank and adds nothing. Zero goes to the payable side
            // as 0.00, and -12.50 is printed and added there as 12.50. Rounding after each
            // addition keeps binary fractions from building up in the sums.
            if (!row.amount.isNull()) {
                const double amount = row.amount.toDouble();
                if (amount > 0) {
                    rec = fixed2(amount);
                    receivable = vb::Round(receivable + amount, 2);
                } else {
                    pay = fixed2(std::fabs(amount));
                    payable = vb::Round(payable + std::fabs(amount), 2);
                }
            }
            run.line(fieldLeft(row.code.toUpper(), 6) + blanks(2) + fieldLeft(row.name.toUpper(), 43) + blanks(2)
                     + fieldRight(rec, 12) + blanks(2) + fieldRight(pay, 12));
        }
        // No later row triggers the break for the last account, so its footer is written here.
        if (roomLeft() < 4) newPage();
        accountFooter();
        pad(run);
        skipFailure([&] { run.pageFooter(); });
        outputReport(run, QStringLiteral("Charges Register"), Announce::None);
    });
}

} // namespace quillon::reports::trades
