#pragma once
// Template definitions: how a template lays out the rows it is handed. Each
// template file name of the engine ("zbrkgreg.rpt", ...) has one definition,
// written declaratively in the module of the routines that fill it:
//
//   TemplateDef def;
//   def.file = "zchrgreg.rpt";
//   def.title = "CHARGES REGISTER";
//   def.groups = {{columnKey({"GlCode"}), headingOf("GlName"), "ACCOUNT TOTAL"}};
//   def.columns = {column("PtyCode", "CODE", 8), column("PtyName", "NAME", 30),
//                  column("TCharg", "AMOUNT", 14, Align::Right, "0.00", true)};
//
// The renderer (TemplateRender.h) turns a definition and a TemplateReport
// into pages of fixed-width lines.

#include "templates/TemplateReport.h"

#include <functional>

namespace quillon::reports::templates {

// One row of a report, as a template's formulas read it.
class TemplateRow {
public:
    TemplateRow(const TemplateReport& report, int row) : m_report(&report), m_row(row) {}
    QVariant value(const QString& column) const { return m_report->value(m_row, column); }
    QString text(const QString& column) const { return value(column).toString(); }
    double number(const QString& column) const { return value(column).toDouble(); }
    const FormulaValue* formula(const QString& name) const;
    // The values of the columns a Fields formula names, joined by " ";
    // the fallback column's text when the formula is missing or not Fields.
    QString fieldsOr(const QString& formulaName, const QString& fallbackColumn) const;
    const TemplateReport& report() const { return *m_report; }
    int index() const { return m_row; }

private:
    const TemplateReport* m_report;
    int m_row;
};

enum class Align { Left, Right };

struct TemplateColumn {
    QString caption;               // heading above the column
    int width = 10;                // characters; a longer value keeps its leftmost ones
    Align align = Align::Left;
    // How a value is written: "" as text; "0", "0.00", "0.0000" (VB Format,
    // half away from zero); "dd/mm/yyyy" a date (a date or a date text).
    QString format;
    QString field;                                      // a row column, or
    std::function<QVariant(const TemplateRow&)> value;  // a formula of the template
    bool sum = false;        // added up in the group and grand totals
    bool blankZero = false;  // a 0 is left blank
};

// A line of figures under the summed columns: values by column index, a
// NaN (or a missing value) left blank.
struct TotalsLine {
    QString caption;
    QList<double> values;
};

struct TemplateGroup {
    // Consecutive rows (after prepare) with the same key form a group.
    std::function<QString(const TemplateRow&)> key;
    // The heading line above each group; null writes none.
    std::function<QString(const TemplateRow&)> heading;
    // Caption of the totals line below each group; empty writes none.
    QString footerCaption;
    bool newPage = false;  // each group starts a new page
    // Lines after the totals line, from the group's totals (by column
    // index; a column that is not summed holds 0).
    std::function<QList<TotalsLine>(const QList<double>& totals)> footerLines = {};
};

struct TemplateDef {
    QString file;   // template file name
    QString title;  // shown when the report sets no "title" formula
    QList<TemplateColumn> columns;
    QList<TemplateGroup> groups;  // outermost first
    // The template's own work on a copy of the rows before they are laid out:
    // sorting, running balances, computed columns (add them to columns/rows).
    std::function<void(TemplateReport&)> prepare;
    // Rows to leave out of the detail lines (they still count in prepare).
    std::function<bool(const TemplateRow&)> showRow;
    QString grandCaption = QStringLiteral("GRAND TOTAL");  // empty: no grand total
    // Lines written after the grand total.
    std::function<QStringList(const TemplateReport&)> summary;
};

// Helpers for writing definitions.
TemplateColumn column(const QString& field, const QString& caption, int width, Align align = Align::Left,
                      const QString& format = {}, bool sum = false);
TemplateColumn computed(const QString& caption, int width, Align align, const QString& format,
                        std::function<QVariant(const TemplateRow&)> value, bool sum = false);
std::function<QString(const TemplateRow&)> columnKey(const QStringList& columns);
std::function<QString(const TemplateRow&)> headingOf(const QStringList& columns, const QString& separator = " - ");

// The definition of a template file (case-insensitive); null when there is
// none.
const TemplateDef* findTemplate(const QString& file);
// Every definition of the engine.
const QList<TemplateDef>& allTemplates();
// Adds a definition, or replaces the one of the same file name (tests lay
// out reports of their own).
void registerTemplate(const TemplateDef& def);

} // namespace quillon::reports::templates
