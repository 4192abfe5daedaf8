// The open position reports, clientwise and serieswise, byte for byte on a
// small settlement, and the faults they mend.

#include "ReportCases21.h"
#include "SettlementFixture.h"
#include "SettlementFixture21.h"
#include "engine/PositionReports.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::reports;

namespace {

const QString kChoice = QStringLiteral("input|Press 'C' - Clientwise Openposition\\n          'S' - Serieswise "
                                       "Openposition|");

reportcases::Request openPositions(const QString& choice, const QString& mode, int newPage) {
    reportcases::Request r;
    r.member = QStringLiteral("OpenPs");
    r.arguments = {QStringLiteral("NSE-FO"), QStringLiteral("2009001"), QStringLiteral("01/03/2009"),
                   QStringLiteral("31/03/2009"), QString(), mode};
    r.output = QStringLiteral("COpnPs.txt");
    r.lengths = QStringLiteral("72/72");
    r.newPage = newPage;
    r.expects << kChoice + choice << QStringLiteral("yesno|Open Position With C/f Position|No")
              << QStringLiteral("message|Report Generated Sucessfully.|information");
    return r;
}

} // namespace

class TestPositionReports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cases_data();
    void cases();
    void serieswiseFootersWithNewPage_data();
    void serieswiseFootersWithNewPage();
    void serieswiseSquareOffOfTheSeries();
    void partyFilterIsBound();

private:
    QByteArray runFile(const reportcases::Request& r);
    QTemporaryDir m_dir;
    QString m_db;
    QString m_shared;
};

void TestPositionReports::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    reportsfixture::makeSettlementFixture21(m_db);
    m_shared = m_dir.filePath(QStringLiteral("F0109-10.db"));
    settlement_fixture::makeSettlementFixture(m_shared);
}

void TestPositionReports::cases_data() {
    reportcases::addCaseRows({QStringLiteral("openposition"), QStringLiteral("openseries")});
}

void TestPositionReports::cases() {
    QFETCH(QString, folder);
    reportcases::checkCase(folder, m_db, m_shared);
}

QByteArray TestPositionReports::runFile(const reportcases::Request& r) {
    QTemporaryDir reports;
    const QString folder = reports.filePath(QStringLiteral("Report"));
    reportcases::Run run(folder, m_db, r);
    if (!run.invoke(r) || !run.prompter.ok()) return "failed: " + run.prompter.problems().toUtf8();
    return reportcases::readAll(QDir(folder).filePath(r.output));
}

void TestPositionReports::serieswiseFootersWithNewPage_data() {
    QTest::addColumn<int>("newPage");
    QTest::newRow("same page") << 0;
    QTest::newRow("new page per series") << 1;
}

// Every series of a derivative exchange ends with its footer in "WPL",
// whether or not each series starts a new page.
void TestPositionReports::serieswiseFootersWithNewPage() {
    QFETCH(int, newPage);
    const QByteArray text = runFile(openPositions(QStringLiteral("S"), QStringLiteral("WPL"), newPage));
    QVERIFY2(!text.startsWith("failed"), text.constData());
    // Open series without the carried-forward rows: BANKNIFTY, NIFTY CE,
    // NIFTY MAR, NIFTY APR.
    QCOMPARE(text.count("SQR P/L "), 4);
    QCOMPARE(text.count("\r\n") % 72, 0);
}

// The square-off figure of a series is the closed result of the parties
// that closed it within the settlement, carried-forward rows left out:
// NIFTY MAR was squared by A01 (+4900.00) and by BRK (-5000.00).
void TestPositionReports::serieswiseSquareOffOfTheSeries() {
    const QByteArray text = runFile(openPositions(QStringLiteral("S"), QStringLiteral("WPL"), 0));
    const qsizetype heading = text.indexOf("NIFTY 26MAR2009 FUT     26/03");
    QVERIFY(heading > 0);
    const qsizetype footer = text.indexOf("SQR P/L ", heading);
    const QByteArray line = text.mid(footer, text.indexOf("\r\n", footer) - footer);
    QCOMPARE(line.mid(8, 13).trimmed(), QByteArray("-100.00 L"));
}

void TestPositionReports::partyFilterIsBound() {
    reportcases::Request r = openPositions(QStringLiteral("C"), QStringLiteral("WOPL"), 0);
    r.arguments[4] = QStringLiteral("A01' OR PtyCode LIKE '%");
    r.expects = QStringList{kChoice + QStringLiteral("C"), QStringLiteral("yesno|Open Position With C/f Position|No"),
                            QStringLiteral("message|No records found.")};
    QTemporaryDir reports;
    const QString folder = reports.filePath(QStringLiteral("Report"));
    reportcases::Run run(folder, m_db, r);
    QVERIFY(run.invoke(r));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestPositionReports)
#include "tst_positionreports.moc"
