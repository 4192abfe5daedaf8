// The derivative series entry's rules: the types of each exchange, the
// multipliers that can be typed, the field checks, the code and name of the
// series code rule, adding (duplicates refused) and editing (the trades'
// name and multiplier in the same transaction, refused while a trade of the
// series lies in a billed settlement).

#include "SeriesEntry.h"
#include "SeriesFixture.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

// Feeds the series entry functions text as it would be typed and compares the results with fixed
// answers. The first slots work on strings alone. The later ones create a fixture, load its rows
// with products(), series() or splitData(), call a function on its database and read the tables
// back with SQL. The fixture is local to its slot, so the loading calls in a slot decide which
// rows it can rely on. A refused save comes back as a SeriesSave value, while a failure inside
// SQLite arrives as a thrown DbError.
class TestSeriesEntry : public QObject {
    Q_OBJECT
private slots:
    void typesByExchange();
    // Qt Test pairs a slot with the slot of the same name plus _data and runs it once for each
    // row, so the two must be renamed together.
    void fieldChecks_data();
    void fieldChecks();
    void generatedCodeAndName_data();
    void generatedCodeAndName();
    void completeness();
    void productAndSeriesLookups();
    void addWritesEveryColumn();
    void addDuplicateRefused();
    void editRewritesSeriesAndItsTrades();
    void editRefusedWhileTradesAreBilled();
    void editIsOneTransaction();
    void readOnlyDatabaseThrowsDatabaseText();
};

namespace {
// A complete series for the tests to copy and then spoil or alter. The code has to agree with the
// other fields: ABC, F for a future, then 24/04/2008 written as 080424. Numbers are text here
// because SeriesValues holds them as typed.
SeriesValues future() {
    SeriesValues v;
    v.exCode = QStringLiteral("NSE-FO");
    v.productCode = QStringLiteral("ABC");
    v.scpType = QStringLiteral("FUTSTK");
    v.mktLot = QStringLiteral("50");
    v.multiplier = QStringLiteral("1");
    v.quotMultiplier = QStringLiteral("1");
    v.strikePrice = QStringLiteral("0");
    v.expiryDate = QStringLiteral("24/04/2008");
    v.nseSymbol = QStringLiteral("ABC");
    v.scpCode = QStringLiteral("ABCF080424");
    v.scpName = QStringLiteral("ABC APR FUT");
    return v;
}
} // namespace

// The whole exchange code decides the list: MCX-FO gets the types of NSE-FO, not those of MCX.
// Comparing lists also fixes the order of the types.
void TestSeriesEntry::typesByExchange() {
    const QStringList fo{"FUTIDX", "FUTIVX", "FUTSTK", "OPTIDX", "OPTSTK"};
    QCOMPARE(seriesTypes(QStringLiteral("NSE-FO")), fo);
    QCOMPARE(seriesTypes(QStringLiteral("BSE-FO")), fo);
    QCOMPARE(seriesTypes(QStringLiteral("MCX-FO")), fo);
    QCOMPARE(seriesTypes(QStringLiteral("NSE-CD")), (QStringList{"FUTCUR", "OPTCUR"}));
    QCOMPARE(seriesTypes(QStringLiteral("BSE-CD")), (QStringList{"FUTCUR", "OPTCUR"}));
    QCOMPARE(seriesTypes(QStringLiteral("MCX")), (QStringList{"FUTCOM", "FUTIDX", "OPTFUT"}));
    // NSE-EQ shares the type list of MCX, yet its multipliers are locked below, so one rule cannot
    // be derived from the other.
    QCOMPARE(seriesTypes(QStringLiteral("NSE-EQ")), (QStringList{"FUTCOM", "FUTIDX", "OPTFUT"}));
    for (const char* ex : {"MCX", "NCDEX", "NSE-CD", "BSE-CD"})
        QVERIFY(seriesMultipliersEditable(QString::fromLatin1(ex)));
    for (const char* ex : {"NSE-FO", "BSE-FO", "MCX-FO", "NSE-EQ", "NSEL-EQ"})
        QVERIFY(!seriesMultipliersEditable(QString::fromLatin1(ex)));
    // OPTFUT contains both OPT and FUT and must count as an option; searching for FUT anywhere in
    // the type would get it wrong.
    QVERIFY(isOptionType(QStringLiteral("OPTFUT")));
    QVERIFY(!isOptionType(QStringLiteral("FUTCOM")));
    QVERIFY(seriesHelpText().startsWith(QStringLiteral("SERIES CODE FORMAT :\r\n\r\nBse Code\r\n")));
    QVERIFY(seriesHelpText().endsWith(QStringLiteral("\r\n  OPTSTK -> 'RELIANCE MAR 300 CA'")));
}

void TestSeriesEntry::fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reset");  // "-" for none
    // Text that is no number and a number out of range give different messages, but both put back
    // 0, a value that would itself fail this check.
    QTest::newRow("lot text") << "lot" << "abc" << "Market Lot must be numeric." << "0";
    QTest::newRow("lot zero") << "lot" << "0" << "Market lot must be grater than zero." << "0";
    QTest::newRow("lot negative") << "lot" << "-5" << "Market lot must be grater than zero." << "0";
    QTest::newRow("lot") << "lot" << " 75 " << "" << "-";
    // A bad multiplier brings a message but leaves the typed text alone, unlike the quot.
    // multiplier below, which goes back to 1.
    QTest::newRow("multiplier text") << "mult" << "x" << "Invalid multiplier." << "-";
    QTest::newRow("multiplier") << "mult" << "10" << "" << "-";
    QTest::newRow("quot text") << "quot" << "" << "Invalid quot. multiplier." << "1";
    QTest::newRow("quot") << "quot" << "100" << "" << "-";
    QTest::newRow("strike text") << "strike" << "1e" << "Strike price must be numeric." << "0";
    QTest::newRow("strike negative") << "strike" << "-1" << "Strike price can not be less than zero." << "0";
    // Zero passes as a strike, whereas the lot must be above zero; the two lower bounds differ.
    QTest::newRow("strike zero") << "strike" << "0" << "" << "-";
}

void TestSeriesEntry::fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, reset);
    FieldCheck c;
    // The last branch treats any other field name as a strike, so a new check needs its own branch
    // or its rows would run against the strike rule.
    if (field == QLatin1String("lot")) c = checkSeriesMktLot(text);
    else if (field == QLatin1String("mult")) c = checkSeriesMultiplier(text);
    else if (field == QLatin1String("quot")) c = checkSeriesQuotMultiplier(text);
    else c = checkSeriesStrikePrice(text);
    QCOMPARE(c.message, message);
    // An absent reset becomes the dash used in the rows, which keeps it distinct from a reset to
    // some text.
    QCOMPARE(c.reset.value_or(QStringLiteral("-")), reset);
}

// The expiry is set in the test to 27/03/2008, which is why it shows as 080327 in the codes, as
// MAR in the future's name and as 27MAR in the option names.
void TestSeriesEntry::generatedCodeAndName_data() {
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("strike");
    QTest::addColumn<QString>("opType");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("future") << "ABC" << "ABC" << "FUTSTK" << "0" << "" << "ABCF080327" << "ABC MAR FUT";
    // An option has P after the product code for CE and PE alike; the ending tells them apart. The
    // strike is written with four decimals, so 300 becomes 300.0000.
    QTest::newRow("option") << "ABC" << "ABC" << "OPTSTK" << "300" << "CE" << "ABCP080327 300.0000 CE"
                            << "ABC 27MAR 300.0000 CE";
    QTest::newRow("code on the product, name on the symbol, upper case")
        << "xyz" << "xyzsym" << "OPTFUT" << "12.5" << "pe" << "XYZP080327 12.5000 PE" << "XYZSYM 27MAR 12.5000 PE";
}

void TestSeriesEntry::generatedCodeAndName() {
    QFETCH(QString, product);
    QFETCH(QString, symbol);
    QFETCH(QString, type);
    QFETCH(QString, strike);
    QFETCH(QString, opType);
    SeriesValues v;
    v.productCode = product;
    v.nseSymbol = symbol;
    v.scpType = type;
    v.strikePrice = strike;
    v.opType = opType;
    v.expiryDate = QStringLiteral("27/03/2008");
    const auto made = generateSeriesCode(v);
    // QVERIFY leaves the test when the optional is empty, so made is not dereferenced without a
    // value.
    QVERIFY(made);
    QTEST(made->first, "code");
    QTEST(made->second, "name");
    // February has no 31st. All other fields are still valid, so the date alone must give an empty
    // result, not a code built from a date rolled into March.
    v.expiryDate = QStringLiteral("31/02/2008");
    QVERIFY(!generateSeriesCode(v));
}

void TestSeriesEntry::completeness() {
    QVERIFY(seriesComplete(future()));
    // The member pointer lets one helper spoil any text field. It starts from a new copy on each
    // call, so the result depends on that single field.
    auto without = [](QString SeriesValues::*field, const QString& text) {
        SeriesValues v = future();
        v.*field = text;
        return seriesComplete(v);
    };
    QVERIFY(!without(&SeriesValues::exCode, ""));
    QVERIFY(!without(&SeriesValues::scpType, ""));
    QVERIFY(!without(&SeriesValues::productCode, " "));
    QVERIFY(!without(&SeriesValues::scpCode, ""));
    QVERIFY(!without(&SeriesValues::scpName, ""));
    QVERIFY(!without(&SeriesValues::nseSymbol, ""));
    QVERIFY(!without(&SeriesValues::mktLot, "x"));
    QVERIFY(!without(&SeriesValues::multiplier, ""));
    QVERIFY(!without(&SeriesValues::quotMultiplier, "q"));
    // A future has no option type; the strike is not part of the test.
    QVERIFY(without(&SeriesValues::opType, ""));
}

void TestSeriesEntry::productAndSeriesLookups() {
    seriesfixture::Fixture f;
    f.products();
    f.series();
    const auto p = seriesProduct(*f.ctx.vDb, QStringLiteral("MCX"), QStringLiteral(" gold "));
    QVERIFY(p);
    QCOMPARE(p->name, QStringLiteral("Gold"));
    QCOMPARE(p->nseSymbol, QStringLiteral("GOLD"));
    QCOMPARE((QStringList{p->mktLot, p->multiplier, p->quotMultiplier}), (QStringList{"1", "10", "100"}));
    QVERIFY(!seriesProduct(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("GOLD")));
    // The quote must be matched as an ordinary character. Joined into the SQL as it stands, it
    // would end the literal, and OR 1=1 would then find a product.
    QVERIFY(!seriesProduct(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("' OR 1=1 --")));
    QVERIFY(seriesCodeExists(*f.ctx.vDb, QStringLiteral(" goldf080405 ")));
    // The beginning of an existing code is not a match; the whole code has to agree.
    QVERIFY(!seriesCodeExists(*f.ctx.vDb, QStringLiteral("GOLDF08")));
    const auto s = readSeries(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("ABCP080327 300.0000 CE"));
    QVERIFY(s);
    QCOMPARE(s->opType, QStringLiteral("CE"));
    // The strike comes back as 300 although the code spells it 300.0000, so joining the fields as
    // read would not give the code again.
    QCOMPARE(s->strikePrice, QStringLiteral("300"));
    QVERIFY(!readSeries(*f.ctx.vDb, QStringLiteral("MCX"), QStringLiteral("ABCF080327")));
}

void TestSeriesEntry::addWritesEveryColumn() {
    // series() is left out on purpose: the SELECT below has no WHERE and expects exactly one row.
    seriesfixture::Fixture f;
    SeriesValues v = future();
    v.scpName = QStringLiteral(" ABC APR FUT ");
    v.mktLot = QStringLiteral(" 75 ");
    QCOMPARE(addSeries(*f.ctx.vDb, v), SeriesSave::Saved);
    // Typed numbers are stored as numbers and the expiry as dd/MM/yyyy text. The outer blanks are
    // gone, so " 75 " is stored as 75.
    QCOMPARE(f.rows(QStringLiteral("SELECT ExCode, ScpCode, ScpName, StrikePrice, ExpiryDate, MktLot, Multiplier, "
                                   "QuotMultiplier, ScpType, OpType, NseSymbol, ProductCode FROM Script")),
             (QList<QVariantList>{{"NSE-FO", "ABCF080424", "ABC APR FUT", 0.0, "24/04/2008", 75.0, 1.0, 1.0, "FUTSTK",
                                   "", "ABC", "ABC"}}));
}

void TestSeriesEntry::addDuplicateRefused() {
    seriesfixture::Fixture f;
    f.series();
    SeriesValues v = future();
    v.scpCode = QStringLiteral("abcf080327");
    // The same exchange and code, whatever the symbol.
    v.nseSymbol = QStringLiteral("OTHER");
    QCOMPARE(addSeries(*f.ctx.vDb, v), SeriesSave::Duplicate);
    // Another exchange may have the code.
    v.exCode = QStringLiteral("MCX");
    QCOMPARE(addSeries(*f.ctx.vDb, v), SeriesSave::Saved);
    QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM Script WHERE ScpCode = 'ABCF080327'")),
             (QList<QVariantList>{{2}}));
}

void TestSeriesEntry::editRewritesSeriesAndItsTrades() {
    seriesfixture::Fixture f;
    f.series();
    f.splitData();
    // Starting from the stored values lets the fields not set below be written back unchanged. The
    // result is dereferenced without a test, so series() has to run first.
    SeriesValues v = *readSeries(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("ABCF080327"));
    v.scpName = QStringLiteral("ABC MARCH FUT ");
    v.multiplier = QStringLiteral("2");
    v.expiryDate = QStringLiteral("28/03/2008");
    v.mktLot = QStringLiteral("25");
    QCOMPARE(editSeries(*f.ctx.vDb, v), SeriesSave::Saved);
    QCOMPARE(f.rows(QStringLiteral("SELECT ScpName, ExpiryDate, MktLot, Multiplier FROM Script "
                                   "WHERE ScpCode = 'ABCF080327'")),
             (QList<QVariantList>{{"ABC MARCH FUT", "28/03/2008", 25.0, 2.0}}));
    // Only the name and multiplier of its trades change.
    QCOMPARE(f.rows(QStringLiteral("SELECT ScpName, Multiplier, Qty, Price, BuyerPrice FROM Trade "
                                   "WHERE ScpCode = 'ABCF080327'")),
             (QList<QVariantList>{{"ABC MARCH FUT", 2.0, 7.0, 10.0, 10.0}}));
    // DISTINCT folds the other series' trades into one row, so if the edit reached just some of
    // them, a second name would appear.
    QCOMPARE(f.rows(QStringLiteral("SELECT DISTINCT ScpName FROM Trade WHERE ScpCode = 'XYZF080424'")),
             (QList<QVariantList>{{"XYZ APR FUT"}}));
}

void TestSeriesEntry::editRefusedWhileTradesAreBilled() {
    seriesfixture::Fixture f;
    f.series();
    f.splitData();
    SeriesValues v = *readSeries(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("XYZF080424"));
    v.multiplier = QStringLiteral("5");
    v.scpName = QStringLiteral("NEW NAME");
    QCOMPARE(editSeries(*f.ctx.vDb, v), SeriesSave::Billed);
    // The refusal has to come before either table is written, so both the series and its trades
    // are read back with their old multiplier.
    QCOMPARE(f.rows(QStringLiteral("SELECT ScpName, Multiplier FROM Script WHERE ScpCode = 'XYZF080424'")),
             (QList<QVariantList>{{"xyz apr fut", 1.0}}));
    QCOMPARE(f.rows(QStringLiteral("SELECT DISTINCT Multiplier FROM Trade WHERE ScpCode = 'XYZF080424'")),
             (QList<QVariantList>{{1.0}}));
    // With the bills deleted the edit goes through.
    f.ctx.vDb->exec(QStringLiteral("UPDATE Settlement SET BillPrc = 0"));
    // The same values are passed again: the billed state is looked up on each call.
    QCOMPARE(editSeries(*f.ctx.vDb, v), SeriesSave::Saved);
    QCOMPARE(f.rows(QStringLiteral("SELECT DISTINCT Multiplier FROM Trade WHERE ScpCode = 'XYZF080424'")),
             (QList<QVariantList>{{5.0}}));
}

void TestSeriesEntry::editIsOneTransaction() {
    seriesfixture::Fixture f;
    f.series();
    f.splitData();
    // RAISE(ABORT) undoes the failing statement alone and leaves SQLite's transaction open, so a
    // series row already updated goes back only if editSeries rolls back. The trigger covers
    // updates of Trade and lets writes to Script through.
    f.ctx.vDb->exec(QStringLiteral("CREATE TRIGGER NoTradeEdit BEFORE UPDATE ON Trade "
                                   "BEGIN SELECT RAISE(ABORT, 'trades are locked'); END"));
    SeriesValues v = *readSeries(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("ABCF080327"));
    v.multiplier = QStringLiteral("3");
    try {
        editSeries(*f.ctx.vDb, v);
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("trades are locked")), qPrintable(e.text()));
    }
    // The series keeps its multiplier: no half-done edit.
    QCOMPARE(f.rows(QStringLiteral("SELECT Multiplier FROM Script WHERE ScpCode = 'ABCF080327'")),
             (QList<QVariantList>{{1.0}}));
    // A transaction left open by the exception would take in later writes on this connection.
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
}

void TestSeriesEntry::readOnlyDatabaseThrowsDatabaseText() {
    seriesfixture::Fixture f;
    f.series();
    // The rows are loaded before this call, since series() has to write to the database too.
    f.readOnly();
    for (int i = 0; i < 2; ++i) {
        try {
            SeriesValues v = future();
            if (i == 0)
                addSeries(*f.ctx.vDb, v);
            else {
                // An edit needs an existing row, so the code is pointed at one that series()
                // loaded.
                v.scpCode = QStringLiteral("ABCF080327");
                editSeries(*f.ctx.vDb, v);
            }
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("readonly"), Qt::CaseInsensitive), qPrintable(e.text()));
        }
    }
}

QTEST_MAIN(TestSeriesEntry)
#include "tst_seriesentry.moc"
