/*
 * Builds a throwaway year database in a temporary folder and gives the means to read it back.
 * Constructing a Fixture creates the tables, sets the year, settlement and exchange flags in ctx,
 * writes the NSE-FO positions and then inserts settlements, series and trades. Results are read
 * through rows() or texts(), which use whatever connection ctx.vDb holds at that moment.
 * readOnly() swaps that connection, so set-up writes must come before it.
 */
#pragma once
// A small year file for the margin files: settlements of the five exchanges
// with margin files, derivative series and their trades, ledger postings,
// the NSE-FO field positions in Config.ini, and the seams.

#include "Context.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "Startup.h"
#include "TestDoubles.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <memory>

namespace marginfixture {

// QUILLON_FIXTURES must be defined as a string literal, since it is joined to "/margin/" at
// compile time.
inline QString fixture(const QString& name) {
    return QStringLiteral(QUILLON_FIXTURES "/margin/") + name;
}

// A file that cannot be opened gives "<missing ...>" with its path instead of empty bytes, so a
// comparison fails with the path in view and an empty file stays distinct.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing " + path.toUtf8() + ">");
}

// The statement is prepared once and run for each row, so a row must hold one value per ? in the
// order of the placeholders.
inline void insertRows(quillon::Database& db, const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery q = db.prepare(sql);
    for (const QVariantList& r : rows)
        quillon::Database::execPrepared(q, r);
}

struct Fixture {
    // Declared first and so destroyed last: ctx and its database are gone before the folder is
    // deleted.
    QTemporaryDir dir;
    quillon::WorkingContext ctx;
    quillon::ScriptedPrompter prompter;
    quillon::RecordingProgress progress;
    quillon::FixedClock clock;
    quillon::FakeHost host;
    quillon::RecordingCommands commands;
    // Members are built in the order they are declared, so this must stay below the four it is
    // made from. progress is not part of it.
    quillon::Services services{prompter, host, clock, commands};

    Fixture() {
        ctx.installFolder = dir.path();
        ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
        ctx.vDb = std::make_unique<quillon::Database>();
        ctx.vDb->open(ctx.vDatabaseName, quillon::Database::Mode::Create);
        quillon::createBaseTables(*ctx.vDb);
        // The margin register's exchange margin columns come with the upgrade.
        for (const char* column : {"IntialMrgn", "ExposureMrgn", "ExRcpt"})
            ctx.vDb->exec(QStringLiteral("ALTER TABLE MrgnReg ADD COLUMN %1 REAL").arg(QLatin1String(column)));
        ctx.vYearStart = QStringLiteral("01/04/2008");
        ctx.vYearEnd = QStringLiteral("31/03/2009");
        // C002 is the April settlement; C001 of the same exchange ends on 31/03/2008, the day
        // before the year starts.
        ctx.vExCode = QStringLiteral("NSE-CD");
        ctx.vSettCode = QStringLiteral("C002");
        // NSE-FO, NCDEX, MCX, NSE-CD and BSE-CD enabled.
        ctx.vExchangeFlags = quillon::exchangeFlagsFromText(QStringLiteral("FFFFFFFFFFF"));
        // Exchange numbers count from 1 and the flags from 0, so exchange 8 sits in slot 7.
        for (int n : {1, 3, 4, 7, 8})
            ctx.vExchangeFlags[size_t(n - 1)] = quillon::ExchangeFlag{QString::number(n), QStringLiteral("T")};
        // The field positions the upgrade writes for NSE-FO.
        quillon::WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("Symbol"), QStringLiteral("1"), ctx.configPath());
        quillon::WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("Type"), QStringLiteral("2"), ctx.configPath());
        quillon::WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("Percent"), QStringLiteral("13"), ctx.configPath());

        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo) VALUES (?, ?, ?, ?)"),
                   {
                       {"NSE-FO", "S001", "01/04/2008", "30/04/2008"},
                       {"MCX", "M001", "01/04/2008", "30/04/2008"},
                       {"NSE-CD", "C001", "01/03/2008", "31/03/2008"},
                       {"NSE-CD", "C002", "01/04/2008", "30/04/2008"},
                       {"BSE-CD", "B001", "01/04/2008", "30/04/2008"},
                       {"NCDEX", "N001", "01/04/2008", "30/04/2008"},
                   });
        // XYZF080424 has the symbol XYZSYM, so a lookup by symbol gives another result than one by
        // the start of the code. The first name keeps its outer blanks, which its Trade rows
        // repeat.
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, ExpiryDate, ScpType, NseSymbol) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {
                       {"NSE-FO", "ABCF080424", " ABC APR FUT ", "24/04/2008", "FUTSTK", "ABC"},
                       {"NSE-FO", "ABCP080424 300 CE", "ABC 24APR 300 CE", "24/04/2008", "OPTSTK", "ABC"},
                       {"NSE-FO", "XYZF080424", "XYZ APR FUT", "24/04/2008", "FUTSTK", "XYZSYM"},
                       {"NSE-FO", "NOSF080424", "NOS APR FUT", "24/04/2008", "FUTSTK", "NOSYM"},
                       {"NSE-FO", "EMPF080424", "EMP APR FUT", "24/04/2008", "FUTSTK", "EMPTY"},
                       {"NSE-FO", "LATF080424", "LAT APR FUT", "24/04/2008", "FUTSTK", "LATE"},
                       {"MCX", "GOLDF080405", "GOLD APR FUT", "05/04/2008", "FUTCOM", "GOLD"},
                       {"MCX", "SILVERF080505", "SILVER MAY FUT", "05/05/2008", "FUTCOM", "SILVER"},
                       {"MCX", "COPPERF080430", "COPPER APR FUT", "30/04/2008", "FUTCOM", "COPPER"},
                   });
        // The five placeholders are exchange, settlement, date, code and name; the other values
        // are the same in each trade. ABCF080424 trades on two days, so there are fewer series
        // than trades.
        insertRows(*ctx.vDb,
                   QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, ScpCode, ScpName, Qty, Price, "
                                  "Buyer, Seller) VALUES (?, ?, ?, 'T', ?, ?, 1, 10, 'C001', 'BRK1')"),
                   {
                       {"NSE-FO", "S001", "02/04/2008", "ABCF080424", " ABC APR FUT "},
                       {"NSE-FO", "S001", "03/04/2008", "ABCF080424", " ABC APR FUT "},
                       {"NSE-FO", "S001", "02/04/2008", "ABCP080424 300 CE", "ABC 24APR 300 CE"},
                       {"NSE-FO", "S001", "09/04/2008", "XYZF080424", "XYZ APR FUT"},
                       // The same series under a name written differently: still one series.
                       {"NSE-FO", "S001", "09/04/2008", "XYZF080424", "xyz apr fut"},
                       {"NSE-FO", "S001", "02/04/2008", "NOSF080424", "NOS APR FUT"},
                       {"NSE-FO", "S001", "02/04/2008", "EMPF080424", "EMP APR FUT"},
                       // After the margin date: not a traded series then.
                       {"NSE-FO", "S001", "20/04/2008", "LATF080424", "LAT APR FUT"},
                       {"MCX", "M001", "01/04/2008", "GOLDF080405", "GOLD APR FUT"},
                       {"MCX", "M001", "02/04/2008", "SILVERF080505", "SILVER MAY FUT"},
                       {"MCX", "M001", "21/04/2008", "COPPERF080430", "COPPER APR FUT"},
                   });
    }

    // Values stay QVariant, so a test can tell Null from empty text or 0.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {}) {
        QList<QVariantList> out;
        QSqlQuery q = ctx.vDb->exec(sql, values);
        const int n = q.record().count();
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < n; ++i)
                r << q.value(i);
            out << r;
        }
        return out;
    }

    // The table's rows as "a|b|c" texts, in a fixed order.
    QStringList texts(const QString& table) {
        // Any name but exactly "ScpMrgn" reads MrgnReg. There rowid comes last in the order, so
        // entries alike in exchange, settlement, date and party still have a fixed sequence.
        // ExRcpt is not among the columns read; use rows() for it.
        const QString sql =
            table == QLatin1String("ScpMrgn")
                ? QStringLiteral("SELECT ExCode, SettCode, TrdDate, ScpCode, ScpName, ScpMrgn FROM ScpMrgn "
                                 "ORDER BY ExCode, SettCode, TrdDate, ScpCode")
                : QStringLiteral("SELECT ExCode, SettCode, TrdDate, PtyCode, IntialMrgn, ExposureMrgn, DrAmt, "
                                 "ScpCode, CrAmt FROM MrgnReg ORDER BY ExCode, SettCode, TrdDate, PtyCode, rowid");
        QStringList out;
        for (const QVariantList& r : rows(sql)) {
            QStringList cells;
            // Null prints as "-" and empty text as nothing, so the cells A, Null and 5 give
            // "A|-|5".
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("-") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // A file written in the test folder.
    QString file(const QString& name, const QByteArray& bytes) { return testfiles::writeFile(dir, name, bytes); }

    // The assignment destroys the old Database before the new one opens the same file. Pointers
    // and references taken from the earlier vDb are invalid afterwards.
    void readOnly() {
        ctx.vDb = std::make_unique<quillon::Database>();
        ctx.vDb->open(ctx.vDatabaseName, quillon::Database::Mode::ReadOnly);
    }
};

} // namespace marginfixture
