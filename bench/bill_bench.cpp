// Bill generation and posting on a large settlement, timed.
// Usage: bill_bench [trades]   (default 1,000,000; a temporary year file is
// made and removed)
//
// The settlement: NSE-FO, 5,000 clients (every tenth with a remisier code),
// the exchange's broker BRK1 (group BROKER) on the other side of every trade,
// 200 series, 20 trade dates; client prices holding brokerage, one charges
// row per party and day, a round-off code on every client, commission on a
// few accounts.
//
// Figure: GenerateSettlementBills (numbering, open quantities, posting, one
// transaction, committed). Baseline, measured in the same run on the same
// file through SQLite's C API: one pass over the settlement's trades,
//   SELECT Buyer, ScpCode, sum(Qty * BuyerPrice * Multiplier), sum(Qty)
//   FROM Trade WHERE ExCode = ? AND SettCode = ? GROUP BY Buyer, ScpCode
// stepped to its end. The ratio is figure / baseline.

#include "BillGeneration.h"
#include "Context.h"
#include "Database.h"
#include "Schema.h"
#include "SqliteStatement.h"
#include "TestDoubles.h"
#include "Upgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

using namespace quillon;

namespace {

// Each client adds one Party row and four ChrgReg rows, and each tenth client one CmsnReg row, so
// a change here alters the posting work as well as the spread of the trades.
constexpr int kClients = 5000;
constexpr int kSeries = 200;
// Dates are built as day 1 + d of April 2008, so this can go up to 30; a 31st day would be an
// invalid QDate and give empty text.
constexpr int kDays = 20;

// Pads to five digits, so client(7) is "C00007". Party, Trade, ChrgReg and CmsnReg rows all take
// their codes from here and therefore match.
QString client(int i) { return QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')); }

void generate(WorkingContext& ctx, int trades) {
    Database& db = *ctx.vDb;
    createBaseTables(db);
    // The upgrade needs the base tables in place and runs before the first insert. On failure
    // qFatal ends the program, so nothing is timed on a half-built file.
    const UpgradeResult up = UpgradeYearDatabase(ctx, false);
    if (!up.ok) qFatal("upgrade: %s", qPrintable(up.error));
    // One transaction holds all the inserts below; otherwise SQLite would commit each row by
    // itself, and a million trades would take far longer to write.
    Transaction tx(db);
    {
        SqliteStatement party(db, QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", ChrgCode, "
                                                 "RPLCode) VALUES (?, ?, ?, ?, ?, ?)"));
        // Binds all six parameters on every call, so no value from the previous party stays in the
        // reused statement.
        auto addParty = [&](const QString& code, const QString& name, const char* type, const QString& group,
                            const QString& charges, const QString& rpl) {
            party.bindText(1, code);
            party.bindText(2, name);
            party.bindText(3, QString::fromLatin1(type));
            party.bindText(4, group);
            party.bindText(5, charges);
            party.bindText(6, rpl);
            party.exec();
        };
        // The master and register rows below refer to these codes: CH1 sits on the broker and the
        // clients, RNDOFF is the round-off account, STAX the charges account, and REM1 receives
        // the sharing and commission.
        addParty("BRK1", "Exchange Broker", "CUSTOMER", "BROKER", "CH1", QString());
        addParty("ZBRKG", "Brokerage Income", "INCOME", QString(), QString(), QString());
        addParty("STAX", "Service Tax", "INCOME", QString(), QString(), QString());
        addParty("RNDOFF", "Round Off", "INCOME", QString(), QString(), QString());
        addParty("REM1", "Remisier One", "CUSTOMER", "CLIENT", QString(), QString());
        for (int i = 0; i < kClients; ++i)
            addParty(client(i), QStringLiteral("Client %1").arg(i), "CUSTOMER", "CLIENT", "CH1",
                     i % 10 == 0 ? QStringLiteral("R1") : QString());
    }
    // The pair NSE-FO and S01 ties this row to every trade, charge and commission below, and to
    // run.exchange and run.settlement in main; change them together.
    db.exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, CfPrc) "
                           "VALUES ('NSE-FO', 'S01', '01/04/2008', '30/04/2008', '30/04/2008', 0, 0)"));
    db.exec(QStringLiteral("INSERT INTO ChrgMast (ChrgCd, ExCode, TradeType, GLCode, GLName, ChargeOn, StartDt, "
                           "EndDt, AmtPer) VALUES ('CH1', 'NSE-FO', 'ALL', 'RNDOFF', 'Round Off', 'RND', "
                           "'01/04/2008', '31/03/2009', 1)"));
    // R1 is the code given to clients 0, 10, 20 and so on, 500 of them in all.
    db.exec(QStringLiteral("INSERT INTO RPLMast (ExCode, RPLCode, Type, GLCode, GLName, RPLRate, RevBrkg) "
                           "VALUES ('NSE-FO', 'R1', 'BillAmt', 'REM1', 'Remisier One', 20, 'Beneficiary')"));
    db.exec(QStringLiteral("INSERT INTO CmsnMast (ExCode, CmsnCode, CmsnType, AcCode, AcName, CmsnPrcnt, "
                           "LdgrPosting) VALUES ('NSE-FO', 'CM1', 'Net', 'REM1', 'Remisier One', '10', -1)"));

    // The fixed seed gives the same data for the same trade count, so runs can be compared. All
    // tables draw from this one sequence: an added or moved draw changes every later value.
    QRandomGenerator rng(20080430);
    // Parameters 1 to 11 are date, trade type, instrument type, series code and name, quantity,
    // price, then buyer with price and seller with price.
    SqliteStatement trade(db, QStringLiteral(
                                  "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, "
                                  "ScpName, Qty, Price, Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag) "
                                  "VALUES ('NSE-FO', 'S01', ?, 'T', ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 0)"));
    QStringList dates;
    for (int d = 0; d < kDays; ++d) dates << QDate(2008, 4, 1 + d).toString(QStringLiteral("dd/MM/yyyy"));
    for (int i = 0; i < trades; ++i) {
        const int c = int(rng.bounded(kClients));
        const int s = int(rng.bounded(kSeries));
        // Odd series are options and even ones futures. The type follows from the series number,
        // so one series never mixes both.
        const bool option = s % 2 == 1;
        // The upper bound of bounded() is exclusive: prices run from 10.00 to 4999.99, and
        // quantities below from 25 to 475 in steps of 25.
        const double price = double(rng.bounded(1000, 500000)) / 100.0;
        const double qty = double(rng.bounded(1, 20)) * 25;
        const bool clientBuys = rng.bounded(2) == 0;
        const double brk = 0.05;  // client's brokerage per unit; the broker's -0.01
        trade.bindText(1, dates[int(rng.bounded(kDays))]);
        trade.bindText(2, option ? QStringLiteral("OPTIDX") : QStringLiteral("FUTIDX"));
        trade.bindText(3, option ? QStringLiteral("CE") : QString(""));
        trade.bindText(4, QStringLiteral("SER%1").arg(s, 3, 10, QLatin1Char('0')));
        trade.bindText(5, QStringLiteral("Series %1").arg(s));
        trade.bindDouble(6, qty);
        trade.bindDouble(7, price);
        // The client gets the worse price on either side. At a price of 100, a buying client pays
        // 100.05 while BRK1 sells at 100.01; a selling client gets 99.95 while BRK1 buys at 99.99.
        if (clientBuys) {
            trade.bindText(8, client(c));
            trade.bindDouble(9, price + brk);
            trade.bindText(10, QStringLiteral("BRK1"));
            trade.bindDouble(11, price + 0.01);
        } else {
            trade.bindText(8, QStringLiteral("BRK1"));
            trade.bindDouble(9, price - 0.01);
            trade.bindText(10, client(c));
            trade.bindDouble(11, price - brk);
        }
        trade.exec();
    }
    SqliteStatement charge(db, QStringLiteral("INSERT INTO ChrgReg (ExCode, SettCode, ChrgDate, PtyCode, PtyName, "
                                              "TrnType, ChargeOn, ChrgAmt, RefAmt, GlCode, GlName, ScpCode) VALUES "
                                              "('NSE-FO', 'S01', ?, ?, ?, 'ALL', 'TO', ?, 0, 'STAX', 'Service Tax', '')"));
    for (int i = 0; i < kClients; ++i)
        for (int d = 0; d < kDays; d += 5) {
            // The step of 5 picks dates 0, 5, 10 and 15, which makes four rows per client and
            // 20,000 in all.
            charge.bindText(1, dates[d]);
            charge.bindText(2, client(i));
            charge.bindText(3, QStringLiteral("Client %1").arg(i));
            charge.bindDouble(4, double(rng.bounded(1, 10000)) / 1000.0);
            charge.exec();
        }
    SqliteStatement commission(db, QStringLiteral("INSERT INTO CmsnReg (ExCode, SettCode, Dt, PtyCode, PtyName, "
                                                  "RefCode, BrkgAmt, Amount, PostFlag, CmsnCode) VALUES ('NSE-FO', "
                                                  "'S01', ?, 'REM1', 'Remisier One', ?, 0, ?, 0, 'CM1')"));
    // Takes the same clients that carry R1, each as the RefCode of one commission row credited to
    // REM1.
    for (int i = 0; i < kClients; i += 10) {
        commission.bindText(1, dates[0]);
        commission.bindText(2, client(i));
        commission.bindDouble(3, double(rng.bounded(1, 100000)) / 100.0);
        commission.exec();
    }
    tx.commit();
}

sqlite3* handleOf(Database& db) {
    // The driver's QVariant holds a sqlite3*, so constData() points at that pointer and it is
    // copied out before the temporary goes. The connection stays the driver's: do not close it.
    return *static_cast<sqlite3* const*>(db.handle().driver()->handle().constData());
}

double baselineMs(Database& db) {
    sqlite3* h = handleOf(db);
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT Buyer, ScpCode, sum(Qty * BuyerPrice * Multiplier), sum(Qty) FROM Trade "
                      "WHERE ExCode = 'NSE-FO' AND SettCode = 'S01' GROUP BY Buyer, ScpCode";
    QElapsedTimer t;
    // The clock covers prepare, stepping and finalize. Column values are not read, since SQLite
    // computes the sums while stepping.
    t.start();
    if (sqlite3_prepare_v2(h, sql, -1, &stmt, nullptr) != SQLITE_OK) qFatal("%s", sqlite3_errmsg(h));
    qint64 groups = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) ++groups;
    sqlite3_finalize(stmt);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // An empty result would make the ratio meaningless, so it ends the program.
    if (groups == 0) qFatal("baseline found no trades");
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0; no trades are then made and baselineMs stops the run.
    const int trades = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    // Declared before ctx, so it is destroyed after it: the database goes first, then the folder
    // with its file is removed.
    QTemporaryDir dir;
    WorkingContext ctx;
    ctx.installFolder = dir.path();
    ctx.vDatabaseName = dir.filePath(QStringLiteral("F0108-09.db"));
    ctx.vYearStart = QStringLiteral("01/04/2008");
    ctx.vYearEnd = QStringLiteral("31/03/2009");
    ctx.vDb = std::make_unique<Database>();
    ctx.vDb->open(ctx.vDatabaseName, Database::Mode::Create);
    QTextStream out(stdout);
    QElapsedTimer gen;
    gen.start();
    generate(ctx, trades);
    out << "generated " << trades << " trades in " << gen.elapsed() << " ms\n";
    // Shows the line before the long timed part, and keeps it from being lost in the buffer if
    // qFatal aborts later.
    out.flush();

    // Warm the file into the page cache the same way for both.
    baselineMs(*ctx.vDb);
    const double baseline = baselineMs(*ctx.vDb);

    ScriptedPrompter prompter;
    // The script names the message the run is expected to show; prompter.ok() below checks that it
    // went as scripted.
    prompter.expectMessage(settlement::kBillGenerated);
    RecordingProgress progress;
    settlement::RunContext run;
    // run only borrows its pointers: ctx keeps the database, and prompter and progress are locals
    // that outlive the call.
    run.db = ctx.vDb.get();
    run.exchange = QStringLiteral("NSE-FO");
    run.settlement = QStringLiteral("S01");
    // The same day as BillDt in the Settlement row.
    run.billDate = QDate(2008, 4, 30);
    run.configPath = ctx.configPath();
    run.remisierSharing = true;
    run.prompter = &prompter;
    run.progress = &progress;
    QElapsedTimer t;
    t.start();
    const settlement::StepOutcome outcome = settlement::GenerateSettlementBills(run);
    // Read before the checks and the ledger count, so neither enters the figure.
    const double bills = double(t.nsecsElapsed()) / 1e6;
    if (outcome != settlement::StepOutcome::Done || !prompter.ok())
        qFatal("bill generation failed: %s", qPrintable(prompter.problems()));
    // The inserts in generate() write nothing to Ledger, so the count reflects what the run
    // posted.
    const qint64 posted = ctx.vDb->scalar(QStringLiteral("SELECT count(*) FROM Ledger")).toLongLong();

    out << "baseline (one grouped SELECT over the trades): " << QString::number(baseline, 'f', 0) << " ms\n";
    out << "GenerateSettlementBills: " << QString::number(bills, 'f', 0) << " ms (" << posted << " ledger rows)\n";
    // With 6,000 ms for the bills and 1,500 ms for the baseline this prints 4.00; lower is better.
    out << "ratio: " << QString::number(bills / baseline, 'f', 2) << "\n";
    return 0;
}
