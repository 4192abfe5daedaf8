#pragma once
// The database layer: one QtSql connection per SQLite file, with Jet's
// meaning kept (see docs/architecture.md, "Database").

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace quillon {

class Progress;

// A database error carrying the database's own message text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Registers CDate(text) and VBRound(x[, digits]) on a connection.
void registerSqlFunctions(QSqlDatabase& db);

class Database {
public:
    enum class Mode { ReadWrite, ReadOnly, Create };

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens a file. ReadWrite and ReadOnly never create a file; Create makes a
    // missing one. Throws DbError with a clear text when the file is missing,
    // unreadable or not a database. Sets journal_mode=DELETE and a 30 s busy timeout.
    void open(const QString& path, Mode mode = Mode::ReadWrite);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }

    QSqlDatabase& handle() { return m_db; }

    // Runs one statement with bound values; throws DbError on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // A prepared statement for reuse over many rows.
    QSqlQuery prepare(const QString& sql);
    // Executes a prepared statement with these values; throws DbError on failure.
    static void execPrepared(QSqlQuery& q, const QVariantList& values);

    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);

    int transactionDepth() const { return m_depth; }

    // How a statement waits while another program holds the file's lock: for
    // up to `limit` in all; once it has waited `showAfter`, `progress` shows
    // that it is waiting and why, until the statement ends, and its Cancel
    // ends the wait: the statement then fails with lockWaitCancelledText().
    // Without this, a statement waits up to 30 s and shows nothing.
    void setLockWait(Progress& progress, std::chrono::milliseconds showAfter = std::chrono::seconds(1),
                     std::chrono::milliseconds limit = std::chrono::seconds(30));
    static QString lockWaitText(const QString& path);
    static QString lockWaitCancelledText(const QString& path);

    struct LockWait;

private:
    friend class Transaction;
    std::unique_ptr<LockWait> m_lockWait;
    QSqlDatabase m_db;
    QString m_name;
    QString m_path;
    int m_depth = 0;
};

// BEGIN IMMEDIATE at the outermost level, SAVEPOINT inside; rolls back on
// destruction unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Database& m_db;
    int m_level;
    bool m_done = false;
};

// Whether a table (or view) of this name exists in a database file. The file
// is opened read-only and closed again; a file that cannot be opened throws.
bool TableExists(const QString& databaseFile, const QString& tableName);

} // namespace quillon
