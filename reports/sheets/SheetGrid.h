#pragma once
// The cells a spreadsheet report computes, before they are written to a
// workbook: a sparse grid of values (a number, a text, or nothing), each
// with its bold flag and font colour index. The report's rules fill it; the
// writer copies it onto the sheet and adds the fixed formatting. Keeping the
// rows apart from the workbook lets them be checked cell by cell.

#include <QMap>
#include <QString>
#include <QVariant>

namespace quillon::reports::sheets {

// Font colour indexes of the reports (the spreadsheet's palette).
inline constexpr int kRed = 3;
inline constexpr int kBlue = 5;
// Background of the caption rows.
inline constexpr int kCaptionFill = 40;

struct GridCell {
    QVariant value;   // invalid: empty; double: a number; QString: a text
    bool bold = false;
    int colour = 0;   // 0: the font's own colour
};

class SheetGrid {
public:
    // Row and column counted from 1 (column 1 is A).
    void set(int row, int column, const QVariant& value, bool bold = false) {
        GridCell& c = m_rows[row][column];
        c.value = value;
        c.bold = bold;
        if (row > m_lastRow) m_lastRow = row;
    }
    void setColour(int row, int column, int colour) {
        m_rows[row][column].colour = colour;
        if (row > m_lastRow) m_lastRow = row;
    }
    void setBold(int row, int column, bool bold = true) {
        m_rows[row][column].bold = bold;
        if (row > m_lastRow) m_lastRow = row;
    }
    GridCell at(int row, int column) const { return m_rows.value(row).value(column); }
    // A cell's value as a number: an empty cell or a text counts 0.
    double number(int row, int column) const {
        const QVariant v = at(row, column).value;
        return v.typeId() == QMetaType::Double ? v.toDouble() : 0.0;
    }
    bool isEmpty(int row, int column) const { return !at(row, column).value.isValid(); }
    const QMap<int, QMap<int, GridCell>>& rows() const { return m_rows; }
    int lastRow() const { return m_lastRow; }

private:
    QMap<int, QMap<int, GridCell>> m_rows;
    int m_lastRow = 0;
};

// A1 letters of a column counted from 1.
inline QString columnLetter(int column) {
    QString s;
    while (column > 0) {
        const int r = (column - 1) % 26;
        s.prepend(QChar(u'A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

// One grid row as text, for checks and diagnostics: the cells that hold a
// value or a mark, blanks between them, as "E=100:u F=-10000:r D=TOTAL:b"
// (numbers to 15 significant digits; after ":" b bold, r red, u blue).
inline QString rowText(const SheetGrid& grid, int row) {
    QStringList parts;
    const QMap<int, GridCell> cells = grid.rows().value(row);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const GridCell& c = it.value();
        if (!c.value.isValid() && !c.bold && c.colour == 0) continue;
        QString text = columnLetter(it.key()) + u'=';
        if (c.value.typeId() == QMetaType::Double)
            text += QString::number(c.value.toDouble(), 'g', 15);
        else
            text += c.value.toString();
        QString marks;
        if (c.bold) marks += u'b';
        if (c.colour == kRed) marks += u'r';
        if (c.colour == kBlue) marks += u'u';
        if (!marks.isEmpty()) text += u':' + marks;
        parts << text;
    }
    return parts.join(u' ');
}

} // namespace quillon::reports::sheets
