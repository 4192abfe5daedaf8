// Finance displays on a large year file, timed.
// Usage: finance_bench [year file]   (made when missing: 1,000,000 ledger rows,
// 10,000 parties; without an argument a temporary file is made and removed)
//
// Two figures, each beside its baseline measured in the same run on the same
// connection through the SQLite C API:
//  - party ledger load (loadLedger: one account's rows with opening, running
//    and closing balances) against one SELECT of the same rows with the
//    running balance as a window sum;
//  - party trial balance fill (loadTrialBalance, "Account (All)") against the
//    aggregate GROUP BY SELECT stepped to its end (and, for reference, the
//    same join written without the aggregate first).

#include "Database.h"
#include "FinanceDisplay.h"
#include "Schema.h"
#include "VB.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace quillon;

namespace {

constexpr int kParties = 10000;
constexpr int kRows = 1000000;

QString partyCode(int i) { return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')); }

void generate(Database& db) {
    createBaseTables(db);
    Transaction tx(db);
    QSqlQuery party = db.prepare(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, SubType, AcShort, \"Group\") "
                                                "VALUES (?, ?, ?, ?, ?, ?)"));
    const QVariant null;
    Database::execPrepared(party, {"CASH", "Cash Book", "CASH", null, "CASH", null});
    Database::execPrepared(party, {"BANK1", "State Bank", "BANK", null, "SBI", null});
    Database::execPrepared(party, {"JRNL", "Journal Book", "BOOK", "JOURNAL", "Jrnl", null});
    Database::execPrepared(party, {"OPNG", "Opening Book", "BOOK", null, "OPNG", null});
    Database::execPrepared(party, {"BRKG", "Brokerage Income", "INCOME", null, "BRKG", null});
    for (int i = 0; i < kParties; ++i)
        Database::execPrepared(party, {partyCode(i), QStringLiteral("Client %1").arg(i), "CUSTOMER", null, null,
                                       i % 10 == 0 ? "BROKER" : "CLIENT"});

    QSqlQuery ledger = db.prepare(QStringLiteral(
        "INSERT INTO Ledger (Type, BookCode, SettCode, Dt, SrNo, PtyCode, PtyName, DAmt, CAmt, \"Desc\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QRandomGenerator rng(20081);
    const QDate start(2008, 4, 1);
    for (int i = 0; i < kRows; ++i) {
        const int p = int(rng.bounded(kParties));
        const QString code = partyCode(p);
        const QString name = QStringLiteral("CLIENT %1").arg(p);
        const double amount = double(rng.bounded(1, 10000000)) / 100.0;
        if (i < kParties) {  // one opening row per party
            Database::execPrepared(ledger, {"Jrnl", "OPNG", null, "01/04/2008", QStringLiteral("CFC/%1").arg(i, 6, 10, QLatin1Char('0')),
                                            partyCode(i), QStringLiteral("CLIENT %1").arg(i), i % 2 ? amount : 0.0,
                                            i % 2 ? 0.0 : amount, null});
            continue;
        }
        const QDate d = start.addDays(int(rng.bounded(365)));
        const QString dt = vb::dateText(d);
        const QString serial = QStringLiteral("%1%2").arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0')) +
                               QString::number(10 + i % 89);
        switch (i % 4) {
        case 0:
            Database::execPrepared(ledger, {"Bill", "NSE-FO", "S001", dt, QString::number(i), code, name,
                                            rng.bounded(2) ? amount : 0.0, 0.0, null});
            break;
        case 1:
            Database::execPrepared(ledger, {"Rcpt", "CASH", null, dt, serial, code, name, 0.0, amount, "RECEIVED"});
            break;
        case 2:
            Database::execPrepared(ledger, {"Pymt", "BANK1", null, dt, serial, code, name, amount, 0.0, "PAID"});
            break;
        default:
            Database::execPrepared(ledger, {"Jrnl", "JRNL", null, dt, serial, code, name, 0.0, amount, "JOURNAL"});
            break;
        }
    }
    tx.commit();
}

sqlite3* handleOf(Database& db) {
    const QVariant v = db.handle().driver()->handle();
    return *static_cast<sqlite3* const*>(v.constData());
}

// Prepares, binds text values, steps to the end; returns the rows stepped.
long long stepAll(sqlite3* h, const char* sql, const std::vector<QByteArray>& values) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        QTextStream(stderr) << sqlite3_errmsg(h) << '\n';
        return -1;
    }
    for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(st, int(i + 1), values[i].constData(), int(values[i].size()), SQLITE_TRANSIENT);
    long long n = 0;
    double sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++n;
        sink += sqlite3_column_double(st, sqlite3_column_count(st) - 1);
    }
    sqlite3_finalize(st);
    return sink == -1.2345 ? 0 : n;
}

// Best of several runs, in milliseconds.
double best(int runs, const std::function<void()>& f) {
    double bestMs = 1e100;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        bestMs = std::min(bestMs, double(t.nsecsElapsed()) / 1e6);
    }
    return bestMs;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("F0108-09.db"));
    Database db;
    if (!QFile::exists(path)) {
        QElapsedTimer t;
        t.start();
        db.open(path, Database::Mode::Create);
        generate(db);
        out << "generated " << path << " (" << kRows << " ledger rows, " << kParties << " parties) in "
            << t.elapsed() << " ms\n";
    } else {
        db.open(path);
    }
    out.flush();
    sqlite3* h = handleOf(db);

    // Warm the page cache.
    stepAll(h, "SELECT COUNT(*), TOTAL(DAmt) FROM Ledger", {});

    // Party ledger: 200 parties, one after another.
    std::vector<QString> parties;
    for (int i = 0; i < 200; ++i) parties.push_back(partyCode((i * 47) % kParties));
    long long listed = 0;
    const double ours = best(5, [&] {
        for (const QString& p : parties) {
            finance::LedgerCriteria c{false, p, QStringLiteral("01/04/2008"), QStringLiteral("31/03/2009"),
                                      QStringLiteral("All"), true, QStringLiteral("01/04/2008")};
            listed += finance::loadLedger(db, c).lines.size();
        }
    });
    const char* ledgerSql =
        "SELECT l.Dt, l.Type, l.BookCode, l.SrNo, l.DAmt, l.CAmt, "
        "SUM(CASE WHEN l.PtyCode = ?1 THEN l.CAmt - l.DAmt ELSE l.DAmt - l.CAmt END) "
        "OVER (ORDER BY CDate(l.Dt), l.Type, l.BookCode, l.SrNo ROWS UNBOUNDED PRECEDING) "
        "FROM Ledger l WHERE l.PtyCode = ?1 OR l.BookCode = ?1";
    long long stepped = 0;
    const double base = best(5, [&] {
        for (const QString& p : parties) stepped += stepAll(h, ledgerSql, {p.toUtf8()});
    });
    out << "party ledger, 200 accounts (" << listed / 5 << " lines): loadLedger " << QString::number(ours, 'f', 1)
        << " ms; SELECT with window running sum " << QString::number(base, 'f', 1) << " ms; ratio "
        << QString::number(ours / base, 'f', 2) << "\n";
    out.flush();

    // Party trial balance, "Account (All)", as on the year's last day.
    int lines = 0;
    const double tbOurs = best(3, [&] {
        finance::TrialBalanceCriteria c{false, QString(), QString(), QStringLiteral("31/03/2009"),
                                        finance::BalanceType::All};
        lines = int(finance::loadTrialBalance(db, c).lines.size());
    });
    // The same figures by one aggregate SELECT: rows summed per account in
    // a plain scan, then joined to the party master.
    const char* tbSql = "SELECT p.\"Group\", a.PtyCode, a.PtyName, a.Balance FROM "
                        "(SELECT PtyCode, PtyName, TOTAL(CAmt) - TOTAL(DAmt) AS Balance FROM Ledger NOT INDEXED "
                        "WHERE CDate(Dt) <= ?1 OR BookCode = ?2 GROUP BY PtyCode, PtyName) a "
                        "JOIN Party p ON p.PtyCode = a.PtyCode WHERE p.Type = 'CUSTOMER' "
                        "ORDER BY p.\"Group\", a.PtyName";
    const double tbBase = best(3, [&] { stepAll(h, tbSql, {QByteArray("2009-03-31"), QByteArray("OPNG")}); });
    // The join written the obvious way, for reference: SQLite walks the
    // account index and reads the table at random.
    const char* joinSql = "SELECT p.\"Group\", l.PtyCode, l.PtyName, TOTAL(l.CAmt) - TOTAL(l.DAmt) "
                          "FROM Ledger l JOIN Party p ON p.PtyCode = l.PtyCode WHERE p.Type = 'CUSTOMER' "
                          "AND (CDate(l.Dt) <= ?1 OR l.BookCode = ?2) "
                          "GROUP BY p.\"Group\", l.PtyCode, l.PtyName ORDER BY p.\"Group\", l.PtyName";
    const double tbJoin = best(3, [&] { stepAll(h, joinSql, {QByteArray("2009-03-31"), QByteArray("OPNG")}); });
    out << "party trial balance (" << lines << " lines): loadTrialBalance " << QString::number(tbOurs, 'f', 1)
        << " ms; aggregate SELECT " << QString::number(tbBase, 'f', 1) << " ms; ratio "
        << QString::number(tbOurs / tbBase, 'f', 2) << " (plain join SELECT " << QString::number(tbJoin, 'f', 1)
        << " ms)\n";
    out.flush();

    const double gOurs = best(3, [&] {
        finance::TrialBalanceCriteria c{true, QString(), QString(), QStringLiteral("31/03/2009"),
                                        finance::BalanceType::All};
        lines = int(finance::loadTrialBalance(db, c).lines.size());
    });
    out << "general trial balance (" << lines << " lines): loadTrialBalance " << QString::number(gOurs, 'f', 1)
        << " ms\n";
    return 0;
}
