// The engine's spreadsheet reports: the grids their rules compute, written
// onto a sheet with the reports' fixed headings and finishing, and handed to
// the desktop as a workbook in the installation's Report folder.

#include "sheets/SheetValues.h"

#include "Database.h"
#include "Installation.h"
#include "Seams.h"
#include "engine/Frame.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "sheets/Arbitrage.h"
#include "sheets/MarginFunding.h"
#include "Sheet.h"

#include <QCoreApplication>
#include <QStringList>

namespace quillon::reports::sheets {

using quillon::sheets::CellStyle;
using quillon::sheets::HAlign;
using quillon::sheets::Line;
using quillon::sheets::Range;
using quillon::sheets::Sheet;
using quillon::sheets::VAlign;
using quillon::sheets::paletteColor;

namespace {

Range cells(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    return Range{firstRow, firstColumn, lastRow, lastColumn};
}

// The grid's values, bold flags and font colours onto the sheet.
void copyGrid(const SheetGrid& grid, Sheet& sheet) {
    // Only cells the grid holds are touched, so headings and captions written earlier stay unless
    // the grid has a cell at the same place.
    for (auto row = grid.rows().cbegin(); row != grid.rows().cend(); ++row) {
        for (auto it = row.value().cbegin(); it != row.value().cend(); ++it) {
            const int r = row.key();
            const int c = it.key();
            const GridCell& cell = it.value();
            // Only a QVariant holding a double becomes a number: an int put into the grid would
            // land as text. A stored 0.0 is written as 0, so a cell meant to look blank must hold
            // an invalid QVariant.
            if (cell.value.typeId() == QMetaType::Double) sheet.setNumber(r, c, cell.value.toDouble());
            else if (cell.value.isValid()) sheet.setText(r, c, cell.value.toString());
            // Flags are applied when set and not cleared when unset, so a cell the grid leaves
            // plain keeps the bold or colour it already had on the sheet.
            if (cell.bold) sheet.setBold(cells(r, c, r, c));
            if (cell.colour != 0) sheet.setFontColor(cells(r, c, r, c), paletteColor(cell.colour));
        }
    }
}

// A heading cell merged over its block and centred.
void mergeCentred(Sheet& sheet, const Range& block) {
    sheet.merge(block);
    sheet.format(block, [](CellStyle& s) {
        s.hAlign = HAlign::Center;
        s.vAlign = VAlign::Bottom;
        s.wrap = false;
    });
}

// Text, bold and size go to the first cell, which is then merged along its own row up to
// lastColumn. A size of 0 leaves the font size as it is.
void heading(Sheet& sheet, int row, int column, const QString& text, int lastColumn, double size = 0,
             bool bold = true) {
    sheet.setText(row, column, text);
    if (bold) sheet.setBold(cells(row, column, row, column));
    if (size > 0) sheet.setFontSize(cells(row, column, row, column), size);
    mergeCentred(sheet, cells(row, column, row, lastColumn));
}

// Caption cells: bold on the caption fill.
void captions(Sheet& sheet, int row, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) sheet.setText(row, i + 1, texts.at(i));
    // The fill ends with the last caption: 11 texts in row 3 cover A3:K3. A caption list of the
    // wrong length would therefore leave columns unfilled or fill too many.
    const Range r = cells(row, 1, row, int(texts.size()));
    sheet.setBold(r);
    sheet.setFill(r, paletteColor(kCaptionFill));
}

// Verdana everywhere, no underline; widths fitted; "0.00" on whole columns;
// a thin grid over A1 to lastColumn of gridLastRow.
void finish(Sheet& sheet, int lastColumn, int gridLastRow, const QList<int>& twoPlaceColumns) {
    // Run this after the cells are written. The font and number formats are set before the widths
    // are fitted, and the fit reads the sheet's last row, so text added later would not be
    // measured.
    sheet.formatSheet([](CellStyle& s) {
        s.fontName = QStringLiteral("Verdana");
        s.underline = false;
        s.italic = false;
    });
    for (int column : twoPlaceColumns) sheet.formatColumns(column, column, [](CellStyle& s) {
        s.numberFormat = quillon::sheets::kTwoPlaces;
    });
    // The lower bound of 1 keeps the range valid on a sheet with no rows.
    sheet.autoFit(cells(1, 1, std::max(sheet.lastRow(), 1), lastColumn));
    // The border range comes from the caller and may end above the sheet's last row; rows below
    // gridLastRow then stay without lines, though they were counted for the widths.
    sheet.formatCells(cells(1, 1, gridLastRow, lastColumn), [](CellStyle& s) {
        s.top = s.bottom = s.left = s.right = Line::Thin;
    });
    sheet.fitToPages(1, 1);
}

// The workbook to Report/<name>-<user>.xlsx (where every spreadsheet report
// goes), opened on the desktop, then the success message.
void deliver(Print& engine, const Sheet& sheet, const QString& name) {
    // The success message comes after this call, so an exception here skips it and reaches
    // guarded, which shows the error instead. Without a prompter the workbook is still delivered,
    // but silently.
    quillon::sheets::deliverSheet(sheet, engine.frameContext().reportFolder,
                                  quillon::sheets::sheetFileName(name, engine.userName()), engine.host().commands);
    if (Prompter* prompter = engine.host().prompter) prompter->message(kReportDone, Icon::Information);
}

// Any failure ends the report with its description in a plain OK box; the
// unfinished workbook is never shown.
template <typename Body>
void guarded(Print& engine, Body body) {
    // The body runs at once, inside this call, so lambdas may capture the caller's locals by
    // reference. Only exceptions derived from std::exception are caught; others pass on to the
    // caller.
    try {
        body();
    } catch (const std::exception& e) {
        if (Prompter* prompter = engine.host().prompter) prompter->message(errorDescription(e), Icon::None);
    }
}

// The first argument, when there is one, replaces the request's party filter, even if it is an
// empty text. The request's own filter is used only when the argument list is empty. The values
// are matched to the fields of ArbitrageCriteria by position, so their order here must follow that
// struct.
ArbitrageCriteria criteriaOf(Print& engine, const QVariantList& arguments) {
    const ReportRequest& rq = engine.request();
    return {rq.RptExCode, rq.RptSettCode, rq.RptFromDate, rq.RptToDate,
            arguments.isEmpty() ? rq.RptPtyFilt : variantText(arguments.at(0))};
}

void oneSegmentReport(Print& engine, const QVariantList& arguments, bool fo) {
    guarded(engine, [&] {
        Database& db = engine.database();
        const ArbitrageCriteria criteria = criteriaOf(engine, arguments);
        if (fo) {
            // The F & O report fills the product ISINs before it computes its rows; the cash
            // report skips this step. Pending events are then handled, so other user interface
            // code can run before the rows are read.
            FillDerivativeProductIsin(db);
            QCoreApplication::processEvents();
        }
        const OneSegmentRows rows = fo ? arbitrageFoRows(db, criteria) : arbitrageCashRows(db, criteria);
        Sheet sheet;
        heading(sheet, 1, 1, fo ? QStringLiteral("ARBITRAGE REPORT FOR F & O") : QStringLiteral("ARBITRAGE REPORT FOR CASH"),
                11, 14);
        heading(sheet, 2, 1, arbitrageRequestLine(criteria), 11);
        captions(sheet, 3,
                 {QStringLiteral("Group"), QStringLiteral("PtyCode"), QStringLiteral("PtyName"),
                  QStringLiteral("ScriptName"), QStringLiteral("BuyQty"), QStringLiteral("BuyAmount"),
                  QStringLiteral("SaleQty"), QStringLiteral("SaleAmount"), QStringLiteral("NetQty"),
                  QStringLiteral("NetAmt"), QStringLiteral("AvgPrice")});
        copyGrid(rows.grid, sheet);
        // Borders stop at lastDataRow, while copyGrid has written whatever the grid holds below
        // it. The two-place columns are BuyAmount, SaleAmount, NetAmt and AvgPrice, counted from 1
        // as in the captions above.
        finish(sheet, 11, rows.lastDataRow, {6, 8, 10, 11});
        deliver(engine, sheet, fo ? QStringLiteral("ArbitrageFO") : QStringLiteral("ArbitrageCash"));
    });
}

} // namespace

quillon::sheets::Sheet arbitrageSheet(const SheetGrid& grid, const ArbitrageCriteria& criteria) {
    Sheet sheet;
    heading(sheet, 1, 1, QStringLiteral("ARBITRAGE REPORT FOR CASH AND F & O"), 17, 14);
    heading(sheet, 2, 1, arbitrageRequestLine(criteria), 17);
    // The three band headings share row 3 and must match the captions in row 4: columns 5 to 9 for
    // equity, 10 to 14 for derivatives and 15 to 17 for the net position. Columns 1 to 4 have no
    // band.
    heading(sheet, 3, 5, QStringLiteral("Equity Segment"), 9);
    heading(sheet, 3, 10, QStringLiteral("Derivatives Segment"), 14);
    heading(sheet, 3, 15, QStringLiteral("Net Positions"), 17);
    captions(sheet, 4,
             {QStringLiteral("Group"), QStringLiteral("PtyCode"), QStringLiteral("PtyName"),
              QStringLiteral("ScriptName"), QStringLiteral("NetQty"), QStringLiteral("NetAmt"),
              QStringLiteral("AvgPrice"), QStringLiteral("Cl. Rate"), QStringLiteral("Cl. Amount"),
              QStringLiteral("NetQty"), QStringLiteral("NetAmt"), QStringLiteral("AvgPrice"),
              QStringLiteral("Cl. Rate"), QStringLiteral("Cl. Amount"), QStringLiteral("NetQty"),
              QStringLiteral("NetAmount"), QStringLiteral("AvgPrice")});
    // The grid carries its own row numbers and is copied without an offset, so its data has to
    // start at row 5 or it would write over the headings.
    copyGrid(grid, sheet);
    // With an empty grid lastRow is 0, and the minimum of 4 still draws the borders down to the
    // captions.
    finish(sheet, 17, std::max(grid.lastRow(), 4), {6, 8, 10, 11, 13, 15, 17});
    return sheet;
}

void Report_ARB(Print& engine, const QVariantList& arguments) {
    guarded(engine, [&] {
        Database& db = engine.database();
        const ArbitrageCriteria criteria = criteriaOf(engine, arguments);
        // The ISINs are filled before arbitrageRows runs, as in the F & O report, because this
        // report also covers derivatives.
        FillDerivativeProductIsin(db);
        QCoreApplication::processEvents();
        deliver(engine, arbitrageSheet(arbitrageRows(db, criteria), criteria), QStringLiteral("Arbitrage"));
    });
}

void Report_ARBCash(Print& engine, const QVariantList& arguments) {
    oneSegmentReport(engine, arguments, false);
}

void Report_ARBFO(Print& engine, const QVariantList& arguments) {
    oneSegmentReport(engine, arguments, true);
}

void Report_MarginFunding(Print& engine, const QVariantList& arguments) {
    Prompter* prompter = engine.host().prompter;
    if (!prompter) return;  // the questions cannot be asked: no report
    // The questions are asked before guarded starts, so a cancelled run touches no database and
    // builds no sheet. An exception thrown while asking goes to the caller and not to the message
    // box in guarded.
    const std::optional<FundingAnswers> answers = askFundingAnswers(*prompter);
    if (!answers) return;   // Cancel ends the report
    guarded(engine, [&] {
        Database& db = engine.database();
        const ArbitrageCriteria criteria = criteriaOf(engine, arguments);
        const FundingRows rows = marginFundingRows(db, criteria, engine.OpeningBook(), *answers);
        Sheet sheet;
        heading(sheet, 1, 1, QStringLiteral("CLIENTWISE FUNDING REPORT"), 6, 12);
        heading(sheet, 2, 1, fundingRequestLine(criteria), 6, 0, false);
        // The captions take two rows, the upper for the party and the lower for its scripts. The
        // fill covers the whole block A3:F4, including cells that get no text, such as A4 and C3.
        sheet.setFill(cells(3, 1, 4, 6), paletteColor(kCaptionFill));
        const QList<QPair<QPair<int, int>, QString>> texts = {
            {{3, 1}, QStringLiteral("A/C CODE")},    {{3, 2}, QStringLiteral("NAME")},
            {{4, 2}, QStringLiteral("SCRIPT CODE")}, {{4, 3}, QStringLiteral("SCRIPT NAME")},
            {{4, 4}, QStringLiteral("QTY")},         {{4, 5}, QStringLiteral("CLOSING RATE")},
            {{4, 6}, QStringLiteral("AMOUNT")}};
        for (const auto& [at, text] : texts) {
            sheet.setText(at.first, at.second, text);
            sheet.setBold(cells(at.first, at.second, at.first, at.second));
        }
        copyGrid(rows.grid, sheet);
        // The borders end at the row the funding rules report as gridEnd, and AMOUNT in column 6
        // is the one column given two decimals.
        finish(sheet, 6, rows.gridEnd, {6});
        deliver(engine, sheet, QStringLiteral("Funding"));
    });
}

} // namespace quillon::reports::sheets
