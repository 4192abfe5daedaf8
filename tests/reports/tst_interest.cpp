// The interest report, byte for byte on a small year of its own
// (fixtures/reports/interest/<case>/expected.txt), its questions, its empty
// listing and its errors.
//
// The year (rate 12 %, period 01/04/2008 - 30/06/2008 unless a case says):
//   C01  opening 10000.00 CR (opening book), a payment of 4000 and a receipt
//        of 1000 on 10/04, a bill of 2000 on 30/04: closing 5000.00 CR.
//   C02  no opening; a journal debit of 3000 on 15/05: closing 3000.00 DR.
//   C03  a receipt of 500 on 15/03, before the period: opening and closing
//        500.00 CR, no movement.
//   C04  only an opening-book debit of 700 dated 01/07, after the period: an
//        opening row and no closing row.
//   C05  a receipt of 250 on 01/06: it stays an account of its own after C04.
//   C06  two equal receipts of 100 on 01/06: two movements, closing 200.00 CR.
//   K01, K02  amounts of 12,000,000.55 (through the bank HDFC).
//   CASH  the cash book, on the book side of its postings.

#include "InterestFixture.h"
#include "ReportCase.h"

#include "Schema.h"
#include "finance/Interest.h"

#include <QTemporaryDir>

using namespace quillon;
using namespace interest_fixture;

namespace {

void compareWith(const QString& file, const QString& caseName) {
    const QByteArray actual = report_case::readAll(file);
    const QString expectedPath = QStringLiteral(QUILLON_FIXTURES "/reports/interest/") + caseName
                                 + QStringLiteral("/expected.txt");
    if (qEnvironmentVariableIsSet("QUILLON_WRITE_EXPECTED")) {
        QFile out(expectedPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual);
    }
    const QByteArray expected = report_case::readAll(expectedPath);
    QVERIFY2(!expected.isEmpty(), qPrintable(expectedPath));
    QVERIFY2(actual == expected, qPrintable(report_case::firstDifference(actual, expected)));
}

} // namespace

class TestInterest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reports_data();
    void reports();
    void lineInterest_data();
    void lineInterest();
    void cancelEndsTheReport_data();
    void cancelEndsTheReport();
    void noRecords();
    void errorStopsTheReport();

private:
    QString file() const { return QDir(m_reports).filePath(QStringLiteral("Ledger-TESTER.txt")); }
    QTemporaryDir m_dir;
    QString m_db;
    QString m_reports;
};

void TestInterest::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    makeInterestYear(m_db);
    QDir().mkpath(installationFolder());
}

// The rate is asked again until it is a number not above 100, the option
// until it is D, C or B in any case.
void TestInterest::reports_data() {
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("rates");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("cut");   // some amount did not fit: the run says so
    // Every account; two movements on one date; an account without opening;
    // one with an opening and no movement; one without a closing row ended
    // before the next account; debit balances lower the interest (B).
    QTest::newRow("period") << "period" << "01/04/2008" << "30/06/2008" << "C0*"
                            << QStringList{"", "abc", "100.5", "12"} << QStringList{"x", "b"} << "" << false;
    // More than 999 days on one line; option C leaves debit balances out.
    QTest::newRow("long-period") << "long-period" << "01/04/2008" << "30/06/2011" << "C01-C04"
                                 << QStringList{"150", "12"} << QStringList{"C"} << "" << false;
    // A new page for every account, short pages, option D.
    QTest::newRow("new-page") << "new-page" << "01/04/2008" << "30/06/2008" << "C01,C02, C05"
                              << QStringList{"12"} << QStringList{"D"} << "NewPage=1" << false;
    // The cash book, the book side of its postings: a receipt is its debit,
    // a payment its credit, as in the ledger and the cash book.
    QTest::newRow("book-side") << "book-side" << "01/04/2008" << "30/06/2008" << "CASH" << QStringList{"12"}
                               << QStringList{"B"} << "" << false;
    // One crore: printed whole over the blanks to its left (a movement's
    // debit after the BOOK column, the TOTAL debit, the CLOSING BALANCE);
    // "*" where only the one blank after the column before it is left (a
    // credit after its debit, the TOTAL credit).
    QTest::newRow("crore") << "crore" << "01/04/2008" << "30/06/2008" << "K0*" << QStringList{"12"}
                           << QStringList{"B"} << "" << true;
}

void TestInterest::reports() {
    QFETCH(QString, caseName);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, filter);
    QFETCH(QStringList, rates);
    QFETCH(QStringList, options);
    QFETCH(QString, settings);
    QFETCH(bool, cut);
    QTemporaryDir iniDir;
    const QString iniPath = iniDir.filePath(QStringLiteral("request.ini"));
    {
        QFile ini(iniPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Request]\r\n");
        if (!settings.isEmpty()) ini.write(settings.toLatin1() + "\r\nLengths=30/72\r\n");
    }
    report_case::Request r(m_reports, m_db, IniFile(iniPath));
    for (const QString& rate : rates) r.prompter.expectInput(kRate, rate);
    for (const QString& option : options) r.prompter.expectInput(kOption, option);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    if (cut)
        r.prompter.expectMessage(QStringLiteral("Some amounts did not fit their columns and are printed as \"*\"."),
                                 Icon::Exclamation);
    QFile::remove(file());
    QVariantList args = {from, to, filter};
    QVERIFY(r.engine.invoke(QStringLiteral("IntrestCalc"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QCOMPARE(r.commands.calls.size(), 1);
    compareWith(file(), caseName);
}

// Figures checked by hand: balance x days x rate / 365 / 100, to cents.
void TestInterest::lineInterest_data() {
    QTest::addColumn<double>("balance");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("option");
    QTest::addColumn<double>("interest");
    QTest::newRow("credit, both") << 10000.0 << qint64(9) << "B" << 29.59;
    QTest::newRow("debit, both") << -3000.0 << qint64(46) << "B" << -45.37;
    QTest::newRow("debit, credit only") << -3000.0 << qint64(46) << "C" << 0.0;
    QTest::newRow("credit, debit only") << 500.0 << qint64(90) << "D" << 0.0;
    QTest::newRow("zero balance") << 0.0 << qint64(90) << "B" << 0.0;
    QTest::newRow("same day") << 7000.0 << qint64(0) << "B" << 0.0;
    QTest::newRow("1185 days") << 500.0 << qint64(1185) << "C" << 194.79;
}

void TestInterest::lineInterest() {
    QFETCH(double, balance);
    QFETCH(qint64, days);
    QFETCH(QString, option);
    QFETCH(double, interest);
    QCOMPARE(reports::finance::lineInterest(balance, days, 12, option.at(0)), interest);
}

// Cancel at either question ends the report: no file, nothing printed, no
// further message.
void TestInterest::cancelEndsTheReport_data() {
    QTest::addColumn<bool>("atRate");
    QTest::newRow("rate") << true;
    QTest::newRow("option") << false;
}

void TestInterest::cancelEndsTheReport() {
    QFETCH(bool, atRate);
    report_case::Request r(m_reports, m_db, IniFile(QString{}));
    if (atRate) {
        r.prompter.expectInput(kRate, std::nullopt);
    } else {
        r.prompter.expectInput(kRate, QStringLiteral("12"));
        r.prompter.expectInput(kOption, std::nullopt);
    }
    QFile::remove(file());
    QVariantList args = {QStringLiteral("01/04/2008"), QStringLiteral("30/06/2008"), QString()};
    QVERIFY(r.engine.invoke(QStringLiteral("IntrestCalc"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(r.commands.calls.isEmpty());
    QVERIFY(!QFile::exists(file()));
}

void TestInterest::noRecords() {
    report_case::Request r(m_reports, m_db, IniFile(QString{}));
    r.prompter.expectInput(kRate, QStringLiteral("12"));
    r.prompter.expectInput(kOption, QStringLiteral("B"));
    r.prompter.expectMessage(QStringLiteral("No Records Found."), Icon::None);
    QFile::remove(file());
    QVariantList args = {QStringLiteral("01/04/2008"), QStringLiteral("30/06/2008"), QStringLiteral("Z*")};
    QVERIFY(r.engine.invoke(QStringLiteral("IntrestCalc"), args));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(r.commands.calls.isEmpty());
    QVERIFY(!QFile::exists(file()));
}

// A failing read stops the report with the database's text in a critical
// box; nothing is announced or delivered.
void TestInterest::errorStopsTheReport() {
    const QString broken = m_dir.filePath(QStringLiteral("broken.db"));
    makeInterestYear(broken);
    {
        Database db;
        db.open(broken);
        db.exec(QStringLiteral("DROP TABLE Ledger"));
    }
    report_case::Request r(m_reports, broken, IniFile(QString{}));
    r.prompter.expectInput(kRate, QStringLiteral("12"));
    r.prompter.expectInput(kOption, QStringLiteral("B"));
    QVariantList args = {QStringLiteral("01/04/2008"), QStringLiteral("30/06/2008"), QString()};
    QVERIFY(r.engine.invoke(QStringLiteral("IntrestCalc"), args));
    const auto& shown = r.prompter.shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.last().icon, Icon::Critical);
    QVERIFY2(shown.last().text.contains(QStringLiteral("Ledger")), qPrintable(shown.last().text));
    QVERIFY(r.commands.calls.isEmpty());
}

QTEST_MAIN(TestInterest)
#include "tst_interest.moc"
