// The detailed bill in formats 1 to 4 and the bill summary, byte for byte,
// on the shared settlement (one case folder per request under
// fixtures/reports/bills), and their refusals.

#include "ReportCase.h"

#include "Context.h"
#include "ReportBridge.h"
#include "Startup.h"

#include <QTemporaryDir>

using namespace quillon;

namespace {

// A trade of C03 with no quantity: its format 4 group has no bought and no
// sold quantity to average the price over.
void addZeroQuantityTrade(const QString& path) {
    // The connection is local and closes when the function returns, before the engine is given the
    // same file.
    Database db;
    db.open(path);
    // The date 02/04/2009, the type T and the contract name come back in the bill line that
    // summarizedGroupWithoutQuantity looks for, so the two must be changed together. The 0 after
    // the contract name is the quantity.
    settlement_fixture::insertFixtureTrades(
        db, {{"NSE-FO", "FO0904", "02/04/2009", "T", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 0, 2970, 1,
              "C03", 2971, "BRK1", 2970, "1100000000099999", "9999", "15:00:00", 0, 0, 0, 0}});
}

} // namespace

// Runs the bill members of the print engine against one settlement database and checks both the
// files they write and the boxes they show. Each request gets a fresh engine with scripted
// answers, and its expected questions and messages are queued before the call because the member
// asks while it runs. Refusals are checked by the box and by what is absent from the report
// folder. The last test goes in one level higher, through RunReport, to show that a print item of
// the main program reaches the same members.
class TestBills : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bills_data();
    void bills();
    void settlementNotBilled();
    void summaryWithoutBillDate();
    void noTradeForTheParties_data();
    void noTradeForTheParties();
    void summarizedGroupWithoutQuantity();
    void printItemsReachTheReports_data();
    void printItemsReachTheReports();

private:
    QTemporaryDir m_dir;
    // A path and not an open connection: each request opens the database for itself.
    QString m_db;
    QString m_reports;
};

void TestBills::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0910.db"));
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    settlement_fixture::makeSettlementFixture(m_db);
    // The call also succeeds when the folder already exists, so repeated runs need no cleaning up.
    QDir().mkpath(installationFolder());
}

void TestBills::bills_data() {
    // The fixture path is joined to the macro's string literal at compile time, so the build must
    // define QUILLON_FIXTURES. The rows must fill the folder column that bills() fetches.
    report_case::addCaseRows(QStringLiteral(QUILLON_FIXTURES "/reports/bills"));
}

void TestBills::bills() {
    QFETCH(QString, folder);
    report_case::compareCase(folder, m_db, m_reports);
}

// The detailed bill asks about open positions before it finds that the settlement has no bills, so
// the question is expected first even though its answer is never used. The summary asks nothing
// and goes straight to the refusal.
void TestBills::settlementNotBilled() {
    QTemporaryDir reports;
    const QString folder = reports.filePath(QStringLiteral("Report"));
    const IniFile none(QString{});
    for (const QString& format : {QStringLiteral("FORMAT 1"), QStringLiteral("FORMAT 4")}) {
        report_case::Request r(folder, m_db, none);
        r.prompter.expectYesNo(QStringLiteral("Do you want to print Open Position?"), Answer::Yes);
        r.prompter.expectMessage(QStringLiteral("Bill Process Incomplete."), Icon::Critical);
        QVariantList args = {QString(), QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), format};
        // invoke returns true although the bill is refused. The refusal is told by the box alone,
        // so the return value says nothing about whether a report was written.
        QVERIFY(r.engine.invoke(QStringLiteral("Detail_Bill"), args));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    }
    report_case::Request r(folder, m_db, none);
    r.prompter.expectMessage(QStringLiteral("Bill Process Incomplete."), Icon::Critical);
    QVariantList args = {QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), QStringLiteral("30/04/2009"), false,
                         QString()};
    QVERIFY(r.engine.invoke(QStringLiteral("BillSummary"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    // Not even the folder may exist: all three requests share it, and each must be refused before
    // anything is created on disk.
    QVERIFY(!QFileInfo::exists(folder));
}

void TestBills::summaryWithoutBillDate() {
    QTemporaryDir reports;
    const IniFile none(QString{});
    report_case::Request r(reports.filePath(QStringLiteral("Report")), m_db, none);
    r.prompter.expectMessage(QStringLiteral("Bill Date Not Set In Settlement Master."), Icon::Critical);
    // The third argument, 30/04/2009 in the summary request of settlementNotBilled, is empty here,
    // and the settlement has no date to take its place.
    QVariantList args = {QStringLiteral("NSE-EQ"), QStringLiteral("2009066"), QString(), false, QString()};
    QVERIFY(r.engine.invoke(QStringLiteral("BillSummary"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(!QFileInfo::exists(reports.filePath(QStringLiteral("Report"))));
}

// Parties of group OTHER get no bill; a filter is a bound value, never SQL.
void TestBills::noTradeForTheParties_data() {
    QTest::addColumn<QString>("filter");
    QTest::newRow("no such party") << "ZZ*";
    QTest::newRow("group OTHER") << "OTH1";
    // Pasted into the statement, this would be true for every party and a bill would be printed;
    // bound, it is only an unknown code.
    QTest::newRow("quote in the filter") << "C01' OR '1'='1";
    // A dash makes a range, so here both ends carry a quote and each has to be bound on its own.
    QTest::newRow("range with a quote") << "X'-Z'";
}

void TestBills::noTradeForTheParties() {
    QFETCH(QString, filter);
    QTemporaryDir reports;
    const QString folder = reports.filePath(QStringLiteral("Report"));
    const IniFile none(QString{});
    report_case::Request r(folder, m_db, none);
    r.prompter.expectYesNo(QStringLiteral("Do you want to print Open Position?"), Answer::No);
    r.prompter.expectMessage(QStringLiteral("No records found."), Icon::Critical);
    QVariantList args = {filter, QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), QStringLiteral("FORMAT 1")};
    QVERIFY(r.engine.invoke(QStringLiteral("Detail_Bill"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(r.commands.calls.isEmpty());
    // Only the bill file is ruled out, while the refusals above rule out the folder itself.
    // Together with the empty command list this shows that nothing was written as a bill or sent
    // on.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Bill-tester.txt"))));
}

// Builds its own database because the extra trade would change C03's bills in the shared one,
// which bills() compares byte for byte. A group's price is an amount divided by a quantity, so
// with quantity 0 the bill must print 0.0000 and still finish with the usual message.
void TestBills::summarizedGroupWithoutQuantity() {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("F0910.db"));
    settlement_fixture::makeSettlementFixture(db);
    addZeroQuantityTrade(db);
    const IniFile none(QString{});
    report_case::Request r(dir.filePath(QStringLiteral("Report")), db, none);
    r.prompter.expectYesNo(QStringLiteral("Do you want to print Open Position?"), Answer::No);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    QVariantList args = {QStringLiteral("C03"), QStringLiteral("NSE-FO"), QStringLiteral("FO0904"),
                         QStringLiteral("FORMAT 4")};
    QVERIFY(r.engine.invoke(QStringLiteral("Detail_Bill"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    // In the expected line the escape \x0f and the word FUTIDX are separate literals, because F is
    // a hexadecimal digit and would otherwise be read as part of the escape.
    const QByteArray text = report_case::readAll(dir.filePath(QStringLiteral("Report/Bill-tester.txt")));
    // The group of the zero-quantity trade: no quantities, price 0.0000, amount 0.00.
    QVERIFY2(text.contains("02/04  T \x0f" "FUTIDX NIFTY 30APR2009     30/04\x12" + QByteArray(15, ' ')
                           + "    0.0000   1.0000" + QByteArray(11, ' ') + "0.00\r\n"),
             text.constData());
}

// The main program's print items: the bridge makes the engine, hands it the
// company and the request, and the member runs the report built here.
void TestBills::printItemsReachTheReports_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("marker");
    // The markers are bytes, as the report files are. Each is a piece of text that tells its
    // report from the others, which is enough here since bills() already compares whole files.
    QTest::newRow("detailed bill") << "Bill" << "Format 1" << "Bill-tester.txt" << QByteArray("/FO0904/00002");
    QTest::newRow("summarized bill") << "Bill" << "Format 4" << "Bill-tester.txt" << QByteArray("SERIES TOTAL ->");
    QTest::newRow("contract note") << "Contract" << "Format 2" << "Cntrct-tester.txt"
                                   << QByteArray("DATE : 01/04/2009");
    QTest::newRow("bill summary") << "BillSumm" << "" << "BillSumm.txt" << QByteArray("002 C01    Asha Traders");
}

void TestBills::printItemsReachTheReports() {
    QFETCH(QString, key);
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(QByteArray, marker);
    QTemporaryDir reports;
    WorkingContext ctx;
    ctx.vOwnerInfo = {QStringLiteral("QUILLON SECURITIES LTD"), QStringLiteral("12 MARKET ROAD"),
                      QStringLiteral("FORT"), QStringLiteral("MUMBAI"), QString()};
    ctx.vCompanyNo = 1;
    ctx.vPageSize = QStringLiteral("36/72");
    ctx.vDatabaseName = m_db;
    ctx.vPrnHeader = QStringLiteral("1");
    ctx.vPrnFooter = QStringLiteral("1");
    ctx.vRptMode = QStringLiteral("InBuilt");
    ctx.vReportFormat = QStringLiteral("Old");
    // A reference and not a copy: the fields set below must end up in ctx, which is what RunReport
    // receives.
    ReportRequest& r = ctx.request;
    r.ExCode = QStringLiteral("NSE-FO");
    r.SettCode = QStringLiteral("FO0904");
    r.DtFrom = QStringLiteral("01/04/2009");
    r.DtTo = QStringLiteral("03/04/2009");
    r.PtyFilt = QStringLiteral("C01");
    r.PrnPageCopies = QStringLiteral("1");
    r.PrnPageSize = QStringLiteral("Half");
    r.PrnTo = QStringLiteral("Printer");
    r.RptFormat = format;

    ScriptedPrompter prompter;
    FakeHost host;
    host.user = QStringLiteral("tester");
    FixedClock clock;
    RecordingCommands commands;
    // Only the Bill item asks about open positions. Expecting the question for the other items
    // would leave a scripted answer unused.
    if (key == QLatin1String("Bill"))
        prompter.expectYesNo(QStringLiteral("Do you want to print Open Position?"), Answer::No);
    prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    const QString folder = reports.filePath(QStringLiteral("Report"));
    // RunReport is given a way to make the engine instead of an engine. The function sets the
    // report folder on the new engine, so the files land in the temporary directory, and then
    // converts the pointer to the interface type that the caller works with.
    RunReport(key, ctx, Services{prompter, host, clock, commands}, [&] {
        auto engine = std::make_unique<reports::Print>();
        engine->setReportFolder(folder);
        return std::unique_ptr<IPrintEngine>(std::move(engine));
    });
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    const QByteArray text = report_case::readAll(QDir(folder).filePath(file));
    QVERIFY2(text.contains(marker), text.constData());
    // Exactly one command follows each report, whichever item was run.
    QCOMPARE(commands.calls.size(), 1);
}

QTEST_GUILESS_MAIN(TestBills)
#include "tst_bills.moc"
