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

QTEST_GUILESS_MAIN(TestContractNotes)
#include "tst_contractnotes.moc"
