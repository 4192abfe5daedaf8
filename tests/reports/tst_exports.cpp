// The export files (trades, open positions, margins), byte for byte, on the
// settlement fixture with the export rows. Each case folder under
// fixtures/reports/<export>/ holds request.ini and the files the request
// must leave in its folder, no more and no fewer; every request runs twice
// into the same folder, so a re-run must give the same files.
//
// request.ini [Request]: Member, Arguments ("|" between them), Message (the
// closing message, "|" for its line breaks, "<folder>" for the folder
// written), Icon (Information, Critical or None), Folder ("Report", the
// default, or "Export"), Counter (Config.ini's MrgnExpCtr of the exchange
// after both runs); [Prompts] Run1Input1.., Run2Input1.. as "prompt|answer"
// (an answer "<cancel>" cancels), the inputs each run asks.
// Set QUILLON_WRITE_EXPECTED=1 to write the expected files from what is made
// (then read every one before committing).

#include "ExportsFixture.h"
#include "ReportCase.h"

#include "IniFile.h"
#include "Installation.h"
#include "registers/TradeExport.h"

#include <QTemporaryDir>

using namespace quillon;
using namespace quillon::reports::registers;

namespace {

Icon iconOf(const QString& name) {
    if (name == QLatin1String("Critical")) return Icon::Critical;
    if (name == QLatin1String("Information")) return Icon::Information;
    return Icon::None;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestExports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cases_data();
    void cases();
    void partyFilter_data();
    void partyFilter();
    void generatedNumbersAreDistinct();
    void fileNames();

private:
    QTemporaryDir m_dir;
    QString m_db;
};

void TestExports::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0910.db"));
    settlement_fixture::makeSettlementFixture(m_db);
    exports_fixture::addExportRows(m_db);
    QDir().mkpath(installationFolder());
}

void TestExports::cases_data() {
    QTest::addColumn<QString>("folder");
    for (const char* root : {"tradeexport", "openpositionexport", "marginexport"}) {
        const QString dir = QStringLiteral(QUILLON_FIXTURES "/reports/") + QLatin1String(root);
        for (const QString& name : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            QTest::newRow(qPrintable(QLatin1String(root) + u'/' + name)) << QDir(dir).filePath(name);
    }
}

void TestExports::cases() {
    QFETCH(QString, folder);
    const IniFile ini(folder + QStringLiteral("/request.ini"));
    auto value = [&](const char* key) { return ini.value(QStringLiteral("Request"), QLatin1String(key)); };
    QTemporaryDir work;
    const QString reportFolder = work.filePath(QStringLiteral("Report"));
    const QString outFolder = value("Folder") == QLatin1String("Export")
                                  ? QDir(installationFolder()).filePath(QStringLiteral("Export"))
                                  : reportFolder;
    QDir(outFolder).removeRecursively();
    QFile::remove(QDir(installationFolder()).filePath(QStringLiteral("Config.ini")));

    for (int run = 1; run <= 2; ++run) {
        report_case::Request r(reportFolder, m_db, ini);
        for (int i = 1;; ++i) {
            const QString prompt =
                ini.value(QStringLiteral("Prompts"), QStringLiteral("Run%1Input%2").arg(run).arg(i));
            if (prompt.isEmpty()) break;
            const QString answer = prompt.section(u'|', 1);
            r.prompter.expectInput(prompt.section(u'|', 0, 0), answer == QLatin1String("<cancel>")
                                                                   ? std::nullopt
                                                                   : std::optional<QString>(answer));
        }
        if (!value("Message").isEmpty())
            r.prompter.expectMessage(value("Message")
                                     .replace(u'|', QStringLiteral("\r\n"))
                                     .replace(QStringLiteral("<folder>"), outFolder),
                                 iconOf(value("Icon")));
        QVariantList args;
        for (const QString& a : value("Arguments").split(u'|')) args << a;
        QVERIFY(r.engine.invoke(value("Member"), args));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    }

    if (!value("Counter").isEmpty())
        QCOMPARE(ReadINI(value("Arguments").section(u'|', 0, 0), QStringLiteral("MrgnExpCtr"),
                         configIniPath(installationFolder())),
                 value("Counter"));

    QStringList expected = filesIn(folder);
    expected.removeAll(QStringLiteral("request.ini"));
    const QStringList made = filesIn(outFolder);
    if (qEnvironmentVariableIsSet("QUILLON_WRITE_EXPECTED"))
        for (const QString& name : made) {
            QFile::remove(QDir(folder).filePath(name));
            QVERIFY(QFile::copy(QDir(outFolder).filePath(name), QDir(folder).filePath(name)));
            expected = made;
        }
    QCOMPARE(made, expected);
    for (const QString& name : made) {
        const QByteArray actual = report_case::readAll(QDir(outFolder).filePath(name));
        const QByteArray want = report_case::readAll(QDir(folder).filePath(name));
        QVERIFY2(actual == want, qPrintable(name + u' ' + report_case::firstDifference(actual, want)));
    }
}

void TestExports::partyFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("seller");
    QTest::addColumn<char>("side");
    // Ranges compare the codes as text, so zero-padded codes are in them.
    QTest::newRow("padded range") << "001-003" << "BRK1" << "002" << 'S';
    QTest::newRow("range, lower code first") << "001-010" << "010" << "002" << 'S';
    QTest::newRow("range excludes") << "001-003" << "010" << "BRK1" << char(0);
    QTest::newRow("range ignores case") << "c01-c02" << "C02" << "BRK1" << 'B';
    QTest::newRow("list order decides") << "C02,C01" << "C01" << "C02" << 'S';
    QTest::newRow("same party both sides") << "C01" << "C01" << "C01" << 'B';
    QTest::newRow("list pieces as typed") << "C01, C02" << "C02" << "BRK1" << char(0);
    QTest::newRow("wildcard is text") << "C*" << "C01" << "C*" << 'S';
    QTest::newRow("empty lists nobody") << "" << "C01" << "C02" << char(0);
}

void TestExports::partyFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, buyer);
    QFETCH(QString, seller);
    QFETCH(char, side);
    QCOMPARE(exportSide(ExportPartyFilter(filter), buyer, seller), side);
}

void TestExports::generatedNumbersAreDistinct() {
    const QDate day(2009, 1, 15);
    QCOMPARE(generatedTradeNumber(537, day), QStringLiteral("05370115"));
    QCOMPARE(generatedTradeNumber(12345, day), QStringLiteral("123450115"));
    QSet<QString> seen;
    for (qint64 id = 1; id <= 20000; ++id) seen.insert(generatedTradeNumber(id, day));
    QCOMPARE(seen.size(), 20000);
}

void TestExports::fileNames() {
    const QDate day(2009, 1, 15);
    QCOMPARE(tradeExportFileName(TradeLayout::NseCash, day), QStringLiteral("NseEqTR150109.txt"));
    QCOMPARE(tradeExportFileName(TradeLayout::BseCash, day), QStringLiteral("BseEqTR150109.txt"));
    QCOMPARE(tradeExportFileName(TradeLayout::NseFo, day), QStringLiteral("NSE-FO-TRD150109.TXT"));
    QCOMPARE(tradeExportFileName(TradeLayout::Mcx, day), QStringLiteral("MCXTR150109.txt"));
    QCOMPARE(tradeExportFileName(TradeLayout::Ncdex, day), QStringLiteral("NCDEXTR150109.txt"));
}

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
