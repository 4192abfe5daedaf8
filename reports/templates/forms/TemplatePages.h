#pragma once
// The pages of a laid-out template report as the viewer window shows,
// prints, saves and copies them. One painting routine serves the screen, the
// printer and the PDF file, so all three show the same lines.
//
// A page is a grid of fixed-width characters: every line of every page in
// one monospaced face; title, headings and totals in its bold weight (the
// same advance, so columns stay aligned); owner lines bold as well.

#include "templates/TemplateRender.h"

#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;

namespace quillon::sheets {
class Sheet;
}

namespace quillon::reports::templates {

// The viewer's face at a size in points: DejaVu Sans Mono where installed,
// else any fixed-pitch face.
QFont templateFont(double pointSize = 10);

// How many lines the longest page of the report holds (at least 1).
int templatePageLines(const RenderedReport& report);

// Paints one page (0-based) into `target` (painter coordinates): the lines
// top-down from its top-left corner, scaled so that the widest line of the
// report and the longest page fit, the same scale for every page of a
// report. A page out of range paints nothing.
void paintTemplatePage(QPainter& painter, const RenderedReport& report, int page, const QRectF& target);

// The size a page takes when painted at `pointSize`, in points (1/72 inch).
QSizeF templatePageSize(const RenderedReport& report, double pointSize = 10);

// The page as a document: one block per line, in the viewer's face, bold
// lines bold. Its plain text is the page's text (RenderedPage::text()).
void fillTemplatePageDocument(QTextDocument& document, const RenderedReport& report, int page);

// True when the report, at 10 points, is wider than the portrait page's
// printable width of `layout` (whatever the orientation `layout` has).
bool needsLandscape(const RenderedReport& report, const QPageLayout& layout);
// Sets the device's orientation by needsLandscape.
void orientForReport(QPagedPaintDevice& device, const RenderedReport& report);

// Paints every page of the report onto a paged device (printer or PDF
// writer), one sheet per page, each page scaled into the sheet's printable
// area. The caller sets the orientation first (orientForReport). Pages
// from..to (1-based, both 0: every page) when a printer asks for a range.
// Returns an empty text on success, else what failed.
QString paintTemplatePages(QPagedPaintDevice& device, const RenderedReport& report, int fromPage = 0,
                           int toPage = 0);

// Writes the report as a PDF file at `path`, A4, orientation by
// needsLandscape. The file is written whole into a temporary file and
// replaces `path` only when complete; on failure `path` is left as it was.
// Returns an empty text on success, else what failed.
QString writeTemplatePdf(const RenderedReport& report, const QString& path, const QString& title = {});

// The detail table of a report as a sheet: row 1 the captions in bold, then
// one row per detail line; numbers as number cells, dates as "dd/mm/yyyy"
// texts, every other value a text cell (never a number or a formula).
void fillTemplateSheet(sheets::Sheet& sheet, const TemplateTable& table);

} // namespace quillon::reports::templates
