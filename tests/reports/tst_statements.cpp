// The balance sheet and the profit and loss account: the account trees, the
// statement classes and their text reports, byte for byte on the small
// company of StatementsFixture.h (figures worked out there by hand), the
// comparative reports over the previous year's file (left byte for byte as
// it was), and the main program's two print items running them.
//
// Set QUILLON_WRITE_EXPECTED=1 to write the expected files from the reports
// made (then read every one of them before committing).

#include "TextCompare.h"
#include "StatementsFixture.h"

#include "Context.h"
#include "FinanceStatements.h"
#include "PrintItems.h"
#include "TestDoubles.h"
#include "finance/Statements.h"
#include "statements/StatementTree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using quillon::statements::BalanceSheet;
using quillon::statements::ProfitLossAccount;
using quillon::statements::StatementHost;
using quillon::statements::StatementQuery;
using quillon::statements::NextGroupCode;
using quillon::statements::NextScheduleCode;
using Settings = quillon::statements::StatementSettings;
namespace fx = statements_fixture;

namespace {

using text_compare::readAll;
using text_compare::firstDifference;

QByteArray digest(const QString& path) {
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256);
}

void compareWithExpected(const QString& actualPath, const QString& name) {
    const QString expectedFile = QStringLiteral(QUILLON_FIXTURES "/reports/statements/") + name;
    const QByteArray actual = readAll(actualPath);
    if (qEnvironmentVariableIsSet("QUILLON_WRITE_EXPECTED")) {
        QDir().mkpath(QFileInfo(expectedFile).path());
        QFile out(expectedFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual);
    }
    const QByteArray expected = readAll(expectedFile);
    QVERIFY2(!expected.isEmpty(), qPrintable(expectedFile));
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected)));
}

// A data folder of its own for every test, the current year file open.
struct Company {
    QTemporaryDir dir;
    Database db;
    ScriptedPrompter prompter;
    FixedClock clock;

    explicit Company(bool carriedForward = true) {
        fx::makeDataFolder(dir.path(), carriedForward);
        db.open(currentPath());
    }
    QString currentPath() const { return dir.filePath(fx::kCurrentFile); }
    QString previousPath() const { return dir.filePath(fx::kPreviousFile); }
    StatementHost host(const QString& uid = QStringLiteral("WS1")) {
        StatementHost h;
        h.yearCode = fx::kCurrentYear;
        h.companyCode = fx::kCompany;
        h.dataFolder = dir.path();
        h.yearFile = fx::kCurrentFile;
        h.uid = uid;
        h.prompter = &prompter;
        h.appTitle = QStringLiteral("Quillon");
        h.clock = &clock;
        h.pageSize = QStringLiteral("36/72");
        return h;
    }
    double balanceOf(const QString& table, const QString& code, const QString& uid = QStringLiteral("WS1")) {
        return db.scalar(QStringLiteral("SELECT Balance FROM %1 WHERE PtyCode = ? AND UID = ?").arg(table), {code, uid})
            .toDouble();
    }
};

quillon::statements::StatementSettings programSettings(bool balanceSheet, int format, bool schedules, bool comparative) {
    Settings s;
    s.reportFormat = format;
    s.printSchedules = schedules;
    s.comparative = comparative;
    s.prnScheduleLevel = balanceSheet ? 5 : 0;
    s.excludeZeroBalances = true;
    s.printHeader = true;
    s.printDateTime = true;
    s.reportSize = 2;
    s.ownerInformation = {QStringLiteral("QUILLON SECURITIES LTD"), QStringLiteral("12 MARKET ROAD"),
                          QStringLiteral("FORT"), QStringLiteral("MUMBAI 400001")};
    return s;
}

} // namespace

class TestStatements : public QObject {
    Q_OBJECT

private slots:
    void codes_data();
    void codes();
    void balanceSheetTree();
    void profitAndLossTree();
    void balanceSheetBuildsTheProfitAndLossTree();
    void workstationsKeepTheirOwnRows();
    void templateQueries();
    void textReports_data();
    void textReports();
    void comparativeLeavesThePreviousYearAlone();
    void firstYearIsNotComparative();
    void programItemsRunTheStatements();
    void programStatementThatCannotBePrinted_data();
    void programStatementThatCannotBePrinted();
    void yearEndCarryTakesTheBalanceSheet();
};

void TestStatements::codes_data() {
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("next");
    QTest::newRow("digit") << true << "0004" << "0005";
    QTest::newRow("9 to A") << true << "0009" << "000A";
    QTest::newRow("Z carries") << true << "000Z" << "0010";
    QTest::newRow("two carries") << true << "00ZZ" << "0100";
    QTest::newRow("A to B") << false << "A" << "B";
    QTest::newRow("Z to AA") << false << "Z" << "AA";
    QTest::newRow("AA to AB") << false << "AA" << "AB";
    QTest::newRow("AZ to BA") << false << "AZ" << "BA";
}

void TestStatements::codes() {
    QFETCH(bool, group);
    QFETCH(QString, from);
    QFETCH(QString, next);
    QCOMPARE(group ? NextGroupCode(from) : NextScheduleCode(from), next);
}

// The first balance sheet adds the missing system rows, puts the customers
// under the sundry groups by their balance (nil under the debtors), the
// year's profit on the profit and loss account and every ledger into the
// groups above it, however deep.
void TestStatements::balanceSheetTree() {
    Company c;
    BalanceSheet bs(c.host());
    bs.SetDBConnection(c.db);
    Settings s = programSettings(true, 1, true, false);
    bs.setSettings(s);
    QVERIFY(bs.BuildBalanceSheetTable(QStringLiteral("31/03/2009"), fx::kCurrentYear));
    QVERIFY2(c.prompter.ok(), qPrintable(c.prompter.problems()));

    // Three rows added, the existing "PLPY" row kept.
    QCOMPARE(c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Party WHERE PtyCode IN ('ZLSSCR', 'ZASSDR', 'ZPNLCY')"))
                 .toInt(),
             3);
    QCOMPARE(c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Party WHERE AcShort = 'PLPY'")).toInt(), 1);

    auto typeOf = [&](const QString& code) {
        return c.db.scalar(QStringLiteral("SELECT Type FROM vBS WHERE PtyCode = ?"), {code}).toString();
    };
    QCOMPARE(typeOf(QStringLiteral("A01")), QStringLiteral("SUNDRY CREDITORS"));
    QCOMPARE(typeOf(QStringLiteral("A02")), QStringLiteral("SUNDRY DEBITORS"));
    QCOMPARE(typeOf(QStringLiteral("A03")), QStringLiteral("SUNDRY DEBITORS"));

    const struct {
        const char* code;
        double balance;
    } expected[] = {
        {"CASH", -4100}, {"HDFC", -1350}, {"STK", -1500},  {"FURN", -400},  {"A02", -1500},
        {"A03", 0},      {"CAP", 6000},   {"ZPNLPY", 500}, {"ZPNLCY", 1850}, {"A01", 500},
        // groups: the sum of every ledger below them
        {"BANKS", -1350}, {"CURAS", -6950}, {"ZASSDR", -1500}, {"ASSET", -8850},
        {"CAPG", 6000},   {"ZLSSCR", 500},  {"LIAB", 8850},
    };
    for (const auto& e : expected) QCOMPARE(c.balanceOf(QStringLiteral("vBS"), QLatin1String(e.code)), e.balance);

    // Keys, levels and position codes down the asset side.
    QSqlQuery q = c.db.exec(
        QStringLiteral("SELECT PtyCode, \"Key\", \"Level\", PType, Schedule FROM vBS WHERE PtyCode IN "
                       "('ASSET', 'CURAS', 'BANKS', 'HDFC', 'LIAB', 'CAPG', 'ZLSSCR', 'ZASSDR', 'BROK') ORDER BY PtyCode"));
    QStringList rows;
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString()}
                    .join(u' ');
    // Codes by name from 0004 (NOCASE): Asha Traders 0004, BANK ACCOUNTS 0005,
    // Bharat Kumar 0006, Brokerage Received 0007, CAPITAL ACCOUNT 0008, Cash in
    // Hand 0009, Chetan Shah 000A, Closing Stock 000B, CURRENT ASSETS 000C,
    // DIRECT INCOME 000D, ..., HDFC Bank 000G, INCOME 000H, ..., SUNDRY
    // CREDITORS 000N, SUNDRY DEBITORS 000O.
    QCOMPARE(rows, (QStringList{
                       "ASSET 0002 0 AG ",
                       "BANKS 0002000C0005 2 AG C",
                       "BROK 000H000D0007 2  ",  // an income account: in no tree of the balance sheet
                       "CAPG 00030008 1 LG D",
                       "CURAS 0002000C 1 AG A",
                       "HDFC 0002000C0005000G 3 AL ",
                       "LIAB 0003 0 LG ",
                       "ZASSDR 0002000O 1 AG B",
                       "ZLSSCR 0003000N 1 LG E",
                   }));
}

// Income positive, expenses negative; the profit is their sum.
void TestStatements::profitAndLossTree() {
    Company c;
    ProfitLossAccount pnl(c.host());
    pnl.SetDBConnection(c.db);
    QCOMPARE(pnl.dblGetProfit(QStringLiteral("31/03/2009"), fx::kCurrentYear), 1850.0);
    QCOMPARE(c.balanceOf(QStringLiteral("vPNL"), QStringLiteral("INCOME")), 3650.0);
    QCOMPARE(c.balanceOf(QStringLiteral("vPNL"), QStringLiteral("EXPNS")), -1800.0);
    QCOMPARE(c.balanceOf(QStringLiteral("vPNL"), QStringLiteral("DINC")), 3500.0);
    // Rows under the asset and liability groups are not kept.
    QCOMPARE(c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM vPNL WHERE PtyCode IN ('CASH', 'ASSET', 'CAP')")).toInt(),
             0);
    // Before the first posting of the year there is no profit.
    QCOMPARE(pnl.dblGetProfit(QStringLiteral("31/03/2008"), fx::kCurrentYear), 0.0);
}

// The balance sheet build runs the profit and loss build of the same date
// and year: its workstation's vPNL is the tree a profit and loss object
// builds on its own (here on a second workstation), schedules and all.
void TestStatements::balanceSheetBuildsTheProfitAndLossTree() {
    Company c;
    BalanceSheet bs(c.host(QStringLiteral("WS1")));
    bs.SetDBConnection(c.db);
    bs.setSettings(programSettings(true, 1, true, false));
    QVERIFY(bs.BuildBalanceSheetTable(QStringLiteral("31/03/2009"), fx::kCurrentYear));
    QCOMPARE(c.balanceOf(QStringLiteral("vPNL"), QStringLiteral("INCOME")), 3650.0);
    QCOMPARE(c.balanceOf(QStringLiteral("vPNL"), QStringLiteral("EXPNS")), -1800.0);

    ProfitLossAccount pnl(c.host(QStringLiteral("WS2")));
    pnl.SetDBConnection(c.db);
    QVERIFY(pnl.BuildProfitLossTable(QStringLiteral("31/03/2009"), fx::kCurrentYear));
    auto treeOf = [&](const QString& uid) {
        QSqlQuery q = c.db.exec(QStringLiteral("SELECT PtyCode, PCode, Parent, \"Key\", \"Level\", PType, Balance, "
                                               "Schedule, AcShort FROM vPNL WHERE UID = ? ORDER BY PtyCode"),
                                {uid});
        QStringList rows;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 9; ++i) row << q.value(i).toString();
            rows << row.join(u'|');
        }
        return rows;
    };
    const QStringList built = treeOf(QStringLiteral("WS1"));
    QVERIFY(built.size() > 2);
    QCOMPARE(built, treeOf(QStringLiteral("WS2")));
    QVERIFY2(c.prompter.ok(), qPrintable(c.prompter.problems()));
}

void TestStatements::workstationsKeepTheirOwnRows() {
    Company c;
    BalanceSheet first(c.host(QStringLiteral("WS1")));
    first.SetDBConnection(c.db);
    QVERIFY(first.BuildBalanceSheetTable(QStringLiteral("31/03/2009"), fx::kCurrentYear));
    BalanceSheet second(c.host(QStringLiteral("WS2")));
    second.SetDBConnection(c.db);
    QVERIFY(second.BuildBalanceSheetTable(QStringLiteral("30/04/2008"), fx::kCurrentYear));
    // A second build of WS2 replaces only its own rows.
    QVERIFY(second.BuildBalanceSheetTable(QStringLiteral("30/04/2008"), fx::kCurrentYear));
    QCOMPARE(c.balanceOf(QStringLiteral("vBS"), QStringLiteral("A02"), QStringLiteral("WS1")), -1500.0);
    QCOMPARE(c.balanceOf(QStringLiteral("vBS"), QStringLiteral("A02"), QStringLiteral("WS2")), -2500.0);
    QCOMPARE(c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM vBS WHERE UID = 'WS1'")).toInt(),
             c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM vBS WHERE UID = 'WS2'")).toInt());
}

// The templates' queries: concise leaves out the top groups; comparative
// keeps a row whose previous year has a balance.
void TestStatements::templateQueries() {
    Company c;
    BalanceSheet bs(c.host());
    bs.SetDBConnection(c.db);
    Settings s = programSettings(true, 1, false, true);
    bs.setSettings(s);
    const StatementQuery q = bs.objGetBS_QRY(QStringLiteral("31/03/2009"), fx::kCurrentYear);
    QSqlQuery rows = c.db.exec(q.sql, q.values);
    QStringList codes;
    while (rows.next()) codes << rows.value(QStringLiteral("PtyCode")).toString();
    QVERIFY(!codes.contains(QStringLiteral("ASSET")));
    QVERIFY(!codes.contains(QStringLiteral("LIAB")));
    QVERIFY(codes.contains(QStringLiteral("CURAS")));
    QVERIFY(!codes.contains(QStringLiteral("BROK")));  // no position code
    QCOMPARE(c.db.scalar(QStringLiteral("SELECT PYBalance FROM vBS WHERE PtyCode = 'CASH'")).toDouble(), -2600.0);
    QVERIFY(c.db.scalar(QStringLiteral("SELECT PYBalance FROM vBS WHERE PtyCode = 'A03'")).isNull());
    QVERIFY(!codes.contains(QStringLiteral("OLDD")));

    ProfitLossAccount pnl(c.host());
    pnl.SetDBConnection(c.db);
    Settings d = programSettings(false, 2, false, false);
    pnl.setSettings(d);
    const StatementQuery p = pnl.objGetPNLAC_QRY(QStringLiteral("31/03/2009"), fx::kCurrentYear);
    QSqlQuery prow = c.db.exec(p.sql, p.values);
    QStringList pcodes;
    while (prow.next()) pcodes << prow.value(QStringLiteral("PtyCode")).toString();
    QCOMPARE(pcodes, (QStringList{"INCOME", "DINC", "BROK", "INTI", "EXPNS", "OFEX", "RENT", "SAL"}));
}

void TestStatements::textReports_data() {
    QTest::addColumn<bool>("balanceSheet");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("schedules");
    QTest::addColumn<bool>("comparative");
    QTest::addColumn<int>("size");
    QTest::addColumn<QDate>("asOf");
    const QDate yearEnd(2009, 3, 31);
    // Concise with the schedules of every labelled group, half pages of 36.
    QTest::newRow("bs-concise") << true << 1 << true << false << 2 << yearEnd;
    // Detailed: every ledger under its top group; sub-groups take a line.
    QTest::newRow("bs-detailed") << true << 2 << false << false << 2 << yearEnd;
    // Comparative against the previous year file, with schedules.
    QTest::newRow("bs-comparative") << true << 1 << true << true << 1 << yearEnd;
    QTest::newRow("pnl-concise") << false << 1 << true << false << 2 << yearEnd;
    QTest::newRow("pnl-detailed") << false << 2 << false << false << 2 << yearEnd;
    // Before the first posting: every row is left out with the zero
    // balances; the page still has its total and result lines at 0.00.
    QTest::newRow("pnl-empty") << false << 1 << false << false << 2 << QDate(2008, 3, 31);
    QTest::newRow("pnl-comparative") << false << 1 << false << true << 2 << yearEnd;
}

void TestStatements::textReports() {
    QFETCH(bool, balanceSheet);
    QFETCH(int, format);
    QFETCH(bool, schedules);
    QFETCH(bool, comparative);
    QFETCH(int, size);
    QFETCH(QDate, asOf);
    Company c;
    const QByteArray before = digest(c.previousPath());
    Settings s = programSettings(balanceSheet, format, schedules, comparative);
    s.reportSize = size;
    const QString file = c.dir.filePath(QStringLiteral("out.txt"));
    if (balanceSheet) {
        BalanceSheet bs(c.host());
        bs.SetDBConnection(c.db);
        bs.setSettings(s);
        QCOMPARE(bs.intGetBS(asOf, file), 0);
    } else {
        ProfitLossAccount pnl(c.host());
        pnl.SetDBConnection(c.db);
        pnl.setSettings(s);
        QCOMPARE(pnl.intGetPNLAC(asOf, file), 0);
    }
    QVERIFY2(c.prompter.ok(), qPrintable(c.prompter.problems()));
    compareWithExpected(file, QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".txt"));
    // Every page of the report and of the schedules has the page length.
    QCOMPARE(readAll(file).count("\r\n") % (size == 1 ? 72 : 36), 0);
    QCOMPARE(digest(c.previousPath()), before);
}

// The previous year's tree is built from its file opened read-only: its
// bytes stay as they were, and it gets no system rows and no work rows.
void TestStatements::comparativeLeavesThePreviousYearAlone() {
    Company c;
    const QByteArray before = digest(c.previousPath());
    QFile::setPermissions(c.previousPath(), QFile::ReadOwner);  // a write would fail loudly
    for (bool balanceSheet : {true, false}) {
        Settings s = programSettings(balanceSheet, 1, true, true);
        if (balanceSheet) {
            BalanceSheet bs(c.host());
            bs.SetDBConnection(c.db);
            bs.setSettings(s);
            bs.intGetBS(QDate(2009, 3, 31), c.dir.filePath(QStringLiteral("bs.txt")));
            QVERIFY(bs.settings().comparative);
        } else {
            ProfitLossAccount pnl(c.host());
            pnl.SetDBConnection(c.db);
            pnl.setSettings(s);
            pnl.intGetPNLAC(QDate(2009, 3, 31), c.dir.filePath(QStringLiteral("pnl.txt")));
        }
    }
    QCOMPARE(digest(c.previousPath()), before);
    // The previous year's trees lie beside the current ones.
    QCOMPARE(c.balanceOf(QStringLiteral("vBS_PY"), QStringLiteral("ZPNLCY")), 500.0);
    QCOMPARE(c.balanceOf(QStringLiteral("vBS_PY"), QStringLiteral("OLDD")), -1000.0);
    QCOMPARE(c.balanceOf(QStringLiteral("vPNL_PY"), QStringLiteral("INCOME")), 900.0);
    Database previous;
    previous.open(c.previousPath(), Database::Mode::ReadOnly);
    QCOMPARE(previous.scalar(QStringLiteral("SELECT COUNT(*) FROM vBS")).toInt(), 0);
    QCOMPARE(previous.scalar(QStringLiteral("SELECT COUNT(*) FROM Party WHERE PtyCode LIKE 'Z%'")).toInt(), 0);
}

// A year that no year was carried forward into comes out as a plain report.
void TestStatements::firstYearIsNotComparative() {
    Company c(false);
    BalanceSheet bs(c.host());
    bs.SetDBConnection(c.db);
    bs.setSettings(programSettings(true, 1, false, true));
    const QString file = c.dir.filePath(QStringLiteral("bs.txt"));
    bs.intGetBS(QDate(2009, 3, 31), file);
    QVERIFY(!bs.settings().comparative);
    const QByteArray text = readAll(file);
    QVERIFY(text.contains("BALANCE SHEET"));
    QVERIFY(!text.contains("COMPARATIVE"));
    QCOMPARE(c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM vBS_PY")).toInt(), 0);
}

// The main program's "Balance Sheet" and "Profit/ Loss Statement" items in
// the "Old" style: the questions, the statement written into Report/BS.txt
// or Report/PNL.txt and printed.
namespace {
// The main program's context for the "Old" statements, printing.
void programContext(WorkingContext& ctx, Company& c) {
    ctx.installFolder = c.dir.filePath(QStringLiteral("install"));
    ctx.vYearCode = fx::kCurrentYear;
    ctx.vCompanyCode = fx::kCompany;
    ctx.vDataFolder = c.dir.path();
    ctx.vYearDatabase = fx::kCurrentFile;
    ctx.vPageSize = QStringLiteral("36/72");
    ctx.vReportFormat = QStringLiteral("Old");
    ctx.vPrnHeader = QStringLiteral("1");
    ctx.vPrnDtTime = QStringLiteral("1");
    ctx.vOwnerInfo = {QStringLiteral("QUILLON SECURITIES LTD"), QStringLiteral("12 MARKET ROAD"),
                      QStringLiteral("FORT"), QStringLiteral("MUMBAI 400001"), QString()};
    ctx.vDb = std::make_unique<Database>();
    ctx.vDb->open(c.currentPath());
    ctx.request.DtTo = QStringLiteral("31/03/2009");
    ctx.request.PrnPageSize = QStringLiteral("Half");
    ctx.request.PrnTo = QStringLiteral("Printer");
}

const QString kFormatPrompt = QStringLiteral("Enter Report Format\r\n'C' - Concise, 'D' - Detailed");
} // namespace

void TestStatements::programItemsRunTheStatements() {
    Company c;
    WorkingContext ctx;
    programContext(ctx, c);

    ScriptedPrompter prompter;
    FakeHost host;
    host.computer = QStringLiteral("WS1");
    RecordingCommands commands;
    Services services{prompter, host, c.clock, commands};
    const FinanceStatementFactory factory = financeStatementFactory(ctx, services);

    const QString format = kFormatPrompt;
    prompter.expectInput(format, QStringLiteral("C"))
        .expectInput(QStringLiteral("Print Schedules ? (Y/N)"), QStringLiteral("Y"))
        .expectInput(QStringLiteral("Comparative B/S ? (Y/N)"), QStringLiteral("N"))
        .expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    RunFinanceStatement(StatementKind::BalanceSheet, ctx, services, {}, factory);
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    const QString bsFile = ctx.installFolder + QStringLiteral("/Report/BS.txt");
    compareWithExpected(bsFile, QStringLiteral("bs-concise.txt"));

    prompter.expectInput(format, QStringLiteral("D"))
        .expectInput(QStringLiteral("Print Schedules ? (Y/N)"), QStringLiteral("N"))
        .expectInput(QStringLiteral("Comparative PNL ? (Y/N)"), QStringLiteral("N"))
        .expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    RunFinanceStatement(StatementKind::ProfitAndLoss, ctx, services, {}, factory);
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    compareWithExpected(ctx.installFolder + QStringLiteral("/Report/PNL.txt"), QStringLiteral("pnl-detailed.txt"));
    QCOMPARE(commands.calls.size(), 2);
}

// A print command that cannot be run, or that cannot reach the printer, is
// said so (the statement is written all the same).
void TestStatements::programStatementThatCannotBePrinted_data() {
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no print command") << -1 << "The print command \"lp\" could not be run.";
    QTest::newRow("printer not reached")
        << 1 << "The print command \"lp\" failed (exit status 1): the report was not printed.";
}

void TestStatements::programStatementThatCannotBePrinted() {
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    Company c;
    WorkingContext ctx;
    programContext(ctx, c);
    ctx.vPrnDevice = QStringLiteral("Office");
    ScriptedPrompter prompter;
    FakeHost host;
    host.computer = QStringLiteral("WS1");
    RecordingCommands commands;
    commands.exitCode = exitCode;
    Services services{prompter, host, c.clock, commands};
    prompter.expectInput(kFormatPrompt, QStringLiteral("C"))
        .expectInput(QStringLiteral("Print Schedules ? (Y/N)"), QStringLiteral("N"))
        .expectInput(QStringLiteral("Comparative PNL ? (Y/N)"), QStringLiteral("N"))
        .expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information)
        .expectMessage(message, Icon::Critical);
    RunFinanceStatement(StatementKind::ProfitAndLoss, ctx, services, {}, financeStatementFactory(ctx, services));
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));
    const QString file = ctx.installFolder + QStringLiteral("/Report/PNL.txt");
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(commands.calls.size(), 1);
    QCOMPARE(commands.calls[0].program, QStringLiteral("lp"));
    QCOMPARE(commands.calls[0].arguments, (QStringList{"-d", "Office", "-o", "raw", file}));
}

// The year-end carry forward's balances come from the balance sheet of the
// year's end: every account with its balance (credit-positive), the groups
// marked "GROUP", and the two profit and loss lines (the figures of the
// fixture's comment).
void TestStatements::yearEndCarryTakesTheBalanceSheet() {
    Company c;
    WorkingContext ctx;
    ctx.installFolder = c.dir.filePath(QStringLiteral("install"));
    ctx.vYearCode = fx::kCurrentYear;
    ctx.vCompanyCode = fx::kCompany;
    ctx.vDataFolder = c.dir.path();
    ctx.vYearDatabase = fx::kCurrentFile;
    ctx.vPageSize = QStringLiteral("36/72");
    ctx.vDb = std::make_unique<Database>();
    ctx.vDb->open(c.currentPath());

    ScriptedPrompter prompter;
    FakeHost host;
    host.computer = QStringLiteral("WS1");
    RecordingCommands commands;
    Services services{prompter, host, c.clock, commands};
    const QList<BalanceLine> lines =
        balanceSheetSource(services)(ctx, QStringLiteral("31/03/2009"), fx::kCurrentYear);
    QVERIFY2(prompter.ok(), qPrintable(prompter.problems()));

    QHash<QString, double> accounts;
    double plcy = 0, plpy = 0;
    bool groups = false;
    for (const BalanceLine& l : lines) {
        if (l.type.compare(QLatin1String("GROUP"), Qt::CaseInsensitive) == 0) {
            groups = true;
            continue;
        }
        const QString flag = l.acShort.trimmed().toUpper();
        if (flag == QLatin1String("PLCY")) plcy += l.balance;
        else if (flag == QLatin1String("PLPY")) plpy += l.balance;
        else accounts.insert(l.ptyCode.toUpper(), l.balance);
    }
    QVERIFY(groups);
    QCOMPARE(accounts.value(QStringLiteral("CASH")), -4100.0);
    QCOMPARE(accounts.value(QStringLiteral("HDFC")), -1350.0);
    QCOMPARE(accounts.value(QStringLiteral("FURN")), -400.0);
    QCOMPARE(accounts.value(QStringLiteral("A02")), -1500.0);
    QCOMPARE(accounts.value(QStringLiteral("CAP")), 6000.0);
    QCOMPARE(accounts.value(QStringLiteral("A01")), 500.0);
    QCOMPARE(plcy + plpy, 1850.0 + 500.0);
}

QTEST_MAIN(TestStatements)
#include "tst_statements.moc"
