#include "SpreadsheetExport.h"

#include "Installation.h"
#include "VB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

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

QString errorText(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

} // namespace

std::optional<double> spreadsheetNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('&')) || t.contains(QLatin1Char('d'), Qt::CaseInsensitive)) return std::nullopt;
    return vb::numericValue(text);
}

QString writeSpreadsheet(const QString& path, const QStringList& headers, const QList<QStringList>& rows) {
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(fileName.constData());
    if (!book) return QStringLiteral("Cannot create the workbook %1.").arg(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format_index(text, 49);  // the built-in text format "@"

    std::vector<double> widths;
    auto widen = [&widths](std::size_t column, double width) {
        if (widths.size() <= column) widths.resize(column + 1, 0.0);
        widths[column] = std::max(widths[column], width);
    };
    QString failure;
    auto check = [&failure](lxw_error e) {
        if (e != LXW_NO_ERROR && failure.isEmpty()) failure = errorText(e);
    };
    auto writeText = [&](lxw_row_t row, lxw_col_t column, const QString& value, lxw_format* format) {
        const QByteArray utf8 = value.left(kMaxCellText).toUtf8();
        check(worksheet_write_string(sheet, row, column, utf8.constData(), format));
    };

    const qsizetype columns = std::min<qsizetype>(headers.size(), LXW_COL_MAX);
    for (qsizetype c = 0; c < columns; ++c) {
        writeText(0, static_cast<lxw_col_t>(c), headers.at(c), bold);
        widen(static_cast<std::size_t>(c), static_cast<double>(textWidth(headers.at(c))) * kBoldFactor);
    }
    const qsizetype lastRow = std::min<qsizetype>(rows.size(), LXW_ROW_MAX - 1);
    for (qsizetype r = 0; r < lastRow; ++r) {
        const QStringList& cells = rows.at(r);
        const auto row = static_cast<lxw_row_t>(r + 1);
        const qsizetype count = std::min<qsizetype>(cells.size(), LXW_COL_MAX);
        for (qsizetype c = 0; c < count; ++c) {
            const QString& value = cells.at(c);
            if (value.isEmpty()) continue;
            const auto column = static_cast<lxw_col_t>(c);
            if (const auto number = spreadsheetNumber(value))
                check(worksheet_write_number(sheet, row, column, *number, nullptr));
            else
                writeText(row, column, value, text);
            widen(static_cast<std::size_t>(c), static_cast<double>(textWidth(value.left(kMaxCellText))));
        }
    }
    for (std::size_t c = 0; c < widths.size(); ++c) {
        if (widths[c] <= 0) continue;
        const double width = std::min(widths[c] + 1.0, kMaxColumnWidth);
        check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr));
    }

    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) return QStringLiteral("%1: %2").arg(path, errorText(closed));
    return failure;
}

QString nextSpreadsheetPath(const QString& folder) {
    for (int n = 1;; ++n) {
        const QString path = QDir(folder).filePath(QStringLiteral("Book%1.xlsx").arg(n));
        if (!QFileInfo::exists(path)) return path;
    }
}

QString exportToSpreadsheet(const QString& installFolder, Commands& commands, const QStringList& headers,
                            const QList<QStringList>& rows) {
    const QString folder = exportFolder(installFolder);
    if (!QDir().mkpath(folder)) return {};
    const QString path = nextSpreadsheetPath(folder);
    if (!writeSpreadsheet(path, headers, rows).isEmpty()) {
        QFile::remove(path);
        return {};
    }
    commands.openWithDesktop(path);
    return path;
}

} // namespace quillon
