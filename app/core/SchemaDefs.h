#pragma once
// Table definitions shared by the base schema (Schema.cpp) and the upgrade
// (Upgrade.cpp). Internal to quillon_core.
//
// A table is written as one line of column words in table order. A word is
// the column name, optionally followed by ":" and a kind, and by "!" for
// NOT NULL:
//   (none)    text             TEXT COLLATE NOCASE
//   num       number           REAL
//   num0/num1 number           REAL DEFAULT 0 / DEFAULT 1
//   int       whole number     INTEGER
//   int0      whole number     INTEGER DEFAULT 0
//   flag      Yes/No           INTEGER DEFAULT 0, holding -1 or 0
//   id        autonumber       INTEGER PRIMARY KEY AUTOINCREMENT
//   key       number key       INTEGER PRIMARY KEY
//   textkey   text key         TEXT PRIMARY KEY COLLATE NOCASE
//   datetime  true date/time   DATETIME (report template scratch tables)

#include <QString>
#include <QStringList>

namespace quillon::schema {

struct TableDef {
    const char* name;
    const char* columns;          // column words, see above
    const char* copyOf = nullptr; // take the columns of this table instead;
                                  // an autonumber becomes a plain INTEGER
    const char* constraints = nullptr;  // table constraints, SQL
};

// "Name TYPE ..." of one column word; throws std::logic_error on a bad word.
QString columnSql(const QString& word);
// The column names of a definition, in order.
QStringList columnNames(const TableDef& table);
QString createTableSql(const TableDef& table);

// The base tables of a company-year database, in creation order.
const QList<TableDef>& baseTables();
// One base table by name; throws std::logic_error when there is none.
const TableDef& baseTable(const QString& name);

// Double-quoted SQL identifier.
QString quoted(const QString& identifier);

} // namespace quillon::schema
