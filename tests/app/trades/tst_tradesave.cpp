// Save of the imported trades: trades and series written in one transaction,
// the delete-or-append question, the product entry inside the open
// transaction, and the rows the save refuses.

#include "TradesFixture.h"

using namespace quillon;
using namespace quillon::trades;
using tradesfixture::fixture;

// Runs SaveImportedTrades against a fixture database and checks what it asks, writes and undoes. A
// test puts rows into vTrdImp, by importing a file or through stage(), then queues the prompts it
// expects together with their answers, and only then calls the save. Afterwards it compares the
// outcome, the prompter's list of problems and the contents of Trade and Script. Each test builds
// its own fixture, so nothing carries over between tests, but within a test the staged rows
// outlive a save and can be saved again.
class TestTradeSave : public QObject {
    Q_OBJECT
private slots:
    void savesTradesAndSeries();
    void seriesCreatedOncePerContract();
    void existingTrades_data();
    void existingTrades();
    void deleteRefusedWhileBilled();
    void missingProductAddedInsideTheSave();
    void productEntryClosedUnfilledRollsBack();
    void refusedRows_data();
    void refusedRows();
    void refusalsAmongManyRows();
    void expiryThatIsNoDateRollsBack();
    void cashExchange();
    void declined();
    void nothingStagedStillAsksAndDeletes();
    void largeSaveKeepsTheIndexes();
};

namespace {

// Sorted by TradeId, so comparing two results also compares the order of the rows. TradeId itself
// is not selected, which lets the expected text do without ids.
const char* const kTradeColumns =
    "SELECT ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, Qty, Price, Multiplier, Buyer, "
    "BuyerPrice, Seller, SellerPrice, BillFlag, TrdNo, TrdTime, OrdNo, Ucc, TExCode, TScpCD, ISIN FROM Trade "
    "ORDER BY TradeId";

// One staged row of WS1.
void stage(tradesfixture::Fixture& f, const QString& tradeNo, const QString& symbol, const QString& instType,
           const QVariant& expDt, const QString& buySell, const QVariant& clientName, const QVariant& brokerCode,
           const QString& time = QStringLiteral("03/03/2008 10:00:00")) {
    // Client name and broker code are variants so that a test can stage null as well as an empty
    // text. The price has six decimals on purpose: the rounding to four shows in the saved row.
    // Client C001, quantity 10 and user WS1 are the same for each row staged here.
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, Symbol, InstType, ExpDt, StrikePrice, OptType, BuySell, "
                               "TrdQty, Price, ClientCode, ClientName, BrokerCode, ActivityTime, OrdNo, Ucc, UID, "
                               "SecName) VALUES (?, ?, ?, ?, 0, '', ?, 10, 100.123456, 'C001', ?, ?, ?, ?, 'C001', "
                               "'WS1', 'NAME')"),
                {tradeNo, symbol, instType, expDt, buySell, clientName, brokerCode, time, QStringLiteral("O") + tradeNo});
}

// Stages trades 1001 to 1003: a NIFTY future, a NIFTY option and an ABC future. The tests that
// call this rely on that mix and on the count of three. A failed QCOMPARE returns from this helper
// only, so the calling test would still run on.
void importOnline(tradesfixture::Fixture& f) {
    ImportContext c = f.importContext(fixture(QStringLiteral("nsefo_online.txt")));
    QCOMPARE(ImportTrades(c).staged, qint64(3));
}

// The prompts of a save that finds no earlier trades for its exchange, settlement and day. Where
// such trades exist, the question about them comes between these two and has to be queued by hand.
void expectSaved(tradesfixture::Fixture& f) {
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes).expectMessage(kTradeSaved, Icon::Information);
}

} // namespace

// One import that meets both cases of a series: the ABC future is already in Script, the two NIFTY
// contracts are not. The stored series must win over derived values, so its small-letter code and
// name and its multiplier 2 appear unchanged in the trade.
void TestTradeSave::savesTradesAndSeries() {
    tradesfixture::Fixture f;
    // The ABC future exists with its own name and multiplier.
    f.db().exec(QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, Multiplier) VALUES "
                               "('NSE-FO', 'abcpf080424', 'abc stored name', 2)"));
    importOnline(f);
    SaveContext s = f.saveContext();
    expectSaved(f);
    const SaveResult r = SaveImportedTrades(s);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(SaveOutcome::Saved));
    QCOMPARE(r.saved, qint64(3));
    // Two, not three: the ABC future is found although its code is stored in small letters.
    QCOMPARE(r.seriesCreated, qint64(2));
    // In the order symbol, time, trade number; both client prices at the
    // market price; the terminal's broker as the counter side of T100's
    // trade, the screen's broker for the others.
    QCOMPARE(f.rows(QLatin1String(kTradeColumns)),
             (QStringList{"NSE-FO|S001|03/03/2008|T|FUTSTK||abcpf080424|abc stored name|25|310|2|c003|310|BRK1|310|0|"
                          "1003|03/03/2008 10:00:00|5003|c003|NSE-FO|ABC|",
                          "NSE-FO|S001|03/03/2008|T|FUTIDX||NIFTYF080327|NIFTY MAR FUT|50|4500.25|1|T1AC|4500.25|BRK2|"
                          "4500.25|0|1001|03 Mar 2008 09:55:01|5001|C001|NSE-FO|NIFTY|",
                          "NSE-FO|S001|03/03/2008|T|OPTIDX|CE|NIFTYP080327 4500.0000 CE|NIFTY 27MAR 4500.0000 CE|100|"
                          "12.5|1|BRK1|12.5|C002|12.5|0|1002|03 Mar 2008 09:56:00|5002|C002|NSE-FO|NIFTY|"}));
    // A derived code is made of the product code, F or P, and the expiry as yymmdd, so 27 March
    // 2008 gives NIFTYF080327. An option adds its strike at four decimals and its type. A future
    // is stored with strike 0 and option type XX.
    QCOMPARE(f.rows(QStringLiteral("SELECT ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, Multiplier, "
                                   "QuotMultiplier, ScpType, OpType, NseSymbol, ProductCode FROM Script "
                                   "WHERE ScpCode LIKE 'NIFTY%' ORDER BY rowid")),
             (QStringList{"NSE-FO|NIFTYF080327|NIFTY MAR FUT|0|27/03/2008|50|1|1|FUTIDX|XX|NIFTY|NIFTY",
                          "NSE-FO|NIFTYP080327 4500.0000 CE|NIFTY 27MAR 4500.0000 CE|4500|27/03/2008|50|1|1|OPTIDX|CE|"
                          "NIFTY|NIFTY"}));
    QCOMPARE(f.progress.maximum, qint64(3));
    QCOMPARE(f.progress.value, qint64(3));
    // The first status is skipped and left unchecked. For three rows a single count is reported,
    // the one for the last row.
    QCOMPARE(f.progress.statuses.mid(1), (QStringList{kSavingStatus, "Saving Trades 3 of 3"}));
    // The staged rows stay.
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM vTrdImp WHERE UID = 'WS1'")), qint64(3));
}

// Three trades in the same new contract. The first has to create the series and the other two have
// to find it, although all of this happens before the save commits. The count is taken from the
// result and from the table, as either could be wrong alone.
void TestTradeSave::seriesCreatedOncePerContract() {
    tradesfixture::Fixture f;
    for (int i = 1; i <= 3; ++i)
        stage(f, QString::number(i), QStringLiteral("NIFTY"), QStringLiteral("FUTIDX"), QStringLiteral("27 MAR 2008"),
              QStringLiteral("B"), QStringLiteral("Abbott"), QVariant());
    SaveContext s = f.saveContext();
    expectSaved(f);
    const SaveResult r = SaveImportedTrades(s);
    QCOMPARE(r.seriesCreated, qint64(1));
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Script WHERE ScpCode = 'NIFTYF080327'")), qint64(1));
    // Price as "0.0000".
    QCOMPARE(f.rows(QStringLiteral("SELECT DISTINCT ScpCode, Price, BuyerPrice, SellerPrice FROM Trade")),
             QStringList{"NIFTYF080327|100.1235|100.1235|100.1235"});
}

// Each row lists the answers given in turn and the trades left at the end. The extra 1 is the
// exercise row. Deleting removes the first three trades before three are written, giving 3 + 1;
// appending gives 6 + 1.
void TestTradeSave::existingTrades_data() {
    QTest::addColumn<QList<std::optional<QString>>>("answers");
    QTest::addColumn<qint64>("trades");
    using A = QList<std::optional<QString>>;
    QTest::newRow("D") << A{QStringLiteral("D")} << qint64(3 + 1);
    QTest::newRow("d, trimmed") << A{QStringLiteral(" d ")} << qint64(3 + 1);
    QTest::newRow("A") << A{QStringLiteral("A")} << qint64(6 + 1);
    // D is the one answer that deletes, trimmed and in either case. Another text, such as X,
    // appends.
    QTest::newRow("X appends") << A{QStringLiteral("X")} << qint64(6 + 1);
    // An empty text and a cancelled input do not end the save or choose for the user, so the
    // question is expected three times here.
    QTest::newRow("empty and cancel ask again") << A{QStringLiteral(""), std::nullopt, QStringLiteral("D")}
                                                << qint64(3 + 1);
}

// Saves the same staged rows twice. The first save fills the day, which makes the second one ask
// about existing trades.
void TestTradeSave::existingTrades() {
    QFETCH(QList<std::optional<QString>>, answers);
    QFETCH(qint64, trades);
    tradesfixture::Fixture f;
    // An exercise row of the day is never deleted.
    f.db().exec(QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag) VALUES "
                               "('NSE-FO', 'S001', '03/03/2008', 'E')"));
    importOnline(f);
    SaveContext s = f.saveContext();
    // The exercise row is already there, yet no question is expected: rows flagged E do not count
    // as existing trades.
    expectSaved(f);
    SaveImportedTrades(s);
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes);
    // One expected input is queued for each answer, with the same wording each time the question
    // is repeated.
    for (const auto& a : answers) f.prompter.expectInput(existingTradesQuestion(QStringLiteral("03/03/2008")), a);
    f.prompter.expectMessage(kTradeSaved, Icon::Information);
    QCOMPARE(int(SaveImportedTrades(s).outcome), int(SaveOutcome::Saved));
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade")), trades);
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade WHERE TrdFlag = 'E'")), qint64(1));
}

// Billing blocks the deletion alone. The first save into the billed settlement goes through, and
// the second is refused because its answer is D.
void TestTradeSave::deleteRefusedWhileBilled() {
    tradesfixture::Fixture f;
    importOnline(f);
    SaveContext s = f.saveContext();
    s.settlement = QStringLiteral("S002");  // billed
    expectSaved(f);
    SaveImportedTrades(s);  // appending is not refused
    const QStringList before = f.rows(QLatin1String(kTradeColumns));
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes)
        .expectInput(existingTradesQuestion(QStringLiteral("03/03/2008")), QStringLiteral("D"))
        .expectMessage(kBilledSettlement, Icon::Critical);
    const SaveResult r = SaveImportedTrades(s);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(SaveOutcome::Refused));
    // A refusal must neither delete the old trades nor append the new ones.
    QCOMPARE(f.rows(QLatin1String(kTradeColumns)), before);
}

// The future and the option both need the NIFTY product, which is missing. The hook adds it while
// the save is running, and the save must then carry on with the new entry instead of starting
// again.
void TestTradeSave::missingProductAddedInsideTheSave() {
    tradesfixture::Fixture f;
    f.db().exec(QStringLiteral("DELETE FROM ScriptEquity WHERE NseSymbol = 'NIFTY'"));
    importOnline(f);
    QList<ProductPreset> presets;
    SaveContext s = f.saveContext();
    s.addProduct = [&](const ProductPreset& p) {
        // Collected so that the test can check what the entry form would be filled with, and how
        // often it is opened.
        presets << p;
        // The entry saves inside the open save: a savepoint of it.
        QCOMPARE(f.db().transactionDepth(), 1);
        // Beginning and committing here must leave the outer transaction open; otherwise a later
        // failure could no longer undo the product along with the trades.
        Transaction tx(f.db());
        f.db().exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, Multiplier, "
                                   "QuotMultiplier, NseSymbol) VALUES ('NSE-FO', 'NIFTYX', 'Nifty', 50, 3, 1, 'NIFTY')"));
        tx.commit();
    };
    // The message is expected once although two trades lack the product, since the second trade
    // finds what the first one had added.
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes)
        .expectMessage(missingProductMessage(QStringLiteral("NIFTY")), Icon::Critical)
        .expectMessage(kTradeSaved, Icon::Information);
    QCOMPARE(int(SaveImportedTrades(s).outcome), int(SaveOutcome::Saved));
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(presets.size(), 1);
    QCOMPARE(presets[0].exCode, QStringLiteral("NSE-FO"));
    QCOMPARE(presets[0].scpCode, QStringLiteral("NIFTY"));
    QCOMPARE(presets[0].nseSymbol, QStringLiteral("NIFTY"));
    QCOMPARE(presets[0].nseShort, QStringLiteral("EQ"));
    QVERIFY(presets[0].enableMultipliers);
    QVERIFY(!presets[0].lockExchange);
    // The series codes start with the entry's ScpCode, NIFTYX, not with the symbol, and the
    // multiplier 3 is the entry's too. Both show that the product was read again after the hook
    // returned.
    QCOMPARE(f.rows(QStringLiteral("SELECT ScpCode, Multiplier FROM Trade WHERE TScpCD = 'NIFTY' ORDER BY TradeId")),
             (QStringList{"NIFTYXF080327|3", "NIFTYXP080327 4500.0000 CE|3"}));
}

// Fails as late as it can: the second save has deleted the day's trades and gained one product
// before the next product is not supplied. Everything done since it began must be undone,
// including what the hook wrote.
void TestTradeSave::productEntryClosedUnfilledRollsBack() {
    tradesfixture::Fixture f;
    importOnline(f);
    SaveContext s = f.saveContext();
    expectSaved(f);
    SaveImportedTrades(s);
    // Taken after a successful save, so the comparison at the end has real trades to find again.
    const QStringList trades = f.rows(QLatin1String(kTradeColumns));
    const qint64 series = f.count(QStringLiteral("SELECT count(*) FROM Script"));
    // Both products gone: the entry adds ABC's (the first rows), then is
    // closed without adding NIFTY's.
    f.db().exec(QStringLiteral("DELETE FROM ScriptEquity WHERE ExCode = 'NSE-FO'"));
    f.db().exec(QStringLiteral("DELETE FROM Script"));
    int calls = 0;
    s.addProduct = [&](const ProductPreset& p) {
        ++calls;
        // Only ABC is added. For NIFTY the hook returns without inserting, which is how the save
        // sees a form closed unfilled.
        if (p.nseSymbol == QLatin1String("ABC"))
            f.db().exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, NseSymbol, Multiplier) "
                                       "VALUES ('NSE-FO', 'ABCP', 'ABC', 1)"));
    };
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes)
        .expectInput(existingTradesQuestion(QStringLiteral("03/03/2008")), QStringLiteral("D"))
        .expectMessage(missingProductMessage(QStringLiteral("ABC")), Icon::Critical)
        .expectMessage(missingProductMessage(QStringLiteral("NIFTY")), Icon::Critical)
        .expectMessage(productNotAddedMessage(QStringLiteral("NIFTY")), Icon::Information);
    const SaveResult r = SaveImportedTrades(s);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(SaveOutcome::Cancelled));
    // One call for each product: the save does not offer the NIFTY form again after it was closed.
    QCOMPARE(calls, 2);
    // The deletion, the new series, the trades and the added product are gone.
    QCOMPARE(f.rows(QLatin1String(kTradeColumns)), trades);
    // Zero, because this test emptied Script itself before the save; the rollback goes back to
    // that state and not to the series counted earlier.
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Script")), qint64(0));
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM ScriptEquity WHERE ExCode = 'NSE-FO'")), qint64(0));
    // Proves that the first save did create series, so the zero above is not just a table that was
    // never filled.
    QVERIFY(series > 0);
    // The cancelled save must also end its transaction, or the next one would nest inside it.
    QCOMPARE(f.db().transactionDepth(), 0);
}

// Faults of one staged trade, each with the message and outcome it must give. A missing party has
// its own outcome and is shown as information; the other faults are refusals shown as critical.
void TestTradeSave::refusedRows_data() {
    QTest::addColumn<QString>("buySell");
    QTest::addColumn<QVariant>("clientName");
    QTest::addColumn<QVariant>("brokerCode");
    QTest::addColumn<QString>("screenBroker");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("outcome");
    QTest::newRow("no party name") << "B" << QVariant() << QVariant() << "BRK1" << QString(kInvalidParty)
                                   << int(SaveOutcome::PartyMissing);
    // An empty name is refused just like a null one.
    QTest::newRow("empty party name") << "B" << QVariant(QStringLiteral("")) << QVariant() << "BRK1"
                                      << QString(kInvalidParty) << int(SaveOutcome::PartyMissing);
    QTest::newRow("buy/sell") << "X" << QVariant(QStringLiteral("A")) << QVariant() << "BRK1"
                              << "Trade 7 is marked \"X\" for buy/sell: it must be B or S. No trade has been saved."
                              << int(SaveOutcome::Refused);
    // Buy/sell is matched by exact case, unlike the D of the existing-trades question.
    QTest::newRow("buy/sell small letter") << "b" << QVariant(QStringLiteral("A")) << QVariant() << "BRK1"
                              << "Trade 7 is marked \"b\" for buy/sell: it must be B or S. No trade has been saved."
                              << int(SaveOutcome::Refused);
    // Blanks count as no broker, both in the trade's own code and in the screen's. Either one
    // filled would have supplied the counter side.
    QTest::newRow("no counter side") << "S" << QVariant(QStringLiteral("A")) << QVariant(QStringLiteral(" ")) << "  "
                                     << "Trade 7 has no counter side: its terminal names no broker and the Broker "
                                        "Code is empty. No trade has been saved."
                                     << int(SaveOutcome::Refused);
}

void TestTradeSave::refusedRows() {
    QFETCH(QString, buySell);
    QFETCH(QVariant, clientName);
    QFETCH(QVariant, brokerCode);
    QFETCH(QString, screenBroker);
    QFETCH(QString, message);
    QFETCH(int, outcome);
    tradesfixture::Fixture f;
    // A good trade staged ahead of the faulty one. The zero counts at the end therefore show that
    // one bad row stops the whole save, not just itself.
    stage(f, QStringLiteral("6"), QStringLiteral("NIFTY"), QStringLiteral("FUTIDX"), QStringLiteral("27 MAR 2008"),
          QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("BRK2"));
    stage(f, QStringLiteral("7"), QStringLiteral("NIFTY"), QStringLiteral("FUTIDX"), QStringLiteral("27 MAR 2008"),
          buySell, clientName, brokerCode);
    SaveContext s = f.saveContext();
    s.brokerCode = screenBroker;
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes)
        .expectMessage(message, outcome == int(SaveOutcome::PartyMissing) ? Icon::Information : Icon::Critical);
    QCOMPARE(int(SaveImportedTrades(s).outcome), outcome);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade")), qint64(0));
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Script")), qint64(0));
}

// With several faults staged at once: a missing party comes first, then the
// first row (by id) with a wrong side, then the first without a counter side.
void TestTradeSave::refusalsAmongManyRows() {
    tradesfixture::Fixture f;
    const auto add = [&](const char* no, const char* side, const QVariant& name, const QVariant& broker) {
        stage(f, QLatin1String(no), QStringLiteral("NIFTY"), QStringLiteral("FUTIDX"), QStringLiteral("27 MAR 2008"),
              QLatin1String(side), name, broker);
    };
    const QVariant a(QStringLiteral("A"));
    // Trade numbers 9, 8, 7 and 5 run against the order of staging, so the tests below can tell
    // the first row by id from the lowest trade number.
    add("1", "B", a, QStringLiteral("BRK2"));
    add("9", "S", a, QVariant());
    add("8", "X", a, QStringLiteral("BRK2"));
    add("7", "Z", a, QStringLiteral("BRK2"));
    add("5", "B", QVariant(), QStringLiteral("BRK2"));
    SaveContext s = f.saveContext();
    // Leaves trade 9 without a counter side from the start, as it names no broker; the other
    // trades have BRK2.
    s.brokerCode = QString();
    // Runs one refused save. As nothing is written, the next round can mend a single fault in the
    // staged rows and save again, which brings up the next refusal in line.
    const auto refused = [&](const QString& message, SaveOutcome outcome) {
        f.prompter.expectYesNo(kSaveQuestion, Answer::Yes)
            .expectMessage(message, outcome == SaveOutcome::PartyMissing ? Icon::Information : Icon::Critical);
        QCOMPARE(int(SaveImportedTrades(s).outcome), int(outcome));
        QCOMPARE(f.prompter.problems(), QString());
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade")), qint64(0));
    };
    // The trade without a name was staged last, and still it is reported before the others.
    refused(QString(kInvalidParty), SaveOutcome::PartyMissing);
    f.db().exec(QStringLiteral("UPDATE vTrdImp SET ClientName = 'A'"));
    // Trade 8 comes before trade 7 because it was staged earlier, though its number is higher.
    refused(QStringLiteral("Trade 8 is marked \"X\" for buy/sell: it must be B or S. No trade has been saved."),
            SaveOutcome::Refused);
    f.db().exec(QStringLiteral("UPDATE vTrdImp SET BuySell = 'B' WHERE TradeNo = '8'"));
    refused(QStringLiteral("Trade 7 is marked \"Z\" for buy/sell: it must be B or S. No trade has been saved."),
            SaveOutcome::Refused);
    f.db().exec(QStringLiteral("UPDATE vTrdImp SET BuySell = 'S' WHERE TradeNo = '7'"));
    refused(QStringLiteral("Trade 9 has no counter side: its terminal names no broker and the Broker Code is empty. "
                           "No trade has been saved."),
            SaveOutcome::Refused);
}

// ABC sorts before NIFTY, so the unreadable expiry is not in the first trade the save takes. Empty
// tables afterwards mean that the good trade and its series were not kept.
void TestTradeSave::expiryThatIsNoDateRollsBack() {
    tradesfixture::Fixture f;
    stage(f, QStringLiteral("1"), QStringLiteral("ABC"), QStringLiteral("FUTSTK"), QStringLiteral("24 APR 2008"),
          QStringLiteral("B"), QStringLiteral("A"), QVariant());
    stage(f, QStringLiteral("2"), QStringLiteral("NIFTY"), QStringLiteral("FUTIDX"), QStringLiteral("27-MAR-08X"),
          QStringLiteral("B"), QStringLiteral("A"), QVariant());
    SaveContext s = f.saveContext();
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes)
        .expectMessage(QStringLiteral("Trade 2: the expiry date (ExpDt) \"27-MAR-08X\" is not a date."), Icon::Critical);
    // Failed, not Refused: the bad date is not one of the faults answered with a refusal.
    QCOMPARE(int(SaveImportedTrades(s).outcome), int(SaveOutcome::Failed));
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade")), qint64(0));
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Script")), qint64(0));
    // Progress has to be closed once on the failing path as well.
    QCOMPARE(f.progress.finished, 1);
}

// On a cash exchange no series is derived: the trade takes the code and name of the product
// itself. The staged ExpDt holds EQ or BE here instead of a date, so it must not be read as an
// expiry.
void TestTradeSave::cashExchange() {
    tradesfixture::Fixture f;
    for (int i = 1; i <= 2; ++i)
        stage(f, QString::number(i), QStringLiteral("abc"), QString(), QStringLiteral("EQ"), QStringLiteral("S"),
              QStringLiteral("A"), QVariant());
    stage(f, QStringLiteral("3"), QStringLiteral("XYZ"), QString(), QStringLiteral("BE"), QStringLiteral("B"),
          QStringLiteral("A"), QVariant());
    f.db().exec(QStringLiteral("UPDATE vTrdImp SET ISIN = 'INE999' WHERE TradeNo = '3'"));
    SaveContext s = f.saveContext();
    s.exchange = QStringLiteral("NSE-EQ");
    s.settlement = QStringLiteral("E001");
    QList<ProductPreset> presets;
    s.addProduct = [&](const ProductPreset& p) {
        presets << p;
        // Added in small letters and without NseSymbol. The save must still find it by ScpCode
        // whatever the case, and it writes code and name to the trade in capitals.
        f.db().exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, Multiplier) "
                                   "VALUES ('NSE-EQ', 'xyz', 'Xyz Corp', 1)"));
    };
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes)
        .expectMessage(missingProductMessage(QStringLiteral("XYZ")), Icon::Critical)
        .expectMessage(kTradeSaved, Icon::Information);
    QCOMPARE(int(SaveImportedTrades(s).outcome), int(SaveOutcome::Saved));
    QCOMPARE(f.prompter.problems(), QString());
    // A sale puts the client C001 on the seller's side and the broker on the buyer's; trade 3, a
    // purchase, is the reverse. TrdType is EQ for the BE trade too.
    QCOMPARE(f.rows(QStringLiteral("SELECT TrdType, InsType, ScpCode, ScpName, Multiplier, Buyer, Seller, ISIN "
                                   "FROM Trade ORDER BY TradeId")),
             (QStringList{"EQ||ABC|ABC LTD|1|BRK1|C001|", "EQ||ABC|ABC LTD|1|BRK1|C001|",
                          "EQ||XYZ|XYZ CORP|1|C001|BRK1|INE999"}));
    // The form is filled from the staged trade: its SecName as the name, the BE from ExpDt as
    // nseShort, and its ISIN. Unlike for futures, the exchange is locked.
    QCOMPARE(presets.size(), 1);
    QCOMPARE(presets[0].scpName, QStringLiteral("NAME"));
    QCOMPARE(presets[0].scpCode, QStringLiteral("XYZ"));
    QCOMPARE(presets[0].nseShort, QStringLiteral("BE"));
    QCOMPARE(presets[0].mktLot, QStringLiteral("1"));
    QCOMPARE(presets[0].isin, QStringLiteral("INE999"));
    QVERIFY(presets[0].lockExchange);
}

// Answering No ends the save at its first question, with no further message.
void TestTradeSave::declined() {
    tradesfixture::Fixture f;
    importOnline(f);
    SaveContext s = f.saveContext();
    f.prompter.expectYesNo(kSaveQuestion, Answer::No);
    QCOMPARE(int(SaveImportedTrades(s).outcome), int(SaveOutcome::Declined));
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade")), qint64(0));
    // The masters' hook gets the exchange and the symbol.
    QStringList calls;
    // The adapter turns a callback taking two texts into the hook the save expects. Of the preset
    // it hands on just the exchange and nseSymbol.
    const ProductEntryHook hook =
        productEntryFrom([&](const QString& ex, const QString& symbol) { calls << ex + u'/' + symbol; });
    ProductPreset p;
    p.exCode = QStringLiteral("NSE-FO");
    p.nseSymbol = QStringLiteral("NIFTY");
    hook(p);
    QCOMPARE(calls, QStringList{"NSE-FO/NIFTY"});
}

// The one staged row belongs to WS2, so this save has nothing of its own to write. It still asks,
// deletes on D and reports success with a count of zero.
void TestTradeSave::nothingStagedStillAsksAndDeletes() {
    tradesfixture::Fixture f;
    f.db().exec(QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag) VALUES "
                               "('NSE-FO', 'S001', '03/03/2008', 'T'), ('NSE-FO', 'S001', '04/03/2008', 'T')"));
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID, ClientName) VALUES ('1', 'WS2', 'X')"));
    SaveContext s = f.saveContext();
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes)
        .expectInput(existingTradesQuestion(QStringLiteral("03/03/2008")), QStringLiteral("D"))
        .expectMessage(kTradeSaved, Icon::Information);
    const SaveResult r = SaveImportedTrades(s);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(SaveOutcome::Saved));
    QCOMPARE(r.saved, qint64(0));
    // Deletion is limited to the day being saved: the trade of 4 March stays.
    QCOMPARE(f.rows(QStringLiteral("SELECT TrdDate FROM Trade")), QStringList{"04/03/2008"});
}

void TestTradeSave::largeSaveKeepsTheIndexes() {
    // A save of more rows than Trade holds goes in without the table's
    // indexes and makes them again: afterwards, and after a rollback, Trade
    // has the very indexes it had.
    tradesfixture::Fixture f;
    // Name and SQL text together, so an index made again with other columns or options would be
    // noticed.
    const QString indexes = QStringLiteral("SELECT name || ':' || sql FROM sqlite_master WHERE type = 'index' AND "
                                           "tbl_name = 'Trade' ORDER BY name");
    const QStringList before = f.rows(indexes);
    // Guards the comparisons below, which two empty lists would also pass.
    QVERIFY(before.size() >= 3);
    // Trade is empty, so 1500 staged rows exceed what it holds and the save takes the path without
    // indexes.
    f.db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                               "INSERT INTO vTrdImp (TradeNo, Symbol, InstType, ExpDt, StrikePrice, OptType, BuySell, "
                               "TrdQty, Price, ClientCode, ClientName, ActivityTime, OrdNo, Ucc, UID, SecName) "
                               "SELECT i, 'NIFTY', 'FUTIDX', '27 MAR 2008', 0, '', 'B', 1, 4500, 'C001', 'A', "
                               "'03/03/2008 10:00:00', 'O' || i, 'C001', 'WS1', 'N' FROM n"));
    // Makes the database itself reject one trade out of the 1500, so the save fails while the
    // indexes are gone. The raised text must reach the user behind the trade number.
    f.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Trade WHEN NEW.TrdNo = '1400' "
                               "BEGIN SELECT RAISE(ABORT, 'trade refused'); END"));
    SaveContext c = f.saveContext();
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes)
        .expectMessage(QStringLiteral("Trade 1400: trade refused"), Icon::Critical);
    QCOMPARE(int(SaveImportedTrades(c).outcome), int(SaveOutcome::Failed));
    QCOMPARE(f.rows(indexes), before);
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade")), qint64(0));

    f.db().exec(QStringLiteral("DROP TRIGGER refuse"));
    // No question about existing trades is expected, since the failed save left none behind.
    expectSaved(f);
    QCOMPARE(SaveImportedTrades(c).saved, qint64(1500));
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.rows(indexes), before);
    // Asks SQLite whether it would use an index for a search by Buyer. This goes further than the
    // list of names: the index made again must also serve a query. Column 3 of the plan holds its
    // readable text.
    QSqlQuery plan = f.db().exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM Trade WHERE Buyer = 'C001'"));
    QVERIFY(plan.next());
    QVERIFY2(plan.value(3).toString().contains(QLatin1String("INDEX")), qPrintable(plan.value(3).toString()));
}

QTEST_GUILESS_MAIN(TestTradeSave)
#include "tst_tradesave.moc"
