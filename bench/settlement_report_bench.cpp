// The detailed bill and the contract note of a large settlement, timed.
// Usage: settlement_report_bench [year file]   (made when missing: one billed
// NSE-FO settlement of 1,000,000 trades over 2 days, 2,000 parties, 40
// series; without an argument a temporary file is made and removed)
//
// Each figure beside its baseline, measured in the same run: the sqlite3
// shell writing the same trade rows (one per party side), ordered the same
// way, to a text file.
//  - detailed bill, format 1, every party, against the shell's SELECT of the
//    bill's rows in the bill's order;
//  - contract note, format 1, the first day, against the shell's SELECT of
//    that day's rows in the note's order.
// Then the previewer on the bill's file (offscreen): the time until its first
// page is shown, and the time to page forward 200 pages and to the last page.

#include "Database.h"
#include "Schema.h"
#include "TestDoubles.h"
#include "VB.h"
#include "PreviewWindow.h"
#include "engine/Print.h"

#include <QApplication>
#include <QKeyEvent>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace quillon;

namespace {

// One year file feeds each measurement: generate fills it when it is missing, reportSeconds runs a
// report over it through the print engine, and shellSeconds times a query from billRowsSql on the
// same file. main divides the two times into a ratio. previewTimes opens the text file the bill
// report wrote, so that report must run first. The three sizes here shape only a file that
// generate makes; an existing file is used as it stands.
constexpr int kParties = 2000;
constexpr int kSeries = 40;
constexpr int kTrades = 1000000;

// Pads to five digits, so 7 gives P00007 and text order equals numeric order.
QString partyCode(int i) {
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}

void generate(const QString& path) {
    Database db;
    db.open(path, Database::Mode::Create);
    createBaseTables(db);
    // One transaction spans all the inserts, as SQLite would otherwise commit separately for each
    // of the million trades.
    Transaction tx(db);
    QSqlQuery party = db.prepare(
        QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", Add1, City, Phone) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // BRK is one side of every trade below, so its bill carries 1,000,000 rows while a client's
    // averages 500.
    Database::execPrepared(party, {"BRK", "Own Account", "CUSTOMER", "BROKER", "1 Main Road", "Mumbai", "022"});
    for (int i = 0; i < kParties; ++i)
        Database::execPrepared(party, {partyCode(i), QStringLiteral("Client %1").arg(i), "CUSTOMER", "CLIENT",
                                       QStringLiteral("%1 Market Road").arg(i), "Pune", "020"});
    QSqlQuery series = db.prepare(QStringLiteral(
        "INSERT INTO Script (ExCode, ScpCode, ScpName, ExpiryDate, MktLot, Multiplier) VALUES ('NSE-FO', ?, ?, ?, 50, 1)"));
    for (int s = 0; s < kSeries; ++s)
        Database::execPrepared(series, {QStringLiteral("SER%1").arg(s), QStringLiteral("FUTSTK STOCK%1 30APR2009").arg(s),
                                        QStringLiteral("30/04/2009")});
    db.exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, CfPrc) "
                           "VALUES ('NSE-FO', 'FO0904', '01/04/2009', '02/04/2009', '02/04/2009', -1, -1)"));
    QSqlQuery trade = db.prepare(QStringLiteral(
        "INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, ScpCode, ScpName, Qty, Price, Multiplier, "
        "Buyer, BuyerPrice, Seller, SellerPrice, OrdNo, TrdNo, TrdTime, BOpenPs, SOpenPs, BBillOpn, SBillOpn, BillFlag, "
        "BBillNo, SBillNo, BillDt) VALUES ('NSE-FO', 'FO0904', ?, 'T', 'FUTSTK', ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, "
        "0, 0, 0, 0, -1, ?, ?, '02/04/2009')"));
    // The fixed seed gives the same data at each generation, so figures from separate files stay
    // comparable. Adding, removing or reordering a draw in the loop changes the trades that
    // follow.
    QRandomGenerator rng(904);
    for (int i = 0; i < kTrades; ++i) {
        const int s = int(rng.bounded(kSeries));
        const int p = int(rng.bounded(kParties));
        const bool buys = rng.bounded(2) == 0;
        const double price = 100 + double(rng.bounded(100000)) / 100.0;
        const QString client = partyCode(p);
        // Bill 00001 belongs to BRK, so clients start at 00002: party 0 gets FO0904/00002 and
        // party 1999 gets FO0904/02001.
        const QString bill = QStringLiteral("FO0904/%1").arg(p + 2, 5, 10, QLatin1Char('0'));
        const QString brokerBill = QStringLiteral("FO0904/00001");
        // The first 500,000 trades fall on the first day, the rest on the second. The quantity is
        // 1 to 20 lots of 50. The client's price is 0.05 worse than the traded one on either side:
        // at 200.00 a buying client has 200.05 and a selling one 199.95, while BRK keeps 200.00.
        Database::execPrepared(
            trade, {i < kTrades / 2 ? "01/04/2009" : "02/04/2009", QStringLiteral("SER%1").arg(s),
                    QStringLiteral("FUTSTK STOCK%1 30APR2009").arg(s), double(1 + rng.bounded(20)) * 50, price,
                    buys ? client : QStringLiteral("BRK"), buys ? price + 0.05 : price,
                    buys ? QStringLiteral("BRK") : client, buys ? price : price - 0.05,
                    QStringLiteral("11000000%1").arg(i), QString::number(i), QStringLiteral("10:00:00"),
                    buys ? bill : brokerBill, buys ? brokerBill : bill});
    }
    tx.commit();
}

// The bill's rows in its order, both sides of every trade.
QString billRowsSql(const QString& dateCriterion, const QString& order) {
    // The two markers take the price and bill number of one side, so the same column list serves
    // both halves of the union. DateKey turns 01/04/2009 into 20090401, since dates stored day
    // first would not sort by time as text.
    const QString cols = QStringLiteral(
        "t.TradeId, t.TrdDate, t.TrdType, t.TrdFlag, p.\"Group\" AS PGroup, p.PtyCode AS Pty, p.PtyName, t.ScpCode, "
        "t.ScpName, t.Multiplier, s.ExpiryDate AS Expiry, t.Qty, t.Price, %1 AS ClientPrice, %2 AS BillNo, "
        "(substr(t.TrdDate, 7, 4) || substr(t.TrdDate, 4, 2) || substr(t.TrdDate, 1, 2)) AS DateKey");
    const QString from = QStringLiteral(" FROM Trade t JOIN Script s ON s.ExCode = t.ExCode AND s.ScpCode = t.ScpCode");
    // dateCriterion is appended as it stands, so a non-empty one must open with a space and AND.
    // The order applies to the outer SELECT and therefore uses its column names, such as Pty or
    // DateKey, without t. or p. prefixes.
    const QString where = QStringLiteral(" WHERE t.ExCode = 'NSE-FO' AND t.SettCode = 'FO0904'") + dateCriterion;
    return QStringLiteral("SELECT * FROM (SELECT ") + cols.arg(QStringLiteral("t.BuyerPrice"), QStringLiteral("t.BBillNo"))
           + from + QStringLiteral(" JOIN Party p ON p.PtyCode = t.Buyer") + where + QStringLiteral(" UNION ALL SELECT ")
           + cols.arg(QStringLiteral("t.SellerPrice"), QStringLiteral("t.SBillNo")) + from
           + QStringLiteral(" JOIN Party p ON p.PtyCode = t.Seller") + where + QStringLiteral(") ORDER BY ") + order + u';';
}

// Runs the query in a separate sqlite3 process, whose start-up is part of the time. The shell
// takes the arguments after the database as commands in turn, so .output must precede the SELECT
// to send the rows to the file. Returns seconds, or -1 when the process cannot start or ends with
// a nonzero code.
double shellSeconds(const QString& db, const QString& sql, const QString& out) {
    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {db, QStringLiteral(".output ") + out, sql});
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", shell.readAllStandardError().constData());
        return -1;
    }
    return timer.elapsed() / 1000.0;
}

// Builds a new engine for each call and times only the invoke; the settings before it are outside
// the clock. file is a name inside the reports folder, and bytes receives its size, 0 if it does
// not exist.
double reportSeconds(const QString& db, const QString& reports, const QString& member, QVariantList args,
                     const QString& file, qint64* bytes) {
    RecordingCommands commands;
    FixedClock clock;
    FakeHost host;
    host.user = QStringLiteral("bench");
    // The parameter reports does not hide the qualifier here, because a name before :: is looked
    // up only among namespaces, types and templates.
    reports::Print engine;
    engine.setHost(ComponentHost{nullptr, &commands, &clock, &host});
    engine.setReportFolder(reports);
    engine.OwnerSetting(QStringLiteral("QUILLON SECURITIES LTD"), QStringLiteral("12 MARKET ROAD"),
                        QStringLiteral("FORT"), QStringLiteral("MUMBAI"), QString());
    engine.SetProperties(QStringLiteral("Full"), QStringLiteral("36/72"), 1, db, 1, 1, QStringLiteral("LPT1"), 0,
                         QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2, 1, QStringLiteral("Old"));
    QElapsedTimer timer;
    timer.start();
    engine.invoke(member, args);
    const double seconds = timer.elapsed() / 1000.0;
    *bytes = QFileInfo(QDir(reports).filePath(file)).size();
    return seconds;
}

} // namespace

// Milliseconds until the preview window shows the first page of file, and
// for paging through it.
void previewTimes(const QString& file) {
    QElapsedTimer timer;
    timer.start();
    preview::PreviewWindow window(preview::ReportRequest{file, QStringLiteral("72"), QStringLiteral("Detailed Bill")},
                                  ComponentHost{});
    window.show();
    QCoreApplication::processEvents();
    const qint64 first = timer.elapsed();
    // Keys go to the widget that holds the focus, as real key presses would, or to the window when
    // none has it.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    timer.restart();
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    // Repaints left in the queue are handled after the loop, still within the measured time.
    for (int i = 0; i < 200; ++i) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::ControlModifier);
        QCoreApplication::sendEvent(target, &key);
    }
    QCoreApplication::processEvents();
    const qint64 paging = timer.elapsed();
    timer.restart();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(target, &end);
    QCoreApplication::processEvents();
    std::printf("previewer: first page shown after %lld ms; 200 pages forward %lld ms; to the last page %lld ms\n",
                first, paging, timer.elapsed());
}

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which loads the platform plugin; a value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    // A file named on the command line is generated there if missing, and stays; the default one
    // lies in temp and is removed with it when main returns.
    QString db = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.filePath(QStringLiteral("F0910.db"));
    qputenv("QUILLON_HOME", temp.path().toLocal8Bit());
    if (!QFileInfo::exists(db)) {
        QElapsedTimer timer;
        timer.start();
        generate(db);
        std::printf("generated %d trades in %.1f s\n", kTrades, timer.elapsed() / 1000.0);
        std::fflush(stdout);
    }
    const QString reports = temp.filePath(QStringLiteral("Report"));
    QDir().mkpath(reports);

    qint64 bytes = 0;
    const double bill = reportSeconds(db, reports, QStringLiteral("Detail_Bill"),
                                      {QString(), QStringLiteral("NSE-FO"), QStringLiteral("FO0904"),
                                       QStringLiteral("FORMAT 1")},
                                      QStringLiteral("Bill-bench.txt"), &bytes);
    const double billShell = shellSeconds(
        db,
        billRowsSql(QString(), QStringLiteral("PGroup, Pty, ScpName, Expiry, DateKey, TrdType, TradeId")),
        temp.filePath(QStringLiteral("bill-shell.txt")));
    // A ratio above 1 means the report took longer than the shell: 6 s against 4 s gives 1.50.
    std::printf("detailed bill F1:  %.2f s (%lld bytes)   sqlite3 shell, same rows and order: %.2f s (%lld bytes)   "
                "ratio %.2f\n",
                bill, bytes, billShell, QFileInfo(temp.filePath(QStringLiteral("bill-shell.txt"))).size(),
                bill / billShell);
    std::fflush(stdout);
    previewTimes(QDir(reports).filePath(QStringLiteral("Bill-bench.txt")));

    const double note = reportSeconds(db, reports, QStringLiteral("Contract"),
                                      {QString(), QStringLiteral("NSE-FO"), QStringLiteral("FO0904"),
                                       QStringLiteral("01/04/2009"), QStringLiteral("FORMAT 1")},
                                      QStringLiteral("Cntrct-bench.txt"), &bytes);
    // In a generated file the first day holds 500,000 trades, which makes 1,000,000 rows. With a
    // single date, the order has no need of DateKey.
    const double noteShell = shellSeconds(
        db,
        billRowsSql(QStringLiteral(" AND t.TrdDate = '01/04/2009' AND t.TrdFlag IN ('T', 'E')"),
                    QStringLiteral("PGroup, Pty, TrdType, ScpName, TradeId")),
        temp.filePath(QStringLiteral("note-shell.txt")));
    std::printf("contract note F1:  %.2f s (%lld bytes)   sqlite3 shell, same rows and order: %.2f s (%lld bytes)   "
                "ratio %.2f\n",
                note, bytes, noteShell, QFileInfo(temp.filePath(QStringLiteral("note-shell.txt"))).size(),
                note / noteShell);
    return 0;
}
