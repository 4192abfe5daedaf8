#pragma once
// The rules of the filtered master list that every list screen shows: its
// columns, the query that fills it (fixed SQL text, values bound) and the
// rows it makes of the result. The widget is forms/MasterListView.

#include "Database.h"
#include "SqlText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace quillon::masters {

// A cell's text from the stored value.
using CellFormat = std::function<QString(const QVariant&)>;

// NULL as empty text, a real number as VB's CStr gives it, anything else as
// its text.
QString plainCell(const QVariant& value);
// A stored "dd/mm/yyyy" text only when it is a valid date, else empty.
QString dateCell(const QVariant& value);
// VB's "Yes/No" format of a flag: "Yes" for any non-zero value, "No" for 0,
// empty for NULL.
QString yesNoCell(const QVariant& value);

inline constexpr int kTwipsPerPixel = 15;
inline int twipsToPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

struct MasterColumn {
    QString key;       // the query's field
    QString header;    // header text
    int widthTwips = 1000;
    Qt::Alignment alignment = Qt::AlignLeft;
    CellFormat format;  // empty: plainCell
    QString sortTag;    // "Date" or "Number" sorts the column by value; empty sorts text
};

struct MasterListDef {
    QList<MasterColumn> columns;
    QString keyPrefix;      // the row key is keyPrefix + the texts of keyFields
    QStringList keyFields;  // joined by "|" when more than one
    QString tagField;    // the row's tag; empty: no tag
    QString tagIfNull;   // the tag's text when its field is NULL
    // The column a screen's filter text narrows, as a Like pattern (from the
    // screen's fixed list; a plain identifier). Empty: the filter is ignored.
    QString filterColumn;
};

struct MasterRow {
    QString key;
    QString tag;
    QStringList cells;  // one per column
};

struct MasterQuery {
    QString sql;
    QVariantList values;
};

// Puts a filter condition into a statement: "select [WHERE fixed] AND cond
// order" with the condition's values after the fixed ones. fixedWhere may be
// empty.
MasterQuery composeQuery(const QString& select, const QString& fixedWhere, const QVariantList& fixedValues,
                         const SqlCondition& condition, const QString& order);

// The screen's filter text as a condition: a Like pattern (*, ?, #, [..]) on
// the list definition's filter column; empty text, or a definition without a filter column,
// gives no condition.
SqlCondition filterCondition(const MasterListDef& def, const QString& filterText);

// The rows of a query. error receives the database's text when the query
// fails part way; the rows read until then are kept.
struct MasterRows {
    QList<MasterRow> rows;
    QString error;
};
MasterRows loadMasterRows(Database* db, const MasterListDef& def, const MasterQuery& query);

} // namespace quillon::masters
