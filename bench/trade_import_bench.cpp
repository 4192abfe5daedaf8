// Trade import and save of a large NSE-FO online trade file, timed beside
// two figures measured in the same run: the plain load of the same file into
// a bare table through prepared INSERTs (what sqlite3's .import does), and the
// floor of an import and save, the same load done twice (a staging table and
// a trade table, each with the indexes the schema gives it).
// Usage: trade_import_bench [lines] [folder]   (default 1,000,000 lines, a temporary folder;
// the files made in a given folder are removed at the end)

#include "Context.h"
#include "Schema.h"
#include "SqliteStatement.h"
#include "TradeImport.h"
#include "TradeSave.h"
#include "Upgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace quillon;

namespace {

constexpr int kClients = 5000;
constexpr int kTerminals = 300;      // the first 100 are mapped in the terminal master
constexpr int kMappedTerminals = 100;
constexpr int kSymbols = 150;

QString symbolName(int i) { return i < 3 ? QStringList{"NIFTY", "BANKNIFTY", "CNXIT"}[i] : QStringLiteral("STK%1").arg(i); }

// Answers Yes to the save question; shows nothing.
class QuietPrompter : public Prompter {
public:
    void message(const QString& text, Icon, const QString&) override { last = text; }
    Answer yesNo(const QString&, Icon, const QString&) override { return Answer::Yes; }
    Answer yesNoCancel(const QString&, Icon, const QString&) override { return Answer::Yes; }
    std::optional<QString> input(const QString&, const QString& d, bool, const QString&) override { return d; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString last;
};

// A day of a large broker: many clients, terminals and contracts.
void generate(const QString& path, qint64 lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator rng(20080303);
    static const char* const expiries[] = {"27MAR2008", "24APR2008", "29MAY2008"};
    QByteArray buf;
    for (qint64 n = 1; n <= lines; ++n) {
        const int s = int(rng.bounded(kSymbols));
        const bool index = s < 3;
        const bool option = rng.bounded(3) == 0;
        const char* inst = option ? (index ? "OPTIDX" : "OPTSTK") : (index ? "FUTIDX" : "FUTSTK");
        const int strike = option ? 100 * (10 + int(rng.bounded(10))) : 0;
        const char* opt = option ? (rng.bounded(2) ? "CE" : "PE") : "XX";
        const int sec = 9 * 3600 + int(rng.bounded(6 * 3600));
        char time[32];
        std::snprintf(time, sizeof time, "03 Mar 2008 %02d:%02d:%02d", sec / 3600, sec / 60 % 60, sec % 60);
        const QByteArray sym = symbolName(s).toLatin1();
        char line[512];
        const int len = std::snprintf(
            line, sizeof line, "%lld,11,%s,%s,%s,%d,%s,%s,1,RL,1,T%03d,%d,%d,%d,%d.%02d,2,C%05d,,OPEN,UNCOVER,%s,%s,%lld,0\r\n",
            static_cast<long long>(n), inst, sym.constData(), expiries[rng.bounded(3)], strike, opt, sym.constData(),
            int(rng.bounded(kTerminals)), int(rng.bounded(20)), 1 + int(rng.bounded(2)), 25 * (1 + int(rng.bounded(40))),
            100 + int(rng.bounded(5000)), int(rng.bounded(100)), int(rng.bounded(kClients)), time, time,
            static_cast<long long>(1000000000 + n / 2));
        buf.append(line, len);
        if (buf.size() > (1 << 20)) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
}

// Loads the file through a prepared INSERT, one line a row, in one
// transaction, through SQLite's C API: the line's 25 fields go to ?1..?25;
// `extra` binds what a table holds beyond them.
using ExtraBinder = void (*)(sqlite3_stmt*, const char* const* fields, const int* lengths);

void loadLines(sqlite3* db, const QString& file, const QString& insertSql, ExtraBinder extra) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, insertSql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) qFatal("prepare");
    FILE* in = std::fopen(file.toLocal8Bit().constData(), "rb");
    char line[1024];
    const char* fields[25];
    int lengths[25];
    while (std::fgets(line, sizeof line, in)) {
        std::size_t len = std::strlen(line);
        while (len && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
        if (!len) continue;
        int field = 0;
        char* start = line;
        for (char* p = line;; ++p) {
            if (*p == ',' || *p == 0) {
                const bool end = *p == 0;
                if (field < 25) {
                    fields[field] = start;
                    lengths[field] = int(p - start);
                    sqlite3_bind_text(stmt, ++field, start, int(p - start), SQLITE_TRANSIENT);
                }
                start = p + 1;
                if (end) break;
            }
        }
        if (extra) extra(stmt, fields, lengths);
        if (sqlite3_step(stmt) != SQLITE_DONE) qFatal("step: %s", sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    }
    std::fclose(in);
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// A bare table of the file's 25 text fields and the named extra columns, and
// its INSERT.
QString bareTable(const char* name, const QStringList& extra, QString& insert) {
    QString create = QStringLiteral("CREATE TABLE %1 (").arg(QLatin1String(name));
    insert = QStringLiteral("INSERT INTO %1 VALUES (").arg(QLatin1String(name));
    for (int i = 0; i < 25 + extra.size(); ++i) {
        create += (i ? QStringLiteral(", ") : QString()) +
                  (i < 25 ? QStringLiteral("f%1 TEXT").arg(i) : extra.at(i - 25) + QStringLiteral(" TEXT"));
        insert += i ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    insert += u')';
    return create + u')';
}

sqlite3* openBare(const QString& dbPath) {
    sqlite3* db = nullptr;
    if (sqlite3_open(dbPath.toUtf8().constData(), &db) != SQLITE_OK) qFatal("open");
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    return db;
}

// The baseline: every line's 25 fields into a bare table.
double plainLoad(const QString& file, const QString& dbPath) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = openBare(dbPath);
    QString insert;
    sqlite3_exec(db, bareTable("bare", {}, insert).toUtf8().constData(), nullptr, nullptr, nullptr);
    loadLines(db, file, insert, nullptr);
    sqlite3_close(db);
    return t.elapsed() / 1000.0;
}

// The floor of an import and save: the file loaded twice, each load a
// transaction of its own, as the import stages it and the save writes the
// trades. The staging table has the workstation column and its index; the
// trade table has the trade's exchange, settlement, date, buyer and seller
// (the client on its side, the broker on the other) and the three indexes
// the trades are searched by.
double floorLoad(const QString& file, const QString& dbPath) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = openBare(dbPath);
    QString stageInsert, tradeInsert;
    const char* const ddl[] = {
        "CREATE INDEX ixStage_UID ON stage (UID)",
        "CREATE INDEX ixTrade_ExCode_SettCode_TrdDate ON trade (ExCode, SettCode, TrdDate)",
        "CREATE INDEX ixTrade_Buyer ON trade (Buyer)",
        "CREATE INDEX ixTrade_Seller ON trade (Seller)",
    };
    sqlite3_exec(db, bareTable("stage", {QStringLiteral("UID")}, stageInsert).toUtf8().constData(), nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db,
                 bareTable("trade", {QStringLiteral("ExCode"), QStringLiteral("SettCode"), QStringLiteral("TrdDate"),
                                     QStringLiteral("Buyer"), QStringLiteral("Seller")},
                           tradeInsert)
                     .toUtf8()
                     .constData(),
                 nullptr, nullptr, nullptr);
    for (const char* sql : ddl) sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    loadLines(db, file, stageInsert, [](sqlite3_stmt* s, const char* const*, const int*) {
        sqlite3_bind_text(s, 26, "BENCH", -1, SQLITE_STATIC);
    });
    loadLines(db, file, tradeInsert, [](sqlite3_stmt* s, const char* const* f, const int* n) {
        sqlite3_bind_text(s, 26, "NSE-FO", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 27, "S001", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 28, "03/03/2008", -1, SQLITE_STATIC);
        const bool buy = n[13] == 1 && f[13][0] == '1';
        sqlite3_bind_text(s, buy ? 29 : 30, f[17], n[17], SQLITE_TRANSIENT);
        sqlite3_bind_text(s, buy ? 30 : 29, "BRK1", -1, SQLITE_STATIC);
    });
    sqlite3_close(db);
    return t.elapsed() / 1000.0;
}

void addMasters(Database& db) {
    Transaction tx(db);
    QSqlQuery party = db.prepare(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\") VALUES (?, ?, 'CUSTOMER', 'CLIENT')"));
    for (int c = 0; c < kClients; ++c)
        Database::execPrepared(party, {QStringLiteral("C%1").arg(c, 5, 10, QLatin1Char('0')), QStringLiteral("Client %1").arg(c)});
    Database::execPrepared(party, {QStringLiteral("BRK1"), QStringLiteral("Broker")});
    QSqlQuery term = db.prepare(QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode, AcName, BrokerCode) VALUES ('NSE-FO', ?, ?, ?, 'BRK1')"));
    for (int t = 0; t < kMappedTerminals; ++t)
        Database::execPrepared(term, {QStringLiteral("T%1").arg(t, 3, 10, QLatin1Char('0')), QStringLiteral("C%1").arg(t, 5, 10, QLatin1Char('0')),
                                      QStringLiteral("CLIENT %1").arg(t)});
    QSqlQuery product = db.prepare(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, QuotMultiplier, NseSymbol, NseShort) VALUES ('NSE-FO', ?, ?, 50, 1, 1, ?, 'EQ')"));
    for (int s = 0; s < kSymbols; ++s) Database::execPrepared(product, {symbolName(s), symbolName(s), symbolName(s)});
    db.exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillPrc) VALUES ('NSE-FO', 'S001', '01/03/2008', '31/03/2008', 0)"));
    tx.commit();
}

// The process's peak resident memory so far (VmHWM), in KiB.
long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const qint64 lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 1000000;
    QTemporaryDir tmp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    QTextStream out(stdout);
    const QString file = folder + QStringLiteral("/nsefo_online.txt");
    generate(file, lines);
    out << "file: " << lines << " lines, " << QFile(file).size() / (1024 * 1024) << " MiB, " << kClients << " clients, "
        << kSymbols << " products, " << kTerminals << " terminals\n" << Qt::flush;

    // A folder given again starts from empty databases.
    for (const char* name : {"/bare.db", "/floor.db", "/F0107-08.db"})
        QFile::remove(folder + QLatin1String(name));
    const double baseline = plainLoad(file, folder + QStringLiteral("/bare.db"));
    const double floor = floorLoad(file, folder + QStringLiteral("/floor.db"));
    // Their files are not needed again: the disk holds one database at a time.
    for (const char* name : {"/bare.db", "/floor.db"})
        QFile::remove(folder + QLatin1String(name));
    const long peakBefore = peakKb();

    WorkingContext ctx;
    ctx.installFolder = folder;
    ctx.vDb = std::make_unique<Database>();
    ctx.vDb->open(folder + QStringLiteral("/F0107-08.db"), Database::Mode::Create);
    createBaseTables(*ctx.vDb);
    if (!UpgradeYearDatabase(ctx, false).ok) qFatal("upgrade");
    addMasters(*ctx.vDb);

    QuietPrompter prompter;
    trades::ImportContext ic;
    ic.file = file;
    ic.exchange = ic.formatExchange = QStringLiteral("NSE-FO");
    ic.source = QStringLiteral("Online");
    ic.settlement = QStringLiteral("S001");
    ic.saudaDate = QStringLiteral("03/03/2008");
    ic.brokerCode = QStringLiteral("BRK1");
    ic.configPath = ctx.configPath();
    ic.computerName = QStringLiteral("BENCH");
    ic.prompter = &prompter;
    ic.db = ctx.vDb.get();
    QElapsedTimer t;
    t.start();
    const trades::ImportResult imported = trades::ImportTrades(ic);
    const double importTime = t.elapsed() / 1000.0;
    if (imported.outcome != trades::ImportOutcome::Imported) qFatal("import: %s", qPrintable(prompter.last));

    trades::SaveContext sc;
    sc.exchange = ic.exchange;
    sc.settlement = ic.settlement;
    sc.saudaDate = ic.saudaDate;
    sc.brokerCode = ic.brokerCode;
    sc.computerName = ic.computerName;
    sc.prompter = &prompter;
    sc.db = ctx.vDb.get();
    t.restart();
    const trades::SaveResult saved = trades::SaveImportedTrades(sc);
    const double saveTime = t.elapsed() / 1000.0;
    if (saved.outcome != trades::SaveOutcome::Saved) qFatal("save: %s", qPrintable(prompter.last));

    const double total = importTime + saveTime;
    out << "plain prepared-INSERT load (baseline): " << QString::number(baseline, 'f', 2) << " s\n";
    out << "floor (the file loaded twice, staging and trade table with their indexes): "
        << QString::number(floor, 'f', 2) << " s\n";
    out << "import: " << QString::number(importTime, 'f', 2) << " s (" << imported.staged << " rows staged)\n";
    out << "save:   " << QString::number(saveTime, 'f', 2) << " s (" << saved.saved << " trades, "
        << saved.seriesCreated << " series created)\n";
    out << "import + save: " << QString::number(total, 'f', 2) << " s; ratio to the baseline: "
        << QString::number(total / baseline, 'f', 2) << " (goal <= 2.00); ratio to the floor: "
        << QString::number(total / floor, 'f', 2) << " (goal <= 1.30)\n";
    ctx.vDb.reset();
    for (const char* name : {"/bare.db", "/floor.db", "/F0107-08.db", "/nsefo_online.txt"})
        QFile::remove(folder + QLatin1String(name));
    out << "peak memory (VmHWM): " << peakBefore / 1024 << " MiB after the baselines, " << peakKb() / 1024
        << " MiB after import and save\n";
    return 0;
}
