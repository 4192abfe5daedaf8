// The cash-market note and the commodity notes, byte for byte: page flow at
// the trade counts where a page fills, continuation blocks, charges, a net
// amount of either sign, the totals line on the form's own line, the
// exchange each member serves and an empty selection.

#include "PreprintedTest.h"

#include <QTemporaryDir>

using namespace preprinted_test;

class TestPreprintedNotes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void notes_data();
    void notes();
    void otherExchangesRunNothing();
    void emptySelectionSaysNoRecords();
    void secondMcxLayoutPassesErrorsOn();

private:
    QTemporaryDir m_dir;
    QString m_db;
    QString m_reports;
};

void TestPreprintedNotes::initTestCase() {
    QVERIFY(m_dir.isValid());
    qputenv("QUILLON_HOME", m_dir.path().toLocal8Bit());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    settlement_fixture::makeSettlementFixture(m_db);
    preprinted_fixture::addPreprintedRows(m_db);
}

void TestPreprintedNotes::notes_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("testCase");
    // Cash market: the fixture's day 2 (a sale and purchases, charges of
    // clients); C09's 10 purchases and 10 sales over two pages with a charge.
    QTest::newRow("cash, day 2") << "PreContract_KDW" << "NSE-EQ" << "2009065" << "02/04/2009" << "" << "cash-day2";
    QTest::newRow("cash, pages fill") << "PreContract_KDW" << "NSE-EQ" << "2009065" << "01/04/2009" << "C09"
                                      << "cash-pages";
    // Commodities: a client and the broker with charges, then 18 trades.
    QTest::newRow("MCX") << "GenerateContractHalvet" << "MCX" << "M0904" << "01/04/2009" << "BRK1-C01" << "mcx";
    QTest::newRow("MCX, pages fill") << "GenerateContractHalvet" << "MCX" << "M0904" << "01/04/2009" << "C09"
                                     << "mcx-pages";
    // 16 trades fill the trade lines: the totals go on to a page of their own.
    QTest::newRow("MCX, trade lines full") << "GenerateContractHalvet" << "MCX" << "M0904" << "01/04/2009" << "C10"
                                           << "mcx-full";
    QTest::newRow("NCDEX") << "GenerateContractHalvet" << "NCDEX" << "N0904" << "01/04/2009" << "BRK1-C01"
                           << "ncdex";
    QTest::newRow("NCDEX, pages fill") << "GenerateContractHalvet" << "NCDEX" << "N0904" << "01/04/2009" << "C09"
                                       << "ncdex-pages";
    // 25 charge accounts of the day: they go on over the pages they need.
    QTest::newRow("cash, charges over pages") << "PreContract_KDW" << "NSE-EQ" << "2009065" << "01/04/2009" << "C12"
                                              << "cash-charges";
    QTest::newRow("NCDEX, charges over pages") << "GenerateContractHalvet" << "NCDEX" << "N0904" << "01/04/2009"
                                               << "C12" << "ncdex-charges";
    QTest::newRow("second MCX") << "GenerateContractBrennic" << "MCX" << "M0904" << "01/04/2009" << "BRK1-C01"
                                << "mcx2";
    QTest::newRow("second MCX, pages fill") << "GenerateContractBrennic" << "MCX" << "M0904" << "01/04/2009" << "C09"
                                            << "mcx2-pages";
}

void TestPreprintedNotes::notes() {
    QFETCH(QString, member);
    QFETCH(QString, exchange);
    QFETCH(QString, settlement);
    QFETCH(QString, date);
    QFETCH(QString, filter);
    QFETCH(QString, testCase);
    for (const int newPage : {0, 1}) {
        RunSettings s;
        s.dbPath = m_db;
        s.newPage = newPage;  // the pages are the same either way
        Request r(m_reports, s);
        r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
        QVERIFY(r.run(member, {exchange, settlement, date, filter}));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));

        const QString file = QDir(m_reports).filePath(QStringLiteral("Cntrct-tester.txt"));
        const QByteArray actual = readFile(file);
        QCOMPARE(fileLines(actual).size() % 48, 0);
        QString why;
        QVERIFY2(sameAsExpected(actual, testCase, QStringLiteral("Cntrct-tester.txt"), &why), qPrintable(why));
        QCOMPARE(r.commands.calls.size(), 1);
        QCOMPARE(r.commands.calls[0].arguments.last(), file);
    }
}

void TestPreprintedNotes::otherExchangesRunNothing() {
    QTemporaryDir reports;
    RunSettings s;
    s.dbPath = m_db;
    for (const auto& [member, exchange] : {std::pair{"GenerateContractHalvet", "NSE-FO"},
                                           std::pair{"GenerateContractBrennic", "NCDEX"},
                                           std::pair{"GenerateContractBrennic", "NSE-FO"}}) {
        Request r(reports.filePath(QStringLiteral("Report")), s);
        QVERIFY(r.run(QLatin1String(member), {QLatin1String(exchange), QStringLiteral("FO0904"),
                                               QStringLiteral("01/04/2009"), QString()}));
        QVERIFY(r.prompter.shown().isEmpty());
        QVERIFY(r.commands.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(reports.filePath(QStringLiteral("Report"))));
    }
}

// A note of no trade is neither written nor printed: no "DUE TO US 0.00".
void TestPreprintedNotes::emptySelectionSaysNoRecords() {
    QTemporaryDir reports;
    RunSettings s;
    s.dbPath = m_db;
    const struct {
        const char* member;
        const char* exchange;
        const char* settlement;
    } runs[] = {{"PreContract_KDW", "NSE-EQ", "2009065"},
                {"GenerateContractHalvet", "MCX", "M0904"},
                {"GenerateContractHalvet", "NCDEX", "N0904"},
                {"GenerateContractBrennic", "MCX", "M0904"}};
    for (const auto& run : runs) {
        for (const auto& [date, filter] : {std::pair{"01/04/2009", "Z*"}, std::pair{"05/04/2009", ""},
                                           std::pair{"01/04/2009", "C01' OR '1'='1"}}) {
            Request r(reports.filePath(QStringLiteral("Report")), s);
            r.prompter.expectMessage(QStringLiteral("No records found."), Icon::Exclamation);
            QVERIFY(r.run(QLatin1String(run.member), {QLatin1String(run.exchange), QLatin1String(run.settlement),
                                                       QLatin1String(date), QLatin1String(filter)}));
            QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
            QVERIFY(r.commands.calls.isEmpty());
            QVERIFY(!QFileInfo::exists(reports.filePath(QStringLiteral("Report/Cntrct-tester.txt"))));
        }
    }
}

// The second MCX layout shows no error of its own: the member's caller gets it.
void TestPreprintedNotes::secondMcxLayoutPassesErrorsOn() {
    QTemporaryDir reports;
    RunSettings s;
    s.dbPath = reports.filePath(QStringLiteral("missing.db"));
    Request r(reports.filePath(QStringLiteral("Report")), s);
    QVERIFY_THROWS_EXCEPTION(DbError, r.run(QStringLiteral("GenerateContractBrennic"),
                                            {QStringLiteral("MCX"), QStringLiteral("M0904"),
                                             QStringLiteral("01/04/2009"), QString()}));
    QVERIFY(r.prompter.shown().isEmpty());
    // The MCX note shows it itself.
    Request shown(reports.filePath(QStringLiteral("Report")), s);
    shown.prompter.expectMessage(QStringLiteral("Could not find file '%1'.").arg(s.dbPath), Icon::Critical);
    QVERIFY(shown.run(QStringLiteral("GenerateContractHalvet"),
                      {QStringLiteral("MCX"), QStringLiteral("M0904"), QStringLiteral("01/04/2009"), QString()}));
    QVERIFY2(shown.prompter.ok(), qPrintable(shown.prompter.problems()));
}

QTEST_GUILESS_MAIN(TestPreprintedNotes)
#include "tst_preprinted_notes.moc"
