#pragma once
// Rules the spreadsheet reports share for the values they put in cells.

#include "VB.h"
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

} // namespace quillon::reports::sheets
