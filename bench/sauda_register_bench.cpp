// The sauda register of a large settlement, timed.
// Usage: sauda_register_bench [year file] [trades]
//   The file is made when missing (default 1,000,000 trades of NSE-FO
//   settlement S001 over five days, 5,000 clients, 150 series); without a
//   file argument a temporary file is made and removed.
//
// Figure: the time until the workspace's list model holds its first rows
// (the ordered ids of the whole settlement, then the first block of rows,
// every cell of it read as the view reads it). Baseline, measured in the same
// run on the same connection through SQLite's C API: the register's full
// SELECT (same joins, criteria and order) stepped to its last row with every
// column read as text, which is what the sqlite3 shell does with it. The
// baseline's own time to its first row is printed too. Each figure is the best
// of five, the two alternating.

#include "Database.h"
#include "Schema.h"
#include "ShareAccounts.h"
#include "SqliteStatement.h"
#include "VB.h"
#include "frmTradeSumm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>

using namespace quillon;
using namespace quillon::trades;

namespace {

// The trade loop draws its client and series numbers below these two limits, so each trade names a
// party and a series inserted before it.
constexpr int kClients = 5000;
constexpr int kSeries = 150;

// Pads to five digits: 7 gives "C00007".
QString client(int i) { return QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')); }

// Expects a newly created file. The parties and series go in before the trades, and everything
// after the base tables is one transaction, which spares a million separate commits.
void generate(Database& db, int trades) {
    createBaseTables(db);
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillPrc) "
                           "VALUES ('NSE-FO', 'S001', '01/03/2008', '07/03/2008', 0)"));
    SqliteStatement party(db, QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", Phone) "
                                             "VALUES (?, ?, 'CUSTOMER', ?, '22001100')"));
    // This broker is the other side of every trade generated below.
    party.bindText(1, QStringLiteral("BRK1"));
    party.bindText(2, QStringLiteral("Big Broker"));
    party.bindText(3, QStringLiteral("BROKER"));
    party.exec();
    for (int i = 0; i < kClients; ++i) {
        party.bindText(1, client(i));
        party.bindText(2, QStringLiteral("Client number %1").arg(i));
        party.bindText(3, QStringLiteral("CLIENT"));
        party.exec();
    }
    struct Series {
        QString code, name, type, ins;
        double strike;
    };
    // Kept in memory so that a trade can copy the code, name and type of its series without a
    // query.
    std::vector<Series> series;
    SqliteStatement script(db, QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, "
                                              "MktLot, Multiplier) VALUES ('NSE-FO', ?, ?, ?, ?, 50, 50)"));
    const char* months[] = {"MAR", "APR", "MAY"};
    const char* expiries[] = {"27/03/2008", "24/04/2008", "29/05/2008"};
    for (int i = 0; i < kSeries; ++i) {
        // Each k stands for one product with three months. For i = 7, m is 1 and k is 2, which
        // gives the call SYM2APRC with strike 4200.
        const int m = i % 3;
        const int k = i / 3;
        // Ten of the 50 products are futures, which makes 30 futures and 120 options.
        const bool future = k % 5 == 0;
        const double strike = future ? 0 : 4000 + 100 * k;
        const QString code = QStringLiteral("SYM%1%2%3").arg(k).arg(QLatin1String(months[m])).arg(future ? "F" : (i % 2 ? "C" : "P"));
        const QString name = future ? QStringLiteral("SYM%1 %2 FUT").arg(k).arg(QLatin1String(months[m]))
                                    : QStringLiteral("SYM%1 %2 %3 %4").arg(k).arg(QLatin1String(months[m])).arg(strike).arg(i % 2 ? "CE" : "PE");
        series.push_back({code, name, future ? QStringLiteral("FUTSTK") : QStringLiteral("OPTSTK"),
                          future ? QStringLiteral("XX") : (i % 2 ? QStringLiteral("CE") : QStringLiteral("PE")), strike});
        script.bindText(1, code);
        script.bindText(2, name);
        script.bindDouble(3, strike);
        script.bindText(4, QLatin1String(expiries[m]));
        script.exec();
    }
    SqliteStatement trade(db, QStringLiteral(
        "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, Qty, Price, "
        "Multiplier, Buyer, Seller, BuyerPrice, SellerPrice, TrdNo, TrdTime, OrdNo, Ucc) VALUES ('NSE-FO', 'S001', "
        "?, ?, ?, ?, ?, ?, ?, ?, 50, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The fixed seed makes each generated file of the same size hold the same trades. Adding,
    // removing or reordering a draw in the loop changes the trades that follow, and figures from
    // older files no longer compare.
    QRandomGenerator rng(3106);
    for (int i = 0; i < trades; ++i) {
        const Series& s = series[rng.bounded(kSeries)];
        const int day = int(rng.bounded(5));
        const int r = int(rng.bounded(100));
        // Out of 100 draws about 3 are "B", 2 are "E" and the rest "T".
        const QString flag = r < 3 ? QStringLiteral("B") : r < 5 ? QStringLiteral("E") : QStringLiteral("T");
        const QString c = client(int(rng.bounded(kClients)));
        const bool buy = rng.bounded(2) == 0;
        // Prices run from 1.00 to 4999.99 and the brokerage per unit from 0 to 0.49, since the
        // upper bound of a draw is excluded.
        const double price = double(rng.bounded(100, 500000)) / 100.0;
        const double brkg = double(rng.bounded(0, 50)) / 100.0;
        // The five days are 3 to 7 March 2008, inside the settlement's dates.
        trade.bindText(1, vb::dateText(QDate(2008, 3, 3 + day)));
        trade.bindText(2, flag);
        trade.bindText(3, s.type);
        trade.bindText(4, s.ins);
        trade.bindText(5, s.code);
        trade.bindText(6, s.name);
        trade.bindDouble(7, double(rng.bounded(1, 20)) * 50);
        trade.bindDouble(8, price);
        trade.bindText(9, buy ? c : QStringLiteral("BRK1"));
        trade.bindText(10, buy ? QStringLiteral("BRK1") : c);
        // Brokerage goes against the client only: at a price of 100.00 with 0.25 brokerage, a
        // buying client pays 100.25 and a selling one gets 99.75, while the broker's side keeps
        // 100.00.
        trade.bindDouble(11, buy ? price + brkg : price);
        trade.bindDouble(12, buy ? price : price - brkg);
        trade.bindText(13, QString::number(100000 + i));
        // Times fall between 09:15:00 and 15:14:59.
        trade.bindText(14, QTime(9, 15).addSecs(int(rng.bounded(6 * 3600))).toString(QStringLiteral("hh:mm:ss")));
        trade.bindText(15, QString::number(9000000 + i));
        trade.bindText(16, c);
        trade.exec();
    }
    tx.commit();
}

// Qt hands out the connection's own sqlite3 pointer inside a QVariant, and constData() points at
// that pointer, hence the extra level. The connection still owns the handle, so callers must not
// close it or use it after the database is closed.
sqlite3* handleOf(Database& db) {
    const QVariant v = db.handle().driver()->handle();
    return *static_cast<sqlite3* const*>(v.constData());
}

// Times are in milliseconds, counted from before the statement is prepared.
struct Baseline {
    double total = 0, firstRow = 0;
    long long rows = 0;
};

// The register's SELECT through the C API, every column of every row read as text.
Baseline bareSelect(sqlite3* h, const QByteArray& sql) {
    Baseline b;
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    // On failure the message goes to stderr and the result stays all zeros.
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        QTextStream(stderr) << sqlite3_errmsg(h) << '\n';
        return b;
    }
    // The warm-up query in main() has no parameters. SQLite answers these two binds with an error
    // code there, and the query runs all the same.
    sqlite3_bind_text(st, 1, "NSE-FO", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "S001", -1, SQLITE_STATIC);
    size_t sink = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (b.rows == 0) b.firstRow = t.nsecsElapsed() / 1e6;
        for (int i = 0; i < n; ++i) {
            // Asking for text makes SQLite convert numbers as well, which is part of the work
            // being measured. A NULL column gives a null pointer.
            const unsigned char* text = sqlite3_column_text(st, i);
            if (text) sink += size_t(text[0]);
        }
        ++b.rows;
    }
    sqlite3_finalize(st);
    b.total = t.nsecsElapsed() / 1e6;
    // Testing the sum keeps the reads in use, and the empty text prints nothing.
    if (sink == 1) QTextStream(stderr) << "";
    return b;
}

// total counts the ids of the whole settlement, shown only the rows loaded so far.
struct Ours {
    double ms = 0;
    int total = 0, shown = 0;
};

// Builds a new model on each call, so no rows are carried over from the call before.
Ours firstRows(Database& db) {
    QElapsedTimer t;
    t.start();
    // The exchange and settlement match the values bound in bareSelect(), and the dates span the
    // whole settlement, so both sides cover the same trades.
    RegisterCriteria c;
    c.exchange = QStringLiteral("NSE-FO");
    c.settlement = QStringLiteral("S001");
    c.dateFrom = c.settDateFrom = QStringLiteral("01/03/2008");
    c.dateTo = c.settDateTo = QStringLiteral("07/03/2008");
    SaudaListModel model;
    model.setColumns(saudaRegisterColumns(false));
    Database* d = &db;
    // The ids are fetched here, inside the timed part. The first function loads rows for a block
    // of ids, the second fetches the ids again in another order. Both hold a plain pointer, so the
    // database must outlive the model.
    model.setKeyed(saudaRegisterIds(db, c),
                   [d](const QVector<qint64>& ids) { return saudaRegisterRows(*d, false, ids); },
                   [d, c](const RegisterSort& s) { return saudaRegisterIds(*d, c, s); });
    model.fetchMore({});
    size_t sink = 0;
    // Reads each loaded cell, because fetching rows without turning them into display text would
    // leave out part of the cost.
    for (int r = 0; r < model.rowCount(); ++r)
        for (int col = 0; col < model.columnCount(); ++col)
            sink += size_t(model.data(model.index(r, col), Qt::DisplayRole).toString().size());
    Ours o{t.nsecsElapsed() / 1e6, model.total(), model.rowCount()};
    if (sink == 1) QTextStream(stderr) << "";
    return o;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("F0108-09.db"));
    // The trade count matters only when the file has to be made. An existing file is used as it
    // is.
    const int trades = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000000;
    Database db;
    if (!QFile::exists(path)) {
        QElapsedTimer t;
        t.start();
        db.open(path, Database::Mode::Create);
        generate(db, trades);
        out << "generated " << path << " (" << trades << " trades) in " << t.elapsed() << " ms\n";
    } else {
        db.open(path);
    }
    // Shows the generation line before the long measurements start.
    out.flush();
    sqlite3* h = handleOf(db);
    const QByteArray sql = saudaRegisterSelect(false).toUtf8();

    bareSelect(h, "SELECT COUNT(*), TOTAL(Qty) FROM Trade");  // warm the page cache
    // The huge starting times are beaten by the first run.
    Baseline bestBase{1e18, 1e18, 0};
    Ours bestOurs{1e18, 0, 0};
    for (int i = 0; i < 5; ++i) {
        const Baseline b = bareSelect(h, sql);
        // The two minimums are taken apart, so the best total and the best first row may come from
        // different runs.
        bestBase.total = std::min(bestBase.total, b.total);
        bestBase.firstRow = std::min(bestBase.firstRow, b.firstRow);
        bestBase.rows = b.rows;
        const Ours o = firstRows(db);
        // Replaced as a whole, so the row counts belong to the run with the best time.
        if (o.ms < bestOurs.ms) bestOurs = o;
    }
    out << "sauda register, " << bestBase.rows << " trades in the settlement\n";
    out << "  baseline: the register's SELECT through the C API, all rows: " << QString::number(bestBase.total, 'f', 1)
        << " ms (first row after " << QString::number(bestBase.firstRow, 'f', 1) << " ms)\n";
    out << "  list model: first " << bestOurs.shown << " of " << bestOurs.total << " rows shown after "
        << QString::number(bestOurs.ms, 'f', 1) << " ms\n";
    out << "  ratio (model first rows / full SELECT): " << QString::number(bestOurs.ms / bestBase.total, 'f', 2) << '\n';
    out << "  ratio (model first rows / SELECT's first row): "
        << QString::number(bestOurs.ms / bestBase.firstRow, 'f', 2) << '\n';
    return 0;
}
