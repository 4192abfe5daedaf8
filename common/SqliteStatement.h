#pragma once
// A statement prepared on the SQLite handle of a Database connection, for
// the hot loops of the imports (trades, prices): QtSql's positional binding
// costs more than the insert itself (each bound value builds a placeholder
// name), so those loops bind through SQLite's own interface. It runs on the
// same connection, inside the caller's transaction; values are always bound.

#include "Database.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quillon {

class SqliteStatement {
public:
    SqliteStatement(Database& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Positions from 1. Text is copied by SQLite; a null QString binds Null.
    void bindText(int i, const QString& text);
    // Text already in UTF-8.
    void bindBytes(int i, const QByteArray& utf8);
    void bindDouble(int i, double v);
    void bindNull(int i);
    // Null, text or a number, as a QVariant holds it.
    void bind(int i, const QVariant& v);

    // Runs an insert or update to its end (then resets); throws DbError.
    void exec();
    // Steps a query: true while there is a row; throws DbError.
    bool next();
    void reset();

    // Binds a column of the current row of another statement as it is.
    void bindColumn(int i, const SqliteStatement& from, int column);
    // The same without a copy: SQLite reads the other statement's text
    // where it lies, so this statement must run before that one steps again
    // (or is reset) and before this parameter is bound anew.
    void bindColumnInPlace(int i, const SqliteStatement& from, int column);
    // UTF-8 text read where it lies: it must stay unchanged until this
    // statement has run and the parameter is bound again.
    void bindBytesInPlace(int i, QByteArrayView utf8);
    // The column's UTF-8 bytes, valid until the next step (empty for Null).
    QByteArrayView bytes(int column) const;

    bool isNull(int column) const;
    QString text(int column) const;  // empty text for Null
    double number(int column) const;
    QVariant value(int column) const;

private:
    void bindUtf8(int i, const QString& text);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<QByteArray> m_text;  // each parameter's bound text, by position
};

// A larger page cache for one run (a fixed size, whatever the file's): the
// run's inserts then stay in memory until the commit instead of spilling
// pages to the file in the middle of the transaction. The old size comes
// back at the end.
class CacheSize {
public:
    CacheSize(Database& db, int kibibytes);
    ~CacheSize();
    CacheSize(const CacheSize&) = delete;
    CacheSize& operator=(const CacheSize&) = delete;

private:
    Database& m_db;
    int m_old = 0;
};

inline constexpr int kRunCacheKiB = 64 * 1024;

// Within a run's open transaction, before a large batch of rows goes into a
// table: the table's plain (not unique) indexes are dropped, and restore()
// makes each again from its own stored definition before the run commits.
// Made from the rows in one sort, an index costs far less than one b-tree
// insert per row, and it ends the same. A rollback brings the dropped
// indexes back with everything else. They are set aside only for a batch of
// at least kMinRows that is at least as large as the table already is: over
// a table much larger than the batch the rebuild would cost more.
class SetAsideIndexes {
public:
    static constexpr qint64 kMinRows = 1000;
    // table: a fixed name of the caller's, never text from outside.
    SetAsideIndexes(Database& db, const QString& table, qint64 rowsToAdd);
    // Makes the dropped indexes again; throws DbError.
    void restore();
    bool setAside() const { return !m_definitions.isEmpty(); }

private:
    Database& m_db;
    QStringList m_definitions;
};

} // namespace quillon
