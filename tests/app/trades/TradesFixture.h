/*
 * Builds a complete year database in a temporary folder and offers the helpers with which trade
 * tests feed and inspect it. The constructor creates the base tables, upgrades them and then
 * stores the master rows, in that order, because the rows need the upgraded columns.
 * importContext() and saveContext() describe the same exchange, settlement, date and broker, and
 * both point at the prompter, progress and database held here. After a run, rows() and count()
 * read the outcome back from that database.
 */
#pragma once
// A year file brought up to date, with parties, terminals, products and
// settlements for the trade import and save, and the seams they take.

#include "Context.h"
#include "Database.h"
#include "IniFile.h"
#include "Schema.h"
#include "TestDoubles.h"
#include "TradeImport.h"
#include "TradeSave.h"
#include "Upgrade.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace tradesfixture {

// The statement is prepared once and run again for each row. Values are bound by position, so a
// row needs as many values as the statement has question marks, in the same order.
inline void insertRows(quillon::Database& db, const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery q = db.prepare(sql);
    for (const QVariantList& r : rows) quillon::Database::execPrepared(q, r);
}

// QUILLON_FIXTURES must be a string literal from the build, since it is joined to the next literal
// by the compiler. The path is put together without looking whether the file exists.
inline QString fixture(const QString& name) { return QStringLiteral(QUILLON_FIXTURES "/trades/") + name; }

// Members are destroyed from the bottom up: the context, which owns the database, goes before dir,
// so the file is released before its folder is removed.
struct Fixture {
    QTemporaryDir dir;
    quillon::WorkingContext ctx;
    quillon::ScriptedPrompter prompter;
    quillon::RecordingProgress progress;

    Fixture() {
        ctx.installFolder = dir.path();
        ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
        ctx.vDb = std::make_unique<quillon::Database>();
        ctx.vDb->open(ctx.vDatabaseName, quillon::Database::Mode::Create);
        quillon::createBaseTables(*ctx.vDb);
        ctx.vYearStart = QStringLiteral("01/04/2007");
        ctx.vYearEnd = QStringLiteral("31/03/2008");
        // Has to come before the inserts below: ScriptEquity, for one, is filled with an ISIN, a
        // column the upgrade brings.
        const quillon::UpgradeResult up = quillon::UpgradeYearDatabase(ctx, false);
        // A constructor has no result to return, so a failed upgrade ends the test program here
        // instead of letting later inserts fail for unclear reasons.
        if (!up.ok) qFatal("upgrade: %s", qPrintable(up.error));
        auto& db = *ctx.vDb;
        // Group is a reserved word in SQL and needs the quotes. CLIENT and BROKER in it tell the
        // two kinds apart; Type is CUSTOMER for both.
        insertRows(db, QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\") VALUES (?, ?, ?, ?)"),
                   {{"C001", "Abbott Ltd", "CUSTOMER", "CLIENT"},
                    {"C002", "Brown & Co", "CUSTOMER", "CLIENT"},
                    {"C003", "Cee Three", "CUSTOMER", "CLIENT"},
                    {"T1AC", "Terminal One", "CUSTOMER", "CLIENT"},
                    {"BRK1", "Big Broker", "CUSTOMER", "BROKER"},
                    {"BRK2", "Floor Broker", "CUSTOMER", "BROKER"}});
        insertRows(db,
                   QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode, AcName, BrokerCode) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {{"NSE-FO", "T100", "T1AC", "TERMINAL ONE", "BRK2"},
                    {"BSE-FO", "T200", "C001", "ABBOTT LTD", "BRK1"}});
        // S001 and S002 share their dates and differ in BillPrc: 0 is an open settlement, -1 a
        // billed one.
        insertRows(db,
                   QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillPrc) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {{"NSE-FO", "S001", "01/03/2008", "31/03/2008", 0},
                    {"NSE-FO", "S002", "01/03/2008", "31/03/2008", -1},
                    {"NSE-EQ", "E001", "01/03/2008", "31/03/2008", 0}});
        // ABCP on NSE-FO and ABC on NSE-EQ share symbol and ISIN, so a search by either finds the
        // right product only together with the exchange.
        insertRows(db,
                   QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, "
                                  "QuotMultiplier, NseSymbol, NseShort, ISIN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {{"NSE-FO", "NIFTY", "Nifty Index", 50, 1, 1, "NIFTY", "EQ", ""},
                    {"NSE-FO", "ABCP", "Abc Ltd", 100, 1, 1, "ABC", "EQ", "INE000A01010"},
                    {"NSE-FO", "BANKNIFTY", "Bank Nifty", 25, 1, 1, "BANKNIFTY", "EQ", ""},
                    {"NSE-EQ", "ABC", "Abc Ltd", 1, 1, 1, "ABC", "EQ", "INE000A01010"}});
    }

    quillon::Database& db() { return *ctx.vDb; }

    quillon::trades::ImportContext importContext(const QString& file) {
        quillon::trades::ImportContext c;
        c.file = file;
        c.exchange = QStringLiteral("NSE-FO");
        c.formatExchange = QStringLiteral("NSE-FO");
        c.source = QStringLiteral("Online");
        c.settlement = QStringLiteral("S001");
        c.saudaDate = QStringLiteral("03/03/2008");
        c.brokerCode = QStringLiteral("BRK1");
        c.configPath = ctx.configPath();
        c.computerName = QStringLiteral("WS1");
        // The context borrows the fixture's objects by pointer and must not outlive the fixture.
        c.prompter = &prompter;
        c.progress = &progress;
        c.db = ctx.vDb.get();
        return c;
    }

    // Repeats the settlement, date and broker of importContext(), so rows imported with one can be
    // saved with the other.
    quillon::trades::SaveContext saveContext() {
        quillon::trades::SaveContext c;
        c.exchange = QStringLiteral("NSE-FO");
        c.settlement = QStringLiteral("S001");
        c.saudaDate = QStringLiteral("03/03/2008");
        c.brokerCode = QStringLiteral("BRK1");
        c.computerName = QStringLiteral("WS1");
        c.prompter = &prompter;
        c.progress = &progress;
        c.db = ctx.vDb.get();
        return c;
    }

    // A file in the test's folder with these lines (CR LF after each).
    QString write(const QString& name, const QStringList& lines) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        // CR LF is written out and the file is not opened in text mode, so the bytes are the same
        // on every platform. Text has to fit Latin-1.
        for (const QString& l : lines) f.write(l.toLatin1() + "\r\n");
        return path;
    }

    void setIni(const QString& section, const QString& key, const QString& value) {
        // Writes to the path that importContext() passes on as configPath, so an import sees the
        // setting.
        quillon::IniFile ini(ctx.configPath());
        ini.setValue(section, key, value);
    }

    // Rows of a query, each value as text ("<null>" for Null).
    QStringList rows(const QString& sql, const QVariantList& values = {}) {
        QStringList out;
        QSqlQuery q = ctx.vDb->exec(sql, values);
        // The columns come from the query's record, not from a row, so the number is known even
        // for an empty result.
        const int n = q.record().count();
        while (q.next()) {
            QStringList r;
            // Null and an empty text stay apart: C001 with a Null name gives "C001|<null>", with
            // an empty name "C001|". Row order is the query's own, so a comparison needs ORDER BY.
            for (int i = 0; i < n; ++i) r << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << r.join(u'|');
        }
        return out;
    }

    qint64 count(const QString& sql, const QVariantList& values = {}) {
        // Reads the first value of the query, so it suits a sum or a maximum too. A value that is
        // not a number comes back as 0.
        return ctx.vDb->scalar(sql, values).toLongLong();
    }
};

} // namespace tradesfixture
