// The ledger trial balance, byte for byte on a small year of postings, and
// Cancel at its question.

#include "FinanceFixture.h"
#include "ReportCases21.h"
#include "finance/TrialBalance.h"

#include <QtTest>

// Checks the ledger trial balance against stored expected files. initTestCase() runs first and
// builds the fixture database in a temporary folder, and the later slots read it through m_db. The
// data-driven cases replay stored requests with their scripted answers, while the Cancel test
// reuses one stored request and scripts the prompter itself.
class TestFinanceTrialBalance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
        financefixture::makeFinanceFixture(m_db);
    }
    void cases_data() { reportcases::addCaseRows({QStringLiteral("trialbalance")}); }
    void cases() {
        QFETCH(QString, folder);
        reportcases::checkCase(folder, m_db, m_db);
    }

    // Cancel counts the opening balances: the report of the answer 1.
    void cancelGivesWithOpening() {
        const QString folder = reportcases::casesFolder(QStringLiteral("trialbalance/party-with"));
        reportcases::Request r = reportcases::readRequest(folder + QStringLiteral("/request.txt"));
        // The stored request brings its own scripted answer to the type question; it is dropped so
        // that the two expectations below are the script.
        r.expects.clear();
        QTemporaryDir reports;
        const QString reportFolder = reports.filePath(QStringLiteral("Report"));
        reportcases::Run run(reportFolder, m_db, r);
        // std::nullopt is Cancel, as distinct from an answer that is text.
        run.prompter.expectInput(quillon::reports::finance::kTrialBalanceTypePrompt, std::nullopt);
        run.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), quillon::Icon::Information);
        QVERIFY(run.invoke(r));
        QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
        QCOMPARE(reportcases::readAll(QDir(reportFolder).filePath(QStringLiteral("Ledger.txt"))),
                 reportcases::readAll(folder + QStringLiteral("/expected.txt")));
    }

private:
    QTemporaryDir m_dir;
    QString m_db;
};

QTEST_GUILESS_MAIN(TestFinanceTrialBalance)
#include "tst_finance_trialbalance.moc"
