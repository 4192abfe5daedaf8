/*
 * Builds a setup database and one year file on disk, points a working context at them, and offers
 * a text dump for comparing files before and after an operation. Constructing the fixture leaves
 * the year file with empty tables; masters() then adds rows whose dates fall before, on and after
 * the year's end, and failOn() makes a chosen statement fail. Both databases stay open in the
 * context for the fixture's lifetime.
 */
#pragma once
// A company's setup database and year files in a temporary data folder, for
// the year manager, the new year and the carry-forward.

#include "Context.h"
#include "Database.h"
#include "Schema.h"
#include "Startup.h"
#include "TestDoubles.h"

#include <QDir>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace yearsfixture {

inline void insertRows(quillon::Database& db, const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery q = db.prepare(sql);
    for (const QVariantList& r : rows) quillon::Database::execPrepared(q, r);
}

// Every table of a file with its rows, sorted: equal dumps mean the file
// holds the same data.
inline QStringList dump(const QString& path) {
    QStringList out;
    // A missing file gives a marker, so it differs from an existing file without rows, which gives
    // an empty list.
    if (!QFileInfo::exists(path)) return {QStringLiteral("<missing>")};
    quillon::Database db;
    // Read-only, so taking a dump cannot change the file being compared.
    db.open(path, quillon::Database::Mode::ReadOnly);
    QStringList tables;
    // SQLite lists its own sqlite_sequence table here once a table uses AUTOINCREMENT, as RPLMast
    // does, so its counters are part of the dump. A table without rows adds no line.
    QSqlQuery t = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (t.next()) tables << t.value(0).toString();
    for (const QString& table : tables) {
        QStringList rows;
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        while (q.next()) {
            QStringList f;
            // NULL and empty text both become an empty field: a row of table T holding 1 and NULL
            // reads "T|1|".
            for (int i = 0; i < q.record().count(); ++i) f << q.value(i).toString();
            rows << table + QLatin1Char('|') + f.join(QLatin1Char('|'));
        }
        // Rows are sorted within their table, so the order of insertion does not matter; the
        // tables are already in name order.
        rows.sort();
        out << rows;
    }
    return out;
}

// The working context of company ABC in its year 2008-2009, whose files lie
// in `folder`.
inline void openYear(quillon::WorkingContext& ctx, const QString& folder) {
    // Sets names and dates only and opens no database; the caller opens vDatabaseName afterwards.
    ctx.vDataFolder = folder;
    ctx.vCompanyCode = QStringLiteral("ABC");
    ctx.vCompanyNo = 1;
    ctx.vYearCode = QStringLiteral("2008-2009");
    ctx.vYearStart = QStringLiteral("01/04/2008");
    ctx.vYearEnd = QStringLiteral("31/03/2009");
    ctx.vYearDatabase = QStringLiteral("F0108-09.db");
    ctx.vDatabaseName = folder + QLatin1Char('/') + ctx.vYearDatabase;
}

// Member order matters: services is built from the four doubles declared above it, and dir comes
// first so that it is destroyed last, after the databases that ctx owns inside that folder.
struct Fixture {
    QTemporaryDir dir;
    quillon::WorkingContext ctx;
    quillon::ScriptedPrompter prompter;
    quillon::FixedClock clock;
    quillon::FakeHost host;
    quillon::RecordingCommands commands;
    quillon::Services services{prompter, host, clock, commands};
    QString setupPath;

    Fixture() {
        ctx.installFolder = dir.path();
        QDir(dir.path()).mkpath(QStringLiteral("Database"));
        ctx.vDataFolder = dir.filePath(QStringLiteral("Database"));
        setupPath = ctx.vDataFolder + QStringLiteral("/Setup.db");
        ctx.vSetupDb = std::make_unique<quillon::Database>();
        ctx.vSetupDb->open(setupPath, quillon::Database::Mode::Create);
        quillon::createSetupTables(*ctx.vSetupDb);
        // The second row belongs to another company and a later year, so a lookup that ignores
        // CompanyCode finds one row too many.
        insertRows(*ctx.vSetupDb,
                   QStringLiteral("INSERT INTO YearManager (CompanyCode, YearCode, StartDate, EndDate, CFYear, "
                                  "YearDatabase) VALUES (?, ?, ?, ?, ?, ?)"),
                   {{"ABC", "2008-2009", "01/04/2008", "31/03/2009", QVariant(), "F0108-09.db"},
                    {"XYZ", "2009-2010", "01/04/2009", "31/03/2010", QVariant(), "F0209-10.db"}});
        // Must run before the year file is created below, which takes its path from vDatabaseName.
        openYear(ctx, ctx.vDataFolder);
        ctx.vDb = std::make_unique<quillon::Database>();
        ctx.vDb->open(ctx.vDatabaseName, quillon::Database::Mode::Create);
        quillon::createBaseTables(*ctx.vDb);
        ctx.vDb->exec(QStringLiteral("CREATE TABLE RPLMast (RPLId INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "ExCode TEXT COLLATE NOCASE, RPLCode TEXT COLLATE NOCASE, "
                                     "StartDt TEXT COLLATE NOCASE, EndDt TEXT COLLATE NOCASE)"));
    }

    QString yearPath(const QString& file) const { return ctx.vDataFolder + QLatin1Char('/') + file; }

    // Call at most once per fixture: the ALTER TABLE statements below fail when the columns
    // already exist.
    void masters() {
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, AcShort) VALUES (?, ?, ?, ?)"),
                   {{"C001", "Abbott Ltd", "CUSTOMER", QVariant()},
                    {"OPN", "Opening Book", "BOOK", "OPNG"},
                    {"BANK", "City Bank", "BOOK", QVariant()},
                    {"PLPY", "Profit And Loss (Prev.)", "GENERAL", "PLPY"}});
        // Measured against the year end 31/03/2009, B1 ends on that day, B2 before it and B3 after
        // it.
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO Brokerage (BrkCode, ExCode, StartDt, EndDt) VALUES (?, ?, ?, ?)"),
                   {{"B1", "NSE-FO", "01/04/2008", "31/03/2009"},
                    {"B2", "NSE-FO", "01/04/2008", "31/12/2008"},
                    {"B3", "NSE-FO", "01/04/2008", "31/12/2009"}});
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO ChrgMast (ChrgCd, ExCode, StartDt, EndDt) VALUES (?, ?, ?, ?)"),
                   {{"CH1", "NSE-FO", "01/04/2008", "31/03/2009"}, {"CH2", "NSE-FO", "01/04/2008", "30/09/2008"}});
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO CmsnMast (CmsnCode, ExCode) VALUES (?, ?)"), {{"CM1", "NSE-FO"}});
        ctx.vDb->exec(QStringLiteral("ALTER TABLE CmsnMast ADD COLUMN StartDt TEXT COLLATE NOCASE"));
        ctx.vDb->exec(QStringLiteral("ALTER TABLE CmsnMast ADD COLUMN EndDt TEXT COLLATE NOCASE"));
        // No WHERE clause: CM1 is the only row at this point. CM2 has to be inserted afterwards,
        // or it would lose its own period, which ends the day before the year starts.
        ctx.vDb->exec(QStringLiteral("UPDATE CmsnMast SET StartDt = '01/04/2008', EndDt = '31/03/2009'"));
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO CmsnMast (CmsnCode, ExCode, StartDt, EndDt) VALUES (?, ?, ?, ?)"),
                   {{"CM2", "NSE-FO", "01/04/2007", "31/03/2008"}});
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO RPLMast (RPLCode, ExCode, StartDt, EndDt) VALUES (?, ?, ?, ?)"),
                   {{"R1", "NSE-FO", "01/04/2008", "31/03/2009"}});
        // The expiries lie on, after and before the year end, in that order.
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ExpiryDate) VALUES (?, ?, ?)"),
                   {{"NSE-FO", "NIFTYMAR", "31/03/2009"}, {"NSE-FO", "NIFTYAPR", "30/04/2009"},
                    {"NSE-FO", "NIFTYFEB", "26/02/2009"}});
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO Settlement (ExCode, SettCode) VALUES (?, ?)"), {{"NSE-FO", "S1"}});
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate) VALUES (?, ?, ?)"),
                   {{"NSE-FO", "S1", "02/04/2008"}});
        // Both lines share type, book, date and number, so they form one voucher: 200 debit
        // against 1500.50 credit, a net credit of 1300.50.
        insertRows(*ctx.vDb, QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {{"Jrnl", "OPN", "05/04/2008", "J1", "C001", "Abbott Ltd", 0, 1500.50},
                    {"Jrnl", "OPN", "05/04/2008", "J1", "BANK", "City Bank", 200, 0}});
    }

    // A trigger that makes one kind of statement fail, as a full disk or a
    // locked file would.
    static void failOn(quillon::Database& db, const QString& when) {
        // `when` is the trigger's timing, event and table, such as "BEFORE INSERT ON Party". The
        // trigger fires per row, so a statement that touches no row still succeeds. ABORT undoes
        // the failing statement but leaves an open transaction open. The fixed name allows one
        // such trigger per database until it is dropped.
        db.exec(QStringLiteral("CREATE TRIGGER forced_failure %1 BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                    .arg(when));
    }
};

} // namespace yearsfixture
