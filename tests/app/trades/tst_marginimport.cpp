// The margin file readers: one table of the five layouts against small
// files, a second import of a file replacing the first, the checks before a
// run, and bad lines stopping a run with nothing changed.

#include "MarginFixture.h"

#include "MarginImport.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::trades;

// Drives the margin importer end to end: small files go into a fresh fixture database, then the
// outcome, the message shown and the rows of ScpMrgn and MrgnReg are compared with what is
// expected. Contract layouts give margin percents by series in ScpMrgn; client files give amounts
// by party in MrgnReg. Qt Test pairs a slot with the data slot of the same name plus _data and
// runs it once per row. The slots share no state, since each one that imports builds its own
// Fixture, so their order does not matter. The last slot checks the helpers behind the entry
// fields without importing.
class TestMarginImport : public QObject {
    Q_OBJECT
private slots:
    void importerOfExchangeAndFileType_data();
    void importerOfExchangeAndFileType();
    void readers_data();
    void readers();
    void importTwiceGivesOneSet_data();
    void importTwiceGivesOneSet();
    void blankLinesArePassedOver();
    void replacesOnlyTheDatesRows();
    void refusals_data();
    void refusals();
    void badLinesStopWithNothingChanged_data();
    void badLinesStopWithNothingChanged();
    void fileWithoutMarginsChangesNothing_data();
    void fileWithoutMarginsChangesNothing();
    void lineEndsAndByteOrderMark();
    void databaseErrorIsShownOnce();
    void fieldChecks();
};

// Only MCX is told apart by file type here: its contract file and its margin file go to two
// readers, while both NSE-FO types go to one. The enum is passed as int, a column type that
// QVariant knows without any registration.
void TestMarginImport::importerOfExchangeAndFileType_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<int>("importer");
    using I = MarginImporter;
    QTest::newRow("NSE-FO contract") << "NSE-FO" << "Contract Master" << int(I::NseFoContract);
    QTest::newRow("NSE-FO margin file") << "NSE-FO" << "Margin File" << int(I::NseFoContract);
    QTest::newRow("MCX contract") << "MCX" << "Contract Master" << int(I::McxContract);
    QTest::newRow("MCX margin file") << "MCX" << "Margin File" << int(I::McxMarginFile);
    // A currency exchange gets its margin file reader even when the type says Contract Master; the
    // import table below does the same with BSE-CD.
    QTest::newRow("NSE-CD contract") << "NSE-CD" << "Contract Master" << int(I::NseCdMarginFile);
    QTest::newRow("BSE-CD margin file") << "BSE-CD" << "Margin File" << int(I::BseCdMarginFile);
    // An exchange without a layout maps to None. A run for it ends as Nothing with no message, as
    // the NCDEX row of the refusals shows.
    QTest::newRow("NCDEX") << "NCDEX" << "Margin File" << int(I::None);
    QTest::newRow("BSE-FO") << "BSE-FO" << "Contract Master" << int(I::None);
    QTest::newRow("NSE-EQ") << "NSE-EQ" << "Margin File" << int(I::None);
}

void TestMarginImport::importerOfExchangeAndFileType() {
    QFETCH(QString, exchange);
    QFETCH(QString, fileType);
    QFETCH(int, importer);
    QCOMPARE(int(marginImporterFor(exchange, fileType)), importer);
}

namespace {

// One set of import inputs that can be run more than once, as the double import does. It holds the
// fixture by reference, so the Fixture must outlive it. The five texts are filled by position and
// share one type: swapping two still compiles and only shows up as a strange outcome.
struct Run {
    marginfixture::Fixture& f;
    QString exchange, settlement, date, fileType, path;

    MarginOutcome operator()() {
        // The context is built anew for each call, so nothing in it carries over from one run to
        // the next; what persists between runs is the fixture's database, prompter and progress.
        MarginImportContext c{*f.ctx.vDb, f.prompter, f.progress, f.ctx.configPath(), exchange, settlement,
                              date, fileType, path};
        return runMarginImport(c);
    }
};

// The text scripted for each run that should end as Done, whichever of the five readers did the
// work.
const QString kDone = QStringLiteral("Margin imported sucessfully.");

// Imports `content` as bad.csv into the exchange's settlement of the
// fixture: the run ends with `outcome` and shows `message` alone, and both
// margin tables keep the date's rows they had (one in each).
void importLeavesTheDateAsItWas(const QString& exchange, const QString& fileType, const QString& date,
                                const QByteArray& content, const QString& message, Icon icon,
                                MarginOutcome outcome) {
    // QCOMPARE and QVERIFY return from the function they stand in, so a failure here leaves this
    // helper but not the calling slot. Both callers therefore make the call their last statement.
    marginfixture::Fixture f;
    // The settlement has to suit the exchange. The two contract layouts are refused when nothing
    // was traded in the settlement by the date, so a wrong code here would end the run before the
    // bad line is reached.
    const QString settlement = exchange == QLatin1String("NSE-FO") ? QStringLiteral("S001")
                               : exchange == QLatin1String("MCX")  ? QStringLiteral("M001")
                               : exchange == QLatin1String("NSE-CD") ? QStringLiteral("C002")
                                                                     : QStringLiteral("B001");
    // Without this row the table would be empty before and after, and a run that erased the date's
    // margins and then stopped would go unnoticed. It has the exchange, settlement and date of the
    // run, so it is among the rows a successful import replaces.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO ScpMrgn (ExCode, SettCode, TrdDate, ScpCode, ScpMrgn) "
                                   "VALUES (?, ?, ?, 'BEFORE', 1)"),
                    {exchange, settlement, date});
    // Both tables are seeded whichever one the reader writes, so a reader that touches the wrong
    // table is caught too.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, DrAmt) "
                                   "VALUES (?, ?, ?, 'BEFORE', 1)"),
                    {exchange, settlement, date});
    // The snapshots are taken after the seeding and before the run, so they hold exactly the rows
    // that must survive.
    const QStringList scpBefore = f.texts(QStringLiteral("ScpMrgn"));
    const QStringList regBefore = f.texts(QStringLiteral("MrgnReg"));
    // The expectation has to be in place before the run, because the message is shown while the
    // import is running.
    f.prompter.expectMessage(message, icon);
    const QString path = f.file(QStringLiteral("bad.csv"), content);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces; the other checks that build a Run in place need them for the same reason.
    QCOMPARE((Run{f, exchange, settlement, date, fileType, path}()), outcome);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.texts(QStringLiteral("ScpMrgn")), scpBefore);
    QCOMPARE(f.texts(QStringLiteral("MrgnReg")), regBefore);
    // A stopped run must also close its transaction: at a depth other than 0 the unchanged rows
    // could merely be waiting for a commit or rollback.
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
    QVERIFY(!f.progress.running);
}

} // namespace

// Expected rows are the table's columns joined by bars, in key order rather than insertion order.
// ScpMrgn rows end in the percent. MrgnReg rows give initial margin, exposure margin and total,
// then two columns the import leaves unset, shown as "-".
void TestMarginImport::readers_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected");

    // Series of a symbol share its first row's percent whatever their
    // instrument type; a symbol missing from the file gets no row, an empty
    // percent 0; a series traded after the date is not traded yet; a blank
    // line inside the file does not end it.
    QTest::newRow("NSE-FO contract-wise") << "NSE-FO" << "S001" << "10/04/2008" << "Contract Master"
                                          << "nsefo_margin.csv" << "ScpMrgn"
                                          << QStringList{
                                                 "NSE-FO|S001|10/04/2008|ABCF080424|ABC APR FUT|15.5",
                                                 "NSE-FO|S001|10/04/2008|ABCP080424 300 CE|ABC 24APR 300 CE|15.5",
                                                 "NSE-FO|S001|10/04/2008|EMPF080424|EMP APR FUT|0",
                                                 "NSE-FO|S001|10/04/2008|XYZF080424|XYZ APR FUT|20",
                                             };
    // Only FUTCOM lines of traded series, matched on symbol and expiry
    // without regard to case; a series takes its first line.
    QTest::newRow("MCX contract file") << "MCX" << "M001" << "10/04/2008" << "Contract Master"
                                       << "mcx_contract.csv" << "ScpMrgn"
                                       << QStringList{
                                              "MCX|M001|10/04/2008|GOLDF080405|GOLD APR FUT|7.5",
                                              "MCX|M001|10/04/2008|SILVERF080505|SILVER MAY FUT|6",
                                          };
    // Client-wise: lines of another field count are passed over.
    QTest::newRow("NSE-CD 7 fields") << "NSE-CD" << " C002 " << "15/04/2008" << "Margin File"
                                     << "nsecd_margin.csv" << "MrgnReg"
                                     << QStringList{
                                            "NSE-CD|C002|15/04/2008|C001|100.5|20|120.5|-|-",
                                            "NSE-CD|C002|15/04/2008|C003|1000|200|1200|-|-",
                                        };
    // The type is Contract Master although the rows go to MrgnReg: for this exchange the type does
    // not choose the reader.
    QTest::newRow("BSE-CD 11 fields") << "BSE-CD" << "B001" << "15/04/2008" << "Contract Master"
                                      << "bsecd_margin.csv" << "MrgnReg"
                                      << QStringList{
                                             "BSE-CD|B001|15/04/2008|C001|100|10|110|-|-",
                                             "BSE-CD|B001|15/04/2008|C004|7.5|2.5|10|-|-",
                                         };
    // The total is read from its own field and not added up from the other two: C003 has 0 and 0
    // but a total of 60. A reader that summed them would still pass on C001, where 100 + 14 = 114.
    QTest::newRow("MCX margin file 11 fields") << "MCX" << "M001" << "15/04/2008" << "Margin File"
                                               << "mcx_margin.csv" << "MrgnReg"
                                               << QStringList{
                                                      "MCX|M001|15/04/2008|C001|100|14|114|-|-",
                                                      "MCX|M001|15/04/2008|C003|0|0|60|-|-",
                                                  };
}

// The fixture starts without rows in the target table, so the comparison of the whole table also
// catches rows that should not have been written, such as those of untraded series.
void TestMarginImport::readers() {
    QFETCH(QString, exchange);
    QFETCH(QString, settlement);
    QFETCH(QString, date);
    QFETCH(QString, fileType);
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    marginfixture::Fixture f;
    // The expectation is scripted before the run; a file that imports well shows this one message
    // and no other.
    f.prompter.expectMessage(kDone, Icon::Information);
    Run run{f, exchange, settlement, date, fileType, marginfixture::fixture(file)};
    QCOMPARE(run(), MarginOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.texts(table), expected);
    // The caption is the same for all five layouts, the client files included.
    QCOMPARE(f.progress.caption, QStringLiteral("Updating Serieswise Margin ..."));
    QVERIFY(!f.progress.running);
    // The rows above were read through the same connection and would be visible inside an open
    // transaction too, so the depth is what shows that the run finished its own.
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
}

// The same table serves both slots, so a layout added there is also checked for a second import.
void TestMarginImport::importTwiceGivesOneSet_data() { readers_data(); }

// The second run meets the rows of the first. If it only inserted, they would double or break a
// key; the expected list is the one for a single run, so the old rows have to go first.
void TestMarginImport::importTwiceGivesOneSet() {
    QFETCH(QString, exchange);
    QFETCH(QString, settlement);
    QFETCH(QString, date);
    QFETCH(QString, fileType);
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    marginfixture::Fixture f;
    // Two messages are scripted, one for each run: the second import must report success just as
    // the first does.
    f.prompter.expectMessage(kDone).expectMessage(kDone);
    Run run{f, exchange, settlement, date, fileType, marginfixture::fixture(file)};
    QCOMPARE(run(), MarginOutcome::Done);
    QCOMPARE(run(), MarginOutcome::Done);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.texts(table), expected);
}

void TestMarginImport::blankLinesArePassedOver() {
    // A blank line right after the heading, and lines of blanks: every row
    // after them is still read.
    marginfixture::Fixture f;
    // Ten fields of 0 fill positions 4 to 13. After date, symbol and instrument type this puts the
    // next value at field 14, where the percent is read.
    const QByteArray z = ",0,0,0,0,0,0,0,0,0,0";
    // The file mixes CRLF with bare LF and puts blank lines after the heading, between the margins
    // and at the end. A reader that took the first blank line as the end would find no margin at
    // all, and one that stopped at the later ones would lose ABC.
    const QString path = f.file(QStringLiteral("blank.csv"),
                                "Heading\r\n\r\n \t \r\n01-Apr-2008,XYZSYM,FUTSTK" + z + ",12.25\r\n\n\r\n" +
                                    "01-Apr-2008,ABC,FUTSTK" + z + ",3\r\n\r\n");
    f.prompter.expectMessage(kDone);
    QCOMPARE((Run{f, "NSE-FO", "S001", "10/04/2008", "Contract Master", path}()), MarginOutcome::Done);
    // ABC's 3 goes to its future and to its option, although its line says FUTSTK. The fixture's
    // EMP series gets no row because the file does not name it.
    QCOMPARE(f.texts(QStringLiteral("ScpMrgn")),
             (QStringList{"NSE-FO|S001|10/04/2008|ABCF080424|ABC APR FUT|3",
                          "NSE-FO|S001|10/04/2008|ABCP080424 300 CE|ABC 24APR 300 CE|3",
                          "NSE-FO|S001|10/04/2008|XYZF080424|XYZ APR FUT|12.25"}));
}

void TestMarginImport::replacesOnlyTheDatesRows() {
    marginfixture::Fixture f;
    // The first row has the exchange, settlement and date of the run and must go. Each KEEP row
    // differs from it in exactly one of the three, so leaving any one of them out of the delete's
    // condition would remove a KEEP row.
    marginfixture::insertRows(
        *f.ctx.vDb,
        QStringLiteral("INSERT INTO MrgnReg (ExCode, SettCode, TrdDate, PtyCode, IntialMrgn, ExposureMrgn, DrAmt) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {{"NSE-CD", "C002", "15/04/2008", "OLD", 1, 1, 1},
         {"NSE-CD", "C002", "14/04/2008", "KEEP", 2, 2, 2},
         {"NSE-CD", "C001", "15/04/2008", "KEEP", 3, 3, 3},
         {"BSE-CD", "C002", "15/04/2008", "KEEP", 4, 4, 4}});
    f.prompter.expectMessage(kDone);
    QCOMPARE((Run{f, "NSE-CD", "C002", "15/04/2008", "Margin File", marginfixture::fixture("nsecd_margin.csv")}()),
             MarginOutcome::Done);
    // OLD is gone though the file has no such party: the date's rows are replaced as a set, not
    // party by party. The three KEEP rows keep their amounts.
    QCOMPARE(f.texts(QStringLiteral("MrgnReg")),
             (QStringList{"BSE-CD|C002|15/04/2008|KEEP|4|4|4|-|-", "NSE-CD|C001|15/04/2008|KEEP|3|3|3|-|-",
                          "NSE-CD|C002|14/04/2008|KEEP|2|2|2|-|-",
                          "NSE-CD|C002|15/04/2008|C001|100.5|20|120.5|-|-",
                          "NSE-CD|C002|15/04/2008|C003|1000|200|1200|-|-"}));
}

// An empty message means that the run must end without showing anything. The table has no file
// type column; the slot picks the type from the exchange.
void TestMarginImport::refusals_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("settlement");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("outcome");
    const QString fields = QStringLiteral("You must enter exchange, settlement no. and trade date.");
    const int refused = int(MarginOutcome::Refused);
    // With no exchange there is nothing to look up, so the run ends quietly as Nothing and does
    // not ask for the missing field.
    QTest::newRow("no exchange") << "" << "C002" << "15/04/2008" << "nsecd_margin.csv" << "" << int(MarginOutcome::Nothing);
    // A settlement of blanks counts as not entered: the text is trimmed before the check.
    QTest::newRow("blank settlement") << "NSE-CD" << "  " << "15/04/2008" << "nsecd_margin.csv" << fields << refused;
    // This is what a date field holds when only its slashes are there; it counts as missing.
    QTest::newRow("no date") << "NSE-CD" << "C002" << "  /  /    " << "nsecd_margin.csv" << fields << refused;
    // It has the shape of a date, but February has no 31st day, so it gets the same message as a
    // missing one.
    QTest::newRow("not a date") << "NSE-CD" << "C002" << "31/02/2008" << "nsecd_margin.csv" << fields << refused;
    QTest::newRow("no file") << "NSE-CD" << "C002" << "15/04/2008" << "missing.csv" << "Invalid filename." << refused;
    // The empty name makes the slot pass the fixture's own folder. That path exists, so a check
    // for existence alone would let it through.
    QTest::newRow("a folder") << "NSE-CD" << "C002" << "15/04/2008" << "" << "Invalid filename." << refused;
    // The same file and settlement import well for 10/04/2008. On 01/04/2008 none of the series is
    // traded yet, so no margin could be given to any.
    QTest::newRow("NSE-FO nothing traded by the date")
        << "NSE-FO" << "S001" << "01/04/2008" << "nsefo_margin.csv"
        << "No trades found for particular exchange & settlement." << refused;
    // M001 has traded series on this date and M002 has none: trades of another settlement of the
    // same exchange do not count.
    QTest::newRow("MCX nothing traded in the settlement")
        << "MCX" << "M002" << "10/04/2008" << "mcx_contract.csv"
        << "No trades found for particular exchange & settlement." << refused;
    // Settlement, date and file are all filled in, so the exchange alone is what ends this run.
    QTest::newRow("NCDEX has no layout") << "NCDEX" << "N001" << "15/04/2008" << "nsecd_margin.csv" << ""
                                         << int(MarginOutcome::Nothing);
}

void TestMarginImport::refusals() {
    QFETCH(QString, exchange);
    QFETCH(QString, settlement);
    QFETCH(QString, date);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(int, outcome);
    marginfixture::Fixture f;
    // These two rows belong to the settlements and dates of the two runs refused for lack of
    // trades. They would vanish if the old margins were deleted before the trades were looked up.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO ScpMrgn (ExCode, SettCode, TrdDate, ScpCode, ScpMrgn) VALUES "
                                   "('NSE-FO', 'S001', '01/04/2008', 'KEEP', 1), ('MCX', 'M002', '10/04/2008', 'KEEP', 1)"));
    // For an empty message nothing is scripted, so any message the run shows counts as a problem.
    if (!message.isEmpty())
        f.prompter.expectMessage(message, Icon::Critical);
    // MCX has to run as Contract Master here, since that is the reader that looks for traded
    // series.
    const QString fileType = exchange == QLatin1String("NSE-CD") ? QStringLiteral("Margin File")
                                                                 : QStringLiteral("Contract Master");
    const QString path = file.isEmpty() ? f.dir.path() : marginfixture::fixture(file);
    QCOMPARE(int(Run{f, exchange, settlement, date, fileType, path}()), outcome);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.texts(QStringLiteral("MrgnReg")), QStringList());
    // The count is enough: the fixture starts this table empty, so 2 means that the seeded rows
    // are still there and none was added.
    QCOMPARE(f.texts(QStringLiteral("ScpMrgn")).size(), 2);
}

// A message names the file, then line and field counted from 1, the field's name, and the value in
// quotes. A line that is too short is reported by its field count and the first needed field it
// lacks.
void TestMarginImport::badLinesStopWithNothingChanged_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QByteArray z = ",0,0,0,0,0,0,0,0,0,0";
    // The first line is good and the second is not. The good line's margin must not stay behind
    // when the run stops.
    QTest::newRow("NSE-CD amount not a number")
        << "NSE-CD" << "Margin File" << "15/04/2008"
        << QByteArray("15-Apr-2008,C001,1,2,3,0,0\r\n15-Apr-2008,C002,12x,2,3,0,0\r\n")
        << "bad.csv, line 2, field 3 (IntialMrgn): \"12x\" is not a number.";
    // A lone blank is trimmed and shown as "". An amount left empty is an error, whereas an empty
    // NSE-FO percent is taken as 0.
    QTest::newRow("NSE-CD empty amount")
        << "NSE-CD" << "Margin File" << "15/04/2008" << QByteArray("15-Apr-2008,C001,1,2, ,0,0\n")
        << "bad.csv, line 1, field 5 (DrAmt): \"\" is not a number.";
    QTest::newRow("BSE-CD exposure not a number")
        << "BSE-CD" << "Margin File" << "15/04/2008" << QByteArray("\r\n15APR2008,a,b,c,C001,1,-,0,0,0,5\r\n")
        << "bad.csv, line 2, field 7 (ExposureMrgn): \"-\" is not a number.";
    // Field 10 is not stored as it stands; it takes part in working out the exposure margin, and
    // so the message names that column.
    QTest::newRow("MCX margin file minus field not a number")
        << "MCX" << "Margin File" << "15/04/2008" << QByteArray("15APR2008,a,b,c,C001,1,2,3,4,five,5\r\n")
        << "bad.csv, line 1, field 10 (ExposureMrgn): \"five\" is not a number.";
    QTest::newRow("NSE-FO percent of a traded symbol not a number")
        << "NSE-FO" << "Contract Master" << "10/04/2008"
        << QByteArray("H\r\n01-Apr-2008,ABC,FUTSTK" + z + ",15\r\n01-Apr-2008,XYZSYM,FUTSTK" + z + ",1O\r\n")
        << "bad.csv, line 3, field 14 (Percent): \"1O\" is not a number.";
    // This layout stops at a short line for a traded symbol. The client files instead pass over
    // lines with another number of fields.
    QTest::newRow("NSE-FO short line")
        << "NSE-FO" << "Contract Master" << "10/04/2008"
        << QByteArray("H\r\n01-Apr-2008,ABC,FUTSTK" + z + ",15\r\n01-Apr-2008,XYZSYM,FUTSTK,1\r\n")
        << "bad.csv, line 3: the line has 4 fields; field 14 (Percent) is missing.";
    // The GOLD line before it is good. 35MAY2008 has the right shape but no such day, so its
    // expiry cannot be matched to a series.
    QTest::newRow("MCX contract expiry not a date")
        << "MCX" << "Contract Master" << "10/04/2008"
        << QByteArray("H\r\n01APR2008,MCX,FUTCOM,GOLD,05APR2008,0,0,7\r\n01APR2008,MCX,FUTCOM,SILVER,35MAY2008,0,0,6\r\n")
        << "bad.csv, line 3, field 5 (expiry date): \"35MAY2008\" is not a date.";
    // In this layout an empty percent is refused, unlike in the NSE-FO file.
    QTest::newRow("MCX contract empty margin")
        << "MCX" << "Contract Master" << "10/04/2008" << QByteArray("H\r\n01APR2008,MCX,FUTCOM,GOLD,05APR2008,0,0,\r\n")
        << "bad.csv, line 2, field 8 (margin percent): \"\" is not a number.";
    // Sizes no margin has, and control characters in codes.
    QTest::newRow("NSE-CD huge amount")
        << "NSE-CD" << "Margin File" << "15/04/2008" << QByteArray("15-Apr-2008,C001,1e300,2,3,0,0\r\n")
        << "bad.csv, line 1, field 3 (IntialMrgn): \"1e300\" is out of range.";
    // The limit applies to the size whatever the sign: a large negative total is refused as well.
    QTest::newRow("MCX margin file amount of 1e12")
        << "MCX" << "Margin File" << "15/04/2008" << QByteArray("15APR2008,a,b,c,C001,1,2,3,4,5,-1000000000000\r\n")
        << "bad.csv, line 1, field 11 (DrAmt): \"-1000000000000\" is out of range.";
    // A percent has its own, much lower bound: 150 would pass as an amount but not as a percent.
    QTest::newRow("NSE-FO percent above 100")
        << "NSE-FO" << "Contract Master" << "10/04/2008" << QByteArray("H\r\n01-Apr-2008,ABC,FUTSTK" + z + ",150\r\n")
        << "bad.csv, line 2, field 14 (Percent): \"150\" is out of range.";
    QTest::newRow("MCX contract negative percent")
        << "MCX" << "Contract Master" << "10/04/2008" << QByteArray("H\r\n01APR2008,MCX,FUTCOM,GOLD,05APR2008,0,0,-7\r\n")
        << "bad.csv, line 2, field 8 (margin percent): \"-7\" is out of range.";
    // 1e300 parses as a number, so it gets past the first check and has to be stopped by the
    // range.
    QTest::newRow("MCX contract huge percent")
        << "MCX" << "Contract Master" << "10/04/2008" << QByteArray("H\r\n01APR2008,MCX,FUTCOM,GOLD,05APR2008,0,0,1e300\r\n")
        << "bad.csv, line 2, field 8 (margin percent): \"1e300\" is out of range.";
    // The length is given because a plain literal would end at the NUL: 14 bytes up to C0, the
    // NUL, then 13 more make 28. The literal is split after \x00 since the 1 would otherwise be
    // read as part of the escape.
    QTest::newRow("NSE-CD NUL in a party code")
        << "NSE-CD" << "Margin File" << "15/04/2008" << QByteArray("15-Apr-2008,C0\x00" "1,1,2,3,0,0\r\n", 28)
        << "bad.csv, line 1, field 2 (PtyCode): \"C0\\x001\" holds a control character.";
    // Here the 26 bytes cover the heading and the line as far as FUTSTK; the fields after it are
    // appended. The message writes the NUL as \x00 so that it can be seen.
    QTest::newRow("NSE-FO NUL in a symbol")
        << "NSE-FO" << "Contract Master" << "10/04/2008" << QByteArray("H\r\n01-Apr-2008,AB\0C,FUTSTK", 26) + z + ",15\r\n"
        << "bad.csv, line 2, field 2 (Symbol): \"AB\\x00C\" holds a control character.";
    QTest::newRow("MCX contract short FUTCOM line")
        << "MCX" << "Contract Master" << "10/04/2008" << QByteArray("H\r\n01APR2008,MCX,FUTCOM,GOLD,05APR2008\r\n")
        << "bad.csv, line 2: the line has 5 fields; field 8 (margin percent) is missing.";
}

void TestMarginImport::badLinesStopWithNothingChanged() {
    QFETCH(QString, exchange);
    QFETCH(QString, fileType);
    QFETCH(QString, date);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    importLeavesTheDateAsItWas(exchange, fileType, date, content, message, Icon::Critical, MarginOutcome::Failed);
}

// Files that can be read but give no margin. The headings of the client files have 5 and 3 fields,
// so they are passed over as lines of another length and not reported as bad numbers.
void TestMarginImport::fileWithoutMarginsChangesNothing_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("NSE-CD empty") << "NSE-CD" << "Margin File" << "15/04/2008" << QByteArray();
    QTest::newRow("NSE-CD heading only") << "NSE-CD" << "Margin File" << "15/04/2008"
                                         << QByteArray("Date,Client,Initial,Exposure,Total\r\n\r\n");
    QTest::newRow("BSE-CD blank lines") << "BSE-CD" << "Margin File" << "15/04/2008" << QByteArray("\r\n \r\n");
    QTest::newRow("MCX margin file heading only") << "MCX" << "Margin File" << "15/04/2008"
                                                  << QByteArray("Date,Member,Client\r\n");
    QTest::newRow("NSE-FO heading only") << "NSE-FO" << "Contract Master" << "10/04/2008"
                                         << QByteArray("Date,Symbol,Type,Percent\r\n");
    QTest::newRow("NSE-FO empty") << "NSE-FO" << "Contract Master" << "10/04/2008" << QByteArray();
    QTest::newRow("MCX contract heading only") << "MCX" << "Contract Master" << "10/04/2008"
                                               << QByteArray("Date,Exchange,Instrument,Symbol\r\n");
    // Symbol, expiry and percent are those of a line that would import; only the instrument OPTFUT
    // keeps it out.
    QTest::newRow("MCX contract without FUTCOM") << "MCX" << "Contract Master" << "10/04/2008"
                                                 << QByteArray("H\r\n01APR2008,MCX,OPTFUT,GOLD,05APR2008,0,0,7\r\n");
}

// A file that holds no margin used to erase the date's margins and report
// success; it changes nothing and says so.
void TestMarginImport::fileWithoutMarginsChangesNothing() {
    QFETCH(QString, exchange);
    QFETCH(QString, fileType);
    QFETCH(QString, date);
    QFETCH(QByteArray, content);
    // Unlike a bad line this is no error: the icon is Information and the outcome Empty, yet the
    // date's rows must survive just the same.
    importLeavesTheDateAsItWas(
        exchange, fileType, date, content,
        QStringLiteral("The file bad.csv holds no margin to import: the margins were left as they were."),
        Icon::Information, MarginOutcome::Empty);
}

// CR-only line ends and a UTF-8 byte-order mark: every line is a margin, the
// first party code without the mark.
void TestMarginImport::lineEndsAndByteOrderMark() {
    marginfixture::Fixture f;
    // The literal is split after the mark because the digits 15 would otherwise be read as part of
    // the \xBF escape. A reader that split at LF alone would see the whole file as one line with
    // too many fields and import nothing.
    const QString path = f.file(QStringLiteral("cr.csv"), "\xEF\xBB\xBF" "15-Apr-2008,C001,1,2,3,0,0\r"
                                                          "15-Apr-2008,C003,4,5,6,0,0\r");
    f.prompter.expectMessage(kDone);
    QCOMPARE((Run{f, "NSE-CD", "C002", "15/04/2008", "Margin File", path}()), MarginOutcome::Done);
    QCOMPARE(f.texts(QStringLiteral("MrgnReg")),
             (QStringList{"NSE-CD|C002|15/04/2008|C001|1|2|3|-|-", "NSE-CD|C002|15/04/2008|C003|4|5|6|-|-"}));
}

void TestMarginImport::databaseErrorIsShownOnce() {
    marginfixture::Fixture f;
    // A field position that is not one is refused before anything is read.
    WriteINI(QStringLiteral("NSE-FO"), QStringLiteral("Percent"), QString(), f.ctx.configPath());
    f.prompter.expectMessage(QStringLiteral("Config.ini [NSE-FO] Percent is not a field position: \"\"."),
                             Icon::Critical);
    QCOMPARE((Run{f, "NSE-FO", "S001", "10/04/2008", "Contract Master", marginfixture::fixture("nsefo_margin.csv")}()),
             MarginOutcome::Failed);

    // The database refuses the write: its text, once, and nothing stays open.
    f.readOnly();
    // The broken setting belongs to NSE-FO and does not affect this NSE-CD run, which gets as far
    // as writing.
    Run run{f, "NSE-CD", "C002", "15/04/2008", "Margin File", marginfixture::fixture("nsecd_margin.csv")};
    QCOMPARE(run(), MarginOutcome::Failed);
    // The database's wording is not scripted, so the messages are counted instead: one from the
    // settings and one from the refused write. A second report of the same error would make three.
    const auto& all = f.prompter.shown();
    QCOMPARE(all.size(), 2);
    // Only a word of the text is checked, without regard to case, since the rest is the database's
    // own wording.
    QVERIFY2(all.last().text.contains(QStringLiteral("readonly"), Qt::CaseInsensitive), qPrintable(all.last().text));
    QCOMPARE(all.last().icon, Icon::Critical);
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
}

void TestMarginImport::fieldChecks() {
    marginfixture::Fixture f;
    // The order is part of the check: C002 comes before C001. An exchange without settlements
    // gives an empty list.
    QCOMPARE(marginSettlements(*f.ctx.vDb, QStringLiteral("NSE-CD")), (QStringList{"C002", "C001"}));
    QCOMPARE(marginSettlements(*f.ctx.vDb, QStringLiteral("BSE-FO")), QStringList());
    QVERIFY(!marginSettlement(*f.ctx.vDb, QStringLiteral("NSE-CD"), QStringLiteral("  ")));
    // B001 is a settlement of another exchange in these tests, so a code is looked up within its
    // exchange only.
    QVERIFY(!marginSettlement(*f.ctx.vDb, QStringLiteral("NSE-CD"), QStringLiteral("B001")));
    // Exchange and settlement are found in any case and with blanks around the code, so what was
    // typed need not match the stored text exactly.
    const auto period = marginSettlement(*f.ctx.vDb, QStringLiteral("nse-cd"), QStringLiteral(" c002 "));
    QVERIFY(period);
    QCOMPARE(period->from, QStringLiteral("01/04/2008"));
    QCOMPARE(period->to, QStringLiteral("30/04/2008"));

    // Both ends belong to the period: 01/04 and 30/04 pass, while the day before and the day after
    // do not. An empty answer means that the date is good.
    const SettlementPeriod april{QStringLiteral("01/04/2008"), QStringLiteral("30/04/2008")};
    QCOMPARE(checkMarginDate(QStringLiteral("01/04/2008"), april), QString());
    QCOMPARE(checkMarginDate(QStringLiteral("30/04/2008"), april), QString());
    QCOMPARE(checkMarginDate(QStringLiteral("31/03/2008"), april), QStringLiteral("Date is out of settlement period."));
    QCOMPARE(checkMarginDate(QStringLiteral("01/05/2008"), april), QStringLiteral("Date is out of settlement period."));
    // 31 April is reported as invalid and not as out of the period: whether the day exists is
    // checked first.
    QCOMPARE(checkMarginDate(QStringLiteral("31/04/2008"), april), QStringLiteral("Invalid date."));
    QCOMPARE(checkMarginDate(QStringLiteral("  /  /    "), april), QStringLiteral("Invalid date."));

    // With no direction chosen the list is the one for Import; Export has a single type of its
    // own.
    QCOMPARE(marginFileTypes(QString()), (QStringList{"Contract Master", "Margin File"}));
    QCOMPARE(marginFileTypes(QStringLiteral("Import")), (QStringList{"Contract Master", "Margin File"}));
    QCOMPARE(marginFileTypes(QStringLiteral("Export")), QStringList{"MRG File"});

    // The folder need not exist, as the path is only put together as text.
    const QString folder = QStringLiteral("/inst/Export");
    // The date goes into the name without its slashes, so 05/04/2008 becomes 05042008 with its
    // leading zeros kept.
    QCOMPARE(proposedMarginPath(folder, "NSE-CD", "MRG File", "05/04/2008"),
             QStringLiteral("/inst/Export/X_MRG_TM_05042008_01.CSV"));
    QCOMPARE(proposedMarginPath(folder, "BSE-CD", "MRG File", "15/04/2008"),
             QStringLiteral("/inst/Export/MARGIN_15042008_01.CSV"));
    // A name is proposed for the MRG File of the two currency exchanges. Another type or exchange
    // gives an empty text.
    QCOMPARE(proposedMarginPath(folder, "NSE-CD", "Margin File", "15/04/2008"), QString());
    QCOMPARE(proposedMarginPath(folder, "MCX", "MRG File", "15/04/2008"), QString());
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMarginImport)
#include "tst_marginimport.moc"
