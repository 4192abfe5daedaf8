/*
 * Gives each test its own writable year database without paying for the upgrade each time. The
 * first Fixture in a process creates, upgrades and seeds a template file; later ones only copy it.
 * The constructor ends with ctx.vDb open on the copy, and the query helpers all go through that
 * connection. Tests add their vouchers with post or exec, then hand ctx, prompter and clock to the
 * window they drive.
 */
#pragma once
// A small upgraded year file for the finance window: clients, a cash book, a
// bank book, a journal book, the opening book, ledger accounts, and the
// working context, prompter and clock the finance rules take.

#include "Context.h"
#include "Database.h"
#include "Schema.h"
#include "TestDoubles.h"
#include "Upgrade.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <stdexcept>

namespace financefixture {

struct Fixture {
    // Declared before ctx and so destroyed after it: the database is closed before the folder is
    // removed.
    QTemporaryDir dir;
    quillon::WorkingContext ctx;
    quillon::ScriptedPrompter prompter;
    // Lies inside the working year, so a new voucher's proposed date, 15/04/2008, is a valid one.
    quillon::FixedClock clock{QDateTime(QDate(2008, 4, 15), QTime(10, 0))};

    Fixture() {
        ctx.installFolder = dir.path();
        ctx.vCompanyNo = 1;
        ctx.vYearStart = QStringLiteral("01/04/2008");
        ctx.vYearEnd = QStringLiteral("31/03/2009");
        ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
        // Shared by all fixtures of the process and removed at its end.
        static QTemporaryDir templateDir;
        const QString seeded = templateDir.filePath(QStringLiteral("seeded.db"));
        if (!QFile::exists(seeded)) {
            // The upgrade and seed() both work through ctx.vDb, so it points at the template for
            // now and is replaced by the copy's connection below.
            ctx.vDb = std::make_unique<quillon::Database>();
            ctx.vDb->open(seeded, quillon::Database::Mode::Create);
            quillon::createBaseTables(db());
            if (!quillon::UpgradeYearDatabase(ctx, false).ok) throw std::runtime_error("upgrade failed");
            seed();
            // Closed before the copy is made, so that the file on disk is complete.
            ctx.vDb->close();
        }
        if (!QFile::copy(seeded, ctx.vDatabaseName)) throw std::runtime_error("cannot copy the seeded year file");
        ctx.vDb = std::make_unique<quillon::Database>();
        ctx.vDb->open(ctx.vDatabaseName);
    }

    quillon::Database& db() { return *ctx.vDb; }
    void exec(const QString& sql, const QVariantList& values = {}) { db().exec(sql, values); }
    QVariant value(const QString& sql, const QVariantList& values = {}) { return db().scalar(sql, values); }
    int count(const QString& sql, const QVariantList& values = {}) { return value(sql, values).toInt(); }

    // Type, BookCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt[, SettCode, Desc]
    void post(const QVariantList& v) {
        // A shorter list is filled up with NULLs: eight values leave SettCode and Desc NULL.
        QVariantList values = v;
        while (values.size() < 10) values << QVariant();
        exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt, SettCode, "
                            "\"Desc\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             values);
    }

    // Turns every value into text for easy comparison. NULL becomes an empty string, and numbers
    // appear unformatted, such as 250.5.
    QList<QStringList> rows(const QString& sql, const QVariantList& values = {}) {
        QList<QStringList> out;
        QSqlQuery q = db().exec(sql, values);
        const int n = q.record().count();
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < n; ++i) r << q.value(i).toString();
            out << r;
        }
        return out;
    }

    // Makes every insert of a Ledger row for this account fail with text.
    void failInsertsFor(const QString& account, const QString& text = QStringLiteral("no room for the row")) {
        // A temporary trigger lives in this connection and never reaches the file. Its body cannot
        // take bound values, so account and text are pasted in and must hold no single quote.
        // ABORT undoes the failing statement but leaves an open transaction open.
        exec(QStringLiteral("CREATE TEMP TRIGGER failLedger BEFORE INSERT ON main.Ledger WHEN NEW.PtyCode = '%1' "
                            "BEGIN SELECT RAISE(ABORT, '%2'); END")
                 .arg(account, text));
    }

    // Adds accounts only and no Ledger rows, so tests can count the ledger from zero. The mixed
    // case of C002 and the BROKER group of C003 are deliberate variety among the customers.
    void seed() {
        auto party = [&](const QVariantList& v) {
            exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, SubType, AcShort, \"Group\") "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 v);
        };
        const QVariant null;
        party({"C001", "Abbott Ltd", "CUSTOMER", null, null, "CLIENT"});
        party({"C002", "brown & co", "Customer", null, null, "CLIENT"});
        party({"C003", "Zed Broker", "CUSTOMER", null, null, "BROKER"});
        party({"C004", "Idle Client", "CUSTOMER", null, null, "CLIENT"});
        party({"CASH", "Cash Book", "CASH", null, "CASH", null});
        party({"BANK1", "State Bank", "BANK", null, "SBI", null});
        party({"JRNL", "Journal Book", "BOOK", "JOURNAL", "Jrnl", null});
        party({"OPNG", "Opening Book", "BOOK", null, "OPNG", null});
        party({"RENT", "Rent", "EXPENSE", null, "RENT", null});
        party({"INCM", "Brokerage Income", "INCOME", null, null, null});
        party({"GRP1", "Expenses", "GROUP", null, null, null});
    }
};

} // namespace financefixture
