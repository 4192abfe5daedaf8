// The spreadsheet reports (turnover, sauda summary format 2, brokerage and
// turnover) on the shared settlement year, checked cell by cell; the
// turnover report also read back from the written workbook.

#include "SheetXml.h"
#include "SheetsFixture.h"
#include "TestDoubles.h"
#include "engine/Print.h"
#include "sheets/BrokTurn.h"
#include "sheets/SaudaSummary2.h"
#include "sheets/Turnover.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace quillon;
using namespace quillon::sheets;

namespace {

// Runs the spreadsheet reports on one fixture database, which initTestCase makes for all tests.
// Engine ties a report engine to a scripted prompter, a command recorder, a clock and a host whose
// user name ends up in the file names. A test either invokes a member by name, which shows a
// message and may write and open a workbook, or calls a sheet builder, which makes the sheet from
// the engine's request without a file. Some do both in turn, since the request filled by the
// invocation is still there for the builder. rowOf then turns a row into strings to compare.
struct Engine {
    ScriptedPrompter prompter;
    RecordingCommands commands;
    FixedClock clock;
    FakeHost host;
    // Declared last because it keeps pointers to the members above; members are destroyed in
    // reverse order, so the engine goes first.
    reports::Print engine;

    // The header value decides on the owner's rows in the turnover sheet: with 1 its title stands
    // in row 4 below them, with 0 it stands in row 2.
    Engine(const QString& db, const QString& folder, int header) {
        host.user = QStringLiteral("tester");
        engine.setHost(ComponentHost{&prompter, &commands, &clock, &host});
        // Sends the workbooks to the test's own folder.
        engine.setReportFolder(folder);
        engine.OwnerSetting(QStringLiteral("QUILLON SECURITIES LTD"), QStringLiteral("12 MARKET ROAD"),
                            QStringLiteral("FORT"), QStringLiteral("MUMBAI 400001"), QString());
        engine.SetProperties(QStringLiteral("Half"), QStringLiteral("36/72"), 1, db, header, 1,
                             QStringLiteral("LPT1"), 0, QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2, 0,
                             QStringLiteral("Old"));
    }
    // Takes the list by value, so the engine works on a copy and not on the caller's list.
    bool invoke(const char* member, QVariantList arguments) {
        return engine.invoke(QLatin1String(member), arguments);
    }
};

// The row of cells from column 1 as the sheet shows them (numbers by their
// value, not their format).
QStringList rowOf(const Sheet& s, int row, int columns) {
    QStringList cells;
    for (int c = 1; c <= columns; ++c) {
        // An empty cell gives "" and a zero gives "0", a difference the expected rows rely on.
        // Whatever is neither text nor empty is shown by its number, to 15 significant digits, so
        // that amounts such as 437550 come out without an exponent.
        const CellValue v = s.value(row, c);
        cells << (v.kind == CellValue::Kind::Text ? v.text
                  : v.kind == CellValue::Kind::Empty ? QString()
                                                     : QString::number(v.number, 'g', 15));
    }
    return cells;
}

} // namespace

class TestSheetReports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void turnoverByClientWorkbook();
    void turnoverByDateAndScrip();
    void turnoverErrors();
    void saudaSummary2Losses();
    void saudaSummary2NoParty();
    void saudaSummary2ProfitAndOpen();
    void brokTurn();
    void brokTurnNoRecords();

private:
    // Shared by all tests. Each one names a different Report folder inside it, so a file left by
    // one cannot satisfy the checks of another.
    QTemporaryDir m_dir;
    QString m_db;
};

void TestSheetReports::initTestCase() {
    m_db = m_dir.filePath(QStringLiteral("F0109-10.db"));
    makeSheetsFixture(m_db);
}

void TestSheetReports::turnoverByClientWorkbook() {
    const QString folder = m_dir.filePath(QStringLiteral("Report1"));
    Engine e(m_db, folder, 1);
    // The expected message is entered before the call that shows it; ok() afterwards tells whether
    // the two agreed.
    e.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    QVERIFY(e.invoke("TurnoverReport", {QStringLiteral("NSE-EQ"), QStringLiteral("2009065"),
                                        QStringLiteral("01/04/2009"), QStringLiteral("02/04/2009"), QString(),
                                        QString(), QStringLiteral("BYCLIENT")}));
    QVERIFY2(e.prompter.ok(), qPrintable(e.prompter.problems()));
    const QString path = QDir(folder).filePath(QStringLiteral("Turnover-tester.xlsx"));
    QCOMPARE(e.commands.opened, QStringList{path});

    const sheetxml::Workbook book = sheetxml::read(path);
    QCOMPARE(book.at(QStringLiteral("A1")), QStringLiteral("QUILLON SECURITIES LTD"));
    // The address parts are joined with commas. The last part given to OwnerSetting is empty and
    // leaves no trailing comma.
    QCOMPARE(book.at(QStringLiteral("A2")), QStringLiteral("12 MARKET ROAD, FORT, MUMBAI 400001"));
    QCOMPARE(book.at(QStringLiteral("A4")), QStringLiteral("CLIENTWISE TURNOVER REPORT"));
    QCOMPARE(book.at(QStringLiteral("A5")),
             QStringLiteral("EX. : NSE-EQ, SETTL : 2009065, PERIOD : 01/04/2009 - 02/04/2009"));
    QCOMPARE(book.merges, (QStringList{"A1:H1", "A2:H2", "A4:H4", "A5:H5"}));
    QCOMPARE(book.at(QStringLiteral("C6")), QStringLiteral("BUY AMT"));
    QVERIFY(book.boldAt(QStringLiteral("E6")));
    // Every group's accounts: the broker's own and the other desk too.
    const QStringList expected[] = {
        {"BRK1", "Quillon Own Account", "31000", "15000", "46000"},
        {"C01", "Asha Traders", "15500", "6040", "21540"},
        {"C02", "Bharat Kumar & Sons Investment Consultants", "6040", "", "6040"},
        {"C03", "Chetan Shah", "", "30000", "30000"},
        {"OTH1", "Other Desk", "", "1500", "1500"},
    };
    // Five accounts fill rows 7 to 11, in the order of their codes.
    for (int i = 0; i < 5; ++i) {
        const QString row = QString::number(7 + i);
        QStringList got;
        for (const char* c : {"A", "B", "C", "D", "E"}) {
            QString v = book.at(QLatin1String(c) + row);
            // A zero and an empty cell count as the same here, so the blanks in the expected rows
            // stand for a side without trades.
            got << (v == QLatin1String("0") ? QString() : v);
        }
        QCOMPARE(got, expected[i]);
    }
    QCOMPARE(book.formatOf(QStringLiteral("C7")), kComma);
    QCOMPARE(book.at(QStringLiteral("A13")), QStringLiteral("TOTAL : "));
    // The sum runs to row 12, the blank row between the last account in row 11 and the total.
    QCOMPARE(book.cells.value(QStringLiteral("C13")).formula, QStringLiteral("SUM(C7:C12)"));
    // 31000 + 15500 + 6040 = 52540. The sales add up to the same figure, so the turnover below is
    // twice that, 105080.
    QCOMPARE(book.at(QStringLiteral("C13")), QStringLiteral("52540"));
    QCOMPARE(book.at(QStringLiteral("E13")), QStringLiteral("105080"));
    QVERIFY(book.boldAt(QStringLiteral("A13")));
}

void TestSheetReports::turnoverByDateAndScrip() {
    Engine e(m_db, m_dir.filePath(QStringLiteral("Report2")), 0);
    // The request is filled directly, so no member runs, no message is expected and no file is
    // written.
    e.engine.request().RptExCode = QStringLiteral("NSE-FO");
    e.engine.request().RptSettCode = QStringLiteral("FO0904");
    e.engine.request().RptFromDate = QStringLiteral("01/04/2009");
    e.engine.request().RptToDate = QStringLiteral("03/04/2009");
    // Client sides only; a trade between two clients counts on both sides.
    const auto byDate = reports::sheetreports::turnoverSheet(e.engine, QStringLiteral("BYDATE"));
    // The builder can come back without a sheet, so this is checked before the result is
    // dereferenced.
    QVERIFY(byDate);
    QCOMPARE(byDate->text(2, 1), QStringLiteral("DATEWISE TURNOVER REPORT"));
    QCOMPARE(rowOf(*byDate, 4, 4), (QStringList{"DATE", "BUY AMT", "SALE AMT", "T/O AMT"}));
    // Turnover is bought plus sold: 295505 + 442550 = 738055.
    QCOMPARE(rowOf(*byDate, 5, 4), (QStringList{"01 Apr 2009", "295505", "442550", "738055"}));
    QCOMPARE(rowOf(*byDate, 6, 4), (QStringList{"02 Apr 2009", "252800", "102200", "355000"}));
    // The period runs to 3 April, but that day has no row. Two dates fill rows 5 and 6, row 7
    // stays blank and is still inside the sum, and the total stands in row 8.
    QCOMPARE(byDate->value(8, 2).text, QStringLiteral("=SUM(B5:B7)"));
    // 738055 + 355000 = 1093055, the sum of the two dates.
    QCOMPARE(byDate->number(8, 4), 1093055.0);
    QCOMPARE(byDate->style(5, 2).fontName, QStringLiteral("Calibri"));  // no owner rows, no sheet font

    // Two trade types beginning "FUT" give two rows of the same type text.
    const auto byScrip = reports::sheetreports::turnoverSheet(e.engine, QStringLiteral("BYSCRIP"));
    QVERIFY(byScrip);
    // Quantity and amount come in pairs for bought, sold and both together: 100 + 150 = 250 and
    // 295500 + 442550 = 738050.
    QCOMPARE(rowOf(*byScrip, 5, 8), (QStringList{"FUT", "NIFTY", "100", "295500", "150", "442550", "250", "738050"}));
    QCOMPARE(rowOf(*byScrip, 6, 8),
             (QStringList{"FUT", "TATASTEEL", "500", "252200", "200", "102200", "700", "354400"}));
    QCOMPARE(rowOf(*byScrip, 7, 8), (QStringList{"OPT", "NIFTY", "150", "605", "50", "0", "200", "605"}));
    QCOMPARE(byScrip->value(8, 1).kind, CellValue::Kind::Empty);
    QCOMPARE(byScrip->value(9, 8).text, QStringLiteral("=SUM(H5:H8)"));
    // 738050 + 354400 + 605 = 1093055, the same total as by date, because both sheets group the
    // same trades.
    QCOMPARE(byScrip->number(9, 8), 1093055.0);
}

void TestSheetReports::turnoverErrors() {
    const QString folder = m_dir.filePath(QStringLiteral("Report3"));
    Engine e(m_db, folder, 1);
    // The two messages are entered in the order of the two calls below.
    e.prompter.expectMessage(QStringLiteral("No records found."), Icon::Critical);
    e.prompter.expectMessage(QStringLiteral("Unknown turnover report \"BYWEEK\"."), Icon::Critical);
    // The call returns true although no report is made; the failure reaches the user through the
    // prompter. The quoted filter must be taken as one code, which no account has, and not as a
    // condition that lets all accounts in.
    QVERIFY(e.invoke("TurnoverReport", {QStringLiteral("NSE-EQ"), QString(), QString(), QString(),
                                        QStringLiteral("C01' OR '1'='1"), QString(), QStringLiteral("BYCLIENT")}));
    // The exchange is valid and no filter is set, so the unknown kind is what stops this call.
    QVERIFY(e.invoke("TurnoverReport", {QStringLiteral("NSE-EQ"), QString(), QString(), QString(), QString(),
                                        QString(), QStringLiteral("BYWEEK")}));
    QVERIFY2(e.prompter.ok(), qPrintable(e.prompter.problems()));
    // Either outcome is accepted, a folder that was not created or one left empty.
    QVERIFY(!QFileInfo::exists(folder) || QDir(folder).isEmpty());
    QVERIFY(e.commands.opened.isEmpty());
}

void TestSheetReports::saudaSummary2Losses() {
    const QString folder = m_dir.filePath(QStringLiteral("Report4"));
    Engine e(m_db, folder, 1);
    e.prompter.expectMessage(QStringLiteral("Report Generated Sucessfully."), Icon::Information);
    // The settlement's own period: the carried-forward call closes, so both
    // options show as squared-up losses.
    QVERIFY(e.invoke("SaudaSummary", {QStringLiteral("NSE-FO"), QStringLiteral("01/04/2009"),
                                      QStringLiteral("03/04/2009"), QStringLiteral("C03"), QStringLiteral("FO0904"),
                                      QString(), QStringLiteral("Format 2")}));
    QVERIFY2(e.prompter.ok(), qPrintable(e.prompter.problems()));
    QCOMPARE(e.commands.opened, QStringList{QDir(folder).filePath(QStringLiteral("SaudaSumm2-tester.xlsx"))});

    // Builds the sheet again from the request that the invocation filled, so the cells can be
    // checked in memory without reading the workbook.
    const Sheet s = reports::sheetreports::saudaSummary2Sheet(e.engine);
    QCOMPARE(s.text(1, 1), QStringLiteral("SAUDA SUMMARY"));
    QCOMPARE(s.text(2, 1), QStringLiteral("EX. : NSE-FO, SETTL : FO0904, PERIOD : 01/04/2009 - 03/04/2009, A/C : C03"));
    QCOMPARE(rowOf(s, 4, 2), (QStringList{"CODE : C03", "NAME : CHETAN SHAH"}));
    QCOMPARE(s.style(4, 1).fontColor, Rgb(0x0000FF));
    QCOMPARE(rowOf(s, 6, 10), (QStringList{"SCRIPT NAME", "BUY", "", "", "SALE", "", "", "NET", "", ""}));
    QCOMPARE(rowOf(s, 7, 10),
             (QStringList{"", "QTY", "AMOUNT", "AVG.RATE", "QTY", "AMOUNT", "AVG.RATE", "QTY", "AMOUNT", "AVG.RATE"}));
    // The party's rows are grouped under a coloured heading, here a red LOSS, and close with a
    // subtotal.
    QCOMPARE(s.text(10, 1), QStringLiteral("LOSS"));
    QCOMPARE(s.style(10, 1).fontColor, Rgb(0xFF0000));
    // The average is amount by quantity, 625 / 50 = 12.5, and the net is sold minus bought, 0 -
    // 625 = -625. A sale of 50 for nothing has a rate of 0, while a net quantity of 0 leaves the
    // net rate blank.
    QCOMPARE(rowOf(s, 11, 11), (QStringList{"OPTIDX NIFTY 02APR2009 2800 PE", "50", "625", "12.5", "50", "0", "0",
                                            "0", "-625", "", "OPTIDX  NIFTY  02Apr2009  2800.00  PE"}));
    // 15 / 100 = 0.15 and 10 / 100 = 0.1; the net is 10 - 15 = -5.
    QCOMPARE(rowOf(s, 12, 11), (QStringList{"OPTIDX NIFTY 30APR2009 3000 CE", "100", "15", "0.15", "100", "10",
                                            "0.1", "0", "-5", "", "OPTIDX  NIFTY  30Apr2009  3000.00  CE"}));
    // -625 - 5 = -630.
    QCOMPARE(rowOf(s, 13, 9), (QStringList{"SUB TOTAL", "", "", "", "", "", "", "", "-630"}));
    QCOMPARE(s.style(10, 1).bottom, Line::None);
    // The line closes the group under its subtotal; the heading row of the group has none below
    // it.
    QCOMPARE(s.style(13, 10).bottom, Line::Thin);
    QCOMPARE(rowOf(s, 15, 9), (QStringList{"GRAND TOTAL", "", "", "", "", "", "", "", "-630"}));
    // Nothing follows the grand total.
    QCOMPARE(s.lastValueRow(), 15);
    // Columns 3 and 6 hold the bought and sold amounts and column 11 the spaced-out contract name.
    // They are filled but not shown; the average rate in column 4 stays visible.
    QVERIFY(s.isHidden(3) && s.isHidden(6) && s.isHidden(11) && !s.isHidden(4));
    QCOMPARE(s.style(11, 2).numberFormat, kWhole);
    QCOMPARE(s.style(11, 3).numberFormat, kComma);
    QCOMPARE(s.style(11, 1).numberFormat, kText);
}

void TestSheetReports::saudaSummary2NoParty() {
    Engine e(m_db, m_dir.filePath(QStringLiteral("Report5")), 1);
    e.engine.request().RptExCode = QStringLiteral("NSE-FO");
    e.engine.request().RptSettCode = QStringLiteral("FO0904");
    e.engine.request().RptFromDate = QStringLiteral("01/04/2009");
    e.engine.request().RptToDate = QStringLiteral("03/04/2009");
    // No party's code fits this filter.
    e.engine.request().RptPtyFilt = QStringLiteral("ZZ*");
    const Sheet s = reports::sheetreports::saudaSummary2Sheet(e.engine);
    // The sheet still comes back with its title and condition rows, but without any party block or
    // grand total.
    QCOMPARE(s.lastValueRow(), 2);
}

// The settlement's period closes the carried positions into profit; a
// shorter period leaves the futures bought open (outside every total).
void TestSheetReports::saudaSummary2ProfitAndOpen() {
    Engine e(m_db, m_dir.filePath(QStringLiteral("Report8")), 1);
    // A reference to the engine's own request, so the later change of the end date reaches the
    // second build without setting the rest again.
    reports::ReportRequest& rq = e.engine.request();
    rq.RptExCode = QStringLiteral("NSE-FO");
    rq.RptSettCode = QStringLiteral("FO0904");
    rq.RptFromDate = QStringLiteral("01/04/2009");
    rq.RptToDate = QStringLiteral("03/04/2009");
    rq.RptPtyFilt = QStringLiteral("C01");
    Sheet s = reports::sheetreports::saudaSummary2Sheet(e.engine);
    QCOMPARE(s.text(11, 1), QStringLiteral("PROFIT"));
    QCOMPARE(s.style(11, 1).fontColor, Rgb(0x00FF00));
    // 437550 / 150 = 2917 and 441150 / 150 = 2941; sold minus bought gives a profit of 3600.
    QCOMPARE(rowOf(s, 12, 11), (QStringList{"FUTIDX NIFTY 30APR2009", "150", "437550", "2917", "150", "441150",
                                            "2941", "0", "3600", "", "FUTIDX  NIFTY  30Apr2009  "}));
    QCOMPARE(rowOf(s, 13, 10), (QStringList{"FUTSTK TATASTEEL 30APR2009", "200", "102300", "255.75", "200",
                                            "104000", "260", "0", "1700", ""}));
    // 3600 from NIFTY and 104000 - 102300 = 1700 from TATASTEEL make 5300.
    QCOMPARE(rowOf(s, 14, 9), (QStringList{"SUB TOTAL", "", "", "", "", "", "", "", "5300"}));
    QCOMPARE(rowOf(s, 16, 9), (QStringList{"GRAND TOTAL", "", "", "", "", "", "", "", "5300"}));
    QCOMPARE(s.lastValueRow(), 16);

    // Ending the period one day earlier takes the TATASTEEL sale out of it, and the position stays
    // open.
    rq.RptToDate = QStringLiteral("02/04/2009");
    s = reports::sheetreports::saudaSummary2Sheet(e.engine);
    QCOMPARE(s.text(10, 1), QStringLiteral("O/S POSITION"));
    // Nothing was sold, so the sale rate is blank and not 0. The net is sold minus bought, which
    // makes an open purchase negative: -200 and -102300.
    QCOMPARE(rowOf(s, 11, 10), (QStringList{"FUTSTK TATASTEEL 30APR2009", "200", "102300", "255.75", "0", "0", "",
                                            "-200", "-102300", "255.75"}));
    // The open group has no subtotal, so its closing line lies in row 12, right below its one
    // contract.
    QCOMPARE(s.style(12, 10).bottom, Line::Thin);
    QCOMPARE(s.text(14, 1), QStringLiteral("PROFIT"));
    // The shorter period also leaves less of NIFTY, 50 instead of 150: 147950 - 147550 = 400.
    QCOMPARE(rowOf(s, 15, 9), (QStringList{"FUTIDX NIFTY 30APR2009", "50", "147550", "2951", "50", "147950", "2959",
                                           "0", "400"}));
    QCOMPARE(rowOf(s, 16, 9), (QStringList{"SUB TOTAL", "", "", "", "", "", "", "", "400"}));
    // The total takes in the 400 and leaves out the open -102300.
    QCOMPARE(rowOf(s, 18, 9), (QStringList{"GRAND TOTAL", "", "", "", "", "", "", "", "400"}));
}

void TestSheetReports::brokTurn() {
    const QString folder = m_dir.filePath(QStringLiteral("Report6"));
    Engine e(m_db, folder, 1);
    e.prompter.expectMessage(QStringLiteral("File Exported Sucessfully."), Icon::Information);
    // The client argument is a list of codes separated by commas; this one selects two accounts.
    QVERIFY(e.invoke("Brok_Turn", {QStringLiteral("NSE-EQ"), QStringLiteral("01/04/2009"),
                                   QStringLiteral("02/04/2009"), QStringLiteral("BRK1,C01")}));
    QVERIFY2(e.prompter.ok(), qPrintable(e.prompter.problems()));
    QCOMPARE(e.commands.opened, QStringList{QDir(folder).filePath(QStringLiteral("BrokTurn-tester.xlsx"))});

    // As with the sauda summary, the sheet is built again from the request that the invocation
    // left behind.
    const auto s = reports::sheetreports::brokTurnSheet(e.engine);
    QVERIFY(s);
    QCOMPARE(s->text(1, 1), QStringLiteral("BROKERAGE AND TURNOVER REPORT"));
    QCOMPARE(s->text(2, 1),
             QStringLiteral("EX. CODE : NSE-EQ, CLIENT RANGE : BRK1,C01, PERIOD : 01/04/2009 - 02/04/2009"));
    // The first heading row; the second is row 4, so the accounts begin in row 5.
    QCOMPARE(rowOf(*s, 3, 13), (QStringList{"A/C", "A/C", "BOUGHT", "BOUGHT", "SOLD", "SOLD", "SQR.UP", "DELIVERY",
                                            "TOTAL", "SQR.UP", "DEL.", "T/O", "T/O"}));
    // The broker buys 10 at 1 over the market: its brokerage shows reversed.
    QCOMPARE(rowOf(*s, 5, 13), (QStringList{"BRK1", "Quillon Own Account", "35", "31000", "10", "15000", "-10", "0",
                                            "-10", "1000", "45000", "45", "46000"}));
    // Brokerage is 12 squared up + 9.5 delivery = 21.5. The turnover agrees both ways: 12040 +
    // 9500 = 21540 and 15500 bought + 6040 sold = 21540, on a quantity of 12 + 4 = 16.
    QCOMPARE(rowOf(*s, 6, 13), (QStringList{"C01", "Asha Traders", "12", "15500", "4", "6040", "12", "9.5", "21.5",
                                            "12040", "9500", "16", "21540"}));
    // The two selected accounts are the last rows: this report has no total below them, and
    // accounts outside the list do not appear.
    QCOMPARE(s->lastValueRow(), 6);
    QCOMPARE(s->style(3, 3).fill, std::optional<Rgb>(paletteColor(53)));
    // Headings are aligned like what stands below them, left over codes and names and right over
    // figures.
    QCOMPARE(s->style(4, 1).hAlign, HAlign::Left);
    QCOMPARE(s->style(4, 3).hAlign, HAlign::Right);
    // Amounts keep two decimals, and the quantity beside them is shown as a whole number.
    QCOMPARE(s->style(6, 4).numberFormat, kTwoPlaces);
    QCOMPARE(s->style(6, 5).numberFormat, kWhole);
    QCOMPARE(s->style(6, 1).fontName, QStringLiteral("Verdana"));
}

void TestSheetReports::brokTurnNoRecords() {
    const QString folder = m_dir.filePath(QStringLiteral("Report7"));
    Engine e(m_db, folder, 1);
    e.prompter.expectMessage(QStringLiteral("No records found."), Icon::Critical);
    // The client list is empty and so sets no limit; it is the period in May, after the fixture's
    // trades, that leaves the report without records.
    QVERIFY(e.invoke("Brok_Turn", {QStringLiteral("NSE-EQ"), QStringLiteral("01/05/2009"),
                                   QStringLiteral("02/05/2009"), QString()}));
    QVERIFY2(e.prompter.ok(), qPrintable(e.prompter.problems()));
    QVERIFY(e.commands.opened.isEmpty());
    // Finding no records must end the run before a workbook is written.
    QVERIFY(!QFileInfo::exists(folder) || QDir(folder).isEmpty());
}

// Runs the tests with a QCoreApplication: sheets are built, written and read back without a
// display.
QTEST_GUILESS_MAIN(TestSheetReports)
#include "tst_sheetreports.moc"
