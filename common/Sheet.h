#pragma once
// The spreadsheet output of the reports and of the screens' copy to a
// spreadsheet: one sheet built in memory, cell by cell, with the formatting
// calls a report makes (fonts, fills, number formats, alignment, borders,
// merges, hidden columns, fitted widths), then written once to an .xlsx
// workbook with libxlsxwriter and opened with the desktop's program.
//
// Rows and columns count from 1, as a report addresses them ("A1" is 1, 1).
//
// Formatting follows the spreadsheet's own rules: a cell starts with the
// format of its column (or the sheet's, when its column has none); formatting
// a column changes the column and every cell already in it; formatting a
// range of cells makes the cells that are not there yet (empty, formatted);
// formatting the whole sheet changes everything. Later formatting wins.
//
// A formula cell keeps its formula and the result the report computed, so the
// workbook shows the right figure before any recalculation and tests read it.
//
// It lives in quillon_common so that the screens' copy
// (SpreadsheetExport.h) and the report engine share the one writer.

#include "Seams.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace quillon::sheets {

// Colours are 0xRRGGBB.
using Rgb = quint32;
// The spreadsheet's colour value (0x00BBGGRR, as 255 is red and 16711680
// blue) as 0xRRGGBB.
Rgb fromColorValue(quint32 bgr);
// A colour index of the spreadsheet's standard palette (1 to 56); black for
// any other index.
Rgb paletteColor(int index);

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Bottom, Center, Top };
enum class Line { None, Thin };

// Number formats the reports use; any other format text is kept as given.
inline const QString kGeneral;                                 // ""
inline const QString kText = QStringLiteral("@");
inline const QString kWhole = QStringLiteral("0");
inline const QString kTwoPlaces = QStringLiteral("0.00");
// The "Comma" style: thousands separators and two places.
inline const QString kComma = QStringLiteral("#,##0.00");

struct CellStyle {
    QString fontName = QStringLiteral("Calibri");
    double fontSize = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Rgb fontColor = 0x000000;
    std::optional<Rgb> fill;     // solid interior colour
    QString numberFormat;        // kGeneral, kText, kWhole, ...
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    Line top = Line::None;
    Line bottom = Line::None;
    Line left = Line::None;
    Line right = Line::None;

    bool operator==(const CellStyle&) const = default;
};

// A change to a style, applied to a cell, a column or the sheet.
using StyleEdit = std::function<void(CellStyle&)>;

struct CellValue {
    enum class Kind { Empty, Text, Number, Formula };
    Kind kind = Kind::Empty;
    QString text;      // Text: the text; Formula: the formula ("=SUM(C6:C8)")
    double number = 0; // Number; Formula: the computed result

    bool operator==(const CellValue&) const = default;
};

// A block of cells, corners included. A whole-column reference ("B:D") spans
// rows 1 to kMaxRow.
struct Range {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;
};
inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxColumn = 16384;

// Column letters ("A", "Z", "AA") of a column number, and back (0 when not a
// column reference).
QString columnName(int column);
int columnNumber(const QString& letters);
// "A1", "A1:M999", "B:D", "C" as a Range; nullopt for anything else.
std::optional<Range> parseRange(const QString& reference);
// A range from A1 references; throws std::invalid_argument when not one.
Range range(const QString& reference);
// "C5" of row 5, column 3.
QString cellName(int row, int column);

class Sheet {
public:
    // --- values ---------------------------------------------------------
    // Text as the spreadsheet takes a typed value: a text that is numeric
    // (spreadsheetNumber) becomes a number unless the cell's number format
    // is text ("@"); an empty text empties the cell's value.
    void put(int row, int column, const QString& text);
    // Always a text cell ("=x" stays text; it never becomes a formula).
    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, double value);
    // A formula and the result the report computed for it.
    void setFormula(int row, int column, const QString& formula, double result);
    void clearValue(int row, int column);

    CellValue value(int row, int column) const;
    // The cell's text (Text) or empty.
    QString text(int row, int column) const;
    // The cell's number (Number, Formula) or 0 (an empty cell, a text by Val
    // as the spreadsheet adds it: not at all, so 0).
    double number(int row, int column) const;
    // The text the cell shows: numbers through their number format.
    QString displayText(int row, int column) const;

    // --- formatting -----------------------------------------------------
    // The format of a cell as it stands (its own, else its column's, else the
    // sheet's).
    CellStyle style(int row, int column) const;
    void formatCells(const Range& cells, const StyleEdit& edit);
    void formatColumns(int firstColumn, int lastColumn, const StyleEdit& edit);
    void formatSheet(const StyleEdit& edit);
    // A Range that spans whole columns (rows 1 to kMaxRow) formats the
    // columns; any other range formats its cells.
    void format(const Range& where, const StyleEdit& edit);

    // Shorthands over format().
    void setFont(const Range& where, const QString& name);
    void setFontSize(const Range& where, double size);
    void setBold(const Range& where, bool bold = true);
    void setFontColor(const Range& where, Rgb color);
    void setFill(const Range& where, Rgb color);
    void setNumberFormat(const Range& where, const QString& format);
    void setAlignment(const Range& where, HAlign align);
    void setVerticalAlignment(const Range& where, VAlign align);
    // A thin line around the block's outer edges.
    void borderAround(const Range& cells);

    // --- layout ---------------------------------------------------------
    // Merges a block. The value and format of its top-left cell show.
    void merge(const Range& cells);
    const QList<Range>& merges() const { return m_merges; }
    // The merged block a cell lies in, if any.
    std::optional<Range> mergeAt(int row, int column) const;

    void hideColumns(int firstColumn, int lastColumn, bool hidden = true);
    bool isHidden(int column) const { return m_hidden.value(column, false); }

    // Fits the width of each column of the block to the widest text its
    // cells show within the block's rows (merged cells do not count, as the
    // spreadsheet's AutoFit leaves them out). A column with nothing to show
    // keeps its width.
    void autoFit(const Range& cells);
    // Sets a column's width in characters.
    void setColumnWidth(int column, double width);
    // The width set or fitted, else nullopt (the default width).
    std::optional<double> columnWidth(int column) const;

    // Page setup: print on so many pages wide and tall (no zoom).
    void fitToPages(int wide, int tall);
    std::optional<QPair<int, int>> fitPages() const { return m_fitPages; }

    // --- extent ---------------------------------------------------------
    // The last row / column holding a value or a format (0 when none).
    int lastRow() const;
    int lastColumn() const;
    // The last row / column holding a value (0 when none).
    int lastValueRow() const;
    int lastValueColumn() const;
    bool hasCell(int row, int column) const { return m_cells.contains(key(row, column)); }

private:
    struct Cell {
        CellValue value;
        CellStyle style;
    };
    static qint64 key(int row, int column) { return (static_cast<qint64>(row) << 16) | column; }
    Cell& cell(int row, int column);
    CellStyle columnStyle(int column) const;

    CellStyle m_sheetStyle;
    QMap<int, CellStyle> m_columnStyles;
    QMap<qint64, Cell> m_cells;     // ordered by row, then column
    QList<Range> m_merges;
    QHash<int, bool> m_hidden;
    QMap<int, double> m_widths;
    std::optional<QPair<int, int>> m_fitPages;

    friend QString writeSheet(const Sheet& sheet, const QString& path);
};

// Width in characters of a text in a style, as the fitted widths count it:
// its longest line, scaled by the font size (11 is 1) and a little wider in
// bold, plus one character of margin.
double textWidth(const QString& text, const CellStyle& style);

// Writes the sheet as a one-sheet .xlsx workbook at path, whole: into a
// temporary file beside it, then renamed over path. Returns an empty text on
// success, else what failed (path is then left as it was). Texts are cut at a
// cell's limit of 32767 characters; cells past the sheet's limits are left
// out.
QString writeSheet(const Sheet& sheet, const QString& path);

// The report's spreadsheet file: "<name>-<user>.xlsx".
QString sheetFileName(const QString& name, const QString& user);

// Writes the sheet to folder/fileName (the folder made when missing) and
// opens it with the desktop's program through commands (none: not opened).
// Returns the file's path. Throws ReportFileError with what failed.
QString deliverSheet(const Sheet& sheet, const QString& folder, const QString& fileName, Commands* commands);

} // namespace quillon::sheets
