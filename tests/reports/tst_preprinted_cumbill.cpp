// The contract-cum-bill, byte for byte: series net lines at every series
// change, at every party change (also when the next party begins with the
// same series) and at the end; pages of 48 lines; the totals footer; the
// billed check, an empty selection, the file beside the Report folder and
// the text viewer the member forces.

#include "PreprintedTest.h"

#include <QTemporaryDir>

using namespace preprinted_test;

class TestPreprintedCumBill : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bills_data();
    void bills();
    void seriesNeverSpanTwoParties();
    void timeOfAnImportedTrade();
    void unbilledAndEmpty();
    void previewOpensTheTextViewer();

private:
    QByteArray run(const QString& filter);

    QTemporaryDir m_dir;
    QString m_db;
    QString m_reports;
};

void TestPreprintedCumBill::initTestCase() {
    QVERIFY(m_dir.isValid());
    qputenv("QUILLON_HOME", m_dir.path().toLocal8Bit());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    settlement_fixture::makeSettlementFixture(m_db);
    preprinted_fixture::addPreprintedRows(m_db);
}

QByteArray TestPreprintedCumBill::run(const QString& filter) {
    RunSettings s;
    s.dbPath = m_db;
    Request r(m_reports, s);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    r.run(QStringLiteral("GenerateBillTWB"), {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), filter});
    if (!r.prompter.ok()) qWarning() << r.prompter.problems();
    const QString file = m_dir.filePath(QStringLiteral("BillCnt-tester.txt"));
    if (r.commands.calls.size() != 1 || r.commands.calls[0].arguments.last() != file) return {};
    return readFile(file);
}

void TestPreprintedCumBill::bills_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("testCase");
    QTest::newRow("fixture clients") << "BRK1-C03" << "cumbill";
    // C09's 21 trades over two pages end in TATASTEEL, the series C10 begins with.
    QTest::newRow("party change, same series") << "C09,C10" << "cumbill-same-series";
    QTest::newRow("zero net") << "C11" << "cumbill-zero";
}

void TestPreprintedCumBill::bills() {
    QFETCH(QString, filter);
    QFETCH(QString, testCase);
    const QByteArray actual = run(filter);
    QVERIFY(!actual.isEmpty());
    QCOMPARE(fileLines(actual).size() % 48, 0);
    QString why;
    QVERIFY2(sameAsExpected(actual, testCase, QStringLiteral("BillCnt-tester.txt"), &why), qPrintable(why));
}

// Every party's every series has its net line, made of that party's trades
// alone: the net lines of C09 and C10 run separately in one run as they do
// alone.
void TestPreprintedCumBill::seriesNeverSpanTwoParties() {
    auto netLines = [](const QByteArray& file) {
        QList<QByteArray> nets;
        const QList<QByteArray> lines = fileLines(file);
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].trimmed() == QByteArray(15, '-')) nets << lines[i + 1].trimmed();
        return nets;
    };
    const QList<QByteArray> both = netLines(run(QStringLiteral("C09,C10")));
    const QList<QByteArray> alone = netLines(run(QStringLiteral("C09"))) + netLines(run(QStringLiteral("C10")));
    QCOMPARE(both, alone);
    QCOMPARE(both.size(), 3);  // C09: NIFTY, TATASTEEL; C10: TATASTEEL
}

// Imported trades keep the exchange's activity time with its date: the time
// column shows the time, as for a trade that holds the time alone (the
// zero-net case's expected file, unchanged).
void TestPreprintedCumBill::timeOfAnImportedTrade() {
    const QString c11 = QStringLiteral(" WHERE ExCode = 'NSE-FO' AND (Buyer = 'C11' OR Seller = 'C11')");
    {
        Database db;
        db.open(m_db);
        QSqlQuery times = db.exec(QStringLiteral("SELECT COUNT(*) FROM Trade") + c11
                                  + QStringLiteral(" AND TrdTime LIKE '__:__:__'"));
        QVERIFY(times.next() && times.value(0).toInt() > 0);
        db.exec(QStringLiteral("UPDATE Trade SET TrdTime = TrdDate || ' ' || TrdTime") + c11);
    }
    const QByteArray actual = run(QStringLiteral("C11"));
    {
        Database db;
        db.open(m_db);
        db.exec(QStringLiteral("UPDATE Trade SET TrdTime = substr(TrdTime, 12)") + c11);
    }
    QString why;
    QVERIFY2(sameAsExpected(actual, QStringLiteral("cumbill-zero"), QStringLiteral("BillCnt-tester.txt"), &why),
             qPrintable(why));
}

void TestPreprintedCumBill::unbilledAndEmpty() {
    QTemporaryDir home;
    RunSettings s;
    s.dbPath = m_db;
    const QString folder = home.filePath(QStringLiteral("Report"));
    {
        Request r(folder, s);
        r.prompter.expectMessage(QStringLiteral("Bill Process Incomplete."), Icon::Critical);
        QVERIFY(r.run(QStringLiteral("GenerateBillTWB"), {QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), QString()}));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        QVERIFY(r.commands.calls.isEmpty());
    }
    for (const QString filter : {"OTH1", "Q*", "x') OR 1=1 --"}) {
        Request r(folder, s);
        r.prompter.expectMessage(QStringLiteral("No record found."), Icon::Exclamation);
        QVERIFY(r.run(QStringLiteral("GenerateBillTWB"), {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), filter}));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        QVERIFY(r.commands.calls.isEmpty());
    }
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("BillCnt-tester.txt"))));
}

// Whatever display the caller set, the member opens the file in the text
// viewer (never the previewer).
void TestPreprintedCumBill::previewOpensTheTextViewer() {
    RunSettings s;
    s.dbPath = m_db;
    s.printTo = QStringLiteral("Preview");
    s.mode = QStringLiteral("InBuilt");
    Request r(m_reports, s);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    QVERIFY(r.run(QStringLiteral("GenerateBillTWB"), {QStringLiteral("NSE-FO"), QStringLiteral("FO0904"),
                                                      QStringLiteral("C01")}));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.commands.opened, QStringList{m_dir.filePath(QStringLiteral("BillCnt-tester.txt"))});
}

QTEST_GUILESS_MAIN(TestPreprintedCumBill)
#include "tst_preprinted_cumbill.moc"
