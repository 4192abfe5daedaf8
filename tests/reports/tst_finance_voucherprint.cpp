// Voucher slips, byte for byte on a small year of postings, and the
// question for the voucher numbers.

#include "FinanceFixture.h"
#include "ReportCases21.h"
#include "finance/VoucherPrint.h"

#include <QtTest>

class TestFinanceVoucherPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
        financefixture::makeFinanceFixture(m_db);
    }
    void cases_data() { reportcases::addCaseRows({QStringLiteral("voucher")}); }
    void cases() {
        QFETCH(QString, folder);
        reportcases::checkCase(folder, m_db, m_db);
    }

    // Cancel at the question ends the report: nothing asked again, no
    // message, no file, nothing printed.
    void cancelEndsTheReport() {
        reportcases::Request r;
        r.member = QStringLiteral("VchrPrn");
        r.arguments = {QString(), QStringLiteral("CASH"), QString(), QStringLiteral("VchrPrn_Nmws~Rcpt")};
        QTemporaryDir reports;
        const QString reportFolder = reports.filePath(QStringLiteral("Report"));
        reportcases::Run run(reportFolder, m_db, r);
        run.prompter.expectInput(quillon::reports::finance::kVoucherNumberPrompt, std::nullopt);
        QVERIFY(run.invoke(r));
        QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
        QVERIFY(QDir(reportFolder).entryList(QDir::Files).isEmpty());
        QVERIFY(run.commands.calls.isEmpty());
    }

    // A range that is not of whole numbers is an error with its own text.
    void rangeOfNoNumbers() {
        reportcases::Request r;
        r.member = QStringLiteral("VchrPrn");
        r.arguments = {QString(), QStringLiteral("CASH"), QStringLiteral("A-0407011"),
                       QStringLiteral("VchrPrn_Nmws~Rcpt")};
        QTemporaryDir reports;
        reportcases::Run run(reports.filePath(QStringLiteral("Report")), m_db, r);
        run.prompter.expectMessage(
            QStringLiteral("The voucher numbers \"A-0407011\" are not a range of whole numbers."),
            quillon::Icon::Critical);
        QVERIFY(run.invoke(r));
        QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
        QVERIFY(run.commands.calls.isEmpty());
    }

private:
    QTemporaryDir m_dir;
    QString m_db;
};

QTEST_GUILESS_MAIN(TestFinanceVoucherPrint)
#include "tst_finance_voucherprint.moc"
