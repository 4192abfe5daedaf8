// The party and general ledger, byte for byte on a small year of postings.

#include "FinanceFixture.h"
#include "ReportCases21.h"

#include <QtTest>

class TestFinanceLedgers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
        financefixture::makeFinanceFixture(m_db);
    }
    void cases_data() { reportcases::addCaseRows({QStringLiteral("ledger")}); }
    void cases() {
        QFETCH(QString, folder);
        reportcases::checkCase(folder, m_db, m_db);
    }

private:
    QTemporaryDir m_dir;
    QString m_db;
};

QTEST_GUILESS_MAIN(TestFinanceLedgers)
#include "tst_finance_ledgers.moc"
