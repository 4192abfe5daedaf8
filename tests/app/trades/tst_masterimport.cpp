// The contract, scrip and product master readers: per layout a table of
// file lines and the product and series rows they give (the same file read
// again changes nothing); the bad lines that stop a run with nothing
// written; the refusals; the progress.

#include "Context.h"
#include "Database.h"
#include "MasterImport.h"
#include "Schema.h"
#include "TestDoubles.h"
#include "TestFiles.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

using namespace quillon;
using namespace quillon::trades;

// Feeds made-up exchange files to runMasterImport and compares the product table ScriptEquity and
// the series table Script before and after. Builder functions make lines of the right length and
// separator, so a case names only the fields it is about. A good file must give the expected rows,
// and the same rows when read again. A file that is refused, empty or bad at some line must leave
// both tables untouched. The slots share constants but no database, as each works on a Fixture of
// its own.
class TestMasterImport : public QObject {
    Q_OBJECT
private slots:
    void contractMonths();
    void layouts_data();
    void layouts();
    void badLinesStopWithNothingWritten_data();
    void badLinesStopWithNothingWritten();
    void databaseErrorNamesItsLineAndRollsBack();
    void refusals();
    void fileWithoutRowsSaysSo();
    void lineEndsAndByteOrderMark();
    void otherExchangesHaveNoReader();
};

namespace {

// A database in a temporary folder, with the prompter and progress doubles an import needs. The
// folder is declared before the database, so it is destroyed after it: the database file is closed
// before its folder is removed.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<Database> db = std::make_unique<Database>();
    ScriptedPrompter prompter;
    RecordingProgress progress;

    Fixture() {
        // Opening has to come first, then the base tables, then the added column, since the
        // product rows below fill ISIN.
        db->open(dir.filePath(QStringLiteral("F0108-09.db")), Database::Mode::Create);
        createBaseTables(*db);
        // The products' ISIN comes with the upgrade.
        db->exec(QStringLiteral("ALTER TABLE ScriptEquity ADD COLUMN ISIN TEXT COLLATE NOCASE"));
        QSqlQuery product = db->prepare(QStringLiteral(
            "INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, QuotMultiplier, NseSymbol, "
            "NseShort, ISIN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The rows are chosen to catch wrong matches. RELI and SOY have codes unlike their
        // symbols, so a product must be found by symbol. NIFTY also exists under BSE-FO, so the
        // exchange must count. GOLDM begins with GOLD, a symbol the MCX file brings as new. ISIN
        // is Null in some rows and empty text in RELI, which the output tells apart.
        for (const QVariantList& r : QList<QVariantList>{
                 {"NSE-FO", "NIFTY", "Nifty Index", 50, 1, 1, "NIFTY", "IDX", QVariant()},
                 {"NSE-FO", "RELI", "Reliance", 150, 1, 1, "RELIANCE", "STK", ""},
                 {"BSE-FO", "NIFTY", "Nifty Index", 50, 1, 1, "NIFTY", "IDX", QVariant()},
                 {"MCX", "GOLDM", "GOLD MINI", 10, 100, 10, "GOLDM", "EQ", QVariant()},
                 {"NCDEX", "SOY", "Soybean", 5, 1, 1, "SOYBEAN", "EQ", QVariant()},
                 {"MCX-FO", "ABC", "ABC", 5, 1, 1, "ABC", "EQ", QVariant()},
                 {"BSE-EQ", "500010", "HDFC", 1, 1, 1, "500010", "A", "INE001A01036"},
                 {"NSE-EQ", "ACC", "Acc Ltd", 5, 1, 1, "ACC", "BE", "OLD"},
                 {"NSEL-EQ", "CASTOR", "Castor Seed", 5, 1, 1, "CASTOR", "EQ", "XX"},
                 {"MCX-EQ", "ZINC", "Zinc", 5, 1, 1, "ZINC", "EQ", "OLD"},
             })
            Database::execPrepared(product, r);
        QSqlQuery series = db->prepare(QStringLiteral(
            "INSERT INTO Script (ExCode, ScpCode, ScpName, ExpiryDate, MktLot, NseSymbol) VALUES (?, ?, ?, ?, ?, ?)"));
        // NIFTY has three expiry months, so lots by month can differ between them. The May series
        // has its symbol in small letters and must still be found. The BSE-FO series must keep its
        // lot of 50 when NSE-FO is imported.
        for (const QVariantList& r : QList<QVariantList>{
                 {"NSE-FO", "NIFTYF090430", "NIFTY APR FUT", "30/04/2009", 50, "NIFTY"},
                 {"NSE-FO", "NIFTYF090528", "NIFTY MAY FUT", "28/05/2009", 50, "nifty"},
                 {"NSE-FO", "NIFTYF090625", "NIFTY JUN FUT", "25/06/2009", 50, "NIFTY"},
                 {"NSE-FO", "RELIF090430", "RELIANCE APR FUT", "30/04/2009", 150, "RELIANCE"},
                 {"BSE-FO", "NIFTYF090430", "NIFTY APR FUT", "30/04/2009", 50, "NIFTY"},
             })
            Database::execPrepared(series, r);
    }

    // Gives each row as its cells joined by bars. Null becomes "-" while empty text stays empty,
    // so a test can tell whether a reader wrote an empty value or nothing.
    QStringList rows(const QString& sql, const QVariantList& values = {}) {
        QStringList out;
        QSqlQuery q = db->exec(sql, values);
        const int n = q.record().count();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < n; ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // RELI ends in a bar with nothing after it because its ISIN is empty text; NIFTY ends in "-"
    // because its ISIN is Null.
    QStringList products(const QString& exCode) {
        return rows(QStringLiteral("SELECT ScpCode, ScpName, MktLot, Multiplier, QuotMultiplier, NseSymbol, NseShort, "
                                   "ISIN FROM ScriptEquity WHERE ExCode = ? ORDER BY ScpCode"),
                    {exCode});
    }
    // Covers every exchange, so a lot written to another exchange's series shows up as well.
    QStringList series() {
        return rows(QStringLiteral("SELECT ExCode, ScpCode, MktLot FROM Script ORDER BY ExCode, ScpCode"));
    }
    // Everything a reader may write.
    QStringList all() {
        // Taking every column in rowid order also catches changes that the shorter lists leave
        // out, such as a row deleted and added again further down.
        return rows(QStringLiteral("SELECT * FROM ScriptEquity ORDER BY rowid")) +
               rows(QStringLiteral("SELECT * FROM Script ORDER BY rowid"));
    }

    QString file(const QString& name, const QByteArray& bytes) { return testfiles::writeFile(dir, name, bytes); }

    // Each call gets a fresh context on the same database, so a second import sees what the first
    // one wrote.
    MasterOutcome import(const QString& exCode, const QString& path) {
        MasterImportContext c{*db, prompter, progress, exCode, path};
        return runMasterImport(c);
    }
};

// A line of `count` fields joined by `separator`, empty but those given
// (fields given past `count` are left off, so a short line is easy to make).
QByteArray line(int count, const std::map<int, QByteArray>& set, char separator) {
    // Positions here count from 0, while the importer's messages count from 1: index 18 is
    // reported as field 19.
    QList<QByteArray> fields(count);
    // Dropping what lies past the count lets a case shorten a line by changing one number: a
    // BSE-EQ line of 12 fields keeps its lot at index 9 and loses the ISIN at 17.
    for (const auto& [at, value] : set)
        if (at < count)
            fields[at] = value;
    return fields.join(separator) + "\r\n";
}

// The arguments are not in file order: flag is field 30, factor 49, lot 19 and divisor 50. The lot
// stored is factor x lot / divisor, so GOLDM with 10, 100 and 1000 gives 1. The last three
// defaults describe a line that is read; a case changes one of them to have the line passed over.
QByteArray mcx(const QByteArray& symbol, const QByteArray& flag, const QByteArray& factor, const QByteArray& lot,
               const QByteArray& divisor, int count = 50, const QByteArray& instrument = "COM",
               const QByteArray& kind = "N") {
    // The name is put together from field 6 and the unit in field 12, in capitals: "gold" and "kg"
    // give GOLD KG. Both are in small letters here so that the change shows.
    return line(count, {{0, instrument}, {4, symbol}, {5, symbol.toLower()}, {11, "kg"}, {18, lot}, {29, flag},
                        {44, kind}, {48, factor}, {49, divisor}},
                ',');
}

// The multiplier stored is field 70 divided by field 71, to two decimals: 10 and 4 give 2.5, 1 and
// 3 give 0.33. The lot in field 31 is taken as it is.
QByteArray ncdex(const QByteArray& type, const QByteArray& symbol, const QByteArray& lot, const QByteArray& name,
                 const QByteArray& multiplier, const QByteArray& divisor, int count = 75) {
    return line(count, {{2, type}, {3, symbol}, {30, lot}, {53, name}, {69, multiplier}, {70, divisor}}, '|');
}

// The count of 69 is part of what makes a line a contract: the TCS line of 68 fields in the
// layouts table is passed over without an error.
QByteArray neatfo(const QByteArray& type, const QByteArray& symbol, const QByteArray& lot, int count = 69) {
    return line(count, {{2, type}, {3, symbol}, {30, lot}}, '|');
}

// The type comes first in this layout and the fields are split by commas; a line of 62 fields is
// passed over.
QByteArray mcxfo(const QByteArray& type, const QByteArray& symbol, const QByteArray& lot, int count = 63) {
    return line(count, {{0, type}, {4, symbol}, {18, lot}}, ',');
}

// The ISIN is the last of the 18 fields, so any shorter count leaves it out. The code is text here
// but is compared as a number, with 500000 and 989999 both still inside the range.
QByteArray bseeq(const QByteArray& code, const QByteArray& name, const QByteArray& group, const QByteArray& lot,
                 const QByteArray& isin, int count = 18) {
    return line(count, {{0, code}, {3, name}, {6, group}, {9, lot}, {17, isin}}, '|');
}

// The series is written in small letters and expected as EQ. The first field is left to the case,
// because "COM" passes the line over while " COM" with a leading blank does not.
QByteArray nseleq(const QByteArray& first, const QByteArray& code, const QByteArray& name, const QByteArray& lot,
                  const QByteArray& multiplier, const QByteArray& quot) {
    return line(50, {{0, first}, {4, code}, {11, name}, {16, "eq"}, {18, lot}, {48, multiplier}, {49, quot}}, ',');
}

// Series, name and ISIN are in small letters so that the expected rows show them turned into
// capitals. The segment is compared exactly: " 01" is not "01".
QByteArray mcxeq(const QByteArray& code, const QByteArray& segment, const QByteArray& lot) {
    return line(16, {{0, "eq"}, {2, code}, {4, code.toLower() + " ltd"}, {7, lot}, {14, segment}, {15, "in0000000001"}},
                ',');
}

// The three months are spelled in three ways, so each lot column depends on the month reader. The
// comma at the end leaves a sixth field that is empty, which is not taken as a wrong month.
const QByteArray kLotHeading = "UNDERLYING,SYMBOL,APR-09,May-2009,JUN09,\r\n";

// The series as the Fixture creates them, in the order in which series() lists them. Layouts that
// write products alone must leave exactly this, so it has to change together with the rows
// inserted there.
const QStringList kSeriesBefore{"BSE-FO|NIFTYF090430|50", "NSE-FO|NIFTYF090430|50", "NSE-FO|NIFTYF090528|50",
                                "NSE-FO|NIFTYF090625|50", "NSE-FO|RELIF090430|150"};

} // namespace

// A heading is turned into year and month as six digits, or into an empty text when it names no
// month or no year.
void TestMasterImport::contractMonths() {
    // Two-digit years fall in both centuries: 09 gives 2009 but 99 gives 1999. A full date loses
    // its day, and "APR" alone gives nothing because the year is missing.
    const QList<QPair<QString, QString>> cases{
        {"APR-09", "200904"},    {"Apr-2009", "200904"},     {" JUN09 ", "200906"}, {"May 10", "201005"},
        {"December-99", "199912"}, {"30-Apr-2009", "200904"}, {"28/05/2009", "200905"}, {"XYZ-09", ""},
        {"APR", ""},             {"SYMBOL", ""},             {"", ""},
    };
    // The cases share one loop, so the failure text carries the heading and the result; otherwise
    // it would not show which case failed.
    for (const auto& [heading, month] : cases)
        QVERIFY2(contractMonth(heading) == month, qPrintable(heading + " -> " + contractMonth(heading)));
}

// The products column lists those of the imported exchange, the series column the whole table. In
// the market lots case NIFTY has 75, 75 and an empty lot: its April and May series go to 75, June
// keeps 50, and the product takes the first lot. The second RELIANCE line has no first lot, so its
// 999 appears nowhere. Bad numbers such as "2OO" and a divisor of 0 stand on repeated lines on
// purpose: reaching them would stop the run.
void TestMasterImport::layouts_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<QStringList>("series");

    // Market lots by contract month: the heading names the months; a known
    // product takes lot 1 and its series of each month with a lot; an empty
    // lot 1 passes the line over (a new symbol too); repeated headings and
    // lines without a symbol are passed over.
    QTest::newRow("NSE-FO market lots")
        << "NSE-FO"
        << kLotHeading + "NIFTY 50,NIFTY,75,75,,\r\n"
                         "Reliance Industries,reliance,300,300,300,\r\n"
                         "Reliance Industries,RELIANCE,,999,999,\r\n" + kLotHeading + "\r\n"
                         "Infosys,infy,100,100,100,\r\n"
                         "Newco,NEWCO,,200,200,\r\n"
                         "Derivatives on Individual Securities,,,,\r\n"
        << "Updating Contract Master ..."
        << QStringList{"INFY|INFY|100|1|1|INFY|EQ|-", "NIFTY|Nifty Index|75|1|1|NIFTY|IDX|-",
                       "RELI|Reliance|300|1|1|RELIANCE|STK|"}
        << QStringList{"BSE-FO|NIFTYF090430|50", "NSE-FO|NIFTYF090430|75", "NSE-FO|NIFTYF090528|75",
                       "NSE-FO|NIFTYF090625|50", "NSE-FO|RELIF090430|300"};

    // The exchange's contract file: futures lines of 69 fields, the first of
    // each symbol (a later one is not read); a known product's lot goes to
    // all its series.
    QTest::newRow("NSE-FO contract file")
        << "NSE-FO"
        << "NEATFO|2009\r\n" + neatfo("FUTIDX", "NIFTY", "100") + neatfo("FUTIDX", "NIFTY", "2OO") +
               neatfo("OPTIDX", "BANKNIFTY", "25") + neatfo("FUTSTK", "TCS", "10", 68) +
               neatfo("FUTIVX", "INDIAVIX", "40") + neatfo("FUTSTK", "RELIANCE", "") +
               neatfo("FUTSTK", "RELIANCE", "999")
        << "Updating Contract Master ..."
        << QStringList{"INDIAVIX|INDIAVIX|40|1|1|INDIAVIX|EQ|-", "NIFTY|Nifty Index|100|1|1|NIFTY|IDX|-",
                       "RELI|Reliance|150|1|1|RELIANCE|STK|"}
        << QStringList{"BSE-FO|NIFTYF090430|50", "NSE-FO|NIFTYF090430|100", "NSE-FO|NIFTYF090528|100",
                       "NSE-FO|NIFTYF090625|100", "NSE-FO|RELIF090430|150"};

    // MCX: the first line is a heading even when it looks like a contract;
    // lot = field 49 x field 19 / field 50 to two decimals (half away from
    // zero); GOLD after GOLDM is a symbol of its own; a later line of a
    // symbol is not read (its bad numbers stop nothing).
    QTest::newRow("MCX") << "MCX"
                         << mcx("HEAD", "1", "1", "1", "1") + mcx("GOLDM", "1", "10", "100", "1000") +
                                mcx("GOLD", "1", "1", "1", "3") + mcx("GOLD", "1", "x", "5", "0") +
                                mcx("SILVER", "1.0", "1", "2.675", "1") + mcx("TIN", "2", "1", "1", "1") +
                                mcx("LEAD", "1", "1", "1", "1", 50, "COM", "Y") +
                                mcx("ZINC", "1", "1", "1", "1", 50, "FUT") + mcx("NICKEL", "1", "1", "1", "1", 49)
                         << "Updating Contract Master ..."
                         << QStringList{"GOLD|GOLD KG|0.33|1|1|GOLD|EQ|-", "GOLDM|GOLD MINI|1|1|1|GOLDM|EQ|-",
                                        "SILVER|SILVER KG|2.68|1|1|SILVER|EQ|-"}
                         << kSeriesBefore;

    // NCDEX: the first line names the exchange; commodity lines of 75
    // fields; the name keeps its letters but loses its apostrophes.
    QTest::newRow("NCDEX") << "NCDEX"
                           << "NCDEX|CONTRACT MASTER\r\n" + ncdex("COMDTY", "SOYBEAN", "10", "Soy'bean", "10", "4") +
                                  ncdex("COMDTY", "GUAR", "5", "Guar'Seed", "1", "3") +
                                  ncdex("COMDTY", "GUAR", "7", "Guar", "1", "1") +
                                  ncdex("FUTCOM", "CHANA", "1", "Chana", "1", "1") +
                                  ncdex("COMDTY", "JEERA", "1", "Jeera", "1", "1", 74)
                           << "Updating Contract Master ..."
                           << QStringList{"GUAR|GuarSeed|5|0.33|1|GUAR|EQ|-", "SOY|Soybean|10|2.5|1|SOYBEAN|EQ|-"}
                           << kSeriesBefore;

    // MCX-FO: the first line is data; index and stock futures of 63 fields.
    QTest::newRow("MCX-FO") << "MCX-FO"
                            << mcxfo("FUTIDX", "MCXMETAL", "25") + mcxfo("FUTSTK", "ABC", "10") +
                                   mcxfo("OPTIDX", "MCXAGRI", "5") + mcxfo("FUTSTK", "ABC", "20") +
                                   mcxfo("FUTSTK", "XYZ", "5", 62)
                            << "Updating Contract Master ..."
                            << QStringList{"ABC|ABC|10|1|1|ABC|EQ|-", "MCXMETAL|MCXMETAL|25|1|1|MCXMETAL|EQ|-"}
                            << kSeriesBefore;

    // BSE-EQ: codes 500000 to 989999 of groups DO and DF; every line is
    // written (the later of two wins); a known product keeps its code.
    QTest::newRow("BSE-EQ") << "BSE-EQ"
                            << "Scrip Code|x|x|Name|x|x|Group\r\n" + bseeq("500000", "o'neil ltd", "do", "10", "ine000a01011") +
                                   bseeq("499999", "Below", "DO", "1", "X") + bseeq("989999", "Top", "DF", "2", "Y") +
                                   bseeq("990000", "Above", "DO", "1", "X") +
                                   bseeq("500010", "HDFC Bank", "DF", "3", "ine040a01026") +
                                   bseeq("500020", "Group A", "A", "1", "X") + "500030 no bar\r\n" +
                                   bseeq("500000", "Oneil Ltd", "DO", "12", "INE000A01011")
                            << "Updating Scrip Master ..."
                            << QStringList{"500000|ONEIL LTD|12|1|1|500000|DO|INE000A01011",
                                           "500010|HDFC BANK|3|1|1|500010|DF|INE040A01026",
                                           "989999|TOP|2|1|1|989999|DF|Y"}
                            << kSeriesBefore;

    // NSE-EQ: a heading, then every line with a symbol.
    QTest::newRow("NSE-EQ") << "NSE-EQ"
                            << QByteArray("SYMBOL,NAME OF COMPANY,SERIES,DATE OF LISTING,PAID UP VALUE,MARKET LOT,"
                                          "ISIN NUMBER,FACE VALUE\r\n"
                                          "acc,acc ltd,eq,01-SEP-1995,10,1,ine012a01025,10\r\n"
                                          "20MICRONS,20 Microns Ltd,BE,06-OCT-2008,5,1,INE144J01027,5\r\n"
                                          ",No Symbol,EQ,01-JAN-2000,5,1,X,5\r\n"
                                          "TRAILER\r\n"
                                          "ORL,O'Reilly Ltd,EQ,01-JAN-2000,5,2,ine000b01011,5\r\n")
                            << "Updating Scrip Master ..."
                            << QStringList{"20MICRONS|20 MICRONS LTD|1|1|1|20MICRONS|BE|INE144J01027",
                                           "ACC|ACC LTD|1|1|1|ACC|EQ|INE012A01025",
                                           "ORL|O REILLY LTD|2|1|1|ORL|EQ|INE000B01011"}
                            << kSeriesBefore;

    // NSEL-EQ: a heading; field 1 exactly "COM" passes the line over. The
    // file has no ISIN: a new product gets an empty one, a known product
    // keeps its own ("XX").
    QTest::newRow("NSEL-EQ") << "NSEL-EQ"
                             << "HEADING,x\r\n" + nseleq("EQ", "castor", "Castor", "10", "2", "3") +
                                    nseleq("COM", "GUAR", "Guar", "1", "1", "1") +
                                    nseleq(" COM", "PEPPER", "Pepper", "1", "1", "1") +
                                    nseleq("EQ", "", "Nothing", "1", "1", "1")
                             << "Updating Product Master ..."
                             << QStringList{"CASTOR|CASTOR|10|2|3|CASTOR|EQ|XX", "PEPPER|PEPPER|1|1|1|PEPPER|EQ|"}
                             << kSeriesBefore;

    // MCX-EQ: a heading; field 15 exactly "01".
    QTest::newRow("MCX-EQ") << "MCX-EQ"
                            << "HEADING,x\r\n" + mcxeq("zinc", "01", "4") + mcxeq("TIN", " 01", "1") +
                                   mcxeq("LEAD", "02", "1") + mcxeq("IRON", "01", "6")
                            << "Updating Product Master ..."
                            << QStringList{"IRON|IRON LTD|6|1|1|IRON|EQ|IN0000000001",
                                           "ZINC|ZINC LTD|4|1|1|ZINC|EQ|IN0000000001"}
                            << kSeriesBefore;
}

// Each layout is imported twice into one database. The first run has to add and update the right
// rows; the second finds them all known and must neither add a copy nor alter a value.
void TestMasterImport::layouts() {
    QFETCH(QString, exchange);
    QFETCH(QByteArray, file);
    QFETCH(QString, status);
    QFETCH(QStringList, products);
    QFETCH(QStringList, series);

    Fixture f;
    // BSE-FO has a NIFTY of its own and no reader, so its products must be the same after any
    // import. An update that left the exchange out of its condition would change them.
    const QStringList others = f.products(QStringLiteral("BSE-FO"));
    const QString path = f.file(QStringLiteral("master.txt"), file);
    f.prompter.expectMessage(QStringLiteral("Contract master imported sucessfully."), Icon::Information);
    QCOMPARE(f.import(exchange, path), MasterOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.products(exchange), products);
    // The whole series table is compared, so both missed updates and updates outside the exchange
    // are caught.
    QCOMPARE(f.series(), series);
    QCOMPARE(f.products(QStringLiteral("BSE-FO")), others);
    // Empty texts are stored as empty text, never Null, where the layout writes them.
    QCOMPARE(f.db->scalar(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity WHERE ScpName IS NULL OR NseShort IS NULL"))
                 .toInt(),
             0);

    QCOMPARE(f.progress.caption, status);
    // Progress is counted in bytes, not lines. The value must reach the file size even when the
    // last lines are passed over.
    QCOMPARE(f.progress.maximum, qint64(file.size()));
    QCOMPARE(f.progress.value, qint64(file.size()));
    // A count of 1 shows that the progress was closed once, not left open and not closed again by
    // a later clean-up.
    QCOMPARE(f.progress.finished, 1);
    QVERIFY(!f.progress.running);

    // The same file again changes nothing.
    const QStringList before = f.all();
    f.prompter.expectMessage(QStringLiteral("Contract master imported sucessfully."), Icon::Information);
    QCOMPARE(f.import(exchange, path), MasterOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // This covers every column of both tables, so a product added twice would fail here too.
    QCOMPARE(f.all(), before);
}

void TestMasterImport::badLinesStopWithNothingWritten_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    // Each file has a good line first: its write must be rolled back too.
    QTest::newRow("NSE-FO lot") << "NSE-FO" << kLotHeading + "NIFTY 50,NIFTY,75,75,75,\r\nInfosys,INFY,7x,1,1\r\n"
                                << "bad.txt, line 3, field 3 (lot 1): \"7x\" is not a number.";
    // The lots of the later months are checked as well, although the product itself takes the
    // first. Lot 3 is field 5, after underlying and symbol.
    QTest::newRow("NSE-FO later lot") << "NSE-FO" << kLotHeading + "NIFTY 50,NIFTY,75,75,75x,\r\n"
                                      << "bad.txt, line 2, field 5 (lot 3): \"75x\" is not a number.";
    QTest::newRow("NSE-FO month") << "NSE-FO" << QByteArray("UNDERLYING,SYMBOL,APR-09,Foo,,\r\nNIFTY 50,NIFTY,75,,\r\n")
                                  << "bad.txt, line 1, field 4 (month 2): \"Foo\" is not a month.";
    // TOTAL has no second field at all and is an error. In the layouts table a line with an empty
    // symbol followed by commas is passed over.
    QTest::newRow("NSE-FO short line") << "NSE-FO" << kLotHeading + "NIFTY 50,NIFTY,75,75,75,\r\nTOTAL\r\n"
                                       << "bad.txt, line 3: the line has 1 fields; field 2 (symbol) is missing.";
    // The type and the 69 fields make this a line to be read, so its lot has to be a number. An
    // empty lot would have been passed over instead.
    QTest::newRow("NSE-FO contract lot") << "NSE-FO"
                                         << "NEATFO\r\n" + neatfo("FUTIDX", "NIFTY", "100") +
                                                neatfo("FUTSTK", "TCS", "abc")
                                         << "bad.txt, line 3, field 31 (market lot): \"abc\" is not a number.";
    // 0 is a valid number, so it needs a check of its own before the lot is divided by it.
    QTest::newRow("MCX divisor") << "MCX" << "HEAD\r\n" + mcx("GOLDM", "1", "1", "1", "1") + mcx("GOLD", "1", "1", "1", "0")
                                 << "bad.txt, line 3, field 50 (lot divisor): \"0\" is zero: it cannot divide.";
    // The flag is compared as a number: "1.0" counts as 1 and "2" passes the line over, but "one"
    // is an error and not just another value.
    QTest::newRow("MCX flag") << "MCX" << "HEAD\r\n" + mcx("GOLDM", "1", "1", "1", "1") + mcx("GOLD", "one", "1", "1", "1")
                              << "bad.txt, line 3, field 30 (contract flag): \"one\" is not a number.";
    // An empty divisor is refused and not taken as 1 or 0.
    QTest::newRow("NCDEX multiplier") << "NCDEX"
                                      << "NCDEX\r\n" + ncdex("COMDTY", "SOYBEAN", "10", "Soy", "1", "1") +
                                             ncdex("COMDTY", "GUAR", "10", "Guar", "1", "")
                                      << "bad.txt, line 3, field 71 (multiplier divisor): \"\" is not a number.";
    QTest::newRow("NCDEX lot") << "NCDEX"
                               << "NCDEX\r\n" + ncdex("COMDTY", "SOYBEAN", "10", "Soy", "1", "1") +
                                      ncdex("COMDTY", "GUAR", "ten", "Guar", "1", "1")
                               << "bad.txt, line 3, field 31 (market lot): \"ten\" is not a number.";
    QTest::newRow("MCX-FO lot") << "MCX-FO" << mcxfo("FUTSTK", "ABC", "10") + mcxfo("FUTIDX", "IDX", "")
                                << "bad.txt, line 2, field 19 (market lot): \"\" is not a number.";
    // The value ends in the letter O, not in a zero. Reading only the leading digits would store a
    // lot of 1.
    QTest::newRow("BSE-EQ lot") << "BSE-EQ" << bseeq("500010", "A", "DF", "1", "I") + bseeq("500020", "B", "DO", "1O", "I")
                                << "bad.txt, line 2, field 10 (market lot): \"1O\" is not a number.";
    // The line keeps its code, group and lot; only the ISIN is cut off. It is still refused as a
    // whole and not stored without one.
    QTest::newRow("BSE-EQ short line") << "BSE-EQ"
                                       << bseeq("500010", "A", "DF", "1", "I") + bseeq("500020", "B", "DO", "1", "I", 12)
                                       << "bad.txt, line 2: the line has 12 fields; field 18 (ISIN) is missing.";
    QTest::newRow("NSE-EQ lot") << "NSE-EQ" << QByteArray("H,x\r\nACC,Acc,EQ,d,1,1,I,1\r\nINFY,Infy,EQ,d,1,x,I,1\r\n")
                                << "bad.txt, line 3, field 6 (market lot): \"x\" is not a number.";
    // 9e20 is a well-formed number, so only the range check can stop it.
    QTest::newRow("NSE-EQ lot range") << "NSE-EQ" << QByteArray("H,x\r\nACC,Acc,EQ,d,1,1,I,1\r\nINFY,Infy,EQ,d,1,9e20,I,1\r\n")
                                      << "bad.txt, line 3, field 6 (market lot): \"9e20\" is out of range.";
    // A lot is stored as the file gives it, or refused: never rounded, never below 0.
    QTest::newRow("NSE-EQ lot 2.5") << "NSE-EQ" << QByteArray("H,x\r\nACC,Acc,EQ,d,1,1,I,1\r\nINFY,Infy,EQ,d,1,2.5,I,1\r\n")
                                    << "bad.txt, line 3, field 6 (market lot): \"2.5\" is not a whole number.";
    // Negative lots have a message of their own, separate from text that is no number.
    QTest::newRow("BSE-EQ negative lot") << "BSE-EQ" << bseeq("500010", "A", "DF", "-5", "I")
                                         << "bad.txt, line 1, field 10 (market lot): \"-5\" is negative.";
    QTest::newRow("MCX-FO negative lot") << "MCX-FO" << mcxfo("FUTSTK", "ABC", "-10")
                                         << "bad.txt, line 1, field 19 (market lot): \"-10\" is negative.";
    // The exponent form is accepted as a number, so a value this large has to be caught by the
    // range and not by the parsing.
    QTest::newRow("MCX-FO huge lot") << "MCX-FO" << mcxfo("FUTSTK", "ABC", "1e300")
                                         << "bad.txt, line 1, field 19 (market lot): \"1e300\" is out of range.";
    // The length of 4 keeps the C after the NUL; without it the symbol would be plain AB and would
    // import. The message shows the NUL as \x00.
    QTest::newRow("NUL in a symbol") << "MCX-FO" << mcxfo("FUTSTK", QByteArray("AB\0C", 4), "10")
                                     << "bad.txt, line 1, field 5 (symbol): \"AB\\x00C\" holds a control character.";
    // The 28 bytes are 5 for the heading and 23 for the line with its NUL. Names are checked for
    // control characters as symbols are.
    QTest::newRow("NUL in a name") << "NSE-EQ" << QByteArray("H,x\r\nACC,Ac\0c,EQ,d,1,1,I,1\r\n", 28)
                                   << "bad.txt, line 2, field 2 (name): \"Ac\\x00c\" holds a control character.";
    // A number followed by a letter is refused as a whole; 1.5 is not picked out of it.
    QTest::newRow("NSEL-EQ multiplier") << "NSEL-EQ"
                                        << "H,x\r\n" + nseleq("EQ", "CASTOR", "C", "1", "1", "1") +
                                               nseleq("EQ", "GUAR", "G", "1", "1.5x", "1")
                                        << "bad.txt, line 3, field 49 (multiplier): \"1.5x\" is not a number.";
    // The segment is "01" in both lines, so both are read, and the empty lot of the second is an
    // error.
    QTest::newRow("MCX-EQ lot") << "MCX-EQ" << "H,x\r\n" + mcxeq("ZINC", "01", "1") + mcxeq("TIN", "01", "")
                                << "bad.txt, line 3, field 8 (market lot): \"\" is not a number.";
}

// One scheme serves every layout: the run must end as Failed with one critical message, and both
// tables must equal the snapshot.
void TestMasterImport::badLinesStopWithNothingWritten() {
    QFETCH(QString, exchange);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);

    Fixture f;
    const QStringList before = f.all();
    f.prompter.expectMessage(message, Icon::Critical);
    QCOMPARE(f.import(exchange, f.file(QStringLiteral("bad.txt"), file)), MasterOutcome::Failed);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.all(), before);
    // The good line before the bad one was written inside a transaction. A depth of 0 together
    // with the unchanged rows shows that it was rolled back and not left open.
    QCOMPARE(f.db->transactionDepth(), 0);
    QVERIFY(!f.progress.running);
}

// Errors that only the database can raise: the line that caused them must be named, and the writes
// of the lines before it must go too.
void TestMasterImport::databaseErrorNamesItsLineAndRollsBack() {
    Fixture f;
    // In SQLite, ABORT undoes the failing statement alone and leaves the transaction open with its
    // earlier changes. The rows of the lines before BOOM disappear only if the importer rolls back
    // itself.
    f.db->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ScriptEquity WHEN NEW.ScpCode = 'BOOM' "
                              "BEGIN SELECT RAISE(ABORT, 'no BOOM here'); END"));
    const QStringList before = f.all();
    const QString path =
        f.file(QStringLiteral("eq.csv"), "H,x\r\nACC,Acc,EQ,d,1,7,I,1\r\nNEW,New,EQ,d,1,1,I,1\r\nBOOM,B,EQ,d,1,1,I,1\r\n");
    f.import(QStringLiteral("NSE-EQ"), path);
    QCOMPARE(f.prompter.shown().size(), 1);
    // Only the start is compared, because the database layer may add its own text after the
    // trigger's message.
    QVERIFY2(f.prompter.shown()[0].text.startsWith(QStringLiteral("eq.csv, line 4: no BOOM here")),
             qPrintable(f.prompter.shown()[0].text));
    QCOMPARE(f.prompter.shown()[0].icon, Icon::Critical);
    QCOMPARE(f.all(), before);

    // A new symbol whose code another product of the exchange already has
    // is refused by the product key; nothing stays written.
    Fixture g;
    // The product keeps the code NIFTY but no longer has that symbol. The file's NIFTY is
    // therefore taken as new and inserted with its symbol as code, which meets the existing key.
    g.db->exec(QStringLiteral("UPDATE ScriptEquity SET NseSymbol = 'NIFTY50' WHERE ExCode = 'NSE-FO' AND ScpCode = 'NIFTY'"));
    const QStringList kept = g.all();
    g.import(QStringLiteral("NSE-FO"),
             g.file(QStringLiteral("lots.csv"), kLotHeading + "Reliance,RELIANCE,200,,\r\nNifty,NIFTY,75,,\r\n"));
    QCOMPARE(g.prompter.shown().size(), 1);
    QVERIFY2(g.prompter.shown()[0].text.startsWith(QStringLiteral("lots.csv, line 3: UNIQUE constraint failed")),
             qPrintable(g.prompter.shown()[0].text));
    QCOMPARE(g.all(), kept);
}

void TestMasterImport::refusals() {
    Fixture f;
    const QStringList before = f.all();
    // A folder is a path that exists but cannot be read as a file.
    QDir(f.dir.path()).mkdir(QStringLiteral("folder"));
    // An empty path, one of blanks, a missing file and a folder all get the same answer, for a
    // contract reader and for a scrip reader.
    for (const QString& path : {QString(), QStringLiteral("   "), f.dir.filePath(QStringLiteral("missing.csv")),
                                f.dir.filePath(QStringLiteral("folder"))}) {
        for (const char* exchange : {"NSE-FO", "BSE-EQ"}) {
            f.prompter.expectMessage(QStringLiteral("Invalid file name."), Icon::Critical);
            QCOMPARE(f.import(QLatin1String(exchange), path), MasterOutcome::NoFile);
        }
    }
    // The progress was never closed because it was never started: the file is checked before it
    // begins.
    QCOMPARE(f.progress.finished, 0);

    // A first line of the wrong kind: nothing is read.
    const QList<std::tuple<QString, QByteArray, QString>> headings{
        {"NSE-FO", "UNDERLYING;SYMBOL;APR-09\r\nNIFTY,NIFTY,75,,\r\n", "Invalid nse-fo contract master."},
        {"NSE-FO", "neatfo|2009\r\n" + neatfo("FUTIDX", "NIFTY", "100"), "Invalid nse-fo contract master."},
        {"NSE-FO", "", "Invalid nse-fo contract master."},
        {"NCDEX", "ncdex|x\r\n" + ncdex("COMDTY", "SOYBEAN", "10", "Soy", "1", "1"), "Invalid ncdex contract master."},
        {"NCDEX", "\r\nNCDEX|x\r\n", "Invalid ncdex contract master."},
    };
    for (const auto& [exchange, bytes, message] : headings) {
        f.prompter.expectMessage(message, Icon::Critical);
        QCOMPARE(f.import(exchange, f.file(QStringLiteral("head.txt"), bytes)), MasterOutcome::Refused);
    }
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    // Still 0 after the wrong headings, so the first line too is judged before the progress
    // starts.
    QCOMPARE(f.progress.finished, 0);
    QCOMPARE(f.all(), before);
}

// A file whose form is accepted but which gives no row ends as Empty with an Information icon, so
// it is told apart both from success and from an error.
void TestMasterImport::fileWithoutRowsSaysSo() {
    // A file of another layout (or only a heading) used to be reported as
    // imported; it changes nothing and says so.
    Fixture f;
    const QStringList before = f.all();
    f.prompter.expectMessage(QStringLiteral("The file nse.csv holds no BSE-EQ master row: nothing was imported."),
                             Icon::Information);
    // The lines are split by commas where this layout has bars. None of them can be a BSE-EQ row,
    // and since the layout has no heading to check, they are passed over and not refused.
    QCOMPARE(f.import(QStringLiteral("BSE-EQ"),
                      f.file(QStringLiteral("nse.csv"), "SYMBOL,NAME\r\nACC,Acc Ltd,EQ,d,1,1,I,1\r\n")),
             MasterOutcome::Empty);
    f.prompter.expectMessage(QStringLiteral("The file lots.csv holds no NSE-FO master row: nothing was imported."),
                             Icon::Information);
    // The heading is right, so the file is not refused; with no lot lines after it, nothing is
    // there to import.
    QCOMPARE(f.import(QStringLiteral("NSE-FO"), f.file(QStringLiteral("lots.csv"), kLotHeading)), MasterOutcome::Empty);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.all(), before);
}

// A file of CR-only line ends whose first line carries a UTF-8 byte-order
// mark: every line is read, the first code without the mark (it used to be
// no number, so its product was passed over), and the first line of a
// contract file is still known for what it is.
void TestMasterImport::lineEndsAndByteOrderMark() {
    Fixture f;
    QByteArray bse = "\xEF\xBB\xBF" + bseeq("500010", "A", "DF", "1", "I") + bseeq("500020", "B", "DO", "2", "J");
    // The builders end their lines in CRLF; replacing that by a lone CR gives the line ends this
    // test is about. A reader that split at LF would see a single long line.
    bse.replace("\r\n", "\r");
    f.prompter.expectMessage(QStringLiteral("Contract master imported sucessfully."), Icon::Information);
    QCOMPARE(f.import(QStringLiteral("BSE-EQ"), f.file(QStringLiteral("bse.txt"), bse)), MasterOutcome::Done);
    // Joined in SQL, the lot becomes text in the database and shows as 1.0, where the other lists
    // show 1. The condition on the code also proves that the mark did not get into 500010.
    QCOMPARE(f.rows(QStringLiteral("SELECT ScpCode || '/' || MktLot FROM ScriptEquity WHERE ExCode = 'BSE-EQ' "
                                   "AND ScpCode IN ('500010', '500020') ORDER BY ScpCode")),
             (QStringList{"500010/1.0", "500020/2.0"}));
    // The heading is the whole file. Empty and not Refused is the answer looked for: it means that
    // NCDEX was recognised behind the mark.
    QByteArray ncdex = "\xEF\xBB\xBF" "NCDEX CONTRACT MASTER\r";
    f.prompter.expectMessage(QStringLiteral("The file ncdex.txt holds no NCDEX master row: nothing was imported."),
                             Icon::Information);
    QCOMPARE(f.import(QStringLiteral("NCDEX"), f.file(QStringLiteral("ncdex.txt"), ncdex)), MasterOutcome::Empty);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// The file would import as NSE-EQ, so the exchange alone decides that nothing happens.
void TestMasterImport::otherExchangesHaveNoReader() {
    Fixture f;
    const QString path = f.file(QStringLiteral("x.csv"), "H,x\r\nACC,Acc,EQ,d,1,1,I,1\r\n");
    // The small-letter "nse-eq" is in the list because exchange codes are matched exactly here: it
    // has no reader although NSE-EQ has one.
    for (const char* exchange : {"BSE-FO", "NSE-CD", "BSE-CD", "", "nse-eq"})
        QCOMPARE(f.import(QLatin1String(exchange), path), MasterOutcome::Nothing);
    // Such a run ends without any message; the outcome alone tells the caller that no reader was
    // found.
    QVERIFY(f.prompter.shown().isEmpty());
    QCOMPARE(masterImporterFor(QStringLiteral("MCX-FO")), MasterImporter::McxFo);
    QCOMPARE(masterImportStatus(MasterImporter::McxEq), QStringLiteral("Updating Product Master ..."));
}

// A core application is enough, since the prompter and the progress are doubles without windows.
// The moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMasterImport)
#include "tst_masterimport.moc"
