/*
 * Builds a private copy of a seeded SQLite year database for each YearFile object. The first
 * object in the process creates, upgrades and fills a template file; later ones skip that and go
 * straight to the copy, so a test may change its rows without touching another test's. The working
 * context then holds the open copy, and the small query helpers all go through that one
 * connection. Tests count on the exact number of seeded rows, so a row added to seed() changes the
 * expected totals in the screen tests.
 */
#pragma once
// A small upgraded year file for the account masters: clients of every
// group, books, groups, ledger accounts, tariff codes and a few postings.

#include "Context.h"
#include "Database.h"
#include "Schema.h"
#include "Upgrade.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <stdexcept>

namespace mastersfixture {

struct YearFile {
    // Declared before ctx so that it is destroyed after it: the database connection closes first,
    // then the folder with its file is removed.
    QTemporaryDir dir;
    quillon::WorkingContext ctx;

    YearFile() {
        ctx.installFolder = dir.path();
        ctx.vCompanyNo = 1;
        ctx.vYearStart = QStringLiteral("01/04/2008");
        ctx.vYearEnd = QStringLiteral("31/03/2009");
        ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
        // The seeded file is made once per test run and copied for each case.
        static QTemporaryDir templateDir;
        const QString seeded = templateDir.filePath(QStringLiteral("seeded.db"));
        // The template folder is static, so the file exists from the second construction on and
        // this block is skipped. The steps inside depend on their order: the tables must exist
        // before the upgrade, and seed() runs on the upgraded schema.
        if (!QFile::exists(seeded)) {
            ctx.vDb = std::make_unique<quillon::Database>();
            ctx.vDb->open(seeded, quillon::Database::Mode::Create);
            quillon::createBaseTables(db());
            if (!quillon::UpgradeYearDatabase(ctx, false).ok)
                throw std::runtime_error("upgrade failed");
            seed();
            // Closed before the copy, so that no open connection still holds the template while
            // its file is duplicated.
            ctx.vDb->close();
        }
        // QFile::copy refuses to overwrite; the target is free here because dir is new for each
        // object.
        if (!QFile::copy(seeded, ctx.vDatabaseName))
            throw std::runtime_error("cannot copy the seeded year file");
        ctx.vDb = std::make_unique<quillon::Database>();
        ctx.vDb->open(ctx.vDatabaseName);
    }

    quillon::Database& db() { return *ctx.vDb; }
    void exec(const QString& sql, const QVariantList& values = {}) { db().exec(sql, values); }
    QVariant value(const QString& sql, const QVariantList& values = {}) { return db().scalar(sql, values); }
    // A null or non-numeric result becomes 0, so a count of 0 can also mean that the query gave no
    // number.
    int count(const QString& sql, const QVariantList& values = {}) { return value(sql, values).toInt(); }

    // Takes exactly eleven values in column order. Group is quoted because it is an SQL keyword.
    void party(const QVariantList& v) {
        exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", SubGroup, BrkCode, ChrgCode, "
                            "CmsnCode, RPLCode, Phone, UpdateFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             v);
    }
    // Takes six values and leaves Group unset; books, groups and ledger accounts are told apart by
    // Type and SubType instead.
    void account(const QVariantList& v) {
        exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, SubType, AcShort, UpdateFlag) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             v);
    }

    void seed() {
        // An invalid QVariant is bound as SQL NULL, which the rows below keep distinct from the
        // empty string: C002 has null codes, C003 has empty ones.
        const QVariant null;
        // Clients, by name: "100% Pure", "abacus traders", "Abbott Ltd", "O'Brien & Sons", "Reserved Client",
        // "Zeta_Corp"; left out of the list: a depository, a null group, a lower-case "customer" type is in.
        party({"C001", "Abbott Ltd", "CUSTOMER", "CLIENT", "FAM1", "S1", "CH1", "CM1", "R1", "555-1", null});
        party({"C002", "abacus traders", "customer", "CLIENT", "FAM1", "S2", null, null, null, null, null});
        party({"C003", "O'Brien & Sons", "CUSTOMER", "BROKER", "FAM2", "S1", "", "", "", "555-3", "False"});
        // GONE has no row in Brokerage, so this client points to a missing tariff. The percent
        // sign here and the underscore in the next name are LIKE wildcards.
        party({"C004", "100% Pure", "CUSTOMER", "OTHER", null, "GONE", "CH1", "CM1", "R1", null, null});
        // The lower-case fam0 comes before FAM1 only when case is ignored; by byte value it would
        // follow FAM2.
        party({"C005", "Zeta_Corp", "CUSTOMER", "CLIENT", "fam0", "S1", null, null, null, null, null});
        party({"R001", "Reserved Client", "CUSTOMER", "CLIENT", null, "S1", null, null, null, null, "True"});
        party({"D001", "Depository One", "CUSTOMER", "DEPOSITORY", null, null, null, null, null, null, null});
        party({"N001", "No Group", "CUSTOMER", null, null, null, null, null, null, null, null});
        // Books, groups and ledger accounts.
        account({"CASHBK", "Cash Book", "BOOK", "", "CASH", null});
        account({"JRNLBK", "Journal Book", "BOOK", "JOURNAL", "Jrnl", null});
        account({"GCASH0", "CASH", "GROUP", "", null, null});
        account({"GBANK0", "BANK", "GROUP", "", null, null});
        account({"GEXPNS", "EXPENSE", "GROUP", "", null, null});
        // A group inside a group: its SubType holds the name of the EXPENSE group. LPOST0 below
        // carries both names, while LRENT0 sits directly under EXPENSE.
        account({"GINDIR", "INDIRECT EXP", "GROUP", "EXPENSE", null, null});
        account({"GEMPTY", "UNUSED GROUP", "GROUP", "", null, null});
        account({"LSBI01", "State Bank", "BANK", "", "SBI1", null});
        account({"LRENT0", "Rent", "EXPENSE", "", null, null});
        account({"LPOST0", "Postage", "EXPENSE", "INDIRECT EXP", null, null});
        account({"ZLSSCR", "Loss Carried", "LIABILITY", "", null, "True"});
        // Tariffs.
        for (const char* slab : {"S1", "S2", "C"})
            exec(QStringLiteral("INSERT INTO Brokerage (BrkCode, ExCode) VALUES (?, 'NSE-FO')"), {slab});
        // Gives S1 a second exchange, so a list of codes without DISTINCT shows it twice, and adds
        // a row whose code is empty.
        exec(QStringLiteral("INSERT INTO Brokerage (BrkCode, ExCode) VALUES ('S1', 'BSE-FO'), ('', 'MCX')"));
        exec(QStringLiteral("INSERT INTO ChrgMast (ChrgCd, ExCode) VALUES ('CH1', 'NSE-FO'), ('CH2', 'NSE-FO')"));
        exec(QStringLiteral("INSERT INTO CmsnMast (ExCode, CmsnCode) VALUES ('NSE-FO', 'CM1')"));
        exec(QStringLiteral("INSERT INTO RPLMast (ExCode, RPLCode, Type, GLCode, GLName) "
                            "VALUES ('NSE-FO', 'R1', 'Net', 'LRENT0', 'Rent')"));
        // Postings: the cash book pays the rent.
        exec(QStringLiteral("INSERT INTO Ledger (Type, BookCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt) VALUES "
                            "('Pymt', 'CASHBK', '05/04/2008', '1', 'LRENT0', 'Rent', 100, 0)"));
    }
};

} // namespace mastersfixture
