// The closing-price file imports: one case per file layout, and the run's
// rules (a second import, Quit and Skip in the series rule, bad lines,
// files without data or of several dates, terminal files' dates, a file's
// own day against the editor's date and the open year, database errors).

#include "MastersFixture.h"

#include "PriceImport.h"
#include "VB.h"

#include <QtTest>
#include <map>

using namespace quillon;
using namespace quillon::masters;

// QTest::addColumn and QFETCH carry a layout through Qt's meta-type system, so the enum is
// declared to it here. The macro specialises a template and has to stand at global scope, which is
// why the name is written in full before any namespace is opened.
Q_DECLARE_METATYPE(quillon::masters::PriceLayout)

class TestPriceImport : public QObject {
    Q_OBJECT
private slots:
    // QTest calls the slots in the order declared, and a slot ending in _data first fills the
    // table of rows for the slot of the same name. Each test, and each row of a table, builds its
    // own Fixture, so a slot can be moved or run alone.
    void eachLayout_data();
    void eachLayout();
    void secondImportChangesNothing();
    void quitLeavesTheTableAsItWas();
    void skipDropsOnlyThatContract();
    void yesAddsTheProductAndImports();
    void fileNotFound();
    void cashFileWithoutDataKeepsTheDay();
    void badLinesStopBeforeAnyChange_data();
    void badLinesStopBeforeAnyChange();
    void firstDateOnly();
    void terminalFileDatedByTheEditor();
    void ownDayAskedWhenItDiffers_data();
    void ownDayAskedWhenItDiffers();
    void dayOutsideTheOpenYearRefused_data();
    void dayOutsideTheOpenYearRefused();
    void databaseErrorRollsBack();
    void progressCountsLinesOrBytes();
    void bigDayKeepsTheKeyIndex_data();
    void bigDayKeepsTheKeyIndex();
};

namespace {

// Serves as the date in the editor, the day of most sample files and the default file time. Day
// and month differ, so a reader that swaps them gives 4 June instead of 6 April: the MCX web file
// writes this day as 04/06/2009 and the CN01 file as 06/04/2009.
const QDate kDay(2009, 4, 6);

// Adds the masters that the price readers look up, and the arguments of a run, to the shared
// fixture, which supplies ctx, prompter, dir and rows(). A test queues the prompts it expects,
// writes a file with write(), passes it to run() and compares prices() with what it wants stored.
struct Fixture : mastersfixture::Fixture {
    Fixture() {
        // Symbol and product code differ in several rows, so the stored code proves that the
        // lookup was made: the file's ABC has to come out as ABCPF090430, not ABCF090430. BSE-EQ
        // files name the scrip code itself. The symbol ZZZ is left out on purpose of this list,
        // for the tests of the missing-symbol question.
        mastersfixture::insertRows(
            *ctx.vDb,
            QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, NseSymbol) VALUES (?, ?, ?, ?)"),
            {{"NSE-FO", "NIFTY", "Nifty", "NIFTY"},
             {"NSE-FO", "ABCP", "Abc Products", "ABC"},
             {"NCDEX", "SOY", "Soyabean", "SOYABEAN"},
             {"MCX", "GOLD", "Gold", "GOLD"},
             {"MCX-FO", "SILV", "Silver", "SILVER"},
             {"NSE-CD", "USDINR", "Dollar", "USDINR"},
             {"BSE-CD", "USD", "Dollar", "USDINR"},
             {"BSE-EQ", "500010", "Hdfc Ltd", "HDFC"},
             {"NSE-EQ", "INFY", "Infosys", "INFY"}});
        // Only the contract GOLDF090605 has a multiplier other than 1. Its file price of 14000 is
        // therefore stored as 14000 * 100 = 1400000, while GOLDF050305, which has no row here,
        // keeps its 9000.
        mastersfixture::insertRows(
            *ctx.vDb,
            QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, QuotMultiplier) VALUES (?, ?, ?, ?)"),
            {{"NSE-FO", "NIFTYF090430", "NIFTY APR FUT", 1}, {"MCX", "GOLDF090605", "GOLD JUN FUT", 100}});
    }

    // Returns the full path of a file written byte for byte, with its modification time set to
    // 18:00 of the given day. The default of kDay agrees with run()'s default date, so a file that
    // is dated by the editor raises no question unless a test asks for another day.
    QString write(const QString& name, const QByteArray& text, const QDate& modified = kDay) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // qFatal ends the whole program. QVERIFY would not compile here, as it returns without a
        // value from a function that returns a path.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(text);
        f.close();
        // The time is set through a second handle, after the first is closed, so that no buffered
        // write can come later and set the time back to now. ReadWrite without Truncate keeps the
        // text just written.
        QFile g(path);
        if (!g.open(QIODevice::ReadWrite) ||
            !g.setFileTime(QDateTime(modified, QTime(18, 0)), QFileDevice::FileModificationTime))
            qFatal("cannot date %s", qPrintable(path));
        return path;
    }

    // The date stands for the one shown in the editor, not for the day in the file. The year
    // limits and the add-product hook are read from the fixture at each call, so a test has to set
    // them before it runs the import.
    PriceImportOutcome run(PriceLayout layout, const QString& ex, const QString& file, const QDate& date = kDay) {
        // The members are filled by position, so this list has to follow the order in which
        // PriceImportContext declares them. A swap of file and exchange, or of the two year dates,
        // would still compile.
        PriceImportContext ic{file, ex, date, prompter, &progress, *ctx.vDb, addProduct, yearStart, yearEnd};
        return runPriceImport(layout, ic);
    }

    // Every price row as "ExCode|ScpCode|ScpName|ScpRate|ScpDate", sorted.
    QStringList prices() {
        // Twelve significant digits hide binary noise without switching to an exponent: 1400000
        // prints as 1400000, where the usual six digits would give 1.4e+06. A missing name reads
        // as an empty string, as in "BSE-EQ|500999||10|06/04/2009".
        QStringList out;
        // The sort frees the expected lists from the order in which the import inserts its rows.
        // The dates are text with the day first, so they sort as text and not by time, which is
        // enough for a fixed order.
        for (const QVariantList& r :
             rows(QStringLiteral("SELECT ExCode, ScpCode, COALESCE(ScpName, ''), ScpRate, ScpDate FROM ScriptRate "
                                 "ORDER BY ExCode, ScpCode, ScpName, ScpDate, ScpRate")))
            out << QStringLiteral("%1|%2|%3|%4|%5").arg(r[0].toString(), r[1].toString(), r[2].toString(),
                                                        QString::number(r[3].toDouble(), 'g', 12), r[4].toString());
        return out;
    }

    // One row stands for each case that an import of 6 April has to tell apart: the same exchange
    // and day, which it replaces, the same exchange on another day, which it keeps, and another
    // exchange. With NSE-FO and BSE-EQ both present, the same four rows serve imports of either.
    void oldPrices() {
        mastersfixture::insertRows(
            *ctx.vDb,
            QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) VALUES (?, ?, ?, ?, ?)"),
            {{"NSE-FO", "OLDF090430", "OLD APR FUT", 1, "06/04/2009"},
             {"NSE-FO", "NIFTYF090430", "NIFTY APR FUT", 2, "03/04/2009"},
             {"BSE-EQ", "500010", "Hdfc Ltd", 3, "06/04/2009"},
             {"BSE-EQ", "500011", "", 4, "03/04/2009"}});
    }

    RecordingProgress progress;
    // Stays empty except in yesAddsTheProductAndImports, the one test that answers Yes to the
    // missing-symbol question.
    AddProductHook addProduct;
    QDate yearStart, yearEnd;  // none: the year is not checked
};

// A line of n fields, "x" but where given.
QByteArray fields(int n, const std::map<int, const char*>& given, char sep = ',') {
    // Fields are numbered from 1, as in the error messages, so {10, "5"} is the field that a
    // message calls field 10. The filler is not a number or a date, so a reader that takes the
    // wrong column does not find a plausible value. An empty field has to be given as "":
    // fields(3, {{2, ""}}) makes "x,,x".
    QByteArrayList parts;
    for (int i = 1; i <= n; ++i) {
        const auto it = given.find(i);
        parts << (it == given.end() ? QByteArray("x") : QByteArray(it->second));
    }
    return parts.join(sep) + "\r\n";
}

// Fifteen columns, of which the import reads SETTLE_PR, field 10, as the price. The sample lines
// put 1 in CLOSE, field 9, so a reader that takes the close instead stores 1 and fails the
// comparison.
const QByteArray kNseFoHeader =
    "INSTRUMENT,SYMBOL,EXPIRY_DT,STRIKE_PR,OPTION_TYP,OPEN,HIGH,LOW,CLOSE,SETTLE_PR,CONTRACTS,VAL,OI,CHG,TIMESTAMP\r\n";
// Has to stay below kNseFoHeader, since objects of one source file are initialised in the order
// they are defined. Three of the four lines are stored. The put has 0 in CONTRACTS, field 11, and
// is left out in spite of its price of 99, while the ABC future with 0 contracts is stored at 500.
const QByteArray kNseFoWeb = kNseFoHeader +
                             "FUTIDX,NIFTY,30-Apr-2009,0,XX,1,1,1,1,3050.5,100,1,1,1,06-APR-2009\r\n"
                             "OPTIDX,NIFTY,30-Apr-2009,3000,CE,1,1,1,1,120.25,5,1,1,1,06-APR-2009\r\n"
                             "OPTIDX,NIFTY,30-Apr-2009,3100,PE,1,1,1,1,99,0,1,1,1,06-APR-2009\r\n"
                             "FUTSTK,ABC,30-Apr-2009,0,XX,1,1,1,1,500,0,1,1,1,06-APR-2009\r\n";

// The heading ends in a comma, so it has a fourteenth column without a name, and nseEqLine()
// leaves its field 14 empty to match. PREVCLOSE is field 8, the place where the BSE-EQ web layout
// has its price.
const QByteArray kNseEqHeader =
    "SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,TOTALTRADES,ISIN,\r\n";
// Gives only what the import needs: the symbol, series EQ, the close in field 6 and the day in
// field 11. The day is passed as text, so a test can write it in any form.
QByteArray nseEqLine(const char* symbol, const char* close, const char* day) {
    return fields(14, {{1, symbol}, {2, "EQ"}, {6, close}, {11, day}, {14, ""}});
}

} // namespace

// Each row gives a whole file and the whole price table it has to leave behind. A line that the
// reader must leave out stands in the file without a row in the list, so storing it fails the test
// as surely as losing a good one.
void TestPriceImport::eachLayout_data() {
    QTest::addColumn<PriceLayout>("layout");
    // QTest turns a plain character literal into a QString, which suits this column. The file
    // column is a QByteArray, and a bare literal there would stop the test with a type mismatch,
    // hence the QByteArray(...) around the texts below.
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("expected");
    const QDate d = kDay;

    // Shows how codes are built. A future is product code, F and the expiry as yyMMdd: ABCP + F +
    // 090430. An option has P for calls and puts alike, then the strike with four decimals and the
    // type: NIFTY + P + 090430 + " 3000.0000 CE". The contract name starts from the file's symbol,
    // so it reads ABC APR FUT and not Abc Products.
    QTest::newRow("NSE-FO web bhavcopy")
        << PriceLayout::NseFoWebBhavCopy << "NSE-FO" << kNseFoWeb << d
        << QStringList{"NSE-FO|ABCPF090430|ABC APR FUT|500|06/04/2009",
                       "NSE-FO|NIFTYF090430|NIFTY APR FUT|3050.5|06/04/2009",
                       "NSE-FO|NIFTYP090430 3000.0000 CE|NIFTY 30APR 3000.0000 CE|120.25|06/04/2009"};
    // Every reader takes CR alone as a line end (a CR-only file was read as
    // one line, so it held no price) and passes over a UTF-8 byte-order mark.
    QTest::newRow("NSE-FO web bhavcopy, CR line ends, byte-order mark")
        << PriceLayout::NseFoWebBhavCopy << "NSE-FO" << "\xEF\xBB\xBF" + QByteArray(kNseFoWeb).replace("\r\n", "\r")
        << d
        << QStringList{"NSE-FO|ABCPF090430|ABC APR FUT|500|06/04/2009",
                       "NSE-FO|NIFTYF090430|NIFTY APR FUT|3050.5|06/04/2009",
                       "NSE-FO|NIFTYP090430 3000.0000 CE|NIFTY 30APR 3000.0000 CE|120.25|06/04/2009"};
    // The first line covers quotes around the fields, a symbol in small letters and rounding to
    // four decimals: 1500.12346 is stored as 1500.1235. A blank price and a price that is not
    // numeric part ways here: the first drops the line, the second stores 0.
    QTest::newRow("NCDEX web bhavcopy")
        << PriceLayout::NcdexWebBhavCopy << "NCDEX"
        << QByteArray("SYMBOL,EXPIRY,A,B,C,D,E,F,G,PRICE\r\n") +
               fields(10, {{1, "\"soyabean\""}, {2, "\"20-Apr-2009\""}, {10, "\"1500.12346\""}}) +
               fields(10, {{1, "SOYABEAN"}, {2, "01-Apr-2009"}, {10, "1400"}}) +  // expired
               fields(10, {{1, "SOYABEAN"}, {2, "20-May-2009"}, {10, " "}}) +      // no price: passed over
               fields(10, {{1, "SOYABEAN"}, {2, "20-Jun-2009"}, {10, "n/a"}})      // not numeric: 0
        << d
        << QStringList{"NCDEX|SOYF090420|SOYABEAN APR FUT|1500.1235|06/04/2009",
                       "NCDEX|SOYF090620|SOYABEAN JUN FUT|0|06/04/2009"};
    // The blank line before the heading and the one in the middle are passed over. The lines'
    // dates have the month first, so 04/06/2009 is 6 April and agrees with the editor. The future
    // is multiplied by 100; the option has no Script row and keeps 320. The contract that expired
    // on 5 April and the FUTIDX line leave no row.
    QTest::newRow("MCX web bhavcopy")
        << PriceLayout::McxWebBhavCopy << "MCX"
        << QByteArray("\r\nDATE,INSTRUMENT,SYMBOL,EXPIRY,OPT,STRIKE,A,B,C,PRICE\r\n") +
               fields(10, {{1, "\"04/06/2009\""}, {2, "futcom"}, {3, "gold"}, {4, "05JUN2009"}, {10, "14000"}}) +
               "\r\n" +
               fields(10, {{1, "04/06/2009"}, {2, "OPTFUT"}, {3, "GOLD"}, {4, "05JUN2009"}, {5, "CE"}, {6, "14500"},
                           {10, "320"}}) +
               fields(10, {{1, "04/06/2009"}, {2, "FUTCOM"}, {3, "GOLD"}, {4, "05APR2009"}, {10, "1"}}) +
               fields(10, {{1, "04/06/2009"}, {2, "FUTIDX"}, {3, "GOLD"}, {4, "05JUN2009"}, {10, "1"}})
        << d
        << QStringList{"MCX|GOLDF090605|GOLD JUN FUT|1400000|06/04/2009",
                       "MCX|GOLDP090605 14500.0000 CE|GOLD 05JUN 14500.0000 CE|320|06/04/2009"};
    // These lines hold no day, so the rows get the editor's date. Scrip 500999 is not in
    // ScriptEquity and is stored all the same, with an empty name: cash files raise no
    // missing-symbol question.
    QTest::newRow("BSE-EQ web bhavcopy, blank last line")
        << PriceLayout::BseEqWebBhavCopy << "BSE-EQ"
        << QByteArray("SC_CODE,SC_NAME,SC_GROUP,SC_TYPE,OPEN,HIGH,LOW,CLOSE\r\n") + fields(8, {{1, "500010"}, {8, "1234.5"}}) +
               fields(8, {{1, "500999"}, {8, "10"}}) + "\r\n"
        << d << QStringList{"BSE-EQ|500010|Hdfc Ltd|1234.5|06/04/2009", "BSE-EQ|500999||10|06/04/2009"};
    // This short heading has no TIMESTAMP column, so the editor's date is used. Series EQ and BE
    // are stored and N1 is left out; without that, INFY would appear twice. Blanks around symbol
    // and price are cut off, so "INFY " still finds its name and " 12 " is 12.
    QTest::newRow("NSE-EQ web bhavcopy")
        << PriceLayout::NseEqWebBhavCopy << "NSE-EQ"
        << QByteArray("SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE\r\n") + fields(6, {{1, "INFY "}, {2, "EQ"}, {6, "1300.5"}}) +
               fields(6, {{1, "INFY"}, {2, "N1"}, {6, "1"}}) + fields(6, {{1, "XYZ"}, {2, "BE"}, {6, " 12 "}})
        << d << QStringList{"NSE-EQ|INFY|Infosys|1300.5|06/04/2009", "NSE-EQ|XYZ||12|06/04/2009"};
    // The file's own day equals the editor's, so no question is expected. The case where they
    // differ is in ownDayAskedWhenItDiffers.
    QTest::newRow("NSE-EQ web bhavcopy dated by its TIMESTAMP column")
        << PriceLayout::NseEqWebBhavCopy << "NSE-EQ" << kNseEqHeader + nseEqLine("INFY", "1301", "06-APR-2009") << d
        << QStringList{"NSE-EQ|INFY|Infosys|1301|06/04/2009"};
    // The first field packs the whole contract. OPTCURUSDINR28-APR-2009CE50.5 splits into OPTCUR,
    // USDINR, the expiry, CE and the strike 50.5, which is stored as 50.5000. The price abc
    // becomes 0. The line with an empty contract and the FUTIRD line are left out.
    QTest::newRow("NSE-CD web bhavcopy")
        << PriceLayout::NseCdWebBhavCopy << "NSE-CD"
        << QByteArray("CONTRACT_D,A,B,C,D,E,PRICE\r\n") +
               fields(7, {{1, "FUTCURUSDINR28-APR-2009"}, {7, "50.125"}}) +
               fields(7, {{1, "OPTCURUSDINR28-APR-2009CE50.5"}, {7, "abc"}}) + fields(7, {{1, ""}, {7, "1"}}) +
               fields(7, {{1, "FUTIRDUSDINR28-APR-2009"}, {7, "1"}})
        << d
        << QStringList{"NSE-CD|USDINRF090428|USDINR APR FUT|50.125|06/04/2009",
                       "NSE-CD|USDINRP090428 50.5000 CE|USDINR 28APR 50.5000 CE|0|06/04/2009"};
    // CALL and PUT become CE and PE in the code, and a dash for the price is stored as 0. The last
    // line, with N in field 22, is left out, while Y and the filler x in that field are both
    // accepted. The product code is USD, so the contracts start with USDF and USDP though the
    // symbol is USDINR.
    QTest::newRow("BSE-CD web bhavcopy")
        << PriceLayout::BseCdWebBhavCopy << "BSE-CD"
        << QByteArray("HEADER\r\n") +
               fields(22, {{1, "OPTCUR"}, {2, "USDINR"}, {3, "28/04/2009"}, {4, "50.5"}, {5, "CALL"}, {9, "1.25"},
                           {22, "Y"}}) +
               fields(22, {{1, "OPTCUR"}, {2, "USDINR"}, {3, "28/04/2009"}, {4, "51"}, {5, "PUT"}, {9, "1.5"}}) +
               fields(22, {{1, "FUTCUR"}, {2, "USDINR"}, {3, "28/04/2009"}, {4, ""}, {5, ""}, {9, "-"}}) +
               fields(22, {{1, "FUTCUR"}, {2, "USDINR"}, {3, "28/05/2009"}, {5, ""}, {9, "2"}, {22, "N"}})
        << d
        << QStringList{"BSE-CD|USDF090428|USDINR APR FUT|0|06/04/2009",
                       "BSE-CD|USDP090428 50.5000 CE|USDINR 28APR 50.5000 CE|1.25|06/04/2009",
                       "BSE-CD|USDP090428 51.0000 PE|USDINR 28APR 51.0000 PE|1.5|06/04/2009"};
    // An OPTSTK line without expiry is stored under the code OPTSTK with the symbol as its name.
    // Its price of 0 for NIFTY comes out as 3050, the price of the NIFTY future in the same file.
    // The OPTIDX line that has an expiry and the line with empty fields leave no row.
    QTest::newRow("NSE-FO settlement prices")
        << PriceLayout::NseFoWebSettPrice << "NSE-FO"
        << QByteArray("DATE,INSTRUMENT,SYMBOL,EXPIRY,PRICE\r\n"
                      "06-Apr-2009,FUTIDX,NIFTY,30-Apr-2009,3050\r\n"
                      "06-Apr-2009,OPTSTK,ABC,,510\r\n"
                      "06-Apr-2009,OPTSTK,NIFTY,,0\r\n"
                      "06-Apr-2009,FUTSTK,ABC,28-May-2009,505\r\n"
                      "06-Apr-2009,,,,\r\n"
                      "06-Apr-2009,OPTIDX,NIFTY,30-Apr-2009,1\r\n")
        << d
        << QStringList{"NSE-FO|ABCPF090528|ABC MAY FUT|505|06/04/2009",
                       "NSE-FO|NIFTYF090430|NIFTY APR FUT|3050|06/04/2009", "NSE-FO|OPTSTK|ABC|510|06/04/2009",
                       "NSE-FO|OPTSTK|NIFTY|3050|06/04/2009"};
    // The same columns as the NSE-FO settlement file, but here the option line without expiry is
    // left out instead of stored under its instrument.
    QTest::newRow("NSE-CD settlement prices")
        << PriceLayout::NseCdWebSettPrice << "NSE-CD"
        << QByteArray("DATE,INSTRUMENT,SYMBOL,EXPIRY,PRICE\r\n"
                      "06-Apr-2009,FUTCUR,USDINR,28-Apr-2009,50.5\r\n"
                      "06-Apr-2009,OPTCUR,USDINR,,1\r\n")
        << d << QStringList{"NSE-CD|USDINRF090428|USDINR APR FUT|50.5|06/04/2009"};
    // There is no heading, and only lines that fit the pattern count: NORMAL, a future of this
    // exchange and all the fields. The cut-off OPTIDX line is passed over without an error, unlike
    // a short line in a web file. FUTCOM is left out here, though the NCDEX terminal file takes
    // it.
    QTest::newRow("NSE-FO terminal bhavcopy")
        << PriceLayout::NseFoTerminalBhavCopy << "NSE-FO"
        << QByteArray("NORMAL ,FUTIDX,nifty,30-Apr-2009,0,XX,1,1,1,1,3051\r\n"
                      "NORMAL ,FUTSTK,ABC,01-Apr-2009,0,XX,1,1,1,1,1\r\n"
                      "OTHER ,FUTIDX,NIFTY,30-Apr-2009,whatever\r\n"
                      "NORMAL ,FUTCOM,NIFTY,30-Apr-2009,0,XX,1,1,1,1,1\r\n"
                      "NORMAL ,OPTIDX,NIFTY,30-Apr-2009\r\n")
        << d << QStringList{"NSE-FO|NIFTYF090430|NIFTY APR FUT|3051|06/04/2009"};
    QTest::newRow("NCDEX terminal bhavcopy")
        << PriceLayout::NcdexTerminalBhavCopy << "NCDEX"
        << QByteArray("NORMAL ,FUTCOM,SOYABEAN,20-Apr-2009,0,,1,1,1,1,1501\r\nNORMAL ,FUTIDX,X\r\n") << d
        << QStringList{"NCDEX|SOYF090420|SOYABEAN APR FUT|1501|06/04/2009"};
    // The newer layout has the instrument in field 5 and the older one in field 3. The second line
    // has FUTCOM where the symbol belongs, so a reader that looks for that word anywhere in the
    // line would take an option for a future. The multiplier gives 141 * 100 = 14100.
    QTest::newRow("MCX terminal bhavcopy, newer layout")
        << PriceLayout::McxTerminalBhavCopy << "MCX"
        << fields(15, {{1, "06APR2009"}, {5, "FUTCOM"}, {6, "gold"}, {7, "05JUN2009"}, {9, "0"}, {10, ""},
                       {15, "141"}}) +
               fields(15, {{1, "06APR2009"}, {5, "OPTCOM"}, {6, "FUTCOM"}, {7, "05JUN2009"}, {15, "1"}})
        << d << QStringList{"MCX|GOLDF090605|GOLD JUN FUT|14100|06/04/2009"};
    // The editor shows 18 February 2005 while write() leaves the file time at 6 April 2009, and
    // still no question is expected: the day in field 1 decides, not the time of the file.
    QTest::newRow("MCX terminal bhavcopy, older layout")
        << PriceLayout::McxTerminalBhavCopy << "MCX"
        << fields(12, {{1, "18FEB2005"}, {3, "FUTCOM"}, {4, "GOLD"}, {5, "05MAR2005"}, {6, "0"}, {7, ""},
                       {12, "9000"}})
        << QDate(2005, 2, 18) << QStringList{"MCX|GOLDF050305|GOLD MAR FUT|9000|18/02/2005"};
    // The columns are those of the newer MCX layout, but the instrument is FUTSTK. The code starts
    // with SILV, the product code, while the name keeps the file's SILVER.
    QTest::newRow("MCX-FO terminal bhavcopy")
        << PriceLayout::McxFoTerminalBhavCopy << "MCX-FO"
        << fields(15, {{1, "06APR2009"}, {5, "FUTSTK"}, {6, "SILVER"}, {7, "30APR2009"}, {15, "2200"}})
        << d << QStringList{"MCX-FO|SILVF090430|SILVER APR FUT|2200|06/04/2009"};
    // The price is in hundredths: 12345 is stored as 123.45 and 100 as 1. A third field does no
    // harm, and the blank lines at the end are passed over. The lines hold no day, so the editor's
    // date is used.
    QTest::newRow("BSE-EQ trading-system bhavcopy")
        << PriceLayout::BseEqBoltBhavCopy << "BSE-EQ" << QByteArray("500010|12345\r\n500999|100|x\r\n\r\n") << d
        << QStringList{"BSE-EQ|500010|Hdfc Ltd|123.45|06/04/2009", "BSE-EQ|500999||1|06/04/2009"};
    // No heading: the mark stood before the first scrip code, whose name
    // the name fill then missed.
    QTest::newRow("BSE-EQ trading-system bhavcopy, byte-order mark, LF")
        << PriceLayout::BseEqBoltBhavCopy << "BSE-EQ" << QByteArray("\xEF\xBB\xBF" "500010|12345\n") << d
        << QStringList{"BSE-EQ|500010|Hdfc Ltd|123.45|06/04/2009"};
    // Commodity settlement prices have been below zero: MCX-FO takes them.
    QTest::newRow("MCX-FO terminal bhavcopy, negative price")
        << PriceLayout::McxFoTerminalBhavCopy << "MCX-FO"
        << fields(15, {{1, "06APR2009"}, {5, "FUTSTK"}, {6, "SILVER"}, {7, "30APR2009"}, {15, "-37.63"}})
        << d << QStringList{"MCX-FO|SILVF090430|SILVER APR FUT|-37.63|06/04/2009"};
    // The same contract comes twice and the first price stays: 50.25, not 51. The third line, with
    // an empty field 2, leaves no row and raises no error, although its symbol, expiry and price
    // are only fillers.
    QTest::newRow("NSE-CD position file")
        << PriceLayout::NseCdPositionFile << "NSE-CD"
        << fields(33, {{1, "06-Apr-2009"}, {9, "FUTCUR"}, {10, "USDINR"}, {11, "28-Apr-2009"}, {33, "50.25"}}) +
               fields(33, {{1, "06-Apr-2009"}, {9, "FUTCUR"}, {10, "USDINR"}, {11, "28-Apr-2009"}, {33, "51"}}) +
               fields(33, {{1, "06-Apr-2009"}, {2, ""}, {9, "FUTCUR"}}) + "\r\n"
        << d << QStringList{"NSE-CD|USDINRF090428|USDINR APR FUT|50.25|06/04/2009"};
    QTest::newRow("BSE-CD position file")
        << PriceLayout::BseCdPositionFile << "BSE-CD"
        << fields(29, {{1, "06APR2009"}, {6, "FUTCUR"}, {7, "USDINR"}, {8, "28APR2009"}, {29, "50.75"}})
        << d << QStringList{"BSE-CD|USDF090428|USDINR APR FUT|50.75|06/04/2009"};
    // The dates have the day first, so 06/04/2009 is 6 April and the expiry 01/04/2009 is 1 April,
    // already past and left out. Read with the month first, 20/04/2009 would be no date at all.
    QTest::newRow("NCDEX CN01 file")
        << PriceLayout::NcdexCN01BhavCopy << "NCDEX"
        << fields(25, {{1, "06/04/2009"}, {2, "futcom"}, {3, "soyabean"}, {4, "20/04/2009"}, {25, "1499"}}) +
               fields(25, {{1, "06/04/2009"}, {2, "FUTCOM"}, {3, "SOYABEAN"}, {4, "01/04/2009"}, {25, "1"}})
        << d << QStringList{"NCDEX|SOYF090420|SOYABEAN APR FUT|1499|06/04/2009"};
}

void TestPriceImport::eachLayout() {
    QFETCH(PriceLayout, layout);
    QFETCH(QString, exchange);
    QFETCH(QByteArray, file);
    QFETCH(QDate, date);
    QFETCH(QStringList, expected);
    Fixture f;
    // The expected prompts have to be queued before run(), because the import asks while it is
    // running. The icon is given as well as the text, so a success shown as an error would not
    // pass.
    f.prompter.expectMessage(priceImportSuccessText(layout), Icon::Information);
    const PriceImportOutcome out = f.run(layout, exchange, f.write(QStringLiteral("prices.csv"), file), date);
    // Checked ahead of the result and the rows: when an import stops with an error message, the
    // failure then shows that text instead of just a wrong result.
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(out.result, PriceImportResult::Imported);
    QCOMPARE(f.prices(), expected);
}

void TestPriceImport::secondImportChangesNothing() {
    Fixture f;
    f.oldPrices();
    const QString path = f.write(QStringLiteral("fo.csv"), kNseFoWeb);
    f.prompter.expectMessage(QStringLiteral("Nse F&O Rate Imported Sucessfully."));
    f.run(PriceLayout::NseFoWebBhavCopy, QStringLiteral("NSE-FO"), path);
    // The state after the first import is the yardstick for the second. An import that added rows
    // without first removing those of its exchange and day would store each contract twice and
    // differ from it.
    const QStringList once = f.prices();
    QVERIFY(!once.contains(QStringLiteral("NSE-FO|OLDF090430|OLD APR FUT|1|06/04/2009")));  // the day replaced
    QVERIFY(once.contains(QStringLiteral("NSE-FO|NIFTYF090430|NIFTY APR FUT|2|03/04/2009")));  // other days stay
    f.prompter.expectMessage(QStringLiteral("Nse F&O Rate Imported Sucessfully."));
    f.run(PriceLayout::NseFoWebBhavCopy, QStringLiteral("NSE-FO"), path);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.prices(), once);
}

namespace {
// The three answers differ in reach: Yes opens the product entry and goes on, No gives up the
// whole import, and Cancel drops the one contract. The prompter gets this text in full, so a
// change of wording in the import has to be made here too.
const QString kMissingQuestion = QStringLiteral(
    "'ZZZ' Nse Symbol Not Found In Equity Scrip Master.\n\nPress 'Yes' To Add New Equity Scrip.\n"
    "Press 'No' To Exit Importing Bhavcopy.\nPress 'Cancel' To Skip Scrip Rate Import.");
// ZZZ has no row in ScriptEquity and raises the question. The ABC contract of May comes after it,
// so its presence in the table shows that reading went on past the missing symbol.
const QByteArray kWithMissing = kNseFoWeb + "FUTSTK,ZZZ,30-Apr-2009,0,XX,1,1,1,1,77,1,1,1,1,06-APR-2009\r\n" +
                                "FUTSTK,ABC,28-May-2009,0,XX,1,1,1,1,501,1,1,1,1,06-APR-2009\r\n";
} // namespace

void TestPriceImport::quitLeavesTheTableAsItWas() {
    Fixture f;
    // The old rows include an NSE-FO price of 6 April, the day being imported. If the import had
    // removed that day for good before the question was answered No, the comparison below would
    // show the loss.
    f.oldPrices();
    const QStringList before = f.prices();
    f.prompter.expectYesNoCancel(kMissingQuestion, Answer::No);
    const PriceImportOutcome out =
        f.run(PriceLayout::NseFoWebBhavCopy, QStringLiteral("NSE-FO"), f.write(QStringLiteral("fo.csv"), kWithMissing));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(out.result, PriceImportResult::Quit);
    QCOMPARE(f.prices(), before);
    // Quitting in the middle still has to close the progress display, exactly once, and leave no
    // transaction open. A depth above 0 would make later saves on this connection part of an
    // import that was given up.
    QCOMPARE(f.progress.finished, 1);
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
}

void TestPriceImport::skipDropsOnlyThatContract() {
    Fixture f;
    f.prompter.expectYesNoCancel(kMissingQuestion, Answer::Cancel)
        .expectMessage(QStringLiteral("Nse F&O Rate Imported Sucessfully."));
    f.run(PriceLayout::NseFoWebBhavCopy, QStringLiteral("NSE-FO"), f.write(QStringLiteral("fo.csv"), kWithMissing));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    const QStringList got = f.prices();
    // Three rows come from kNseFoWeb, whose put without contracts is left out, and the fourth is
    // the May contract that follows ZZZ.
    QCOMPARE(got.size(), 4);
    QVERIFY(got.contains(QStringLiteral("NSE-FO|ABCPF090528|ABC MAY FUT|501|06/04/2009")));
    QVERIFY(got.filter(QStringLiteral("ZZZ")).isEmpty());
}

void TestPriceImport::yesAddsTheProductAndImports() {
    Fixture f;
    int opened = 0;
    // Stands in for the product entry form. The import has to look the symbol up again after the
    // hook returns: only then can it build ZCODEF090430 from the code ZCODE, which did not exist
    // when the question was asked. The lambda holds references to f and opened, both of which
    // outlive the run.
    f.addProduct = [&](const QString& ex, const QString& symbol) {
        ++opened;
        // Saved inside the import's transaction, as the product entry does.
        Transaction tx(*f.ctx.vDb);
        f.ctx.vDb->exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, NseSymbol) "
                                       "VALUES (?, 'ZCODE', 'Zed', ?)"),
                        {ex, symbol});
        tx.commit();
    };
    f.prompter.expectYesNoCancel(kMissingQuestion, Answer::Yes)
        .expectMessage(QStringLiteral("Nse F&O Rate Imported Sucessfully."));
    f.run(PriceLayout::NseFoWebBhavCopy, QStringLiteral("NSE-FO"), f.write(QStringLiteral("fo.csv"), kWithMissing));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // One missing symbol opens the entry once. A second call would mean that the import did not
    // find the product just saved.
    QCOMPARE(opened, 1);
    QVERIFY(f.prices().contains(QStringLiteral("NSE-FO|ZCODEF090430|ZZZ APR FUT|77|06/04/2009")));
}

void TestPriceImport::fileNotFound() {
    Fixture f;
    f.oldPrices();
    const QStringList before = f.prices();
    // An empty path, blanks, a name that does not exist and a folder all get the same message. The
    // folder does exist, so a bare test for existence would let it through.
    for (const QString& path : {QString(), QStringLiteral("   "), f.dir.filePath(QStringLiteral("none.csv")),
                                f.dir.path()}) {
        f.prompter.expectMessage(QStringLiteral("File Not Found."), Icon::Critical);
        QCOMPARE(f.run(PriceLayout::BseEqWebBhavCopy, QStringLiteral("BSE-EQ"), path).result,
                 PriceImportResult::Failed);
    }
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.prices(), before);
}

void TestPriceImport::cashFileWithoutDataKeepsTheDay() {
    // A cash file with its header alone used to leave the day without prices.
    Fixture f;
    // BSE-EQ already has a price for 6 April, which is what this test protects: an import that
    // cleared the day before it knew whether the file held prices would lose it.
    f.oldPrices();
    const QStringList before = f.prices();
    const QString path = f.write(QStringLiteral("bse.csv"), "SC_CODE,SC_NAME,SC_GROUP,SC_TYPE,OPEN,HIGH,LOW,CLOSE\r\n\r\n");
    f.prompter.expectMessage(noPricesText(path), Icon::Information);
    // NoData is a result of its own with an information icon, apart from Failed with its critical
    // one. The file is readable and has the right heading; there is just nothing in it to store.
    QCOMPARE(f.run(PriceLayout::BseEqWebBhavCopy, QStringLiteral("BSE-EQ"), path).result, PriceImportResult::NoData);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.prices(), before);
}

void TestPriceImport::badLinesStopBeforeAnyChange_data() {
    QTest::addColumn<PriceLayout>("layout");
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("price not a number")
        << PriceLayout::NseFoWebBhavCopy << "NSE-FO"
        << kNseFoHeader + "FUTIDX,NIFTY,30-Apr-2009,0,XX,1,1,1,1,abc,100,1,1,1,06-APR-2009\r\n"
        << "Line 2 of bad.csv: field 10 (price) \"abc\" is not a number.";
    // kNseFoWeb has a heading and four lines, so the added line is the sixth. The good lines
    // before it must not be stored either. The message names field 15 rather than field 3, the
    // first one missing, so the price date is looked for before the others.
    QTest::newRow("too few fields")
        << PriceLayout::NseFoWebBhavCopy << "NSE-FO" << kNseFoWeb + "FUTIDX,NIFTY\r\n"
        << "Line 6 of bad.csv: field 15 (price date) is missing: the line has 2 field(s).";
    // The text has the right form but April has 30 days, so the check has to go by the calendar
    // and not by the pattern alone.
    QTest::newRow("expiry not a date")
        << PriceLayout::NseFoWebBhavCopy << "NSE-FO"
        << kNseFoHeader + "FUTIDX,NIFTY,31-Apr-2009,0,XX,1,1,1,1,1,100,1,1,1,06-APR-2009\r\n"
        << "Line 2 of bad.csv: field 3 (expiry date) \"31-Apr-2009\" is not a date.";
    // The second character of the bad price is the letter O, not a zero. Reading only the leading
    // digits would turn it into a price of 0.01.
    QTest::newRow("BSE-EQ price in hundredths not a number")
        << PriceLayout::BseEqBoltBhavCopy << "BSE-EQ" << QByteArray("500010|100\r\n500011|1O0\r\n")
        << "Line 2 of bad.csv: field 2 (price in hundredths) \"1O0\" is not a number.";
    // 1e300 is a valid double, so the conversion succeeds and a separate limit has to stop it.
    QTest::newRow("huge price")
        << PriceLayout::NseFoWebBhavCopy << "NSE-FO"
        << kNseFoHeader + "FUTIDX,NIFTY,30-Apr-2009,0,XX,1,1,1,1,1e300,100,1,1,1,06-APR-2009\r\n"
        << "Line 2 of bad.csv: field 10 (price) \"1e300\" is out of range.";
    // The sign is judged by exchange: NSE-FO refuses -3050, while the MCX-FO row of eachLayout
    // stores -37.63.
    QTest::newRow("negative price on an equity exchange")
        << PriceLayout::NseFoWebBhavCopy << "NSE-FO"
        << kNseFoHeader + "FUTIDX,NIFTY,30-Apr-2009,0,XX,1,1,1,1,-3050,100,1,1,1,06-APR-2009\r\n"
        << "Line 2 of bad.csv: field 10 (price) \"-3050\" is negative.";
    QTest::newRow("negative settlement price of a currency position file")
        << PriceLayout::NseCdPositionFile << "NSE-CD"
        << fields(33, {{1, "06-Apr-2009"}, {9, "FUTCUR"}, {10, "USDINR"}, {11, "28-Apr-2009"}, {33, "-50.25"}})
        << "Line 1 of bad.csv: field 33 (settlement price) \"-50.25\" is negative.";
    // The value is 1e14 hundredths, that is 1e12 after division, and is still refused as out of
    // range. The message quotes the text of the file, not the divided price.
    QTest::newRow("BSE-EQ price in hundredths of 1e14")
        << PriceLayout::BseEqBoltBhavCopy << "BSE-EQ" << QByteArray("500010|100000000000000\r\n")
        << "Line 1 of bad.csv: field 2 (price in hundredths) \"100000000000000\" is out of range.";
    // The length of 69 bytes has to be given, since a QByteArray made from a bare literal ends at
    // the first NUL, here in the middle of the symbol. It has to be counted anew when the line
    // changes. In the message the byte appears as \x00, so it can be seen.
    QTest::newRow("NUL in a symbol")
        << PriceLayout::NseFoWebBhavCopy << "NSE-FO"
        << kNseFoHeader + QByteArray("FUTIDX,NIF\0TY,30-Apr-2009,0,XX,1,1,1,1,3050.5,100,1,1,1,06-APR-2009\r\n", 69)
        << "Line 2 of bad.csv: field 2 (symbol) \"NIF\\x00TY\" holds a control character.";
    // Ten bytes: the two-byte mark of little-endian UTF-16, then "50|1" at two bytes a character.
    // The literal is split so that a NUL escape is not followed directly by a digit, which the
    // compiler would read as part of an octal escape.
    QTest::newRow("UTF-16 file")
        << PriceLayout::BseEqBoltBhavCopy << "BSE-EQ" << QByteArray("\xFF\xFE" "5\0" "0\0|\0" "1\0", 10)
        << "The file bad.csv is UTF-16 text: save it as plain text (ANSI or UTF-8) and import it again.";
    // The heading begins with SC_CODE and so passes the layout check; the error comes from the
    // line itself, which has three fields where the price is the eighth.
    QTest::newRow("BSE-EQ web line short of its price")
        << PriceLayout::BseEqWebBhavCopy << "BSE-EQ" << QByteArray("SC_CODE,SC_NAME\r\n500010,A,B\r\n")
        << "Line 2 of bad.csv: field 8 (price) is missing: the line has 3 field(s).";
    // Both texts are good files of their own layout. Imported under another layout they can be
    // refused for their heading alone, not for a faulty line.
    const QByteArray nseEq = kNseEqHeader + nseEqLine("INFY", "1300.5", "06-APR-2009");
    const QByteArray sett = "DATE,INSTRUMENT,SYMBOL,EXPIRY,PRICE\r\n06-Apr-2009,FUTIDX,NIFTY,30-Apr-2009,3050\r\n";
    // A file of another layout is refused at its heading. The NSE cash
    // bhavcopy imported with the editor on BSE-EQ used to store its previous
    // closes under the NSE symbols.
    QTest::newRow("NSE-EQ bhavcopy on BSE-EQ")
        << PriceLayout::BseEqWebBhavCopy << "BSE-EQ" << nseEq
        << "The file bad.csv is not a file of the layout BSE-EQ bhavcopy: its first line should begin \"SC_CODE\". "
           "Nothing was imported.";
    QTest::newRow("BSE-EQ bhavcopy on NSE-EQ")
        << PriceLayout::NseEqWebBhavCopy << "NSE-EQ"
        << QByteArray("SC_CODE,SC_NAME,SC_GROUP,SC_TYPE,OPEN,HIGH,LOW,CLOSE\r\n") + fields(8, {{1, "500010"}, {8, "1"}})
        << "The file bad.csv is not a file of the layout NSE-EQ bhavcopy: its first line should begin "
           "\"SYMBOL,SERIES\". Nothing was imported.";
    QTest::newRow("settlement prices as the bhavcopy")
        << PriceLayout::NseFoWebBhavCopy << "NSE-FO" << sett
        << "The file bad.csv is not a file of the layout NSE-FO bhavcopy: its first line should begin "
           "\"INSTRUMENT,SYMBOL\". Nothing was imported.";
    QTest::newRow("the bhavcopy as settlement prices")
        << PriceLayout::NseFoWebSettPrice << "NSE-FO" << kNseFoWeb
        << "The file bad.csv is not a file of the layout NSE-FO settlement price: its first line should begin "
           "\"DATE,INSTRUMENT\". Nothing was imported.";
    // The first column name alone is not enough for this layout: the heading has to go on with
    // SERIES. The line below it has six fields and a numeric price, so without this check it could
    // be read as a price line.
    QTest::newRow("a heading of one column")
        << PriceLayout::NseEqWebBhavCopy << "NSE-EQ" << QByteArray("SYMBOL\r\nINFY,EQ,1,1,1,2\r\n")
        << "The file bad.csv is not a file of the layout NSE-EQ bhavcopy: its first line should begin "
           "\"SYMBOL,SERIES\". Nothing was imported.";
}

void TestPriceImport::badLinesStopBeforeAnyChange() {
    QFETCH(PriceLayout, layout);
    QFETCH(QString, exchange);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    Fixture f;
    // The old rows make both kinds of damage visible: a day removed before the bad line was met,
    // and good lines stored ahead of it.
    f.oldPrices();
    const QStringList before = f.prices();
    f.prompter.expectMessage(message, Icon::Critical);
    QCOMPARE(f.run(layout, exchange, f.write(QStringLiteral("bad.csv"), file)).result, PriceImportResult::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.prices(), before);
}

void TestPriceImport::firstDateOnly() {
    Fixture f;
    // The first line sets the day, 6 April. The second and fourth lines, of 7 and 8 April, are
    // left out and counted, so NIFTY keeps 3050 and ABC keeps 500. The third line is of the first
    // day again and is stored, which shows that reading does not stop at the first other date.
    const QByteArray file = kNseFoHeader +
                            "FUTIDX,NIFTY,30-Apr-2009,0,XX,1,1,1,1,3050,100,1,1,1,06-APR-2009\r\n"
                            "FUTIDX,NIFTY,30-Apr-2009,0,XX,1,1,1,1,3060,100,1,1,1,07-APR-2009\r\n"
                            "FUTSTK,ABC,30-Apr-2009,0,XX,1,1,1,1,500,1,1,1,1,06-APR-2009\r\n"
                            "FUTSTK,ABC,30-Apr-2009,0,XX,1,1,1,1,510,1,1,1,1,08-APR-2009\r\n";
    // The notice about other dates comes before the success message, and the prompts are queued in
    // that order.
    f.prompter.expectMessage(otherDatesText(kDay, 2), Icon::Information)
        .expectMessage(QStringLiteral("Nse F&O Rate Imported Sucessfully."));
    const PriceImportOutcome out =
        f.run(PriceLayout::NseFoWebBhavCopy, QStringLiteral("NSE-FO"), f.write(QStringLiteral("fo.csv"), file));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(out.otherDateLines, 2);
    QCOMPARE(f.prices(), (QStringList{"NSE-FO|ABCPF090430|ABC APR FUT|500|06/04/2009",
                                      "NSE-FO|NIFTYF090430|NIFTY APR FUT|3050|06/04/2009"}));
    // The expectation above is built with the same function as the message, so it would pass with
    // any wording. This comparison fixes the text itself.
    QCOMPARE(otherDatesText(kDay, 2),
             QStringLiteral("The file holds prices of more than one date. The prices of 06/04/2009 were imported; "
                            "2 line(s) of other dates were left out."));
}

void TestPriceImport::terminalFileDatedByTheEditor() {
    // A terminal file saved again on a later day used to import its prices
    // under that later day.
    Fixture f;
    const QDate later(2009, 4, 9);
    // The third argument dates the file 9 April while run() keeps the editor at 6 April. The lines
    // hold no day, so the file time is the only hint that the two may not belong together.
    const QString path = f.write(QStringLiteral("term.txt"), "500010|12345\r\n", later);
    const QString question = fileDateQuestion(path, later, kDay);
    QCOMPARE(question, QStringLiteral("The file term.txt was last changed on 09/04/2009, not on 06/04/2009.\n\n"
                                      "Import its prices as the prices of 06/04/2009 ?"));
    f.prompter.expectYesNo(question, Answer::No);
    QCOMPARE(f.run(PriceLayout::BseEqBoltBhavCopy, QStringLiteral("BSE-EQ"), path).result,
             PriceImportResult::Declined);
    // The table starts empty here, so after the answer No it has to be empty still. The same file
    // is then imported with Yes and stored under the editor's 6 April, not under the 9 April of
    // the file time.
    QVERIFY(f.prices().isEmpty());
    f.prompter.expectYesNo(question, Answer::Yes).expectMessage(QStringLiteral("Bse Rate Imported Sucessfully."));
    f.run(PriceLayout::BseEqBoltBhavCopy, QStringLiteral("BSE-EQ"), path);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.prices(), QStringList{"BSE-EQ|500010|Hdfc Ltd|123.45|06/04/2009"});
}

void TestPriceImport::ownDayAskedWhenItDiffers_data() {
    QTest::addColumn<PriceLayout>("layout");
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QDate>("fileDay");
    // One row that has to be present after the import, with the file's day at its end. The other
    // rows are not compared, since oldPrices() leaves some of its own in the table.
    QTest::addColumn<QString>("stored");
    // The NSE cash bhavcopy used to be stored under the editor's date, which
    // had been left at today.
    QTest::newRow("NSE-EQ bhavcopy, a day of its own in every line")
        << PriceLayout::NseEqWebBhavCopy << "NSE-EQ"
        << kNseEqHeader + nseEqLine("INFY", "1300.5", "4-JAN-2010") + nseEqLine("XYZ", "12", "4-JAN-2010")
        << QDate(2010, 1, 4) << "NSE-EQ|INFY|Infosys|1300.5|04/01/2010";
    QTest::newRow("NSE-FO settlement prices")
        << PriceLayout::NseFoWebSettPrice << "NSE-FO"
        << QByteArray("DATE,INSTRUMENT,SYMBOL,EXPIRY,PRICE\r\n05-Jan-2010,FUTIDX,NIFTY,28-Jan-2010,5200\r\n")
        << QDate(2010, 1, 5) << "NSE-FO|NIFTYF100128|NIFTY JAN FUT|5200|05/01/2010";
}

void TestPriceImport::ownDayAskedWhenItDiffers() {
    QFETCH(PriceLayout, layout);
    QFETCH(QString, exchange);
    QFETCH(QByteArray, file);
    QFETCH(QDate, fileDay);
    QFETCH(QString, stored);
    Fixture f;
    // The year from 1 April 2009 to 31 March 2010 holds the editor's date and both files' days.
    // With a narrower year the import would be refused before it came to the question.
    f.yearStart = QDate(2009, 4, 1);
    f.yearEnd = QDate(2010, 3, 31);
    f.oldPrices();
    const QStringList before = f.prices();
    // Neither file is of this day, so a row dated 18/12/2009 can only come from storing under the
    // editor's date. The check after the second run looks for exactly that.
    const QDate editor(2009, 12, 18);
    const QString path = f.write(QStringLiteral("prices.csv"), file);
    const QString question = priceDateQuestion(path, fileDay, editor);
    f.prompter.expectYesNo(question, Answer::No);
    QCOMPARE(f.run(layout, exchange, path, editor).result, PriceImportResult::Declined);
    QCOMPARE(f.prices(), before);

    // The file is not written again, and the import is run once more with the same editor date.
    // The answer No is therefore not remembered: the question comes back, and this time Yes lets
    // it through.
    f.prompter.expectYesNo(question, Answer::Yes).expectMessage(priceImportSuccessText(layout));
    const PriceImportOutcome out = f.run(layout, exchange, path, editor);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(out.result, PriceImportResult::Imported);
    // The outcome reports the day under which the prices were stored, which is the file's and not
    // the one the caller passed in.
    QCOMPARE(out.priceDate, fileDay);
    QVERIFY(f.prices().contains(stored));
    QVERIFY(f.prices().filter(QStringLiteral("18/12/2009")).isEmpty());

    // The same day on screen: no question.
    f.prompter.expectMessage(priceImportSuccessText(layout));
    f.run(layout, exchange, path, fileDay);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // Fixes the wording, as the question was built by the import's own function. Both %1 are
    // replaced by the one call of arg().
    QCOMPARE(question, QStringLiteral("The file prices.csv holds the prices of %1, not of 18/12/2009.\n\n"
                                      "Import them as the prices of %1 ?")
                           .arg(vb::dateText(fileDay)));
}

void TestPriceImport::dayOutsideTheOpenYearRefused_data() {
    QTest::addColumn<PriceLayout>("layout");
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QDate>("editor");
    QTest::addColumn<QDate>("refused");
    // A fixed date that plays the part of today, well after the open year, so the result does not
    // depend on when the test is run.
    const QDate today(2026, 12, 18);
    // One day before the year begins, with the editor well inside it. The file's day and the
    // editor's differ too, but the refusal comes in place of the date question.
    QTest::newRow("a file's own day before the year, whatever the editor shows")
        << PriceLayout::NseEqWebBhavCopy << "NSE-EQ" << kNseEqHeader + nseEqLine("INFY", "1", "31-MAR-2009")
        << QDate(2009, 4, 6) << QDate(2009, 3, 31);
    // The other edge: the editor shows the last day of the year and the file holds the day after
    // it.
    QTest::newRow("settlement prices of a day after the year")
        << PriceLayout::NseFoWebSettPrice << "NSE-FO"
        << QByteArray("DATE,INSTRUMENT,SYMBOL,EXPIRY,PRICE\r\n01-Apr-2010,FUTIDX,NIFTY,29-Apr-2010,5200\r\n")
        << QDate(2010, 3, 31) << QDate(2010, 4, 1);
    QTest::newRow("a file dated by the editor, left at today")
        << PriceLayout::BseEqWebBhavCopy << "BSE-EQ"
        << QByteArray("SC_CODE,SC_NAME,SC_GROUP,SC_TYPE,OPEN,HIGH,LOW,CLOSE\r\n") + fields(8, {{1, "500010"}, {8, "1"}})
        << today << today;
    // The file time is 6 April 2009 and the editor shows 2026, so the file-date question would be
    // due as well. Only the refusal is expected, since asking about a day that cannot be imported
    // would be of no use.
    QTest::newRow("a terminal file: refused before its file date is asked about")
        << PriceLayout::BseEqBoltBhavCopy << "BSE-EQ" << QByteArray("500010|12345\r\n") << today << today;
}

void TestPriceImport::dayOutsideTheOpenYearRefused() {
    QFETCH(PriceLayout, layout);
    QFETCH(QString, exchange);
    QFETCH(QByteArray, file);
    QFETCH(QDate, editor);
    QFETCH(QDate, refused);
    Fixture f;
    f.yearStart = QDate(2009, 4, 1);
    f.yearEnd = QDate(2010, 3, 31);
    f.oldPrices();
    const QStringList before = f.prices();
    const QString message = outsideYearText(refused, f.yearStart, f.yearEnd);
    // This is the only prompt queued. A date question asked before the refusal would be unexpected
    // and show up in the prompter's problems.
    f.prompter.expectMessage(message, Icon::Critical);
    QCOMPARE(f.run(layout, exchange, f.write(QStringLiteral("prices.csv"), file), editor).result,
             PriceImportResult::OutsideYear);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.prices(), before);
    QVERIFY(message.endsWith(QStringLiteral(", outside the open year (01/04/2009 to 31/03/2010): nothing was imported.")));
}

void TestPriceImport::databaseErrorRollsBack() {
    Fixture f;
    f.oldPrices();
    const QStringList before = f.prices();
    // The trigger refuses one contract of the file, so the error arises while the day's rows are
    // being stored and after the file has been read in full. SQLite reports the text given to
    // RAISE as the error, and the import has to show it. A TEMP trigger belongs to this connection
    // and is not written to the database file.
    f.ctx.vDb->exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ScriptRate "
                                   "WHEN NEW.ScpCode = 'ABCPF090430' BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
    f.prompter.expectMessage(QStringLiteral("refused here"), Icon::Critical);
    QCOMPARE(f.run(PriceLayout::NseFoWebBhavCopy, QStringLiteral("NSE-FO"), f.write(QStringLiteral("fo.csv"), kNseFoWeb))
                 .result,
             PriceImportResult::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // Includes the NSE-FO row that was already there for 6 April. It has to be back after the
    // failed import, so removing the old day and storing the new one are undone together.
    QCOMPARE(f.prices(), before);
    QCOMPARE(f.progress.finished, 1);
}

void TestPriceImport::progressCountsLinesOrBytes() {
    Fixture f;
    f.prompter.expectMessage(QStringLiteral("Nse F&O Rate Imported Sucessfully."));
    f.run(PriceLayout::NseFoWebBhavCopy, QStringLiteral("NSE-FO"), f.write(QStringLiteral("fo.csv"), kNseFoWeb));
    QCOMPARE(f.progress.caption, QStringLiteral("Importing Bhavcopy ..."));
    // The heading counts as well: one heading and four lines make 5, although only three prices
    // are stored.
    QCOMPARE(f.progress.maximum, 5);
    QCOMPARE(f.progress.value, 5);
    QCOMPARE(f.progress.finished, 1);

    // This layout measures progress in bytes. Two copies of the line make a file of 2 * size()
    // bytes, line ends included, and the value has to reach that total.
    const QByteArray cn01 =
        fields(25, {{1, "06/04/2009"}, {2, "FUTCOM"}, {3, "SOYABEAN"}, {4, "20/04/2009"}, {25, "1499"}});
    f.prompter.expectMessage(QStringLiteral("Ncdex Bhavcopy Imported Sucessfully."));
    f.run(PriceLayout::NcdexCN01BhavCopy, QStringLiteral("NCDEX"), f.write(QStringLiteral("cn01.csv"), cn01 + cn01));
    QCOMPARE(f.progress.maximum, 2 * cn01.size());
    QCOMPARE(f.progress.value, 2 * cn01.size());

    // A terminal file counts the lines that match its pattern.
    f.prompter.expectMessage(QStringLiteral("Nse F&O Rate Imported Sucessfully."));
    // Four lines, of which the two that begin with NORMAL are counted. Here the heading of another
    // kind and the SPOT line have no share in the maximum.
    f.run(PriceLayout::NseFoTerminalBhavCopy, QStringLiteral("NSE-FO"),
          f.write(QStringLiteral("term.txt"), "HEADER OF ANOTHER KIND\r\n"
                                              "NORMAL ,FUTSTK,ABC,30-Apr-2009,0,XX,1,1,1,1,500\r\n"
                                              "SPOT ,X\r\n"
                                              "NORMAL ,FUTIDX,NIFTY,30-Apr-2009,0,XX,1,1,1,1,3000\r\n"));
    QCOMPARE(f.progress.maximum, 2);
    QCOMPARE(f.progress.value, 2);

    // The cash web imports show no progress.
    RecordingProgress before = f.progress;
    // The copy above is taken so that the count of finished displays can be compared after this
    // run: an unchanged count shows that none was closed. The heading is just SC_CODE, which is
    // enough for this layout.
    f.prompter.expectMessage(QStringLiteral("Bse Rate Imported Sucessfully."));
    f.run(PriceLayout::BseEqWebBhavCopy, QStringLiteral("BSE-EQ"),
          f.write(QStringLiteral("bse.csv"), "SC_CODE\r\n" + fields(8, {{1, "1"}, {8, "2"}})));
    QCOMPARE(f.progress.finished, before.finished);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// A day of many prices into a table that holds few others has its key index
// made after the rows are in: the index ends as it was defined, sound and
// used, and a run that fails in the middle of the rows leaves it as well.
void TestPriceImport::bigDayKeepsTheKeyIndex_data() {
    QTest::addColumn<int>("otherRows");   // prices of other days already in the table
    QTest::addColumn<bool>("refused");    // the database refuses the last row
    QTest::newRow("empty table") << 0 << false;
    QTest::newRow("empty table, refused") << 0 << true;
    // 3000 rows of other days stand against 1500 lines in the file, so this row covers the case in
    // which the table does not hold few others. The checks on the index are the same for both
    // cases.
    QTest::newRow("table larger than the day") << 3000 << false;
}

void TestPriceImport::bigDayKeepsTheKeyIndex() {
    QFETCH(int, otherRows);
    QFETCH(bool, refused);
    constexpr int kLines = 1500;
    Fixture f;
    f.oldPrices();
    {
        // One transaction for the whole loop spares a commit for each of up to 3000 rows. The
        // block ends the query and the transaction before the import starts its own.
        Transaction tx(*f.ctx.vDb);
        QSqlQuery q = f.ctx.vDb->prepare(QStringLiteral(
            "INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) VALUES ('NSE-FO', ?, 'x', 1, ?)"));
        // These rows belong to the exchange being imported but to 1 April, so the import has to
        // leave them in place while it replaces 6 April.
        for (int i = 0; i < otherRows; ++i)
            Database::execPrepared(q, {QStringLiteral("OTHER%1").arg(i), QStringLiteral("01/04/2009")});
        tx.commit();
    }
    // Takes the name and the defining SQL of each index on the table, so an index made again with
    // other columns, or under another name, differs from the list saved here.
    const QString indexSql = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                                            "tbl_name = 'ScriptRate' ORDER BY name");
    const QList<QVariantList> indexes = f.rows(indexSql);
    // The test relies on there being a single index: the query plan further down is searched for
    // the name of the first one in this list.
    QCOMPARE(indexes.size(), 1);
    const QStringList before = f.prices();

    // Strikes written backwards: the file's order is not the code order.
    QByteArray file = kNseFoHeader;
    // Strike k has the price k.5, so each stored row can be traced to its line: strike 7 has to be
    // 7.5. CONTRACTS is 1 on each line, since an option without contracts would be left out and
    // the count would fall short of 1500.
    for (int k = kLines; k >= 1; --k)
        file += "OPTSTK,ABC,30-Apr-2009," + QByteArray::number(k) + ",CE,1,1,1,1," + QByteArray::number(k) +
                ".5,1,1,1,1,06-APR-2009\r\n";
    if (refused) {
        // Strike 1500 is the first line of the file, but codes sort as text, where 1500.0000 falls
        // between 150.0000 and 151.0000. With rows stored in code order the refusal therefore
        // comes when some are in and many are still to come.
        f.ctx.vDb->exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ScriptRate WHEN NEW.ScpCode = "
                                       "'ABCPP090430 %1.0000 CE' BEGIN SELECT RAISE(ABORT, 'refused here'); END")
                            .arg(kLines));
        f.prompter.expectMessage(QStringLiteral("refused here"), Icon::Critical);
    } else {
        f.prompter.expectMessage(QStringLiteral("Nse F&O Rate Imported Sucessfully."));
    }
    const PriceImportOutcome out =
        f.run(PriceLayout::NseFoWebBhavCopy, QStringLiteral("NSE-FO"), f.write(QStringLiteral("fo.csv"), file));
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(out.result, refused ? PriceImportResult::Failed : PriceImportResult::Imported);

    // Holds for the refused run too: the rollback has to bring back the index as well as the rows.
    QCOMPARE(f.rows(indexSql), indexes);
    // integrity_check compares the entries of each index with the rows of its table and answers a
    // single "ok" when they agree. An index that has the right definition but lacks rows would
    // fail here.
    QCOMPARE(f.ctx.vDb->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // Column 3 of a query plan is its description, which names the index when one is used. value()
    // gives an empty result for a missing row or column, so an odd plan fails the check below
    // instead of reading past the end of the list.
    const QString plan = f.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT ScpRate FROM ScriptRate WHERE ExCode = "
                                               "'NSE-FO' AND ScpCode = 'ABCPP090430 7.0000 CE'"))
                             .value(0)
                             .value(3)
                             .toString();
    QVERIFY2(plan.contains(indexes.at(0).at(0).toString()), qPrintable(plan));
    if (refused) {
        QCOMPARE(f.prices(), before);
        return;
    }
    // Exactly one row a line. The row that oldPrices() put on this exchange and day has to be
    // gone, or the count would be 1501.
    QCOMPARE(f.ctx.vDb->scalar(QStringLiteral("SELECT count(*) FROM ScriptRate WHERE ScpDate = '06/04/2009' AND "
                                              "ExCode = 'NSE-FO'")),
             QVariant(kLines));
    QCOMPARE(f.ctx.vDb->scalar(QStringLiteral("SELECT ScpRate FROM ScriptRate WHERE ExCode = 'NSE-FO' AND ScpCode = "
                                              "'ABCPP090430 7.0000 CE' AND ScpDate = '06/04/2009'")),
             QVariant(7.5));
    // The day's rows go in ordered by code.
    QCOMPARE(f.ctx.vDb->scalar(QStringLiteral(
                 "SELECT count(*) FROM ScriptRate a JOIN ScriptRate b ON b.rowid = a.rowid + 1 "
                 "WHERE a.ScpDate = '06/04/2009' AND b.ScpDate = '06/04/2009' AND b.ScpCode < a.ScpCode")),
             QVariant(0));
}

// Runs the tests with a QCoreApplication and no window system. This works because questions and
// progress go to the fixture's prompter and recorder. The .moc file has to be included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPriceImport)
#include "tst_priceimport.moc"
