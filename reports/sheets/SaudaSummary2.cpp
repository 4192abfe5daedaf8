/*
 * Summarises the trades of one exchange and settlement party by party, splitting each party's
 * lines into open positions, profits and losses. saudaSummary2Sheet fixes the trade condition
 * once, reads the matching parties, and then runs the same grouped query for each of them with its
 * code bound. The row counter r runs through all blocks: each one places itself relative to r and
 * leaves it where the next goes on, so a change in one block's height moves everything below.
 * SaudaSummary2 then writes the finished sheet to a file, announces it and opens it.
 */
#include "sheets/SaudaSummary2.h"

#include "Database.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "engine/SaudaReports.h"
#include "sheets/SheetReport.h"

#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <stdexcept>

namespace quillon::reports::sheetreports {

using namespace quillon::sheets;
using trades::dateRange;
using trades::isCashSegment;
using trades::partyFilter;

namespace {

// These constants have red in the high byte, the spreadsheet's values have blue there: 16711680 is
// 0xFF0000 and means blue, while 255 means red.
constexpr Rgb kBlue = 0x0000FF;   // the spreadsheet's colour value 16711680
constexpr Rgb kGreen = 0x00FF00;  // 65280
constexpr Rgb kRed = 0xFF0000;    // 255

struct Line {
    QString trdType;   // full trade type (order)
    QString trType;    // as described in column K
    QString scpName;
    QString symbol;    // NseShort (cash) or NseSymbol
    QString expiry;
    QVariant strike;
    QString opType;
    double multiplier = 0;
    // The bf pair holds what the party sold and the st pair what it bought. Both net fields are
    // sold minus bought, so 100 bought and 40 sold give a netQty of -60.
    double bfQty = 0, bfAmt = 0, stQty = 0, stAmt = 0, netQty = 0, netAmt = 0;
    // Only decides whether a squared-up line is a profit or a loss; the amounts shown and totalled
    // come from netAmt.
    double pl = 0;     // client-price result without the multiplier
};

// A stored date formatted "DDMMMYYYY" ("05Apr2009"); any other text as it is.
QString shortDate(const QString& stored) {
    const auto date = vb::parseDate(stored);
    if (!date) return stored;
    return QLocale::c().toString(*date, QStringLiteral("ddMMMyyyy"));
}

// Sort key for expiries: ISO text sorts in date order, while day-first text would put 28/05/2009
// before 30/04/2009. Text that is no date is compared as it stands.
QString isoOf(const QString& stored) {
    const auto date = vb::parseDate(stored);
    return date ? date->toString(Qt::ISODate) : stored;
}

// The price per unit: 50000 for 100 at multiplier 5 gives 100. Callers must rule out a zero
// quantity first; a zero multiplier throws and so ends the report. A net purchase has both amount
// and quantity negative, so its rate still comes out positive.
double average(double amount, double qty, double multiplier) {
    if (multiplier == 0) throw std::runtime_error("Division by zero");
    return amount / qty / multiplier;
}

} // namespace

Sheet saudaSummary2Sheet(Print& engine) {
    const ReportRequest& rq = engine.request();
    Database& db = engine.database();
    const bool cash = isCashSegment(rq.RptExCode);

    // The settlement's own period takes every trade of it (brought and
    // carried forward too); any other period only trades and exercises.
    bool wholeSettlement = false;
    {
        // Both dates are compared as text with the stored ones, so the same day in another
        // notation counts as a different period, as does a settlement that is not found.
        QSqlQuery q = db.exec(QStringLiteral("SELECT SettDtFrom, SettDtTo FROM Settlement WHERE ExCode = ? AND "
                                             "SettCode = ?"),
                              {rq.RptExCode, rq.RptSettCode});
        if (q.next())
            wholeSettlement = q.value(0).toString() == rq.RptFromDate && q.value(1).toString() == rq.RptToDate;
    }
    // Shared by the party query and the line query; its values must stand in the same order as its
    // placeholders.
    QString tradeWhere = QStringLiteral("t.ExCode = ? AND t.SettCode = ?");
    QVariantList tradeValues{rq.RptExCode, rq.RptSettCode};
    if (!wholeSettlement) {
        const auto dates = dateRange(rq.RptFromDate, rq.RptToDate);
        // Unreadable dates stop the report here, before a sheet is begun, instead of widening the
        // period.
        if (!dates.ok) throw std::runtime_error("Type mismatch: the period's dates are not dates.");
        tradeWhere += QStringLiteral(" AND t.TrdFlag IN ('T', 'E') AND CDate(t.TrdDate) BETWEEN ? AND ?");
        tradeValues << dates.from << dates.to;
    }
    const SqlCondition party = partyFilter(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);

    Sheet sheet;
    sheet.setNumberFormat(range(QStringLiteral("A:A")), kText);
    sheet.setNumberFormat(range(QStringLiteral("B:Z")), kComma);
    // Has to come after the comma format of B:Z, which it overrides for the three quantity
    // columns.
    for (const char* column : {"B:B", "E:E", "H:H"}) sheet.setNumberFormat(range(QLatin1String(column)), kWhole);
    sheet.setAlignment(range(QStringLiteral("B:Z")), HAlign::Right);
    sheet.setText(1, 1, QStringLiteral("SAUDA SUMMARY"));
    sheet.setFontSize(range(QStringLiteral("A1")), 11);
    sheet.setBold(range(QStringLiteral("A1")));
    sheet.setAlignment(range(QStringLiteral("A1:J1")), HAlign::Center);
    sheet.merge(range(QStringLiteral("A1:J1")));
    sheet.setText(2, 1, GenerateTitle(rq));
    sheet.setFontSize(range(QStringLiteral("A2")), 8);
    sheet.setBold(range(QStringLiteral("A2")), false);
    sheet.setAlignment(range(QStringLiteral("A2:J2")), HAlign::Center);
    sheet.merge(range(QStringLiteral("A2:J2")));

    // The parties on either side of the trades.
    struct Party {
        QString code, name;
    };
    QList<Party> parties;
    {
        // DISTINCT gives a party one block however many trades it has and on whichever side it
        // stands.
        QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT p.PtyCode, p.PtyName FROM Trade t JOIN Party p ON "
                                             "(p.PtyCode = t.Buyer OR p.PtyCode = t.Seller) WHERE ")
                                  + tradeWhere + party.andClause() + QStringLiteral(" ORDER BY p.PtyCode"),
                              tradeValues + party.values);
        while (q.next()) parties << Party{q.value(0).toString(), q.value(1).toString()};
    }

    const QString productTable = cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script");
    // The cash variant fills expiry, strike and option type with constants, so both variants have
    // the same column numbers and one reading loop serves them.
    const QString describe = cash ? QStringLiteral("s.NseShort, '', NULL, ''")
                                  : QStringLiteral("s.NseSymbol, s.ExpiryDate, s.StrikePrice, s.OPType");
    const QString groupKeys = cash ? QStringLiteral("s.NseShort") : QStringLiteral("s.NseSymbol, s.ExpiryDate, "
                                                                                   "s.StrikePrice, s.OPType");
    // The party's code is needed ten times, eight times in the sums and twice in the WHERE, before
    // the values of the trade condition. The amounts use prices rounded to four decimals and the
    // multiplier; the last sum uses the plain prices without it.
    const QString lineSql =
        QStringLiteral("SELECT t.TrdType, t.ScpName, ") + describe
        + QStringLiteral(", t.Multiplier, "
                         "SUM(CASE WHEN t.Seller = ? THEN t.Qty ELSE 0 END), "
                         "SUM(CASE WHEN t.Seller = ? THEN t.Qty * VBRound(t.SellerPrice, 4) * t.Multiplier ELSE 0 END), "
                         "SUM(CASE WHEN t.Buyer = ? THEN t.Qty ELSE 0 END), "
                         "SUM(CASE WHEN t.Buyer = ? THEN t.Qty * VBRound(t.BuyerPrice, 4) * t.Multiplier ELSE 0 END), "
                         "SUM(CASE WHEN t.Seller = ? THEN t.Qty WHEN t.Buyer = ? THEN -t.Qty ELSE 0 END), "
                         "SUM(CASE WHEN t.Buyer = ? THEN -t.Qty * t.BuyerPrice WHEN t.Seller = ? THEN "
                         "t.Qty * t.SellerPrice ELSE 0 END) "
                         "FROM Trade t JOIN ")
        + productTable
        + QStringLiteral(" s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode WHERE (t.Buyer = ? OR t.Seller = ?) AND ")
        + tradeWhere + QStringLiteral(" GROUP BY t.SettCode, t.TrdType, t.ScpCode, t.ScpName, ") + groupKeys
        + QStringLiteral(", t.Multiplier");

    int r = 3;
    for (const Party& p : parties) {
        QList<Line> open, profit, loss;
        {
            QVariantList values;
            // One code for each of the ten party placeholders; this count has to follow any change
            // to the query.
            for (int i = 0; i < 10; ++i) values << p.code;
            QSqlQuery q = db.exec(lineSql, values + tradeValues);
            while (q.next()) {
                Line l;
                l.trdType = q.value(0).toString();
                // Shortened for column K only; sorting keeps using the full trade type.
                l.trType = cash ? l.trdType.left(3) : l.trdType;
                l.scpName = q.value(1).toString();
                l.symbol = q.value(2).toString();
                l.expiry = q.value(3).toString();
                l.strike = q.value(4);
                l.opType = q.value(5).toString();
                l.multiplier = q.value(6).toDouble();
                l.bfQty = q.value(7).toDouble();
                l.bfAmt = q.value(8).toDouble();
                l.stQty = q.value(9).toDouble();
                l.stAmt = q.value(10).toDouble();
                l.netQty = q.value(11).toDouble();
                l.netAmt = vb::Round(l.bfAmt - l.stAmt, 2);
                l.pl = q.value(12).toDouble();
                // A line with quantity left is open, whatever its result. A squared-up one goes by
                // its result: 50 bought at 10 and sold at 12 give 100, a profit. A squared-up line
                // with a result of exactly 0 appears nowhere.
                if (l.netQty != 0)
                    open << l;
                else if (l.pl > 0)
                    profit << l;
                else if (l.pl < 0)
                    loss << l;
            }
        }
        auto byType = [](const Line& a, const Line& b) {
            if (a.trdType != b.trdType) return a.trdType.compare(b.trdType, Qt::CaseInsensitive) < 0;
            return a.scpName.compare(b.scpName, Qt::CaseInsensitive) < 0;
        };
        // Orders by trade type, product name, symbol, expiry, strike and option type, each
        // deciding only when those before it are equal.
        auto openOrder = [&](const Line& a, const Line& b) {
            if (a.trdType.compare(b.trdType, Qt::CaseInsensitive) != 0 ||
                a.scpName.compare(b.scpName, Qt::CaseInsensitive) != 0)
                return byType(a, b);
            if (a.symbol != b.symbol) return a.symbol.compare(b.symbol, Qt::CaseInsensitive) < 0;
            if (isoOf(a.expiry) != isoOf(b.expiry)) return isoOf(a.expiry) < isoOf(b.expiry);
            if (a.strike.toDouble() != b.strike.toDouble()) return a.strike.toDouble() < b.strike.toDouble();
            return a.opType.compare(b.opType, Qt::CaseInsensitive) < 0;
        };
        // Coarser than openOrder: after type and name only the symbol counts for cash, and only
        // the expiry otherwise.
        auto plOrder = [&](const Line& a, const Line& b) {
            if (a.trdType.compare(b.trdType, Qt::CaseInsensitive) != 0 ||
                a.scpName.compare(b.scpName, Qt::CaseInsensitive) != 0)
                return byType(a, b);
            if (cash) return a.symbol.compare(b.symbol, Qt::CaseInsensitive) < 0;
            return isoOf(a.expiry) < isoOf(b.expiry);
        };
        std::stable_sort(open.begin(), open.end(), openOrder);
        // Sorted twice on purpose: the second, stable sort keeps the first one's order among
        // equals, so strikes 2900 and 3000 of one expiry stay in that order. The same goes for the
        // losses.
        std::stable_sort(profit.begin(), profit.end(), openOrder);
        std::stable_sort(profit.begin(), profit.end(), plOrder);
        std::stable_sort(loss.begin(), loss.end(), openOrder);
        std::stable_sort(loss.begin(), loss.end(), plOrder);

        // Code row and captions.
        const int k = r + 1;
        sheet.setText(k, 1, QStringLiteral("CODE : ") + p.code.toUpper());
        sheet.setText(k, 2, QStringLiteral("NAME : ") + p.name.toUpper());
        const Range codeCells{k, 1, k, 2};
        sheet.format(codeCells, [](CellStyle& s) {
            s.bold = true;
            s.fontSize = 11;
            s.fontColor = kBlue;
            s.numberFormat = kText;
            s.hAlign = HAlign::Left;
        });
        sheet.merge({k, 2, k, 10});
        const int c1 = k + 2, c2 = k + 3;
        sheet.setText(c1, 1, QStringLiteral("SCRIPT NAME"));
        sheet.setText(c1, 2, QStringLiteral("BUY"));
        sheet.merge({c1, 2, c1, 4});
        sheet.setText(c1, 5, QStringLiteral("SALE"));
        sheet.merge({c1, 5, c1, 7});
        sheet.setText(c1, 8, QStringLiteral("NET"));
        sheet.merge({c1, 8, c1, 10});
        for (int c = 2; c <= 8; c += 3) {
            sheet.setText(c2, c, QStringLiteral("QTY"));
            sheet.setText(c2, c + 1, QStringLiteral("AMOUNT"));
            sheet.setText(c2, c + 2, QStringLiteral("AVG.RATE"));
        }
        sheet.setBold({c1, 1, c2, 10});
        sheet.setAlignment({c1, 1, c2, 10}, HAlign::Center);
        sheet.borderAround({c1, 1, c2, 10});
        r = k + 5;

        // Writes one line: bought in columns 2 to 4, sold in 5 to 7, net in 8 to 10. A rate cell
        // stays empty when its quantity is 0, which keeps average from dividing by it.
        auto detail = [&](int row, const Line& l) {
            sheet.setText(row, 1, l.scpName);
            sheet.setNumber(row, 2, l.stQty);
            sheet.setNumber(row, 3, l.stAmt);
            if (l.stQty != 0) sheet.setNumber(row, 4, average(l.stAmt, l.stQty, l.multiplier));
            sheet.setNumber(row, 5, l.bfQty);
            sheet.setNumber(row, 6, l.bfAmt);
            if (l.bfQty != 0) sheet.setNumber(row, 7, average(l.bfAmt, l.bfQty, l.multiplier));
            sheet.setNumber(row, 8, l.netQty);
            sheet.setNumber(row, 9, l.netAmt);
            if (l.netQty != 0) sheet.setNumber(row, 10, average(l.netAmt, l.netQty, l.multiplier));
            // This k is a text of its own and hides the row number k outside the lambda.
            QString k = l.trType.toUpper() + QStringLiteral("  ") + (cash ? l.scpName : l.symbol) +
                        QStringLiteral("  ") + shortDate(l.expiry) + QStringLiteral("  ");
            if (l.trType.startsWith(QLatin1String("OPT"), Qt::CaseInsensitive))
                k += vb::Format(l.strike.toDouble(), QStringLiteral("0.00")) + QStringLiteral("  ") + l.opType;
            sheet.setText(row, 11, k);
        };
        auto heading = [&](int row, const QString& text) {
            sheet.setText(row, 1, text);
            sheet.setBold({row, 1, row, 1});
            sheet.merge({row, 1, row, 10});
            sheet.setAlignment({row, 1, row, 10}, HAlign::Center);
        };

        // With r at 9 and three open lines, the heading is row 10, the lines are 11 to 13, and r
        // becomes 14, an empty row still inside the border.
        if (!open.isEmpty()) {
            const int s = r + 1;
            heading(s, QStringLiteral("O/S POSITION"));
            sheet.setFontColor({s, 1, s, 1}, 0x000000);
            int row = s + 1;
            for (const Line& l : open) detail(row++, l);
            r = row;
            sheet.borderAround({s, 1, r, 10});
        }
        // Collects the profit and loss blocks only; open positions never enter the grand total.
        double subTotals = 0;
        auto squaredUp = [&](int s, const QString& title, const QList<Line>& lines, Rgb colour) {
            heading(s, title);
            int row = s + 1;
            double sum = 0;
            for (const Line& l : lines) {
                detail(row++, l);
                sum += l.netAmt;
            }
            const int t = row;
            // netAmt is rounded and pl is not, so a block's sum can be 0 although its lines have a
            // result. The SUB TOTAL row then stays blank but still takes its place.
            if (sum != 0) {
                sheet.setText(t, 1, QStringLiteral("SUB TOTAL"));
                sheet.setNumber(t, 9, sum);
                sheet.setBold({t, 1, t, 26});
            }
            // Changes the outer r to the row after the subtotal, from which the next block counts
            // on.
            r = t + 1;
            sheet.borderAround({s, 1, t, 10});
            sheet.setFontColor({s, 1, s, 10}, colour);
            subTotals += sum;
        };
        // Continuing from r = 14 with two profits and one loss: PROFIT is row 16 and its subtotal
        // 19, LOSS is 21 and its subtotal 23, GRAND TOTAL is 25, and the next party's code row is
        // 27.
        if (!profit.isEmpty()) squaredUp(r + 2, QStringLiteral("PROFIT"), profit, kGreen);
        if (!loss.isEmpty()) squaredUp(r + 1, QStringLiteral("LOSS"), loss, kRed);
        // Written for every party, with 0 when it has no squared-up line.
        sheet.setText(r + 1, 1, QStringLiteral("GRAND TOTAL"));
        sheet.setNumber(r + 1, 9, subTotals);
        r += 2;
    }

    sheet.autoFit(range(QStringLiteral("A1:M999")));
    // The bought and sold amounts and the description in column K are hidden, not removed, so
    // their values stay in the file.
    sheet.hideColumns(3, 3);
    sheet.hideColumns(6, 6);
    sheet.hideColumns(11, 11);
    // Column K holds text and needs this to override the right alignment given to B:Z at the
    // start.
    sheet.setAlignment(range(QStringLiteral("K1:K999")), HAlign::Left);
    sheet.fitToPages(1, 1);
    return sheet;
}

// There is no test for an empty result: without a matching party the file is still written and
// opened, holding just the two title rows. An exception while the sheet is built leaves before the
// writing step, so no file is produced.
void SaudaSummary2(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::PassToCaller, [&] {
        const Sheet sheet = saudaSummary2Sheet(engine);
        const QString path = writeReportSheet(engine, sheet, QStringLiteral("SaudaSumm2"));
        say(engine, kReportDone, false);
        openReportSheet(engine, path);
    });
}

} // namespace quillon::reports::sheetreports
