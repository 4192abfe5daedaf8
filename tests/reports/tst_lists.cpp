// The client list (ClientRegister) and the product list (ScripReport), byte
// for byte, on a small year database made here.

#include "TextCompare.h"
#include "Database.h"
#include "Installation.h"
#include "Objects.h"
#include "Schema.h"
#include "TestDoubles.h"
#include "engine/Print.h"
#include "registers/Lists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports;

namespace {

using text_compare::readAll;
using text_compare::firstDifference;

// QUILLON_FIXTURES is joined to the path by the compiler, so the build must define it as a string
// literal; the fixtures are read from there and not from the working directory.
QString fixture(const QString& name) {
    return QStringLiteral(QUILLON_FIXTURES "/reports/lists/") + name;
}

// Shows where two report texts first differ, line by line.
// A year file with clients, books and products.
void makeYear(const QString& path) {
    Database db;
    db.open(path, Database::Mode::Create);
    createBaseTables(db);
    // The values are bound by position, so a row must keep the column order of the INSERT below.
    // The rows are mixed on purpose-relevant points: groups stand out of order to show the
    // sorting, "customer" in small letters must still count as a client, B01 has NULL for city and
    // phone, and A03 lies inside the range A01-B02 but is a GENERAL account and must stay out of
    // the list. A new customer here changes the expected files and the code lists in
    // clientFilters_data.
    const QVariantList parties[] = {
        // PtyCode, PtyName, Type, AcShort, Group, City, Phone
        {"A01", "Asha Traders", "CUSTOMER", "", "CLIENTS", "Pune", "020-245678"},
        {"A02", "Bharat Kumar & Sons Investment Consultants Pvt", "CUSTOMER", "", "CLIENTS", "Mumbai",
         "022-22001100"},
        {"B01", "Chetan Shah", "customer", "", "BRANCH", QVariant(), QVariant()},
        {"B02", "Deepa Rao", "CUSTOMER", "", "BRANCH", "Navi Mumbai Thane", "98200"},
        {"C01", "Zeta Capital", "CUSTOMER", "", "CLIENTS", "Nashik", "0253-11"},
        {"X01", "Xavier D'Souza", "CUSTOMER", "", "ALPHA", "Goa", ""},
        {"CASH", "Cash Book", "BOOK", "CASH", "CASH", "Pune", ""},
        {"OPB", "Opening Balance", "BOOK", "OPNG", "OPENING", "", ""},
        {"A03", "Brokerage Account", "GENERAL", "", "INCOME", "", ""},
    };
    for (const QVariantList& p : parties)
        db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, AcShort, \"Group\", City, Phone) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                p);
    // The rows are neither in exchange nor in name order, so a list in order of insertion would
    // fail the comparison. BSE-EQ has two products and NSE-EQ four; MCX has none, which
    // noRecordsFound relies on.
    const QVariantList products[] = {
        // ExCode, ScpCode, ScpName, MktLot
        {"NSE-EQ", "RELIANCE", "RELIANCE", 1},
        {"NSE-EQ", "INFY", "INFOSYS TECHNOLOGIES", 100},
        {"BSE-EQ", "500410", "ACC", 50},
        {"BSE-EQ", "500470", "TATA STEEL", QVariant()},
        {"NSE-EQ", "ABB", "ABB", 1234567},
        {"NSE-EQ", "HALF", "HALF LOT", 2.5},
    };
    for (const QVariantList& p : products)
        db.exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot) VALUES (?, ?, ?, ?)"), p);
}

// The defaults describe a printed half page with the owner block and the date; a test changes just
// the values it is about. dbPath has no default, so a test must set it before it builds its
// Request. In lengths the first number is the lines of a half page: "36/72" gives 36 lines,
// "14/72" gives 14.
struct Settings {
    QString pageSize = QStringLiteral("Half");
    QString lengths = QStringLiteral("36/72");
    int header = 1;
    QString printTo = QStringLiteral("Printer");
    QString mode = QStringLiteral("InBuilt");
    int dateTime = 1;
    QString style = QStringLiteral("Old");
    QString dbPath;
};

// One request as the program makes it: a fresh engine, the host, the owner,
// the settings and one member.
class Request {
public:
    // Everything the engine needs is set before the first call of run(). The explicit report
    // folder keeps the output inside a temporary directory; throughTheComponent leaves that call
    // out and so gets the installation's folder.
    Request(const QString& reportFolder, const Settings& s) {
        host.user = QStringLiteral("tester");
        engine.setHost(ComponentHost{&prompter, &commands, &clock, &host});
        engine.setReportFolder(reportFolder);
        engine.OwnerSetting(QStringLiteral("Quillon Securities Ltd"), QStringLiteral("12 Market Road"),
                            QStringLiteral("Fort"), QStringLiteral("Mumbai"), QStringLiteral("Unused line"));
        engine.SetProperties(s.pageSize, s.lengths, 2, s.dbPath, s.header, 1, QStringLiteral("LPT1"), 0, s.printTo,
                             s.mode, 2, s.dateTime, s.style);
    }
    // The result does not tell whether a report was made: the tests get true for an empty listing,
    // a missing database and a failed print command as well. That is why they also look at the
    // prompter, the recorded commands and the file.
    bool run(const QString& member, const QVariant& argument) {
        QVariantList args = {argument};
        return engine.invoke(member, args);
    }

    // The engine is handed pointers to these four members. They must stay declared before it:
    // members are destroyed in reverse order, so the engine goes first and its pointers stay valid
    // for its whole life.
    ScriptedPrompter prompter;
    RecordingCommands commands;
    // A fixed time is what lets a report with its date printed be compared byte for byte with a
    // stored file.
    FixedClock clock;
    FakeHost host;
    Print engine;
};

} // namespace

// Qt Test calls the private slots in the order of their declaration, initTestCase first, and runs
// a test once for each row of its _data slot. The tests share one year database, built once, so a
// test that changed its rows would disturb the later ones.
class TestLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void clientListOverPagesToPrinter();
    void clientListWithRangeToViewer();
    void clientFilters_data();
    void clientFilters();
    void productListAllExchangesToPrinter();
    void productListOfOneExchange();
    void titles_data();
    void titles();
    void noRecordsFound();
    void noRecordsWithoutPrompter();
    void databaseErrorIsShown();
    void printCommandFailureIsShown();
    void throughTheComponent();

private:
    // The directory is removed with its contents when the test object is destroyed; m_db and
    // m_reports are paths inside it.
    QTemporaryDir m_dir;
    QString m_db;
    QString m_reports;
};

// The Report folder is just named here, not created; making it is left to the engine when it
// writes a report.
void TestLists::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("F0108-09.db"));
    m_reports = m_dir.filePath(QStringLiteral("Report"));
    makeYear(m_db);
}

// 6 clients on pages of 14 lines with the owner block: 4 on the first page,
// 2 on the second; names and phones cut to their fields; printed raw.
void TestLists::clientListOverPagesToPrinter() {
    Settings s;
    s.lengths = QStringLiteral("14/72");
    s.dbPath = m_db;
    Request r(m_reports, s);
    QVERIFY(r.run(QStringLiteral("ClientRegister"), QString()));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));

    const QString file = QDir(m_reports).filePath(QStringLiteral("ClientReg-tester.txt"));
    const QByteArray actual = readAll(file);
    const QByteArray expected = readAll(fixture(QStringLiteral("ClientReg-pages.txt")));
    QVERIFY(!expected.isEmpty());
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
    // Two pages of 14 lines make 28, so the last page is filled up to its full length even with
    // two clients on it. The count is checked apart from the comparison, so that an expected file
    // stored with the wrong length is noticed too.
    QCOMPARE(actual.count("\r\n"), 28);

    QCOMPARE(r.commands.calls.size(), 1);
    QCOMPARE(r.commands.calls[0].program, QStringLiteral("lp"));
    QCOMPARE(r.commands.calls[0].arguments,
             (QStringList{QStringLiteral("-o"), QStringLiteral("raw"), file}));
    // The command must not be detached: its exit status is needed to report a failed print, as
    // printCommandFailureIsShown expects.
    QVERIFY(!r.commands.calls[0].detached);
    QVERIFY(r.commands.opened.isEmpty());
}

// A range filter in the title and the query, no owner block, no date, a
// third of a page, and the file shown in the desktop's viewer.
void TestLists::clientListWithRangeToViewer() {
    Settings s;
    s.pageSize = QStringLiteral("1/3 Page");
    s.header = 0;
    s.dateTime = 0;
    s.printTo = QStringLiteral("Preview");
    s.mode = QStringLiteral("Notepad");
    s.style = QStringLiteral("New");  // the list has its text form only
    s.dbPath = m_db;
    Request r(m_reports, s);
    // The range takes in A01, A02, B01 and B02. A03 falls between its ends too, but is no
    // customer.
    QVERIFY(r.run(QStringLiteral("ClientRegister"), QStringLiteral("A01-B02")));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));

    const QString file = QDir(m_reports).filePath(QStringLiteral("ClientReg-tester.txt"));
    const QByteArray actual = readAll(file);
    const QByteArray expected = readAll(fixture(QStringLiteral("ClientReg-range.txt")));
    QVERIFY(!expected.isEmpty());
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
    // A third of the 72 lines in the default lengths is 24, again with the page filled to its end.
    QCOMPARE(actual.count("\r\n"), 24);
    QVERIFY(r.commands.calls.isEmpty());
    // In this mode the file is handed to the viewer and no print command may run, hence the empty
    // list of calls above.
    QCOMPARE(r.commands.opened, QStringList{file});
}

// The expected codes stand in the order of the report, by group first: ALPHA (X01), BRANCH (B01,
// B02), CLIENTS (A01, A02, C01). So "A02-B01-C01" is read as A02 to B01, drops C01, and lists B01
// before A02. In the patterns "?" stands for one character and "#" for one digit: "?0#" fits A03
// as well, which is left out for its type, while OPB fails at its second character.
void TestLists::clientFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("blank") << "  " << QStringList{"X01", "B01", "B02", "A01", "A02", "C01"};
    QTest::newRow("range") << "A01-B02" << QStringList{"B01", "B02", "A01", "A02"};
    QTest::newRow("range of the first two pieces") << "A02-B01-C01" << QStringList{"B01", "A02"};
    QTest::newRow("list, trimmed, any case") << " c01 ,a01" << QStringList{"A01", "C01"};
    QTest::newRow("pattern") << "B*" << QStringList{"B01", "B02"};
    QTest::newRow("pattern with digit") << "?0#" << QStringList{"X01", "B01", "B02", "A01", "A02", "C01"};
    QTest::newRow("a book is no client") << "CASH" << QStringList{};
}

void TestLists::clientFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, codes);
    Settings s;
    // All six clients must fit on one page, since the loop below skips one header and stops at the
    // first empty line.
    s.pageSize = QStringLiteral("Full");
    s.dbPath = m_db;
    Request r(m_reports, s);
    // The expectation has to be in place before the run, because the prompter is asked during it.
    if (codes.isEmpty()) r.prompter.expectMessage(QStringLiteral("No records found."), Icon::Critical);
    // The rows write to the same file name. Without the removal, a row that produces no report
    // would read the listing of the row before it and the empty case would fail.
    QFile::remove(QDir(m_reports).filePath(QStringLiteral("ClientReg-tester.txt")));
    QVERIFY(r.run(QStringLiteral("ClientRegister"), filter));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));

    const QByteArray text = readAll(QDir(m_reports).filePath(QStringLiteral("ClientReg-tester.txt")));
    QStringList listed;
    const QList<QByteArray> lines = text.split('\n');
    // Body lines follow the header's 7 lines and end before the empty filling.
    for (qsizetype i = 7; i < lines.size(); ++i) {
        // The text is split at "\n", so each line still ends in "\r". Trimming takes that off;
        // otherwise a filling line would not count as empty and the loop would go on collecting
        // blank codes.
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) break;
        // The code stands in the first six characters of the line; the second trim removes the
        // blanks that pad a shorter one such as "A01".
        listed << QString::fromLatin1(line.left(6)).trimmed();
    }
    QCOMPARE(listed, codes);
}

// Every exchange, by exchange and name; cut names, a market lot of 7 digits,
// one with a fraction, one without a value; 36 lines of a half page.
void TestLists::productListAllExchangesToPrinter() {
    Settings s;
    s.dbPath = m_db;
    Request r(m_reports, s);
    QVERIFY(r.run(QStringLiteral("ScripReport"), QString()));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));

    const QString file = QDir(m_reports).filePath(QStringLiteral("ScripReg-tester.txt"));
    const QByteArray actual = readAll(file);
    const QByteArray expected = readAll(fixture(QStringLiteral("ScripReg-all.txt")));
    QVERIFY(!expected.isEmpty());
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
    // Six products need one page, so the count is the 36 lines of a single half page.
    QCOMPARE(actual.count("\r\n"), 36);
    QCOMPARE(r.commands.calls.size(), 1);
    QCOMPARE(r.commands.calls[0].arguments.last(), file);
}

void TestLists::productListOfOneExchange() {
    Settings s;
    s.pageSize = QStringLiteral("1/3 Page");
    s.header = 0;
    s.printTo = QStringLiteral("Preview");
    s.mode = QStringLiteral("Notepad");
    // "Both" still gives one text file, as "New" does for the client list: the viewer is opened
    // once, with that file.
    s.style = QStringLiteral("Both");
    s.dbPath = m_db;
    Request r(m_reports, s);
    QVERIFY(r.run(QStringLiteral("ScripReport"), QStringLiteral("BSE-EQ")));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));

    const QString file = QDir(m_reports).filePath(QStringLiteral("ScripReg-tester.txt"));
    const QByteArray actual = readAll(file);
    const QByteArray expected = readAll(fixture(QStringLiteral("ScripReg-bse.txt")));
    QVERIFY(!expected.isEmpty());
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
    QCOMPARE(r.commands.opened, QStringList{file});
}

// A dash is looked for before a comma: "A01-B02,C03" becomes the two pieces "A01" and "B02,C03",
// and of "A01-B02-C03" the third piece is dropped. A list is trimmed and joined again with ", "
// but keeps its small letters, although the query ignores case. A single pattern stays untouched,
// even its trailing blank. Filters of blanks count as empty.
void TestLists::titles_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("product");
    QTest::newRow("empty") << "" << "" << "PARTY MASTER" << "PRODUCT MASTER FOR EX. : ALL";
    QTest::newRow("blank") << "   " << "  " << "PARTY MASTER" << "PRODUCT MASTER FOR EX. : ALL";
    QTest::newRow("range") << "A01-B02-C03" << "NSE-EQ" << "PARTY MASTER FOR A/C : A01 - B02"
                           << "PRODUCT MASTER FOR EX. : NSE-EQ";
    QTest::newRow("range before list") << "A01-B02,C03" << "BSE-EQ" << "PARTY MASTER FOR A/C : A01 - B02,C03"
                                       << "PRODUCT MASTER FOR EX. : BSE-EQ";
    QTest::newRow("list") << " a01 , b02,c03" << "MCX" << "PARTY MASTER FOR A/C : a01, b02, c03"
                          << "PRODUCT MASTER FOR EX. : MCX";
    QTest::newRow("pattern as typed") << "A* " << "x" << "PARTY MASTER FOR A/C : A* " << "PRODUCT MASTER FOR EX. : x";
}

void TestLists::titles() {
    QFETCH(QString, filter);
    QFETCH(QString, exchange);
    QFETCH(QString, client);
    QFETCH(QString, product);
    QCOMPARE(registers::clientListTitle(filter), client);
    QCOMPARE(registers::productListTitle(exchange), product);
}

// The folder is new, so a file found in it could come from these two runs alone. "Z*" must find
// nothing although a client is named Zeta Capital, because the filter is matched with the code.
void TestLists::noRecordsFound() {
    QTemporaryDir reports;
    const QString folder = reports.filePath(QStringLiteral("Report"));
    Settings s;
    s.dbPath = m_db;
    for (const auto& [member, argument] : {std::pair{QStringLiteral("ScripReport"), QStringLiteral("MCX")},
                                           std::pair{QStringLiteral("ClientRegister"), QStringLiteral("Z*")}}) {
        // A fresh Request for each member starts with an empty prompter and no recorded commands,
        // so the first run cannot hide a fault in the second.
        Request r(folder, s);
        r.prompter.expectMessage(QStringLiteral("No records found."), Icon::Critical);
        QVERIFY(r.run(member, argument));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        QCOMPARE(r.prompter.shown().first().title, QString());  // the application title
        QVERIFY(r.commands.calls.isEmpty());
        QVERIFY(r.commands.opened.isEmpty());
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    }
}

// setHost is left out here. The first call reaches the point where a message is due, the second
// the point where a finished file is to be printed; both must return normally with nobody to tell.
void TestLists::noRecordsWithoutPrompter() {
    QTemporaryDir reports;
    Settings s;
    s.dbPath = m_db;
    Print engine;
    engine.setReportFolder(reports.filePath(QStringLiteral("Report")));
    engine.SetProperties(s.pageSize, s.lengths, 1, s.dbPath, 1, 1, QString(), 0, s.printTo, s.mode, 2, 1, s.style);
    QVariantList args = {QStringLiteral("MCX")};
    QVERIFY(engine.invoke(QStringLiteral("ScripReport"), args));
    // Without a host nothing can be printed; the failure is not shown either.
    args = {QStringLiteral("NSE-EQ")};
    QVERIFY(engine.invoke(QStringLiteral("ScripReport"), args));
    // With no host there is no user name, so nothing follows the dash in the file name. That the
    // file exists shows it is written before printing is tried.
    QVERIFY(QFileInfo::exists(reports.filePath(QStringLiteral("Report/ScripReg-.txt"))));
}

void TestLists::databaseErrorIsShown() {
    QTemporaryDir reports;
    Settings s;
    // The path lies in a new temporary directory, so the file cannot exist.
    s.dbPath = reports.filePath(QStringLiteral("missing.db"));
    Request r(reports.filePath(QStringLiteral("Report")), s);
    r.prompter.expectMessage(QStringLiteral("Could not find file '%1'.").arg(s.dbPath), Icon::Critical);
    QVERIFY(r.run(QStringLiteral("ClientRegister"), QString()));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    QVERIFY(r.commands.calls.isEmpty());
    // The database is opened before any output is prepared: after a failure there is not even an
    // empty Report folder.
    QVERIFY(!QFileInfo::exists(reports.filePath(QStringLiteral("Report"))));
}

void TestLists::printCommandFailureIsShown() {
    QTemporaryDir reports;
    Settings s;
    s.dbPath = m_db;
    Request r(reports.filePath(QStringLiteral("Report")), s);
    // The recorded command returns this status in place of a real one; it must be set before the
    // run.
    r.commands.exitCode = 1;
    r.prompter.expectMessage(
        QStringLiteral("The print command \"lp\" failed (exit status 1): the report was not printed."),
        Icon::Critical);
    QVERIFY(r.run(QStringLiteral("ScripReport"), QStringLiteral("NSE-EQ")));
    QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
    // The file was finished before the print command was tried.
    QCOMPARE(readAll(reports.filePath(QStringLiteral("Report/ScripReg-tester.txt"))).count("\r\n"), 36);
}

// The program's way: the engine library registered, a fresh object by ProgID,
// the member called by name; the file lands in the installation's Report
// folder, named by the host's user.
void TestLists::throughTheComponent() {
    // The order matters: the library is registered before an object is created by its ProgID. The
    // prompter, commands, clock and host are declared before the engine, so they are destroyed
    // after it and its pointers to them stay valid.
    ScriptedPrompter prompter;
    QVERIFY(RegUnReg(QStringLiteral(QUILLON_BIN_DIR "/") + kReportLibrary, QString(), prompter));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));

    RecordingCommands commands;
    FixedClock clock;
    FakeHost host;
    host.user = QStringLiteral("tester");
    std::unique_ptr<IPrintEngine> engine = createObject<IPrintEngine>(QStringLiteral("QNPrint.Print"));
    QVERIFY(engine);
    engine->setHost(ComponentHost{&prompter, &commands, &clock, &host});
    engine->OwnerSetting(QStringLiteral("Quillon Securities Ltd"), QStringLiteral("12 Market Road"),
                         QStringLiteral("Fort"), QStringLiteral("Mumbai"), QString());
    engine->SetProperties(QStringLiteral("Half"), QStringLiteral("36/72"), 1, m_db, 1, 1, QStringLiteral("LPT1"), 0,
                          QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2, 1, QString());
    QVariantList args = {QString()};
    QVERIFY(engine->invoke(QStringLiteral("ScripReport"), args));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));

    const QString file = reportFolder(installationFolder()) + QStringLiteral("/ScripReg-tester.txt");
    const QByteArray actual = readAll(file);
    // The expected file is the one of productListAllExchangesToPrinter, although the last owner
    // line, the third property and the style differ from that test: none of them may change the
    // text of this list.
    const QByteArray expected = readAll(fixture(QStringLiteral("ScripReg-all.txt")));
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
    QCOMPARE(commands.calls.size(), 1);
    QCOMPARE(commands.calls[0].arguments.last(), file);
}

// The guiless main starts a QCoreApplication, so the tests run without a display; messages and the
// viewer have to go through the test doubles.
QTEST_GUILESS_MAIN(TestLists)
#include "tst_lists.moc"
