// The pre-printed bills, byte for byte on the fixture settlement: the four
// stationeries, page flow, continuation headers, charges over a page, a net
// of 0.00, the billed check and an empty selection.

#include "Installation.h"
#include "Objects.h"
#include "PreprintedTest.h"

#include <QTemporaryDir>

using namespace preprinted_test;

class TestPreprintedBills : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bills_data();
    void bills();
    void unbilledSettlementWritesNothing();
    void billedIsAnyTrueFlag_data();
    void billedIsAnyTrueFlag();
    void emptySelectionSaysNoRecords();
    void previewGetsTheFormLength();
    void throughTheComponent();

private:
    QTemporaryDir m_dir;
    QString m_db;
    QString m_reports;
};

void TestPreprintedBills::initTestCase() {
    QVERIFY(m_dir.isValid());
    qputenv("QUILLON_HOME", m_dir.path().toLocal8Bit());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    settlement_fixture::makeSettlementFixture(m_db);
    preprinted_fixture::addPreprintedRows(m_db);
    settlement_fixture::writeSettlementConfig(m_dir.path(), QStringLiteral("10"), QStringLiteral("1"));
}

void TestPreprintedBills::bills_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("testCase");
    // The fixture's clients: futures, options, charges, margins, a broker.
    QTest::newRow("reference") << "GenerateBill" << "BRK1-C03" << "bill-reference";
    QTest::newRow("four decimals") << "PreBill_Ostrela" << "BRK1-C03" << "bill-velmora";
    QTest::newRow("condensed") << "GenerateBillHalvet" << "BRK1-C03" << "bill-halvet";
    QTest::newRow("strike and PAN") << "PreBill_Corvast" << "BRK1-C03" << "bill-corvast";
    // 21 trades in two series: continuation pages with the page number.
    QTest::newRow("reference, pages fill") << "GenerateBill" << "C09" << "bill-reference-pages";
    QTest::newRow("Velmora, pages fill") << "PreBill_Ostrela" << "C09" << "bill-velmora-pages";
    QTest::newRow("Halvet, pages fill") << "GenerateBillHalvet" << "C09" << "bill-halvet-pages";
    // 25 charge accounts: more than a page body holds.
    QTest::newRow("reference, charges carried") << "GenerateBill" << "C10" << "bill-reference-charges";
    QTest::newRow("Corvast, charges carried") << "PreBill_Corvast" << "C10" << "bill-corvast-charges";
    // A purchase and a sale at one price: "DUE TO US" 0.00.
    QTest::newRow("reference, zero net") << "GenerateBill" << "C11" << "bill-reference-zero";
    QTest::newRow("Halvet, zero net") << "GenerateBillHalvet" << "C11" << "bill-halvet-zero";
}

void TestPreprintedBills::bills() {
    QFETCH(QString, member);
    QFETCH(QString, filter);
    QFETCH(QString, testCase);
    RunSettings s;
    s.dbPath = m_db;
    Request r(m_reports, s);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    QVERIFY(r.run(member, {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), filter}));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));

    const QString file = QDir(m_reports).filePath(QStringLiteral("Bill-tester.txt"));
    const QByteArray actual = readFile(file);
    // Every page has the 48 lines of the form, whatever its layout wrote.
    QCOMPARE(fileLines(actual).size() % 48, 0);
    QString why;
    QVERIFY2(sameAsExpected(actual, testCase, QStringLiteral("Bill-tester.txt"), &why), qPrintable(why));

    // One copy, printed raw, whatever the copies asked.
    QCOMPARE(r.commands.calls.size(), 1);
    QCOMPARE(r.commands.calls[0].arguments.last(), file);
}

void TestPreprintedBills::unbilledSettlementWritesNothing() {
    QTemporaryDir reports;
    RunSettings s;
    s.dbPath = m_db;
    for (const QString member : {"GenerateBill", "PreBill_Ostrela", "GenerateBillHalvet", "PreBill_Corvast"}) {
        Request r(reports.filePath(QStringLiteral("Report")), s);
        r.prompter.expectMessage(QStringLiteral("Bill Process Incomplete."), Icon::Critical);
        QVERIFY(r.run(member, {QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), QString()}));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        QVERIFY(r.commands.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(reports.filePath(QStringLiteral("Report/Bill-tester.txt"))));
    }
}

// "Billed" is BillPrc <> 0, as everywhere else: a true flag written as 1
// counts as -1 does; 0 or no value is not billed.
void TestPreprintedBills::billedIsAnyTrueFlag_data() {
    QTest::addColumn<QVariant>("billPrc");
    QTest::addColumn<bool>("billed");
    QTest::newRow("-1") << QVariant(-1) << true;
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("null") << QVariant() << false;
}

void TestPreprintedBills::billedIsAnyTrueFlag() {
    QFETCH(QVariant, billPrc);
    QFETCH(bool, billed);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("F0108-09.db"));
    QVERIFY(QFile::copy(m_db, db));
    {
        quillon::Database year;
        year.open(db);
        year.exec(QStringLiteral("UPDATE Settlement SET BillPrc = ? WHERE ExCode = 'NSE-FO' AND SettCode = 'FO0904'"),
                  {billPrc});
    }
    RunSettings s;
    s.dbPath = db;
    Request r(dir.filePath(QStringLiteral("Report")), s);
    r.prompter.expectMessage(billed ? QStringLiteral("Report Generated Sucessfully.")
                                    : QStringLiteral("Bill Process Incomplete."),
                             billed ? Icon::Information : Icon::Critical);
    QVERIFY(r.run(QStringLiteral("GenerateBill"), {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), QStringLiteral("C01")}));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("Report/Bill-tester.txt"))), billed);
}

// A filter that no party passes used to fail on reading the first row and
// show a database error: it says so and writes and prints nothing.
void TestPreprintedBills::emptySelectionSaysNoRecords() {
    QTemporaryDir reports;
    RunSettings s;
    s.dbPath = m_db;
    for (const QString member : {"GenerateBill", "PreBill_Ostrela", "GenerateBillHalvet", "PreBill_Corvast"}) {
        for (const QString filter : {"ZZ*", "OTH1", "C'01"}) {
            Request r(reports.filePath(QStringLiteral("Report")), s);
            r.prompter.expectMessage(QStringLiteral("No records found."), Icon::Exclamation);
            QVERIFY(r.run(member, {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), filter}));
            QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
            QVERIFY(r.commands.calls.isEmpty());
            QVERIFY(!QFileInfo::exists(reports.filePath(QStringLiteral("Report/Bill-tester.txt"))));
        }
    }
}

void TestPreprintedBills::previewGetsTheFormLength() {
    RunSettings s;
    s.dbPath = m_db;
    s.printTo = QStringLiteral("Preview");
    s.mode = QStringLiteral("Notepad");
    Request r(m_reports, s);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    QVERIFY(r.run(QStringLiteral("GenerateBill"), {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), QStringLiteral("C01")}));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(r.commands.calls.isEmpty());
    QCOMPARE(r.commands.opened, QStringList{QDir(m_reports).filePath(QStringLiteral("Bill-tester.txt"))});
}

// The program's way: the engine library registered, a fresh object by ProgID,
// GenerateBill called by name with the caller's own page settings, which the
// member replaces by the stationery's.
void TestPreprintedBills::throughTheComponent() {
    ScriptedPrompter prompter;
    QVERIFY(RegUnReg(QStringLiteral(QUILLON_BIN_DIR "/") + kReportLibrary, QString(), prompter));
    RecordingCommands commands;
    FixedClock clock;
    FakeHost host;
    host.user = QStringLiteral("tester");
    std::unique_ptr<IPrintEngine> engine = createObject<IPrintEngine>(QStringLiteral("QNPrint.Print"));
    QVERIFY(engine);
    engine->setHost(ComponentHost{&prompter, &commands, &clock, &host});
    engine->OwnerSetting(QStringLiteral("Quillon Securities Ltd"), QString(), QString(), QString(), QString());
    engine->SetProperties(QStringLiteral("1/3 Page"), QStringLiteral("66/90"), 2, m_db, 1, 1, QStringLiteral("LPT1"),
                          0, QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2, 1, QString());
    prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    QVariantList args = {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), QStringLiteral("BRK1-C03")};
    QVERIFY(engine->invoke(QStringLiteral("GenerateBill"), args));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));

    const QString file = reportFolder(installationFolder()) + QStringLiteral("/Bill-tester.txt");
    QString why;
    QVERIFY2(sameAsExpected(readFile(file), QStringLiteral("bill-reference"), QStringLiteral("Bill-tester.txt"), &why),
             qPrintable(why));
    QCOMPARE(commands.calls.size(), 1);
    QCOMPARE(commands.calls[0].arguments.last(), file);
}

QTEST_GUILESS_MAIN(TestPreprintedBills)
#include "tst_preprinted_bills.moc"
