/*
 * Turns the character grid of a RenderedReport into painted pages, a text document, a PDF file or,
 * from its TemplateTable, a spreadsheet. The widest line and the longest page fix one grid size
 * for the whole report, and both the page size and the painting scale are derived from it. Screen,
 * printer and PDF output meet in paintTemplatePage; paintTemplatePages adds page ranges and sheet
 * breaks, and writeTemplatePdf runs that over a memory buffer. Printing and PDF output report
 * failure as a text, empty meaning success, and a device's orientation has to be set before
 * painting starts.
 */
#include "templates/forms/TemplatePages.h"

#include "ReportWriter.h"
#include "SafeFile.h"
#include "Sheet.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QBuffer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace quillon::reports::templates {

namespace {

bool isBold(RenderedLine::Style style) {
    return style != RenderedLine::Style::Normal;
}

// Characters of the widest line: the report's own width, or wider when a
// line runs past it.
int gridColumns(const RenderedReport& report) {
    // Starting from at least 1 keeps the divisor in paintTemplatePage above zero for an empty
    // report. A width of 80 with one line of 96 characters gives 96.
    qsizetype columns = std::max(report.width, 1);
    for (const RenderedPage& page : report.pages)
        for (const RenderedLine& line : page.lines) columns = std::max(columns, line.text.size());
    return int(columns);
}

// A font's cell (advance, line spacing) and ascent as a device measures
// them, in the device's pixels.
struct Cell {
    double width;
    double height;
    double ascent;
};

Cell cellOf(const QFont& font, const QPaintDevice* device) {
    // Metrics taken for the target device give the cell in that device's pixels, so the same font
    // yields a larger cell on a high-resolution printer than on the screen.
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    return {metrics.horizontalAdvance(QLatin1Char('M')), metrics.lineSpacing(), metrics.ascent()};
}

} // namespace

QFont templateFont(double pointSize) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFixedPitch(true);
    // QFontInfo describes the font actually matched, not the one asked for, so a proportional
    // substitute is caught here and replaced by the system's fixed font.
    if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize);
    // Kerning would shift single characters and break the columns.
    font.setKerning(false);
    return font;
}

int templatePageLines(const RenderedReport& report) {
    qsizetype lines = 1;
    for (const RenderedPage& page : report.pages) lines = std::max(lines, page.lines.size());
    return int(lines);
}

QSizeF templatePageSize(const RenderedReport& report, double pointSize) {
    // Metrics without a device are the screen's, at its logical resolution;
    // points are 1/72 inch.
    const QFontMetricsF metrics(templateFont(pointSize));
    const double dpi = metrics.fontDpi();
    // At 96 dpi the factor is 0.75, so a cell 8 pixels wide counts as 6 points.
    const double toPoints = dpi > 0 ? 72.0 / dpi : 1.0;
    return {gridColumns(report) * metrics.horizontalAdvance(QLatin1Char('M')) * toPoints,
            templatePageLines(report) * metrics.lineSpacing() * toPoints};
}

void paintTemplatePage(QPainter& painter, const RenderedReport& report, int page, const QRectF& target) {
    if (page < 0 || page >= report.pages.size() || target.isEmpty()) return;
    QFont normal = templateFont(10);
    QFont bold = normal;
    bold.setBold(true);
    const Cell cell = cellOf(normal, painter.device());
    if (cell.width <= 0 || cell.height <= 0) return;
    // The smaller ratio wins, so the grid fits both ways without distortion. A grid of 800 x 1200
    // in a target of 400 x 900 gives min(0.5, 0.75) = 0.5 and leaves space at the bottom.
    const double scale = std::min(target.width() / (gridColumns(report) * cell.width),
                                  target.height() / (templatePageLines(report) * cell.height));

    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    const QList<RenderedLine>& lines = report.pages[page].lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        painter.setFont(isBold(lines[i].style) ? bold : normal);
        // drawText at a point takes the baseline, hence the ascent below the top of row i.
        painter.drawText(QPointF(0, i * cell.height + cell.ascent), lines[i].text);
    }
    painter.restore();
}

void fillTemplatePageDocument(QTextDocument& document, const RenderedReport& report, int page) {
    document.clear();
    document.setDefaultFont(templateFont(10));
    // A page out of range leaves the document empty but already in the viewer's face.
    if (page < 0 || page >= report.pages.size()) return;
    QTextCursor cursor(&document);
    QTextCharFormat normal;
    normal.setFontWeight(QFont::Normal);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QList<RenderedLine>& lines = report.pages[page].lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A cleared document still holds one empty block, which takes the first line; a break
        // before it would add a blank line to the plain text.
        if (i > 0) cursor.insertBlock();
        cursor.insertText(lines[i].text, isBold(lines[i].style) ? bold : normal);
    }
}

bool needsLandscape(const RenderedReport& report, const QPageLayout& layout) {
    QPageLayout portrait = layout;
    // Works on a copy turned to portrait, so the answer does not depend on how the device is
    // turned now. A4 with 10 mm side margins leaves 190 mm, about 539 points.
    portrait.setOrientation(QPageLayout::Portrait);
    return templatePageSize(report, 10).width() > portrait.paintRect(QPageLayout::Point).width();
}

void orientForReport(QPagedPaintDevice& device, const RenderedReport& report) {
    device.setPageOrientation(needsLandscape(report, device.pageLayout()) ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
}

QString paintTemplatePages(QPagedPaintDevice& device, const RenderedReport& report, int fromPage, int toPage) {
    int first = 0;
    int last = int(report.pages.size()) - 1;
    if (fromPage > 0 || toPage > 0) {
        first = std::max(fromPage, 1) - 1;
        // The 1-based range becomes 0-based indexes cut to the report: 2 to 3 gives 1 and 2, and
        // with toPage 0 the range runs to the last page.
        last = std::min(toPage > 0 ? toPage : last + 1, int(report.pages.size())) - 1;
    }
    QPainter painter;
    if (!painter.begin(&device)) return QStringLiteral("The printer could not be started.");
    // The painter's origin is the printable area's top-left corner.
    const QRectF area(QPointF(0, 0), device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first sheet, so a new one is asked for only between
        // pages.
        if (page > first && !device.newPage()) {
            painter.end();
            return QStringLiteral("The printer could not start a new page.");
        }
        paintTemplatePage(painter, report, page, area);
    }
    if (!painter.end()) return QStringLiteral("The printer could not finish the document.");
    return {};
}

QString writeTemplatePdf(const RenderedReport& report, const QString& path, const QString& title) {
    // Made in memory, then written whole by the file writer (never through a
    // link at the chosen name).
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    QString failure;
    {
        // The writer lives in its own scope and is gone before the buffer is closed and its bytes
        // go to the file.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Quillon"));
        writer.setTitle(title.isEmpty() ? report.title : title);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        orientForReport(writer, report);
        failure = paintTemplatePages(writer, report);
    }
    if (!failure.isEmpty()) return failure;
    file.close();
    try {
        writeFileWhole(path, bytes);
    } catch (const ReportFileError& e) {
        return e.description();
    }
    return {};
}

void fillTemplateSheet(sheets::Sheet& sheet, const TemplateTable& table) {
    for (qsizetype c = 0; c < table.captions.size(); ++c) sheet.setText(1, int(c) + 1, table.captions[c]);
    // Without captions the range would end at column 0, so it is skipped.
    if (!table.captions.isEmpty()) sheet.setBold(sheets::Range{1, 1, 1, int(table.captions.size())});
    int columns = int(table.captions.size());
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const int row = int(r) + 2;
        const QVariantList& values = table.rows[r];
        // A row may hold more values than there are captions; the widest one decides how far
        // autoFit reaches.
        columns = std::max(columns, int(values.size()));
        for (qsizetype c = 0; c < values.size(); ++c) {
            const QVariant& v = values[c];
            const int column = int(c) + 1;
            // A null value leaves its cell empty, while its column is still counted, so later
            // values stay in place.
            if (v.isNull()) continue;
            if (isNumberValue(v)) {
                sheet.setNumber(row, column, v.toDouble());
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::QDate:
                sheet.setText(row, column, v.toDate().toString(QStringLiteral("dd/MM/yyyy")));
                break;
            case QMetaType::QDateTime:
                sheet.setText(row, column, v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
                break;
            default:
                sheet.setText(row, column, v.toString());
                break;
            }
        }
    }
    // Row 1 holds the captions, so the last used row is one more than the number of detail rows.
    if (columns > 0) sheet.autoFit(sheets::Range{1, 1, std::max(1, int(table.rows.size()) + 1), columns});
}

} // namespace quillon::reports::templates
