#pragma once
// The lookup list behind frmList, without widgets: which rows each caption
// lists, the query that fetches them (fixed SQL text plus the caller's
// condition with bound values), the search-as-you-type rule and what a chosen
// row puts into the working context.

#include "Context.h"
#include "Database.h"
#include "SqlText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quillon {

struct ListColumn {
    QString field;   // column of the query's result
    QString header;  // header text of the grid
    int widthTwips;
};

struct ListMode {
    QStringList captions;     // the form captions that pick this mode (compared exactly)
    QString selectSql;        // select and FROM part
    QString orderSql;         // " ORDER BY ..."
    bool usesFilter = true;   // whether the caller's condition narrows the list
    QList<ListColumn> columns;  // shown, in order: the code, then the name (if any)
    QString searchField;      // the field the search box matches
    QStringList extraFields;  // vListExtra[0..] on Enter; empty: the mode has none
};

// Every mode, in a fixed order.
const QList<ListMode>& listModes();
// The mode of a caption; nullptr when no mode has it.
const ListMode* listModeForCaption(const QString& caption);

// The mode's statement: select part, the caller's condition as a WHERE clause
// (never in "Group", which takes no filter), order part; values bound in order.
struct ListQuery {
    QString sql;
    QVariantList values;
};
ListQuery listQuery(const ListMode& mode, const SqlCondition& filter);

// The rows of a list as text (null as empty text, numbers as CStr gives them).
struct ListRows {
    QStringList fields;        // the result's column names
    QList<QStringList> rows;   // one text per field
    // The index of a field, ignoring letter case; -1 when the result lacks it.
    int column(const QString& field) const;
    // The text of a field in a row; empty when either is missing.
    QString value(int row, const QString& field) const;
    int size() const { return int(rows.size()); }
};

// Runs the mode's query on the year database. A missing database or a failing
// query gives an empty list (the picker reports nothing); error, when given,
// receives the database's text.
ListRows loadListRows(Database* db, const ListMode& mode, const SqlCondition& filter, QString* error = nullptr);

// The row that typing makes current: the first row, in list order, whose
// search field begins with the typed text (trimmed; letter case, quotes and
// wildcard characters have no special meaning). When nothing matches the
// first row (0) stays current; -1 for an empty list.
int findListRow(const ListRows& rows, const ListMode& mode, const QString& typed);

// Enter on a row: vListCode takes the first column, vListName the second (empty
// in one-column modes), and in the modes with extras the named fields go into
// vListExtra (the other elements keep their values). A row out of range (an
// empty list) leaves the code and name empty and vListExtra as it was.
void takeListRow(WorkingContext& ctx, const ListMode& mode, const ListRows& rows, int row);

} // namespace quillon
