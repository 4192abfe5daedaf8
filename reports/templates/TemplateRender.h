#pragma once
// Lays out a template report: its definition (TemplateDef.h) filled with the
// handed rows and formula values, as pages of fixed-width lines. The viewer
// paints these pages on screen, to the printer and into PDF, so what is shown,
// printed and saved is the same text.
//
// Every page: the owner name and address ("ownname", "ownadd"; lines left
// empty when blank), the title (formula "title", else the definition's),
// "subtitle", the page number, the column captions between rules; then the
// body: group headings, detail lines, group totals, the grand total and the
// summary lines.

#include "templates/TemplateDef.h"

namespace quillon::reports::templates {

struct RenderedLine {
    enum class Style { Normal, Owner, Title, Heading, Total };
    QString text;
    Style style = Style::Normal;
};

struct RenderedPage {
    QList<RenderedLine> lines;
    // The page's lines joined by "\n" (what the viewer's document holds).
    QString text() const;
};

struct RenderedReport {
    QString title;  // the shown title
    int width = 0;  // characters of the widest line
    QList<RenderedPage> pages;
};

struct RenderOptions {
    int linesPerPage = 60;  // every line of a page, header included
};

// Throws std::runtime_error("Template file not found: <file>") when the
// report names a template without a definition.
RenderedReport renderTemplate(const TemplateReport& report, const RenderOptions& options = {});

// The detail columns as a table: their captions, then one row per shown
// detail line with the values as the columns compute them (numbers stay
// numbers), for the viewer's spreadsheet copy.
struct TemplateTable {
    QStringList captions;
    QList<QVariantList> rows;
};
TemplateTable templateTable(const TemplateReport& report);

// Whether a value is held as a number (not a numeric text).
bool isNumberValue(const QVariant& value);

// A value written as a column writes it (format, width, alignment).
QString formatCell(const TemplateColumn& column, const QVariant& value);

} // namespace quillon::reports::templates
