/*
 * Totals the turnover of trades by client, by scrip or by date and lays the result out as a sheet
 * with a totals row. The flag passed in chooses the layout, the SQL grouping and the columns read
 * back, and these three choices have to agree. turnoverSheet turns the engine's request into one
 * query, rounds its sums and builds the sheet, or returns nothing when no trade matches.
 * Turnover_Report wraps that with the messages, the file and its opening.
 */
#include "sheets/Turnover.h"

#include "Database.h"
#include "VB.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "engine/SaudaReports.h"
#include "sheets/SheetReport.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <stdexcept>

namespace quillon::reports::sheetreports {

using namespace quillon::sheets;
using trades::dateRange;
using trades::isCashSegment;
using trades::partyFilter;
using trades::partyFilterTitle;

namespace {

// Captions before numberFrom head text columns and the rest head figures. BYCLIENT has five
// captions and numberFrom 3, so its figures fill columns 3 to 5 and each row must supply exactly
// three.
struct Layout {
    QString title;
    QStringList captions;
    int numberFrom = 0;  // first number column
};

// The match is exact and case-sensitive; any other flag gives nullopt, which turnoverSheet turns
// into an exception.
std::optional<Layout> layoutOf(const QString& flag) {
    if (flag == QLatin1String("BYCLIENT"))
        return Layout{QStringLiteral("CLIENTWISE TURNOVER REPORT"),
                      {QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("BUY AMT"),
                       QStringLiteral("SALE AMT"), QStringLiteral("T/O AMT")},
                      3};
    if (flag == QLatin1String("BYSCRIP"))
        return Layout{QStringLiteral("SCRIPWISE TURNOVER REPORT"),
                      {QStringLiteral("TYPE"), QStringLiteral("SCRIP NAME"), QStringLiteral("BUY QTY"),
                       QStringLiteral("BUY AMT"), QStringLiteral("SALE QTY"), QStringLiteral("SALE AMT"),
                       QStringLiteral("T/O QTY"), QStringLiteral("T/O AMT")},
                      3};
    if (flag == QLatin1String("BYDATE"))
        return Layout{QStringLiteral("DATEWISE TURNOVER REPORT"),
                      {QStringLiteral("DATE"), QStringLiteral("BUY AMT"), QStringLiteral("SALE AMT"),
                       QStringLiteral("T/O AMT")},
                      2};
    return std::nullopt;
}

// "dd mmm yyyy" of a stored date; the text itself when it is not one.
QString longDate(const QString& stored) {
    const auto date = vb::parseDate(stored);
    if (!date) return stored;
    // The C locale keeps English month names whatever the machine's language: 5 March 2024 gives
    // "05 Mar 2024".
    return QLocale::c().toString(*date, QStringLiteral("dd MMM yyyy"));
}

// A figure as the report writes it: rounded to a whole number ("0").
double whole(const QVariant& v) {
    // The value goes through its formatted text and back, so 1234.6 becomes "1235" and then 1235.
    // A NULL sum counts as 0.
    return v.isNull() ? 0.0 : vb::Val(vb::Format(v.toDouble(), QStringLiteral("0")));
}

QString subtitle(const ReportRequest& rq) {
    QString s = QStringLiteral("EX. : ") + (rq.RptExCode.isEmpty() ? QStringLiteral("ALL") : rq.RptExCode)
                + QStringLiteral(", SETTL : ") + (rq.RptSettCode.isEmpty() ? QStringLiteral("ALL") : rq.RptSettCode);
    // The period is printed under the same test that adds the date condition to the query, so the
    // subtitle names a period just when the trades were filtered by it.
    if (dateRange(rq.RptFromDate, rq.RptToDate).ok)
        s += QStringLiteral(", PERIOD : ") + rq.RptFromDate.trimmed() + QStringLiteral(" - ") + rq.RptToDate.trimmed();
    return s + partyFilterTitle(rq.RptPtyFilt);
}

} // namespace

std::optional<Sheet> turnoverSheet(Print& engine, const QString& flag) {
    const auto layout = layoutOf(flag);
    if (!layout) throw std::runtime_error("Unknown turnover report \"" + flag.toStdString() + "\".");
    const ReportRequest& rq = engine.request();
    // The segment decides three things together: the script table joined, the column the script
    // filter is compared with, and the name column used for grouping by scrip.
    const bool cash = isCashSegment(rq.RptExCode);

    // Placeholders are positional, so each value must be appended in the same order as its
    // condition. A condition inserted here without its value in the matching place would shift the
    // ones after it.
    QStringList where{QStringLiteral("t.TrdFlag IN ('T', 'E')")};
    QVariantList values;
    // The client report covers parties of any group; the scrip and date reports count just the
    // sides held by parties in the CLIENT group.
    if (flag != QLatin1String("BYCLIENT")) where << QStringLiteral("upper(p.\"Group\") = 'CLIENT'");
    if (!rq.RptExCode.trimmed().isEmpty()) {
        where << QStringLiteral("t.ExCode = ?");
        values << rq.RptExCode.trimmed();
    }
    if (!rq.RptSettCode.isEmpty()) {
        where << QStringLiteral("t.SettCode = ?");
        values << rq.RptSettCode;
    }
    const auto dates = dateRange(rq.RptFromDate, rq.RptToDate);
    if (dates.ok) {
        where << QStringLiteral("CDate(t.TrdDate) BETWEEN ? AND ?");
        values << dates.from << dates.to;
    }
    const SqlCondition party = partyFilter(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);
    if (!party.isEmpty()) {
        where << party.sql;
        values += party.values;
    }
    if (!rq.RptScpFilt.isEmpty()) {
        where << (cash ? QStringLiteral("t.ScpCode = ?") : QStringLiteral("s.NSESymbol = ?"));
        values << rq.RptScpFilt;
    }

    // Each choice of keys has exactly three columns. The select list adds the shortened trade type
    // at index 3 and the sums from index 4, so a fourth key would shift what the reading loop
    // takes.
    QString keys;
    QString order;
    if (flag == QLatin1String("BYCLIENT")) {
        keys = QStringLiteral("t.ExCode, p.PtyCode, p.PtyName");
        order = keys;
    } else if (flag == QLatin1String("BYDATE")) {
        // Settlement and exchange are part of the key but are not shown, so one date can fill
        // several lines of the report.
        keys = QStringLiteral("t.ExCode, t.SettCode, t.TrdDate");
        // Sorting by CDate puts the dates in calendar order, where the stored text might not sort
        // that way.
        order = QStringLiteral("t.ExCode, CDate(t.TrdDate), t.SettCode");
    } else {
        keys = QStringLiteral("t.ExCode, t.TrdType, ") + (cash ? QStringLiteral("s.ScpName") : QStringLiteral("s.NseSymbol"));
        order = keys;
    }
    // The join yields one row for the buyer and one for the seller when both pass the filters. A
    // trade of 100 at 50 with multiplier 1 between two such parties adds 5000 to the buy amount,
    // 5000 to the sale amount and 10000 to the turnover. If just the buyer passes, it adds 5000 to
    // buy and 5000 to turnover.
    const QString sql =
        QStringLiteral("SELECT ") + keys
        + QStringLiteral(", substr(t.TrdType, 1, 3), "
                         "SUM(CASE WHEN p.PtyCode = t.Buyer THEN t.Qty ELSE 0 END), "
                         "SUM(CASE WHEN p.PtyCode = t.Buyer THEN t.Qty * t.Price * t.Multiplier ELSE 0 END), "
                         "SUM(CASE WHEN p.PtyCode = t.Seller THEN t.Qty ELSE 0 END), "
                         "SUM(CASE WHEN p.PtyCode = t.Seller THEN t.Qty * t.Price * t.Multiplier ELSE 0 END), "
                         "SUM(t.Qty), SUM(t.Qty * t.Price * t.Multiplier) FROM Trade t JOIN ")
        + (cash ? QStringLiteral("ScriptEquity") : QStringLiteral("Script"))
        + QStringLiteral(" s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode "
                         "JOIN Party p ON (p.PtyCode = t.Buyer OR p.PtyCode = t.Seller) WHERE ")
        + where.join(QStringLiteral(" AND ")) + QStringLiteral(" GROUP BY ") + keys + QStringLiteral(" ORDER BY ")
        + order;

    struct Row {
        QStringList texts;
        QList<double> figures;
    };
    QList<Row> rows;
    {
        QSqlQuery q = engine.database().exec(sql, values);
        while (q.next()) {
            Row row;
            // BUYQTY, BUYAMT, SALEQTY, SALEAMT, TQTY, TAMT from column 4.
            auto fig = [&](int i) { return whole(q.value(4 + i)); };
            // The client and date layouts take the three amounts, at offsets 1, 3 and 5, while the
            // scrip layout takes all six sums. The number of figures must match the number
            // captions in layoutOf.
            if (flag == QLatin1String("BYCLIENT")) {
                row.texts = {q.value(1).toString(), q.value(2).toString()};
                row.figures = {fig(1), fig(3), fig(5)};
            } else if (flag == QLatin1String("BYSCRIP")) {
                row.texts = {q.value(3).toString(), q.value(2).toString()};
                row.figures = {fig(0), fig(1), fig(2), fig(3), fig(4), fig(5)};
            } else {
                row.texts = {longDate(q.value(2).toString())};
                row.figures = {fig(1), fig(3), fig(5)};
            }
            rows << row;
        }
    }
    // Leaving here on an empty result is also what lets the code below use rows.first().
    if (rows.isEmpty()) return std::nullopt;

    Sheet sheet;
    int r = 1;
    // Banners are merged over columns A to H in every layout, even where the table is narrower.
    auto banner = [&](int row, const QString& text, double size) {
        sheet.setText(row, 1, text);
        sheet.setFontSize({row, 1, row, 1}, size);
        sheet.merge({row, 1, row, 8});
        sheet.setAlignment({row, 1, row, 8}, HAlign::Center);
    };
    if (engine.settings().printHeader()) {
        sheet.formatSheet([](CellStyle& s) { s.fontName = QStringLiteral("Verdana"); });
        const OwnerInfo& own = engine.owner();
        banner(1, own[0], 14);
        banner(2, own[1] + QStringLiteral(", ") + own[2] + QStringLiteral(", ") + own[3], 8);
        // The owner's two lines move the rest down: the title then stands in row 4, the captions
        // in row 6 and the data from row 7. Without them these are rows 2, 4 and 5.
        r = 3;
    }
    banner(r + 1, layout->title, 14);
    banner(r + 2, subtitle(rq), 8);
    const int captionRow = r + 3;
    for (int c = 0; c < layout->captions.size(); ++c) sheet.setText(captionRow, c + 1, layout->captions.at(c));
    sheet.setBold({captionRow, 1, captionRow, 26});
    sheet.setAlignment({captionRow, 1, captionRow, 26}, HAlign::Center);

    const int first = captionRow + 1;
    int row = first;
    const int numberFrom = layout->numberFrom;
    // The flag is the same for the whole run, so the first row's figure count holds for the
    // others. For BYSCRIP this gives 3 + 6 - 1 = 8, its last caption.
    const int numberTo = layout->numberFrom + static_cast<int>(rows.first().figures.size()) - 1;
    QList<double> totals(rows.first().figures.size(), 0.0);
    for (const Row& line : rows) {
        for (int c = 0; c < line.texts.size(); ++c) sheet.setText(row, c + 1, line.texts.at(c));
        for (int i = 0; i < line.figures.size(); ++i) {
            sheet.setNumber(row, numberFrom + i, line.figures.at(i));
            // Totals add the rounded figures, the same numbers as in the cells, so they agree with
            // what the SUM formula gives.
            totals[i] += line.figures.at(i);
        }
        ++row;
    }
    const int last = row - 1;
    sheet.setNumberFormat({1, numberFrom, kMaxRow, numberTo}, kComma);

    // One blank row separates the data from the total, and the formula's range includes it. With
    // data in rows 5 to 7 the total stands in row 9 and column C holds =SUM(C5:C8). The total
    // computed above is passed along with the formula.
    const int totalRow = last + 2;
    sheet.setText(totalRow, 1, QStringLiteral("TOTAL : "));
    for (int c = numberFrom; c <= numberTo; ++c) {
        const QString column = columnName(c);
        sheet.setFormula(totalRow, c,
                         QStringLiteral("=SUM(%1%2:%1%3)").arg(column).arg(first).arg(last + 1),
                         totals.at(c - numberFrom));
    }
    sheet.setBold({totalRow, 1, totalRow, 26});
    sheet.autoFit(range(QStringLiteral("A1:M999")));
    return sheet;
}

void Turnover_Report(Print& engine, const QVariantList& arguments) {
    // With no argument the flag is empty, which matches no layout. The exception is then thrown
    // inside runReport and handled there under ShowCritical.
    const QString flag = arguments.isEmpty() ? QString() : variantText(arguments.first());
    ReportRun run(engine.frameContext());
    runReport(run, OnError::ShowCritical, [&] {
        const auto sheet = turnoverSheet(engine, flag);
        // An empty result is reported as a message and ends the run before a file is written, so
        // an earlier workbook is not replaced.
        if (!sheet) {
            say(engine, trades::kNoRecordsFound, true);
            return;
        }
        // Writing comes first because it can throw; the success message and the opening are then
        // skipped.
        const QString path = writeReportSheet(engine, *sheet, QStringLiteral("Turnover"));
        say(engine, kReportDone, false);
        openReportSheet(engine, path);
    });
}

} // namespace quillon::reports::sheetreports
