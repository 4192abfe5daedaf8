// The brokerage register, the commission register and the margin summary,
// byte for byte on the shared settlement with a few rows of their own (one
// case folder per request under fixtures/reports/<report>/), and their
// empty selections.

#include "RegistersFixture23.h"
#include "ReportCase.h"

#include <QTemporaryDir>

using namespace quillon;

namespace {

// Runs the case of folder: request.ini [Request] as ReportCase.h reads it,
// with Message= the end message shown (information icon), none when blank;
// [Config] Exchange, CashR and ShareR for Config.ini.
void compareFolder(const QString& folder, const QString& db, const QString& reports) {
    const IniFile ini(folder + QStringLiteral("/request.ini"));
    const QString config = configIniPath(installationFolder());
    QFile::remove(config);
    const QString exchange = ini.value(QStringLiteral("Config"), QStringLiteral("Exchange"));
    for (const QString& key : {QStringLiteral("CashR"), QStringLiteral("ShareR")})
        if (ini.contains(QStringLiteral("Config"), key))
            WriteINI(exchange, key, ini.value(QStringLiteral("Config"), key), config);

    report_case::Request r(reports, db, ini);
    const QString message = ini.value(QStringLiteral("Request"), QStringLiteral("Message"));
    if (!message.isEmpty()) r.prompter.expectMessage(message, Icon::Information);
    const QString file = QDir(reports).filePath(ini.value(QStringLiteral("Request"), QStringLiteral("File")));
    QFile::remove(file);
    QVariantList args;
    for (const QString& a : ini.value(QStringLiteral("Request"), QStringLiteral("Arguments")).split(u'|')) args << a;
    QVERIFY(r.engine.invoke(ini.value(QStringLiteral("Request"), QStringLiteral("Member")), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.commands.calls.size(), 1);

    const QByteArray actual = report_case::readAll(file);
    const QString expectedPath = folder + QStringLiteral("/expected.txt");
    if (qEnvironmentVariableIsSet("QUILLON_WRITE_EXPECTED")) {
        QFile out(expectedPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual);
    }
    const QByteArray expected = report_case::readAll(expectedPath);
    QVERIFY2(!expected.isEmpty(), qPrintable(expectedPath));
    QVERIFY2(actual == expected, qPrintable(report_case::firstDifference(actual, expected)));
}

} // namespace

class TestRegisters : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void brokerage_data() { report_case::addCaseRows(QStringLiteral(QUILLON_FIXTURES "/reports/clbrokreg")); }
    void brokerage() { QFETCH(QString, folder); compareFolder(folder, m_db, m_reports); }
    void commission_data() { report_case::addCaseRows(QStringLiteral(QUILLON_FIXTURES "/reports/cmsnreg")); }
    void commission() { QFETCH(QString, folder); compareFolder(folder, m_db, m_reports); }
    void margin_data() { report_case::addCaseRows(QStringLiteral(QUILLON_FIXTURES "/reports/mrgnsumm")); }
    void margin() { QFETCH(QString, folder); compareFolder(folder, m_db, m_reports); }
    void emptySelection_data();
    void emptySelection();

private:
    QTemporaryDir m_dir;
    QString m_db;
    QString m_reports;
};

void TestRegisters::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0910.db"));
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    settlement_fixture::makeSettlementFixture(m_db);
    registers_fixture::addRegisterRows(m_db);
    QDir().mkpath(installationFolder());
}

// The commission register and the margin summary over nothing say so, in
// words (the margin summary once showed the database's "no current record"
// error), and write and print nothing.
void TestRegisters::emptySelection_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("file");
    QTest::newRow("commission, unbilled settlement") << "CmsnRegister" << "CmsnReg-tester.txt";
    QTest::newRow("margin, unbilled settlement") << "MarginSummary" << "MrgnSumm-tester.txt";
}

void TestRegisters::emptySelection() {
    QFETCH(QString, member);
    QFETCH(QString, file);
    const IniFile none(QString{});
    report_case::Request r(m_reports, m_db, none);
    r.prompter.expectMessage(QStringLiteral("No records found."), Icon::Critical);
    QFile::remove(QDir(m_reports).filePath(file));
    QVariantList args = {QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), QString(), QString(), QString(),
                         QString()};
    QVERIFY(r.engine.invoke(member, args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(r.commands.calls.isEmpty());
    QVERIFY(!QFile::exists(QDir(m_reports).filePath(file)));
}

QTEST_MAIN(TestRegisters)
#include "tst_registers.moc"
