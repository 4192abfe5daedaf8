#pragma once
// One NSE-FO settlement (S010, 01/03/2009 - 26/03/2009) at its end, with the
// next settlement S011 from 27/03/2009, for the carry forward and the option
// marking; a next year's file made in the test for the year-end carry.

#include "CarryForward.h"
#include "Context.h"
#include "Database.h"
#include "IniFile.h"
#include "OptionMarking.h"
#include "Schema.h"
#include "SettlementRun.h"
#include "TestDoubles.h"
#include "Upgrade.h"
#include "YearFile.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace carryfixture {

inline void insertRows(quillon::Database& db, const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery q = db.prepare(sql);
    for (const QVariantList& r : rows) quillon::Database::execPrepared(q, r);
}

// Every row of a query as "a|b|c" texts (numbers as the database gives them).
inline QStringList rowTexts(quillon::Database& db, const QString& sql, const QVariantList& values = {}) {
    QStringList out;
    QSqlQuery q = db.exec(sql, values);
    const int n = q.record().count();
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < n; ++i) cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

using yearfile::makeYearFile;

// The tables a carry forward may write, of one file, read on a connection of
// its own: the "unchanged" check.
inline QStringList snapshot(const QString& path) {
    quillon::Database db;
    db.open(path);
    QStringList all;
    for (const char* table : {"Trade", "MrgnReg", "Settlement", "Script", "ScriptEquity"})
        all << QString::fromLatin1(table)
            << rowTexts(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
    return all;
}

const QString kTradeColumns = QStringLiteral(
    "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, Qty, Price, "
    "Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, Ucc, DCount, BillFlag) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<quillon::Database> db;
    quillon::ScriptedPrompter prompter;
    quillon::RecordingProgress progress;
    quillon::FixedClock clock;
    quillon::settlement::RunContext run;

    Fixture() {
        db = makeYearFile(path(), QStringLiteral("01/04/2008"), QStringLiteral("31/03/2009"));
        config(QStringLiteral("Setup"), QStringLiteral("CfCode"), QStringLiteral("CF"));
        config(QStringLiteral("NSE-FO"), QStringLiteral("MrgnUcc"), QStringLiteral("Yes"));
        run.db = db.get();
        run.exchange = QStringLiteral("NSE-FO");
        run.settlement = QStringLiteral("S010");
        run.dateFrom = run.settlementFirstDay = QDate(2009, 3, 1);
        run.dateTo = run.settlementLastDay = QDate(2009, 3, 26);
        run.nextSettlement = QStringLiteral("S011");
        run.nextFirstDay = QDate(2009, 3, 27);
        run.nextLastDay = QDate(2009, 4, 30);
        run.yearCode = QStringLiteral("2008-2009");
        run.configPath = dir.filePath(QStringLiteral("Config.ini"));
        run.companyCode = QStringLiteral("F01");
        run.prompter = &prompter;
        run.progress = &progress;
        run.clock = &clock;
        masters(*db);
        settlementRows(*db);
        marginRows(*db);
    }

    QString path() const { return dir.filePath(QStringLiteral("F0108-09.db")); }
    QString nextYearPath() const { return dir.filePath(QStringLiteral("F0109-10.db")); }

    void config(const QString& section, const QString& key, const QString& value) {
        quillon::WriteINI(section, key, value, dir.filePath(QStringLiteral("Config.ini")));
    }

    static void masters(quillon::Database& d) {
        insertRows(d,
                   QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", BrkCode) VALUES (?, ?, ?, ?, ?)"),
                   {{"C001", "Abbott Ltd", "CUSTOMER", "CLIENT", "B1"},
                    {"C002", "Brown & Co", "CUSTOMER", "CLIENT", "B2"},
                    {"C003", "Cee Three", "CUSTOMER", "CLIENT", "B1"},
                    {"BRK1", "Big Broker", "CUSTOMER", "BROKER", ""},
                    {"CF", "Carry Forward", "CUSTOMER", "OTHER", ""}});
        // B2 repeats brokerage on NSE-FO; B1 only on MCX.
        insertRows(d, QStringLiteral("INSERT INTO Brokerage (BrkCode, ExCode, BrkType, DCount) VALUES (?, ?, ?, ?)"),
                   {{"B1", "NSE-FO", 1, 0}, {"B2", "NSE-FO", 5, 1}, {"B1", "MCX", 5, 1}});
        insertRows(d,
                   QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, "
                                  "Multiplier, QuotMultiplier, ScpType, OpType, NseSymbol) "
                                  "VALUES ('NSE-FO', ?, ?, ?, ?, 50, 1, 1, ?, ?, ?)"),
                   {{"NIFTYAPR", "NIFTY APR FUT", 0, "30/04/2009", "FUTIDX", "", "NIFTY"},
                    {"NIFTYMAR", "NIFTY MAR FUT", 0, "26/03/2009", "FUTIDX", "", "NIFTY"},
                    {"NIFTYFEB", "NIFTY FEB FUT", 0, "26/02/2009", "FUTIDX", "", "NIFTY"},
                    {"ABCAPR300CE", "ABC APR 300 CE", 300, "30/04/2009", "OPTSTK", "CE", "ABC"},
                    {"ABCMAR100PE", "ABC MAR 100 PE", 100, "26/03/2009", "OPTSTK", "PE", "ABC"},
                    {"ABCMAR90CE", "ABC MAR 90 CE", 90, "26/03/2009", "OPTSTK", "CE", "ABC"},
                    {"ABCMAR95CE", "ABC MAR 95 CE", 95, "26/03/2009", "OPTSTK", "CE", "ABC"}});
        insertRows(d,
                   QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, "
                                  "QuotMultiplier, NseSymbol) VALUES (?, ?, ?, 1, 1, 1, ?)"),
                   {{"NSE-FO", "ABC", "Abc Ltd", "ABC"}, {"NSE-FO", "NIFTY", "Nifty", "NIFTY"},
                    {"NSE-EQ", "XYZ", "Xyz Ltd", "XYZ"}});
    }

    static void settlementRows(quillon::Database& d) {
        insertRows(d,
                   QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, "
                                  "CfPrc) VALUES (?, ?, ?, ?, ?, 0, 0)"),
                   {{"NSE-FO", "S010", "01/03/2009", "26/03/2009", "26/03/2009"},
                    {"NSE-FO", "S011", "27/03/2009", "30/04/2009", "30/04/2009"},
                    {"NSE-EQ", "E010", "01/03/2009", "26/03/2009", "26/03/2009"}});
    }

    // The next settlement's opening margin rows (in whichever file holds it).
    static void marginRows(quillon::Database& d) {
        insertRows(d,
                   QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, ScpCode, ScpName, "
                                  "ScpMrgn, DrAmt, CrAmt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {{"NSE-FO", "S010", "26/03/2009", "C001", "NIFTYAPR", "NIFTY APR FUT", 10, 40500.0, 0},
                    {"NSE-FO", "S010", "26/03/2009", "C002", "NIFTYAPR", "NIFTY APR FUT", 10, 8266.05, 0},
                    {"NSE-FO", "S010", "25/03/2009", "C001", "NIFTYAPR", "NIFTY APR FUT", 10, 777.0, 0},
                    {"NSE-FO", "S011", "27/03/2009", "C001", "NIFTYAPR", "NIFTY APR FUT", 9, 123.0, 999.0},
                    {"NSE-FO", "S011", "27/03/2009", "BRK1", "NIFTYAPR", "NIFTY APR FUT", 10, 0.0, 55.0},
                    {"NSE-FO", "S011", "28/03/2009", "C001", "NIFTYAPR", "NIFTY APR FUT", 10, 0.0, 11.0}});
    }

    // Closing rates of the rate date (and one of the day before).
    void prices() {
        insertRows(*db,
                   QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {{"NSE-FO", "NIFTYAPR", "NIFTY APR FUT", 2755.35, "26/03/2009"},
                    {"NSE-FO", "NIFTYMAR", "NIFTY MAR FUT", 2760.1, "26/03/2009"},
                    {"NSE-FO", "NIFTYAPR", "NIFTY APR FUT", 2700.0, "25/03/2009"},
                    {"NSE-FO", "OPTSTK", "ABC", 92.0, "26/03/2009"},
                    {"NSE-EQ", "XYZ", "Xyz Ltd", 41.0, "26/03/2009"}});
    }

    // The settlement's rows. Client codes: U1, U2 (C001), V1, V2 (C002),
    // W1 (C003); BRK1 is the counter side of every trade, CF of every row
    // brought forward.
    void trades() {
        insertRows(
            *db, kTradeColumns,
            {
                // C001 long 100 (U1) and 20 (U2) of the April future.
                {"NSE-FO", "S010", "02/03/2009", "T", "FUTIDX", "", "NIFTYAPR", "NIFTY APR FUT", 100, 2700, 1, "C001",
                 2700, "BRK1", 2700, "U1", 0},
                {"NSE-FO", "S010", "03/03/2009", "T", "FUTIDX", "", "NIFTYAPR", "NIFTY APR FUT", 50, 2720, 1, "C001",
                 2720, "BRK1", 2720, "U2", 0},
                {"NSE-FO", "S010", "12/03/2009", "T", "FUTIDX", "", "NIFTYAPR", "NIFTY APR FUT", 30, 2730, 1, "BRK1",
                 2730, "C001", 2730, "U2", 0},
                // C003 opens and closes 60 within the settlement.
                {"NSE-FO", "S010", "04/03/2009", "T", "FUTIDX", "", "NIFTYAPR", "NIFTY APR FUT", 60, 2710, 1, "C003",
                 2710, "BRK1", 2710, "W1", 0},
                {"NSE-FO", "S010", "11/03/2009", "T", "FUTIDX", "", "NIFTYAPR", "NIFTY APR FUT", 60, 2740, 1, "BRK1",
                 2740, "C003", 2740, "W1", 0},
                // C001 long 150 of the April call: client price 5.50005 is
                // 5.5001 at four decimals (half away from zero).
                {"NSE-FO", "S010", "05/03/2009", "T", "OPTSTK", "CE", "ABCAPR300CE", "ABC APR 300 CE", 200, 5.5, 1,
                 "C001", 5.50005, "BRK1", 5.45, "U1", 0},
                {"NSE-FO", "S010", "18/03/2009", "T", "OPTSTK", "CE", "ABCAPR300CE", "ABC APR 300 CE", 50, 6, 1, "BRK1",
                 6, "C001", 6, "U1", 0},
                // Expiring options: C002 short the 100 put, C001 long the 90
                // call, C002 long the 95 call (worthless at 92).
                {"NSE-FO", "S010", "09/03/2009", "T", "OPTSTK", "PE", "ABCMAR100PE", "ABC MAR 100 PE", 50, 3, 1, "BRK1",
                 3, "C002", 3, "V1", 0},
                {"NSE-FO", "S010", "10/03/2009", "T", "OPTSTK", "CE", "ABCMAR90CE", "ABC MAR 90 CE", 10, 1.5, 1, "C001",
                 1.5, "BRK1", 1.5, "U1", 0},
                {"NSE-FO", "S010", "10/03/2009", "T", "OPTSTK", "CE", "ABCMAR95CE", "ABC MAR 95 CE", 20, 0.5, 1, "C002",
                 0.5, "BRK1", 0.5, "V1", 0},
                // C002 long 75 of the expiring future.
                {"NSE-FO", "S010", "06/03/2009", "T", "FUTIDX", "", "NIFTYMAR", "NIFTY MAR FUT", 75, 2750, 1, "C002",
                 2750, "BRK1", 2750, "V1", 0},
                // C002 (repeat brokerage) brought 100 (two carries old) and 50
                // forward and sold 120: 30 of the older tranche go on (V1); it
                // bought 10 more under V2.
                {"NSE-FO", "S010", "01/03/2009", "B", "FUTIDX", "", "NIFTYAPR", "NIFTY APR FUT", 100, 2600, 1, "C002",
                 2600, "CF", 2600, "V1", 2},
                {"NSE-FO", "S010", "01/03/2009", "B", "FUTIDX", "", "NIFTYAPR", "NIFTY APR FUT", 50, 2650, 1, "C002",
                 2650, "CF", 2650, "V1", 1},
                {"NSE-FO", "S010", "13/03/2009", "T", "FUTIDX", "", "NIFTYAPR", "NIFTY APR FUT", 120, 2745, 1, "BRK1",
                 2745, "C002", 2745, "V1", 0},
                {"NSE-FO", "S010", "14/03/2009", "T", "FUTIDX", "", "NIFTYAPR", "NIFTY APR FUT", 10, 2750, 1, "C002",
                 2750, "BRK1", 2750, "V2", 0},
                // A series that expired before the rate date.
                {"NSE-FO", "S010", "01/03/2009", "B", "FUTIDX", "", "NIFTYFEB", "NIFTY FEB FUT", 5, 2500, 1, "C003",
                 2500, "CF", 2500, "W1", 0},
                // Another settlement.
                {"NSE-FO", "S009", "20/02/2009", "T", "FUTIDX", "", "NIFTYAPR", "NIFTY APR FUT", 999, 2600, 1, "C001",
                 2600, "BRK1", 2600, "U1", 0},
            });
    }

    // The next year's file holding S011, its opening margin rows, one series
    // and one product already there.
    void nextYearFile() {
        auto next = makeYearFile(nextYearPath(), QStringLiteral("01/04/2009"), QStringLiteral("31/03/2010"));
        insertRows(*next,
                   QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, "
                                  "CfPrc) VALUES ('NSE-FO', 'S011', '27/03/2009', '30/04/2009', '30/04/2009', 0, 0)"),
                   {{}});
        marginRows(*next);
        next->exec(QStringLiteral("DELETE FROM MrgnReg WHERE SettCode = 'S010'"));
        insertRows(*next,
                   QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, ScpType) "
                                  "VALUES ('NSE-FO', 'NIFTYAPR', 'NIFTY APR FUT (KEPT)', 0, '30/04/2009', 'FUTIDX')"),
                   {{}});
        insertRows(*next,
                   QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName) VALUES ('NSE-FO', 'ABC', "
                                  "'Abc (kept)')"),
                   {{}});
        run.targetYearDatabase = nextYearPath();
        run.yearCode = QStringLiteral("2009-2010");
    }

    // Runs a statement on a file through a connection of its own.
    static void onFile(const QString& path, const QString& sql) {
        quillon::Database d;
        d.open(path);
        d.exec(sql);
    }

    // Carried rows of a file, in a fixed order: flag, settlement, date,
    // series, name, type, option type, quantity, price, buyer, its price,
    // seller, its price, client code, bill flag, day count.
    static QStringList written(quillon::Database& d, const QString& flag) {
        QStringList rows = rowTexts(
            d, QStringLiteral("SELECT TrdFlag, SettCode, TrdDate, ScpCode, ScpName, TrdType, InsType, Qty, Price, "
                              "Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, Ucc, BillFlag, DCount FROM Trade "
                              "WHERE TrdFlag = ? AND (SettCode = 'S011' OR TrdDate = '26/03/2009')"),
            {flag});
        rows.sort();
        return rows;
    }
};

} // namespace carryfixture
