// Contract notes in formats 1 and 2, byte for byte, on the shared settlement
// (one case folder per request under fixtures/reports/contractnotes).

#include "ReportCase.h"

#include <QTemporaryDir>

using namespace quillon;

class TestContractNotes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void notes_data();
    void notes();
    void nothingToPrint_data();
    void nothingToPrint();
    void unknownFormatRunsNothing();
    void tradeWithItself();

private:
    QTemporaryDir m_dir;
    QString m_db;
    QString m_reports;
};

void TestContractNotes::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0910.db"));
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    settlement_fixture::makeSettlementFixture(m_db);
    QDir().mkpath(installationFolder());
}

void TestContractNotes::notes_data() {
    report_case::addCaseRows(QStringLiteral(QUILLON_FIXTURES "/reports/contractnotes"));
}

void TestContractNotes::notes() {
    QFETCH(QString, folder);
    report_case::compareCase(folder, m_db, m_reports);
}

// A date without trades, a party without trades, and a filter that would
// select every party if it were pasted into the statement: each says so and
// leaves no file behind.
void TestContractNotes::nothingToPrint_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("date");
    QTest::newRow("no trade that day") << "" << "05/04/2009";
    QTest::newRow("party without trades") << "OPB" << "01/04/2009";
    QTest::newRow("quote in the filter") << "C01' OR '1'='1" << "01/04/2009";
    QTest::newRow("list with a quote") << "C01',C02'" << "01/04/2009";
}

void TestContractNotes::nothingToPrint() {
    QFETCH(QString, filter);
    QFETCH(QString, date);
    QTemporaryDir reports;
    const QString folder = reports.filePath(QStringLiteral("Report"));
    const IniFile none(QString{});
    report_case::Request r(folder, m_db, none);
    r.prompter.expectMessage(QStringLiteral("No records found."), Icon::Critical);
    QVariantList args = {filter, QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), date, QStringLiteral("FORMAT 1")};
    QVERIFY(r.engine.invoke(QStringLiteral("Contract"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(r.commands.calls.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Cntrct-tester.txt"))));
}

void TestContractNotes::unknownFormatRunsNothing() {
    QTemporaryDir reports;
    const IniFile none(QString{});
    report_case::Request r(reports.filePath(QStringLiteral("Report")), m_db, none);
    QVariantList args = {QString(), QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), QStringLiteral("01/04/2009"),
                         QStringLiteral("FORMAT 3")};
    QVERIFY(r.engine.invoke(QStringLiteral("Contract"), args));
    QVERIFY(r.prompter.shown().isEmpty());
    QVERIFY(!QFileInfo::exists(reports.filePath(QStringLiteral("Report"))));
}

// A party on both sides of one trade: one line with both quantities at the
// buyer's net price, and in the footer its purchase and sale cancel.
void TestContractNotes::tradeWithItself() {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("F0910.db"));
    settlement_fixture::makeSettlementFixture(db);
    {
        Database year;
        year.open(db);
        settlement_fixture::insertFixtureTrades(
            year, {{"NSE-FO", "FO0904", "05/04/2009", "T", "FUTIDX", "NIFTY09APR", "FUTIDX NIFTY 30APR2009", 10, 2990,
                    1, "C03", 2991, "C03", 2989, "1100000000088888", "8888", "10:00:00", 0, 0, 0, 0}});
    }
    const IniFile none(QString{});
    report_case::Request r(dir.filePath(QStringLiteral("Report")), db, none);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    QVariantList args = {QString(), QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), QStringLiteral("05/04/2009"),
                         QStringLiteral("FORMAT 1")};
    QVERIFY(r.engine.invoke(QStringLiteral("Contract"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    const QByteArray text = report_case::readAll(dir.filePath(QStringLiteral("Report/Cntrct-tester.txt")));
    const QByteArray line = "\x0f" "FUTIDX NIFTY 30APR2009 30/04\x12   \x0fT\x12     10     10   2990.0000   1.0000   "
                            "2991.0000    -29910.00\r\n";
    QCOMPARE(text.count(line), 1);
    QCOMPARE(text.count("FUTIDX NIFTY"), 1);
    // Square-up P/L: the sale at 2989 less the purchase at 2991; no open position.
    QVERIFY2(text.contains("    -20.00 L           0.00  CR MRGN       0.00"), text.constData());
}

QTEST_GUILESS_MAIN(TestContractNotes)
#include "tst_contractnotes.moc"
