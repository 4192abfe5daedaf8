// The export files (trades, open positions, margins), byte for byte, on the
// settlement fixture with the export rows. Each case folder under
// fixtures/reports/<export>/ holds request.ini and the files the request
// must leave in its folder, no more and no fewer; every request runs twice
// into the same folder, so a re-run must give the same files.
//
// request.ini [Request]: Member, Arguments ("|" between them), Message (the
// closing message, "|" for its line breaks, "<folder>" for the folder
// written), Run2Message (the second run's, when it differs), Icon (Information, Critical or None), Folder ("Report", the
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
    void exportsOfOneDateGather();
    void exportFilesStayWhenTheReportsGo();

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
        const QString message = run == 2 && !value("Run2Message").isEmpty() ? value("Run2Message") : value("Message");
        if (!message.isEmpty())
            r.prompter.expectMessage(QString(message)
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

// Exports of one date for different parties gather in the date's file; a
// re-run, or a run whose lines are all there, adds nothing; a line the user
// put into the file stays byte for byte; a link at a date's name is replaced.
void TestExports::exportsOfOneDateGather() {
    const QString folder = QDir(installationFolder()).filePath(QStringLiteral("Export"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString first = QDir(folder).filePath(QStringLiteral("NseEqTR010409.txt"));
    const QString second = QDir(folder).filePath(QStringLiteral("NseEqTR020409.txt"));
    {
        QFile own(first);
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("KEPT BY HAND");  // no line end: the next line starts on its own
    }
    // A link at a date's name leads nowhere: the export replaces it, and what
    // it pointed to is neither read nor written.
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(QStringLiteral("Elsewhere.txt"));
    {
        QFile other(elsewhere);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("NOT OURS\r\n");
    }
    QVERIFY(QFile::link(elsewhere, second));
    auto line = [](const char* trade, const char* side, const char* qty, const char* price, const char* party,
                   const char* time, const char* order) {
        return QStringLiteral("%1,11,RELIANCE,EQ,RELIANCE INDUSTRIES LTD,0,1,1,0,1,%2,%3,%4,1,%5,0,N,0,7,%6,%6,%7,NIL,"
                              "Margin\r\n")
            .arg(QLatin1String(trade), QLatin1String(side), QLatin1String(qty), QLatin1String(price),
                 QLatin1String(party), QLatin1String(time), QLatin1String(order))
            .toLatin1();
    };
    const QByteArray c01First = line("7001", "1", "10", "1500.00", "C01", "01 Apr 2009 09:15:00", "2100000000000001") +
                                line("7002", "1", "2", "250.00", "C01", "01 Apr 2009 09:16:00", "2100000000000002");
    const QByteArray c01Second = line("7003", "2", "4", "1510.00", "C01", "02 Apr 2009 10:00:00", "2100000000000003");
    const QByteArray brkFirst = line("7001", "2", "10", "1500.00", "BRK1", "01 Apr 2009 09:15:00", "2100000000000001");
    const QByteArray brkSecond = "7004,11,INFY,EQ,INFOSYS TECHNOLOGIES LIMITED ORDINARY,0,1,1,0,1,1,25,1200.00,1,BRK1,0,"
                                 "N,0,7,02 Apr 2009 13:45:10,02 Apr 2009 13:45:10,2100000000000004,NIL,Margin\r\n";

    struct Run {
        const char* filter;
        int buys, sells, skipped;
    };
    // C01, then the broker's side of the same trades, then both again.
    const Run runs[] = {{"C01", 2, 1, 0}, {"BRK1", 1, 1, 0}, {"C01", 2, 1, 3}, {"C01,BRK1", 3, 1, 4}};
    for (const Run& run : runs) {
        report_case::Request r(folder, m_db, IniFile(QString()));
        QString message = QDir::toNativeSeparators(first) + QStringLiteral("\r\n") +
                          QDir::toNativeSeparators(second) +
                          QStringLiteral("\r\nFile Exported Sucessfully.\r\nTotal Buy Entry: %1\r\nTotal Sell Entry: %2")
                              .arg(run.buys)
                              .arg(run.sells);
        if (run.skipped) message += QStringLiteral("\r\nAlready in the files, not written again: %1").arg(run.skipped);
        r.prompter.expectMessage(message, Icon::Information);
        QVariantList args{QStringLiteral("NSE-EQ"), QStringLiteral("2009065"), QStringLiteral("01/04/2009"),
                          QStringLiteral("02/04/2009"), QLatin1String(run.filter)};
        QVERIFY(r.engine.invoke(QStringLiteral("TradeExport"), args));
        QVERIFY2(r.prompter.ok(), qPrintable(QLatin1String(run.filter) + u' ' + r.prompter.problems()));
        const bool broker = &run != &runs[0];
        QCOMPARE(report_case::readAll(first), "KEPT BY HAND\r\n" + c01First + (broker ? brkFirst : QByteArray()));
        QCOMPARE(report_case::readAll(second), c01Second + (broker ? brkSecond : QByteArray()));
        QVERIFY(!QFileInfo(second).isSymLink());
        QCOMPARE(report_case::readAll(elsewhere), QByteArray("NOT OURS\r\n"));
    }
}

// The files for the exchanges outlive the program's end, which removes the
// report texts of Report/.
void TestExports::exportFilesStayWhenTheReportsGo() {
    const QString installation = installationFolder();
    const QString exports = exportFolder(installation);
    QDir(exports).removeRecursively();
    struct Export {
        const char* member;
        QStringList arguments;
        const char* file;
        const char* message;  // after the file's path
    };
    const Export made[] = {
        {"TradeExport", {"NSE-EQ", "2009065", "02/04/2009", "02/04/2009", "C03"}, "NseEqTR020409.txt",
         "File Exported Sucessfully.\r\nTotal Buy Entry: 0\r\nTotal Sell Entry: 1"},
        {"Exp_OpenPosition", {"NSE-EQ", "2009065", "NET"}, "N2009065.txt", "File Exported Sucessfully."},
    };
    for (const Export& e : made) {
        report_case::Request r(reportFolder(installation), m_db, IniFile(QString()));
        const QString path = QDir(exports).filePath(QLatin1String(e.file));
        r.prompter.expectMessage(QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + QLatin1String(e.message),
                                 Icon::Information);
        QVariantList args;
        for (const QString& a : e.arguments) args << a;
        QVERIFY(r.engine.invoke(QLatin1String(e.member), args));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    }
    removeReportTexts(installation);
    for (const Export& e : made) QVERIFY2(QFileInfo(QDir(exports).filePath(QLatin1String(e.file))).isFile(), e.file);
}

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
