/*
 * Creates an empty year database in a temporary folder and leaves it to each test to add the rows
 * it needs. The constructor builds the base tables and fills the context with year, exchange and
 * settlement; settlements(), parties() and terminals() then insert their own sets through
 * insertRows(). After the screen under test has run, rows() and config() read back what it left in
 * the database and in the configuration file. A test that needs failing writes calls readOnly()
 * after its inserts, since later ones would fail too.
 */
#pragma once
// A year database for the master screens, with the working context, the
// scripted prompter and the other seams they take.

#include "Context.h"
#include "Database.h"
#include "Schema.h"
#include "Startup.h"
#include "TestDoubles.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <memory>

namespace mastersfixture {

// Prepares the statement once and runs it for each row, so every row must have as many values as
// there are placeholders, in the same order.
inline void insertRows(quillon::Database& db, const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery q = db.prepare(sql);
    for (const QVariantList& r : rows)
        quillon::Database::execPrepared(q, r);
}

struct Fixture {
    QTemporaryDir dir;
    quillon::WorkingContext ctx;
    quillon::ScriptedPrompter prompter;
    quillon::FixedClock clock;
    quillon::FakeHost host;
    quillon::RecordingCommands commands;
    // Built from the four members above, which are initialised first because they are declared
    // first; moving this line above them would hand over objects not yet constructed.
    quillon::Services services{prompter, host, clock, commands};

    Fixture() {
        ctx.installFolder = dir.path();
        ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
        ctx.vDb = std::make_unique<quillon::Database>();
        ctx.vDb->open(ctx.vDatabaseName, quillon::Database::Mode::Create);
        quillon::createBaseTables(*ctx.vDb);
        // The broker column of the terminal master comes with the upgrade.
        ctx.vDb->exec(QStringLiteral("ALTER TABLE TrmnlMast ADD COLUMN BrokerCode TEXT COLLATE NOCASE"));
        ctx.vYearStart = QStringLiteral("01/04/2008");
        ctx.vYearEnd = QStringLiteral("31/03/2009");
        ctx.vYearCode = QStringLiteral("2008-2009");
        ctx.vExCode = QStringLiteral("NSE-FO");
        ctx.vSettCode = QStringLiteral("S001");
        // NSE-FO, MCX and NSE-EQ enabled.
        ctx.vExchangeFlags = quillon::exchangeFlagsFromText(QStringLiteral("FFFFFFFFFFF"));
        // Exchange numbers start at 1 and the array at 0, so 1, 4 and 6 set the slots 0, 3 and 5;
        // the others keep the F they were given.
        for (int n : {1, 4, 6})
            ctx.vExchangeFlags[size_t(n - 1)] = quillon::ExchangeFlag{QString::number(n), QStringLiteral("T")};
    }

    // S003 has an unreadable start date, a null end date and an empty bill date, and M'01 has a
    // quote that breaks SQL built by plain concatenation. S001 is the one settlement with a trade;
    // its C001 and C002 exist in Party only if parties() is called as well.
    void settlements() {
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, "
                                  "CfPrc) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {
                       {"NSE-FO", "S001", "01/04/2008", "30/04/2008", "30/04/2008", 0, 0},
                       {"NSE-FO", "S002", "01/05/2008", "31/05/2008", "31/05/2008", -1, -1},
                       {"NSE-FO", "S003", "bad", QVariant(), "", QVariant(), QVariant()},
                       {"MCX", "M'01", "01/04/2008", "30/04/2008", "30/04/2008", 0, -1},
                   });
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, Buyer, Seller) "
                                            "VALUES (?, ?, ?, ?, ?)"),
                   {{"NSE-FO", "S001", "02/04/2008", "C001", "C002"}});
    }

    // BRK1 and BRK2 share the broker group but differ in Type and in the case of the group name,
    // so a query shows whether it filters by one or both.
    void parties() {
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\") VALUES (?, ?, ?, ?)"),
                   {
                       {"C001", "Abbott Ltd", "CUSTOMER", "CLIENT"},
                       {"C002", "O'Brien & Sons", "CUSTOMER", "CLIENT"},
                       {"BRK1", "Big Broker", "CUSTOMER", "BROKER"},
                       {"BRK2", "Book Broker", "BOOK", "broker"},
                       {"G001", "Sundry", "GROUP", QVariant()},
                   });
    }

    // T100 occurs on two exchanges, so the ID alone does not identify a row. BrokerCode appears as
    // null, as a code and as an empty string.
    void terminals() {
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode, AcName, BrokerCode) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {
                       {"NSE-FO", "T100", "C001", "ABBOTT LTD", QVariant()},
                       {"NSE-FO", "T%1", "C002", "O'BRIEN & SONS", "BRK1"},
                       {"MCX", "T100", "C002", "O'BRIEN & SONS", ""},
                   });
    }

    // Reopens the year file read-only: every write fails with the
    // database's own text.
    void readOnly() {
        // Replacing the object destroys the writable connection before the file is opened again;
        // references to the earlier Database are no longer valid.
        ctx.vDb = std::make_unique<quillon::Database>();
        ctx.vDb->open(ctx.vDatabaseName, quillon::Database::Mode::ReadOnly);
    }

    QString config() const {
        QFile f(ctx.configPath());
        // A file that cannot be opened gives the same empty string as an empty file.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QList<QVariantList> rows(const QString& sql) {
        QList<QVariantList> out;
        QSqlQuery q = ctx.vDb->exec(sql);
        // The column count comes from the result itself, so this works for any SELECT; a query
        // without rows gives an empty list.
        const int n = q.record().count();
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < n; ++i)
                r << q.value(i);
            out << r;
        }
        return out;
    }
};

} // namespace mastersfixture
