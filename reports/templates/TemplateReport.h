#pragma once
// A template ("New" style) report as a report routine hands it to the
// template viewer: the template that lays it out, its rows as data and the
// values of its formula fields.
//
// Values reach a template as data, never as formula text: a text formula is
// shown as it stands (quotes and braces included, nothing is parsed), and a
// formula that regroups the report names row columns (Kind::Fields).

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace quillon::reports::templates {

struct FormulaValue {
    enum class Kind { Text, Number, Fields };
    Kind kind = Kind::Text;
    QString text;        // Kind::Text
    double number = 0;   // Kind::Number
    QStringList fields;  // Kind::Fields: row columns whose values are joined

    static FormulaValue ofText(const QString& text);
    static FormulaValue ofNumber(double number);
    static FormulaValue ofFields(const QStringList& fields);
    bool operator==(const FormulaValue& other) const = default;
};

using Formulas = QMap<QString, FormulaValue>;

struct TemplateReport {
    QString templateFile;      // the template's file name, such as "zbrkgreg.rpt"
    QStringList columns;       // the row columns, in the order of the values
    QList<QVariantList> rows;  // the rows as handed, values in column order
    Formulas formulas;         // by formula field name, such as "ownname"

    // Index of a column (case-insensitive); -1 when there is none.
    int columnIndex(const QString& name) const;
    // A row's value of a column; a null QVariant for a missing column or row.
    QVariant value(int row, const QString& column) const;
    // The text a formula shows: a text as it stands, a number in its
    // shortest form, the empty text for Fields or a missing formula.
    QString formulaText(const QString& name) const;
    bool hasFormula(const QString& name) const { return formulas.contains(name); }
};

} // namespace quillon::reports::templates
