// The voucher register, byte for byte, on the small company of
// StatementsFixture.h: each kind's layout, a register of every kind, dates
// over pages, narrations over lines, copies and the register of nothing.
//
// Set QUILLON_WRITE_EXPECTED=1 to write the expected files from the reports
// made (then read every one of them before committing).

#include "TextCompare.h"
#include "StatementsFixture.h"

#include "TestDoubles.h"
#include "engine/Print.h"
#include "finance/VoucherRegister.h"
#include "ReportWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports;

namespace {

using text_compare::readAll;
using text_compare::firstDifference;

QString expectedPath(const QString& name) {
    return QStringLiteral(QUILLON_FIXTURES "/reports/vchrreg/") + name + QStringLiteral("/VchrReg.txt");
}

struct Request {
    ScriptedPrompter prompter;
    RecordingCommands commands;
    FixedClock clock;
    FakeHost host;
    Print engine;

    Request(const QString& reportFolder, const QString& db, const QString& pageSize, const QString& lengths,
            int header, int copies) {
        host.user = QStringLiteral("tester");
        engine.setHost(ComponentHost{&prompter, &commands, &clock, &host});
        engine.setReportFolder(reportFolder);
        engine.OwnerSetting(QStringLiteral("QUILLON SECURITIES LTD"), QStringLiteral("12 MARKET ROAD"),
                            QStringLiteral("FORT"), QStringLiteral("MUMBAI 400001"), QString());
        engine.SetProperties(pageSize, lengths, copies, db, header, 1, QStringLiteral("LPT1"), 0,
                             QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2, 1, QStringLiteral("New"));
    }
    bool run(const QString& party, const QString& from, const QString& to, const QString& kind) {
        QVariantList args = {party, QString(), from, to, QStringLiteral("VR~") + kind};
        return engine.invoke(QStringLiteral("VchrReg"), args);
    }
};

} // namespace

class TestVoucherRegister : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void registers_data();
    void registers();
    void nothingSelectedWritesNothing();
    void badDateIsShown();
    void narrationPieces_data();
    void narrationPieces();

private:
    QTemporaryDir m_dir;
    QString m_db;
    QString m_reports;
};

void TestVoucherRegister::initTestCase() {
    QVERIFY(m_dir.isValid());
    statements_fixture::makeDataFolder(m_dir.path());
    m_db = m_dir.filePath(statements_fixture::kCurrentFile);
    m_reports = m_dir.filePath(QStringLiteral("Report"));
}

void TestVoucherRegister::registers_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("lengths");
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("copies");
    // Receipts: the credit in AMOUNT, cheque and bank condensed, a date
    // heading that fits as the page's last lines repeated on the next page.
    QTest::newRow("receipt") << "Receipt" << "" << "01/04/2008" << "31/03/2009" << "18/72" << 1 << 1;
    // Payments: the debit, the bank with its branch, a narration of 34
    // characters on two lines (29 and 5) kept together on one page.
    QTest::newRow("payment") << "Payment" << "" << "01/04/2008" << "31/03/2009" << "36/72" << 0 << 1;
    // Journals: both columns, blank where zero, 35 characters a piece; two
    // copies one after the other.
    QTest::newRow("journal") << "Journal" << "" << "01/04/2008" << "30/04/2008" << "36/72" << 1 << 2;
    // Every kind: each posting in its own kind's layout (bills and the
    // opening entries as journals), on pages of 20 lines.
    QTest::newRow("all") << "All" << "" << "01/04/2008" << "31/03/2009" << "23/72" << 1 << 1;
    // A party range and a period.
    QTest::newRow("all-range") << "All" << "A01-A03" << "05/04/2008" << "12/04/2008" << "36/72" << 0 << 1;
}

void TestVoucherRegister::registers() {
    QFETCH(QString, kind);
    QFETCH(QString, party);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, lengths);
    QFETCH(int, header);
    QFETCH(int, copies);
    Request r(m_reports, m_db, QStringLiteral("Half"), lengths, header, copies);
    r.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    const QString file = QDir(m_reports).filePath(QStringLiteral("VchrReg.txt"));
    QFile::remove(file);
    QVERIFY(r.run(party, from, to, kind));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));

    const QByteArray actual = readAll(file);
    const QString expectedFile = expectedPath(QString::fromLatin1(QTest::currentDataTag()));
    if (qEnvironmentVariableIsSet("QUILLON_WRITE_EXPECTED")) {
        QDir().mkpath(QFileInfo(expectedFile).path());
        QFile out(expectedFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual);
    }
    const QByteArray expected = readAll(expectedFile);
    QVERIFY(!expected.isEmpty());
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));

    // Every page has the page length; the path goes to the printer as it is.
    const int pageLength = lengths.section(u'/', 0, 0).toInt();
    QCOMPARE(actual.count("\r\n") % pageLength, 0);
    QCOMPARE(r.commands.calls.size(), 1);
    QCOMPARE(r.commands.calls[0].arguments.last(), file);
}

// No posting of the kind in the period: no message, no file, no printing.
void TestVoucherRegister::nothingSelectedWritesNothing() {
    Request r(m_reports, m_db, QStringLiteral("Half"), QStringLiteral("36/72"), 1, 1);
    const QString file = QDir(m_reports).filePath(QStringLiteral("VchrReg.txt"));
    QFile::remove(file);
    QVERIFY(r.run(QString(), QStringLiteral("01/05/2008"), QStringLiteral("31/05/2008"), QStringLiteral("Receipt")));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(r.prompter.shown().isEmpty());
    QVERIFY(!QFile::exists(file));
    QVERIFY(r.commands.calls.isEmpty());
}

// A period date that is not a date stops the register with a message.
void TestVoucherRegister::badDateIsShown() {
    Request r(m_reports, m_db, QStringLiteral("Half"), QStringLiteral("36/72"), 1, 1);
    r.prompter.expectMessage(QStringLiteral("The from date \"31/02/2008x\" is not a date."), Icon::Critical);
    QVERIFY(r.run(QString(), QStringLiteral("31/02/2008x"), QStringLiteral("31/05/2008"), QStringLiteral("All")));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(r.commands.calls.isEmpty());
}

void TestVoucherRegister::narrationPieces_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("narration");
    QTest::addColumn<QStringList>("pieces");
    const QString n29 = QString(29, u'a');
    const QString n35 = QString(35, u'b');
    QTest::newRow("receipt fits") << "Rcpt" << n29 << QStringList{n29.toUpper()};
    QTest::newRow("receipt 30") << "Rcpt" << n29 + u'z' << QStringList{n29.toUpper(), QStringLiteral("Z")};
    QTest::newRow("journal fits") << "Jrnl" << n35 << QStringList{n35.toUpper()};
    QTest::newRow("bill as journal") << "Bill" << n35 + n35 + u'c'
                                     << QStringList{n35.toUpper(), n35.toUpper(), QStringLiteral("C")};
    QTest::newRow("trimmed empty") << "Pymt" << "   " << QStringList{QString()};
}

void TestVoucherRegister::narrationPieces() {
    QFETCH(QString, type);
    QFETCH(QString, narration);
    QFETCH(QStringList, pieces);
    finance::VoucherPosting p;
    p.type = type;
    p.narration = narration;
    QCOMPARE(finance::narrationPieces(p), pieces);
    ReportWriter out;
    QCOMPARE(finance::writeVoucherPosting(out, p), int(pieces.size()));
    QCOMPARE(out.lineCount(), qint64(pieces.size()));
}

QTEST_MAIN(TestVoucherRegister)
#include "tst_voucherregister.moc"
