// The brokerage register and the charges register, byte for byte on a small
// settlement, and the faults they mend.

#include "ReportCases21.h"
#include "SettlementFixture.h"
#include "SettlementFixture21.h"
#include "engine/TradeRegisters.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::reports;

// Checks two reports at two levels: whole report runs through the engine, and direct calls to the
// helpers in trades that format net amounts and the charges subtitle. initTestCase builds two
// databases once in a temporary folder, and the tests share them by path. Slots ending in _data
// feed rows to the slot of the same name, which runs once per row. The last two tests each build
// their own engine and report folder, so no report file or engine state passes between them.
class TestTradeRegisters : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cases_data();
    void cases();
    void netAmountOnTheSmallerSide_data();
    void netAmountOnTheSmallerSide();
    void chargesSubtitle_data();
    void chargesSubtitle();
    void brokerageSubtitleShowsThisRequest();
    void partyFilterIsBound();

private:
    // Deletes its folder when the test object is destroyed, so both database paths below stay
    // usable through every slot.
    QTemporaryDir m_dir;
    QString m_db;
    QString m_shared;
};

// Qt Test runs this before the other slots and skips them if it fails, so no case starts without
// its databases.
void TestTradeRegisters::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    reportsfixture::makeSettlementFixture21(m_db);
    m_shared = m_dir.filePath(QStringLiteral("F0109-10.db"));
    settlement_fixture::makeSettlementFixture(m_shared);
}

// The rows added here must supply the "folder" column, since cases() fetches it by that name.
void TestTradeRegisters::cases_data() {
    reportcases::addCaseRows({QStringLiteral("brokreg"), QStringLiteral("chrgreg")});
}

void TestTradeRegisters::cases() {
    QFETCH(QString, folder);
    reportcases::checkCase(folder, m_db, m_shared);
}

// Both expected fields are 12 characters wide, and the side without the balance is blanks rather
// than empty, which keeps the columns aligned.
void TestTradeRegisters::netAmountOnTheSmallerSide_data() {
    QTest::addColumn<double>("receivable");
    QTest::addColumn<double>("payable");
    QTest::addColumn<QString>("receivableField");
    QTest::addColumn<QString>("payableField");
    QTest::newRow("more receivable") << 100.0 << 30.0 << "            " << "       70.00";
    QTest::newRow("more payable") << 30.0 << 100.0 << "       70.00" << "            ";
    QTest::newRow("equal") << 45.5 << 45.5 << "            " << "        0.00";
    // In binary floating point 0.3 - 0.1 falls just under 0.2, so this row needs the difference
    // rounded to two decimals, not cut off.
    QTest::newRow("cents") << 0.3 << 0.1 << "            " << "        0.20";
    // The smallest difference that must still move the balance to the receivable side: 0.11 - 0.10
    // gives 0.01.
    QTest::newRow("payable by a cent") << 0.1 << 0.11 << "        0.01" << "            ";
}

// The net amount is the balancing figure on the smaller side, as a ledger
// carries its balance down: under payable when the parties owe more than
// they are owed (equal sums too), under receivable otherwise.
void TestTradeRegisters::netAmountOnTheSmallerSide() {
    QFETCH(double, receivable);
    QFETCH(double, payable);
    QFETCH(QString, receivableField);
    QFETCH(QString, payableField);
    const trades::NetFields net = trades::netAmountFields(receivable, payable);
    QCOMPARE(net.receivable, receivableField);
    QCOMPARE(net.payable, payableField);
}

void TestTradeRegisters::chargesSubtitle_data() {
    QTest::addColumn<QStringList>("request");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("nothing") << QStringList{"", "", "", "", ""} << "EX. : ALL, SETTL : ALL";
    // With only a from date the PERIOD part is left out altogether, not shown half filled.
    QTest::newRow("one date is no period")
        << QStringList{"NSE-FO", "2009001", "01/03/2009", "", ""} << "EX. : NSE-FO, SETTL : 2009001";
    // The dash gets a space on each side, but the comma after it stays as typed: A01-B02,C03
    // becomes A01 - B02,C03.
    QTest::newRow("range")
        << QStringList{"MCX", "", "01/03/2009", "31/03/2009", "A01-B02,C03"}
        << "EX. : MCX, SETTL : ALL, PERIOD : 01/03/2009 - 31/03/2009, A/C : A01 - B02,C03";
    // Without a dash the entries are trimmed and joined again with a comma and a space, and their
    // case is kept.
    QTest::newRow("list") << QStringList{"", "9", "", "", " a01 , b02"} << "EX. : ALL, SETTL : 9, A/C : a01, b02";
}

// Each request row needs exactly the five strings passed on here: exchange, settlement, from date,
// to date and party.
void TestTradeRegisters::chargesSubtitle() {
    QFETCH(QStringList, request);
    QFETCH(QString, subtitle);
    QCOMPARE(trades::chargesSubtitle(request[0], request[1], request[2], request[3], request[4]), subtitle);
}

// The brokerage register takes no party filter: after a charges register
// for one party on the same engine its subtitle names no party.
void TestTradeRegisters::brokerageSubtitleShowsThisRequest() {
    QTemporaryDir reports;
    const QString folder = reports.filePath(QStringLiteral("Report"));
    reportcases::Request r;
    r.expects << QStringLiteral("message|Report Generated Sucessfully.|information");
    reportcases::Run run(folder, m_db, r);
    // The first four arguments match those of the brokerage call below, so the party is the only
    // value that could show up as a leftover.
    QVariantList charges = {QStringLiteral("NSE-FO"), QStringLiteral("2009001"), QStringLiteral("01/03/2009"),
                            QStringLiteral("31/03/2009"), QStringLiteral("A01")};
    QVERIFY(run.engine.invoke(QStringLiteral("ChargesRegister"), charges));
    // Proves that the party really reached the first report; without this the later check for its
    // absence could pass for nothing.
    QVERIFY(reportcases::readAll(QDir(folder).filePath(QStringLiteral("ChrgReg-tester.txt"))).contains(", A/C : A01"));
    QVariantList brokerage = {QStringLiteral("NSE-FO"), QStringLiteral("2009001"), QStringLiteral("01/03/2009"),
                              QStringLiteral("31/03/2009")};
    QVERIFY(run.engine.invoke(QStringLiteral("BrkgReg"), brokerage));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    const QByteArray text = reportcases::readAll(QDir(folder).filePath(QStringLiteral("BrokReg.txt")));
    // The line break straight after the second date shows that nothing follows the period in the
    // subtitle.
    QVERIFY(text.contains("EX. : NSE-FO, SETTL : 2009001, PERIOD : 01/03/2009 - 31/03/2009\r\n"));
    QVERIFY(!text.contains("A/C"));
}

// The party value carries a quote and a condition that is true for every row. Pasted into the SQL
// text it would select records; bound as a value it is just a party code that matches none, hence
// the expected message.
void TestTradeRegisters::partyFilterIsBound() {
    reportcases::Request r;
    r.member = QStringLiteral("ChargesRegister");
    r.arguments = {QString(), QString(), QString(), QString(), QStringLiteral("A01' OR '1'='1")};
    r.expects << QStringLiteral("message|No records found.");
    QTemporaryDir reports;
    const QString folder = reports.filePath(QStringLiteral("Report"));
    reportcases::Run run(folder, m_db, r);
    QVERIFY(run.invoke(r));
    QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
    // Finding no records must leave no report file behind; a folder that was never created also
    // lists as empty.
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestTradeRegisters)
#include "tst_traderegisters.moc"
