#pragma once
// Printing a report from the previewer.
//
// Raw: the file, printer codes and all, goes to the print spooler
// (`lp -d DEVICE -o raw FILE`) so that a dot-matrix printer acts on the codes
// itself. Page printer: the file goes out one page-length block at a
// time, each block rendered as on screen and printed as a print document of
// its own, once for every copy.

#include "PrinterCodes.h"
#include "ReportWriter.h"
#include "ReportPages.h"

#include <QFont>
#include <QPrinter>
#include <QString>
#include <QStringList>

class QTextDocument;
class QWidget;

namespace quillon::preview {


// The page printer the blocks go to.
class BlockPrinter {
public:
    virtual ~BlockPrinter() = default;
    // Asks the user for the printer; returns the copies chosen. Throws
    // PreviewError when the user cancels ("Cancel was selected.").
    virtual int choosePrinter(QWidget* parent) = 0;
    // Prints one block as a print document of its own, on as many sheets as
    // it takes. Throws PreviewError when it cannot print.
    virtual void printDocument(const RenderedText& block, const QFont& font) = 0;
};

// Prints the report in blocks of pageLength lines, copies times each block
// before the next. Each block is collected in blockFile, read back, rendered
// with colours and printed; blockFile is left empty. The first failure ends
// the print (blocks already printed stay printed) and is thrown.
void printInBlocks(const ReportFile& report, int pageLength, const QString& blockFile, const CodeColours& colours,
                   const QFont& font, int copies, BlockPrinter& printer);

// Letter paper; margins in twips: left 1350, top 200, right and bottom 0.
// The print dialog offers no printing to a file and no selection.
class QtBlockPrinter : public BlockPrinter {
public:
    QtBlockPrinter();
    QPrinter& printer() { return m_printer; }
    int choosePrinter(QWidget* parent) override;
    void printDocument(const RenderedText& block, const QFont& font) override;

private:
    QPrinter m_printer;
};

// Fills a document with a rendered text: the font for all of it (its size
// is the normal size, not bold), then the runs' formats.
void fillDocument(QTextDocument& document, const RenderedText& text, const QFont& font);

// The page box's font: the remembered font name, else "Lucida Console"
// (a fixed-pitch face stands in where it is not installed); size 10, not bold.
QFont pageFont(const QString& rememberedFamily);

} // namespace quillon::preview
