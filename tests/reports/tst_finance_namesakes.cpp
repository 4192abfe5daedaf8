// Accounts that share a name, a party whose postings carry two spellings of
// its name, and a party's voucher whose lines are stored apart: each account
// and each voucher is printed whole, once.

#include "FinanceFixture.h"
#include "ReportCases21.h"
#include "finance/TrialBalance.h"

#include <QtTest>

namespace {

QByteArray runReport(const QString& db, const QString& member, const QVariantList& arguments,
                     const QString& file, const QStringList& expects) {
    reportcases::Request r;
    r.member = member;
    r.arguments = arguments;
    r.expects = expects;
    QTemporaryDir reports;
    const QString reportFolder = reports.filePath(QStringLiteral("Report"));
    reportcases::Run run(reportFolder, db, r);
    if (!run.invoke(r) || !run.prompter.ok()) {
        qWarning() << run.prompter.problems();
        return {};
    }
    return reportcases::readAll(QDir(reportFolder).filePath(file));
}

const QString kDone = QStringLiteral("message|Report Generated Sucessfully.|information");

} // namespace

class TestFinanceNamesakes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
        financefixture::makeFinanceFixture(m_db);
        financefixture::addNamesakeAccount(m_db);
    }

    // A01 and A02 are both "ASHA TRADERS" and their postings alternate by
    // date: each has one section, with one opening line and its own totals.
    void ledgerKeepsEachAccountTogether() {
        const QByteArray report = runReport(m_db, QStringLiteral("PartyLedger"),
                                            {QStringLiteral("A01,A02"), QStringLiteral("05/04/2008"),
                                             QStringLiteral("30/04/2008"), QStringLiteral("Disp_PtyLdgr")},
                                            QStringLiteral("Ledger.txt"), {kDone});
        QVERIFY(!report.isEmpty());
        QCOMPARE(report.count("OPENING BALANCE"), 2);
        QCOMPARE(report.count("\r\nTOTAL "), 2);
        // A02: receipts of 40 and 60, the journal of 175; no opening balance.
        QVERIFY(report.contains("TOTAL                                    175.00       100.00"));
        QVERIFY(report.contains("CLOSING BALANCE                           75.00 DR"));
        // A01 as in the whole-ledger case.
        QVERIFY(report.contains("CLOSING BALANCE                          850.75 DR"));
    }

    // One line for A02 whatever name its postings carry.
    void trialBalanceOneLinePerAccount() {
        const QByteArray report = runReport(
            m_db, QStringLiteral("TrailBalance"),
            {QStringLiteral("A02"), QString(), QStringLiteral("30/04/2008"), QStringLiteral("Disp_PtyLdgrSumm")},
            QStringLiteral("Ledger.txt"),
            {QStringLiteral("input|") + quillon::reports::finance::kTrialBalanceTypePrompt + QStringLiteral("|1"),
             kDone});
        QVERIFY(!report.isEmpty());
        QCOMPARE(report.count("A02    ASHA TRADERS"), 1);
        QVERIFY(!report.contains("TRDRS"));
        QVERIFY(report.contains("A02    ASHA TRADERS                   \x0f" + QByteArray(24, ' ') + "\x12"
                                "         75.00"));
    }

    // Clientwise, the serial 0430010 of A02 is one slip of two lines even
    // though 0430011 was stored between its lines.
    void clientwiseVoucherIsWhole() {
        const QByteArray report = runReport(m_db, QStringLiteral("VchrPrn"),
                                            {QStringLiteral("A02"), QStringLiteral("JRNL"),
                                             QStringLiteral("0430010,0430011"), QStringLiteral("VchrPrn_Clws~Jrnl")},
                                            QStringLiteral("Voucher.txt"), {kDone});
        QVERIFY(!report.isEmpty());
        QCOMPARE(report.count("SERIAL NO. :    0430010"), 1);
        QCOMPARE(report.count("SERIAL NO. :    0430011"), 1);
        QVERIFY(report.contains("|  |TOTAL                                                |    125.00|      0.00|"));
        QVERIFY(report.contains("|  |TOTAL                                                |     50.00|      0.00|"));
    }

private:
    QTemporaryDir m_dir;
    QString m_db;
};

QTEST_GUILESS_MAIN(TestFinanceNamesakes)
#include "tst_finance_namesakes.moc"
