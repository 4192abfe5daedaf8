// The clientwise IM/MTM status register: the margin report class's figures,
// its text register byte for byte, its two questions, the template routine's
// rows and formulas, and the failures (a bad settlement or date, no client).
//
// The year file is the settlement fixture with the rows of this register
// added: FO0905 (not billed) has positions on 07/04/2009 marked to that day's
// closing rates, margin debits and charges of that day; clients carry
// family codes.

#include "TemplateRequest.h"
#include "../ReportCase.h"

#include "Database.h"
#include "IniFile.h"
#include "Installation.h"
#include "TestDoubles.h"
#include "VB.h"
#include "engine/Print.h"
#include "templates/MarginReport.h"
#include "templates/TemplateRender.h"
#include "templates/TemplateViewer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::reports;
using namespace quillon::reports::templates;
using report_case::firstDifference;
using report_case::readAll;

namespace {

// The prompts and messages are matched as whole texts, line break and spelling included, so a
// change of wording in the program has to be made here too.
const QString kSort = QStringLiteral("Pl. select Sort Order.\n(1 - Namewise, 2 - Codewise)");
const QString kBreakup = QStringLiteral("Group break-up ?\n(Y/N)");
const QString kDone = QStringLiteral("Report Generated Sucessfully.");
const QString kNoRecords = QStringLiteral("No records found.");

// QUILLON_FIXTURES is a string literal set by the build; the compiler joins it to the path behind
// it, so it must stay a macro and cannot become a variable.
QString caseRoot() {
    return QStringLiteral(QUILLON_FIXTURES "/reports/templates/Mrgn");
}

// The register's rows over the settlement fixture.
//   C01 (family f1): long 50 NIFTY at 3011 in FO0905, rate 3020 on 07/04:
//       +450, charges 11.25; margin debit 20000 on 07/04.
//   C03 (F2): 10 XYZ bought at 100 and sold at 104: squared off, +40.
//   C04 (F2): long 100 ABC at 50, rate 55: +500; margin debit 1500. A
//       later trade (08/04) and an earlier rate (06/04) do not count.
//   C05: nothing at all. BRK1 takes the other side of every trade.
void addMarginRows(const QString& path) {
    // This connection is closed when the function ends. Each test opens the file anew, so the rows
    // have to be in the file itself by then.
    Database db;
    db.open(path);
    Transaction tx(db);
    // Group is an SQL keyword, hence the quotes around the column name. Both new clients share
    // family F2 with C03, and C05 gets no trades, debits or charges below, which makes it the
    // client for the empty report.
    db.exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type, \"Group\", SubGroup) VALUES "
                           "('C04', 'Aarti Patel', 'CUSTOMER', 'CLIENT', 'F2'), "
                           "('C05', 'Eknath Rao', 'CUSTOMER', 'CLIENT', 'F2')"));
    // C01 gets the family code in lower case and C02 in upper case on purpose: the break-up must
    // put them in one family. A plain byte order would give F1, F2, f1 and move C01 behind C04 and
    // C03, which the row "by name within families" would show.
    db.exec(QStringLiteral("UPDATE Party SET SubGroup = 'f1' WHERE PtyCode = 'C01'"));
    db.exec(QStringLiteral("UPDATE Party SET SubGroup = 'F1' WHERE PtyCode = 'C02'"));
    db.exec(QStringLiteral("UPDATE Party SET SubGroup = 'F2' WHERE PtyCode = 'C03'"));
    // XYZ09APR gets no row in ScriptRate below. Its only position is squared off, so its result
    // comes from the two trade amounts alone.
    db.exec(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, Multiplier) VALUES "
                           "('NSE-FO', 'ABC09APR', 'FUTSTK ABC 30APR2009', 1), "
                           "('NSE-FO', 'XYZ09APR', 'FUTSTK XYZ 30APR2009', 1)"));
    // In each row the first party is the buyer and the second the seller, each with its own price.
    // The two XYZ rows swap the parties: C03 buys 10 at 100, then sells 10 at 104 to BRK1, which
    // leaves quantity 0 and 10 * 4 = 40. The trade of 08/04 lies after the report date; if it
    // counted, C04 would lose 100 * (60 - 55) = 500 on it and end at 0.
    settlement_fixture::insertFixtureTrades(
        db, {
                {"NSE-FO", "FO0905", "06/04/2009", "T", "FUTSTK", "ABC09APR", "FUTSTK ABC 30APR2009", 100, 50, 1,
                 "C04", 50, "BRK1", 50, nullptr, nullptr, nullptr, 0, 0, 0, 0},
                {"NSE-FO", "FO0905", "07/04/2009", "T", "FUTSTK", "XYZ09APR", "FUTSTK XYZ 30APR2009", 10, 100, 1,
                 "C03", 100, "BRK1", 100, nullptr, nullptr, nullptr, 0, 0, 0, 0},
                {"NSE-FO", "FO0905", "07/04/2009", "T", "FUTSTK", "XYZ09APR", "FUTSTK XYZ 30APR2009", 10, 104, 1,
                 "BRK1", 104, "C03", 104, nullptr, nullptr, nullptr, 0, 0, 0, 0},
                {"NSE-FO", "FO0905", "08/04/2009", "T", "FUTSTK", "ABC09APR", "FUTSTK ABC 30APR2009", 100, 60, 1,
                 "C04", 60, "BRK1", 60, nullptr, nullptr, nullptr, 0, 0, 0, 0},
            });
    // An unbilled cash settlement: its products live in ScriptEquity.
    db.exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillPrc, CfPrc) VALUES "
                           "('NSE-EQ', '2009067', '07/04/2009', '08/04/2009', 0, 0)"));
    // C04 buys 10 at 1500 from BRK1. With the rate of 1510 below that is +100 for C04 and -100 for
    // BRK1, the unbilled figures of the "cash segment" row.
    settlement_fixture::insertFixtureTrades(
        db, {{"NSE-EQ", "2009067", "07/04/2009", "T", "EQ", "RELIANCE", "RELIANCE INDUSTRIES LTD", 10, 1500, 1, "C04",
              1500, "BRK1", 1500, nullptr, nullptr, nullptr, 0, 0, 0, 0}});
    db.exec(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpRate, ScpDate) VALUES "
                           "('NSE-EQ', 'RELIANCE', 1510, '07/04/2009')"));
    // ABC09APR has two rates so that the test shows which one is used: 55 of the report date gives
    // C04 100 * 5 = 500, while 70 of the day before would give 2000.
    db.exec(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpRate, ScpDate) VALUES "
                           "('NSE-FO', 'NIFTY09APR', 3020, '07/04/2009'), ('NSE-FO', 'ABC09APR', 55, '07/04/2009'), "
                           "('NSE-FO', 'ABC09APR', 70, '06/04/2009')"));
    // Debits appear in ExIM with a minus sign: 20000 becomes -20000. They are entered for NSE-FO
    // but count by day on every exchange, so the "cash segment" row of figures_data expects them
    // as well.
    db.exec(QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, DrAmt, CrAmt) VALUES "
                           "('NSE-FO', 'FO0905', '07/04/2009', 'C01', 20000, 0), "
                           "('NSE-FO', 'FO0905', '07/04/2009', 'C04', 1500, 0)"));
    // The charges are dated 06/04 and still count in the figures as on 07/04. For C01 they reduce
    // the gain: 450 - 11.25 = 438.75, listed as 439. For BRK1 the charge is added: -1040 + 5 =
    // -1035.
    db.exec(QStringLiteral("INSERT INTO ChrgReg (ExCode, SettCode, ChrgDate, PtyCode, PtyName, GlCode, ChrgAmt) VALUES "
                           "('NSE-FO', 'FO0905', '06/04/2009', 'C01', 'Asha Traders', 'STT', 11.25), "
                           "('NSE-FO', 'FO0905', '06/04/2009', 'BRK1', 'Quillon Own Account', 'STT', 5)"));
    // A row some other workstation left in the year file's work table.
    db.exec(QStringLiteral("INSERT INTO vMrgnRpt (PtyCode, PtyName, PtyGroup, ExIM, Balance, UID) VALUES "
                           "('C02', 'Stale Row', 'CLIENT', 999, 999, 'OLD')"));
    // Without the commit the tests' own connections would not see any of these rows.
    tx.commit();
}

// One request as the program makes it, with the host's doubles.
struct Request : template_request::Request {
    // The defaults suit the tests that look at the viewer or at failures; textRegister passes page
    // size, lengths and header from its case file. The designated initialisers must keep the order
    // in which the base's options are declared.
    Request(const QString& reportFolder, const QString& db, const QString& style, const QString& pageSize = "Half",
            const QString& lengths = "36/72", int header = 1)
        : template_request::Request(db, {.reportFolder = reportFolder,
                                         .style = style,
                                         .header = header,
                                         .pageSize = pageSize,
                                         .lengths = lengths}) {}
    // Queues one pair of answers, sort order first, as the program asks them. A request that asks
    // more than once, by style or by a second run, needs one call for each time. Returns the
    // request so that calls can be chained.
    Request& answers(const QString& sort, const QString& breakup) {
        prompter.expectInput(kSort, sort);
        prompter.expectInput(kBreakup, breakup);
        return *this;
    }
    // The arguments go in as text, the date as dd/mm/yyyy; an empty party means all parties. True
    // does not mean that a report came out: the tests also expect it after a cancelled question
    // and after an error message.
    bool run(const QString& exchange, const QString& settlement, const QString& date, const QString& party = {}) {
        return invoke(QStringLiteral("ClMTMStatus"), {exchange, settlement, date, party});
    }
};

// One register row. ledger holds the column MTMMrgn and unbilled the column UBMrgn; balance is
// read from the table, not worked out here.
struct Figures {
    QString code;
    double exIM, unbilled, ledger, balance;
};

// The register rows of a run as (code, ExIM, UBMrgn, MTMMrgn, Balance).
QList<Figures> registerRows(Database& db) {
    QList<Figures> rows;
    // The plain table name finds the connection's TEMP table before the year file's table of the
    // same name, so db must be the connection the report ran on. The order by code makes the
    // result comparable whatever order the rows were written in.
    QSqlQuery q = db.exec(QStringLiteral("SELECT PtyCode, ExIM, UBMrgn, MTMMrgn, Balance FROM vMrgnRpt "
                                         "ORDER BY PtyCode"));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                     q.value(4).toDouble()});
    return rows;
}

// Joins the rows into one text, so that a failed comparison shows the whole register at once.
// Numbers are written with at most six significant digits: -133670 still prints in full, a
// seven-digit amount would not.
QString describe(const QList<Figures>& rows) {
    QStringList out;
    for (const Figures& f : rows)
        out << QStringLiteral("%1 %2 %3 %4 %5").arg(f.code).arg(f.exIM).arg(f.unbilled).arg(f.ledger).arg(f.balance);
    return out.join(QStringLiteral("; "));
}

} // namespace

// Qt Test runs initTestCase first and then each test slot, once for every row of its _data slot if
// it has one. All tests share the year file made at the start and only read it; the reports' work
// rows stay in TEMP tables. That is why the tests do not depend on each other's order.
class TestMarginReport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The path only, not an open connection. A test opens its own Database or passes the path to a
    // Request, so no work rows carry over between tests.
    QString m_db;
    QString m_reports;

private slots:
    // A failure here makes Qt Test skip all the other tests, since none can run without the year
    // file.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("F0109-10.db"));
        m_reports = m_dir.filePath(QStringLiteral("Report"));
        // The fixture has to come first: addMarginRows updates parties and adds trades to a
        // settlement that the fixture creates.
        settlement_fixture::makeSettlementFixture(m_db);
        addMarginRows(m_db);
    }

    // --- the computation -------------------------------------------------------

    void figures_data() {
        // The expected text is in the form of describe(): code, ExIM, UBMrgn, MTMMrgn, Balance.
        // For a client the balance is the sum, C01: -20000 + 439 - 3871 = -23432. For the broker
        // the last two count the other way: 0 + 1035 - 10 = 1025 in the unbilled case, -1000 - 0 -
        // 10 = -1010 in the billed one.
        QTest::addColumn<QString>("exchange");
        QTest::addColumn<QString>("settlement");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("expected");
        // Unbilled: C04 long 100 at 50 marked at 55 gains 500; C01 gains 450
        // less 11.25 of charges; C03's squared-off position keeps its 40; the
        // broker's side of all three loses, plus its own charge of 5, and
        // its positive net is receivable. C05 and OTH1 have nothing: not
        // listed. The year file's stale row never shows.
        QTest::newRow("unbilled") << "NSE-FO" << "FO0905" << "07/04/2009" << ""
                                  << "BRK1 0 -1035 10 1025; C01 -20000 439 -3871 -23432; C02 0 0 9490 9490; "
                                     "C03 0 40 -640 -600; C04 -1500 500 0 -1000";
        // Billed: no unbilled amount; the margin debits of the day on every
        // exchange (C01: 29800 + 99999 of NSE-CD).
        QTest::newRow("billed") << "NSE-FO" << "FO0904" << "03/04/2009" << ""
                                << "BRK1 -1000 0 10 -1010; C01 -129799 0 -3871 -133670; C02 -15000 0 9490 -5510; "
                                   "C03 0 0 -640 -640";
        // A cash settlement's products are found in ScriptEquity.
        QTest::newRow("cash segment") << "NSE-EQ" << "2009067" << "07/04/2009" << ""
                                      << "BRK1 0 -100 10 90; C01 -20000 0 -3871 -23871; C02 0 0 9490 9490; "
                                         "C03 0 0 -640 -640; C04 -1500 100 0 -1400";
        // The pattern finds FO0905 and gives the same figures as the full code. Of the party text
        // the first two parts are the ends of the range, both included; the third changes nothing.
        QTest::newRow("settlement pattern, party range") << "NSE-FO" << "FO09*5" << "07/04/2009" << "C03-C04-X"
                                                         << "C03 0 40 -640 -600; C04 -1500 500 0 -1000";
        // The blank after the comma is not part of the code. The rows come back in the order of
        // registerRows, not in that of the list.
        QTest::newRow("party list") << "NSE-FO" << "FO0905" << "07/04/2009" << "C04, BRK1"
                                    << "BRK1 0 -1035 10 1025; C04 -1500 500 0 -1000";
        // C05 fits the pattern too but has no figures, so it is left out here as well; BRK1 does
        // not fit.
        QTest::newRow("party pattern") << "NSE-FO" << "FO0905" << "07/04/2009" << "C0*"
                                       << "C01 -20000 439 -3871 -23432; C02 0 0 9490 9490; C03 0 40 -640 -600; "
                                          "C04 -1500 500 0 -1000";
    }
    void figures() {
        QFETCH(QString, exchange);
        QFETCH(QString, settlement);
        QFETCH(QString, date);
        QFETCH(QString, party);
        QFETCH(QString, expected);
        Database db;
        db.open(m_db);
        clsMrgnRpt report(db, QStringLiteral("T1"));
        // The date is taken from the optional without a test, so every row of figures_data needs a
        // date that parses. errors() handles the empty one differently.
        const int listed = report.FillMarginTables(exchange, settlement, *vb::parseDate(date), party);
        const QList<Figures> rows = registerRows(db);
        QCOMPARE(describe(rows), expected);
        // The return value is the number of parties listed, not of positions or of parties that
        // were looked at.
        QCOMPARE(listed, int(rows.size()));
    }

    // Checks the step before the register: one row for each party and product. IMMargin is NetAmt
    // - NetQty * rate. C01 bought 50: -150550 + 50 * 3020 = 450. BRK1 sold the same 50 at its own
    // price of 3010: 150500 - 151000 = -500. With quantity 0 the rate plays no part and NetAmt is
    // the result.
    void positionsOfTheRun() {
        Database db;
        db.open(m_db);
        clsMrgnRpt report(db, QStringLiteral("T1"));
        report.FillMarginTables(QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), QDate(2009, 4, 7), QString());
        // Net quantity sold less bought; the amount at the client's price.
        QSqlQuery q = db.exec(QStringLiteral("SELECT PtyCode, ScpCode, NetQty, NetAmt, IMMargin FROM vMTMMrgnRpt "
                                             "ORDER BY PtyCode, ScpCode"));
        QStringList got;
        while (q.next())
            got << QStringLiteral("%1 %2 %3 %4 %5").arg(q.value(0).toString(), q.value(1).toString()).arg(
                       q.value(2).toDouble()).arg(q.value(3).toDouble(), 0, 'f', 2).arg(q.value(4).toDouble());
        // These amounts are before charges. BRK1's three rows add up to -500 - 500 - 40 = -1040,
        // and the register shows -1035 once its charge is in; C01 has 450 here and 439 there.
        QCOMPARE(got, (QStringList{"BRK1 ABC09APR 100 5000.00 -500", "BRK1 NIFTY09APR 50 150500.00 -500",
                                   "BRK1 XYZ09APR 0 -40.00 -40", "C01 NIFTY09APR -50 -150550.00 450",
                                   "C03 XYZ09APR 0 40.00 40", "C04 ABC09APR -100 -5000.00 500"}));
    }

    void errors_data() {
        QTest::addColumn<QString>("exchange");
        QTest::addColumn<QString>("settlement");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("no such settlement") << "NSE-FO" << "FO0999" << "07/04/2009" << 12006
                                            << "Invalid settlement code specified.";
        // FO0905 exists, but not under MCX: a settlement is looked up by exchange and code
        // together.
        QTest::newRow("settlement of another exchange") << "MCX" << "FO0905" << "07/04/2009" << 12006
                                                        << "Invalid settlement code specified.";
        QTest::newRow("date before") << "NSE-FO" << "FO0905" << "03/04/2009" << 12005 << "Report date out of range.";
        QTest::newRow("date after") << "NSE-FO" << "FO0905" << "01/05/2009" << 12005 << "Report date out of range.";
        QTest::newRow("no date") << "NSE-FO" << "FO0905" << "" << 12005 << "Report date out of range.";
    }
    // Callers can tell the failures apart by number, so both the number and the text are fixed
    // here.
    void errors() {
        QFETCH(QString, exchange);
        QFETCH(QString, settlement);
        QFETCH(QString, date);
        QFETCH(int, number);
        QFETCH(QString, text);
        Database db;
        db.open(m_db);
        clsMrgnRpt report(db);
        try {
            // A text that gives no date is passed on as a null QDate, which the report must refuse
            // as out of range rather than work with.
            report.FillMarginTables(exchange, settlement, vb::parseDate(date).value_or(QDate()), QString());
            // Reached only if the call returned normally. QFAIL leaves the test function, so a
            // missing exception cannot pass unnoticed.
            QFAIL("no error");
        } catch (const MarginReportError& e) {
            QCOMPARE(e.number(), number);
            QCOMPARE(QString::fromUtf8(e.what()), text);
        }
    }

    // Six entries are cut to the first five without an error, while two are refused with error
    // 12009.
    void ownerInformation() {
        Database db;
        db.open(m_db);
        clsMrgnRpt report(db);
        report.setOwnerInfo({"A", "B", "C", "D", "E", "F"});
        QCOMPARE(report.OwnerInfo(), (QStringList{"A", "B", "C", "D", "E"}));
        try {
            report.setOwnerInfo({"A", "B"});
            QFAIL("no error");
        } catch (const MarginReportError& e) {
            QCOMPARE(e.number(), 12009);
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid owner information"));
        }
    }

    // --- the text register, byte for byte ---------------------------------------

    void textRegister_data() {
        // Every folder under caseRoot() is one case and gives the row its name. A new case needs
        // no code, only a folder with request.ini and expected.txt.
        QTest::addColumn<QString>("folder");
        for (const QString& name : QDir(caseRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            QTest::newRow(qPrintable(name)) << QDir(caseRoot()).filePath(name);
    }
    void textRegister() {
        QFETCH(QString, folder);
        const IniFile ini(folder + QStringLiteral("/request.ini"));
        // Reads one key of the section Request; the answers to the two questions are in the
        // section Prompts.
        auto v = [&](const char* key) { return ini.value(QStringLiteral("Request"), QString::fromLatin1(key)); };
        // Each case writes to a folder named after it, so a Mrgn.txt left by another case can
        // never be compared by mistake.
        const QString reports = m_dir.filePath(QFileInfo(folder).fileName());
        Request r(reports, m_db, QStringLiteral("Old"), v("PageSize"), v("Lengths"), v("Header").toInt());
        r.answers(ini.value(QStringLiteral("Prompts"), QStringLiteral("Sort")),
                  ini.value(QStringLiteral("Prompts"), QStringLiteral("Breakup")));
        r.prompter.expectMessage(kDone, Icon::Information);
        // The arguments are exchange|settlement|date|party. value() gives an empty text past the
        // end of the list, so a case for all parties may leave the last one out.
        const QStringList args = v("Arguments").split(u'|');
        QVERIFY(r.run(args.value(0), args.value(1), args.value(2), args.value(3)));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));

        const QString file = QDir(reports).filePath(QStringLiteral("Mrgn.txt"));
        // The register is handed on in exactly one command, with the file written as its last
        // argument.
        QCOMPARE(r.commands.calls.size(), 1);
        QCOMPARE(r.commands.calls[0].arguments.last(), file);
        const QByteArray actual = readAll(file);
        const QString expectedPath = folder + QStringLiteral("/expected.txt");
        // With this variable set the expected file is replaced by the output just made, and the
        // comparison below then compares the output with itself. Use it only to renew the files
        // after an intended change, and read the differences before keeping them. The block closes
        // the file, so its bytes are on disk when it is read again.
        if (qEnvironmentVariableIsSet("QUILLON_WRITE_EXPECTED")) {
            QFile out(expectedPath);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(actual);
        }
        const QByteArray expected = readAll(expectedPath);
        // A missing or empty expected file must fail with its path, not count as a match.
        QVERIFY2(!expected.isEmpty(), qPrintable(expectedPath));
        QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
        // Every page has the page length the previewer is handed.
        const int pageLength = v("PageLines").toInt();
        // Counts line ends, so the last page must be filled up as well: at 36 lines a page, 72
        // line ends pass and 71 fail. PageLines is the divisor, so every request.ini must give it,
        // above zero.
        QCOMPARE(actual.count("\r\n") % pageLength, 0);
    }

    // --- the two questions ------------------------------------------------------------

    void questions_data() {
        QTest::addColumn<QStringList>("sortAnswers");     // "<cancel>" for Cancel
        QTest::addColumn<QStringList>("breakupAnswers");
        QTest::addColumn<QString>("order");  // codes as the viewer gets them; empty: nothing shown
        QTest::addColumn<double>("breakup");
        // After a cancelled sort order the second question must not come up, hence the empty list
        // of answers for it.
        QTest::newRow("cancel sort order") << QStringList{"<cancel>"} << QStringList{} << "" << 0.0;
        QTest::newRow("cancel break-up") << QStringList{"1"} << QStringList{"<cancel>"} << "" << 0.0;
        // An empty answer, 0 and a text without a number bring the sort question back until 2 is
        // accepted; empty and blank answers bring back the second one. Cancel still ends the
        // request at that point.
        QTest::newRow("empty answers asked again, then cancel")
            << QStringList{"", "0", "abc", "2"} << QStringList{"", "  ", "<cancel>"} << "" << 0.0;
        // Aarti Patel (C04) comes before Asha Traders (C01). BRK1 stands first in spite of its
        // name, as the broker group is listed before the clients.
        QTest::newRow("1 by name") << QStringList{"1"} << QStringList{"n"} << "BRK1 C04 C01 C02 C03" << 0.0;
        QTest::newRow("2 by code") << QStringList{"2"} << QStringList{"N"} << "BRK1 C01 C02 C03 C04" << 0.0;
        // 7 is accepted and sorts by code just as 2 does. The break-up answer may have blanks
        // around it and may be in lower case.
        QTest::newRow("any other by code, break-up") << QStringList{"", "7"} << QStringList{"", " y "}
                                                     << "BRK1 C01 C02 C03 C04" << 1.0;
        // The family comes before the name: C01 and C02 of F1, then Aarti Patel (C04) and C03 of
        // F2. Without the break-up C04 would be the first client.
        QTest::newRow("by name within families") << QStringList{"1"} << QStringList{"Y"} << "BRK1 C01 C02 C04 C03"
                                                 << 1.0;
    }
    void questions() {
        QFETCH(QStringList, sortAnswers);
        QFETCH(QStringList, breakupAnswers);
        QFETCH(QString, order);
        QFETCH(double, breakup);
        Request r(m_reports, m_db, QStringLiteral("New"));
        // std::nullopt stands for Cancel, which differs from an empty answer: the empty one is
        // asked again, Cancel ends the request.
        for (const QString& a : sortAnswers)
            r.prompter.expectInput(kSort, a == QLatin1String("<cancel>") ? std::nullopt : std::optional<QString>(a));
        for (const QString& a : breakupAnswers)
            r.prompter.expectInput(kBreakup, a == QLatin1String("<cancel>") ? std::nullopt : std::optional<QString>(a));
        QVERIFY(r.run(QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), QStringLiteral("07/04/2009")));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        // An empty order marks the cancelled rows: the request ends quietly, with no message and
        // nothing in the viewer.
        if (order.isEmpty()) {
            QVERIFY(r.viewer.shown.isEmpty());
            return;
        }
        QCOMPARE(r.viewer.shown.size(), 1);
        const TemplateReport& shown = r.viewer.shown[0];
        QStringList codes;
        for (int i = 0; i < shown.rows.size(); ++i) codes << shown.value(i, QStringLiteral("PtyCode")).toString();
        QCOMPARE(codes.join(u' '), order);
        // The answer reaches the template as a number, 1 for the break-up and 0 for none, so the
        // comparison is with a numeric formula value and not with a text.
        QCOMPARE(shown.formulas.value(QStringLiteral("grpbreakup")), FormulaValue::ofNumber(breakup));
    }

    // --- the template routine ------------------------------------------------------------

    // The rows and formulas handed to the viewer, and their net amounts
    // equal to the text register's totals on the same request.
    void templateRows() {
        // Ties the two outputs together: the rows shown in the viewer are totalled here and
        // compared with the totals line of the text register.
        Request r(m_reports, m_db, QStringLiteral("New"));
        // The answers and arguments have to stay those of the case unbilled_codewise, whose
        // expected file is read below; otherwise the totals would belong to different requests.
        r.answers(QStringLiteral("2"), QStringLiteral("N"));
        QVERIFY(r.run(QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), QStringLiteral("07/04/2009")));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        QCOMPARE(r.viewer.shown.size(), 1);
        const TemplateReport& shown = r.viewer.shown[0];
        QCOMPARE(shown.templateFile, QStringLiteral("zclmtmrpt.rpt"));
        // The template finds its fields under these names, so they are compared letter for letter
        // and in order.
        QCOMPARE(shown.columns, (QStringList{"PtyCode", "PtyName", "PtyGroup", "FamilyCode", "ColletMrgn", "IMBal",
                                             "ExIM", "UBMrgn", "MTMMrgn", "Balance"}));
        QCOMPARE(shown.formulaText(QStringLiteral("subtitle")),
                 QStringLiteral("EX. : NSE-FO, SETTL : FO0905, AS ON : 07/04/2009"));
        QCOMPARE(shown.formulaText(QStringLiteral("ownname")), QStringLiteral("QUILLON SECURITIES LTD"));
        QCOMPARE(shown.formulaText(QStringLiteral("ownadd")), QStringLiteral("12 MARKET ROAD, FORT, MUMBAI 400001"));

        QStringList got;
        double receivable = 0, payable = 0;
        for (int i = 0; i < shown.rows.size(); ++i) {
            auto n = [&](const char* c) { return shown.value(i, QString::fromLatin1(c)).toDouble(); };
            got << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(shown.value(i, QStringLiteral("PtyCode")).toString(),
                            shown.value(i, QStringLiteral("PtyGroup")).toString())
                       .arg(n("ExIM")).arg(n("UBMrgn")).arg(n("MTMMrgn")).arg(n("Balance"));
            // marginSides needs the group because the sign means opposite things: a client's
            // negative balance is receivable and its positive one payable, while the broker's
            // positive balance is receivable.
            const MarginSides sides = marginSides(shown.value(i, QStringLiteral("PtyGroup")).toString(), n("Balance"));
            receivable += sides.receivable;
            payable += sides.payable;
        }
        QCOMPARE(got, (QStringList{"BRK1 BROKER 0 -1035 10 1025", "C01 CLIENT -20000 439 -3871 -23432",
                                   "C02 CLIENT 0 0 9490 9490", "C03 CLIENT 0 40 -640 -600",
                                   "C04 CLIENT -1500 500 0 -1000"}));

        // The text register of the same request: its totals line.
        const QByteArray text = readAll(caseRoot() + QStringLiteral("/unbilled_codewise/expected.txt"));
        const qsizetype at = text.indexOf("TOTAL : ");
        QVERIFY(at >= 0);
        const QByteArray totals = text.mid(at, text.indexOf('\r', at) - at);
        // The two amounts follow an escape sequence of two bytes, the escape character and one
        // more. The next 20 bytes hold both amounts padded with blanks, which simplified() reduces
        // to one blank between them.
        const QList<QByteArray> numbers = totals.mid(totals.indexOf('\x1b') + 2, 20).simplified().split(' ');
        QCOMPARE(numbers.size(), 2);
        QCOMPARE(receivable, numbers[0].toDouble());
        QCOMPARE(payable, numbers[1].toDouble());
        // The fixed amounts guard against both outputs changing together. Receivable is 1025 +
        // 23432 + 600 + 1000 = 26057; payable is C02's 9490 alone.
        QCOMPARE(receivable, 26057.0);
        QCOMPARE(payable, 9490.0);
    }

    // The template laid out: one page byte for byte, with the family
    // headings of the break-up and the totals of the net amount.
    void renderedPage() {
        Request r(m_reports, m_db, QStringLiteral("New"));
        // By name and with the break-up, since only then does the page carry family headings.
        r.answers(QStringLiteral("1"), QStringLiteral("Y"));
        QVERIFY(r.run(QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), QStringLiteral("07/04/2009")));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        QCOMPARE(r.viewer.shown.size(), 1);
        // compareFirstPage looks at the first page only, so the page count is checked separately;
        // a surplus second page would otherwise go unseen.
        QCOMPARE(renderTemplate(r.viewer.shown[0]).pages.size(), 1);
        template_request::compareFirstPage(
            r.viewer.shown[0], QStringLiteral(QUILLON_FIXTURES "/reports/templates/zclmtmrpt/unbilled_groups/page1.txt"));
    }

    // With style Both the text register runs first, with its own two questions and its success
    // message, and then the template asks both again. The answers differ between the two halves,
    // and the message expected in between fixes the order. The template half has no message of its
    // own.
    void bothStylesAskTwice() {
        Request r(m_dir.filePath(QStringLiteral("both")), m_db, QStringLiteral("Both"));
        r.answers(QStringLiteral("1"), QStringLiteral("N"));
        r.prompter.expectMessage(kDone, Icon::Information);
        r.answers(QStringLiteral("2"), QStringLiteral("Y"));
        QVERIFY(r.run(QStringLiteral("NSE-FO"), QStringLiteral("FO0904"), QStringLiteral("03/04/2009")));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        // One command from the text half and one report from the template half: neither output
        // replaces the other.
        QCOMPARE(r.commands.calls.size(), 1);
        QCOMPARE(r.viewer.shown.size(), 1);
        // Billed: no unbilled amount in any row.
        for (int i = 0; i < r.viewer.shown[0].rows.size(); ++i)
            QCOMPARE(r.viewer.shown[0].value(i, QStringLiteral("UBMrgn")).toDouble(), 0.0);
    }

    // --- failures ---------------------------------------------------------------------------

    // Errors are shown with the critical icon: no success message, no
    // output, no viewer.
    void failuresShown_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("settlement");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        // Both styles have to fail in the same way, so each failure is entered once for Old and
        // once for New.
        for (const char* style : {"Old", "New"}) {
            QTest::addRow("%s bad settlement", style) << style << "XX01" << "07/04/2009"
                                                      << "Invalid settlement code specified.";
            QTest::addRow("%s date out of range", style) << style << "FO0905" << "01/04/2009"
                                                         << "Report date out of range.";
        }
    }
    void failuresShown() {
        QFETCH(QString, style);
        QFETCH(QString, settlement);
        QFETCH(QString, date);
        QFETCH(QString, message);
        const QString folder = m_dir.filePath(QStringLiteral("fail-") + style);
        Request r(folder, m_db, style);
        // Both questions are expected before the error: a bad settlement or date comes to light
        // only after the user has answered.
        r.answers(QStringLiteral("1"), QStringLiteral("N"));
        r.prompter.expectMessage(message, Icon::Critical);
        QVERIFY(r.run(QStringLiteral("NSE-FO"), settlement, date));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        // A failed run must leave no trace: nothing printed or opened, nothing in the viewer and
        // no Mrgn.txt in the folder.
        QVERIFY(r.commands.calls.isEmpty());
        QVERIFY(r.commands.opened.isEmpty());
        QVERIFY(r.viewer.shown.isEmpty());
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("Mrgn.txt"))));
    }

    // No client listed: "No records found.", no success message, and the
    // file of an earlier run is neither printed nor shown.
    void noRecords_data() {
        QTest::addColumn<QString>("style");
        QTest::newRow("text") << "Old";
        QTest::newRow("template") << "New";
    }
    void noRecords() {
        QFETCH(QString, style);
        const QString folder = m_dir.filePath(QStringLiteral("none-") + style);
        // The folder has to exist before the old file can be put there, as QFile creates files but
        // not folders.
        QDir().mkpath(folder);
        const QString stale = QDir(folder).filePath(QStringLiteral("Mrgn.txt"));
        {
            // The inner block closes the file before the request runs, so the program finds it
            // complete on disk.
            QFile f(stale);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an earlier register\r\n");
        }
        Request r(folder, m_db, style);
        r.answers(QStringLiteral("1"), QStringLiteral("N"));
        r.prompter.expectMessage(kNoRecords, Icon::Critical);
        // C05 is a valid party without any figures, so settlement and date pass their checks and
        // only the register is empty.
        QVERIFY(r.run(QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), QStringLiteral("07/04/2009"),
                      QStringLiteral("C05")));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        QVERIFY(r.commands.calls.isEmpty());
        QVERIFY(r.commands.opened.isEmpty());
        QVERIFY(r.viewer.shown.isEmpty());
        // The earlier file must also keep its contents: an empty result neither empties nor
        // rewrites it.
        QCOMPARE(readAll(stale), QByteArray("an earlier register\r\n"));
    }

    // The work rows live in TEMP tables of the engine's connection: the year
    // file's vMrgnRpt gains no rows (its stale row is never listed), and a
    // second run on one engine starts afresh.
    void workRowsStayInTheConnection() {
        // Both runs use one Request and so one engine connection, whose TEMP tables are still
        // there when the second run starts. Two pairs of answers are queued because each run asks
        // again.
        Request r(m_reports, m_db, QStringLiteral("New"));
        r.answers(QStringLiteral("2"), QStringLiteral("N"));
        r.answers(QStringLiteral("2"), QStringLiteral("N"));
        QVERIFY(r.run(QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), QStringLiteral("07/04/2009")));
        QVERIFY(r.run(QStringLiteral("NSE-FO"), QStringLiteral("FO0905"), QStringLiteral("07/04/2009")));
        QVERIFY2(r.prompter.ok(), qPrintable(r.prompter.problems()));
        QCOMPARE(r.viewer.shown.size(), 2);
        // Five rows, not ten: the second run has to clear what the first one left. The next line
        // also compares the values and the order.
        QCOMPARE(r.viewer.shown[1].rows.size(), 5);
        QCOMPARE(r.viewer.shown[1].rows, r.viewer.shown[0].rows);

        // TEMP tables are visible only to the connection that made them, so a second connection
        // sees the year file's own tables: the one stale row in vMrgnRpt and nothing in
        // vMTMMrgnRpt. It opens the file read-only, so the check itself cannot change it.
        Database other;
        other.open(m_db, Database::Mode::ReadOnly);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM vMrgnRpt")).toInt(), 1);
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM vMTMMrgnRpt")).toInt(), 0);
    }
};

// Supplies main() and runs the class. The .moc include below is needed because a class with
// Q_OBJECT is defined in this .cpp; without it the generated meta-object code would be missing and
// the test would not link.
QTEST_MAIN(TestMarginReport)
#include "tst_marginreport.moc"
