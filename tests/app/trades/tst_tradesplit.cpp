// The trade split: the proposed parts, the checks of the window's boxes and
// the save (copies of the staged row, the row deleted, all or nothing), with
// the refusals of parts that would make quantity or trades without a client.

#include "TradesFixture.h"

#include "TradeSplit.h"

using namespace quillon;
using namespace quillon::trades;
using tradesfixture::fixture;

// Tests the split of one staged trade into parts, from the proposed quantities and the checks of
// typed text to the save itself. A save test makes its own Fixture, stages the online file with
// stageAndFind, wraps the trade's id and the parts in a splitContext and scripts the answers on
// the fixture's prompter before it calls saveTradeSplit. It then compares the outcome, the
// prompter's problems and the rows left in vTrdImp. The order matters: the script must be set
// before the save, and row snapshots must be taken before it too.
class TestTradeSplit : public QObject {
    Q_OBJECT
private slots:
    void proposedParts_data();
    void proposedParts();
    void boxes();
    void savesOneStagedRowPerPart();
    void refusals_data();
    void refusals();
    void noAndCancelSaveNothing();
    void failedInsertRollsBack();
};

void TestTradeSplit::proposedParts_data() {
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QList<qint64>>("expected");
    // Each part but the last is the quantity divided by the parts, rounded; the last takes what is
    // left. 10 / 3 = 3.33 gives 3, 3 and 10 - 6 = 4, while 11 / 3 = 3.67 gives 4, 4 and 11 - 8 =
    // 3.
    QTest::newRow("10 in 3") << qint64(10) << 3 << QList<qint64>{3, 3, 4};
    QTest::newRow("11 in 3") << qint64(11) << 3 << QList<qint64>{4, 4, 3};
    QTest::newRow("100 in 2") << qint64(100) << 2 << QList<qint64>{50, 50};
    // 10 / 6 = 1.67 rounds up to 2, so five parts use up all 10 and the last is 0.
    QTest::newRow("10 in 6") << qint64(10) << 6 << QList<qint64>{2, 2, 2, 2, 2, 0};
    // 10 / 4 = 2.5 becomes 3, not the even 2 of banker's rounding; three parts take 9 and leave 1.
    QTest::newRow("10 in 4, half rounds up") << qint64(10) << 4 << QList<qint64>{3, 3, 3, 1};
    // 10 / 12 = 0.83 becomes 1; eleven parts take 11, one more than there is, so the last is -1.
    // The proposal is not clamped; the save refuses such a part.
    QTest::newRow("10 in 12, last negative") << qint64(10) << 12
                                             << QList<qint64>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1};
}

void TestTradeSplit::proposedParts() {
    QFETCH(qint64, quantity);
    QFETCH(int, parts);
    QFETCH(QList<qint64>, expected);
    // The namespace is needed here: inside the class the plain name finds the test slot, which
    // hides the free function.
    QCOMPARE(trades::proposedParts(quantity, parts), expected);
}

void TestTradeSplit::boxes() {
    // A count below 2, an empty box and text that is no number all give the same message.
    QCOMPARE(checkSplitCount(QStringLiteral("1")), std::optional<QString>(kSplitCountMessage));
    QCOMPARE(checkSplitCount(QStringLiteral("")), std::optional<QString>(kSplitCountMessage));
    QCOMPARE(checkSplitCount(QStringLiteral("abc")), std::optional<QString>(kSplitCountMessage));
    QCOMPARE(checkSplitCount(QStringLiteral("2")), std::nullopt);
    QCOMPARE(splitCount(QStringLiteral("7")), 7);
    // A part: a whole number of 0 or more; the header's "50.00" is 50.
    QCOMPARE(partQuantity(QStringLiteral(" 5 ")), std::optional<qint64>(5));
    QCOMPARE(partQuantity(QStringLiteral("0")), std::optional<qint64>(0));
    QCOMPARE(partQuantity(QStringLiteral("2.5")), std::nullopt);
    QCOMPARE(partQuantity(QStringLiteral("-1")), std::nullopt);
    QCOMPARE(partQuantity(QStringLiteral("x")), std::nullopt);
    QCOMPARE(partQuantity(QStringLiteral("")), std::nullopt);
    // The trade's own quantity comes as text with decimals, which partQuantity's whole-number rule
    // is not asked to read.
    QCOMPARE(tradeQuantity(QStringLiteral("50.00")), std::optional<qint64>(50));
    tradesfixture::Fixture f;
    // Spaces around the code and its letter case do not matter for the lookup.
    QCOMPARE(customerName(f.db(), QStringLiteral(" c002 ")), std::optional<QString>(QStringLiteral("Brown & Co")));
    // A party that exists but has the type BOOK is no customer, so it gives the same empty result
    // as an unknown code.
    f.db().exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type) VALUES ('BK1', 'A Book', 'BOOK')"));
    QCOMPARE(customerName(f.db(), QStringLiteral("BK1")), std::nullopt);
    QCOMPARE(customerName(f.db(), QStringLiteral("NONE")), std::nullopt);
}

namespace {

// The online fixture staged for WS1; the id of trade 1002 (100 units).
qint64 stageAndFind(tradesfixture::Fixture& f) {
    // Uses qFatal because QCOMPARE returns without a value on failure, which a function returning
    // an id cannot do.
    ImportContext c = f.importContext(fixture(QStringLiteral("nsefo_online.txt")));
    if (ImportTrades(c).staged != 3) qFatal("staging failed");
    // Empties two columns of the row to be split, so that the save test can see what a copy makes
    // of NULL.
    f.db().exec(QStringLiteral("UPDATE vTrdImp SET MktType = NULL, BranchNo = NULL WHERE TradeNo = '1002'"));
    return f.count(QStringLiteral("SELECT TradeId FROM vTrdImp WHERE TradeNo = '1002'"));
}

// The context points at the fixture's prompter and database, so the fixture must outlive it. The
// default quantity matches the 100 units of trade 1002.
SplitContext splitContext(tradesfixture::Fixture& f, qint64 id, const QList<SplitPart>& parts,
                          const QString& quantity = QStringLiteral("100.00")) {
    SplitContext c;
    c.tradeId = id;
    c.tradeQuantity = quantity;
    c.parts = parts;
    c.computerName = QStringLiteral("WS1");
    c.prompter = &f.prompter;
    c.db = f.ctx.vDb.get();
    return c;
}

// The save test changes cells by position in this list (10 MktType, 12 BranchNo, 14 TrdQty, 17
// ClientCode, 18 ClientName), so a column added or moved here shifts those numbers. TradeId is
// only the sort key, since a copy has an id of its own.
const char* const kCopyColumns =
    "SELECT TradeNo, TradeStatus, InstType, Symbol, ExpDt, StrikePrice, OptType, SecName, BookType, "
    "BookTypeName, MktType, UserId, BranchNo, BuySell, TrdQty, Price, ProCli, ClientCode, ClientName, Ucc, "
    "Participant, OpnCloseFlg, CUFlag, ActivityTime, LModiTime, OrdNo, OppBrkId, UID, TExCode, TScpCD, ISIN, "
    "BrokerCode FROM vTrdImp WHERE TradeNo = '1002' ORDER BY TradeId";

} // namespace

void TestTradeSplit::savesOneStagedRowPerPart() {
    tradesfixture::Fixture f;
    const qint64 id = stageAndFind(f);
    // Read before the save, because the save deletes this row and the expected copies are built
    // from it.
    const QString before = f.rows(QLatin1String(kCopyColumns)).value(0);
    // 60 + 0 + 40 makes the full 100. The spaces around C001 must be gone in the saved row, and
    // the part of 0 needs no client.
    SplitContext c = splitContext(f, id,
                                  {{QStringLiteral(" C001 "), QStringLiteral("Abbott Ltd"), 60},
                                   {QString(), QString(), 0},
                                   {QStringLiteral("C003"), QStringLiteral("Cee Three"), 40}});
    f.prompter.expectYesNoCancel(kSaveSplitQuestion, Answer::Yes);
    const SplitResult r = saveTradeSplit(c);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(SplitOutcome::Saved));
    QCOMPARE(r.written, qint64(2));
    // Every column copied but client, name and quantity; no MktType or
    // BranchNo becomes 0; the part of 0 makes no row; the row split is gone.
    QStringList expected;
    for (const auto& [code, name, qty] : {std::tuple{"C001", "Abbott Ltd", "60"}, std::tuple{"C003", "Cee Three", "40"}}) {
        QStringList cells = before.split(u'|');
        cells[10] = QStringLiteral("0");
        cells[12] = QStringLiteral("0");
        cells[14] = QLatin1String(qty);
        cells[17] = QLatin1String(code);
        cells[18] = QLatin1String(name);
        expected << cells.join(u'|');
    }
    QCOMPARE(f.rows(QLatin1String(kCopyColumns)), expected);
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM vTrdImp WHERE TradeId = ?"), {id}), qint64(0));
    // Three staged rows, less the one split, plus two copies: 4.
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM vTrdImp")), qint64(4));
}

void TestTradeSplit::refusals_data() {
    QTest::addColumn<QList<SplitPart>>("parts");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("rowGone");
    QTest::addColumn<QString>("message");
    // The first part of most cases; with its 50 units the second part alone decides whether the
    // total fits, as in 50 + 40 = 90 or 50 + 52 = 102 against 100.
    const SplitPart a{QStringLiteral("C001"), QStringLiteral("Abbott Ltd"), 50};
    QTest::newRow("total below the trade") << QList<SplitPart>{a, {QStringLiteral("C002"), "Brown & Co", 40}}
                                           << "100.00" << false << kSplitTotalMessage;
    QTest::newRow("total above the trade") << QList<SplitPart>{a, {QStringLiteral("C002"), "Brown & Co", 52}}
                                           << "100.00" << false << kSplitTotalMessage;
    // The proposal's negative last part adds up to the trade but would
    // stage more than it.
    QTest::newRow("negative part") << QList<SplitPart>{a, {QStringLiteral("C002"), "Brown & Co", 51},
                                                       {QStringLiteral("C003"), "Cee Three", -1}}
                                   << "100.00" << false << badPartQuantityMessage(3, -1);
    // Parts are numbered from 1 in the messages, so the second one is reported as 2.
    QTest::newRow("part without client") << QList<SplitPart>{a, {QString(), QString(), 50}} << "100.00" << false
                                         << partWithoutClientMessage(2);
    QTest::newRow("row gone") << QList<SplitPart>{a, {QStringLiteral("C002"), "Brown & Co", 50}} << "100.00" << true
                              << kSplitRowGone;
    // 50 + 10 agrees with the 60 the window holds, but the staged row still has 100. The refusal
    // shows that the total is checked against the row and not just against the window.
    QTest::newRow("row's quantity changed") << QList<SplitPart>{a, {QStringLiteral("C002"), "Brown & Co", 10}}
                                            << "60" << false << kSplitTotalMessage;
}

void TestTradeSplit::refusals() {
    QFETCH(QList<SplitPart>, parts);
    QFETCH(QString, quantity);
    QFETCH(bool, rowGone);
    QFETCH(QString, message);
    tradesfixture::Fixture f;
    const qint64 id = stageAndFind(f);
    // Deleted before the snapshot is taken, so the comparison at the end expects the row to stay
    // missing.
    if (rowGone) f.db().exec(QStringLiteral("DELETE FROM vTrdImp WHERE TradeId = ?"), {id});
    const QStringList before = f.rows(QStringLiteral("SELECT * FROM vTrdImp ORDER BY TradeId"));
    SplitContext c = splitContext(f, id, parts, quantity);
    // The user has answered Yes in each case, so nothing but the refusal itself keeps the table as
    // it was.
    f.prompter.expectYesNoCancel(kSaveSplitQuestion, Answer::Yes).expectMessage(message, Icon::Critical);
    QCOMPARE(int(saveTradeSplit(c).outcome), int(SplitOutcome::Refused));
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM vTrdImp ORDER BY TradeId")), before);
}

void TestTradeSplit::noAndCancelSaveNothing() {
    tradesfixture::Fixture f;
    const qint64 id = stageAndFind(f);
    SplitContext c = splitContext(f, id, {{QStringLiteral("C001"), "Abbott Ltd", 100}});
    // One context serves both calls: No ends as Closed and Cancel as Cancelled, and the first call
    // must leave the trade in place for the second.
    f.prompter.expectYesNoCancel(kSaveSplitQuestion, Answer::No).expectYesNoCancel(kSaveSplitQuestion, Answer::Cancel);
    QCOMPARE(int(saveTradeSplit(c).outcome), int(SplitOutcome::Closed));
    QCOMPARE(int(saveTradeSplit(c).outcome), int(SplitOutcome::Cancelled));
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM vTrdImp")), qint64(3));
}

void TestTradeSplit::failedInsertRollsBack() {
    tradesfixture::Fixture f;
    const qint64 id = stageAndFind(f);
    // The trigger lets the copy for C001 in and stops the one for C003, so the save fails halfway
    // with one copy already written.
    f.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON vTrdImp WHEN NEW.ClientCode = 'C003' "
                               "BEGIN SELECT RAISE(ABORT, 'client refused'); END"));
    SplitContext c = splitContext(f, id, {{QStringLiteral("C001"), "Abbott Ltd", 60}, {QStringLiteral("C003"), "Cee Three", 40}});
    // The database's own text must reach the user unchanged.
    f.prompter.expectYesNoCancel(kSaveSplitQuestion, Answer::Yes)
        .expectMessage(QStringLiteral("client refused"), Icon::Critical);
    QCOMPARE(int(saveTradeSplit(c).outcome), int(SplitOutcome::Failed));
    QCOMPARE(f.prompter.problems(), QString());
    // The copy of 60 units is gone again and trade 1002 still has its 100, with its neighbours
    // untouched.
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo || ':' || CAST(TrdQty AS INTEGER) FROM vTrdImp ORDER BY TradeId")),
             (QStringList{"1001:50", "1002:100", "1003:25"}));
}

QTEST_GUILESS_MAIN(TestTradeSplit)
#include "tst_tradesplit.moc"
