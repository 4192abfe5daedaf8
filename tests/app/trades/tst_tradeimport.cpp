// The trade file import: the three NSE-FO layouts on small files, the
// frame's filters, terminal mapping, duplicate drop and base-exchange remap,
// and the stops on bad lines (nothing staged after any stop).

#include "TradesFixture.h"

#include "NseFoReaders.h"

using namespace quillon;
using namespace quillon::trades;
using tradesfixture::fixture;

// Runs trade files through ImportTrades against a real database and compares the rows it leaves in
// vTrdImp. Except for the format question and the upgrade test, a test builds its own Fixture,
// which holds the database, settings, scripted prompter and progress recorder, so no rows pass
// from one test or data row to the next. Settings and expected dialogs have to be in place before
// the import call, because the import reads and asks while it runs. Afterwards the test checks the
// outcome, the staged count, the stored rows and that the prompter reports no problems.
class TestTradeImport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: it calls readers_data first, then runs readers once for each
    // row added there. Renaming one of a pair without the other leaves the test without its data.
    void readers_data();
    void readers();
    void filters_data();
    void filters();
    void duplicatesAreDroppedOnASecondImport();
    void tradeComboTestsTheTradeBank();
    void badLines_data();
    void badLines();
    void refusedValueStopsWithTheLine();
    void blankAndEmptyFiles();
    void lineEndsAndByteOrderMark_data();
    void lineEndsAndByteOrderMark();
    void utf16FileIsRefused();
    void fileNotFoundAndReimportQuestion();
    void otherWorkstationsRowsStay();
    void baseExchangeRemapByIsin();
    void dispatch();
    void formatExchangeQuestion();
    void upgradeIndexesTheDaysTrades();
    void largeFileKeepsTheStagingIndexes();
};

namespace {

// The order of these 22 columns is the order of the bar-separated values in readers_data, so a
// change here means a change to each expected row. A database null shows as <null>, while an empty
// text leaves nothing between two bars. TradeId gives the order of staging, which is the order of
// the file's lines.
const char* const kStagedColumns =
    "SELECT TradeNo, InstType, Symbol, ExpDt, StrikePrice, OptType, SecName, UserId, BranchNo, BuySell, TrdQty, "
    "Price, ProCli, ClientCode, Ucc, ClientName, Participant, BrokerCode, TExCode, TScpCD, ActivityTime, OrdNo "
    "FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId";

// One online line: the fields of a good line with some replaced.
QString onlineLine(const QMap<int, QString>& changes = {}) {
    // The line splits into 25 fields counted from 0, the same numbering the import's messages use:
    // 0 is the trade number, 4 the expiry, 13 buy/sell, 14 the quantity, 15 the price, 17 the
    // client, 21 the trade date and 23 the order number.
    QStringList f = QStringLiteral("1009,11,FUTIDX,NIFTY,27MAR2008,0,XX,NIFTY,1,RL,1,T900,,1,50,4500,2,C001,,OPEN,"
                                   "UNCOVER,03 Mar 2008 11:00:00,03 Mar 2008 11:00:00,5009,0")
                        .split(u',');
    // A key must lie between 0 and 24, as the list is indexed without a check. {{14, "5O"}} turns
    // the quantity 50 into a five and a letter O and leaves the other 24 fields good, so a test
    // fails for one reason only. A comma in a value would shift the fields after it.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) f[it.key()] = it.value();
    return f.join(u',');
}

} // namespace

// Each row names a fixture file, the source to import it as, whether the Orion-Web layout is
// chosen, and the staged rows in kStagedColumns order. In the mapped rows ClientCode and Ucc
// differ: terminal T100 puts T1AC in ClientCode while Ucc keeps C001.
void TestTradeImport::readers_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("orion");
    QTest::addColumn<QStringList>("rows");
    // Online: expiry rewritten (also one the file writes as a date), 1 is a
    // buy and 2 a sell, blank branch and participant 0, a strike that is no
    // number 0, the terminal T100 mapped with its broker, party names found
    // without regard to case.
    QTest::newRow("online") << "nsefo_online.txt" << "Online" << false
                            << QStringList{
                                   "1001|FUTIDX|NIFTY|27 MAR 2008|0|XX|NIFTY|T100|0|B|50|4500.25|2|T1AC|C001|"
                                   "TERMINAL ONE|0|BRK2|NSE-FO|NIFTY|03 Mar 2008 09:55:01|5001",
                                   "1002|OPTIDX|NIFTY|27 MAR 2008|4500|CE|NIFTY|T200|7|S|100|12.5|2|C002|C002|"
                                   "Brown & Co|P1|<null>|NSE-FO|NIFTY|03 Mar 2008 09:56:00|5002",
                                   "1003|FUTSTK|ABC|24 APR 2008|0|XX|ABC LTD|T300|0|B|25|310|2|c003|c003|Cee Three|0|"
                                   "<null>|NSE-FO|ABC|03/03/2008 10:00:00|5003"};
    // Ftp: expiry as written, the user id also the pro/client, the terminal
    // mapped without a broker, no participant.
    QTest::newRow("ftp") << "nsefo_ftp.txt" << "Ftp" << false
                         << QStringList{"2001|FUTIDX|NIFTY|27-Mar-2008|0|XX|NIFTY|T100|9|B|75|4490.5|T100|T1AC|C001|"
                                        "TERMINAL ONE|<null>|<null>|NSE-FO|NIFTY|03/03/2008 09:15:00|6001",
                                        "2002|OPTSTK|ABC|24/04/2008|300|PE|ABC LTD|T200||S|10|3.25|T200|C002|C002|"
                                        "Brown & Co|<null>|<null>|NSE-FO|ABC|03/03/2008 09:16:00|6002"};
    // Orion-Web: the first line never imported; index futures and stock
    // options by the kind letter; constants of the layout.
    QTest::newRow("orion-web") << "nsefo_orionweb.txt" << "Online" << true
                               << QStringList{"3001|FUTIDX|BANKNIFTY|27 Mar 2008|0||BANKNIFTY Mar FUT|T100|T100|B|20|"
                                              "9000.5|1|T1AC|C001|TERMINAL ONE|0|<null>|<null>|BANKNIFTY|09:20:00|7001",
                                              "3002|OPTSTK|acc|24 Apr 2008|0||ACC Apr FUT|T200|T200|S|5|800|1|C002|"
                                              "C002|Brown & Co|0|<null>|<null>|acc|09:21:00|7002"};
}

// One body serves the three layouts; only the source and, for Orion-Web, the setting and the
// scripted answer differ.
void TestTradeImport::readers() {
    QFETCH(QString, file);
    QFETCH(QString, source);
    QFETCH(bool, orion);
    QFETCH(QStringList, rows);
    tradesfixture::Fixture f;
    ImportContext c = f.importContext(fixture(file));
    // Orion-Web also runs with the source Online. What selects its layout is the OrionWeb setting
    // together with the answer 2.
    c.source = source;
    if (orion) {
        f.setIni(QStringLiteral("NSE-FO"), QStringLiteral("OrionWeb"), QStringLiteral("1"));
        f.prompter.expectInput(kOrionQuestion, QStringLiteral("2"));
    }
    const ImportResult r = ImportTrades(c);
    // The dialogs are compared before the outcome, so an unexpected question or error message is
    // printed as the failure, which says more than a wrong outcome number would.
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(ImportOutcome::Imported));
    // The reported count is tested apart from the stored rows, so a count that drifts from what is
    // in the table fails here.
    QCOMPARE(r.staged, qint64(rows.size()));
    QCOMPARE(f.rows(QLatin1String(kStagedColumns)), rows);
    // Progress over the file's bytes, full at the end.
    QCOMPARE(f.progress.maximum, QFileInfo(fixture(file)).size());
    // The maximum is the file's size in bytes, so the value must also count what stages nothing,
    // such as line ends and the Orion-Web heading line.
    QCOMPARE(f.progress.value, f.progress.maximum);
    // value(0) gives an empty string if no status was shown, so the comparison fails cleanly where
    // an index would run past the end.
    QCOMPARE(f.progress.statuses.value(0), kImportingStatus);
}

// Empty filters let the whole file through. The two filters are joined by "and": T100 stands on
// trade 1001 and client C002 on trade 1002, so together they match no line.
void TestTradeImport::filters_data() {
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QStringList>("tradeNos");
    QTest::newRow("none") << "" << "" << QStringList{"1001", "1002", "1003"};
    QTest::newRow("terminal") << "T200" << "" << QStringList{"1002"};
    // The party filter compares the file's client field, before the
    // terminal replaces it.
    QTest::newRow("party") << "" << "C001" << QStringList{"1001"};
    // Trade 1003 carries the client as c003. The party lookup ignores case and still finds its
    // name, but the filter compares exact text, so C003 selects nothing.
    QTest::newRow("party, exact text") << "" << "C003" << QStringList{};
    QTest::newRow("both") << "T100" << "C002" << QStringList{};
}

// A filter that removes every line still ends as Imported with no rows; it is not an error or a
// stop.
void TestTradeImport::filters() {
    QFETCH(QString, userId);
    QFETCH(QString, party);
    QFETCH(QStringList, tradeNos);
    tradesfixture::Fixture f;
    ImportContext c = f.importContext(fixture(QStringLiteral("nsefo_online.txt")));
    c.userIdFilter = userId;
    c.partyFilter = party;
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::Imported));
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId")), tradeNos);
}

// Imports, saves and imports again, then changes one part of the duplicate key at a time to show
// that the flag and the settlement both belong to it.
void TestTradeImport::duplicatesAreDroppedOnASecondImport() {
    tradesfixture::Fixture f;
    ImportContext c = f.importContext(fixture(QStringLiteral("nsefo_online.txt")));
    QCOMPARE(ImportTrades(c).staged, qint64(3));
    SaveContext s = f.saveContext();
    // The save asks its question first and reports afterwards, so the two expectations are queued
    // in that order.
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes).expectMessage(kTradeSaved, Icon::Information);
    QCOMPARE(SaveImportedTrades(s).saved, qint64(3));
    // The same file again: every line is a saved trade.
    c.gridLoaded = true;
    // With gridLoaded set, every further import asks whether to go on. The question has to be
    // scripted again before each call, as one expectation answers one question.
    f.prompter.expectYesNo(kAlreadyImported, Answer::Yes);
    const ImportResult again = ImportTrades(c);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(again.outcome), int(ImportOutcome::Imported));
    QCOMPARE(again.staged, qint64(0));
    // Another settlement, or a trade of another flag, is no duplicate.
    f.db().exec(QStringLiteral("UPDATE Trade SET TrdFlag = 'S' WHERE TrdNo = '1002'"));
    f.prompter.expectYesNo(kAlreadyImported, Answer::Yes);
    // Only 1002 comes back: its saved copy now has the flag S, while 1001 and 1003 still match
    // saved trades.
    QCOMPARE(ImportTrades(c).staged, qint64(1));
    c.settlement = QStringLiteral("S002");
    f.prompter.expectYesNo(kAlreadyImported, Answer::Yes);
    // The saved trades belong to S001, so under S002 none of the three lines finds a match,
    // whatever its flag.
    QCOMPARE(ImportTrades(c).staged, qint64(3));
}

// The bank row copies trade 1002 with order 5002, while the Trade table stays empty. The staged
// count therefore tells which table was searched: 3 means Trade, 2 means TrdBank.
void TestTradeImport::tradeComboTestsTheTradeBank() {
    tradesfixture::Fixture f;
    f.db().exec(QStringLiteral("INSERT INTO TrdBank (ExCode, SettCode, TrdDate, TrdNo, OrdNo) VALUES "
                               "('NSE-FO', 'S001', '03/03/2008', '1002', '5002')"));
    ImportContext c = f.importContext(fixture(QStringLiteral("nsefo_online.txt")));
    QCOMPARE(ImportTrades(c).staged, qint64(3));  // TradeCombo not set: Trade is tested
    f.setIni(QStringLiteral("NSE-FO"), QStringLiteral("TradeCombo"), QStringLiteral("Y"));
    // The second import first removes this workstation's rows from the first one, so the query
    // below sees two rows and not five.
    QCOMPARE(ImportTrades(c).staged, qint64(2));
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId")),
             (QStringList{"1001", "1003"}));
    // The ftp reader always tests Trade.
    ImportContext ftp = f.importContext(fixture(QStringLiteral("nsefo_ftp.txt")));
    ftp.source = QStringLiteral("Ftp");
    f.db().exec(QStringLiteral("INSERT INTO TrdBank (ExCode, SettCode, TrdDate, TrdNo, OrdNo) VALUES "
                               "('NSE-FO', 'S001', '03/03/2008', '2001', '6001')"));
    // TradeCombo is still Y and the bank now holds ftp trade 2001 with order 6001. A search of the
    // bank would stage 1 line; the 2 staged lines show that Trade was searched.
    QCOMPARE(ImportTrades(ftp).staged, qint64(2));
}

// Messages count lines from 1 and fields from 0. Most rows put a good line first, so the stop
// comes after one line has already been read and the test can show that this line is not kept
// either.
void TestTradeImport::badLines_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    const QString good = onlineLine();
    QTest::newRow("too few fields") << "Online" << QStringList{good, "1004,11,FUTIDX,NIFTY"}
                                    << "Line 2: 4 fields; the file's layout has 25.";
    QTest::newRow("quantity") << "Online" << QStringList{good, onlineLine({{14, "5O"}})}
                              << "Line 2, field 14 (quantity): \"5O\" is not a number.";
    QTest::newRow("price blank") << "Online" << QStringList{good, "", onlineLine({{15, ""}})}
                                 << "Line 3, field 15 (price): \"\" is not a number.";
    QTest::newRow("buy/sell code") << "Online" << QStringList{good, onlineLine({{13, "X"}})}
                                   << "Line 2, field 13 (buy/sell): \"X\" is not a number.";
    QTest::newRow("expiry") << "Online" << QStringList{good, onlineLine({{4, "31FEB2008"}})}
                            << "Line 2, field 4 (expiry date): \"31FEB2008\" is not a date.";
    QTest::newRow("another day") << "Online" << QStringList{good, onlineLine({{21, "04 Mar 2008 09:00:00"}})}
                                 << "Sauda date and trade date is not equal.\nLine 2, field 21 (trade date): "
                                    "\"04 Mar 2008 09:00:00\" is not the sauda date 03/03/2008.";
    QTest::newRow("impossible date") << "Online" << QStringList{good, onlineLine({{21, "31 Feb 2008 09:00:00"}})}
                                     << "Sauda date and trade date is not equal.\nLine 2, field 21 (trade date): "
                                        "\"31 Feb 2008 09:00:00\" is not a date.";
    // The text has four names, then 17 commas that lead from field 4 to field 21, then three more
    // commas, which makes 25 fields and passes the count check. The quantity in field 14 is empty
    // too, yet the message names field 21, so the date is tested before the quantity.
    QTest::newRow("heading line")
        << "Online" << QStringList{"TradeNo,Status,Inst,Symbol," + QString(17, u',') + "Time,,,", good}
        << "Sauda date and trade date is not equal.\nLine 1, field 21 (trade date): \"Time\" is not a date.";
    // Values no exchange file carries.
    QTest::newRow("huge quantity") << "Online" << QStringList{good, onlineLine({{14, "1e300"}})}
                                   << "Line 2, field 14 (quantity): \"1e300\" is out of range.";
    // Written out in digits, this is a plain whole number, so only the range check can refuse it.
    // It shows that the upper limit lies at or below this value.
    QTest::newRow("quantity of 1e12") << "Online" << QStringList{good, onlineLine({{14, "1000000000000"}})}
                                      << "Line 2, field 14 (quantity): \"1000000000000\" is out of range.";
    QTest::newRow("negative quantity") << "Online" << QStringList{good, onlineLine({{14, "-150"}})}
                                       << "Line 2, field 14 (quantity): \"-150\" is not above 0.";
    QTest::newRow("zero quantity") << "Online" << QStringList{good, onlineLine({{14, "0"}})}
                                   << "Line 2, field 14 (quantity): \"0\" is not above 0.";
    QTest::newRow("fractional quantity") << "Online" << QStringList{good, onlineLine({{14, "150.7"}})}
                                         << "Line 2, field 14 (quantity): \"150.7\" is not a whole number.";
    QTest::newRow("negative price") << "Online" << QStringList{good, onlineLine({{15, "-4500"}})}
                                    << "Line 2, field 15 (price): \"-4500\" is negative.";
    QTest::newRow("huge price") << "Online" << QStringList{good, onlineLine({{15, "2e12"}})}
                                << "Line 2, field 15 (price): \"2e12\" is out of range.";
    QTest::newRow("empty trade number") << "Online" << QStringList{good, onlineLine({{0, ""}})}
                                        << "Line 2, field 0 (trade number): \"\" is empty.";
    QTest::newRow("buy/sell 7") << "Online" << QStringList{good, onlineLine({{13, "7"}})}
                                << "Line 2, field 13 (buy/sell): \"7\" is neither 1 nor 2.";
    // The message writes a control character as a backslash, x and two hex digits. The expected
    // text is therefore \x00 followed by the field's own last character, 1, and not a three-digit
    // code.
    QTest::newRow("NUL in a code")
        << "Online" << QStringList{good, onlineLine({{17, QStringLiteral("C0") + QChar(0) + QStringLiteral("1")}})}
        << "Line 2, field 17: \"C0\\x001\" holds a control character.";
    QTest::newRow("escape in a name")
        << "Online" << QStringList{good, onlineLine({{7, QStringLiteral("NIF") + QChar(27) + QStringLiteral("TY")}})}
        << "Line 2, field 7: \"NIF\\x1bTY\" holds a control character.";
    // Field 19 holds the right day and field 20 the day before, so the row proves that the ftp
    // layout takes its trade date from field 20.
    QTest::newRow("ftp date field") << "Ftp"
                                    << QStringList{"2001,11,NIFTY,FUTIDX,27-Mar-2008,0,XX,NIFTY,1,RL,1,9,1,75,4490.5,X,"
                                                   "C001,T100,X,03/03/2008 09:15:00,02/03/2008 09:15:02,6001,0"}
                                    << "Sauda date and trade date is not equal.\nLine 1, field 20 (trade date): "
                                       "\"02/03/2008 09:15:02\" is not the sauda date 03/03/2008.";
    // The ftp quantity stands in field 13, one place before the online one, so the message must
    // use the numbering of the layout being read.
    QTest::newRow("ftp quantity") << "Ftp"
                                  << QStringList{"2001,11,NIFTY,FUTIDX,27-Mar-2008,0,XX,NIFTY,1,RL,1,9,1,7a,4490.5,X,"
                                                 "C001,T100,X,03/03/2008 09:15:00,03/03/2008 09:15:02,6001,0"}
                                  << "Line 1, field 13 (quantity): \"7a\" is not a number.";
    const QString head = QStringLiteral("Date,x,Contract,BS,Qty,Price,x,Time,x,Client,x,x,TradeNo,OrderNo,User");
    QTest::newRow("orion contract") << "Orion"
                                    << QStringList{head, "03/03/2008,x,NIFTY-F-27-Mar-2008,B,1,1,x,t,x,C001,x,x,1,2,T9"}
                                    << "Line 2, field 2 (contract): \"NIFTY-F-27-Mar-2008\" is not a contract of the "
                                       "form SYMBOL~F:expiry.";
    QTest::newRow("orion buy/sell") << "Orion"
                                    << QStringList{head, "03/03/2008,x,NIFTY~F:27-Mar-2008,X,1,1,x,t,x,C001,x,x,1,2,T9"}
                                    << "Line 2, field 3 (buy/sell): \"X\" is neither B nor S.";
    // This layout needs its heading line, so a file without any line is a stop. The online layout
    // accepts the same empty file and stages nothing.
    QTest::newRow("orion empty file") << "Orion" << QStringList{} << "Input past end of file";
}

void TestTradeImport::badLines() {
    QFETCH(QString, source);
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    tradesfixture::Fixture f;
    // One row for each of two workstations: the import runs as WS1, so OLD must go and OTHER must
    // stay.
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID) VALUES ('OLD', 'WS1'), ('OTHER', 'WS2')"));
    ImportContext c = f.importContext(f.write(QStringLiteral("bad.txt"), lines));
    // "Orion" is a word of this test's data only. It becomes Online here, and the setting and
    // answer below select the layout.
    c.source = source == QLatin1String("Ftp") ? source : QStringLiteral("Online");
    if (source == QLatin1String("Orion")) {
        f.setIni(QStringLiteral("NSE-FO"), QStringLiteral("OrionWeb"), QStringLiteral("1"));
        f.prompter.expectInput(kOrionQuestion, QStringLiteral("2"));
    }
    f.prompter.expectMessage(message, Icon::Critical);
    const ImportResult r = ImportTrades(c);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(ImportOutcome::Stopped));
    // Nothing of the file staged; this workstation's earlier rows gone, the
    // other workstation's kept.
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo || '@' || UID FROM vTrdImp")), QStringList{"OTHER@WS2"});
    // The progress display must be closed exactly once on a stop as well, or it would stay open
    // after the error message.
    QCOMPARE(f.progress.finished, 1);
}

// The quantity 5000 passes the reader's own checks, and the trigger makes the database refuse it.
// The error must still carry the line number, and the first line, with its quantity of 50, must be
// undone with it.
void TestTradeImport::refusedValueStopsWithTheLine() {
    tradesfixture::Fixture f;
    f.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON vTrdImp WHEN NEW.TrdQty > 1000 "
                               "BEGIN SELECT RAISE(ABORT, 'quantity refused'); END"));
    ImportContext c =
        f.importContext(f.write(QStringLiteral("big.txt"), {onlineLine(), onlineLine({{14, "5000"}})}));
    f.prompter.expectMessage(QStringLiteral("Line 2: quantity refused"), Icon::Critical);
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::Stopped));
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM vTrdImp")), qint64(0));
}

void TestTradeImport::blankAndEmptyFiles() {
    tradesfixture::Fixture f;
    // No lines at all and lines of only spaces or tabs count as the same thing: a finished import
    // of nothing, with no message.
    for (const QStringList& lines : {QStringList{}, QStringList{"", "   ", "\t"}}) {
        ImportContext c = f.importContext(f.write(QStringLiteral("empty.txt"), lines));
        const ImportResult r = ImportTrades(c);
        QCOMPARE(int(r.outcome), int(ImportOutcome::Imported));
        QCOMPARE(r.staged, qint64(0));
    }
    // Orion-Web: a file with only its heading stages nothing.
    f.setIni(QStringLiteral("NSE-FO"), QStringLiteral("OrionWeb"), QStringLiteral("1"));
    // Three expectations serve one import. An empty answer and a cancelled box both bring the
    // question back, and only the 2 ends it.
    f.prompter.expectInput(kOrionQuestion, QStringLiteral("")).expectInput(kOrionQuestion, std::nullopt)
        .expectInput(kOrionQuestion, QStringLiteral("2"));
    // The heading has just two fields and causes no stop, because the first line is passed over
    // without a check of its field count.
    ImportContext c = f.importContext(f.write(QStringLiteral("head.txt"), {"Date,Contract"}));
    const ImportResult r = ImportTrades(c);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(ImportOutcome::Imported));
    QCOMPARE(r.staged, qint64(0));
}

void TestTradeImport::lineEndsAndByteOrderMark_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("end");
    QTest::newRow("CR alone") << QByteArray() << QByteArray("\r");
    QTest::newRow("LF") << QByteArray() << QByteArray("\n");
    QTest::newRow("UTF-8 mark, CR LF") << QByteArray("\xEF\xBB\xBF") << QByteArray("\r\n");
    QTest::newRow("UTF-8 mark, CR alone") << QByteArray("\xEF\xBB\xBF") << QByteArray("\r");
}

// Every line is a trade whatever ends it, and the first trade number is read
// without the byte-order mark, so the duplicate check finds it the second time.
void TestTradeImport::lineEndsAndByteOrderMark() {
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, end);
    tradesfixture::Fixture f;
    QByteArray bytes = start;
    // The three lines differ only in their trade number; all have the order number 5009.
    for (const char* no : {"1001", "1002", "1003"})
        bytes += onlineLine({{0, QLatin1String(no)}}).toLatin1() + end;
    const QString path = f.dir.filePath(QStringLiteral("trades.txt"));
    QFile file(path);
    // The file is opened without the Text flag, so the bytes are written as given and Windows does
    // not turn a lone LF into CR LF.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ImportContext c = f.importContext(path);
    const ImportResult r = ImportTrades(c);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(r.staged, qint64(3));
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo || '/' || OrdNo FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId")),
             (QStringList{"1001/5009", "1002/5009", "1003/5009"}));
    // The byte-order mark and the line ends count towards progress, so the value reaches the full
    // size of what was written.
    QCOMPARE(f.progress.value, qint64(bytes.size()));
    f.db().exec(QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdNo, OrdNo) "
                               "VALUES ('NSE-FO', 'S001', '03/03/2008', 'T', '1001', '5009')"));
    // Only 1001 is dropped, although 1002 and 1003 share its order number 5009: a duplicate needs
    // the trade number to match as well. A mark left on the front of 1001 would hide the match and
    // give 3.
    QCOMPARE(ImportTrades(c).staged, qint64(2));
}

void TestTradeImport::utf16FileIsRefused() {
    tradesfixture::Fixture f;
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID) VALUES ('OTHER', 'WS2')"));
    const QString path = f.dir.filePath(QStringLiteral("wide.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString text = onlineLine() + QStringLiteral("\r\n");
    // These two bytes are the little-endian UTF-16 mark. The text after it has two bytes for each
    // unit of size(), hence the length times 2.
    file.write("\xFF\xFE");
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    file.close();
    ImportContext c = f.importContext(path);
    f.prompter.expectMessage(QStringLiteral("The file wide.txt is UTF-16 text: save it as plain text (ANSI or UTF-8) "
                                            "and import it again."),
                             Icon::Critical);
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::Stopped));
    QCOMPARE(f.prompter.problems(), QString());
    // The refusal is a stop like a bad line, and another workstation's row survives it.
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo || '@' || UID FROM vTrdImp")), QStringList{"OTHER@WS2"});
}

// Both cases end as NotRun, not Stopped. The difference matters: a stop has already removed this
// workstation's staged rows, while NotRun comes before any deletion, so OLD is still there.
void TestTradeImport::fileNotFoundAndReimportQuestion() {
    tradesfixture::Fixture f;
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID) VALUES ('OLD', 'WS1')"));
    ImportContext c = f.importContext(f.dir.filePath(QStringLiteral("missing.txt")));
    f.prompter.expectMessage(kFileNotFound, Icon::Critical);
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::NotRun));
    c.file = fixture(QStringLiteral("nsefo_online.txt"));
    c.gridLoaded = true;
    f.prompter.expectYesNo(kAlreadyImported, Answer::No);
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::NotRun));
    QCOMPARE(f.prompter.problems(), QString());
    // Neither deleted nor read anything.
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo FROM vTrdImp")), QStringList{"OLD"});
}

void TestTradeImport::otherWorkstationsRowsStay() {
    tradesfixture::Fixture f;
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID) VALUES ('MINE', 'WS1'), ('THEIRS', 'WS2'), "
                               "('NOBODY', NULL)"));
    ImportContext c = f.importContext(fixture(QStringLiteral("nsefo_online.txt")));
    QCOMPARE(ImportTrades(c).staged, qint64(3));
    // In SQLite, IS NOT also selects rows whose UID is null, which <> would leave out. The result
    // therefore proves that NOBODY was deleted along with MINE, and that only a row owned by
    // another workstation is kept.
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo FROM vTrdImp WHERE UID IS NOT 'WS1'")), QStringList{"THEIRS"});
}

void TestTradeImport::baseExchangeRemapByIsin() {
    tradesfixture::Fixture f;
    // A BSE-FO book that reads NSE-FO files: the file's ABC (the NSE-FO
    // product of that code) shares its ISIN with the BSE-FO product ABCB;
    // NIFTY has an empty ISIN, which matches nothing, and keeps the file's
    // symbol.
    tradesfixture::insertRows(
        f.db(),
        QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, NseSymbol, NseShort, ISIN) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {{"NSE-FO", "ABC", "Abc", "ABC2", "EQ", "INE000A01010"},
         {"BSE-FO", "ABCB", "ABC BSE", "ABCB", "A", "INE000A01010"},
         {"BSE-FO", "NIFTYB", "NIFTY BSE", "NB", "A", ""}});
    ImportContext c = f.importContext(fixture(QStringLiteral("nsefo_online.txt")));
    // Only the book's exchange and settlement change; the file is still read in the NSE-FO layout.
    // Terminals are looked up under the book's exchange, which is why T100 maps nothing here and
    // T200 gives C001 with BRK1.
    c.exchange = QStringLiteral("BSE-FO");
    c.settlement = QStringLiteral("B001");
    QCOMPARE(ImportTrades(c).staged, qint64(3));
    // For trade 1003 the file's ABC leads to INE000A01010 and from there to ABCB, which becomes
    // Symbol. TScpCD and TExCode keep ABC and NSE-FO, so the staged row still shows what the file
    // said.
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo, Symbol, SecName, ExpDt, TScpCD, TExCode, ISIN, ClientCode, "
                                   "BrokerCode FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId")),
             (QStringList{"1001|NIFTY|NIFTY|27 MAR 2008|NIFTY|NSE-FO||C001|<null>",
                          // The BSE-FO terminal T200 maps this line.
                          "1002|NIFTY|NIFTY|27 MAR 2008|NIFTY|NSE-FO||C001|BRK1",
                          "1003|ABCB|ABC BSE|24 APR 2008|ABC|NSE-FO|INE000A01010|c003|<null>"}));
}

// Choosing a reader depends on the format exchange, the source and, for NSE-FO online files, the
// Orion-Web answer. A combination without a reader ends as NotRun.
void TestTradeImport::dispatch() {
    tradesfixture::Fixture f;
    ImportContext c = f.importContext(fixture(QStringLiteral("nsefo_online.txt")));
    // NSE-EQ has no ftp reader; an unknown format exchange none at all.
    c.formatExchange = QStringLiteral("NSE-EQ");
    c.source = QStringLiteral("Ftp");
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::NotRun));
    c.formatExchange = QString();
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::NotRun));
    // OrionWeb "1" asks; an answer other than 1 or 2 runs nothing.
    f.setIni(QStringLiteral("NSE-FO"), QStringLiteral("OrionWeb"), QStringLiteral("1"));
    c.formatExchange = QStringLiteral("NSE-FO");
    c.source = QStringLiteral("Online");
    f.prompter.expectInput(kOrionQuestion, QStringLiteral("3"));
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::NotRun));
    f.prompter.expectInput(kOrionQuestion, QStringLiteral("1"));
    // Answer 1 selects the ordinary online layout even though the OrionWeb setting is on.
    QCOMPARE(ImportTrades(c).staged, qint64(3));
    QCOMPARE(f.prompter.problems(), QString());
    // The total equals the one successful import, so the calls that ended as NotRun staged
    // nothing.
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM vTrdImp")), qint64(3));
}

// Four answers are scripted for six calls, as the last two must not ask. The question appears only
// for the exact text "Yes" and an exchange ending in -FO or -CD among those tried here; MCX and a
// lower-case "yes" return the book's own exchange.
void TestTradeImport::formatExchangeQuestion() {
    ScriptedPrompter p;
    const QString fo = QStringLiteral("Enter Exchange for File Format ?\n\n 1 - NSE-FO\n 2 - BSE-FO)");
    const QString cd = QStringLiteral("Enter Exchange for File Format ?\n\n 1 - NSE-CD\n 2 - BSE-CD");
    p.expectInput(fo, QStringLiteral("1")).expectInput(fo, QStringLiteral("2")).expectInput(fo, std::nullopt)
        .expectInput(cd, QStringLiteral("2"));
    QCOMPARE(chooseFormatExchange(p, QStringLiteral("MCX-FO"), QStringLiteral("Yes"), QString()), QStringLiteral("NSE-FO"));
    QCOMPARE(chooseFormatExchange(p, QStringLiteral("BSE-FO"), QStringLiteral("Yes"), QString()), QStringLiteral("BSE-FO"));
    // A cancelled question returns the last argument, the format exchange chosen earlier, so X
    // stays in force.
    QCOMPARE(chooseFormatExchange(p, QStringLiteral("BSE-FO"), QStringLiteral("Yes"), QStringLiteral("X")),
             QStringLiteral("X"));
    QCOMPARE(chooseFormatExchange(p, QStringLiteral("NSE-CD"), QStringLiteral("Yes"), QString()), QStringLiteral("BSE-CD"));
    QCOMPARE(chooseFormatExchange(p, QStringLiteral("MCX"), QStringLiteral("Yes"), QString()), QStringLiteral("MCX"));
    QCOMPARE(chooseFormatExchange(p, QStringLiteral("NSE-FO"), QStringLiteral("yes"), QString()), QStringLiteral("NSE-FO"));
    QCOMPARE(p.problems(), QString());
}

void TestTradeImport::upgradeIndexesTheDaysTrades() {
    // A year file without the index on the day's trades gains it, and the
    // trade bank gets its own; both searches use them.
    QTemporaryDir dir;
    // Declared after the temporary folder, so it is destroyed first and the database file is
    // closed before the folder is removed.
    WorkingContext ctx;
    ctx.installFolder = dir.path();
    ctx.vDb = std::make_unique<Database>();
    ctx.vDb->open(dir.filePath(QStringLiteral("F.db")), Database::Mode::Create);
    createBaseTables(*ctx.vDb);
    // createBaseTables makes this index, so dropping it imitates an older year file. Without the
    // drop the test would pass even if the upgrade added nothing to Trade.
    ctx.vDb->exec(QStringLiteral("DROP INDEX \"ixTrade_ExCode_SettCode_TrdDate\""));
    QVERIFY(UpgradeYearDatabase(ctx, false).ok);
    for (const QString& table : {QStringLiteral("Trade"), QStringLiteral("TrdBank")}) {
        QSqlQuery plan = ctx.vDb->exec(
            QStringLiteral("EXPLAIN QUERY PLAN SELECT TrdNo, OrdNo FROM %1 WHERE ExCode = ? AND SettCode = ? AND "
                           "TrdDate = ?").arg(table),
            {QStringLiteral("NSE-FO"), QStringLiteral("S001"), QStringLiteral("03/03/2008")});
        QVERIFY(plan.next());
        // Column 3 of SQLite's query plan is the readable detail, which names the index in use.
        // Checking the plan proves more than checking that the index exists, since an index with
        // unsuitable columns would exist and not be used.
        QVERIFY2(plan.value(3).toString().contains(QStringLiteral("ix%1_ExCode_SettCode_TrdDate").arg(table)),
                 qPrintable(plan.value(3).toString()));
    }
    // Running the upgrade again changes nothing.
    QVERIFY(UpgradeYearDatabase(ctx, false).ok);
}

void TestTradeImport::largeFileKeepsTheStagingIndexes() {
    // A large file is staged without the staging table's indexes, which are
    // made again before the commit; a stop leaves them as they were too.
    tradesfixture::Fixture f;
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID) VALUES ('THEIRS', 'WS2')"));
    // The definition is compared along with the name, so an index made again with other columns or
    // options is noticed.
    const QString indexes = QStringLiteral("SELECT name || ':' || sql FROM sqlite_master WHERE type = 'index' AND "
                                           "tbl_name = 'vTrdImp' ORDER BY name");
    const QStringList before = f.rows(indexes);
    // Guards the comparisons below: with no indexes at the start, two empty lists would be equal
    // and prove nothing.
    QVERIFY(!before.isEmpty());
    QStringList lines;
    // Trade numbers run from 10000 to 11499 and order numbers from 0 to 1499, so no two lines are
    // alike and all 1500 must be staged.
    for (int i = 0; i < 1500; ++i) lines << onlineLine({{0, QString::number(10000 + i)}, {23, QString::number(i)}});
    lines << onlineLine({{14, "x"}});
    ImportContext bad = f.importContext(f.write(QStringLiteral("bad.txt"), lines));
    f.prompter.expectMessage(QStringLiteral("Line 1501, field 14 (quantity): \"x\" is not a number."), Icon::Critical);
    QCOMPARE(int(ImportTrades(bad).outcome), int(ImportOutcome::Stopped));
    QCOMPARE(f.rows(indexes), before);
    lines.removeLast();
    ImportContext good = f.importContext(f.write(QStringLiteral("good.txt"), lines));
    QCOMPARE(ImportTrades(good).staged, qint64(1500));
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.rows(indexes), before);
    // The other workstation's row was in the table through both the stop and the full import, and
    // neither may touch it.
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM vTrdImp WHERE UID = 'WS2'")), qint64(1));
}

// Supplies main() with a QCoreApplication and no GUI, so the tests run on a machine without a
// display; the dialogs are answered by the scripted prompter. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTradeImport)
#include "tst_tradeimport.moc"
