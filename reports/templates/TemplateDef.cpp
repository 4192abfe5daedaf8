/*
 * Keeps the one list of template definitions and gives the building blocks they are written with.
 * The list is filled on first use from the five template modules, and lookup, listing and
 * registration all go through registry(). The column and key helpers return plain values or
 * closures, which are later applied to a TemplateRow.
 */
#include "templates/TemplateDef.h"

#include "templates/FinanceTemplates.h"
#include "templates/MarginReport.h"
#include "templates/PositionTemplates.h"
#include "templates/RegisterTemplates.h"
#include "templates/TradeTemplates.h"

namespace quillon::reports::templates {

const FormulaValue* TemplateRow::formula(const QString& name) const {
    const auto it = m_report->formulas.constFind(name);
    return it == m_report->formulas.constEnd() ? nullptr : &*it;
}

// A Fields formula that names no column gives an empty text, not the fallback.
QString TemplateRow::fieldsOr(const QString& formulaName, const QString& fallbackColumn) const {
    const FormulaValue* f = formula(formulaName);
    if (!f || f->kind != FormulaValue::Kind::Fields) return text(fallbackColumn);
    QStringList parts;
    for (const QString& field : f->fields) parts << text(field);
    return parts.join(QLatin1Char(' '));
}

TemplateColumn column(const QString& field, const QString& caption, int width, Align align, const QString& format,
                      bool sum) {
    TemplateColumn c;
    c.caption = caption;
    c.width = width;
    c.align = align;
    c.format = format;
    c.field = field;
    c.sum = sum;
    return c;
}

TemplateColumn computed(const QString& caption, int width, Align align, const QString& format,
                        std::function<QVariant(const TemplateRow&)> value, bool sum) {
    TemplateColumn c;
    c.caption = caption;
    c.width = width;
    c.align = align;
    c.format = format;
    c.value = std::move(value);
    c.sum = sum;
    return c;
}

// The 0x1f separator keeps keys apart that would otherwise join alike, such as "AB", "C" and "A",
// "BC".
std::function<QString(const TemplateRow&)> columnKey(const QStringList& columns) {
    return [columns](const TemplateRow& row) {
        QStringList parts;
        for (const QString& c : columns) parts << row.text(c);
        return parts.join(QChar(0x1f));
    };
}

// Blank parts still get their separator: "A1" and "" give "A1 - " with the default one.
std::function<QString(const TemplateRow&)> headingOf(const QStringList& columns, const QString& separator) {
    return [columns, separator](const TemplateRow& row) {
        QStringList parts;
        for (const QString& c : columns) parts << row.text(c).trimmed();
        return parts.join(separator);
    };
}

namespace {
QList<TemplateDef>& registry() {
    static QList<TemplateDef> all = [] {
        QList<TemplateDef> defs;
        defs << registerTemplateDefs() << tradeTemplateDefs() << positionTemplateDefs() << marginTemplateDefs()
             << financeTemplateDefs();
        return defs;
    }();
    return all;
}
} // namespace

const QList<TemplateDef>& allTemplates() {
    return registry();
}

// Names match whatever their case, so "ZBRKGREG.RPT" replaces "zbrkgreg.rpt" and takes its
// position in the list.
void registerTemplate(const TemplateDef& def) {
    for (TemplateDef& d : registry())
        if (d.file.compare(def.file, Qt::CaseInsensitive) == 0) {
            d = def;
            return;
        }
    registry() << def;
}

// The pointer leads into the registry's list, so don't keep it across a registerTemplate call,
// which can move or overwrite the entry.
const TemplateDef* findTemplate(const QString& file) {
    for (const TemplateDef& def : allTemplates())
        if (def.file.compare(file, Qt::CaseInsensitive) == 0) return &def;
    return nullptr;
}

} // namespace quillon::reports::templates
