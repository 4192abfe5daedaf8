// The sauda summary, the cumulative sauda summary and the cumulative sauda
// register, byte for byte on a small settlement, and the faults they mend.

#include "Installation.h"
#include "Objects.h"
#include "ReportCases21.h"
#include "SettlementFixture.h"
#include "SettlementFixture21.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::reports;

// Runs three sauda report members against two small databases and checks the text they print.
// initTestCase builds both databases once, and the other tests read them from there. The cases are
// data rows that go to checkCase; the remaining tests build a request in code, run it through
// runFile or directly through Run, and look for lines, counts or messages in the result. The last
// test goes another way: it registers the library, creates the engine by its ProgID and compares
// the bytes with a case's expected file.
static QString casesFolder21(const QString& name) {
    return QStringLiteral(QUILLON_FIXTURES "/reports/") + name;
}

class TestSaudaReports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cases_data();
    void cases();
    void cumulativeJoinsOnExchangeAndCode();
    void cumulativeOverAllExchangesKeepsCashTrades();
    void exactCopies_data();
    void exactCopies();
    void registerLeavesOutTheEmptyBalancePair();
    void partyFilterIsBound();
    void throughTheComponent();

private:
    // Takes the request by value and returns the printed bytes, or a text starting with "failed: "
    // that a caller can show in its own check.
    QByteArray runFile(reportcases::Request r);
    // Owns the folder that holds both databases, so they last as long as the test object and go
    // with it.
    QTemporaryDir m_dir;
    QString m_db;
    // Goes to checkCase alone; the requests built in this class run on m_db.
    QString m_shared;
};

void TestSaudaReports::initTestCase() {
    // An invalid temporary folder gives empty paths, so it has to be ruled out before either
    // database is made. A failure here stops Qt Test from running the other tests.
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    reportsfixture::makeSettlementFixture21(m_db);
    m_shared = m_dir.filePath(QStringLiteral("F0109-10.db"));
    settlement_fixture::makeSettlementFixture(m_shared);
}

void TestSaudaReports::cases_data() {
    reportcases::addCaseRows({QStringLiteral("saudasummary"), QStringLiteral("cumsummary"),
                              QStringLiteral("cumregister")});
}

void TestSaudaReports::cases() {
    QFETCH(QString, folder);
    reportcases::checkCase(folder, m_db, m_shared);
}

// Runs a request that ends in a printed file and returns the file.
QByteArray TestSaudaReports::runFile(reportcases::Request r) {
    // This folder is removed when the function returns, so the file is read into memory first and
    // the path is not handed out.
    QTemporaryDir reports;
    const QString folder = reports.filePath(QStringLiteral("Report"));
    reportcases::Run run(folder, m_db, r);
    // QVERIFY returns without a value and so does not fit a function that returns bytes. The
    // failure travels as text instead.
    if (!run.invoke(r) || !run.prompter.ok()) return "failed: " + run.prompter.problems().toUtf8();
    return reportcases::readAll(QDir(folder).filePath(r.output));
}

// The fourth argument is the party filter, left empty here for all parties. Unlike the requests
// for the other two members, this one lists no closing message in expects.
static reportcases::Request cumulative(const QString& exchange) {
    reportcases::Request r;
    r.member = QStringLiteral("SaudaSumm_Cummulative");
    r.arguments = {exchange, QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"), QString()};
    r.output = QStringLiteral("SaudSumm-tester.txt");
    r.lengths = QStringLiteral("72/72");
    return r;
}

// GOLD is a series of MCX and of NCDEX: A01's 2 lots bought on MCX count once.
void TestSaudaReports::cumulativeJoinsOnExchangeAndCode() {
    const QByteArray text = runFile(cumulative(QStringLiteral("MCX")));
    const qsizetype at = text.indexOf("FUT GOLD");
    // Prints the whole text on failure, which also brings out a "failed: " answer from runFile.
    QVERIFY2(at >= 0, text.constData());
    const QByteArray line = text.mid(at, text.indexOf("\r\n", at) - at);
    // The first GOLD line is BRK's (the group BROKER sorts first): bought
    // from it 2 lots of 100 at 14000.
    QCOMPARE(line.mid(24, 6).trimmed(), QByteArray("2"));
    // 2 lots x 100 x 14000 = 2800000. A join on the code alone would meet GOLD twice, once for
    // each exchange, and give 4 lots and 5600000.
    QCOMPARE(line.mid(31, 11).trimmed(), QByteArray("2800000"));
    QCOMPARE(text.count("FUT GOLD"), 2);  // A01 and BRK, once each
}

// A blank exchange takes every exchange: the cash products as well as the
// derivative symbols.
void TestSaudaReports::cumulativeOverAllExchangesKeepsCashTrades() {
    const QByteArray text = runFile(cumulative(QString()));
    // The name is cut to 11 characters, as "INFOSYS TEC" below is too. With the type and the cut
    // code this makes 23 characters, which ends before the quantity read at position 24 in the
    // test above.
    QVERIFY(text.contains("EQ  RELIANCE IN(RELIANC"));
    QVERIFY(text.contains("EQ  INFOSYS TEC(INFY)"));
    QVERIFY(text.contains("FUT NIFTY"));
    QVERIFY(text.contains("FUT GOLD"));
    // The empty exchange argument is printed as ALL in the heading.
    QVERIFY(text.contains("EX. : ALL, PERIOD : 01/03/2009 - 31/03/2009"));
}

void TestSaudaReports::exactCopies_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("newPage");
    // 3 members x 3 copy counts x 2 page settings give 18 rows, each run as a test of its own.
    for (const char* member : {"SaudaSummary", "SaudaSumm_Cummulative", "cumu_SaudaRegister"})
        for (int copies : {1, 2, 3})
            for (int newPage : {0, 1})
                QTest::addRow("%s copies %d new page %d", member, copies, newPage)
                    << QString::fromLatin1(member) << copies << newPage;
}

// Each party's section is written exactly as many times as copies were asked.
void TestSaudaReports::exactCopies() {
    QFETCH(QString, member);
    QFETCH(int, copies);
    QFETCH(int, newPage);
    reportcases::Request r;
    r.member = member;
    r.copies = copies;
    r.newPage = newPage;
    r.lengths = QStringLiteral("72/72");
    QByteArray marker;
    if (member == QLatin1String("SaudaSummary")) {
        r.arguments = {QStringLiteral("NSE-FO"), QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"),
                       QString(), QStringLiteral("2009001"), true, QStringLiteral("Format 1")};
        r.output = QStringLiteral("SaudSumm-tester.txt");
        r.expects << QStringLiteral("message|Report Generated Sucessfully.|information");
        marker = "C03    - CHETAN SHAH";
    } else if (member == QLatin1String("SaudaSumm_Cummulative")) {
        // This replaces the whole request, so the copies and the page setting made above are lost
        // and have to be set again on the new one.
        r = [&] {
            reportcases::Request c = cumulative(QStringLiteral("NSE-FO"));
            c.copies = copies;
            c.newPage = newPage;
            return c;
        }();
        marker = "C03    - CHETAN SHAH";
    } else {
        r.arguments = {QStringLiteral("NSE-FO"), QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"),
                       QString(), QString()};
        r.output = QStringLiteral("Bill-tester.txt");
        r.expects << QStringLiteral("message|Report Generated Sucessfully.|information");
        // This marker closes a series, not a party, so one copy holds several of them and needs
        // its own expected count below.
        marker = "SERIES TOTAL ->";
    }
    const QByteArray text = runFile(r);
    // Without this check a failed run would show up further down as a marker count of 0, with no
    // reason given.
    QVERIFY2(!text.startsWith("failed"), text.constData());
    // The register closes 9 series in all: A01 3, B02 2, C03 1, BRK 3.
    const qsizetype once = member == QLatin1String("cumu_SaudaRegister") ? 9 : 1;
    // With 3 copies the register must hold 9 x 3 = 27 markers and a summary 1 x 3 = 3. This also
    // rules out an empty text, which would pass the page check that follows.
    QCOMPARE(text.count(marker), once * copies);
    // Every page is whole: 72 lines each.
    QCOMPARE(text.count("\r\n") % 72, 0);
}

// The register's balance section carried no figures: it is left out, so the
// net amount is followed by the page's filling.
void TestSaudaReports::registerLeavesOutTheEmptyBalancePair() {
    reportcases::Request r;
    r.member = QStringLiteral("cumu_SaudaRegister");
    r.arguments = {QStringLiteral("NSE-FO"), QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"),
                   QStringLiteral("A01"), QString()};
    r.output = QStringLiteral("Bill-tester.txt");
    r.lengths = QStringLiteral("72/72");
    r.header = 0;
    r.expects << QStringLiteral("message|Report Generated Sucessfully.|information");
    const QByteArray text = runFile(r);
    // Splitting at the line feed leaves a carriage return on each line; the trimmed() below takes
    // it off before the comparison.
    const QList<QByteArray> lines = text.split('\n');
    // The loop does not stop at its first match, so net ends on the last line with a CR or DR
    // amount.
    qsizetype net = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(" CR") || lines[i].contains(" DR")) net = i;
    // Still -1 when no amount was found, and then the loop below would start at the top of the
    // text.
    QVERIFY(net > 0);
    // Only filling follows until the footer's marker line.
    for (qsizetype i = net + 1; i < lines.size() && !lines[i].contains("---MORVALE"); ++i)
        QCOMPARE(lines[i].trimmed(), QByteArray());
    // The literal is split because a hex escape takes in all hex digits that follow, and E and F
    // are such digits. The bytes looked for are ESC E and ESC F with no text between them.
    QVERIFY(!text.contains("\x1b" "E\x1b" "F"));
}

// A filter with quotes and SQL words selects nothing and harms nothing.
void TestSaudaReports::partyFilterIsBound() {
    for (const QString& member : {QStringLiteral("SaudaSummary"), QStringLiteral("SaudaSumm_Cummulative"),
                                  QStringLiteral("cumu_SaudaRegister")}) {
        reportcases::Request r;
        r.member = member;
        // Pasted into a quoted condition, this text would close the quote and make the condition
        // true for all rows. Bound as a value, it is a code that no party has.
        const QString filter = QStringLiteral("A01' OR '1'='1");
        if (member == QLatin1String("SaudaSummary"))
            r.arguments = {QStringLiteral("NSE-FO"), QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"),
                           filter, QStringLiteral("2009001"), true, QStringLiteral("Format 1")};
        else if (member == QLatin1String("SaudaSumm_Cummulative"))
            r.arguments = {QStringLiteral("NSE-FO"), QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"),
                           filter};
        else
            r.arguments = {QStringLiteral("NSE-FO"), QStringLiteral("01/03/2009"), QStringLiteral("31/03/2009"),
                           QStringLiteral("A01"), QStringLiteral("X' OR '1'='1")};
        // The expectation is put into the request before Run receives it. The register words its
        // message differently from the two summaries.
        r.expects << (member == QLatin1String("cumu_SaudaRegister") ? QStringLiteral("message|Record not found.")
                                                                    : QStringLiteral("message|No records found."));
        QTemporaryDir reports;
        const QString folder = reports.filePath(QStringLiteral("Report"));
        // Run is used directly because runFile ends by reading a printed file, and here there must
        // be none.
        reportcases::Run run(folder, m_db, r);
        QVERIFY(run.invoke(r));
        QVERIFY2(run.prompter.ok(), qPrintable(run.prompter.problems()));
        // A folder that does not exist also lists no files, so this holds whether or not the run
        // created it.
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    }
}

// The program's way: the engine library by its ProgID, the member by name;
// the file lands in the installation's Report folder.
void TestSaudaReports::throughTheComponent() {
    ScriptedPrompter prompter;
    // Registration comes first so that createObject can find the library by its ProgID.
    QVERIFY(RegUnReg(QStringLiteral(QUILLON_BIN_DIR "/") + kReportLibrary, QString(), prompter));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    const QString folder = casesFolder21(QStringLiteral("cumsummary/nse-fo"));
    const reportcases::Request r = reportcases::readRequest(folder + QStringLiteral("/request.txt"));

    RecordingCommands commands;
    FixedClock clock;
    FakeHost host;
    host.user = QStringLiteral("tester");
    std::unique_ptr<IPrintEngine> engine = createObject<IPrintEngine>(QStringLiteral("QNPrint.Print"));
    QVERIFY(engine);
    // The engine gets bare pointers to these four objects. They are declared before it, so they
    // are destroyed after it.
    engine->setHost(ComponentHost{&prompter, &commands, &clock, &host});
    engine->OwnerSetting(QStringLiteral("Quillon Securities Ltd"), QStringLiteral("12 Market Road"),
                         QStringLiteral("Fort"), QStringLiteral("Mumbai"), QString());
    // The settings go by position. Those the case's request holds are taken from it, so that the
    // output can match its expected file.
    engine->SetProperties(r.pageSize, r.lengths, r.copies, m_db, r.header, 1, QStringLiteral("LPT1"), r.newPage,
                          QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2, r.dateTime, QString());
    QVariantList args = r.arguments;
    QVERIFY(engine->invoke(r.member, args));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));

    // No report folder is set on this engine, so the file is looked for under the installation and
    // not in a temporary folder.
    const QString file = reportFolder(installationFolder()) + QStringLiteral("/SaudSumm-tester.txt");
    const QByteArray actual = reportcases::readAll(file);
    const QByteArray expected = reportcases::readAll(folder + QStringLiteral("/expected.txt"));
    // Shows the first difference instead of two whole reports.
    QVERIFY2(actual == expected, qPrintable(reportcases::firstDifference(actual, expected)));
    QCOMPARE(commands.calls.size(), 1);
    QCOMPARE(commands.calls[0].arguments.last(), file);
}

QTEST_GUILESS_MAIN(TestSaudaReports)
#include "tst_saudareports.moc"
