// The MCX trade files: the ftp layout that widens on 19/02/2005, the online
// layout that moves with Version and ODINFormat, the MCX-EQ and MCX-FO
// layout; the client-code rule and the filters; quantities turned from lots
// into units; the stops on bad lines.

#include "ReaderCases.h"

using namespace quillon;
using namespace quillon::trades;
using readercases::fields;

// Each test function builds its own seeded McxFixture, has the builders below make raw file lines,
// and runs ImportTrades on them through McxFixture::context(). Results are read back from the
// staging table vTrdImp, and the dialogs the import raises are checked through the fixture's
// prompter. The last test goes one stage further and runs SaveImportedTrades on what was staged.
// Field numbers count from 0 and line numbers from 1, here and in the expected messages.
class TestMcxReaders : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order declared here and pairs name_data() with name() by the
    // suffix alone, running the test once for each row. A data slot whose name no longer matches
    // would be run as a test of its own.
    void readers_data();
    void readers();
    void lotMultiplication_data();
    void lotMultiplication();
    void productWithoutLotStops();
    void filters_data();
    void filters();
    void badLines_data();
    void badLines();
    void equityAndFoHaveNoFtpReader();
    void savedTradesCarryUnitsAndTheTerminalsBroker();
};

namespace {

// "Section/Key" -> value.
using IniKeys = QMap<QString, QString>;

// The ftp layout before 19/02/2005: 28 fields.
QString ftpNarrow(const QString& no, const QString& symbol, const QString& user, const QString& buySell,
                  const QString& qty, const QString& client) {
    // The value "x" fills fields that must not reach the staged row, so a reader that is one place
    // off shows it in the comparison. Fields 6 and 7 are not given a value; the expected rows have
    // strike 0 and a blank option type.
    return fields(28, {{0, no}, {1, "11"}, {2, "FUTCOM"}, {3, symbol}, {4, "05APR2005"}, {5, "x"}, {8, symbol + " APR"},
                       {9, "1"}, {10, "RL"}, {11, "1"}, {12, user}, {13, "7"}, {14, buySell}, {15, qty}, {16, "6100"},
                       {17, "2"}, {18, client}, {19, "P19"}, {20, "x"}, {21, "x"}, {22, "18/02/2005 10:00:00"},
                       {23, "x"}, {24, "O" + no}, {25, "x"}, {26, "OC"}, {27, "CU"}});
}

// The ftp layout from 19/02/2005: 31 fields, the remarks in field 28.
QString ftpWide(const QString& no, const QString& symbol, const QString& user, const QString& buySell,
                const QString& qty, const QString& client, const QString& remarks) {
    // The shift against the narrow layout is not uniform. It is one place from the instrument (2
    // to 3) to field 20, two places for the date (22 to 24) and the order number (24 to 26), and
    // three for the last two fields (26 to 29, 27 to 30). Field 7 holds "abc" so that a strike
    // that is not a number is tested.
    return fields(31, {{0, no}, {1, "11"}, {2, "x"}, {3, "FUTCOM"}, {4, symbol}, {5, "05MAY2005"}, {6, "x"},
                       {7, "abc"}, {9, symbol + " MAY"}, {10, "1"}, {11, "RL"}, {12, "1"}, {13, user}, {14, "8"},
                       {15, buySell}, {16, qty}, {17, "9800.5"}, {18, "2"}, {19, client}, {20, "P20"},
                       {24, "19/02/2005 10:00:00"}, {26, "O" + no}, {27, "x"}, {28, remarks}, {29, "OC"},
                       {30, "CU"}});
}

// The online layout: one more field after the expiry with Version "3.6";
// the remarks 9 fields after the client (ODINFormat "No") or 12; the other
// place holds a decoy.
QString online(bool v36, bool odinNo, const QString& no, const QString& symbol, const QString& strike,
               const QString& optType, const QString& user, const QString& buySell, const QString& qty,
               const QString& client, const QString& remarks) {
    // Added to each index after the expiry, s puts the strike in field 6 or 7 and the client in
    // field 18 or 19.
    const int s = v36 ? 1 : 0;
    // 32 places are needed because the later remarks place with Version "3.6" is 30 + 1 = 31.
    // Without that version the last field stays blank and is one more than the 31 the reader asks
    // for, so these lines also show that a surplus field is accepted.
    QStringList f(32);
    f[0] = no, f[1] = "11", f[2] = "x", f[3] = "FUTCOM", f[4] = symbol, f[5] = "05APR2008";
    // Filled only for "3.6"; otherwise field 6 is the strike itself.
    if (v36) f[6] = "x";
    f[6 + s] = strike, f[7 + s] = optType, f[8 + s] = symbol + "APR", f[9 + s] = "1", f[10 + s] = "x";
    f[11 + s] = "RL", f[12 + s] = user, f[13 + s] = "3", f[14 + s] = buySell, f[15 + s] = qty, f[16 + s] = "9100";
    f[17 + s] = "2", f[18 + s] = client, f[19 + s] = "P", f[23 + s] = "03/03/2008 10:00:00", f[25 + s] = "O" + no;
    // Both places get the decoy first and the next statement overwrites the right one, so the
    // order matters. With Version "3.6" and ODINFormat "No" the remarks land in field 28 and the
    // decoy stays in 31; with neither, the remarks are in 30 and the decoy in 27. A reader looking
    // in the wrong place would take DECOY as the client code.
    f[27 + s] = "DECOY", f[30 + s] = "DECOY";
    f[(odinNo ? 27 : 30) + s] = remarks;
    // The fields are joined without quoting, so an argument with a comma in it would shift all
    // that follows.
    return f.join(u',');
}

// The MCX-EQ and MCX-FO layout: 27 fields.
QString eqFo(const QString& no, const QString& inst, const QString& symbol, const QString& expiry,
             const QString& buySell, const QString& qty, const QString& price, const QString& client) {
    // The fields filled here sit where the wide ftp layout has them: symbol 4, buy/sell 15,
    // quantity 16, price 17, client 19, date 24, order number 26. The strike and option type are
    // left out, and the line ends with the order number, so there is no remarks field.
    return fields(27, {{0, no}, {1, "11"}, {2, "x"}, {3, inst}, {4, symbol}, {5, expiry}, {6, "x"}, {9, symbol + " MAR"},
                       {10, "1"}, {11, "x"}, {12, "RL"}, {13, "U13"}, {14, "5"}, {15, buySell}, {16, qty},
                       {17, price}, {18, "2"}, {19, client}, {20, "P20"}, {24, "03/03/2008 09:00:00"}, {26, "O" + no}});
}

// Seeds the master data that the expected rows depend on, so a change to a name, lot or broker
// here changes expectations in several tests. The client C001, named Abbott Ltd in the expected
// rows, is not added by this constructor.
struct McxFixture : tradesfixture::Fixture {
    McxFixture() {
        // ZC001 is the file's client C001 after the prefix Z, and REM1 is a code that comes from
        // the remarks. ZC002 is left out on purpose of the list: its rows expect a null client
        // name and are still staged.
        tradesfixture::insertRows(db(), QStringLiteral("INSERT INTO Party (PtyCode, PtyName) VALUES (?, ?)"),
                                  {{"ZC001", "Zed Client"}, {"REM1", "Remark Client"}});
        // Only U12 is mapped. Lines with U13 keep the client as their account and get no broker,
        // which gives the tests both cases.
        db().exec(QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID, AcCode, AcName, BrokerCode) VALUES "
                                 "('MCX', 'U12', 'T1AC', 'TERMINAL ONE', 'BRK2')"));
        // GOLD has two products: the first by code gives the lot.
        tradesfixture::insertRows(
            db(),
            QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, MktLot, NseSymbol) VALUES (?, ?, ?, ?, ?)"),
            {{"MCX", "GOLDZ", "Gold Z", 10, "GOLD"},
             {"MCX", "GOLDM", "Gold", 100, "GOLD"},
             {"MCX-FO", "NIFTYF", "Nifty", 75, "NIFTY"},
             {"MCX-EQ", "ABC", "Abc", 10, "ABC"}});
    }

    // Writes the settings and the file, then fills in the context. The trade date matters beyond
    // being stored: for the ftp source it picks the narrow or the wide layout. The filters and the
    // ini prefix are not set here, so a test that needs them sets them on the returned context
    // before calling ImportTrades. The file name is the same on every call, so import one context
    // before making the next.
    ImportContext context(const QString& exchange, const QString& source, const QString& sauda,
                          const QStringList& lines, const IniKeys& settings = {}) {
        // The key is split at its first slash: "MCX/02Version" becomes section "MCX" and key
        // "02Version".
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            setIni(it.key().section(u'/', 0, 0), it.key().section(u'/', 1), it.value());
        ImportContext c = importContext(write(QStringLiteral("trades.txt"), lines));
        c.exchange = exchange;
        c.formatExchange = exchange;
        c.source = source;
        c.settlement = QStringLiteral("M001");
        c.saudaDate = sauda;
        return c;
    }
};

// The blank before the Z is deliberate: C001 is expected as "ZC001", so the reader has to trim the
// prefix.
const IniKeys kPrefixAndRemarks{{"MCX/ClientCodeAddition", " Z"}, {"MCX/UserRemarks", "Yes"}};

// Takes the map by value, so the shared constant stays as it is and calls can be nested to add
// several keys. A key already there is replaced.
IniKeys with(IniKeys s, const QString& key, const QString& value) {
    s.insert(key, value);
    return s;
}

} // namespace

// Values are matched to the columns by position and type. In the expected rows "|" separates the
// columns, an empty place is an empty string and "<null>" is a database null; the two are not
// interchangeable. After the price and the column that follows it come the account, the client
// code and the name: M1 has T1AC, ZC001 and TERMINAL ONE through its mapped terminal, while M2 has
// ZC001, ZC001 and Zed Client.
void TestMcxReaders::readers_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sauda");
    QTest::addColumn<IniKeys>("settings");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("rows");
    // Ftp on 18/02/2005: the narrow layout (symbol field 3, client 18), no
    // remarks, so the prefixed client whatever UserRemarks says; the name is
    // the symbol, "-" and the contract; the mapped terminal U12 gives its
    // account but no broker.
    QTest::newRow("ftp 18/02/2005") << "MCX" << "Ftp" << "18/02/2005" << kPrefixAndRemarks
                                    << QStringList{ftpNarrow("M1", "GOLD", "U12", "1", "2", "C001"),
                                                   ftpNarrow("M2", "SILVER", "U13", "2", "3", "C001")}
                                    << QStringList{
                                           "M1|11|FUTCOM|GOLD|05 APR 2005|0||GOLD-GOLD APR|1|RL|1|U12|7|B|2|6100|2|T1AC|"
                                           "ZC001|TERMINAL ONE|P19|OC|CU|18/02/2005 10:00:00|<null>|OM1|<null>|<null>|"
                                           "<null>|<null>|<null>",
                                           "M2|11|FUTCOM|SILVER|05 APR 2005|0||SILVER-SILVER APR|1|RL|1|U13|7|S|3|6100|"
                                           "2|ZC001|ZC001|Zed Client|P19|OC|CU|18/02/2005 10:00:00|<null>|OM2|<null>|"
                                           "<null>|<null>|<null>|<null>"};
    // From 19/02/2005: the wide layout (symbol 4, client 19, remarks 28);
    // non-blank remarks are the client code alone; a strike that is no
    // number 0.
    QTest::newRow("ftp 19/02/2005") << "MCX" << "Ftp" << "19/02/2005" << kPrefixAndRemarks
                                    << QStringList{ftpWide("M3", "GOLD", "U13", "1", "2", "C001", "REM1"),
                                                   ftpWide("M4", "SILVER", "U13", "2", "3", "C002", "")}
                                    << QStringList{
                                           "M3|11|FUTCOM|GOLD|05 MAY 2005|0||GOLD-GOLD MAY|1|RL|1|U13|8|B|2|9800.5|2|"
                                           "REM1|REM1|Remark Client|P20|OC|CU|19/02/2005 10:00:00|<null>|OM3|<null>|"
                                           "<null>|<null>|<null>|<null>",
                                           "M4|11|FUTCOM|SILVER|05 MAY 2005|0||SILVER-SILVER MAY|1|RL|1|U13|8|S|3|"
                                           "9800.5|2|ZC002|ZC002|<null>|P20|OC|CU|19/02/2005 10:00:00|<null>|OM4|<null>|"
                                           "<null>|<null>|<null>|<null>"};
    // Online, Version "3.5", ODINFormat missing: remarks in field 30; the
    // name runs contract, strike as written and option type together; the
    // mapped terminal gives its broker; GOLD's lots become units (the first
    // product by code, lot 100), SILVER has no product.
    QTest::newRow("online 3.5") << "MCX" << "Online" << "03/03/2008"
                                << with(kPrefixAndRemarks, "MCX/Version", "3.5")
                                << QStringList{online(false, false, "701", "GOLD", "5000", "CE", "U12", "1", "2", "C001",
                                                      "REM1"),
                                               online(false, false, "702", "SILVER", "-", "", "U13", "2", "4", "C002",
                                                      "")}
                                << QStringList{
                                       "701|11|FUTCOM|GOLD|05 APR 2008|5000|CE|GOLDAPR5000CE|1||RL|U12|3|B|200|9100|2|"
                                       "T1AC|REM1|TERMINAL ONE|P|||03/03/2008 10:00:00|<null>|O701|<null>|<null>|<null>|"
                                       "<null>|BRK2",
                                       "702|11|FUTCOM|SILVER|05 APR 2008|0||SILVERAPR-|1||RL|U13|3|S|4|9100|2|ZC002|"
                                       "ZC002|<null>|P|||03/03/2008 10:00:00|<null>|O702|<null>|<null>|<null>|<null>|"
                                       "<null>"};
    // Version "3.6" with ODINFormat "No": every field after the expiry one
    // further on, the remarks in field 28.
    QTest::newRow("online 3.6, ODIN No")
        << "MCX" << "Online" << "03/03/2008"
        << with(with(kPrefixAndRemarks, "MCX/Version", "3.6"), "MCX/ODINFormat", "No")
        << QStringList{online(true, true, "703", "GOLD", "5000", "CE", "U13", "1", "2", "C001", "REM1")}
        << QStringList{"703|11|FUTCOM|GOLD|05 APR 2008|5000|CE|GOLDAPR5000CE|1||RL|U13|3|B|200|9100|2|REM1|REM1|"
                       "Remark Client|P|||03/03/2008 10:00:00|<null>|O703|<null>|<null>|<null>|<null>|<null>"};
    // ODINFormat "No" without Version: the remarks in field 27; no lots.
    QTest::newRow("online, ODIN No")
        << "MCX" << "Online" << "03/03/2008" << with(kPrefixAndRemarks, "MCX/ODINFormat", "No")
        << QStringList{online(false, true, "704", "GOLD", "5000", "PE", "U13", "1", "2", "C001", "REM1")}
        << QStringList{"704|11|FUTCOM|GOLD|05 APR 2008|5000|PE|GOLDAPR5000PE|1||RL|U13|3|B|2|9100|2|REM1|REM1|"
                       "Remark Client|P|||03/03/2008 10:00:00|<null>|O704|<null>|<null>|<null>|<null>|<null>"};
    // MCX-FO: the client as the file gives it (its settings are not read);
    // quantities always times the lot of the MCX-FO product.
    QTest::newRow("MCX-FO") << "MCX-FO" << "Online" << "03/03/2008"
                            << IniKeys{{"MCX-FO/ClientCodeAddition", "Z"}, {"MCX-FO/UserRemarks", "Yes"}}
                            << QStringList{eqFo("F1", "FUTIDX", "NIFTY", "27MAR2008", "1", "2", "4500", "C001")}
                            << QStringList{"F1|11|FUTIDX|NIFTY|27 MAR 2008|0||NIFTY MAR|1||RL|U13|5|B|150|4500|2|C001|"
                                           "C001|Abbott Ltd|P20|||03/03/2008 09:00:00|<null>|OF1|<null>|<null>|<null>|"
                                           "<null>|<null>"};
    // A commodity price may be below zero (settlement prices have been).
    QTest::newRow("MCX-FO negative price")
        << "MCX-FO" << "Online" << "03/03/2008" << IniKeys{}
        << QStringList{eqFo("F1", "FUTIDX", "NIFTY", "27MAR2008", "2", "2", "-37.63", "C001")}
        << QStringList{"F1|11|FUTIDX|NIFTY|27 MAR 2008|0||NIFTY MAR|1||RL|U13|5|S|150|-37.63|2|C001|"
                       "C001|Abbott Ltd|P20|||03/03/2008 09:00:00|<null>|OF1|<null>|<null>|<null>|"
                       "<null>|<null>"};
    // MCX-EQ: never times the lot; a blank series field stays blank.
    QTest::newRow("MCX-EQ") << "MCX-EQ" << "Online" << "03/03/2008" << IniKeys{{"MCX/Version", "3.5"}}
                            << QStringList{eqFo("Q1", "", "ABC", "", "2", "2", "310", "C001")}
                            << QStringList{"Q1|11||ABC||0||ABC MAR|1||RL|U13|5|S|2|310|2|C001|C001|Abbott Ltd|P20|||"
                                           "03/03/2008 09:00:00|<null>|OQ1|<null>|<null>|<null>|<null>|<null>"};
}

// Compares complete staged rows, so a field read from the wrong place fails even when the import
// itself succeeds. The names and types in QFETCH must be those of the columns declared in
// readers_data().
void TestMcxReaders::readers() {
    QFETCH(QString, exchange);
    QFETCH(QString, source);
    QFETCH(QString, sauda);
    QFETCH(IniKeys, settings);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);
    McxFixture f;
    ImportContext c = f.context(exchange, source, sauda, lines, settings);
    const ImportResult r = ImportTrades(c);
    // Checked before the outcome, so that an unexpected message is reported by its text and not
    // just as a wrong outcome number.
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(ImportOutcome::Imported));
    // QCOMPARE wants both sides to be of one type, hence the cast of the list size.
    QCOMPARE(r.staged, qint64(rows.size()));
    QCOMPARE(f.rows(QLatin1String(readercases::kStagedSelect)), rows);
}

void TestMcxReaders::lotMultiplication_data() {
    QTest::addColumn<QString>("iniPrefix");
    QTest::addColumn<IniKeys>("settings");
    QTest::addColumn<QStringList>("quantities");  // GOLD 2, SILVER 2, gold 3
    // GOLD 2 x 100 = 200 and gold 3 x 100 = 300, so the symbol is matched whatever its case.
    // SILVER has no product and keeps its 2. Had the lot of GOLDZ been taken, the values would be
    // 20 and 30.
    const QStringList lots{"200", "2", "300"};
    const QStringList file{"2", "2", "3"};
    QTest::newRow("LotMulti N") << "" << IniKeys{{"MCX/Version", "3.5"}, {"MCX/LotMulti", "N"}} << file;
    // A missing LotMulti counts as yes once the version allows lots; it takes an explicit "N" to
    // turn them off.
    QTest::newRow("LotMulti missing, 3.5") << "" << IniKeys{{"MCX/Version", "3.5"}} << lots;
    QTest::newRow("LotMulti Y, 3.6") << "" << IniKeys{{"MCX/Version", "3.6"}, {"MCX/LotMulti", "Y"}} << lots;
    // LotMulti alone is not enough: without a Version the quantities stay as the file has them.
    QTest::newRow("Version missing") << "" << IniKeys{{"MCX/LotMulti", "Y"}} << file;
    // Multiplication is tied to the versions "3.5" and "3.6" tested above, not to "3.5 or later".
    QTest::newRow("Version 3.7") << "" << IniKeys{{"MCX/Version", "3.7"}} << file;
    // The keys carry the company prefix.
    QTest::newRow("company 2") << "02" << IniKeys{{"MCX/02Version", "3.5"}, {"MCX/LotMulti", "N"}} << lots;
    // There is no fallback to the key without the prefix: for "02" the plain Version counts as
    // missing, so the quantities are not multiplied.
    QTest::newRow("company 2, key of company 1") << "02" << IniKeys{{"MCX/Version", "3.5"}} << file;
}

// Uses the ftp source although Version describes the online layout, which shows that the lot rule
// applies to ftp files as well.
void TestMcxReaders::lotMultiplication() {
    QFETCH(QString, iniPrefix);
    QFETCH(IniKeys, settings);
    QFETCH(QStringList, quantities);
    McxFixture f;
    ImportContext c = f.context(QStringLiteral("MCX"), QStringLiteral("Ftp"), QStringLiteral("19/02/2005"),
                                {ftpWide("M1", "GOLD", "U13", "1", "2", "C001", ""),
                                 ftpWide("M2", "SILVER", "U13", "1", "2", "C001", ""),
                                 ftpWide("M3", "gold", "U13", "1", "3", "C001", "")},
                                settings);
    // Has to be set before the import, which uses it to form the names of the keys it looks up.
    c.iniPrefix = iniPrefix;
    // Another workstation's rows of the same product are not touched.
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, Symbol, TrdQty, UID) VALUES ('X', 'GOLD', 5, 'WS2')"));
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::Imported));
    // Ordering by TradeId gives the rows in the order of the file's lines, which the expected list
    // relies on.
    QCOMPARE(f.rows(QStringLiteral("SELECT TrdQty FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId")), quantities);
    // An update by symbol alone, without the workstation, would have made this 5 x 100 = 500.
    QCOMPARE(f.rows(QStringLiteral("SELECT TrdQty FROM vTrdImp WHERE UID = 'WS2'")), QStringList{"5"});
}

void TestMcxReaders::productWithoutLotStops() {
    // Times a missing lot the quantity would be lost: the import stops and
    // stages nothing. A product without a lot that no line trades is no
    // matter.
    McxFixture f;
    // A null lot and a lot of 0 are both tested, since each must count as no market lot. The
    // product codes are the symbol with an F added, which the message below relies on.
    tradesfixture::insertRows(
        f.db(), QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, MktLot, NseSymbol) VALUES (?, ?, ?, ?)"),
        {{"MCX-FO", "COPPERF", QVariant(), "COPPER"}, {"MCX-FO", "ZINCF", 0, "ZINC"}});
    // The first line of each file trades NIFTY, which has a lot of 75, so an empty table
    // afterwards shows that a good line is dropped along with the bad one.
    for (const QString& symbol : {QStringLiteral("COPPER"), QStringLiteral("ZINC")}) {
        ImportContext c = f.context(QStringLiteral("MCX-FO"), QStringLiteral("Online"), QStringLiteral("03/03/2008"),
                                    {eqFo("F1", "FUTCOM", "NIFTY", "27MAR2008", "1", "2", "4500", "C001"),
                                     eqFo("F2", "FUTCOM", symbol, "27MAR2008", "1", "2", "4500", "C001")});
        // One arg() call fills both places of %1, giving "COPPERF (symbol COPPER)".
        f.prompter.expectMessage(QStringLiteral("The MCX-FO product %1F (symbol %1) has no market lot, so the "
                                                "quantities of its trades cannot be turned into units. Nothing was "
                                                "imported.")
                                     .arg(symbol),
                                 Icon::Critical);
        QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::Stopped));
        QCOMPARE(f.prompter.problems(), QString());
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM vTrdImp")), qint64(0));
    }
    // COPPERF and ZINCF are still in the product table here. Only NIFTY is traded, so the import
    // goes through with 2 x 75 = 150.
    ImportContext c = f.context(QStringLiteral("MCX-FO"), QStringLiteral("Online"), QStringLiteral("03/03/2008"),
                                {eqFo("F1", "FUTCOM", "NIFTY", "27MAR2008", "1", "2", "4500", "C001")});
    QCOMPARE(ImportTrades(c).staged, qint64(1));
    QCOMPARE(f.rows(QStringLiteral("SELECT TrdQty FROM vTrdImp")), QStringList{"150"});
}

void TestMcxReaders::filters_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QStringList>("tradeNos");
    // The party filter compares the code the client-code rule made.
    QTest::newRow("ftp, remarks") << "MCX" << "Ftp" << "" << "REM1" << QStringList{"M3"};
    QTest::newRow("ftp, prefixed code") << "MCX" << "Ftp" << "" << "ZC002" << QStringList{"M4"};
    // The code as the file has it no longer matches, because M4's client has become ZC002 by the
    // time the filter is applied.
    QTest::newRow("ftp, file's code") << "MCX" << "Ftp" << "" << "C002" << QStringList{};
    // M3 would be ZC001 by the prefix, but its remarks REM1 replace that code, so nothing matches.
    QTest::newRow("ftp, client under remarks") << "MCX" << "Ftp" << "" << "ZC001" << QStringList{};
    QTest::newRow("online, prefixed code") << "MCX" << "Online" << "" << "ZC002" << QStringList{"702"};
    QTest::newRow("online, terminal") << "MCX" << "Online" << "U12" << "" << QStringList{"701"};
    // Both filters must hold for the same trade. 701 has the terminal U12 but the client REM1, and
    // 702 has the client ZC002 but the terminal U13, so neither is staged.
    QTest::newRow("online, both") << "MCX" << "Online" << "U12" << "ZC002" << QStringList{};
    // The test body sets a prefix for MCX-FO too; the match on plain C001 shows that it is not
    // applied.
    QTest::newRow("MCX-FO, file's code") << "MCX-FO" << "Online" << "" << "C001" << QStringList{"F1"};
    QTest::newRow("MCX-FO, terminal") << "MCX-FO" << "Online" << "U99" << "" << QStringList{};
}

// The lines are those of readers_data(), chosen by exchange and source, with a trade date that
// suits their layout. Without a Version or ODINFormat setting the online lines must be built with
// both flags false.
void TestMcxReaders::filters() {
    QFETCH(QString, exchange);
    QFETCH(QString, source);
    QFETCH(QString, userId);
    QFETCH(QString, party);
    QFETCH(QStringList, tradeNos);
    McxFixture f;
    QStringList lines;
    QString sauda = QStringLiteral("03/03/2008");
    if (exchange == QLatin1String("MCX-FO")) {
        lines = {eqFo("F1", "FUTIDX", "NIFTY", "27MAR2008", "1", "2", "4500", "C001")};
    } else if (source == QLatin1String("Ftp")) {
        sauda = QStringLiteral("19/02/2005");
        lines = {ftpWide("M3", "GOLD", "U13", "1", "2", "C001", "REM1"),
                 ftpWide("M4", "SILVER", "U13", "2", "3", "C002", "")};
    } else {
        lines = {online(false, false, "701", "GOLD", "5000", "CE", "U12", "1", "2", "C001", "REM1"),
                 online(false, false, "702", "SILVER", "-", "", "U13", "2", "4", "C002", "")};
    }
    IniKeys settings = kPrefixAndRemarks;
    settings.insert(QStringLiteral("MCX-FO/ClientCodeAddition"), QStringLiteral("Z"));
    ImportContext c = f.context(exchange, source, sauda, lines, settings);
    c.userIdFilter = userId;
    c.partyFilter = party;
    // A filter that lets no trade through is still a completed import, not a stop or an error.
    QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::Imported));
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo FROM vTrdImp WHERE UID = 'WS1' ORDER BY TradeId")), tradeNos);
}

void TestMcxReaders::badLines_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sauda");
    QTest::addColumn<IniKeys>("settings");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    const QString wide = ftpWide("M3", "GOLD", "U13", "1", "2", "C001", "");
    const QString line = online(false, false, "701", "GOLD", "5000", "CE", "U12", "1", "2", "C001", "");
    const QString fo = eqFo("F1", "FUTIDX", "NIFTY", "27MAR2008", "1", "2", "4500", "C001");
    // The heading has all 31 fields, so it passes the field count and is stopped at the date. A
    // heading is not skipped, and the good line after it does not save the import.
    QTest::newRow("ftp heading") << "MCX" << "Ftp" << "19/02/2005" << IniKeys{}
                                 << QStringList{fields(31, {{0, "TradeNo"}, {24, "TradeTime"}}), wide}
                                 << readercases::mismatch(1, 24, "TradeTime", readercases::kNotADate);
    // A wide line read on 18/02/2005 has no date where the narrow layout
    // looks for it.
    QTest::newRow("ftp wide line, narrow date") << "MCX" << "Ftp" << "18/02/2005" << IniKeys{}
                                                << QStringList{QString(wide).replace("19/02/2005", "18/02/2005")}
                                                << readercases::mismatch(1, 22, "", readercases::kNotADate);
    // The fault is on the second line, so the first has already been read as good when the import
    // stops; badLines() checks that it does not stay staged.
    QTest::newRow("ftp expiry") << "MCX" << "Ftp" << "19/02/2005" << IniKeys{}
                                << QStringList{wide, QString(wide).replace("05MAY2005", "05XYZ2005")}
                                << "Line 2, field 5 (expiry date): \"05XYZ2005\" is not a date.";
    // Keeping fields 0 to 26 leaves 27 fields, one short of the layout.
    QTest::newRow("ftp narrow too few fields") << "MCX" << "Ftp" << "18/02/2005" << IniKeys{}
                                               << QStringList{ftpNarrow("M1", "GOLD", "U12", "1", "2", "C001").section(
                                                      u',', 0, 26)}
                                               << "Line 1: 27 fields; the file's layout has 28.";
    // The remarks field is read on every line, whatever UserRemarks says.
    QTest::newRow("online without remarks") << "MCX" << "Online" << "03/03/2008" << IniKeys{}
                                            << QStringList{line.section(u',', 0, 29)}
                                            << "Line 1: 30 fields; the file's layout has 31.";
    // The remarks are in field 27 + 1 = 28, so the line needs 29 fields; the cut after field 27
    // leaves 28.
    QTest::newRow("online 3.6 ODIN No without remarks")
        << "MCX" << "Online" << "03/03/2008" << IniKeys{{"MCX/Version", "3.6"}, {"MCX/ODINFormat", "No"}}
        << QStringList{online(true, true, "703", "GOLD", "5000", "CE", "U13", "1", "2", "C001", "").section(u',', 0, 27)}
        << "Line 1: 28 fields; the file's layout has 29.";
    // Digits followed by a letter are refused as a whole; the reader must not take the leading 2.
    QTest::newRow("online quantity") << "MCX" << "Online" << "03/03/2008" << IniKeys{}
                                     << QStringList{online(false, false, "701", "GOLD", "5000", "CE", "U12", "1", "2x",
                                                           "C001", "")}
                                     << "Line 1, field 15 (quantity): \"2x\" is not a number.";
    // The file gives the side as a number, staged as B for 1 and S for 2, so the letter B itself
    // is refused.
    QTest::newRow("MCX-FO buy/sell") << "MCX-FO" << "Online" << "03/03/2008" << IniKeys{}
                                     << QStringList{fo, eqFo("F2", "FUTIDX", "NIFTY", "27MAR2008", "B", "2", "1", "C1")}
                                     << "Line 2, field 15 (buy/sell): \"B\" is not a number.";
    QTest::newRow("MCX-FO price") << "MCX-FO" << "Online" << "03/03/2008" << IniKeys{}
                                  << QStringList{eqFo("F2", "FUTIDX", "NIFTY", "27MAR2008", "1", "2", "", "C1")}
                                  << "Line 1, field 17 (price): \"\" is not a number.";
    // Contrast with MCX-FO, where -37.63 is accepted in readers_data(): the sign check depends on
    // the exchange.
    QTest::newRow("MCX-EQ negative price") << "MCX-EQ" << "Online" << "03/03/2008" << IniKeys{}
                                           << QStringList{eqFo("Q1", "", "ABC", "", "2", "2", "-310", "C001")}
                                           << "Line 1, field 17 (price): \"-310\" is negative.";
    // The quantity is checked as the file gives it, in lots, so the message quotes 2.5 and not a
    // product with the lot.
    QTest::newRow("MCX-FO fractional quantity") << "MCX-FO" << "Online" << "03/03/2008" << IniKeys{}
                                                << QStringList{eqFo("F2", "FUTIDX", "NIFTY", "27MAR2008", "1", "2.5",
                                                                    "1", "C1")}
                                                << "Line 1, field 16 (quantity): \"2.5\" is not a whole number.";
    // A blank expiry stops an MCX-FO line, while the MCX-EQ row in readers_data() is imported with
    // one.
    QTest::newRow("MCX-FO expiry") << "MCX-FO" << "Online" << "03/03/2008" << IniKeys{}
                                   << QStringList{eqFo("F2", "FUTIDX", "NIFTY", "", "1", "2", "1", "C1")}
                                   << "Line 1, field 5 (expiry date): \"\" is not a date.";
}

// A bad line stops the whole import with one critical message that names the line. The message
// must be registered with the prompter before ImportTrades runs.
void TestMcxReaders::badLines() {
    QFETCH(QString, exchange);
    QFETCH(QString, source);
    QFETCH(QString, sauda);
    QFETCH(IniKeys, settings);
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    McxFixture f;
    // One row left from an earlier import of this workstation, WS1, and one that belongs to WS2.
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID) VALUES ('OLD', 'WS1'), ('OTHER', 'WS2')"));
    ImportContext c = f.context(exchange, source, sauda, lines, settings);
    f.prompter.expectMessage(message, Icon::Critical);
    const ImportResult r = ImportTrades(c);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(ImportOutcome::Stopped));
    // OLD is gone even though the import stopped, so a failed run leaves this workstation with no
    // staged rows at all and not with stale ones. The row of WS2 must survive.
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo || '@' || UID FROM vTrdImp")), QStringList{"OTHER@WS2"});
}

// With no reader for the combination the import reports NotRun without a message, and it does so
// before clearing anything: OLD is still there, unlike after a bad line.
void TestMcxReaders::equityAndFoHaveNoFtpReader() {
    McxFixture f;
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, UID) VALUES ('OLD', 'WS1')"));
    for (const QString& exchange : {QStringLiteral("MCX-EQ"), QStringLiteral("MCX-FO")}) {
        ImportContext c =
            f.context(exchange, QStringLiteral("Ftp"), QStringLiteral("03/03/2008"),
                      {eqFo("F1", "FUTIDX", "NIFTY", "27MAR2008", "1", "2", "4500", "C001")});
        QCOMPARE(int(ImportTrades(c).outcome), int(ImportOutcome::NotRun));
    }
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo FROM vTrdImp")), QStringList{"OLD"});
}

void TestMcxReaders::savedTradesCarryUnitsAndTheTerminalsBroker() {
    // From the file to the trades: the save sees quantities in units and
    // takes the mapped terminal's broker as the counter side.
    McxFixture f;
    // Version "3.5" turns on the lots, so 2 and 1 are staged as 200 and 100. The first trade is a
    // buy through the mapped terminal U12, the second a sale through the unmapped U13.
    ImportContext c = f.context(QStringLiteral("MCX"), QStringLiteral("Online"), QStringLiteral("03/03/2008"),
                                {online(false, false, "701", "GOLD", "0", "", "U12", "1", "2", "C001", ""),
                                 online(false, false, "702", "GOLD", "0", "", "U13", "2", "1", "C001", "")},
                                {{"MCX/Version", "3.5"}});
    QCOMPARE(ImportTrades(c).staged, qint64(2));
    SaveContext s = f.saveContext();
    // The exchange and settlement are those given to the import, and they come back in the saved
    // trades.
    s.exchange = QStringLiteral("MCX");
    s.settlement = QStringLiteral("M001");
    // The question has to be answered with Yes before the save reports success, so the two
    // expectations are registered in that order.
    f.prompter.expectYesNo(kSaveQuestion, Answer::Yes).expectMessage(kTradeSaved, Icon::Information);
    QCOMPARE(int(SaveImportedTrades(s).outcome), int(SaveOutcome::Saved));
    QCOMPARE(f.prompter.problems(), QString());
    // The product code is GOLDM, an F and the expiry 05APR2008 as 080405. In the buy the account
    // T1AC is the buyer and the terminal's broker BRK2 the seller; in the sale C001 is the seller
    // and, with no mapped terminal, BRK1 stands opposite. Ucc keeps the file's client C001 in
    // both, although the first trade is booked to T1AC.
    QCOMPARE(f.rows(QStringLiteral("SELECT TrdNo, ExCode, SettCode, ScpCode, Qty, Price, Buyer, Seller, Ucc FROM Trade "
                                   "ORDER BY TrdNo")),
             (QStringList{"701|MCX|M001|GOLDMF080405|200|9100|T1AC|BRK2|C001",
                          "702|MCX|M001|GOLDMF080405|100|9100|BRK1|C001|C001"}));
}

// Runs the tests without a GUI application; the dialogs are answered by the fixture's prompter.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestMcxReaders)
#include "tst_mcxreaders.moc"
