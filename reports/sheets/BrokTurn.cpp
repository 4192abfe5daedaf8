/*
 * Builds the report with one grouped query over the trades. brokTurnSheet turns the request into
 * bound conditions, writes the party rows from row 5 down, and only then adds the banners, the two
 * caption rows and the number formats above and around them. The sheet exists only in memory until
 * Brok_Turn_Rpt writes it out, announces it and opens it. An empty result comes back as nullopt,
 * and the routine then ends before any file is written.
 */
#include "sheets/BrokTurn.h"

#include "Database.h"
#include "engine/Frame.h"
#include "engine/Print.h"
#include "engine/SaudaReports.h"
#include "sheets/SheetReport.h"

#include <QSqlQuery>

namespace quillon::reports::sheetreports {

using namespace quillon::sheets;
using trades::dateRange;
using trades::partyFilter;

namespace {
const QString kExported = QStringLiteral("File Exported Sucessfully.");
} // namespace

std::optional<Sheet> brokTurnSheet(Print& engine) {
    // The member keeps its period in RptDtFrom / RptDtTo.
    const ReportRequest& rq = engine.request();
    // The two lists grow in step: the values of a fragment are appended right after it, because
    // the placeholders are bound by position.
    QStringList where;
    QVariantList values;
    if (!rq.RptExCode.trimmed().isEmpty()) {
        where << QStringLiteral("t.ExCode = ?");
        values << rq.RptExCode;
    }
    // When dateRange reports no usable range, the period condition is left out and trades of every
    // date are summed.
    const auto dates = dateRange(rq.RptDtFrom, rq.RptDtTo);
    if (dates.ok) {
        where << QStringLiteral("CDate(t.TrdDate) BETWEEN ? AND ?");
        values << dates.from << dates.to;
    }
    const SqlCondition party = partyFilter(QStringLiteral("p.PtyCode"), rq.RptPtyFilt);
    if (!party.isEmpty()) {
        where << party.sql;
        values += party.values;
    }
    // B: the party buys; S: it sells; sign: -1 for a broker.
    const QString b = QStringLiteral("p.PtyCode = t.Buyer");
    const QString s = QStringLiteral("p.PtyCode = t.Seller");
    // Turns a broker's brokerage around. A buyer with Qty 100, BOpenPs 40, BuyerPrice 10.05 and
    // Price 10 gives 60 * 0.05 = 3 squared up and 40 * 0.05 = 2 delivery; for a broker the same
    // trade gives -3 and -2.
    const QString sign = QStringLiteral("(CASE WHEN upper(p.\"Group\") = 'BROKER' THEN -1 ELSE 1 END)");
    // The part of the trade still open on the party's own side; a null counts as 0, so the whole
    // quantity is then squared up. ELSE can mean the seller because the join admits a party only
    // as buyer or seller; a party on both sides is taken as the buyer.
    const QString open = QStringLiteral("(CASE WHEN %1 THEN COALESCE(t.BOpenPs, 0) ELSE COALESCE(t.SOpenPs, 0) END)").arg(b);
    const QString sql =
        QStringLiteral("SELECT p.PtyCode, p.PtyName, "
                       "SUM(CASE WHEN %1 THEN t.Qty ELSE 0 END), SUM(CASE WHEN %1 THEN t.Qty * t.Price ELSE 0 END), "
                       "SUM(CASE WHEN %2 THEN t.Qty ELSE 0 END), SUM(CASE WHEN %2 THEN t.Qty * t.Price ELSE 0 END), "
                       "SUM(CASE WHEN %1 THEN %3 * (t.Qty - COALESCE(t.BOpenPs, 0)) * (t.BuyerPrice - t.Price) "
                       "ELSE -%3 * (t.Qty - COALESCE(t.SOpenPs, 0)) * (t.SellerPrice - t.Price) END), "
                       "SUM(CASE WHEN %1 THEN %3 * COALESCE(t.BOpenPs, 0) * (t.BuyerPrice - t.Price) "
                       "ELSE -%3 * COALESCE(t.SOpenPs, 0) * (t.SellerPrice - t.Price) END), "
                       "SUM(t.Qty - %4) * 1.0, SUM((t.Qty - %4) * t.Price), SUM(%4) * 1.0, SUM(%4 * t.Price), "
                       "SUM(t.Qty), SUM(t.Qty * t.Price) "
                       "FROM Trade t JOIN Party p ON (%1 OR %2)")
            .arg(b, s, sign, open)
        + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
        + QStringLiteral(" GROUP BY p.PtyCode, p.PtyName ORDER BY p.PtyCode");

    Sheet sheet;
    // Rows 1 to 4 are kept for the banners and captions, which are written after the data.
    int row = 5;
    {
        QSqlQuery q = engine.database().exec(sql, values);
        while (q.next()) {
            auto n = [&](int i) { return q.value(i).toDouble(); };
            sheet.setText(row, 1, q.value(0).toString());
            sheet.setText(row, 2, q.value(1).toString());
            sheet.setNumber(row, 3, n(2));
            sheet.setNumber(row, 4, n(3));
            sheet.setNumber(row, 5, n(4));
            sheet.setNumber(row, 6, n(5));
            sheet.setNumber(row, 7, n(6));
            sheet.setNumber(row, 8, n(7));
            // The total is added here from the squared-up and delivery brokerage, as the query has
            // no column for it.
            sheet.setNumber(row, 9, n(6) + n(7));
            // Query columns 8 and 10, the squared-up and open quantities, are not shown; only
            // their turnovers 9 and 11 are.
            sheet.setNumber(row, 10, n(9));
            sheet.setNumber(row, 11, n(11));
            sheet.setNumber(row, 12, n(12));
            sheet.setNumber(row, 13, n(13));
            ++row;
        }
    }
    // The row counter has not moved, so the query gave nothing; this must be tested before the
    // banners and captions fill the sheet.
    if (row == 5) return std::nullopt;

    sheet.formatSheet([](CellStyle& st) { st.fontName = QStringLiteral("Verdana"); });
    auto banner = [&](int r, const QString& text, double size) {
        sheet.setText(r, 1, text);
        sheet.setFontSize({r, 1, r, 1}, size);
        sheet.merge({r, 1, r, 15});
        sheet.format({r, 1, r, 15}, [](CellStyle& st) {
            st.hAlign = HAlign::Center;
            st.vAlign = VAlign::Center;
            st.wrap = false;
        });
    };
    banner(1, QStringLiteral("BROKERAGE AND TURNOVER REPORT"), 14);
    banner(2,
           (QStringLiteral("EX. CODE : ") + rq.RptExCode + QStringLiteral(", CLIENT RANGE : ") + rq.RptPtyFilt +
            QStringLiteral(", PERIOD : ") + rq.RptDtFrom + QStringLiteral(" - ") + rq.RptDtTo)
               .toUpper(),
           8);
    // Read by position together with the second caption list, so both need the same length and the
    // column order of the data rows: index 6 is SQR.UP over BROKERAGE in column 7.
    const QStringList top{QStringLiteral("A/C"),      QStringLiteral("A/C"),    QStringLiteral("BOUGHT"),
                          QStringLiteral("BOUGHT"),   QStringLiteral("SOLD"),   QStringLiteral("SOLD"),
                          QStringLiteral("SQR.UP"),   QStringLiteral("DELIVERY"), QStringLiteral("TOTAL"),
                          QStringLiteral("SQR.UP"),   QStringLiteral("DEL."),   QStringLiteral("T/O"),
                          QStringLiteral("T/O")};
    const QStringList bottom{QStringLiteral("CODE"),      QStringLiteral("NAME"),      QStringLiteral("QUANTITY"),
                             QStringLiteral("AMOUNT"),    QStringLiteral("QUANTITY"),  QStringLiteral("AMOUNT"),
                             QStringLiteral("BROKERAGE"), QStringLiteral("BROKERAGE"), QStringLiteral("BROKERAGE"),
                             QStringLiteral("T/O"),       QStringLiteral("T/O"),       QStringLiteral("QUANTITY"),
                             QStringLiteral("AMOUNT")};
    for (int c = 0; c < top.size(); ++c) {
        sheet.setText(3, c + 1, top.at(c));
        sheet.setText(4, c + 1, bottom.at(c));
    }
    sheet.format(range(QStringLiteral("A3:O4")), [](CellStyle& st) {
        st.bold = false;
        st.fontColor = 0xFFFFFF;
        st.fill = paletteColor(53);
        st.hAlign = HAlign::Right;
        st.vAlign = VAlign::Center;
    });
    // Has to follow the right alignment of the whole caption band, which it overrides for the code
    // and name columns.
    sheet.setAlignment(range(QStringLiteral("A3:B4")), HAlign::Left);
    sheet.autoFit(range(QStringLiteral("A1:M999")));
    sheet.setNumberFormat(range(QStringLiteral("D1:D999")), kTwoPlaces);
    sheet.setNumberFormat(range(QStringLiteral("F1:M999")), kTwoPlaces);
    sheet.setNumberFormat(range(QStringLiteral("C1:C999")), kWhole);
    sheet.setNumberFormat(range(QStringLiteral("E1:E999")), kWhole);
    return sheet;
}

void Brok_Turn_Rpt(Print& engine, const QVariantList&) {
    ReportRun run(engine.frameContext());
    runReport(run, OnError::PassToCaller, [&] {
        const auto sheet = brokTurnSheet(engine);
        if (!sheet) {
            // Nothing was exported: say so instead of announcing a file.
            say(engine, trades::kNoRecordsFound, true);
            return;
        }
        const QString path = writeReportSheet(engine, *sheet, QStringLiteral("BrokTurn"));
        say(engine, kExported, false);
        openReportSheet(engine, path);
    });
}

} // namespace quillon::reports::sheetreports
