/*
 * Builds one spreadsheet page in memory and writes it to an .xlsx workbook through libxlsxwriter.
 * Values and styles sit in a map keyed by row and column. A cell takes a full copy of its column's
 * or the sheet's style when it is created, so later column or sheet formatting has to visit the
 * existing cells too. Reading a cell never creates it; setting a value or formatting a block of
 * cells does. writeSheet sends columns, merged blocks and cells, in that order, to a temporary
 * file that replaces the target only when complete, and deliverSheet turns its error text into an
 * exception.
 */
#include "Sheet.h"

#include "ReportWriter.h"
#include "SafeFile.h"
#include "SpreadsheetExport.h"
#include "VB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quillon::sheets {

namespace {

constexpr qsizetype kMaxCellText = 32767;  // the longest text a cell holds
constexpr double kMaxColumnWidth = 100.0;  // widest column a fitted width grows to

// The spreadsheet's standard palette, indexes 1 to 56.
constexpr Rgb kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Tells a reference such as "B:D" from a block of cells, so that format() can change a few column
// styles instead of creating over a million cells per column.
bool wholeColumns(const Range& r) { return r.firstRow <= 1 && r.lastRow >= kMaxRow; }

// A number through the formats the reports use, as the spreadsheet shows it.
QString formatNumber(double value, const QString& format) {
    if (format == kWhole) return vb::Format(value, QStringLiteral("0"));
    if (format == kTwoPlaces) return vb::Format(value, QStringLiteral("0.00"));
    if (format == kComma) {
        // The sign is taken off first so that the comma positions count digits only. For
        // 1234567.891 the digits are "1234567.89" with the point at 7, and commas go in at 4 and
        // then 1, giving "1,234,567.89". Working from right to left keeps the smaller positions
        // valid, and stopping at 0 avoids a leading comma.
        QString digits = vb::Format(std::fabs(value), QStringLiteral("0.00"));
        const qsizetype point = digits.indexOf(QLatin1Char('.'));
        for (qsizetype i = point - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
        // A small negative that rounds to zero loses its sign: -0.001 shows as "0.00", not
        // "-0.00".
        return (value < 0 && digits != QLatin1String("0.00") ? QStringLiteral("-") : QString()) + digits;
    }
    // General: up to 11 significant figures, no trailing zeros.
    QString text = QString::number(value, 'g', 11);
    // Very large or small values come out in exponent form, and the spreadsheet writes that with a
    // capital: 1e12 gives "1E+12".
    if (text.contains(QLatin1Char('e'))) text = text.toUpper();
    return text;
}

} // namespace

Rgb fromColorValue(quint32 bgr) {
    // Swaps the lowest and third bytes and leaves green in place: 0x00102030 becomes 0x302010. The
    // top byte is dropped.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

Rgb paletteColor(int index) { return index >= 1 && index <= 56 ? kPalette[index - 1] : 0x000000; }

// Column letters are a base 26 count without a zero digit, hence the subtraction of 1 before both
// the remainder and the division. Column 28 gives remainder 1, "B", then (28 - 1) / 26 = 1, which
// gives "A", so the name is "AB". Zero or a negative number gives an empty name.
QString columnName(int column) {
    QString name;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        name.prepend(QLatin1Char(static_cast<char>('A' + digit)));
        column = (column - 1) / 26;
    }
    return name;
}

int columnNumber(const QString& letters) {
    // Three letters are enough for the last column, "XFD" = 24 * 676 + 6 * 26 + 4 = 16384, and the
    // limit keeps the sum far from overflow. "ZZZ" still passes here and is turned down by the
    // range check at the end.
    if (letters.isEmpty() || letters.size() > 3) return 0;
    int n = 0;
    for (const QChar ch : letters) {
        const QChar u = ch.toUpper();
        if (u < QLatin1Char('A') || u > QLatin1Char('Z')) return 0;
        n = n * 26 + (u.unicode() - 'A' + 1);
    }
    return n <= kMaxColumn ? n : 0;
}

QString cellName(int row, int column) { return columnName(column) + QString::number(row); }

namespace {

// One corner: "A1" (row and column) or "A" (column only; row 0).
std::optional<QPair<int, int>> parseCorner(const QString& text) {
    // Splits the text at its first non-letter. Letters outside A to Z also pass this loop, but
    // columnNumber then returns 0 for them.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isLetter()) ++i;
    const int column = columnNumber(text.left(i));
    if (column == 0) return std::nullopt;
    if (i == text.size()) return QPair<int, int>(0, column);
    bool ok = false;
    const int row = text.mid(i).toInt(&ok);
    // toInt accepts a sign, so "A+1" would otherwise read as row 1. "A-1" already fails the row
    // check.
    if (!ok || row < 1 || row > kMaxRow || text.at(i) == QLatin1Char('+')) return std::nullopt;
    return QPair<int, int>(row, column);
}

} // namespace

std::optional<Range> parseRange(const QString& reference) {
    const QStringList parts = reference.trimmed().split(QLatin1Char(':'));
    if (parts.size() > 2) return std::nullopt;
    // With no colon, first and last are the same part, so "C5" becomes a block of one cell and "C"
    // a single whole column.
    const auto a = parseCorner(parts.first());
    const auto b = parseCorner(parts.last());
    if (!a || !b) return std::nullopt;
    // Both corners must be of the same sort: "A1:B" mixes a cell with a column and is rejected.
    if ((a->first == 0) != (b->first == 0)) return std::nullopt;
    Range r;
    if (a->first == 0) {
        r.firstRow = 1;
        r.lastRow = kMaxRow;
    } else {
        // Corners may come in any order: "C5:A2" gives rows 2 to 5 and columns 1 to 3. Code that
        // walks a Range relies on first being no greater than last.
        r.firstRow = std::min(a->first, b->first);
        r.lastRow = std::max(a->first, b->first);
    }
    r.firstColumn = std::min(a->second, b->second);
    r.lastColumn = std::max(a->second, b->second);
    return r;
}

Range range(const QString& reference) {
    const auto r = parseRange(reference);
    if (!r) throw std::invalid_argument("Not a cell reference: " + reference.toStdString());
    return *r;
}

// --- Sheet ----------------------------------------------------------------

CellStyle Sheet::columnStyle(int column) const { return m_columnStyles.value(column, m_sheetStyle); }

// The one place where cells are created, and where positions are checked against the sheet's
// limits. A new cell starts empty with its column's current style. Call it only when creating the
// cell is acceptable, since even an empty formatted cell counts in lastRow() and lastColumn().
Sheet::Cell& Sheet::cell(int row, int column) {
    if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn)
        throw std::out_of_range("Cell outside the sheet: row " + std::to_string(row) + ", column " +
                                std::to_string(column));
    auto it = m_cells.find(key(row, column));
    if (it == m_cells.end()) it = m_cells.insert(key(row, column), Cell{CellValue{}, columnStyle(column)});
    return *it;
}

void Sheet::put(int row, int column, const QString& text) {
    Cell& c = cell(row, column);
    if (text.isEmpty()) {
        c.value = {};
        return;
    }
    // The cell's format is looked at when the text arrives, so "@" has to be set before put() to
    // keep a numeric text as text. Setting it afterwards does not turn a stored number back into
    // its text.
    if (c.style.numberFormat != kText) {
        if (const auto n = spreadsheetNumber(text)) {
            c.value = {CellValue::Kind::Number, {}, *n};
            return;
        }
    }
    c.value = {CellValue::Kind::Text, text, 0};
}

void Sheet::setText(int row, int column, const QString& text) {
    // Empty text still creates the cell, and a value replaced here leaves the style alone.
    cell(row, column).value =
        text.isEmpty() ? CellValue{} : CellValue{CellValue::Kind::Text, text.left(kMaxCellText), 0};
}

void Sheet::setNumber(int row, int column, double value) {
    cell(row, column).value = {CellValue::Kind::Number, {}, value};
}

void Sheet::setFormula(int row, int column, const QString& formula, double result) {
    cell(row, column).value = {CellValue::Kind::Formula, formula, result};
}

void Sheet::clearValue(int row, int column) {
    // Without the check, clearing a cell that does not exist would create it and could extend
    // lastRow() and lastColumn().
    if (hasCell(row, column)) cell(row, column).value = {};
}

CellValue Sheet::value(int row, int column) const {
    const auto it = m_cells.constFind(key(row, column));
    return it == m_cells.cend() ? CellValue{} : it->value;
}

QString Sheet::text(int row, int column) const {
    const CellValue v = value(row, column);
    return v.kind == CellValue::Kind::Text ? v.text : QString();
}

double Sheet::number(int row, int column) const {
    const CellValue v = value(row, column);
    // A numeric-looking text cell counts as 0 here, since only the kind decides and the text is
    // not parsed.
    return v.kind == CellValue::Kind::Number || v.kind == CellValue::Kind::Formula ? v.number : 0.0;
}

QString Sheet::displayText(int row, int column) const {
    const CellValue v = value(row, column);
    switch (v.kind) {
    case CellValue::Kind::Empty: return {};
    case CellValue::Kind::Text: return v.text;
    case CellValue::Kind::Number:
    case CellValue::Kind::Formula: return formatNumber(v.number, style(row, column).numberFormat);
    }
    return {};
}

CellStyle Sheet::style(int row, int column) const {
    const auto it = m_cells.constFind(key(row, column));
    return it == m_cells.cend() ? columnStyle(column) : it->style;
}

// Creates each missing cell in the block, so the cost and the stored cells grow with its area. A
// block reaching past the sheet throws std::out_of_range from cell(), after the cells before that
// point have been changed.
void Sheet::formatCells(const Range& cells, const StyleEdit& edit) {
    for (int r = cells.firstRow; r <= cells.lastRow; ++r)
        for (int c = cells.firstColumn; c <= cells.lastColumn; ++c) edit(cell(r, c).style);
}

void Sheet::formatColumns(int firstColumn, int lastColumn, const StyleEdit& edit) {
    for (int c = firstColumn; c <= lastColumn; ++c) {
        // A column without a style of its own starts from the sheet's style, and from then on
        // holds a separate copy.
        CellStyle s = columnStyle(c);
        edit(s);
        m_columnStyles.insert(c, s);
    }
    // Existing cells hold their own styles, so the edit runs on each of them too. It is applied to
    // the cell's style rather than replacing it, which keeps settings the edit does not touch. The
    // lower 16 bits of the key are the column.
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        const int c = static_cast<int>(it.key() & 0xFFFF);
        if (c >= firstColumn && c <= lastColumn) edit(it->style);
    }
}

// Changes all three levels. Columns and cells do not look back at the sheet's style once they have
// their own, so editing only m_sheetStyle would leave them as they were.
void Sheet::formatSheet(const StyleEdit& edit) {
    edit(m_sheetStyle);
    for (CellStyle& s : m_columnStyles) edit(s);
    for (Cell& c : m_cells) edit(c.style);
}

void Sheet::format(const Range& where, const StyleEdit& edit) {
    if (wholeColumns(where))
        formatColumns(where.firstColumn, where.lastColumn, edit);
    else
        formatCells(where, edit);
}

void Sheet::setFont(const Range& where, const QString& name) {
    format(where, [&](CellStyle& s) { s.fontName = name; });
}
void Sheet::setFontSize(const Range& where, double size) {
    format(where, [&](CellStyle& s) { s.fontSize = size; });
}
void Sheet::setBold(const Range& where, bool bold) {
    format(where, [&](CellStyle& s) { s.bold = bold; });
}
void Sheet::setFontColor(const Range& where, Rgb color) {
    format(where, [&](CellStyle& s) { s.fontColor = color; });
}
void Sheet::setFill(const Range& where, Rgb color) {
    format(where, [&](CellStyle& s) { s.fill = color; });
}
void Sheet::setNumberFormat(const Range& where, const QString& fmt) {
    format(where, [&](CellStyle& s) { s.numberFormat = fmt; });
}
void Sheet::setAlignment(const Range& where, HAlign align) {
    format(where, [&](CellStyle& s) { s.hAlign = align; });
}
void Sheet::setVerticalAlignment(const Range& where, VAlign align) {
    format(where, [&](CellStyle& s) { s.vAlign = align; });
}

// Each strip sets one side and leaves the other three, so corners collect two lines. For B2:D4, B2
// gets top and left, D4 gets bottom and right, and the middle cell C3 is not touched.
void Sheet::borderAround(const Range& b) {
    formatCells({b.firstRow, b.firstColumn, b.firstRow, b.lastColumn}, [](CellStyle& s) { s.top = Line::Thin; });
    formatCells({b.lastRow, b.firstColumn, b.lastRow, b.lastColumn}, [](CellStyle& s) { s.bottom = Line::Thin; });
    formatCells({b.firstRow, b.firstColumn, b.lastRow, b.firstColumn}, [](CellStyle& s) { s.left = Line::Thin; });
    formatCells({b.firstRow, b.lastColumn, b.lastRow, b.lastColumn}, [](CellStyle& s) { s.right = Line::Thin; });
}

void Sheet::merge(const Range& cells) {
    // A single cell is no block to merge, and returning here also leaves any earlier block around
    // it in place.
    if (cells.firstRow == cells.lastRow && cells.firstColumn == cells.lastColumn) return;
    // A block that overlaps an earlier one replaces it, as merging again does.
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(),
                                  [&](const Range& m) {
                                      // Two blocks overlap unless one lies wholly above, below,
                                      // left or right of the other. Dropping the overlapping ones
                                      // keeps m_merges free of overlaps, so mergeAt() can return
                                      // the first match.
                                      return !(m.lastRow < cells.firstRow || m.firstRow > cells.lastRow ||
                                               m.lastColumn < cells.firstColumn || m.firstColumn > cells.lastColumn);
                                  }),
                   m_merges.end());
    m_merges.append(cells);
    // Makes sure the top-left cell exists, as its value and style stand for the block. Values in
    // the block's other cells are not cleared.
    cell(cells.firstRow, cells.firstColumn);
}

std::optional<Range> Sheet::mergeAt(int row, int column) const {
    for (const Range& m : m_merges)
        if (row >= m.firstRow && row <= m.lastRow && column >= m.firstColumn && column <= m.lastColumn) return m;
    return std::nullopt;
}

void Sheet::hideColumns(int firstColumn, int lastColumn, bool hidden) {
    for (int c = firstColumn; c <= lastColumn; ++c) m_hidden.insert(c, hidden);
}

// Text of 10 characters at size 14 in bold scales by 14 / 11 * 1.1 = 1.4, giving 14, plus 1 of
// margin: 15. Empty text returns 0 without the margin, which autoFit takes as nothing to show. A
// size of 0 or less counts as 11.
double textWidth(const QString& text, const CellStyle& style) {
    qsizetype widest = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) widest = std::max(widest, line.size());
    if (widest == 0) return 0;
    const double scale = (style.fontSize > 0 ? style.fontSize : 11) / 11.0 * (style.bold ? 1.1 : 1.0);
    return std::round(static_cast<double>(widest) * scale * 100.0) / 100.0 + 1.0;
}

// Measures the cells as they stand now, so call it after the values, number formats and fonts are
// set. A fitted width replaces an earlier one even when it is narrower, and stops at
// kMaxColumnWidth.
void Sheet::autoFit(const Range& cells) {
    QMap<int, double> widest;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        const int r = static_cast<int>(it.key() >> 16);
        const int c = static_cast<int>(it.key() & 0xFFFF);
        if (r < cells.firstRow || r > cells.lastRow || c < cells.firstColumn || c > cells.lastColumn) continue;
        if (mergeAt(r, c)) continue;
        const double w = textWidth(displayText(r, c), it->style);
        if (w > widest.value(c, 0)) widest.insert(c, w);
    }
    for (auto it = widest.cbegin(); it != widest.cend(); ++it)
        m_widths.insert(it.key(), std::min(it.value(), kMaxColumnWidth));
}

void Sheet::setColumnWidth(int column, double width) { m_widths.insert(column, width); }

std::optional<double> Sheet::columnWidth(int column) const {
    const auto it = m_widths.constFind(column);
    if (it == m_widths.cend()) return std::nullopt;
    return *it;
}

void Sheet::fitToPages(int wide, int tall) { m_fitPages = QPair<int, int>(wide, tall); }

// The row is in the key's upper bits, so the last key belongs to the lowest row in the sheet.
// lastColumn() has no such shortcut and looks at each cell.
int Sheet::lastRow() const { return m_cells.isEmpty() ? 0 : static_cast<int>(m_cells.lastKey() >> 16); }

int Sheet::lastColumn() const {
    int last = 0;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        last = std::max(last, static_cast<int>(it.key() & 0xFFFF));
    return last;
}

int Sheet::lastValueRow() const {
    // Walks backwards from the end, so the first cell with a value is already in the last such
    // row.
    for (auto it = m_cells.cend(); it != m_cells.cbegin();) {
        --it;
        if (it->value.kind != CellValue::Kind::Empty) return static_cast<int>(it.key() >> 16);
    }
    return 0;
}

int Sheet::lastValueColumn() const {
    int last = 0;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
        if (it->value.kind != CellValue::Kind::Empty) last = std::max(last, static_cast<int>(it.key() & 0xFFFF));
    return last;
}

// --- writing ----------------------------------------------------------------

namespace {

lxw_color_t lxwColor(Rgb rgb) { return rgb == 0 ? 0x1000000 : rgb; }  // 0 means "no colour" to the writer

uint8_t lxwLine(Line line) { return line == Line::Thin ? LXW_BORDER_THIN : LXW_BORDER_NONE; }

// The workbook's formats, one per distinct style.
class Formats {
public:
    explicit Formats(lxw_workbook* book) : m_book(book) {}

    lxw_format* get(const CellStyle& s) {
        // A linear search over the styles seen so far, which costs little while a sheet uses few
        // distinct ones. get() runs for each cell that is not plain.
        for (const auto& [style, format] : m_formats)
            if (style == s) return format;
        lxw_format* f = workbook_add_format(m_book);
        const QByteArray font = s.fontName.toUtf8();
        format_set_font_name(f, font.constData());
        format_set_font_size(f, s.fontSize);
        if (s.bold) format_set_bold(f);
        if (s.italic) format_set_italic(f);
        if (s.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
        // Black is the default font colour and needs no call. A fill is optional instead, so a
        // black fill is told apart from none and passes through lxwColor.
        if (s.fontColor != 0) format_set_font_color(f, lxwColor(s.fontColor));
        if (s.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxwColor(*s.fill));
        }
        if (s.numberFormat == kText)
            format_set_num_format_index(f, 49);
        else if (!s.numberFormat.isEmpty()) {
            const QByteArray nf = s.numberFormat.toUtf8();
            format_set_num_format(f, nf.constData());
        }
        switch (s.hAlign) {
        case HAlign::General: break;
        case HAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
        case HAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
        case HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
        }
        switch (s.vAlign) {
        case VAlign::Bottom: break;
        case VAlign::Center: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
        case VAlign::Top: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
        }
        if (s.wrap) format_set_text_wrap(f);
        if (s.top != Line::None) format_set_top(f, lxwLine(s.top));
        if (s.bottom != Line::None) format_set_bottom(f, lxwLine(s.bottom));
        if (s.left != Line::None) format_set_left(f, lxwLine(s.left));
        if (s.right != Line::None) format_set_right(f, lxwLine(s.right));
        m_formats.emplace_back(s, f);
        return f;
    }

private:
    lxw_workbook* m_book;
    std::vector<std::pair<CellStyle, lxw_format*>> m_formats;
};

QString errorText(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

} // namespace

// Errors come back as text. A failed library call does not end the function early, because
// workbook_close has to run to free the workbook; the failure is dealt with after that.
QString writeSheet(const Sheet& sheet, const QString& path) {
    const QFileInfo target(path);
    QString temporary;
    {
        // Only reserves a unique name in the target's own folder, which lets the final replacement
        // stay within one file system. The block ends before the workbook is opened, so the file
        // is closed by then, and auto-removal is off because the file must outlive this object.
        // Later failures therefore have to remove it themselves.
        QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open()) return QStringLiteral("Cannot write in %1: %2").arg(target.absolutePath(), file.errorString());
        temporary = file.fileName();
    }
    const QByteArray fileName = QFile::encodeName(temporary);
    lxw_workbook* book = workbook_new(fileName.constData());
    if (!book) {
        QFile::remove(temporary);
        return QStringLiteral("Cannot create the workbook %1.").arg(path);
    }
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    Formats formats(book);
    QString failure;
    // Keeps the first error only, since later ones may just follow from it.
    auto check = [&failure](lxw_error e) {
        if (e != LXW_NO_ERROR && failure.isEmpty()) failure = errorText(e);
    };
    const CellStyle plain;

    // Columns: format, width, hidden. Runs of equal settings go as one call.
    QList<int> columns = sheet.m_columnStyles.keys();
    // A column may have a style, a hidden setting and a width at once. The three key lists are
    // joined, sorted and stripped of duplicates so that each column is set once with all its
    // settings together; separate calls would overwrite one another.
    for (auto it = sheet.m_hidden.cbegin(); it != sheet.m_hidden.cend(); ++it) columns << it.key();
    columns << sheet.m_widths.keys();
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    for (const int c : columns) {
        if (c < 1 || c > LXW_COL_MAX) continue;
        const CellStyle s = sheet.columnStyle(c);
        // A null format means the workbook's default, which matches a default CellStyle.
        lxw_format* f = s == plain ? nullptr : formats.get(s);
        lxw_row_col_options options{};
        options.hidden = sheet.isHidden(c) ? 1 : 0;
        const double width = sheet.columnWidth(c).value_or(LXW_DEF_COL_WIDTH);
        // The library counts from 0, so column 1 goes out as 0. The same shift applies to rows and
        // columns below.
        check(worksheet_set_column_opt(ws, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1), width, f,
                                       &options));
    }

    // Merged blocks first; their cells are written over below.
    for (const Range& m : sheet.m_merges) {
        if (m.lastRow > static_cast<int>(LXW_ROW_MAX) || m.lastColumn > static_cast<int>(LXW_COL_MAX)) continue;
        // The merge call fills the block with an empty string and its format. Run after the cells,
        // it would wipe the top-left value.
        check(worksheet_merge_range(ws, static_cast<lxw_row_t>(m.firstRow - 1),
                                    static_cast<lxw_col_t>(m.firstColumn - 1), static_cast<lxw_row_t>(m.lastRow - 1),
                                    static_cast<lxw_col_t>(m.lastColumn - 1), "",
                                    formats.get(sheet.style(m.firstRow, m.firstColumn))));
    }

    for (auto it = sheet.m_cells.cbegin(); it != sheet.m_cells.cend(); ++it) {
        const int r = static_cast<int>(it.key() >> 16);
        const int c = static_cast<int>(it.key() & 0xFFFF);
        if (r > static_cast<int>(LXW_ROW_MAX) || c > static_cast<int>(LXW_COL_MAX)) continue;
        const auto row = static_cast<lxw_row_t>(r - 1);
        const auto col = static_cast<lxw_col_t>(c - 1);
        // A merged block's other cells take the block's format.
        const auto block = sheet.mergeAt(r, c);
        // The block's format is used for each of its cells, so that writing a value does not undo
        // the format the merge gave it.
        const CellStyle s = block ? sheet.style(block->firstRow, block->firstColumn) : it->style;
        lxw_format* f = s == plain ? nullptr : formats.get(s);
        const CellValue& v = it->value;
        switch (v.kind) {
        case CellValue::Kind::Empty:
            // Empty cells in a block were already written by the merge. Outside a block, an empty
            // cell matters only for its format, and the library ignores a blank without one.
            if (!block) check(worksheet_write_blank(ws, row, col, f));
            break;
        case CellValue::Kind::Text: {
            // Cut again here because put() stores text at full length, unlike setText().
            const QByteArray utf8 = v.text.left(kMaxCellText).toUtf8();
            check(worksheet_write_string(ws, row, col, utf8.constData(), f));
            break;
        }
        case CellValue::Kind::Number: check(worksheet_write_number(ws, row, col, v.number, f)); break;
        case CellValue::Kind::Formula: {
            const QByteArray utf8 = v.text.toUtf8();
            check(worksheet_write_formula_num(ws, row, col, utf8.constData(), f, v.number));
            break;
        }
        }
    }

    if (sheet.m_fitPages)
        worksheet_fit_to_pages(ws, static_cast<uint16_t>(sheet.m_fitPages->first),
                               static_cast<uint16_t>(sheet.m_fitPages->second));

    // Writes out the file and frees the workbook and its formats, whether or not it succeeds.
    // Neither book, ws nor formats may be used after this.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR && failure.isEmpty()) failure = QStringLiteral("%1: %2").arg(path, errorText(closed));
    // One failed call is enough to discard the whole workbook, so a partly filled sheet never
    // replaces the file at path.
    if (!failure.isEmpty()) {
        QFile::remove(temporary);
        return failure;
    }
    try {
        replaceWithFile(temporary, path);
    } catch (const ReportFileError& e) {
        return e.description();
    }
    return {};
}

QString sheetFileName(const QString& name, const QString& user) {
    return name + QLatin1Char('-') + user + QStringLiteral(".xlsx");
}

// Opening comes last, after the finished file is in place. mkpath also succeeds when the folder
// already exists.
QString deliverSheet(const Sheet& sheet, const QString& folder, const QString& fileName, Commands* commands) {
    if (!QDir().mkpath(folder)) throw ReportFileError(QStringLiteral("Path not found: %1").arg(folder));
    const QString path = QDir(folder).filePath(fileName);
    const QString failure = writeSheet(sheet, path);
    if (!failure.isEmpty()) throw ReportFileError(failure);
    if (commands) commands->openWithDesktop(path);
    return path;
}

} // namespace quillon::sheets
