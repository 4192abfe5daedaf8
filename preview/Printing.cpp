/*
 * Prints a report on a page printer and lays out rendered text as a document. The report is cut
 * into blocks that pass through the block file, are rendered there and back into styled text, and
 * go to the printer once per copy. The Qt printer builds a fresh document for a block, filled by
 * the same routine that applies style runs to any document, and paints it sheet by sheet. Failures
 * leave as PreviewError, which ends the remaining blocks.
 */
#include "Printing.h"

#include "Objects.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QTextCursor>
#include <QTextDocument>

namespace quillon::preview {

void printInBlocks(const ReportFile& report, int pageLength, const QString& blockFile, const CodeColours& colours,
                   const QFont& font, int copies, BlockPrinter& printer) {
    // The loop below advances by this length, so zero or less would never reach the end.
    if (pageLength < 1) throw PreviewError{11, QStringLiteral("Division by zero")};
    for (qsizetype first = 0; first < report.lineCount(); first += pageLength) {
        // Collect the block in the block file and read it back from there.
        writeLines(blockFile, report.lines(first, pageLength));
        const ReportFile block(blockFile);
        const RenderedText rendered = renderPrinterCodes(pageText(block.lines(0, block.lineCount())), colours);
        // ReportFile has already read the block into memory, so the file can be emptied before the
        // printing, which may throw.
        writeLines(blockFile, {});
        for (int copy = 0; copy < std::max(copies, 1); ++copy) printer.printDocument(rendered, font);
    }
    // Needed for a report without lines, where the loop never touches the block file.
    writeLines(blockFile, {});
}

QtBlockPrinter::QtBlockPrinter() : m_printer(QPrinter::HighResolution) {}

int QtBlockPrinter::choosePrinter(QWidget* parent) {
    QPrintDialog dialog(&m_printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) throw PreviewError{32755, QStringLiteral("Cancel was selected.")};
    // Read here because printDocument sets the printer's own count to 1; the caller repeats the
    // blocks instead.
    return std::max(m_printer.copyCount(), 1);
}

void QtBlockPrinter::printDocument(const RenderedText& block, const QFont& font) {
    // The copies are printed as documents of their own, so the printer
    // itself prints each document once.
    m_printer.setCopyCount(1);
    m_printer.setPageSize(QPageSize(QPageSize::Letter));
    // Puts the painter's origin at the paper's corner, so the margins below are measured from the
    // paper's edge.
    m_printer.setFullPage(true);

    QTextDocument document;
    // Set before the text is laid out, so that point sizes are measured at the printer's
    // resolution.
    document.documentLayout()->setPaintDevice(&m_printer);
    document.setDocumentMargin(0);
    fillDocument(document, block, font);

    QPainter painter;
    if (!painter.begin(&m_printer)) throw PreviewError{482, QStringLiteral("Printer error")};
    // At 1200 dots per inch the left margin of 1350 twips becomes 1125 dots.
    const double dots = m_printer.resolution() / 1440.0;    // per twip
    const QRectF paper = m_printer.paperRect(QPrinter::DevicePixel);
    const QRectF body(1350 * dots, 200 * dots, paper.width() - 1350 * dots, paper.height() - 200 * dots);
    // The page count depends on this size, so it must be set before pageCount is read.
    document.setPageSize(body.size());
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !m_printer.newPage()) {
            painter.end();
            throw PreviewError{482, QStringLiteral("Printer error")};
        }
        const QRectF shown(0, page * body.height(), body.width(), body.height());
        painter.save();
        // Sheets lie one below the other in the document; this moves the current one up to the top
        // margin, and the clip rectangle keeps its neighbours out.
        painter.translate(body.left(), body.top() - shown.top());
        document.drawContents(&painter, shown);
        painter.restore();
    }
    if (!painter.end()) throw PreviewError{482, QStringLiteral("Printer error")};
}

void fillDocument(QTextDocument& document, const RenderedText& text, const QFont& font) {
    document.setDefaultFont(font);
    document.setPlainText(text.text);
    QTextCursor cursor(&document);
    for (const StyledRun& run : text.runs) {
        if (run.style == CharStyle{}) continue;
        // A line break takes one position in the document as in the text, so run offsets serve
        // directly as cursor positions.
        cursor.setPosition(int(run.start));
        cursor.setPosition(int(run.start + run.length), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontWeight(run.style.bold ? QFont::Bold : QFont::Normal);
        format.setFontPointSize(run.style.pointSize);
        if (run.style.colour.isValid()) format.setForeground(run.style.colour);
        cursor.mergeCharFormat(format);
    }
}

QFont pageFont(const QString& rememberedFamily) {
    QFont font(rememberedFamily.isEmpty() ? QStringLiteral("Lucida Console") : rememberedFamily);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(kNormalSize);
    font.setBold(false);
    return font;
}

} // namespace quillon::preview
