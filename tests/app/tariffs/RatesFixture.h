/*
 * Gives a test its own year database in a temporary folder, with a context, a scripted prompter
 * and a fixed clock around it. The first YearFile made in a process builds, upgrades and seeds one
 * template database; later ones just copy that file, so a test can write freely without touching
 * another's data. Tests change data through exec, or make an insert fail through failInsert, and
 * read it back through count, rows and table as plain strings. listCells runs a master list
 * definition on the same database and gives its rows in that string form too.
 */
#pragma once
// A small upgraded year file for the commission, remisier sharing and scrip
// margin rules: customers and a book, brokerage slabs, commission and RPL
// codes (some carried by parties), settlements, series, margins and a
// margin register row; with the working context and the seams.

#include "Context.h"
#include "Database.h"
#include "MasterList.h"
#include "Schema.h"
#include "TestDoubles.h"
#include "Upgrade.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <stdexcept>

namespace ratesfixture {

struct YearFile {
    // Declared first, so it is destroyed last: the database object that ctx owns is gone before
    // the folder holding its file is removed.
    QTemporaryDir dir;
    quillon::WorkingContext ctx;
    quillon::ScriptedPrompter prompter;
    // Lies inside the year set below, so a screen that proposes today's date gets 07/05/2008, a
    // valid trade date.
    quillon::FixedClock clock{QDateTime(QDate(2008, 5, 7), QTime(10, 0))};

    YearFile() {
        ctx.installFolder = dir.path();
        ctx.vCompanyNo = 1;
        ctx.vYearStart = QStringLiteral("01/04/2008");
        ctx.vYearEnd = QStringLiteral("31/03/2009");
        ctx.vExCode = QStringLiteral("NSE-FO");
        ctx.vRPLEnabled = true;
        // NSE-FO, MCX and NSE-EQ enabled.
        ctx.vExchangeFlags = quillon::exchangeFlagsFromText(QStringLiteral("FFFFFFFFFFF"));
        // Exchange numbers count from 1 and the flags from 0, so number 6 sets element 5.
        for (int n : {1, 4, 6})
            ctx.vExchangeFlags[size_t(n - 1)] = quillon::ExchangeFlag{QString::number(n), QStringLiteral("T")};
        ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
        // Shared by all YearFile objects of the process and removed when it ends.
        static QTemporaryDir templateDir;
        const QString seeded = templateDir.filePath(QStringLiteral("seeded.db"));
        if (!QFile::exists(seeded)) {
            // seed and db() work through ctx.vDb, so it points to the template while that is built
            // and to the private copy afterwards.
            ctx.vDb = std::make_unique<quillon::Database>();
            ctx.vDb->open(seeded, quillon::Database::Mode::Create);
            quillon::createBaseTables(db());
            if (!quillon::UpgradeYearDatabase(ctx, false).ok)
                throw std::runtime_error("upgrade failed");
            seed();
            // Closed before the copy, so that no open connection holds the file while it is
            // copied.
            ctx.vDb->close();
        }
        // QFile::copy does not overwrite; the target folder is new for each object, so the name is
        // free.
        if (!QFile::copy(seeded, ctx.vDatabaseName))
            throw std::runtime_error("cannot copy the seeded year file");
        ctx.vDb = std::make_unique<quillon::Database>();
        ctx.vDb->open(ctx.vDatabaseName);
    }

    quillon::Database& db() { return *ctx.vDb; }
    void exec(const QString& sql, const QVariantList& values = {}) { db().exec(sql, values); }
    // Also reads a single whole number from a column, not just a COUNT; NULL gives 0.
    int count(const QString& sql, const QVariantList& values = {}) { return db().scalar(sql, values).toInt(); }

    // Takes the number of columns from the result, so any SELECT will do. A NULL comes back as the
    // text <null>, which keeps it apart from an empty string in comparisons.
    QList<QStringList> rows(const QString& sql, const QVariantList& values = {}) {
        QList<QStringList> out;
        QSqlQuery q = db().exec(sql, values);
        const int n = q.record().count();
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < n; ++i)
                r << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << r;
        }
        return out;
    }

    // A table's rows, every column, in id order: to show nothing changed.
    QList<QStringList> table(const QString& name) { return rows(QStringLiteral("SELECT * FROM ") + name + " ORDER BY 1"); }

    // Makes every insert into a table with this value in a column fail.
    void failInsert(const QString& table, const QString& column, const QString& value) {
        // The names and the value go into the text, because a CREATE TRIGGER takes no bound
        // parameters; the value must hold no quote. ABORT undoes the failing statement alone, so
        // earlier writes of a save vanish just when the caller rolls back. Updates do not fire it.
        exec(QStringLiteral("CREATE TRIGGER forced BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                            "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                 .arg(table, column, value));
    }

    // Insert order matters: the numbers at the line ends are the ids that tests use.
    void seed() {
        const QString party = QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", CmsnCode, RPLCode) "
                                             "VALUES (?, ?, ?, ?, ?, ?)");
        // Carries CM1 and R1, so those codes are in use, while CM9 and R9 can be deleted.
        exec(party, {"C001", "  Abbott Ltd ", "CUSTOMER", "CLIENT", "CM1", "R1"});
        // The lower-case type must still count as a customer, and the quote in the name tests the
        // SQL quoting.
        exec(party, {"C002", "o'brien & sons", "customer", "CLIENT", QVariant(), QVariant()});
        exec(party, {"C003", "Zeta Corp", "CUSTOMER", "CLIENT", QVariant(), QVariant()});
        // A BOOK party, which the entries refuse as a ledger account.
        exec(party, {"BK01", "Cash Book", "BOOK", QVariant(), QVariant(), QVariant()});
        exec(QStringLiteral("INSERT INTO Brokerage (BrkCode, ExCode) VALUES ('S1', 'NSE-FO'), ('S2', 'MCX')"));
        const QString cmsn = QStringLiteral("INSERT INTO CmsnMast (ExCode, CmsnCode, CmsnType, AcCode, AcName, "
                                            "CmsnPrcnt, StartDt, EndDt, LdgrPosting) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        exec(cmsn, {"NSE-FO", "CM1", "Net", "C002", "O'BRIEN & SONS", "12.5", "01/04/2008", "31/03/2009", -1});  // 1
        exec(cmsn, {"NSE-FO", "CM1", "Net", "C003", "ZETA CORP", "5", "01/04/2008", "31/03/2009", -1});          // 2
        // For a Slab row CmsnPrcnt holds a brokerage code, here S2, and not a percent.
        exec(cmsn, {"MCX", "CM1", "Slab", "C002", "O'BRIEN & SONS", "S2", "01/04/2008", "31/03/2009", 0});       // 3
        // A row with no percent, a start date that is no date and no end date, to see that lists
        // cope with it.
        exec(cmsn, {"NSE-FO", "CM9", "Gross", "C003", "ZETA CORP", QVariant(), "bad", QVariant(), 0});            // 4
        const QString rpl = QStringLiteral("INSERT INTO RPLMast (ExCode, RPLCode, Type, GLCode, GLName, RPLRate, "
                                           "StartDt, EndDt, CrossPosting, RevPosting, RevBrkg) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        exec(rpl, {"NSE-FO", "R1", "MRAmt", "C002", "O'BRIEN & SONS", 2.5, "01/04/2008", "31/03/2009", "", "", "All"});  // 1
        exec(rpl, {"MCX", "R1", "BillAmt", "C003", "ZETA CORP", 10, "01/04/2008", "31/03/2009", "C002", "", "Beneficiary"});  // 2
        exec(rpl, {"NSE-FO", "R9", "MRAmt", "C003", "ZETA CORP", 1, "01/04/2008", "31/03/2009", "", "", "Beneficiary"});  // 3
        exec(rpl, {"MCX", "R9", "MRAmt", "C003", "ZETA CORP", 1, "01/04/2008", "31/03/2009", "", "", "Beneficiary"});  // 4
        const QString sett = QStringLiteral("INSERT INTO Settlement (ExCode, SettCode) VALUES (?, ?)");
        // The first pair is spelled out to fix the element type for the ones in bare braces.
        for (const auto& [ex, s] : {std::pair{"NSE-FO", "S001"}, {"NSE-FO", "S002"}, {"MCX", "M001"}})
            exec(sett, {ex, s});
        const QString script = QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, ExpiryDate) VALUES (?, ?, ?, ?)");
        exec(script, {"NSE-FO", "NIFTYAPR", "NIFTY 24APR2008", "24/04/2008"});
        exec(script, {"NSE-FO", "NIFTYMAY", "NIFTY 29MAY2008", "29/05/2008"});
        exec(script, {"MCX", "GOLDJUN", "GOLD 05JUN2008", "05/06/2008"});
        const QString mrgn = QStringLiteral("INSERT INTO ScpMrgn (ExCode, SettCode, TrdDate, ScpCode, ScpName, ScpMrgn) "
                                            "VALUES (?, ?, ?, ?, ?, ?)");
        exec(mrgn, {"NSE-FO", "S002", "15/04/2008", "NIFTYMAY", "NIFTY 29MAY2008", 12.5});  // 1
        // Later than row 1 but smaller as text, 02/05 against 15/04, so a test can tell text order
        // from date order.
        exec(mrgn, {"NSE-FO", "S002", "02/05/2008", "NIFTYMAY", "NIFTY 29MAY2008", 15});    // 2
        exec(mrgn, {"NSE-FO", "S001", "02/04/2008", "NIFTYAPR", "NIFTY 24APR2008", 10});    // 3
        exec(mrgn, {"MCX", "M001", "02/04/2008", "GOLDJUN", "GOLD 05JUN2008", 5});          // 4
        // Matches margin row 3 in exchange, settlement, date and series, which makes that row one
        // in use.
        exec(QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, ScpCode) "
                            "VALUES ('NSE-FO', 'S001', '02/04/2008', 'C001', 'NIFTYAPR')"));
    }
};

// The list rows of a definition and query.
inline QList<QStringList> listCells(quillon::Database& db, const quillon::masters::MasterListDef& def,
                                    const quillon::masters::MasterQuery& query, QString* error = nullptr) {
    const quillon::masters::MasterRows rows = quillon::masters::loadMasterRows(&db, def, query);
    // Written on success as well, so an old text in the caller's string does not survive.
    if (error)
        *error = rows.error;
    QList<QStringList> out;
    // The tag goes in front, so the first cell of a row stands at index 1.
    for (const auto& r : rows.rows)
        out << (QStringList{r.tag} + r.cells);
    return out;
}

} // namespace ratesfixture
