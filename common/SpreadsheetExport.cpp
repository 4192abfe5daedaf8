/*
 * Exports a table of texts to a new workbook and asks the desktop to open it. exportToSpreadsheet
 * picks a free file name, writeSpreadsheet fills a Sheet with the headings and rows and has
 * writeSheet save it, and an empty returned path means that nothing was exported.
 * spreadsheetNumber decides which texts become numbers, both here and in Sheet::put.
 */
#include "SpreadsheetExport.h"

#include "Installation.h"
#include "Sheet.h"
#include "VB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


#include <algorithm>
#include <vector>

namespace quillon {

namespace {

constexpr qsizetype kMaxCellText = 32767;  // the longest text a cell holds
constexpr double kMaxColumnWidth = 100.0;  // widest column the widths grow to
constexpr double kBoldFactor = 1.1;        // bold headings are a little wider

// Width of a text in characters: its longest line.
qsizetype textWidth(const QString& text) {
    qsizetype widest = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) widest = std::max(widest, line.size());
    return widest;
}

} // namespace

std::optional<double> spreadsheetNumber(const QString& text) {
    const QString t = text.trimmed();
    // Turns down texts with a leading "&", such as "&H1F", and texts with a "d" in either case,
    // such as "1D5", before the VB conversion sees them. They stay text.
    if (t.startsWith(QLatin1Char('&')) || t.contains(QLatin1Char('d'), Qt::CaseInsensitive)) return std::nullopt;
    return vb::numericValue(text);
}

QString writeSpreadsheet(const QString& path, const QStringList& headers, const QList<QStringList>& rows) {
    using namespace sheets;
    Sheet sheet;
    std::vector<double> widths;
    // Grows the list on demand, because a row may have more cells than there are headings.
    auto widen = [&widths](std::size_t column, double width) {
        if (widths.size() <= column) widths.resize(column + 1, 0.0);
        widths[column] = std::max(widths[column], width);
    };

    const qsizetype columns = std::min<qsizetype>(headers.size(), kMaxColumn);
    for (qsizetype c = 0; c < columns; ++c) {
        const int column = static_cast<int>(c + 1);
        sheet.setText(1, column, headers.at(c));
        sheet.setBold({1, column, 1, column});
        // A heading of 10 characters counts as 10 * 1.1 = 11, and the margin added at the end
        // makes the column 12 wide.
        widen(static_cast<std::size_t>(c), static_cast<double>(textWidth(headers.at(c))) * kBoldFactor);
    }
    // One row is kept for the headings, so data index 0 goes to row 2. Rows and columns past the
    // limits are dropped, as Sheet would throw on them.
    const qsizetype lastRow = std::min<qsizetype>(rows.size(), kMaxRow - 1);
    for (qsizetype r = 0; r < lastRow; ++r) {
        const QStringList& cells = rows.at(r);
        const int row = static_cast<int>(r + 2);
        const qsizetype count = std::min<qsizetype>(cells.size(), kMaxColumn);
        for (qsizetype c = 0; c < count; ++c) {
            const QString& value = cells.at(c);
            if (value.isEmpty()) continue;
            const int column = static_cast<int>(c + 1);
            if (const auto number = spreadsheetNumber(value)) {
                sheet.setNumber(row, column, *number);
            } else {
                sheet.setText(row, column, value);
                // The text format keeps the value as text if someone edits the cell in the
                // spreadsheet later.
                sheet.setNumberFormat({row, column, row, column}, sheets::kText);
            }
            widen(static_cast<std::size_t>(c), static_cast<double>(textWidth(value.left(kMaxCellText))));
        }
    }
    // Columns without any text keep the default width.
    for (std::size_t c = 0; c < widths.size(); ++c)
        if (widths[c] > 0) sheet.setColumnWidth(static_cast<int>(c + 1), std::min(widths[c] + 1.0, kMaxColumnWidth));
    return writeSheet(sheet, path);
}

QString nextSpreadsheetPath(const QString& folder) {
    // Takes the lowest free number: with Book1.xlsx and Book3.xlsx present it returns Book2.xlsx.
    for (int n = 1;; ++n) {
        const QString path = QDir(folder).filePath(QStringLiteral("Book%1.xlsx").arg(n));
        if (!QFileInfo::exists(path)) return path;
    }
}

QString spreadsheetNotOpenedText(const QString& path) {
    return QStringLiteral("No program on this desktop opens spreadsheet files. The spreadsheet was written to ") +
           QDir::toNativeSeparators(path) + QLatin1Char('.');
}

QString exportToSpreadsheet(const QString& installFolder, Commands& commands, Prompter& prompter,
                            const QStringList& headers, const QList<QStringList>& rows) {
    const QString folder = exportFolder(installFolder);
    if (!QDir().mkpath(folder)) return {};
    const QString path = nextSpreadsheetPath(folder);
    if (!writeSpreadsheet(path, headers, rows).isEmpty()) {
        // The name was free when chosen, so this clears away only what the failed export may have
        // left.
        QFile::remove(path);
        return {};
    }
    // Failing to open is not a failed export: the user is told where the file is, and the path is
    // still returned.
    if (!commands.openWithDesktop(path)) prompter.message(spreadsheetNotOpenedText(path), Icon::Information, kAppTitle);
    return path;
}

} // namespace quillon
