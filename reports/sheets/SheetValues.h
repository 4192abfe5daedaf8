#pragma once
// Rules the spreadsheet reports share for the values they put in cells.

#include "VB.h"
#include "sheets/Arbitrage.h"
#include "Sheet.h"
#include "sheets/SheetGrid.h"

#include <QVariant>

namespace quillon::reports::sheets {

// A text as it is; a null text leaves the cell empty.
inline QVariant textValue(const QString& text) {
    return text.isNull() ? QVariant() : QVariant(text);
}
// A quantity or count: empty at 0.
inline QVariant quantityValue(double value) {
    return value == 0 ? QVariant() : QVariant(value);
}
// An amount or average price: rounded to 2 decimals (halves to the even
// digit), empty when the rounded value is 0.
inline QVariant amountValue(double value) {
    const double rounded = vb::Round(value, 2);
    return rounded == 0 ? QVariant() : QVariant(rounded);
}
// Red below 0, blue above 0; at 0 the cell keeps its colour.
inline void colourBy(SheetGrid& grid, int row, int column, double value) {
    if (value < 0) grid.setColour(row, column, kRed);
    else if (value > 0) grid.setColour(row, column, kBlue);
}

// The combined arbitrage report's sheet: headings, the grid's cells, fonts,
// widths, number formats and the thin grid over A1:Q to the last row.
quillon::sheets::Sheet arbitrageSheet(const SheetGrid& grid, const ArbitrageCriteria& criteria);

} // namespace quillon::reports::sheets
