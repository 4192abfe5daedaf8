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

    // The older layout reads the finance window's state as the ledger
    // request before it left it: from the party ledger the listed account is
    // a party, named from the customers; from any other state a book.
    void olderLayoutReadsTheEarlierState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("account");  // of the ledger request
        QTest::addColumn<bool>("named");
        QTest::newRow("party ledger") << "Disp_PtyLdgr" << "A01" << true;
        QTest::newRow("general ledger") << "Disp_GnrLdgr" << "CASH" << false;
    }
    void olderLayoutReadsTheEarlierState() {
        QFETCH(QString, state);
        QFETCH(QString, account);
        QFETCH(bool, named);
        quillon::reports::Print::forgetEarlierRequests();
        QTemporaryDir reports;
        const QString reportFolder = reports.filePath(QStringLiteral("Report"));
        const QString generated = QStringLiteral("message|Report Generated Sucessfully.|information");
        {
            reportcases::Request ledger;
            ledger.member = QStringLiteral("PartyLedger");
            ledger.arguments = {account, QStringLiteral("01/04/2008"), QStringLiteral("30/04/2008"), state};
            ledger.expects << generated;
            reportcases::Run run(reportFolder, m_db, ledger);
            QVERIFY(run.invoke(ledger));
            QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
        }
        reportcases::Request book;
        book.member = QStringLiteral("CashBook");
        book.arguments = {QStringLiteral("A01"), QStringLiteral("05/04/2008"), QStringLiteral("30/04/2008"), 1};
        reportcases::Run run(reportFolder, m_db, book);
        if (!named) run.prompter.expectMessage(quillon::reports::finance::kMasterNotFound, quillon::Icon::Exclamation);
        run.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), quillon::Icon::Information);
        QVERIFY(run.invoke(book));
        QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
        const QByteArray report = reportcases::readAll(QDir(reportFolder).filePath(QStringLiteral("Ledger.txt")));
        const QByteArray name = named ? QByteArray("ASHA TRADERS") : QByteArray();
        QVERIFY(report.contains("\x1b" "EA01    " + name.leftJustified(30, ' ') + "\x1b" "F\r\n"));
    }

private:
    QTemporaryDir m_dir;
    QString m_db;
};

QTEST_GUILESS_MAIN(TestFinanceCashBook)
#include "tst_finance_cashbook.moc"
