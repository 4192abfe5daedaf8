// The arbitrage reports' rows on a small year file: the combined cash and
// derivative report, the cash report and the F&O report, cell by cell, and
// the faults they mend (several derivative products on one ISIN, a closing
// price taken from an option).

#include "ArbitrageFixture.h"
#include "SettlementFixture.h"
#include "SheetGridText.h"
#include "TestDoubles.h"
#include "engine/Output.h"
#include "engine/Print.h"
#include "sheets/Arbitrage.h"
#include "sheets/SheetValues.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::reports::sheets;

// Runs the three arbitrage reports on one year file that initTestCase builds once, first by
// calling the row builders directly and then through the print engine. Row tests turn a returned
// grid into text lines and compare every filled cell, so a change in order, sign, colour or
// position shows at once. The database connection is shared by the tests, and a test that alters a
// price must put it back before it can fail. The last tests check what surrounds the rows: the
// message box, the workbook's path and the sheet's layout.
class TestArbitrage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fillsDerivativeIsins();
    void combinedRows();
    void everyMatchIsWritten();
    void derivativeRateIsNearestFuture();
    void cashRows();
    void foRows();
    void noRowsGiveTotalOnly();
    void partyFilterAndSettlementAreCriteria();
    void requestLine_data();
    void requestLine();
    void reportsThroughTheEngine_data();
    void reportsThroughTheEngine();
    void failureIsShownAndNothingOpened();
    void combinedSheetLayout();

private:
    // Gives the criteria most tests start from: the fixture's two dates and no filter. The braces
    // fill the struct by position, in the order exchange, settlement, from, to and party, so
    // reordering the fields of ArbitrageCriteria would silently swap filters here.
    ArbitrageCriteria window() const {
        return {QString(), QString(), arbitrage_fixture::kFrom, arbitrage_fixture::kTo, QString()};
    }
    // Declared before m_db because members are destroyed in reverse order: the connection goes
    // first and the directory holding its file is removed after it.
    QTemporaryDir m_dir;
    QString m_path;
    Database m_db;
};

// Runs once before the other slots, and a failure here keeps them all from running. The order
// matters: the settlement tables must exist before the arbitrage rows are added, and the ISINs
// must be filled before any report is built, since shares and derivatives meet on them. Without
// that last step NSE-FO SBIN would still have a null ISIN and could not meet the SBIN shares.
void TestArbitrage::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("F0109-10.db"));
    settlement_fixture::makeSettlementFixture(m_path);
    arbitrage_fixture::addArbitrageRows(m_path);
    m_db.open(m_path);
    FillDerivativeProductIsin(m_db);
}

void TestArbitrage::fillsDerivativeIsins() {
    // Returns the raw variant, not a string, so that a null ISIN can be told from an empty one;
    // the NOISIN1 check depends on that.
    auto isin = [&](const char* ex, const char* code) {
        return m_db.scalar(QStringLiteral("SELECT ISIN FROM ScriptEquity WHERE ExCode = ? AND ScpCode = ?"),
                           {QString::fromLatin1(ex), QString::fromLatin1(code)});
    };
    QCOMPARE(isin("NSE-FO", "SBIN").toString(), QStringLiteral("INE062A01020"));   // was null
    QCOMPARE(isin("NSE-FO", "ACC").toString(), QStringLiteral("INE012A01025"));    // was empty
    QCOMPARE(isin("NSE-FO", "ACCX").toString(), QStringLiteral("INE999X00001"));   // kept its own
    QCOMPARE(isin("BSE-FO", "SBIN").toString(), QStringLiteral("INE062A01020"));   // not NSE-FO: as it was
    QVERIFY(isin("NSE-EQ", "NOISIN1").isNull());                                   // cash rows untouched
    // Run again: nothing changes.
    FillDerivativeProductIsin(m_db);
    // ACC had an empty ISIN before the first run, so it is a row the fill really wrote; a second
    // run must find it complete and leave the same value.
    QCOMPARE(isin("NSE-FO", "ACC").toString(), QStringLiteral("INE012A01025"));
}

// An average price takes its amount's colour, even when it is empty (a
// flat position).
void TestArbitrage::combinedRows() {
    const QStringList expected = {
        "5: A=BROKER B=BRK1 C=Quillon Own Account D=STATE BANK OF INDIA E=-100:r F=10000:u G=-100:u H=1010 "
        "I=-101000 J=50:u K=-5100:r L=-102:r M=1020 N=51000 O=-50:r P=4900:u Q=-98:u",
        "6: A=BROKER B=BRK1 C=Quillon Own Account D=SBIN FUTURES & OPTIONS J=100:u K=-10100:r L=-101:r M=1020 "
        "N=102000 O=100:u P=-10100:r Q=-101:r",
        "7: A=CLIENT B=C01 C=Asha Traders D=ACC LTD E=-10:r F=-20:r G=2:r O=-10:r P=-20:r Q=2:r",
        "8: A=CLIENT B=C01 C=Asha Traders D=STATE BANK OF INDIA E=100:u F=-10000:r G=-100:r H=1010 I=101000 "
        "J=-50:r K=5100:u L=-102:u M=1020 N=-51000 O=50:u P=-4900:r Q=-98:r",
        "9: A=CLIENT B=C01 C=Asha Traders D=SBIN FUTURES & OPTIONS J=-100:r K=10100:u L=-101:u M=1020 N=-102000 "
        "O=-100:r P=10100:u Q=-101:u",
        "10: A=CLIENT B=C02 C=Bharat Kumar & Sons Investment Consultants D=ALPHA LTD E=8:u F=-110:r G=-13.75:r "
        "O=8:u P=-110:r Q=-13.75:r",
        "11: A=CLIENT B=C02 C=Bharat Kumar & Sons Investment Consultants D=STATE BANK OF INDIA F=80:u G=:u H=1010 "
        "I=0 P=80:u Q=:u",
        "12: A=CLIENT B=C03 C=Chetan Shah D=ALPHA LTD E=-8:r F=110:u G=-13.75:u O=-8:r P=110:u Q=-13.75:u",
        "13: A=CLIENT B=C03 C=Chetan Shah D=STATE BANK OF INDIA F=-80:r G=:r H=1010 I=0 P=-80:r Q=:r",
        "14: A=BROKER B=BRK1 C=Quillon Own Account D=Missing Script Product Code: ZZZ J=-10:r K=-500:r L=50:r "
        "O=-10:r P=-500:r Q=50:r",
        "15: A=CLIENT B=C02 C=Bharat Kumar & Sons Investment Consultants D=ACC FUTURES & OPTIONS J=-20:r "
        "K=-6000:r L=300:r O=-20:r P=-6000:r Q=300:r",
        "16: A=CLIENT B=C03 C=Chetan Shah D=ACC FUTURES & OPTIONS J=20:u K=6000:u L=300:u O=20:u P=6000:u Q=300:u",
        "17: A=CLIENT B=C03 C=Chetan Shah D=Missing Script Product Code: ZZZ J=10:u K=500:u L=50:u O=10:u P=500:u "
        "Q=50:u",
        "18: A=BROKER B=BRK1 C=Quillon Own Account D=Securities Transaction Tax F=2.25:u",
        "19: A=CLIENT B=C01 C=Asha Traders D=Securities Transaction Tax F=-7.5:r",
    };
    COMPARE_LINES(gridLines(arbitrageRows(m_db, window())), expected);
}

// C01's shares of SBIN meet two derivative products on their ISIN (NSE-FO
// and BSE-FO): both are written, neither is lost, neither is listed again
// among the unmatched positions.
void TestArbitrage::everyMatchIsWritten() {
    ArbitrageCriteria c = window();
    c.partyFilter = QStringLiteral("C01");
    const SheetGrid g = arbitrageRows(m_db, c);
    QStringList names;
    // Data starts at row 5, as the rows above it belong to the sheet's title and headings. Column
    // 4 holds the product name.
    for (int row = 5; row <= g.lastRow(); ++row) names << g.at(row, 4).value.toString();
    // The comparison is exact, so a product listed twice fails as surely as a missing one. The
    // BSE-FO leg has no name of its own here: it shares the row named STATE BANK OF INDIA, while
    // the NSE-FO leg gets the row after it.
    QCOMPARE(names, QStringList({"ACC LTD", "STATE BANK OF INDIA", "SBIN FUTURES & OPTIONS",
                                 "Securities Transaction Tax"}));
    QCOMPARE(g.number(6, 10) + g.number(7, 10), -150.0);    // both short legs: 50 and 100
    QCOMPARE(g.number(6, 11) + g.number(7, 11), 15200.0);
}

// SBIN's option (premium 35) is priced first and its May future (1025) too;
// the derivative leg takes the April future, the nearest expiry.
void TestArbitrage::derivativeRateIsNearestFuture() {
    const SheetGrid g = arbitrageRows(m_db, window());
    // Column 13 is the derivative closing rate. Both rows are checked because the BSE-FO leg in
    // row 5 and the NSE-FO leg in row 6 take the same rate.
    QCOMPARE(g.at(5, 13).value.toDouble(), 1020.0);
    QCOMPARE(g.at(6, 13).value.toDouble(), 1020.0);
    // Without the April price the May future is taken, never the option.
    m_db.exec(QStringLiteral("UPDATE ScriptRate SET ScpDate = '01/01/2000' WHERE ScpCode = 'SBIN09APRFUT'"));
    // The grid is built while the April price is dated outside the report's dates, and it keeps
    // its values after the price is put back.
    const SheetGrid may = arbitrageRows(m_db, window());
    // Put back before the comparisons, not after them: a failing QCOMPARE leaves the function at
    // once, and later tests on the shared database would then run without the April price.
    m_db.exec(QStringLiteral("UPDATE ScriptRate SET ScpDate = '16/04/2009' WHERE ScpCode = 'SBIN09APRFUT'"));
    QCOMPARE(may.at(5, 13).value.toDouble(), 1025.0);
    // The value column follows the rate that was chosen: 50 at 1025 gives 51250, where the April
    // rate gave 51000.
    QCOMPARE(may.at(5, 14).value.toDouble(), 1025.0 * 50);
}

void TestArbitrage::cashRows() {
    const QStringList expected = {
        "4: A=BROKER B=BRK1 C=Quillon Own Account D=STATE BANK OF INDIA G=100 H=10000 I=-100:r J=10000:u K=-100",
        "5: A=CLIENT B=C01 C=Asha Traders D=ACC LTD F=5010 G=10 H=4990 I=-10:r J=-20:r K=2",
        "6: A=CLIENT B=C01 C=Asha Traders D=STATE BANK OF INDIA E=100 F=10000 I=100:u J=-10000:r K=-100",
        "7: A=CLIENT B=C02 C=Bharat Kumar & Sons Investment Consultants D=ALPHA LTD E=8 F=110 I=8:u J=-110:r "
        "K=-13.75",
        "8: A=CLIENT B=C02 C=Bharat Kumar & Sons Investment Consultants D=STATE BANK OF INDIA E=40 F=4000 G=40 "
        "H=4080 J=80:u",
        "9: A=CLIENT B=C03 C=Chetan Shah D=ALPHA LTD G=8 H=110 I=-8:r J=110:u K=-13.75",
        "10: A=CLIENT B=C03 C=Chetan Shah D=STATE BANK OF INDIA E=40 F=4080 G=40 H=4000 J=-80:r",
        "11: A=BROKER B=BRK1 C=Quillon Own Account D=Securities Transaction Tax J=2.25:u",
        "12: A=CLIENT B=C01 C=Asha Traders D=Securities Transaction Tax J=-7.5:r",
        "13: D=TOTAL:b J=-25.25:br",
    };
    const OneSegmentRows rows = arbitrageCashRows(m_db, window());
    COMPARE_LINES(gridLines(rows.grid), expected);
    // The total stands in row 13 and is not a data row, so the last data row is one less than the
    // grid's last row.
    QCOMPARE(rows.lastDataRow, 12);
}

// Each derivative product has its own row here, so SBIN's BSE and NSE products stay apart, where
// the combined report puts the first on the share's row. A product code without a master record
// still gets a row, named by the code. The trade amounts cancel out between the parties, so the
// total is the tax alone: 2.25 - 7.5 = -5.25.
void TestArbitrage::foRows() {
    const QStringList expected = {
        "4: A=BROKER B=BRK1 C=Quillon Own Account D=Missing Script Product Code: ZZZ G=10 H=500 I=-10:r J=500:u "
        "K=-50",
        "5: A=BROKER B=BRK1 C=Quillon Own Account D=SBIN BSE DERIVATIVES E=50 F=5100 I=50:u J=-5100:r K=-102",
        "6: A=BROKER B=BRK1 C=Quillon Own Account D=SBIN FUTURES & OPTIONS E=100 F=10100 I=100:u J=-10100:r K=-101",
        "7: A=CLIENT B=C01 C=Asha Traders D=SBIN BSE DERIVATIVES G=50 H=5100 I=-50:r J=5100:u K=-102",
        "8: A=CLIENT B=C01 C=Asha Traders D=SBIN FUTURES & OPTIONS G=100 H=10100 I=-100:r J=10100:u K=-101",
        "9: A=CLIENT B=C02 C=Bharat Kumar & Sons Investment Consultants D=ACC FUTURES & OPTIONS G=20 H=6000 "
        "I=-20:r J=6000:u K=-300",
        "10: A=CLIENT B=C03 C=Chetan Shah D=ACC FUTURES & OPTIONS E=20 F=6000 I=20:u J=-6000:r K=-300",
        "11: A=CLIENT B=C03 C=Chetan Shah D=Missing Script Product Code: ZZZ E=10 F=500 I=10:u J=-500:r K=-50",
        "12: A=BROKER B=BRK1 C=Quillon Own Account D=Securities Transaction Tax J=2.25:u",
        "13: A=CLIENT B=C01 C=Asha Traders D=Securities Transaction Tax J=-7.5:r",
        "14: D=TOTAL:b J=-5.25:br",
    };
    const OneSegmentRows rows = arbitrageFoRows(m_db, window());
    COMPARE_LINES(gridLines(rows.grid), expected);
    QCOMPARE(rows.lastDataRow, 13);
}

// With no rows the total takes the first data row, 4, and lastDataRow is 3, one before it, so a
// loop from 4 to lastDataRow does nothing. The total is then a plain 0 without colour. The
// combined report has no total, so its grid is left empty.
void TestArbitrage::noRowsGiveTotalOnly() {
    const ArbitrageCriteria none{QString(), QString(), "01/01/2010", "02/01/2010", QString()};
    const OneSegmentRows cash = arbitrageCashRows(m_db, none);
    COMPARE_LINES(gridLines(cash.grid), QStringList{"4: D=TOTAL:b J=0"});
    QCOMPARE(cash.lastDataRow, 3);
    QCOMPARE(arbitrageRows(m_db, none).lastRow(), 0);
}

// The party filter, exchange and settlement are bound criteria; a filter
// that looks like SQL is a pattern like any other.
void TestArbitrage::partyFilterAndSettlementAreCriteria() {
    ArbitrageCriteria c = window();
    c.partyFilter = QStringLiteral("C02-C03");
    c.exCode = QStringLiteral("BSE-EQ");
    const OneSegmentRows rows = arbitrageCashRows(m_db, c);
    // The exchange narrows the trades before they are netted. Over both exchanges C02 bought and
    // sold 40 SBIN and was flat; on BSE-EQ alone only the sale for 4080 is left, so the position
    // is -40 at 4080 / -40 = -102. C03 is the other side, and the total is 0.
    COMPARE_LINES(gridLines(rows.grid),
                  (QStringList{"4: A=CLIENT B=C02 C=Bharat Kumar & Sons Investment Consultants D=STATE BANK OF INDIA "
                               "G=40 H=4080 I=-40:r J=4080:u K=-102",
                               "5: A=CLIENT B=C03 C=Chetan Shah D=STATE BANK OF INDIA E=40 F=4080 I=40:u J=-4080:r "
                               "K=-102",
                               "6: D=TOTAL:b J=0"}));
    // Starts from fresh criteria so that the exchange and party set above do not carry over;
    // otherwise an empty result could come from the wrong filter.
    c = window();
    c.partyFilter = QStringLiteral("' OR 1=1 --");
    // Pasted into the statement, this text would make the condition true for every party and rows
    // would come back. As a bound value it matches no party code.
    QCOMPARE(arbitrageRows(m_db, c).lastRow(), 0);
    c = window();
    c.settCode = QStringLiteral("FO0904");
    // The same dates without a settlement give rows, so the empty grid shows that the settlement
    // is applied together with the dates and does not replace them.
    QCOMPARE(arbitrageRows(m_db, c).lastRow(), 0);
}

void TestArbitrage::requestLine_data() {
    QTest::addColumn<QString>("sett");
    QTest::addColumn<QString>("ex");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("line");
    // The leading space is expected. Every part except the settlement brings its own space in
    // front, so the line starts with one whenever no settlement is given.
    QTest::newRow("dates only") << "" << "" << "" << " Date : 15/04/2009 To 16/04/2009";
    QTest::newRow("everything") << "FO0904" << "NSE-FO" << "C01-C03"
                                << "Settlement : FO0904 ExCode : NSE-FO Party : C01-C03 Date : 15/04/2009 To 16/04/2009";
    QTest::newRow("party") << "" << "" << "C0*" << " Party : C0* Date : 15/04/2009 To 16/04/2009";
}

void TestArbitrage::requestLine() {
    QFETCH(QString, sett);
    QFETCH(QString, ex);
    QFETCH(QString, party);
    QFETCH(QString, line);
    // The braces take the exchange before the settlement, while the data columns and the printed
    // line have the settlement first.
    QCOMPARE(arbitrageRequestLine({ex, sett, arbitrage_fixture::kFrom, arbitrage_fixture::kTo, party}), line);
}

// The member runs the report by its format, writes the workbook into the
// installation's Report folder, opens it and says so.
void TestArbitrage::reportsThroughTheEngine_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::newRow("combined") << "" << "Arbitrage";
    QTest::newRow("cash") << "Cash" << "ArbitrageCash";
    QTest::newRow("fo") << "FO" << "ArbitrageFO";
}

// Each format runs with its own temporary home, so a workbook left by another row cannot satisfy
// the file check. The doubles are declared before the engine, which is given pointers to them, and
// so they outlive it.
void TestArbitrage::reportsThroughTheEngine() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    QTemporaryDir home;
    qputenv("QUILLON_HOME", home.path().toLocal8Bit());
    ScriptedPrompter prompter;
    RecordingCommands commands;
    FixedClock clock;
    FakeHost host;
    host.user = QStringLiteral("tester");
    quillon::reports::Print engine;
    engine.setHost(ComponentHost{&prompter, &commands, &clock, &host});
    // The engine gets the path of the year file and not the open connection the other tests use.
    engine.SetProperties(QStringLiteral("Half"), QStringLiteral("36/72"), 1, m_path, 1, 1, QStringLiteral("LPT1"), 0,
                         QStringLiteral("Printer"), QStringLiteral("InBuilt"), 2, 0, QStringLiteral("Old"));
    // The box has to be scripted before the call, because the member shows it while invoke is
    // still running.
    prompter.expectMessage(quillon::reports::kReportDone, Icon::Information);
    // The member's arguments are ordered differently from ArbitrageCriteria: three filters, the
    // two dates, then the format, whose empty value selects the combined report.
    QVariantList args = {QString(), QString(), QString(), arbitrage_fixture::kFrom, arbitrage_fixture::kTo, format};
    QVERIFY(engine.invoke(QStringLiteral("RptARB"), args));
    QCOMPARE(prompter.problems(), QString());
    // The host's user name ends the file name, so tester gives Arbitrage-tester.xlsx for the
    // combined report.
    const QString path = home.path() + QStringLiteral("/Report/") + file + QStringLiteral("-tester.xlsx");
    QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    QCOMPARE(commands.opened, QStringList{path});
    // The environment belongs to the whole process, so the variable is cleared before other tests
    // run.
    qunsetenv("QUILLON_HOME");
}

// A database that cannot be read ends the report with its description in a
// plain box; no workbook is opened.
void TestArbitrage::failureIsShownAndNothingOpened() {
    QTemporaryDir home;
    qputenv("QUILLON_HOME", home.path().toLocal8Bit());
    ScriptedPrompter prompter;
    RecordingCommands commands;
    quillon::reports::Print engine;
    // SetProperties is left out on purpose: the engine has no year file to read, and that is what
    // makes the report fail.
    engine.setHost(ComponentHost{&prompter, &commands, nullptr, nullptr});
    QVariantList args = {QString(), QString(), QString(), arbitrage_fixture::kFrom, arbitrage_fixture::kTo, QString()};
    engine.invoke(QStringLiteral("RptARB"), args);
    // The count comes first because at(0) needs an entry; a failed comparison leaves the function
    // before the list is read.
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().at(0).icon, Icon::None);
    QVERIFY(!prompter.shown().at(0).text.isEmpty());
    QVERIFY(commands.opened.isEmpty());
    qunsetenv("QUILLON_HOME");
}

// Headings, captions, merges, formats, colours and the grid of the
// combined report's sheet.
void TestArbitrage::combinedSheetLayout() {
    using namespace quillon::sheets;
    const SheetGrid grid = arbitrageRows(m_db, window());
    // The sheet adds titles, headings and formats to the finished grid. It takes the criteria as
    // well, for the request line in row 2.
    const Sheet sheet = arbitrageSheet(grid, window());
    QCOMPARE(sheet.text(1, 1), QStringLiteral("ARBITRAGE REPORT FOR CASH AND F & O"));
    QVERIFY(sheet.style(1, 1).bold);
    QCOMPARE(sheet.style(1, 1).fontSize, 14.0);
    QCOMPARE(sheet.text(2, 1), QStringLiteral(" Date : 15/04/2009 To 16/04/2009"));
    QCOMPARE(sheet.text(3, 5), QStringLiteral("Equity Segment"));
    QCOMPARE(sheet.text(3, 10), QStringLiteral("Derivatives Segment"));
    QCOMPARE(sheet.text(3, 15), QStringLiteral("Net Positions"));
    QCOMPARE(sheet.text(4, 8), QStringLiteral("Cl. Rate"));
    QCOMPARE(sheet.text(4, 16), QStringLiteral("NetAmount"));
    // The expected colour is wrapped in an optional, so a heading without a fill compares unequal
    // instead of being read as some colour.
    QCOMPARE(sheet.style(4, 16).fill, std::optional<Rgb>(paletteColor(40)));
    QCOMPARE(sheet.merges().size(), 5);
    // Column 12 lies inside the merged heading, so this finds the merge from a middle cell and
    // shows that it spans J to N, the whole derivatives segment.
    QCOMPARE(sheet.mergeAt(3, 12)->firstColumn, 10);
    QCOMPARE(sheet.mergeAt(3, 12)->lastColumn, 14);
    QCOMPARE(sheet.style(3, 10).hAlign, HAlign::Center);
    // Values and colours of the first row; "0.00" on F, H, J, K, M, O, Q only.
    QCOMPARE(sheet.number(5, 6), 10000.0);
    // Colour follows the sign: the amount 10000 takes palette entry 5 and the quantity -100 beside
    // it takes entry 3.
    QCOMPARE(sheet.style(5, 6).fontColor, paletteColor(5));
    QCOMPARE(sheet.style(5, 5).fontColor, paletteColor(3));
    QCOMPARE(sheet.style(5, 6).numberFormat, kTwoPlaces);
    QCOMPARE(sheet.style(5, 5).numberFormat, kGeneral);
    QCOMPARE(sheet.style(5, 17).numberFormat, kTwoPlaces);
    QCOMPARE(sheet.style(5, 16).numberFormat, kGeneral);
    QCOMPARE(sheet.style(9, 1).fontName, QStringLiteral("Verdana"));
    // The grid reaches the last row written, and no further.
    QCOMPARE(sheet.style(19, 17).bottom, Line::Thin);
    QCOMPARE(sheet.style(1, 1).top, Line::Thin);
    QCOMPARE(sheet.style(20, 1).bottom, Line::None);
    // Codes stay texts.
    QCOMPARE(sheet.value(5, 2).kind, CellValue::Kind::Text);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestArbitrage)
#include "tst_arbitrage.moc"
