/*
 * Builds a new year file in a temporary folder whenever a Fixture is constructed, so no test sees
 * rows left by another. The constructor works in a fixed order: create the file, make the base
 * tables, add the later columns, then insert, because the inserts name those columns. Its ctx
 * holds the open database and the year settings, and services bundles the test doubles. Results
 * come back as string lists, from render() for register lines and from column() for a query, so a
 * test can compare them with literal text.
 */
#pragma once
// A small year file for the margin and commission registers: parties of two
// groups, margin register rows over two settlements and dates that sort
// differently as text and as dates, margin ledger postings, commission
// rows with a brokerage that is not a number, trades for the settlement
// lists, and the seams. Amounts include exact halves (2.675, 0.125, 1.005,
// 10.005) that binary rounding gets wrong.

#include "Context.h"
#include "Database.h"
#include "MarginRegister.h"
#include "Schema.h"
#include "Startup.h"
#include "TestDoubles.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <memory>

namespace registerfixture {

// Prepares the statement once and runs it again for each row. Values bind by position, so a row
// needs one value per placeholder, in the order of the column list; a default QVariant() stands
// for NULL.
inline void insertRows(quillon::Database& db, const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery q = db.prepare(sql);
    for (const QVariantList& r : rows)
        quillon::Database::execPrepared(q, r);
}

// A register as text: one "a|b|c" line per list line, "*" after a red cell
// and "~" after a blue one.
inline QStringList render(const std::vector<quillon::settlement::RegisterLine>& lines) {
    QStringList out;
    for (const auto& l : lines) {
        QStringList cells;
        // The red and blue sets hold column indexes, and red is tested first, so a cell in both
        // gets only "*". Cells "a" and "b" with red holding 1 give "a|b*".
        for (int i = 0; i < l.cells.size(); ++i)
            cells << l.cells[i] + (l.red.contains(i) ? QStringLiteral("*") : l.blue.contains(i) ? QStringLiteral("~") : QString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Member order matters here. services is initialised from the four doubles and must stay below
// them, and dir comes first so that it is destroyed last, after ctx has let go of the database
// inside the folder.
struct Fixture {
    QTemporaryDir dir;
    quillon::WorkingContext ctx;
    quillon::ScriptedPrompter prompter;
    quillon::FixedClock clock;
    quillon::FakeHost host;
    quillon::RecordingCommands commands;
    quillon::Services services{prompter, host, clock, commands};

    Fixture() {
        ctx.installFolder = dir.path();
        ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
        ctx.vDb = std::make_unique<quillon::Database>();
        ctx.vDb->open(ctx.vDatabaseName, quillon::Database::Mode::Create);
        quillon::createBaseTables(*ctx.vDb);
        // The exchange margins and the commission posting flag come with the upgrade.
        for (const char* column : {"IntialMrgn", "ExposureMrgn", "ExRcpt"})
            ctx.vDb->exec(QStringLiteral("ALTER TABLE MrgnReg ADD COLUMN %1 REAL").arg(QLatin1String(column)));
        ctx.vDb->exec(QStringLiteral("ALTER TABLE CmsnReg ADD COLUMN PostFlag INTEGER"));
        ctx.vDb->exec(QStringLiteral("ALTER TABLE CmsnReg ADD COLUMN CmsnCode TEXT"));
        ctx.vYearStart = QStringLiteral("01/04/2008");
        ctx.vYearEnd = QStringLiteral("31/03/2009");
        ctx.vIniPrefix = QStringLiteral("02");
        ctx.vExCode = QStringLiteral("NSE-FO");
        ctx.vExchangeFlags = quillon::exchangeFlagsFromText(QStringLiteral("FFFFFFFFFFF"));
        // Exchange numbers count from 1 and the array from 0, so 1 and 6 replace slots 0 and 5;
        // the other slots keep what the "F" text gave them.
        for (int n : {1, 6})
            ctx.vExchangeFlags[size_t(n - 1)] = quillon::ExchangeFlag{QString::number(n), QStringLiteral("T")};

        auto& db = *ctx.vDb;
        // CM02, C003, C009 and X999 are used in the rows below but left out here on purpose, so
        // those rows have no party to join to.
        insertRows(db, QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, [Group]) VALUES (?, ?, ?, ?)"),
                   {
                       {"C001", "ALPHA", "CUSTOMER", "CLIENT"},
                       {"C002", "BETA", "CUSTOMER", "CLIENT"},
                       {"B001", "ZED BROKER", "CUSTOMER", "BROKER"},
                       {"CM01", "COMM ONE", "CUSTOMER", "CLIENT"},
                   });
        // The May row goes in first and also sorts first as text, since "02/05/2008" is less than
        // "10/04/2008", so only a true date order puts it after April. C001 has two series on
        // 10/04/2008 in settlement 0012: the debits there are 100 + 50.5 = 150.5 and the initial
        // margins 10 + 20 = 30.
        insertRows(db,
                   QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, ScpCode, ScpName, ScpMrgn, "
                                  "DrAmt, CrAmt, IntialMrgn, ExposureMrgn, ExRcpt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {
                       {"NSE-FO", "0012", "02/05/2008", "C001", "S1", "ABC FUT", 10, 2.675, 0.125, QVariant(), QVariant(), QVariant()},
                       {"NSE-FO", "0012", "10/04/2008", "C001", "S1", "ABC FUT", 10, 100, 0, 10, 5, 1000},
                       {"NSE-FO", "0012", "10/04/2008", "C001", "S2", "XYZ FUT", 15, 50.5, 0, 20, 5, QVariant()},
                       {"NSE-FO", "0013", "15/04/2008", "C001", "S1", "ABC FUT", 10, 0, 300, QVariant(), QVariant(), QVariant()},
                       {"NSE-FO", "0012", "10/04/2008", "C002", "S1", "ABC FUT", 10, 1.005, 0, QVariant(), QVariant(), QVariant()},
                       {"NSE-FO", "0012", "10/04/2008", "B001", "S1", "ABC FUT", 10, 0, 50, QVariant(), QVariant(), QVariant()},
                       // A party that is not in the master is not listed.
                       {"NSE-FO", "0012", "10/04/2008", "X999", "S1", "ABC FUT", 10, 7, 0, QVariant(), QVariant(), QVariant()},
                       {"NSE-EQ", "E001", "10/04/2008", "C002", "INFY", "INFOSYS", 20, 40, 0, QVariant(), QVariant(), QVariant()},
                   });
        // " margin " and "MARGIN" are equal only once case and outer blanks are ignored. Their
        // credits make 500 + 100 = 600; taking in the OTHER row would show 1599 instead. The first
        // debit is NULL, not zero.
        insertRows(db, QStringLiteral("INSERT INTO Ledger (PtyCode, Dt, DAmt, CAmt, [Desc]) VALUES (?, ?, ?, ?, ?)"),
                   {
                       {"C001", "01/04/2008", QVariant(), 500, " margin "},
                       {"C001", "20/04/2008", 0, 100, "MARGIN"},
                       {"C001", "05/04/2008", 0, 999, "OTHER"},
                   });
        // The second row repeats CM01 as "cm01" and " comm one ", so grouping by raw text would
        // split that party in two. PostFlag appears as 0, -1 and NULL, and CmsnCode is not listed,
        // so it stays NULL in every row.
        insertRows(db,
                   QStringLiteral("INSERT INTO CmsnReg (ExCode, SettCode, Dt, PtyCode, PtyName, RefCode, BrkgAmt, Amount, "
                                  "PostFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {
                       {"NSE-FO", "0012", "02/05/2008", "CM01", "COMM ONE", "C002", "abc", QVariant(), 0},
                       {"NSE-FO", "0012", "10/04/2008", "cm01", " comm one ", "c001", 100.125, 10.005, -1},
                       {"NSE-FO", "0012", "11/04/2008", "CM01", "COMM ONE", "C003", 200, 20, 0},
                       {"NSE-FO", "0013", "15/04/2008", "CM02", "COMM TWO", "C001", 50, 5, QVariant()},
                       {"NSE-EQ", "E001", "10/04/2008", "CM02", "COMM TWO", "C009", 1, 0.1, -1},
                   });
        // Settlement 0012 has trades on two days with 0013 between them, which shows up both
        // repeated codes and insertion order in a list. One settlement code is NULL and another is
        // empty text, two different values in SQL.
        insertRows(db, QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag) VALUES (?, ?, ?, 'T')"),
                   {
                       {"NSE-FO", "0012", "10/04/2008"},
                       {"NSE-FO", "0013", "15/04/2008"},
                       {"NSE-FO", "0012", "11/04/2008"},
                       {"NSE-FO", QVariant(), "11/04/2008"},
                       {"NSE-EQ", "", "10/04/2008"},
                   });
        insertRows(db, QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, ExpiryDate) VALUES (?, ?, ?, ?)"),
                   {{"NSE-FO", "S1", "ABC FUT", "24/04/2008"}, {"NSE-FO", "S2", "XYZ FUT", "24/04/2008"}});
    }

    // Returns the first column only, in the order the query gives. A NULL becomes an empty string,
    // so the result cannot tell it from empty text.
    QStringList column(const QString& sql) {
        QStringList out;
        QSqlQuery q = ctx.vDb->exec(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

} // namespace registerfixture
