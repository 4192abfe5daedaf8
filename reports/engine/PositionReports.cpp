/*
 * Prints the net open positions of one settlement, once grouped by party and once by series,
 * optionally valued at closing prices. Both reports load rows and rates through one shared query
 * step and stop before a report file is started if that step finds nothing to print. They then
 * hand a set of callbacks to a common walker, which decides on sections, page breaks and copies
 * while the callbacks write the lines and keep running totals in the report's local variables.
 * Position quantities are sales minus purchases, so a negative one is a net purchase.
 */
#include "engine/PositionReports.h"

#include "Database.h"
#include "Seams.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "engine/SaudaReports.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace quillon::reports::trades {

// The date is inserted as given. A lone carriage return (character 13) parts the two sentences,
// not a line feed.
QString missingRateMessage(const QString& toDate) {
    return QStringLiteral("Market Rate For Date '") + toDate + QStringLiteral("' Not Found.") + QChar(13)
           + QStringLiteral("Pl. Add Rate To Closing Price Editor First And Then Try This Report.");
}

namespace {

// One row of the position query. For a cash segment two fields carry other things: expiry holds
// the NseShort column and lot is 0. type has only the first three characters of TrdType, which the
// later test for "OPT" relies on.
struct Position {
    QString group, code, name, type, series, seriesName, expiry;
    // netQty and netAmt carry the same sign, which cancels in the average price: 100 bought at 250
    // with multiplier 1 give -100 and -25000, hence 250.
    double multiplier = 0, lot = 0, netQty = 0, netAmt = 0;
};

// Letter case does not matter, but blanks around the group would, as nothing is trimmed here.
bool isGroup(const QString& group, const char* name) {
    return group.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// What both reports share: the trade criteria, the positions and the
// closing prices.
struct Positions {
    bool cash = false;
    bool withPnl = false;  // RptMode "WPL"
    SqlCondition trades;   // on the alias "t"
    std::vector<Position> rows;
    QHash<QString, double> rates;  // series code (upper case) -> closing price
    QString asOn;                  // the latest trade date of the settlement

    // found must point to a bool, as it is written without a check. It tells a missing rate from a
    // stored rate of 0, which the returned 0 alone cannot. The upper-case lookup matches the keys
    // as readPositions stores them.
    double rateOf(const QString& series, bool* found) const {
        const auto it = rates.constFind(series.toUpper());
        *found = it != rates.constEnd();
        return *found ? it.value() : 0;
    }
};

// Reads the positions; false when the report is to end (nothing selected,
// no closing prices), after its message.
bool readPositions(Print& engine, Positions& p, bool serieswise) {
    const ReportRequest& rq = engine.request();
    Database& db = engine.database();
    Prompter* prompter = engine.host().prompter;
    p.cash = isCashSegment(rq.RptExCode);
    p.withPnl = rq.RptMode == QLatin1String("WPL");

    bool fullSettlement = false;
    {
        QSqlQuery st = db.exec(
            QStringLiteral("SELECT SettDtFrom, SettDtTo FROM Settlement WHERE ExCode = ? AND SettCode = ?"),
            {rq.RptExCode, rq.RptSettCode.trimmed()});
        // The dates are compared as texts, so a range written differently from the settlement's
        // own counts as partial and adds the date condition below. A settlement that is not found
        // does the same.
        fullSettlement = st.next() && text(st.value(0)) == rq.RptFromDate && text(st.value(1)) == rq.RptToDate;
    }
    p.trades.sql = QStringLiteral("t.ExCode = ? AND t.SettCode = ?");
    p.trades.values = {rq.RptExCode, rq.RptSettCode.trimmed()};
    // A range that covers the whole settlement sets no date condition, so a trade booked under
    // this settlement code counts whatever its date. Otherwise both end dates are included.
    if (!fullSettlement) {
        p.trades.sql += QStringLiteral(" AND CDate(t.TrdDate) BETWEEN ? AND ?");
        p.trades.values << vb::toIsoDate(rq.RptFromDate) << vb::toIsoDate(rq.RptToDate);
    }
    // Asked for derivatives only. No drops the rows flagged 'C'; another answer, or no prompter,
    // keeps them. COALESCE is needed because a null flag compared with <> gives null and would
    // lose the row.
    if (!p.cash && prompter && prompter->yesNo(kCarryForwardQuestion, Icon::Question) == Answer::No)
        p.trades.sql += QStringLiteral(" AND COALESCE(t.TrdFlag, '') <> 'C'");

    const SqlCondition party = partyFilter(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);
    // Cash series come from ScriptEquity, with NseShort where Script supplies an expiry date. The
    // constant 0 for the lot keeps the column positions alike for the reading loop.
    const QString master = p.cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script");
    const QString second = p.cash ? QStringLiteral("m.NseShort") : QStringLiteral("m.ExpiryDate");
    const QString lot = p.cash ? QStringLiteral("0") : QStringLiteral("m.MktLot");
    // Serieswise rows sort by trade type and series before the party, clientwise rows by group and
    // party name before the series. walkSections takes them in this order and opens a section at
    // each change of key, so the sort decides how the report is cut up.
    const QString order = serieswise
                              ? QStringLiteral("s.SettCode, s.TrdType, s.ScpName, ") + second
                                    + QStringLiteral(", p.\"Group\", p.PtyCode")
                              : QStringLiteral("s.SettCode, p.\"Group\", p.PtyName, s.TrdType, s.ScpName, ") + second
                                    + QStringLiteral(", p.PtyCode");
    // The expression is used again in HAVING, which drops positions that net to 0 and so keeps the
    // division by netQty in lineValues from meeting a zero.
    const QString netQty = QStringLiteral("SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty ELSE -s.Qty END)");
    // Parameters are bound by position: the text from sideCte stands first in the statement, so
    // its values precede those of the party filter. CP is rounded to 4 decimals before it is
    // multiplied and summed, so moving the rounding would change the amounts. MktLot joins the
    // grouping only for derivatives, as cash selects a constant there.
    QSqlQuery q = db.exec(
        sideCte(p.trades) + QStringLiteral("SELECT p.\"Group\", p.PtyCode, p.PtyName, substr(s.TrdType, 1, 3), "
                                           "s.ScpCode, s.ScpName, ")
            + second + QStringLiteral(", s.Multiplier, ") + lot + QStringLiteral(", ") + netQty
            + QStringLiteral(", SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty * VBRound(s.CP, 4) * s.Multiplier "
                             "ELSE -s.Qty * VBRound(s.CP, 4) * s.Multiplier END) FROM side s JOIN ")
            + master
            + QStringLiteral(" m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode JOIN Party p ON p.PtyCode = s.Pty")
            + party.where()
            + QStringLiteral(" GROUP BY s.SettCode, p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, s.ScpCode, "
                             "s.ScpName, ")
            + second + QStringLiteral(", s.Multiplier") + (p.cash ? QString() : QStringLiteral(", m.MktLot"))
            + QStringLiteral(" HAVING ") + netQty
            + QStringLiteral(" <> 0 ORDER BY ") + order,
        sideValues(p.trades) + party.values);
    // The column numbers follow the SELECT list above; a column added in its middle shifts those
    // after it.
    while (q.next()) {
        Position r;
        r.group = text(q.value(0));
        r.code = text(q.value(1));
        r.name = text(q.value(2));
        r.type = text(q.value(3));
        r.series = text(q.value(4));
        r.seriesName = text(q.value(5));
        r.expiry = text(q.value(6));
        r.multiplier = number(q.value(7));
        r.lot = number(q.value(8));
        r.netQty = number(q.value(9));
        r.netAmt = number(q.value(10));
        p.rows.push_back(r);
    }
    // An empty result must end here, because walkSections writes the heading of row 0 without
    // checking that there is one.
    if (p.rows.empty()) {
        if (prompter) prompter->message(kNoRecordsFound, Icon::Critical);
        return false;
    }

    if (p.withPnl) {
        // Rates are read for exactly the request's last date, without falling back on an earlier
        // one.
        QSqlQuery rates = db.exec(
            QStringLiteral("SELECT ScpCode, ScpRate FROM ScriptRate WHERE ExCode = ? AND CDate(ScpDate) = ?"),
            {rq.RptExCode, vb::toIsoDate(rq.RptToDate)});
        bool any = false;
        while (rates.next()) {
            any = true;
            const QString code = text(rates.value(0)).toUpper();
            // The first row read for a code wins. Codes that differ only in case are one series
            // here.
            if (!p.rates.contains(code)) p.rates.insert(code, number(rates.value(1)));
        }
        // Only a date with no rate at all ends the report. A single series without a rate is still
        // printed, but lineValues gives it no result.
        if (!any) {
            if (prompter) prompter->message(missingRateMessage(rq.RptToDate), Icon::Critical);
            return false;
        }
    }

    // The date in the page heading is taken from all trades of the settlement, whatever range,
    // party filter or carry-forward answer was chosen, so it can differ from the request's last
    // date. Without a date asOn stays empty.
    QSqlQuery latest = db.exec(
        QStringLiteral("SELECT MAX(CDate(TrdDate)) FROM Trade WHERE ExCode = ? AND SettCode = ?"),
        {rq.RptExCode, rq.RptSettCode.trimmed()});
    if (latest.next() && !latest.value(0).isNull())
        p.asOn = QDate::fromString(latest.value(0).toString(), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    return true;
}

// Day and month of an expiry date ("dd/mm"); a text that is no date is kept.
QString dayMonth(const QString& expiry) {
    // 25/03/2024 becomes 25/03, which fills the 5 characters of the expiry column.
    const std::optional<QDate> date = vb::parseDate(expiry);
    return date ? date->toString(QStringLiteral("dd/MM")) : expiry;
}

// A quantity of a derivative exchange without valuation: the quantity and
// its lots (" (n)" right-aligned in 6), the whole right-aligned in 12; a
// quantity longer than 6 characters drops its lots unless keepLots.
QString quantityWithLots(double quantity, double lot, bool blank, bool keepLots) {
    // The side that does not apply still takes its 12 blanks, so the columns after it stay in
    // place.
    if (blank) return fieldRight(QString(), 12);
    const QString qty = wholeNumber(quantity);
    QString lots;
    // Six characters of quantity and six of lots fill the field exactly. A quantity of 1500 with a
    // lot of 50 shows (30). A lot of 0 leaves the lots out instead of dividing by it.
    if ((keepLots || qty.size() <= 6) && lot != 0)
        lots = fieldRight(QStringLiteral(" (") + wholeNumber(quantity / lot) + u')', 6);
    return fieldRight(qty + lots, 12);
}

// The values of one position line.
struct LineValues {
    QString buy, sale, average, market, diff, pnl;
    bool valued = false;  // a market price other than zero
    // Read back from the rounded text that is printed, so a section's total agrees with the sum of
    // its lines.
    double pnlValue = 0;
    double marketPrice = 0;
};

// Both reports get their figures here. The texts come back padded to their columns except diff and
// pnl, which each report fits to its own width. netQty must not be 0.
LineValues lineValues(const Positions& p, const Position& r, int diffDecimals, bool keepLots) {
    LineValues v;
    const bool buy = r.netQty < 0;
    const double quantity = std::fabs(r.netQty);
    if (!p.cash && !p.withPnl) {
        v.buy = quantityWithLots(quantity, r.lot, !buy, keepLots);
        v.sale = quantityWithLots(quantity, r.lot, buy, keepLots);
    } else {
        // Six characters instead of twelve, since lots are not shown for cash or with valuation.
        v.buy = fieldRight(buy ? wholeNumber(quantity) : QString(), 6);
        v.sale = fieldRight(buy ? QString() : wholeNumber(quantity), 6);
    }
    // Checked by hand because a floating-point division by 0 raises no C++ exception and would
    // print infinity or NaN. The throw leaves the report's body for runReport.
    if (r.multiplier == 0) throw std::runtime_error("Division by zero");
    // The difference below starts from this average rounded to 4 decimals, not from the exact one.
    const QString average = fixed4(r.netAmt / r.netQty / r.multiplier);
    v.average = fieldRight(average, 9);
    if (!p.withPnl) return v;
    bool found = false;
    const double rate = p.rateOf(r.series, &found);
    const QString market = found ? fixed4(rate) : QStringLiteral("0");
    v.market = fieldRight(market, 9);
    v.marketPrice = market.toDouble();
    // A missing rate, a rate of 0 and one that rounds to 0.0000 are treated alike: difference and
    // result stay empty, and valued stays false so that the totals pass the line over.
    if (v.marketPrice == 0) {
        v.diff = QString();
        v.pnl = QString();
        return v;
    }
    v.valued = true;
    const double raw = average.toDouble() - v.marketPrice;
    // The rounding chosen here reaches the money, because d is multiplied below: a raw difference
    // of 0.126 on 1000 units sold with multiplier 1 gives 126 with 4 decimals and 130 with 2. The
    // clientwise report asks for 4 and the serieswise one for 2, so their results for one position
    // can differ.
    const double d = (diffDecimals == 2 ? fixed2(raw) : fixed4(raw)).toDouble();
    // d is average minus market, a gain for a seller. Turned round for a purchase, the printed
    // difference is positive for a gain on either side.
    const double diff = r.netQty < 0 ? -d : d;
    v.diff = diffDecimals == 2 ? fixed2(diff) : fixed4(diff);
    // This uses d and not diff, because netQty already carries the side: 50 bought at 100 and now
    // at 110 give -50 * -10 = 500 with multiplier 1.
    const QString pnl = fixed0(r.netQty * d * r.multiplier);
    v.pnl = pnl;
    v.pnlValue = pnl.toDouble();
    return v;
}

// A value not below 0 gets a blank where a negative one has its minus sign, so the digits start in
// the same column.
QString signedWhole(double value) {
    const QString digits = wholeNumber(value);
    return value < 0 ? digits : blanks(1) + digits;
}

// The closed result of a set of trades: per party and trade type, the
// groups whose quantity nets to 0; the futures part decides " P" or " L".
struct SquareOff {
    double futures = 0;
    double options = 0;
    // Groups that do not net to 0 are kept apart from the closed result: futures are added as
    // absolute amounts, options with their sign.
    double openFutures = 0;
    double openOptions = 0;
    QString figure() const {
        return fixed2(futures + options) + (futures > 0 ? QStringLiteral(" P") : QStringLiteral(" L"));
    }
};

// The closed result of one party's trades (byParty) or of one series'.
SquareOff squareOff(Database& db, const SqlCondition& footerTrades, bool byParty, const QVariant& key) {
    SquareOff result;
    SqlCondition trades = footerTrades;
    // The series case narrows the trades themselves, besides the condition on the outer query. The
    // party case leaves that to partySideCte, whose values take the key.
    if (!byParty) {
        trades.sql += QStringLiteral(" AND t.ScpCode = ?");
        trades.values << key;
    }
    const QString partyColumnCondition = byParty ? QStringLiteral("p.PtyCode = ?") : QStringLiteral("s.ScpCode = ?");
    skipFailure([&] {
        // key is bound for the CTE and again, last, for the WHERE after the joins. Purchases are
        // positive in this quantity, unlike in readPositions, but it is only compared with 0. The
        // amount keeps sales positive, so it is the profit once the quantity is 0: 50 bought at
        // 100 and sold at 110 give 500 with multiplier 1.
        QSqlQuery q = db.exec(
            (byParty ? partySideCte(trades) : sideCte(trades))
                + QStringLiteral("SELECT substr(s.TrdType, 1, 3), "
                                 "SUM(CASE WHEN s.IsBuy = 1 THEN s.Qty ELSE -s.Qty END), "
                                 "SUM(CASE WHEN s.IsBuy = 0 THEN s.Qty * VBRound(s.CP, 4) * s.Multiplier "
                                 "ELSE -s.Qty * VBRound(s.CP, 4) * s.Multiplier END) FROM side s "
                                 "JOIN Script m ON m.ExCode = s.ExCode AND m.ScpCode = s.ScpCode "
                                 "JOIN Party p ON p.PtyCode = s.Pty WHERE ")
                + partyColumnCondition
                + QStringLiteral(" GROUP BY s.SettCode, p.\"Group\", p.PtyCode, p.PtyName, s.TrdType, s.ScpCode"),
            (byParty ? partySideValues(trades, key) : sideValues(trades)) + QVariantList{key});
        while (q.next()) {
            const QString type = text(q.value(0)).toUpper();
            const double qty = number(q.value(1));
            const double amount = number(q.value(2));
            // Trade types other than FUT and OPT enter none of the sums.
            if (type == QLatin1String("FUT")) {
                if (qty == 0) result.futures += amount;
                else result.openFutures += std::fabs(amount);
            } else if (type == QLatin1String("OPT")) {
                if (qty == 0) result.options += amount;
                else result.openOptions += amount;
            }
        }
    });
    return result;
}

// The trades of a footer: the exchange and settlement in the request's
// range, without the carried-forward rows.
SqlCondition footerTrades(const ReportRequest& rq) {
    // Unlike the position query, this applies the date range even to a full settlement and leaves
    // out flag 'C' however the carry-forward question was answered. A footer can therefore rest on
    // other trades than the lines above it.
    SqlCondition cond;
    cond.sql = QStringLiteral("t.ExCode = ? AND t.SettCode = ? AND COALESCE(t.TrdFlag, '') <> 'C' "
                              "AND CDate(t.TrdDate) BETWEEN ? AND ?");
    cond.values = {rq.RptExCode, rq.RptSettCode.trimmed(), vb::toIsoDate(rq.RptFromDate),
                   vb::toIsoDate(rq.RptToDate)};
    return cond;
}

// lines must hold three texts, as at() requires each index to exist.
void positionHeader(ReportRun& run, const Positions& p, const QString& title, const QStringList& lines) {
    skipFailure([&] {
        const int owner = ownerLines(run);
        // The owner's lines are already out when the count restarts at 0. Their number is added at
        // the end, so that LineNo covers the whole page when the walker compares it with
        // PageLines.
        run.LineNo = 0;
        run.line();
        titleLine(run, title);
        subtitleLine(run, run.GenerateTitle() + QStringLiteral(", AS ON DATE : ") + p.asOn);
        run.line(ruleLine());
        put(run, bold(lines.at(0)));
        run.line(lines.at(1));
        run.line(lines.at(2));
        run.line(ruleLine());
        run.LineNo += owner;
    });
}

// The two lines that stand for a footer that found no room.
void totalLines(ReportRun& run, double total) {
    // TOTAL and 10 blanks take 15 characters, so the figure starts right under the dashes.
    run.line(blanks(15) + QString(10, u'-'));
    run.line(QStringLiteral("TOTAL") + blanks(10) + signedWhole(total));
}

// Sections (parties or series) with their copies: with a new page per
// section each section is written Copies times before the next; otherwise
// the whole report Copies times.
struct Sections {
    // Must be at least 1, because the first heading is written before the loop tests anything.
    int rows = 0;
    std::function<QString(int)> key;
    std::function<void()> pageHeader;
    std::function<void(int)> heading;
    std::function<void(int)> detail;
    // Ends the section of row `current` (its footer, or what stands for it);
    // `last` tells the end of the report.
    std::function<void(int current, bool last)> endSection;
    // Also runs when a section or the report is repeated for another copy, so that no copy adds to
    // the figures of the one before.
    std::function<void()> resetTotals;
};

// Each pass of the loop either writes one detail line or handles one event (end of rows, change of
// key, full page) and goes round again, so the tests repeat after a page change. With 2 copies and
// sections A and B the order is A A B B with a new page per section, and A B A B without.
void walkSections(ReportRun& run, const Sections& s) {
    const bool newPage = run.settings().newPagePerParty();
    auto pageFooter = [&] { skipFailure([&] { run.pageFooter(); }); };
    qint64 copy = 1;
    int sectionStart = 0;
    int current = 0;
    int i = 0;
    auto begin = [&](int row) {
        current = row;
        s.resetTotals();
        s.pageHeader();
        s.heading(row);
    };
    begin(0);
    for (;;) {
        if (i == s.rows) {
            s.endSection(current, true);
            pad(run);
            // The test comes after a copy has been written, so a Copies value of 0 still gives
            // one. The last page gets its footer after the loop.
            if (copy >= run.Copies) break;
            pageFooter();
            ++copy;
            // With a new page per section the copies of the earlier sections are already complete,
            // so only the last section is written again.
            i = newPage ? sectionStart : 0;
            begin(i);
            continue;
        }
        if (s.key(i) != s.key(current)) {
            s.endSection(current, false);
            s.resetTotals();
            if (newPage) {
                pad(run);
                pageFooter();
                // Once the copies are complete, row i opens the next section, which counts its own
                // copies from 1. Otherwise the walk goes back to the first row of the section just
                // ended.
                if (copy >= run.Copies) {
                    copy = 1;
                    sectionStart = i;
                } else {
                    ++copy;
                    i = sectionStart;
                }
                begin(i);
                continue;
            }
            current = i;
            // A heading takes three lines, so more than three must be free for a detail line to
            // follow it on the same page.
            if (run.PageLines - run.LineNo > 3) {
                s.heading(i);
            } else {
                pad(run);
                pageFooter();
                s.pageHeader();
                s.heading(i);
            }
            continue;
        }
        // The section continues on the next page: its heading is repeated, but the totals run on,
        // so resetTotals must not be called here.
        if (run.LineNo >= run.PageLines) {
            pad(run);
            pageFooter();
            s.pageHeader();
            s.heading(current);
            continue;
        }
        s.detail(i);
        ++i;
    }
    pageFooter();
}

} // namespace

// --- clientwise ------------------------------------------------------------------

void OpenPsSumm_Detail(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowPlain, [&] {
        Positions p;
        if (!readPositions(engine, p, false)) return;
        const ReportRequest& rq = engine.request();
        Database& db = engine.database();
        const bool newPage = engine.settings().newPagePerParty();
        run.start(QStringLiteral("COpnPs.txt"));

        const QString title = p.cash ? QStringLiteral("STATEMENT OF CLIENTWISE DELIVERY POSITION")
                              : p.withPnl ? QStringLiteral("STATEMENT OF CLIENTWISE OPEN POSITION WITH ESTMT. P/L")
                                          : QStringLiteral("STATEMENT OF CLIENTWISE OPEN POSITION");
        QStringList lines = {QStringLiteral("PARTY CODE - PARTY NAME")};
        if (p.withPnl) {
            // The pieces are as wide as the fields of the detail line and joined by the same
            // single blanks: 21, 5, 6, 6, 9, 9, 8 and 9 characters with 7 blanks make 80. A width
            // has to change in both places.
            lines << QStringList{QStringLiteral("SERIES               "), QStringLiteral("EXPRY"),
                                 QStringLiteral("   BUY"),           QStringLiteral("  SALE"),
                                 QStringLiteral("    AVRG."),         QStringLiteral("     MKT."),
                                 QStringLiteral("    DIFF"),          QStringLiteral("   ESTMTD")}
                         .join(u' ')
                  << QStringList{QStringLiteral("NAME                 "), QStringLiteral(" DATE"),
                                 QStringLiteral("   QTY"),           QStringLiteral("   QTY"),
                                 QStringLiteral("    PRICE"),         QStringLiteral("    PRICE"),
                                 QStringLiteral("        "),          QStringLiteral("      P/L")}
                         .join(u' ');
        } else if (p.cash) {
            lines << QStringList{QStringLiteral("SCRIPT               "), QStringLiteral("GROUP"),
                                 QStringLiteral("   BUY"), QStringLiteral("  SALE"), QStringLiteral("    AVRG.")}
                         .join(u' ')
                  << QStringList{QStringLiteral("NAME                 "), QStringLiteral("     "),
                                 QStringLiteral("   QTY"), QStringLiteral("   QTY"), QStringLiteral("    PRICE")}
                         .join(u' ');
        } else {
            // Without valuation the quantity columns widen to 12, the width quantityWithLots
            // fills.
            lines << QStringList{QStringLiteral("SERIES               "), QStringLiteral("EXPRY"),
                                 QStringLiteral("         BUY"), QStringLiteral("        SALE"),
                                 QStringLiteral("    AVRG.")}
                         .join(u' ')
                  << QStringList{QStringLiteral("NAME                 "), QStringLiteral(" DATE"),
                                 QStringLiteral("         QTY"), QStringLiteral("         QTY"),
                                 QStringLiteral("    PRICE")}
                         .join(u' ');
        }

        double total = 0, optionLong = 0, optionShort = 0;
        const SqlCondition footerCond = footerTrades(rq);
        auto partyFooter = [&](int row) {
            // squareOff joins Script, while cash positions take their series from ScriptEquity, so
            // cash gets no footer.
            if (p.cash) return;
            const SquareOff sq = squareOff(db, footerCond, true, p.rows[row].code);
            // One option value other than 0 is enough to print both; with neither, blanks of the
            // same width hold the place.
            const bool options = optionLong != 0 || optionShort != 0;
            const QString lv = options ? numberRight(wholeNumber(optionLong), 9) : blanks(9);
            const QString sv = options ? numberRight(wholeNumber(optionShort), 9) : blanks(9);
            run.line();
            run.line(QStringLiteral("      SQR P/L") + blanks(1) + QStringLiteral("OPEN POSITION") + blanks(1)
                     + QStringLiteral("OP LV : ") + lv + blanks(26) + QString(9, u'-'));
            put(run, Pieces{fieldRight(sq.figure(), 13) + blanks(1)
                            + numberRight(wholeNumber(sq.openFutures + sq.openOptions), 13) + blanks(1)
                            + QStringLiteral("OP SV : ") + sv + blanks(13) + QStringLiteral("TOTAL") + blanks(1)}
                         + bold(numberRight(wholeNumber(total), 9)));
            optionLong = 0;
            optionShort = 0;
        };

        // The callbacks hold s and the local totals by reference, and endSection calls its
        // neighbours through s, so all of them must live until walkSections returns.
        Sections s;
        s.rows = int(p.rows.size());
        s.key = [&](int i) { return p.rows[i].code; };
        s.pageHeader = [&] { positionHeader(run, p, title, lines); };
        s.heading = [&](int i) {
            const Position& r = p.rows[i];
            QString phone;
            skipFailure([&] {
                QSqlQuery q = db.exec(QStringLiteral("SELECT Phone FROM Party WHERE PtyCode = ?"), {r.code});
                if (q.next()) phone = text(q.value(0));
            });
            run.line();
            put(run, bold(fieldLeft(r.code.toUpper(), 6) + QStringLiteral(" - ") + fieldLeft(r.name.toUpper(), 35)
                          + blanks(2) + fieldLeft(phone, 25)));
            run.line();
        };
        s.detail = [&](int i) {
            const Position& r = p.rows[i];
            const LineValues v = lineValues(p, r, 4, false);
            const QString name = r.seriesName.trimmed();
            QString block;
            // 21 characters of name, a blank and 5 of expiry make a block of 27. A name of 22 to
            // 27 characters takes the expiry's place, which is then not printed. A longer one puts
            // its first 27 characters on a line of their own and continues beside the figures.
            if (name.size() <= 21) {
                block = fieldLeft(name, 21) + blanks(1)
                        + fieldRight(p.cash ? r.expiry : (r.expiry.isEmpty() ? QString() : dayMonth(r.expiry)), 5);
            } else if (name.size() <= 27) {
                block = fieldLeft(name, 27);
            } else {
                run.line(name.left(27));
                block = fieldLeft(name.mid(27), 27);
            }
            QString line = block + blanks(1) + v.buy + blanks(1) + v.sale + blanks(1) + v.average;
            if (p.withPnl)
                line += blanks(1) + v.market + blanks(1) + fieldRight(v.diff, 8) + blanks(1) + fieldRight(v.pnl, 9);
            run.line(line);
            if (!v.valued) return;
            total += v.pnlValue;
            if (r.type.compare(QLatin1String("OPT"), Qt::CaseInsensitive) == 0) {
                // The market value of the open option: 50 units at 12.5 with multiplier 1 come to
                // 625, whichever side they are on.
                const double value = vb::Round(r.multiplier * v.marketPrice * std::fabs(r.netQty), 2);
                const bool client = isGroup(r.group, "CLIENT");
                const bool broker = isGroup(r.group, "BROKER");
                // The two groups are read from opposite sides: for a client a net sale is short,
                // for a broker a net purchase is. Options of other groups enter neither value,
                // though their result is already in total.
                if ((client && r.netQty > 0) || (broker && r.netQty < 0)) optionShort += value;
                else if ((client && r.netQty < 0) || (broker && r.netQty > 0)) optionLong += value;
            }
        };
        s.endSection = [&](int current, bool last) {
            const double roomLeft = run.PageLines - run.LineNo;
            if (last || !newPage) {
                if (!p.withPnl) return;
                // The footer takes three lines.
                if (roomLeft >= 3) {
                    partyFooter(current);
                } else if (last) {
                    // At the end of the report without room for the footer, the new page repeats
                    // the heading and gets only the two total lines.
                    pad(run);
                    skipFailure([&] { run.pageFooter(); });
                    s.pageHeader();
                    s.heading(current);
                    totalLines(run, total);
                } else {
                    // Between sections the full footer moves to the new page. The totals are still
                    // intact, as walkSections clears them only after this callback.
                    pad(run);
                    skipFailure([&] { run.pageFooter(); });
                    s.pageHeader();
                    s.heading(current);
                    partyFooter(current);
                }
                return;
            }
            if (roomLeft >= 3) partyFooter(current);
        };
        s.resetTotals = [&] {
            total = 0;
            optionLong = 0;
            optionShort = 0;
        };

        walkSections(run, s);
        // An exception above skips this step, so a report broken off by one is neither printed nor
        // shown from here.
        outputReport(run, QStringLiteral("Clientwise Open Position"), Announce::BeforeOutput);
    });
}

// --- serieswise -----------------------------------------------------------------

void OpenPs_ScpWs_Detail(Print& engine, const QVariantList&) {
    // Turns the clientwise layout round: the series makes the heading and each line is a party.
    // Lots are kept even beside long quantities.
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowPlain, [&] {
        Positions p;
        if (!readPositions(engine, p, true)) return;
        const ReportRequest& rq = engine.request();
        Database& db = engine.database();
        run.start(QStringLiteral("COpnPs.txt"));

        const QString title = p.cash ? QStringLiteral("STATEMENT OF SERIESWISE DELIVERY POSITION")
                              : p.withPnl ? QStringLiteral("STATEMENT OF SERIESWISE OPEN POSITION WITH ESTMT. P/L")
                                          : QStringLiteral("STATEMENT OF SERIESWISE OPEN POSITION");
        QStringList lines = {p.cash ? QStringLiteral("SCRIPT NAME             GROUP")
                                    : QStringLiteral("SERIES NAME             EX.DT")};
        // Party code and name take 5 and 23 characters and the difference narrows to 6, so that a
        // valued line again ends at 80.
        if (p.withPnl) {
            lines << QStringList{QStringLiteral("PARTY"),     QStringLiteral("PARTY                  "),
                                 QStringLiteral("   BUY"),     QStringLiteral("  SALE"),
                                 QStringLiteral("    AVRG."),  QStringLiteral("     MKT."),
                                 QStringLiteral("  DIFF"),     QStringLiteral("   ESTMTD")}
                         .join(u' ')
                  << QStringList{QStringLiteral("CODE "),     QStringLiteral("NAME                   "),
                                 QStringLiteral("   QTY"),     QStringLiteral("   QTY"),
                                 QStringLiteral("    PRICE"),  QStringLiteral("    PRICE"),
                                 QStringLiteral("      "),     QStringLiteral("      P/L")}
                         .join(u' ');
        } else {
            const QString buy = p.cash ? QStringLiteral("   BUY") : QStringLiteral("         BUY");
            const QString sale = p.cash ? QStringLiteral("  SALE") : QStringLiteral("        SALE");
            const QString qty = p.cash ? QStringLiteral("   QTY") : QStringLiteral("         QTY");
            lines << QStringList{QStringLiteral("PARTY"), QStringLiteral("PARTY                  "), buy, sale,
                                 QStringLiteral("    AVRG.")}
                         .join(u' ')
                  << QStringList{QStringLiteral("CODE "), QStringLiteral("NAME                   "), qty, qty,
                                 QStringLiteral("    PRICE")}
                         .join(u' ');
        }

        double total = 0;
        const SqlCondition footerCond = footerTrades(rq);
        // The series footer: the series' closed futures and options (no
        // carried-forward rows) and its estimated profit or loss.
        auto seriesFooter = [&](int row) {
            if (p.cash) return;
            const SquareOff sq = squareOff(db, footerCond, false, p.rows[row].series);
            // The dashes cover characters 72 to 80, the result column of the detail line. The
            // texts before the total below also add up to 71.
            run.line(blanks(71) + QString(9, u'-'));
            put(run, Pieces{QStringLiteral("SQR P/L") + blanks(1) + fieldRight(sq.figure(), 13) + blanks(44)
                            + QStringLiteral("TOTAL") + blanks(1)}
                         + bold(numberRight(wholeNumber(total), 9)));
        };

        Sections s;
        s.rows = int(p.rows.size());
        // Upper case like the keys of the rates, so spellings of one code that differ only in case
        // do not split a section.
        s.key = [&](int i) { return p.rows[i].series.toUpper(); };
        s.pageHeader = [&] { positionHeader(run, p, title, lines); };
        s.heading = [&](int i) {
            const Position& r = p.rows[i];
            // For cash the field holds NseShort, which is printed without being shortened to day
            // and month.
            const QString label = r.expiry.isEmpty() ? QString() : (p.cash ? r.expiry : dayMonth(r.expiry));
            run.line();
            put(run, bold(fieldLeft(r.seriesName.toUpper(), 23) + blanks(1) + fieldLeft(label.trimmed(), 5)));
            run.line();
        };
        s.detail = [&](int i) {
            const Position& r = p.rows[i];
            const LineValues v = lineValues(p, r, 2, true);
            QString line = fieldLeft(r.code.trimmed().toUpper(), 5) + blanks(1)
                           + fieldLeft(r.name.trimmed().toUpper(), 23) + blanks(1) + v.buy + blanks(1) + v.sale
                           + blanks(1) + v.average;
            if (p.withPnl)
                line += blanks(1) + v.market + blanks(1) + fieldRight(v.diff, 6) + blanks(1) + fieldRight(v.pnl, 9);
            run.line(line);
            if (v.valued) total += v.pnlValue;
        };
        // Every series ends alike, with or without a new page per series:
        // its footer where there is room, else the two total lines below a
        // repeated heading on a new page.
        s.endSection = [&](int current, bool) {
            if (!p.withPnl) return;
            // This footer is two lines long, against three in the clientwise report.
            if (run.PageLines - run.LineNo >= 2) {
                seriesFooter(current);
                return;
            }
            pad(run);
            skipFailure([&] { run.pageFooter(); });
            s.pageHeader();
            s.heading(current);
            totalLines(run, total);
        };
        s.resetTotals = [&] { total = 0; };

        walkSections(run, s);
        outputReport(run, QStringLiteral("Serieswise Open Position"), Announce::BeforeOutput);
    });
}

} // namespace quillon::reports::trades
