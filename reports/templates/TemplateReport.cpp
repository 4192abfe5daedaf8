/*
 * Builds the three kinds of formula value and answers a report's lookups by column name, by row
 * and by formula name, giving -1, a null value or an empty text instead of failing.
 */
#include "templates/TemplateReport.h"

#include "VB.h"

namespace quillon::reports::templates {

FormulaValue FormulaValue::ofText(const QString& text) {
    FormulaValue v;
    v.kind = Kind::Text;
    v.text = text;
    return v;
}

FormulaValue FormulaValue::ofNumber(double number) {
    FormulaValue v;
    v.kind = Kind::Number;
    v.number = number;
    return v;
}

FormulaValue FormulaValue::ofFields(const QStringList& fields) {
    FormulaValue v;
    v.kind = Kind::Fields;
    v.fields = fields;
    return v;
}

// The exact pass runs over all columns before case is ignored, so with columns "qty" and "Qty" the
// name "Qty" gives 1, not 0.
int TemplateReport::columnIndex(const QString& name) const {
    // Names are nearly always written as the columns are: the exact match
    // first, as it is much the cheaper.
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i) == name) return i;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant TemplateReport::value(int row, const QString& column) const {
    const int c = columnIndex(column);
    if (c < 0 || row < 0 || row >= rows.size()) return {};
    const QVariantList& r = rows.at(row);
    // A row may be shorter than the column list; its missing tail reads as null.
    return c < r.size() ? r.at(c) : QVariant();
}

QString TemplateReport::formulaText(const QString& name) const {
    // Formula names must match in case, unlike column names.
    const auto it = formulas.constFind(name);
    if (it == formulas.constEnd()) return {};
    switch (it->kind) {
    case FormulaValue::Kind::Text:
        return it->text;
    case FormulaValue::Kind::Number:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as "0.3".
        return QString::number(it->number, 'g', 15);
    case FormulaValue::Kind::Fields:
        return {};
    }
    return {};
}

} // namespace quillon::reports::templates
