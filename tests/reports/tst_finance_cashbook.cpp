// The cash and bank book in both layouts, byte for byte on a small year of
// postings, and a book that is not in the masters.

#include "FinanceFixture.h"
#include "ReportCases21.h"
#include "finance/CashBook.h"

#include <QtTest>

class TestFinanceCashBook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
        financefixture::makeFinanceFixture(m_db);
    }
    void cases_data() { reportcases::addCaseRows({QStringLiteral("cashbook")}); }
    void cases() {
        QFETCH(QString, folder);
        reportcases::checkCase(folder, m_db, m_db);
    }

    // A customer's code as the book: "Master Not Found !" once, a blank
    // name on the account line, and the report goes on.
    void bookNotInMasters() {
        reportcases::Request r;
        r.member = QStringLiteral("CashBook");
        r.arguments = {QStringLiteral("A01"), QStringLiteral("05/04/2008"), QStringLiteral("30/04/2008"), 2};
        QTemporaryDir reports;
        const QString reportFolder = reports.filePath(QStringLiteral("Report"));
        reportcases::Run run(reportFolder, m_db, r);
        run.prompter.expectMessage(quillon::reports::finance::kMasterNotFound, quillon::Icon::Exclamation);
        run.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), quillon::Icon::Information);
        QVERIFY(run.invoke(r));
        QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
        const QByteArray report = reportcases::readAll(QDir(reportFolder).filePath(QStringLiteral("Ledger.txt")));
        QVERIFY(report.contains("\x1b" "EA01" + QByteArray(34, ' ') + "\x1b" "F\r\n"));
        QVERIFY(report.contains("BANK BOOK"));
        QVERIFY(report.contains("R-0407010 A01"));
    }

private:
    QTemporaryDir m_dir;
    QString m_db;
};

QTEST_GUILESS_MAIN(TestFinanceCashBook)
#include "tst_finance_cashbook.moc"
