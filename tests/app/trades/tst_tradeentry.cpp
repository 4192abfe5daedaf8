// The manual trade entry's rules: the lists of each exchange, the date and
// flag checks against the settlement, the series and product look-ups, the
// quantity, price and party checks, and the save of one row: the insert with
// both client prices at the market price, the update of a stored row, every
// check made again at save, billed settlements refused, stored values the
// lists lack kept, and one transaction.

#include "TradeEntry.h"
#include "TradesFixture.h"

using namespace quillon;
using namespace quillon::trades;

namespace {

// Extends the shared fixture with four NSE-FO contracts. The two futures differ in type, lot and
// multiplier, and the two options only in CE or PE, so a look-up that ignores one of these finds
// the wrong row or one too many.
struct Fixture : tradesfixture::Fixture {
    Fixture() {
        // The base constructor has already run here, so the database is ready for the rows.
        // Futures carry an empty OpType, and the option codes contain a blank that trimming must
        // leave in place.
        tradesfixture::insertRows(
            db(),
            QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, "
                           "Multiplier, QuotMultiplier, ScpType, OpType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {{"NSE-FO", "NIFTYF080327", "NIFTY MAR FUT", 0, "27/03/2008", 50, 1, 1, "FUTIDX", ""},
             {"NSE-FO", "ABCF080327", "ABC MAR FUT", 0, "27/03/2008", 10, 2.5, 1, "FUTSTK", ""},
             {"NSE-FO", "NIFTYP080327 5000 CE", "NIFTY 27MAR 5000 CE", 5000, "27/03/2008", 50, 1, 1, "OPTIDX", "CE"},
             {"NSE-FO", "NIFTYP080327 5000 PE", "NIFTY 27MAR 5000 PE", 5000, "27/03/2008", 50, 1, 1, "OPTIDX", "PE"}});
    }

    // A complete entry that passes the save checks on NSE-FO: a trade day inside S001, two lots of
    // 10, and a code, type and multiplier that belong together. Tests change single boxes of it,
    // so a refusal can be traced to the box they changed. The call/put and client price boxes stay
    // empty.
    TradeEntryValues future() const {
        TradeEntryValues v;
        v.settlement = QStringLiteral("S001");
        v.tradeDate = QStringLiteral("03/03/2008");
        v.flag = QStringLiteral("T");
        v.tradeType = QStringLiteral("FUTSTK");
        v.scpCode = QStringLiteral("ABCF080327");
        v.scpName = QStringLiteral("ABC MAR FUT");
        v.multiplier = QStringLiteral("2.5");
        v.qty = QStringLiteral("20");
        v.price = QStringLiteral("101.25");
        v.seller = QStringLiteral("C001");
        v.buyer = QStringLiteral("BRK1");
        return v;
    }

    // Inserts straight into the table, past the checks of saveTradeEntry, so tests can store rows
    // the entry itself would refuse. The list must hold fifteen values in the order of the
    // columns. The fixed TN9, ON9 and U9 stand for imported data that an edit has to leave alone.
    qint64 storedTrade(const QVariantList& row) {
        db().exec(QStringLiteral("INSERT INTO Trade (ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, "
                                 "ScpName, Qty, Price, Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag, "
                                 "TrdNo, OrdNo, Ucc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 'TN9', "
                                 "'ON9', 'U9')"),
                  row);
        // The test is the only writer and ids grow, so the highest id is the row just inserted.
        return db().scalar(QStringLiteral("SELECT max(TradeId) FROM Trade")).toLongLong();
    }

    // Gives the row as one text joined with bars, so a single comparison covers each column
    // listed. Null shows as <null>, which keeps it apart from an empty string. With no such row,
    // value(0) yields an empty string instead of reading past the end of the list.
    QString tradeRow(qint64 id) {
        return rows(QStringLiteral("SELECT ExCode, SettCode, TrdDate, TrdFlag, TrdType, InsType, ScpCode, ScpName, "
                                   "Qty, Price, Multiplier, Buyer, BuyerPrice, Seller, SellerPrice, BillFlag, TrdNo, "
                                   "OrdNo, Ucc FROM Trade WHERE TradeId = ?"),
                    {id})
            .value(0);
    }
};

} // namespace

// The slots go from the single checks of each box to the save that applies them together, then to
// edits and refusals. Those that read or write trades build a new Fixture, and the data-driven
// ones do so for each row.
class TestTradeEntry : public QObject {
    Q_OBJECT
private slots:
    void listsByExchange_data();
    void listsByExchange();
    void settlementsOfTheExchange();
    void dateAndFlagChecks_data();
    void dateAndFlagChecks();
    void seriesLookup_data();
    void seriesLookup();
    void quantityPriceAndLot_data();
    void quantityPriceAndLot();
    void partiesAndDefaultBroker();
    void pickers();
    void addWritesOneRowAtTheMarketPrice();
    void saveChecksEverythingAgain_data();
    void saveChecksEverythingAgain();
    void editUpdatesTheRow();
    void editKeepsStoredValuesTheListsLack();
    void billedSettlementsAreRefused();
    void vanishedRowAndDatabaseErrors();
};

// The lists are compared with their order, so moving an entry is a change of behaviour here. The
// derivative exchanges share one list, the currency ones another and the commodity ones a third.
void TestTradeEntry::listsByExchange_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("callPut");
    const QStringList fo{"FUTSTK", "FUTIDX", "FUTIVX", "OPTSTK", "OPTIDX"};
    const QStringList cp{"CE", "PE"};
    QTest::newRow("NSE-FO") << "NSE-FO" << fo << cp;
    QTest::newRow("BSE-FO") << "BSE-FO" << fo << cp;
    QTest::newRow("MCX-FO") << "MCX-FO" << fo << cp;
    QTest::newRow("NSE-CD") << "NSE-CD" << QStringList{"FUTCUR", "OPTCUR"} << cp;
    QTest::newRow("BSE-CD") << "BSE-CD" << QStringList{"FUTCUR", "OPTCUR"} << cp;
    QTest::newRow("MCX") << "MCX" << QStringList{"FUTCOM", "FUTIDX", "OPTFUT"} << cp;
    QTest::newRow("NCDEX") << "NCDEX" << QStringList{"FUTCOM", "FUTIDX", "OPTFUT"} << cp;
    // A cash exchange has one trade type and no call/put choice at all, so its second list is
    // empty.
    QTest::newRow("NSE-EQ") << "NSE-EQ" << QStringList{"EQ"} << QStringList{};
    QTest::newRow("MCX-EQ") << "MCX-EQ" << QStringList{"EQ"} << QStringList{};
    QTest::newRow("NSEL-EQ") << "NSEL-EQ" << QStringList{"EQ"} << QStringList{};
}

void TestTradeEntry::listsByExchange() {
    QFETCH(QString, exchange);
    QFETCH(QStringList, types);
    QFETCH(QStringList, callPut);
    QCOMPARE(entryTradeTypes(exchange), types);
    QCOMPARE(entryCallPut(exchange), callPut);
    // The flags take no exchange and are therefore the same in each data row.
    QCOMPARE(entryFlags(), (QStringList{"B", "C", "E", "S", "T"}));
}

void TestTradeEntry::settlementsOfTheExchange() {
    Fixture f;
    // S010 belongs to the exchange asked for and must join the list, while M001 belongs to MCX and
    // must stay out.
    tradesfixture::insertRows(f.db(),
                              QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo) "
                                             "VALUES (?, ?, ?, ?)"),
                              {{"NSE-FO", "S010", "01/04/2008", "30/04/2008"}, {"MCX", "M001", "01/03/2008", "31/03/2008"}});
    const QList<EntrySettlement> list = entrySettlements(f.db(), QStringLiteral("NSE-FO"));
    QStringList codes;
    // A star marks a billed settlement, so one comparison covers the order and the billed state
    // together.
    for (const EntrySettlement& s : list)
        codes << s.code + (s.billed ? QStringLiteral("*") : QString());
    QCOMPARE(codes, (QStringList{"S010", "S002*", "S001"}));
    // The typed code is matched after trimming and without regard to case, and the result carries
    // the code as stored.
    const auto s = matchSettlement(list, QStringLiteral(" s001 "));
    QVERIFY(s);
    QCOMPARE(s->code, QStringLiteral("S001"));
    QCOMPARE(settlementTip(*s), QStringLiteral("Date From 01/03/2008 To 31/03/2008"));
    // M001 exists in the table, but the match looks only at the list it is given, which holds
    // NSE-FO settlements. An empty code matches none either.
    QVERIFY(!matchSettlement(list, QStringLiteral("M001")));
    QVERIFY(!matchSettlement(list, QStringLiteral("")));
}

// The settlement runs from 01/03/2008 to 31/03/2008 in each row. Flag B fits only its first day
// and C only its last, so each is also tried on the other's day to catch the two ends being
// swapped.
void TestTradeEntry::dateAndFlagChecks_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("dateMessage");
    QTest::addColumn<QString>("flagMessage");
    const QString bf = QStringLiteral("B/f sauda can be entered only in 01/03/2008 date.");
    const QString cf = QStringLiteral("C/f sauda can be entered only in 31/03/2008 date.");
    QTest::newRow("first day, B") << "01/03/2008" << "B" << "" << "";
    QTest::newRow("later day, B") << "02/03/2008" << "B" << "" << bf;
    QTest::newRow("last day, B") << "31/03/2008" << "B" << "" << bf;
    QTest::newRow("last day, C") << "31/03/2008" << "C" << "" << "";
    QTest::newRow("earlier day, C") << "30/03/2008" << "C" << "" << cf;
    QTest::newRow("first day, C") << "01/03/2008" << "C" << "" << cf;
    QTest::newRow("T inside") << "15/03/2008" << "T" << "" << "";
    // E and S have no day of their own: they are accepted even on the days that B and C are tied
    // to.
    QTest::newRow("E on first day") << "01/03/2008" << "E" << "" << "";
    QTest::newRow("S on last day") << "31/03/2008" << "S" << "" << "";
    QTest::newRow("no flag") << "15/03/2008" << "" << "" << "Flag can not be empty.";
    // The flag message stays empty for bad dates because the test does not run the flag check on
    // them.
    QTest::newRow("day before") << "29/02/2008" << "T" << "Date Out Of Settlement Range." << "";
    QTest::newRow("day after") << "01/04/2008" << "T" << "Date Out Of Settlement Range." << "";
    QTest::newRow("not a date") << "31/02/2008" << "T" << "Invalid Date." << "";
    QTest::newRow("empty mask") << "  /  /    " << "T" << "Invalid Date." << "";
    // Dates are compared as dates. As text, "5/3/2008" would sort after "31/03/2008" and be
    // refused, although 5 March lies inside the settlement.
    QTest::newRow("unpadded inside") << "5/3/2008" << "T" << "" << "";
}

void TestTradeEntry::dateAndFlagChecks() {
    QFETCH(QString, date);
    QFETCH(QString, flag);
    QFETCH(QString, dateMessage);
    QFETCH(QString, flagMessage);
    QCOMPARE(checkTradeDate(date, QStringLiteral("01/03/2008"), QStringLiteral("31/03/2008")), dateMessage);
    // The flag rule compares the date with the ends of the settlement, so it has a meaning only
    // once the date itself has passed.
    if (dateMessage.isEmpty())
        QCOMPARE(checkTradeFlag(flag, date, QStringLiteral("01/03/2008"), QStringLiteral("31/03/2008")), flagMessage);
}

void TestTradeEntry::seriesLookup_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("callPut");
    QTest::addColumn<QString>("found");  // name|expiry|lot|multiplier, empty for none
    // Blanks around the code and small letters do not prevent a match.
    QTest::newRow("future, call/put empty") << "NSE-FO" << " niftyf080327 " << "FUTIDX" << ""
                                            << "NIFTY MAR FUT|27/03/2008|50|1";
    // The call/put box may still show CE from an earlier option. It must not narrow the search for
    // a future, whose stored option type is empty.
    QTest::newRow("future, call/put shows CE") << "NSE-FO" << "NIFTYF080327" << "FUTIDX" << "CE"
                                               << "NIFTY MAR FUT|27/03/2008|50|1";
    // The code exists, but as FUTIDX. A code under the wrong trade type counts as not found, so a
    // trade cannot be given a type that its contract does not have.
    QTest::newRow("future of another type") << "NSE-FO" << "NIFTYF080327" << "FUTSTK" << "" << "";
    QTest::newRow("call with CE") << "NSE-FO" << "NIFTYP080327 5000 CE" << "OPTIDX" << "CE"
                                  << "NIFTY 27MAR 5000 CE|27/03/2008|50|1";
    QTest::newRow("call with PE") << "NSE-FO" << "NIFTYP080327 5000 CE" << "OPTIDX" << "PE" << "";
    // The code already ends in CE, yet the option type has to be chosen as well. It is compared
    // with the stored column and not read out of the code.
    QTest::newRow("call with none") << "NSE-FO" << "NIFTYP080327 5000 CE" << "OPTIDX" << "" << "";
    QTest::newRow("another exchange") << "BSE-FO" << "NIFTYF080327" << "FUTIDX" << "" << "";
    // A cash segment looks in the products and not in the contracts. A product has no expiry, and
    // its lot and multiplier are both 1.
    QTest::newRow("product of a cash segment") << "NSE-EQ" << "abc" << "EQ" << "" << "Abc Ltd||1|1";
    // This contract is stored under NSE-FO, and a cash exchange does not fall back to it.
    QTest::newRow("series code on a cash segment") << "NSE-EQ" << "NIFTYF080327" << "EQ" << "" << "";
    QTest::newRow("empty code") << "NSE-FO" << "  " << "FUTIDX" << "" << "";
}

void TestTradeEntry::seriesLookup() {
    QFETCH(QString, exchange);
    QFETCH(QString, code);
    QFETCH(QString, type);
    QFETCH(QString, callPut);
    QFETCH(QString, found);
    Fixture f;
    const auto s = lookupSeries(f.db(), exchange, code, type, callPut);
    // No match becomes an empty string. A match cannot be mistaken for it, because joining four
    // parts leaves three bars even where a part is empty.
    QCOMPARE(s ? (QStringList{s->name, s->expiry, s->mktLot, s->multiplier}.join(u'|')) : QString(), found);
}

// Two separate questions are asked of each quantity: whether it is a number above zero, and
// whether it is a whole number of lots. The two answers differ in several rows on purpose.
void TestTradeEntry::quantityPriceAndLot_data() {
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("lot");
    QTest::addColumn<bool>("qtyPasses");
    QTest::addColumn<bool>("fits");
    QTest::newRow("multiple") << "20" << "10" << true << true;
    // 25 leaves 5 over when divided by 10. The quantity itself is valid, and only the lot check
    // objects.
    QTest::newRow("25 of 10") << "25" << "10" << true << false;
    // A lot of zero or an empty one means there is no lot to fit. Without that exception the
    // remainder would be a division by zero.
    QTest::newRow("lot 0") << "25" << "0" << true << true;
    QTest::newRow("no lot") << "25" << "" << true << true;
    // The quantity is rounded before the division: 19.6 becomes 20, which is two lots of 10.
    QTest::newRow("fraction rounds to a multiple") << "19.6" << "10" << true << true;
    // Zero and -10 leave no remainder over 10, so the lot check lets them through and only the
    // quantity check refuses them. Text and an empty box behave the same way.
    QTest::newRow("zero") << "0" << "10" << false << true;
    QTest::newRow("negative") << "-10" << "10" << false << true;
    QTest::newRow("text") << "ten" << "10" << false << true;
    QTest::newRow("empty") << "" << "10" << false << true;
}

void TestTradeEntry::quantityPriceAndLot() {
    QFETCH(QString, qty);
    QFETCH(QString, lot);
    QFETCH(bool, qtyPasses);
    QFETCH(bool, fits);
    const masters::FieldCheck q = checkQuantity(qty);
    QCOMPARE(q.passed(), qtyPasses);
    if (!qtyPasses) {
        QCOMPARE(q.message, QStringLiteral("Quantity must be greater then zero."));
        // A failed check also gives the value to put back into the box. An absent reset would
        // become an empty string here and fail the comparison.
        QCOMPARE(q.reset.value_or(QString()), QStringLiteral("0"));
    }
    QCOMPARE(quantityFitsLot(qty, lot), fits);
    // The price box takes the same values with its own message.
    const masters::FieldCheck p = checkPrice(qty);
    QCOMPARE(p.passed(), qtyPasses);
    if (!qtyPasses)
        QCOMPARE(p.message, QStringLiteral("Price must be greater than zero."));
}

// The default broker is looked for under the exchange's own settings, and the seller decides
// whether there is one at all.
void TestTradeEntry::partiesAndDefaultBroker() {
    Fixture f;
    // With prefix "02" the key read is 02BrkCd. Both keys are set to different brokers, so an
    // answer of BRK1 would show that the prefix was ignored.
    f.ctx.vIniPrefix = QStringLiteral("02");
    f.setIni(QStringLiteral("NSE-FO"), QStringLiteral("02BrkCd"), QStringLiteral("BRK2"));
    f.setIni(QStringLiteral("NSE-FO"), QStringLiteral("BrkCd"), QStringLiteral("BRK1"));
    const auto client = lookupParty(f.db(), QStringLiteral(" c001 "));
    QVERIFY(client);
    QCOMPARE(client->code + u'|' + client->name + u'|' + client->group, QStringLiteral("C001|Abbott Ltd|CLIENT"));
    QCOMPARE(buyerForSeller(f.ctx, QStringLiteral("NSE-FO"), *client), QStringLiteral("BRK2"));
    // No broker is set for NSE-EQ, and the one of NSE-FO must not be used in its place.
    QCOMPARE(buyerForSeller(f.ctx, QStringLiteral("NSE-EQ"), *client), QString());
    const auto broker = lookupParty(f.db(), QStringLiteral("BRK1"));
    QVERIFY(broker);
    // The default is for a client who sells. When the seller is the broker BRK1, the buyer is left
    // for the user to enter.
    QCOMPARE(buyerForSeller(f.ctx, QStringLiteral("NSE-FO"), *broker), QString());
    QVERIFY(!lookupParty(f.db(), QStringLiteral("NOPE")));
    QVERIFY(!lookupParty(f.db(), QStringLiteral("")));
}

void TestTradeEntry::pickers() {
    // On a derivative exchange the list depends on the trade type, so without one there is no
    // picker to open. The cash exchange below needs neither a type nor a date.
    QVERIFY(!seriesPick(QStringLiteral("NSE-FO"), QString(), QString(), QStringLiteral("03/03/2008")));
    const auto cash = seriesPick(QStringLiteral("NSE-EQ"), QString(), QString(), QString());
    QVERIFY(cash);
    QCOMPARE(cash->caption, QStringLiteral("Product List"));
    QCOMPARE(cash->filter.sql, QStringLiteral("ExCode = ?"));
    // CE is passed in although the type is a future, and neither the filter nor its values may
    // mention it.
    const auto future = seriesPick(QStringLiteral("NSE-FO"), QStringLiteral("FUTIDX"), QStringLiteral("CE"),
                                   QStringLiteral("03/03/2008"));
    QCOMPARE(future->caption, QStringLiteral("Scrip List"));
    // Expiry and trade date are compared by year and month alone, so a contract stays on the list
    // through its whole expiry month. CDate is not an SQLite function and has to be registered on
    // the connection that runs this.
    QCOMPARE(future->filter.sql,
             QStringLiteral("ExCode = ? AND ScpType = ? AND strftime('%Y%m', CDate(ExpiryDate)) >= ?"));
    // The trade date 03/03/2008 becomes "200803", and an expiry of 27/03/2008 gives the same text
    // and passes. With four digits for the year and two for the month, text order is also date
    // order.
    QCOMPARE(future->filter.values, (QVariantList{"NSE-FO", "FUTIDX", "200803"}));
    const auto option = seriesPick(QStringLiteral("NSE-FO"), QStringLiteral("OPTIDX"), QStringLiteral("PE"),
                                   QStringLiteral("03/03/2008"));
    // The option type comes between the trade type and the month. The values are bound by
    // position, so their order has to follow the placeholders.
    QCOMPARE(option->filter.values, (QVariantList{"NSE-FO", "OPTIDX", "PE", "200803"}));

    // The criteria select what they say on a real year file.
    Fixture f;
    // Comparing the SQL text does not show that it runs. Here the filter is executed on the
    // contracts, where only the PE option meets type, side and month.
    QSqlQuery q = f.db().exec(QStringLiteral("SELECT ScpCode FROM Script WHERE ") + option->filter.sql,
                              option->filter.values);
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    QCOMPARE(codes, QStringList{"NIFTYP080327 5000 PE"});
    QCOMPARE(partyPick().caption, QStringLiteral("Party List"));
    QCOMPARE(partyPick().filter.values, QVariantList{"Customer"});
}

void TestTradeEntry::addWritesOneRowAtTheMarketPrice() {
    Fixture f;
    TradeEntryValues v = f.future();
    // Unpadded and with blanks around it, yet stored as 03/03/2008, so rows compare and sort in
    // one form.
    v.tradeDate = QStringLiteral(" 3/3/2008 ");
    v.scpCode = QStringLiteral(" abcf080327 ");
    // The name is taken from the contract found by the code, so a label left over from another
    // series cannot reach the table.
    v.scpName = QStringLiteral("stale label");
    v.callPut = QStringLiteral("CE");  // left in the disabled box by an earlier option
    v.sellerPrice = QStringLiteral("90");  // never typed: the add prices both sides at Price
    v.seller = QStringLiteral("c001");     // written as the party master has it
    const EntrySaveResult r = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v);
    QVERIFY2(r.saved, qPrintable(r.message));
    // Buyer and seller price both equal 101.25 and not the 90 set above. The empty part after
    // FUTSTK is the option type, and the trade and order numbers are null because a manual trade
    // has none.
    QCOMPARE(f.tradeRow(r.tradeId), QStringLiteral("NSE-FO|S001|03/03/2008|T|FUTSTK||ABCF080327|ABC MAR FUT|20|"
                                                   "101.25|2.5|BRK1|101.25|C001|101.25|0|<null>|<null>|<null>"));

    // An option keeps its option type; a cash trade has none.
    v = f.future();
    // The entry still holds multiplier 2.5 from the future, but the stored one is 1, the
    // contract's own. The quantity 20 is accepted although this contract's lot is 50.
    v.tradeType = QStringLiteral("OPTIDX");
    v.callPut = QStringLiteral("PE");
    v.scpCode = QStringLiteral("NIFTYP080327 5000 PE");
    const EntrySaveResult o = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v);
    QVERIFY2(o.saved, qPrintable(o.message));
    QCOMPARE(f.rows(QStringLiteral("SELECT TrdType, InsType, ScpName, Multiplier FROM Trade WHERE TradeId = ?"),
                    {o.tradeId}),
             QStringList{"OPTIDX|PE|NIFTY 27MAR 5000 PE|1"});
    // An index future with "CE" left in the disabled call/put box has no option type.
    v = f.future();
    v.tradeType = QStringLiteral("FUTIDX");
    v.callPut = QStringLiteral("CE");
    v.scpCode = QStringLiteral("NIFTYF080327");
    const EntrySaveResult fi = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v);
    QVERIFY2(fi.saved, qPrintable(fi.message));
    QCOMPARE(f.rows(QStringLiteral("SELECT TrdType, InsType FROM Trade WHERE TradeId = ?"), {fi.tradeId}),
             QStringList{"FUTIDX|"});
    v = f.future();
    // Settlements belong to an exchange, so the cash trade needs E001 in place of S001. Name and
    // multiplier come from the product, which replaces the future's values left in the entry.
    v.settlement = QStringLiteral("E001");
    v.tradeType = QStringLiteral("EQ");
    v.scpCode = QStringLiteral("ABC");
    const EntrySaveResult c = saveTradeEntry(f.db(), QStringLiteral("NSE-EQ"), v);
    QVERIFY2(c.saved, qPrintable(c.message));
    QCOMPARE(f.rows(QStringLiteral("SELECT ExCode, TrdType, InsType, ScpName, Multiplier FROM Trade WHERE TradeId = ?"),
                    {c.tradeId}),
             QStringList{"NSE-EQ|EQ||Abc Ltd|1"});
    // Each of the four saves must have added exactly one row.
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade")), 4);
}

// One box of a valid entry is spoiled in each row, and both the message and the box it belongs to
// are expected. The field matters because "Invalid Code." is used for the series, the seller and
// the buyer alike.
void TestTradeEntry::saveChecksEverythingAgain_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");
    QTest::newRow("settlement of no list") << "settlement" << "S999" << "Invalid Settlement Code."
                                           << int(EntryField::Settlement);
    QTest::newRow("date before the settlement") << "date" << "29/02/2008" << "Date Out Of Settlement Range."
                                                << int(EntryField::TradeDate);
    QTest::newRow("no date") << "date" << "//" << "Invalid Date." << int(EntryField::TradeDate);
    QTest::newRow("B on a later day") << "flag" << "B" << "B/f sauda can be entered only in 01/03/2008 date."
                                      << int(EntryField::Flag);
    QTest::newRow("no flag") << "flag" << "" << "Flag can not be empty." << int(EntryField::Flag);
    QTest::newRow("no trade type") << "type" << "" << "Invalid Trade Type." << int(EntryField::TradeType);
    // The entry still has a future's code here, which would fail as an option too. Getting the
    // option type message shows that this check comes before the series look-up.
    QTest::newRow("option without its type") << "option" << "" << "Invalid Opt. Type." << int(EntryField::CallPut);
    QTest::newRow("empty series") << "series" << "" << "Invalid Code." << int(EntryField::Series);
    QTest::newRow("unknown series") << "series" << "NOPEF080327" << "Invalid Code." << int(EntryField::Series);
    // FUTIDX is a valid type on its own, so the refusal falls on the series: ABCF080327 is stored
    // as FUTSTK.
    QTest::newRow("series of another type") << "type" << "FUTIDX" << "Invalid Code." << int(EntryField::Series);
    QTest::newRow("zero quantity") << "qty" << "0" << "Quantity must be greater then zero." << int(EntryField::Qty);
    QTest::newRow("zero price") << "price" << "0" << "Price must be greater than zero." << int(EntryField::Price);
    QTest::newRow("unknown seller") << "seller" << "NOPE" << "Invalid Code." << int(EntryField::Seller);
    QTest::newRow("no buyer") << "buyer" << "" << "Invalid Code." << int(EntryField::Buyer);
}

void TestTradeEntry::saveChecksEverythingAgain() {
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(int, field);
    Fixture f;
    TradeEntryValues v = f.future();
    if (box == QLatin1String("settlement")) v.settlement = value;
    if (box == QLatin1String("date")) v.tradeDate = value;
    if (box == QLatin1String("flag")) v.flag = value;
    if (box == QLatin1String("type")) v.tradeType = value;
    // The option type is checked only for an option, so the trade type has to change along with
    // it.
    if (box == QLatin1String("option")) {
        v.tradeType = QStringLiteral("OPTIDX");
        v.callPut = value;
    }
    if (box == QLatin1String("series")) v.scpCode = value;
    if (box == QLatin1String("qty")) v.qty = value;
    if (box == QLatin1String("price")) v.price = value;
    if (box == QLatin1String("seller")) v.seller = value;
    if (box == QLatin1String("buyer")) v.buyer = value;
    const EntrySaveResult r = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v);
    QVERIFY(!r.saved);
    // A refusal by a rule is not an error. That mark is kept for failures of the database, as the
    // last test shows.
    QVERIFY(!r.error);
    QCOMPARE(r.message, message);
    QCOMPARE(int(r.field), field);
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade")), 0);
}

void TestTradeEntry::editUpdatesTheRow() {
    Fixture f;
    // A priced row: the buyer bears 0.5 a unit, the seller 0.25.
    const qint64 id = f.storedTrade({"NSE-FO", "S001", "05/03/2008", "T", "FUTSTK", "", "ABCF080327", "ABC MAR FUT",
                                     20, 100.5, 2.5, "BRK1", 101, "C001", 100.25});
    // Later saves get this loaded state as well as the changed values. It tells them which row to
    // update and which boxes the user has left as they were.
    const auto stored = loadTrade(f.db(), QStringLiteral("NSE-FO"), id);
    QVERIFY(stored);
    // Prices and the multiplier are loaded with four decimals, so 100.5 becomes "100.5000". The
    // lot is not among the columns the test stored and comes from the contract.
    QCOMPARE(stored->values.price, QStringLiteral("100.5000"));
    QCOMPARE(stored->values.multiplier, QStringLiteral("2.5000"));
    QCOMPARE(stored->values.mktLot, QStringLiteral("10"));
    QCOMPARE(stored->expiry, QStringLiteral("27/03/2008"));
    QCOMPARE(stored->sellerName + u'|' + stored->buyerName, QStringLiteral("Abbott Ltd|Big Broker"));

    // The quantity changes, the price box is left: the client prices stay.
    TradeEntryValues v = stored->values;
    // The price text is still "100.5000", so the save treats the price as unchanged and keeps the
    // buyer's 101 and the seller's 100.25. Resetting them would lose what had been priced into the
    // row.
    v.qty = QStringLiteral("30");
    EntrySaveResult r = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v, stored);
    QVERIFY2(r.saved, qPrintable(r.message));
    QCOMPARE(f.tradeRow(id), QStringLiteral("NSE-FO|S001|05/03/2008|T|FUTSTK||ABCF080327|ABC MAR FUT|30|100.5|2.5|"
                                            "BRK1|101|C001|100.25|0|TN9|ON9|U9"));

    // A new price: both client prices at it.
    v.price = QStringLiteral("99");
    // 99 differs from the loaded 100.5, so the old differences of 0.5 and 0.25 are dropped and
    // both sides become 99.
    r = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v, stored);
    QVERIFY2(r.saved, qPrintable(r.message));
    QCOMPARE(f.tradeRow(id), QStringLiteral("NSE-FO|S001|05/03/2008|T|FUTSTK||ABCF080327|ABC MAR FUT|30|99|2.5|"
                                            "BRK1|99|C001|99|0|TN9|ON9|U9"));

    // Another series, flag and parties; ExCode and the imported columns stay.
    const auto again = loadTrade(f.db(), QStringLiteral("NSE-FO"), id);
    // The row is loaded again so that the price now stored, 99, is the one the next save compares
    // with.
    v = again->values;
    // A C row is allowed only on the last day of the settlement, so flag and date have to change
    // together.
    v.flag = QStringLiteral("C");
    v.tradeDate = QStringLiteral("31/03/2008");
    v.tradeType = QStringLiteral("OPTIDX");
    v.callPut = QStringLiteral("CE");
    v.scpCode = QStringLiteral("NIFTYP080327 5000 CE");
    v.seller = QStringLiteral("C002");
    v.buyer = QStringLiteral("C003");
    r = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v, again);
    QVERIFY2(r.saved, qPrintable(r.message));
    // The new contract brings its own name and its multiplier of 1 in place of 2.5. TN9, ON9 and
    // U9 are still there, so the update leaves those columns alone.
    QCOMPARE(f.tradeRow(id), QStringLiteral("NSE-FO|S001|31/03/2008|C|OPTIDX|CE|NIFTYP080327 5000 CE|"
                                            "NIFTY 27MAR 5000 CE|30|99|1|C003|99|C002|99|0|TN9|ON9|U9"));
}

void TestTradeEntry::editKeepsStoredValuesTheListsLack() {
    Fixture f;
    // Written by carry forward: a "C" row dated before the settlement's last
    // day, with a type and an option type no list holds, and a series
    // stored under another type.
    const qint64 id = f.storedTrade({"NSE-FO", "S001", "28/03/2008", "C", "OPTSTKX", "CA", "NIFTYF080327",
                                     "NIFTY CARRIED", 50, 0, 1, "C001", 0, "BRK1", 0});
    const auto stored = loadTrade(f.db(), QStringLiteral("NSE-FO"), id);
    QVERIFY(stored);
    TradeEntryValues v = stored->values;
    // Only the quantity changes. The other stored values would be refused in a new entry: the
    // price is 0, the type and option type are on no list, and the flag does not fit the day. As
    // they are unchanged, they must not block the save.
    v.qty = QStringLiteral("40");
    const EntrySaveResult r = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v, stored);
    QVERIFY2(r.saved, qPrintable(r.message));
    // The name stays NIFTY CARRIED, although the contract with this code is called NIFTY MAR FUT.
    // An unchanged series is not looked up again to replace the stored name.
    QCOMPARE(f.tradeRow(id), QStringLiteral("NSE-FO|S001|28/03/2008|C|OPTSTKX|CA|NIFTYF080327|NIFTY CARRIED|40|0|1|"
                                            "C001|0|BRK1|0|0|TN9|ON9|U9"));

    // Changing the date makes the flag rule count again.
    v.tradeDate = QStringLiteral("29/03/2008");
    // The flag is still C, but its rule depends on the date as well, so a change to either one
    // brings it back. 29/03/2008 is not the last day either, and the save is refused.
    const EntrySaveResult moved = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v, stored);
    QVERIFY(!moved.saved);
    QCOMPARE(moved.message, QStringLiteral("C/f sauda can be entered only in 31/03/2008 date."));
}

// A billed settlement closes its trades to adding and editing, each with its own message. The
// check has to cover the settlement a row comes from as well as the one it goes to.
void TestTradeEntry::billedSettlementsAreRefused() {
    Fixture f;
    const QString addLocked =
        QStringLiteral("You can not add trade, it is locked. To add trade first delete bill process.");
    const QString editLocked =
        QStringLiteral("You can not edit trade, it is locked. To edit trade first delete bill process.");
    TradeEntryValues v = f.future();
    // S002 is the settlement marked as billed in the list test above. The rest of the entry is
    // valid, so the lock alone causes the refusal.
    v.settlement = QStringLiteral("S002");
    EntrySaveResult r = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v);
    QVERIFY(!r.saved);
    QCOMPARE(r.message, addLocked);
    QCOMPARE(int(r.field), int(EntryField::Settlement));

    // Edit: a row of an open settlement moved into the billed one...
    const qint64 open = f.storedTrade({"NSE-FO", "S001", "05/03/2008", "T", "FUTSTK", "", "ABCF080327", "ABC MAR FUT",
                                       20, 100, 2.5, "BRK1", 100, "C001", 100});
    auto stored = loadTrade(f.db(), QStringLiteral("NSE-FO"), open);
    v = stored->values;
    // Small letters must not get past the lock: the code is matched to the stored S002 before its
    // billed state is read.
    v.settlement = QStringLiteral("s002");
    r = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v, stored);
    QCOMPARE(r.message, editLocked);
    // ... and a row of the billed settlement moved out of it, or left in it.
    const qint64 billed = f.storedTrade({"NSE-FO", "S002", "05/03/2008", "T", "FUTSTK", "", "ABCF080327",
                                         "ABC MAR FUT", 20, 100, 2.5, "BRK1", 100, "C001", 100});
    stored = loadTrade(f.db(), QStringLiteral("NSE-FO"), billed);
    v = stored->values;
    v.qty = QStringLiteral("1");
    QCOMPARE(saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v, stored).message, editLocked);
    // S001 is open, so checking only the new settlement would let the row leave the billed one and
    // change a bill already made.
    v.settlement = QStringLiteral("S001");
    QCOMPARE(saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v, stored).message, editLocked);
    // The settlement billed after the entry was opened counts too.
    stored = loadTrade(f.db(), QStringLiteral("NSE-FO"), open);
    // The row was loaded while S001 was still open, so the save has to read the billed state
    // afresh and not rely on what was loaded. The value -1 marks the settlement as billed.
    f.db().exec(QStringLiteral("UPDATE Settlement SET BillPrc = -1 WHERE SettCode = 'S001'"));
    v = stored->values;
    v.qty = QStringLiteral("1");
    QCOMPARE(saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), v, stored).message, editLocked);
    // After all the refused edits both rows still have their settlement and quantity, so a refusal
    // leaves no partial change behind.
    QCOMPARE(f.rows(QStringLiteral("SELECT SettCode, Qty FROM Trade ORDER BY TradeId")),
             (QStringList{"S001|20", "S002|20"}));
}

void TestTradeEntry::vanishedRowAndDatabaseErrors() {
    Fixture f;
    const qint64 id = f.storedTrade({"NSE-FO", "S001", "05/03/2008", "T", "FUTSTK", "", "ABCF080327", "ABC MAR FUT",
                                     20, 100, 2.5, "BRK1", 100, "C001", 100});
    const auto stored = loadTrade(f.db(), QStringLiteral("NSE-FO"), id);
    // An id without a row gives an empty result, which callers must test before they use the
    // values.
    QVERIFY(!loadTrade(f.db(), QStringLiteral("NSE-FO"), id + 1));
    f.db().exec(QStringLiteral("DELETE FROM Trade"));
    // The row was deleted after it was loaded. The save must report that and not turn the edit
    // into an insert, which the count of zero below confirms.
    EntrySaveResult r = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), stored->values, stored);
    QVERIFY(!r.saved);
    QCOMPARE(r.message, QStringLiteral("Refrence Record Not Found."));
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade")), 0);

    // A row the table refuses: the database's text, nothing written, no transaction left open.
    f.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Trade BEGIN "
                               "SELECT RAISE(ABORT, 'trade refused by the test'); END"));
    // The entry itself is valid, so it passes the checks and fails only at the insert, where the
    // trigger stops it.
    r = saveTradeEntry(f.db(), QStringLiteral("NSE-FO"), f.future());
    QVERIFY(!r.saved);
    // The error mark tells a database failure from a refused entry, and the message then carries
    // the database's own words.
    QVERIFY(r.error);
    QVERIFY2(r.message.contains(QStringLiteral("trade refused by the test")), qPrintable(r.message));
    // A failed save has to close its transaction as well. If one stayed open, later saves on this
    // connection would run inside it and could be lost with it.
    QCOMPARE(f.db().transactionDepth(), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM Trade")), 0);
}

// No window is needed, because the entry rules are called as plain functions on text values. The
// moc output is included last, since it needs the full class definition above it.
QTEST_GUILESS_MAIN(TestTradeEntry)
#include "tst_tradeentry.moc"
