#pragma once
// Turning user text into SQL conditions with bound values. User text never
// becomes SQL text; column names come from the caller's fixed lists.

#include <QString>
#include <QVariantList>

namespace quillon {

struct SqlCondition {
    QString sql;          // empty means "no condition" (all rows)
    QVariantList values;  // bound in order of the "?" in sql
    bool isEmpty() const { return sql.isEmpty(); }
    // "WHERE sql" / " AND sql" helpers for composing statements.
    QString where() const { return sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sql; }
    QString andClause() const { return sql.isEmpty() ? QString() : QStringLiteral(" AND ") + sql; }
};

// True when name is a plain SQL identifier (letters, digits, underscore,
// optionally "table.column"), the only form a caller may pass as a column.
bool isSafeIdentifier(const QString& name);

// A Like pattern of the user's (* any run, ? one character, # one digit,
// [abc], [a-z], [!abc]) as a case-insensitive condition on column.
SqlCondition likeCondition(const QString& column, const QString& pattern);

// The party filter text: "A-B" a range, "A,B,C" a list, anything else a Like
// pattern; empty (after trimming) means all parties (empty condition).
SqlCondition partyFilterCondition(const QString& column, const QString& filterText);

} // namespace quillon
