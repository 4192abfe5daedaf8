#include "Database.h"

#include "Seams.h"
#include "VB.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace quillon {

namespace {

std::atomic<quint64> g_connectionCounter{0};
// Lock waits whose progress is showing: while none is, a statement's end
// costs nothing more.
std::atomic<int> g_waitsShown{0};
const char* const kLockWaitProperty = "quillonLockWait";

// The SQLite handle under a QtSql connection; null when there is none.
sqlite3* sqliteHandle(const QSqlDriver* driver) {
    const QVariant v = driver ? driver->handle() : QVariant();
    if (!v.isValid() || std::strcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

QString errorText(const QSqlError& e) {
    const QString db = e.databaseText();
    return db.isEmpty() ? e.text() : db;
}

// ---------------------------------------------------------------------------
// SQL functions

// CDate(text): the stored "dd/mm/yyyy" text (or any date form the program
// reads, day first) as ISO "yyyy-mm-dd"; NULL for NULL, empty or no date.
void sqlCDate(sqlite3_context* ctx, int /*argc*/, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    if (!text || n == 0) {
        sqlite3_result_null(ctx);
        return;
    }

    // The stored form, "dd/mm/yyyy", is by far the most common: read it
    // without building any QString (same rule as vb::toIsoDate).
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (n == 10 && text[2] == '/' && text[5] == '/' && digit(text[0]) && digit(text[1]) && digit(text[3]) &&
        digit(text[4]) && digit(text[6]) && digit(text[7]) && digit(text[8]) && digit(text[9])) {
        const int d = (text[0] - '0') * 10 + (text[1] - '0');
        const int m = (text[3] - '0') * 10 + (text[4] - '0');
        const int y = (text[6] - '0') * 1000 + (text[7] - '0') * 100 + (text[8] - '0') * 10 + (text[9] - '0');
        if (y < 100 || !QDate::isValid(y, m, d)) {
            sqlite3_result_null(ctx);
            return;
        }
        const char iso[10] = {text[6], text[7], text[8], text[9], '-', text[3], text[4], '-', text[0], text[1]};
        sqlite3_result_text(ctx, iso, 10, SQLITE_TRANSIENT);
        return;
    }

    const QString iso = vb::toIsoDate(QString::fromUtf8(text, n));
    if (iso.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = iso.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Reads a numeric argument the way Jet coerces one: numbers as they are,
// numeric text as its number. Returns false (and sets the result) when the
// value is NULL or not a number.
bool numericArg(sqlite3_context* ctx, sqlite3_value* v, int& type) {
    type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        type = sqlite3_value_numeric_type(v);
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
            sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1);
            return false;
        }
    }
    return true;
}

// VBRound(x) and VBRound(x, digits): half to even on the decimal value.
void sqlVBRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    int type = 0;
    if (!numericArg(ctx, argv[0], type))
        return;
    int digits = 0;
    if (argc > 1) {
        int dtype = 0;
        if (!numericArg(ctx, argv[1], dtype))
            return;
        const double d = sqlite3_value_double(argv[1]);
        if (d < 0 || d > 22) {
            sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
            return;
        }
        digits = int(d);
    }
    if (type == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    sqlite3_result_double(ctx, vb::Round(sqlite3_value_double(argv[0]), digits));
}

} // namespace

// ---------------------------------------------------------------------------

void registerSqlFunctions(QSqlDatabase& db) {
    sqlite3* handle = sqliteHandle(db.driver());
    if (!handle)
        throw DbError(QStringLiteral("%1: the connection is not open").arg(db.databaseName()));

    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char* name;
        int argc;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {
        {"CDate", 1, sqlCDate},
        {"VBRound", 1, sqlVBRound},
        {"VBRound", 2, sqlVBRound},
    };
    for (const Fn& f : fns) {
        const int rc = sqlite3_create_function_v2(handle, f.name, f.argc, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("%1: cannot register %2: %3")
                              .arg(db.databaseName(), QString::fromLatin1(f.name),
                                   QString::fromUtf8(sqlite3_errmsg(handle))));
    }
}

// ---------------------------------------------------------------------------
// Waiting on another program's lock

struct Database::LockWait {
    Progress& progress;
    std::chrono::milliseconds showAfter;
    std::chrono::milliseconds limit;
    QString path;
    QElapsedTimer since;
    bool shown = false;
    bool cancelled = false;

    // The statement that waited has ended (or given up): the progress goes.
    void end() {
        if (!shown) return;
        shown = false;
        --g_waitsShown;
        progress.finish();
    }
};

namespace {

// SQLite's busy handler: asked again and again while the lock is held
// elsewhere; 0 gives up (the statement fails with "database is locked").
int onBusy(void* data, int count) {
    auto* w = static_cast<Database::LockWait*>(data);
    if (count == 0) {
        w->since.start();
        w->cancelled = false;
    }
    const qint64 waited = w->since.elapsed();
    if (!w->shown && waited >= w->showAfter.count()) {
        w->shown = true;
        ++g_waitsShown;
        w->progress.start(Database::lockWaitText(w->path), 0, 0);
    }
    if (w->shown) {
        w->progress.setValue(0);  // lets the Cancel button be pressed
        if (w->progress.cancelled()) {
            w->cancelled = true;
            w->end();
            return 0;
        }
    }
    if (waited >= w->limit.count()) {
        w->end();
        return 0;
    }
    sqlite3_sleep(w->shown ? 50 : 10);
    return 1;
}

// The lock wait of a query's connection, if it has one.
Database::LockWait* lockWaitOf(const QSqlQuery& q) {
    const QSqlDriver* driver = q.driver();
    return driver ? reinterpret_cast<Database::LockWait*>(driver->property(kLockWaitProperty).value<quintptr>())
                  : nullptr;
}

} // namespace

QString Database::lockWaitText(const QString& path) {
    return QStringLiteral("Waiting for %1: another program is using it.").arg(path);
}

QString Database::lockWaitCancelledText(const QString& path) {
    return QStringLiteral("Waiting for %1 was cancelled: another program is using it.").arg(path);
}

void Database::setLockWait(Progress& progress, std::chrono::milliseconds showAfter, std::chrono::milliseconds limit) {
    sqlite3* handle = isOpen() ? sqliteHandle(m_db.driver()) : nullptr;
    if (!handle) throw DbError(QStringLiteral("The database is not open."));
    m_lockWait.reset(new LockWait{progress, showAfter, limit, m_path, {}, false, false});
    sqlite3_busy_handler(handle, onBusy, m_lockWait.get());
    m_db.driver()->setProperty(kLockWaitProperty, QVariant::fromValue(reinterpret_cast<quintptr>(m_lockWait.get())));
}

// ---------------------------------------------------------------------------
// Database

Database::Database() = default;

Database::~Database() {
    close();
}

void Database::open(const QString& path, Mode mode) {
    close();

    const bool memory = path == QLatin1String(":memory:");
    if (path.isEmpty())
        throw DbError(QStringLiteral("No database file given."));
    if (!memory && mode != Mode::Create && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(path));

    QString name;
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000");
    if (memory) {
        name = path;
    } else {
        // A "file:" URI so that the mode is exact: "rw" and "ro" never create
        // a file, whatever the driver's own flags say.
        const QString absolute = QFileInfo(path).absoluteFilePath();
        const char* uriMode = mode == Mode::ReadOnly ? "ro" : mode == Mode::ReadWrite ? "rw" : "rwc";
        name = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/")) +
               QStringLiteral("?mode=") + QLatin1String(uriMode);
        options += QStringLiteral(";QSQLITE_OPEN_URI");
    }
    if (mode == Mode::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");

    // Connection names are process-wide in QtSql, and each component library
    // carries its own copy of this code: the counter's address tells the
    // copies apart.
    m_name = QStringLiteral("quillon-db-%1-%2")
                 .arg(reinterpret_cast<quintptr>(&g_connectionCounter), 0, 16)
                 .arg(++g_connectionCounter);
    m_path = path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(name);
        db.setConnectOptions(options);
        if (!db.open()) {
            const QString why = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            m_name.clear();
            m_path.clear();
            throw DbError(QStringLiteral("%1: %2").arg(path, why));
        }
        m_db = db;
    }

    try {
        // A damaged file or one that is not SQLite at all fails here, before
        // anything is written to it.
        {
            QSqlQuery probe(m_db);
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                throw DbError(QStringLiteral("%1: %2").arg(path, errorText(probe.lastError())));
        }
        if (mode != Mode::ReadOnly)
            exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        exec(QStringLiteral("PRAGMA busy_timeout=30000"));
        registerSqlFunctions(m_db);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close() {
    if (m_lockWait) {
        m_lockWait->end();
        if (m_db.driver()) m_db.driver()->setProperty(kLockWaitProperty, QVariant());
        if (sqlite3* handle = sqliteHandle(m_db.driver())) sqlite3_busy_handler(handle, nullptr, nullptr);
        m_lockWait.reset();
    }
    if (m_name.isEmpty())
        return;
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_path.clear();
    m_depth = 0;
}

bool Database::isOpen() const {
    return !m_name.isEmpty() && m_db.isOpen();
}

namespace {

// Jet's True is -1: a bool bound from C++ goes in as -1 or 0.
QVariant bindable(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    return v;
}

} // namespace

QSqlQuery Database::exec(const QString& sql, const QVariantList& values) {
    QSqlQuery q = prepare(sql);
    execPrepared(q, values);
    return q;
}

QVariant Database::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery q = exec(sql, values);
    if (!q.next())
        return QVariant();
    QVariant v = q.value(0);
    q.finish();
    return v;
}

QSqlQuery Database::prepare(const QString& sql) {
    if (!isOpen())
        throw DbError(QStringLiteral("The database is not open."));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    return q;
}

void Database::execPrepared(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, bindable(values.at(i)));
    const bool ok = q.exec();
    if (g_waitsShown.load() > 0 || !ok) {
        if (Database::LockWait* w = lockWaitOf(q)) {
            w->end();
            if (!ok && w->cancelled) {
                w->cancelled = false;
                throw DbError(lockWaitCancelledText(w->path));
            }
        }
    }
    if (!ok)
        throw DbError(errorText(q.lastError()));
}

bool Database::tableExists(const QString& table) {
    return scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? "
                                 "COLLATE NOCASE UNION ALL "
                                 "SELECT 1 FROM temp.sqlite_master WHERE type IN ('table', 'view') AND name = ? "
                                 "COLLATE NOCASE"),
                  {table, table})
        .isValid();
}

bool Database::columnExists(const QString& table, const QString& column) {
    return scalar(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"), {table, column})
        .isValid();
}

// ---------------------------------------------------------------------------
// Transaction

Transaction::Transaction(Database& db) : m_db(db), m_level(db.m_depth) {
    if (m_level == 0)
        m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    else
        m_db.exec(QStringLiteral("SAVEPOINT q%1").arg(m_level));
    ++m_db.m_depth;
}

Transaction::~Transaction() {
    if (m_done)
        return;
    try {
        rollback();
    } catch (...) {
        // A failed rollback leaves nothing this guard could do better; the
        // depth is put back so that the connection stays usable.
    }
    m_done = true;
    if (m_db.m_depth > m_level)
        m_db.m_depth = m_level;
}

void Transaction::commit() {
    if (m_done)
        throw DbError(QStringLiteral("The transaction has already ended."));
    if (m_db.m_depth != m_level + 1)
        throw DbError(QStringLiteral("An inner transaction is still open."));
    if (m_level == 0)
        m_db.exec(QStringLiteral("COMMIT"));
    else
        m_db.exec(QStringLiteral("RELEASE q%1").arg(m_level));
    m_done = true;
    m_db.m_depth = m_level;
}

void Transaction::rollback() {
    if (m_done)
        throw DbError(QStringLiteral("The transaction has already ended."));
    // Whatever happens below, this level is over.
    m_done = true;
    if (m_db.m_depth <= m_level || !m_db.isOpen())
        return;  // an outer rollback, or closing the database, ended it already
    m_db.m_depth = m_level;
    if (m_level == 0) {
        m_db.exec(QStringLiteral("ROLLBACK"));
    } else {
        m_db.exec(QStringLiteral("ROLLBACK TO q%1").arg(m_level));
        m_db.exec(QStringLiteral("RELEASE q%1").arg(m_level));
    }
}

// ---------------------------------------------------------------------------

bool TableExists(const QString& databaseFile, const QString& tableName) {
    Database db;
    db.open(databaseFile, Database::Mode::ReadOnly);
    return db.tableExists(tableName);
}

} // namespace quillon
