/*
 * Runs prepared statements straight on the sqlite3 handle of an open Database, and tunes the
 * connection around a large run of inserts. A caller prepares once, then for each round binds the
 * parameters and calls exec(), or next() until it returns false followed by reset() before new
 * values are bound. Texts bound in place or through the statement's own buffers are only pointed
 * to by SQLite, so that memory has to outlive the run. Failures in preparing and stepping throw
 * DbError. CacheSize undoes its change in its destructor, while SetAsideIndexes needs an explicit
 * restore().
 */
#include "SqliteStatement.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstring>

namespace quillon {

namespace {

sqlite3* handleOf(Database& db) {
    if (!db.isOpen()) throw DbError(QStringLiteral("The database is not open."));
    const QVariant v = db.handle().driver()->handle();
    // The driver hands out its handle as an untyped QVariant, so the type name is compared before
    // the cast: another driver's handle would be read as the wrong pointer.
    if (!v.isValid() || std::strcmp(v.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("Not an SQLite connection."));
    return *static_cast<sqlite3* const*>(v.constData());
}

// Writes text as UTF-8, the file's own encoding, into buffer: plain ASCII
// is copied without building a converted string (and, once the buffer has
// grown to the longest value, without allocating); anything else is
// converted.
void toUtf8Into(const QString& text, QByteArray& buffer) {
    const qsizetype n = text.size();
    const ushort* p = text.utf16();
    buffer.resize(n);
    char* out = buffer.data();
    for (qsizetype k = 0; k < n; ++k) {
        // The first character outside ASCII discards what was copied and converts the whole text:
        // "Zürich" stops at its second character and becomes 7 bytes for 6 characters.
        if (p[k] >= 0x80) {
            buffer = text.toUtf8();
            return;
        }
        out[k] = char(p[k]);
    }
}

// A table or index name as an SQL identifier.
QString quotedName(const QString& name) {
    // Doubling a quote keeps it inside the name: a"b becomes "a""b". Names need this because an
    // SQL parameter can hold a value but not an identifier.
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

SqliteStatement::SqliteStatement(Database& db, const QString& sql) : m_db(handleOf(db)) {
    // The length is in bytes, two for each UTF-16 unit. On an error SQLite leaves m_stmt null, so
    // nothing leaks although a throwing constructor gets no destructor call.
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * sizeof(char16_t)), &m_stmt, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

// Finalizing happens before m_text is destroyed, so the statement never outlives the buffers it
// points into.
SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

void SqliteStatement::bindText(int i, const QString& text) {
    if (text.isNull()) {
        sqlite3_bind_null(m_stmt, i);
        return;
    }
    bindUtf8(i, text);
}

// The statement keeps each parameter's text in a buffer of its own, which
// SQLite reads in place until the parameter is bound again: no copy is
// allocated and freed for each value.
void SqliteStatement::bindUtf8(int i, const QString& text) {
    // Positions count from 1, so entry 0 stays unused and position 3 needs four entries. Growing
    // the vector moves the QByteArray objects but not their character data, so pointers bound
    // earlier stay valid.
    if (size_t(i) >= m_text.size()) m_text.resize(size_t(i) + 1);
    QByteArray& buffer = m_text[size_t(i)];
    toUtf8Into(text, buffer);
    sqlite3_bind_text(m_stmt, i, buffer.constData(), int(buffer.size()), SQLITE_STATIC);
}

void SqliteStatement::bindBytesInPlace(int i, QByteArrayView utf8) {
    // SQLite binds Null for a null pointer; the "" makes an empty view, such as bytes() gives for
    // a Null column, an empty text instead.
    sqlite3_bind_text(m_stmt, i, utf8.data() ? utf8.data() : "", int(utf8.size()), SQLITE_STATIC);
}

void SqliteStatement::bindColumnInPlace(int i, const SqliteStatement& from, int column) {
    // Only a text is pointed to; a number, Null or blob goes through bindColumn, which copies it
    // with its type.
    if (sqlite3_column_type(from.m_stmt, column) != SQLITE_TEXT) {
        bindColumn(i, from, column);
        return;
    }
    const unsigned char* p = sqlite3_column_text(from.m_stmt, column);
    sqlite3_bind_text(m_stmt, i, reinterpret_cast<const char*>(p), sqlite3_column_bytes(from.m_stmt, column),
                      SQLITE_STATIC);
}

void SqliteStatement::bindBytes(int i, const QByteArray& utf8) {
    sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindDouble(int i, double v) { sqlite3_bind_double(m_stmt, i, v); }

void SqliteStatement::bindNull(int i) { sqlite3_bind_null(m_stmt, i); }

void SqliteStatement::bind(int i, const QVariant& v) {
    if (v.isNull()) {
        // A null QString inside a QVariant is Null too.
        bindNull(i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        bindDouble(i, v.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(m_stmt, i, v.toLongLong());
        break;
    case QMetaType::Bool:
        // True is stored as -1, VB's value for it, and value() later returns it as the integer -1,
        // not as a bool.
        sqlite3_bind_int64(m_stmt, i, v.toBool() ? -1 : 0);
        break;
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        // In Qt 6 a variant holding a null QString is not itself null, so the check at the top
        // lets it through to here.
        if (s.isNull()) bindNull(i);
        else bindUtf8(i, s);
        break;
    }
    default:
        bindText(i, v.toString());
    }
}

void SqliteStatement::exec() {
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // The message is fetched before the reset, since later calls on the connection may replace
        // it. Resetting keeps the bindings, so a loop need only bind what changes.
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_reset(m_stmt);
        throw DbError(why);
    }
    sqlite3_reset(m_stmt);
}

bool SqliteStatement::next() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw DbError(why);
}

void SqliteStatement::reset() { sqlite3_reset(m_stmt); }

void SqliteStatement::bindColumn(int i, const SqliteStatement& from, int column) {
    sqlite3_bind_value(m_stmt, i, sqlite3_column_value(from.m_stmt, column));
}

QByteArrayView SqliteStatement::bytes(int column) const {
    // The text is asked for before its length, because fetching it may convert the value and so
    // change the byte count.
    const unsigned char* p = sqlite3_column_text(m_stmt, column);
    if (!p) return {};
    return QByteArrayView(reinterpret_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column));
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

QString SqliteStatement::text(int column) const {
    const unsigned char* p = sqlite3_column_text(m_stmt, column);
    // The result is empty but not a null QString, so passing it on to bindText stores an empty
    // text, not Null; isNull() tells the two apart.
    if (!p) return QStringLiteral("");
    return QString::fromUtf8(reinterpret_cast<const char*>(p), sqlite3_column_bytes(m_stmt, column));
}

double SqliteStatement::number(int column) const { return sqlite3_column_double(m_stmt, column); }

QVariant SqliteStatement::value(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    default:
        return QVariant(text(column));
    }
}

} // namespace quillon

namespace quillon {

CacheSize::CacheSize(Database& db, int kibibytes) : m_db(db) {
    m_old = db.scalar(QStringLiteral("PRAGMA cache_size")).toInt();
    // A negative cache_size counts KiB and a positive one pages: 65536 is sent as -65536, for 64
    // MiB. The old value is written back with the sign it was read with.
    db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(-kibibytes));
}

CacheSize::~CacheSize() {
    try {
        // An exception leaving a destructor would end the program, so a failed reset of the size
        // is dropped.
        m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_old));
    } catch (const DbError&) {
    }
}

SetAsideIndexes::SetAsideIndexes(Database& db, const QString& table, qint64 rowsToAdd) : m_db(db) {
    if (rowsToAdd < kMinRows)
        return;
    // The table's rows are counted only as far as the batch: a large table
    // is not read through.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 LIMIT ?)").arg(quotedName(table)),
                  {rowsToAdd + 1})
            .toLongLong() > rowsToAdd)
        return;
    // From here the table holds at most rowsToAdd rows: with a batch of 5000, a table of 5001 has
    // already returned. Origin 'c' selects indexes made by CREATE INDEX, leaving those behind
    // PRIMARY KEY and UNIQUE constraints in place.
    QStringList names;
    QSqlQuery list = db.exec(QStringLiteral("SELECT il.name, m.sql FROM pragma_index_list(?) AS il "
                                            "JOIN sqlite_master AS m ON m.type = 'index' AND m.name = il.name "
                                            "WHERE il.\"unique\" = 0 AND il.origin = 'c' AND m.sql IS NOT NULL"),
                             {table});
    while (list.next()) {
        names << list.value(0).toString();
        m_definitions << list.value(1).toString();
    }
    // Dropping waits until the list is read through, since it changes the very schema table the
    // query reads.
    for (const QString& name : names)
        db.exec(QStringLiteral("DROP INDEX ") + quotedName(name));
}

void SetAsideIndexes::restore() {
    for (const QString& sql : std::as_const(m_definitions))
        m_db.exec(sql);
    // Cleared only once each definition has run, so setAside() then returns false and a second
    // restore() does nothing.
    m_definitions.clear();
}

} // namespace quillon
