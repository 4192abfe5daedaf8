// Trade import and save of a large NSE-FO online trade file, timed beside
// the plain load of the same file into a bare table through prepared
// INSERTs (what sqlite3's .import does), in the same run.
// Usage: trade_import_bench [lines] [folder]   (default 1,000,000 lines, a temporary folder)

#include "Context.h"
#include "Schema.h"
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
#include <sys/resource.h>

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

// The baseline: every line's 25 fields into a bare table, prepared INSERT,
// one transaction, through SQLite's C API.
double plainLoad(const QString& file, const QString& dbPath) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    if (sqlite3_open(dbPath.toUtf8().constData(), &db) != SQLITE_OK) qFatal("open");
    QString create = QStringLiteral("CREATE TABLE bare (");
    QString insert = QStringLiteral("INSERT INTO bare VALUES (");
    for (int i = 0; i < 25; ++i) {
        create += QStringLiteral("%1f%2 TEXT").arg(i ? QStringLiteral(", ") : QString()).arg(i);
        insert += i ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, (create + u')').toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, (insert + u')').toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) qFatal("prepare");
    FILE* in = std::fopen(file.toLocal8Bit().constData(), "rb");
    char line[1024];
    while (std::fgets(line, sizeof line, in)) {
        std::size_t len = std::strlen(line);
        while (len && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
        if (!len) continue;
        int field = 0;
        char* start = line;
        for (char* p = line;; ++p) {
            if (*p == ',' || *p == 0) {
                const bool end = *p == 0;
                if (field < 25) sqlite3_bind_text(stmt, ++field, start, int(p - start), SQLITE_TRANSIENT);
                start = p + 1;
                if (end) break;
            }
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) qFatal("step: %s", sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    }
    std::fclose(in);
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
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

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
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
    for (const char* name : {"/bare.db", "/F0107-08.db"})
        QFile::remove(folder + QLatin1String(name));
    const double baseline = plainLoad(file, folder + QStringLiteral("/bare.db"));
    const long rssBefore = maxRssKb();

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
    out << "import: " << QString::number(importTime, 'f', 2) << " s (" << imported.staged << " rows staged)\n";
    out << "save:   " << QString::number(saveTime, 'f', 2) << " s (" << saved.saved << " trades, "
        << saved.seriesCreated << " series created)\n";
    out << "import + save: " << QString::number(total, 'f', 2) << " s; ratio to the baseline: "
        << QString::number(total / baseline, 'f', 2) << " (goal <= 2.00)\n";
    out << "peak memory: " << rssBefore / 1024 << " MiB after the baseline, " << maxRssKb() / 1024
        << " MiB after import and save\n";
    return 0;
}
