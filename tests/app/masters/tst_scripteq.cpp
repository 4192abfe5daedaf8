// The equity product entry's rules: the box checks and their messages,
// the save's checks, adding (duplicates of code or exchange symbol refused),
// editing (the series of the symbol get the product's code), and a save
// inside a caller's open transaction.

#include "ProductsFixture.h"
#include "ScriptEq.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

// Follows a product from typed text to stored row. The box checks return a message, an icon and an
// optional reset text; checkProductSave judges the whole entry and names the box to focus;
// addProduct and editProduct store it, and loadProduct reads it back as text. Tests that use the
// database fill a fixture of their own and share no rows. The declaration here must come before
// the slots that use the optional as a test column, because Qt Test handles column types through
// the metatype system.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestScriptEq : public QObject {
    Q_OBJECT
private slots:
    void exchanges();
    void boxChecks_data();
    void boxChecks();
    void codeCheck();
    void saveChecks_data();
    void saveChecks();
    void addWritesEveryColumn();
    void addRefusesCodeOrSymbolOfTheExchange();
    void editGivesCodeToUnnamedSeries();
    void loadReadsTheRow();
    void saveInsideOpenTransactionIsASavepoint();
    void databaseErrorLeavesNothing();
};

// The expected answers are worked out from the code's own spelling, so an exchange added to
// kExchangeCodes is tested without a new case. NSE-EQ, for example, must be cash without
// multipliers, and NSE-FO the reverse.
void TestScriptEq::exchanges() {
    for (const QString& ex : kExchangeCodes) {
        const bool cash = ex.endsWith(QLatin1String("-EQ"));
        QCOMPARE(isCashExchange(ex), cash);
        // Exchanges without the -FO suffix that use multipliers have to be named here one by one.
        const bool mult = ex.endsWith(QLatin1String("-FO")) || ex == QLatin1String("MCX") ||
                          ex == QLatin1String("NCDEX") || ex == QLatin1String("NSE-CD") || ex == QLatin1String("BSE-CD");
        QCOMPARE(multipliersEnabled(ex), mult);
    }
    // No exchange chosen yet: the multipliers stay off.
    QVERIFY(!multipliersEnabled(QString()));
}

void TestScriptEq::boxChecks_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<std::optional<QString>>("reset");
    const std::optional<QString> none;
    const std::optional<QString> zero = QStringLiteral("0");
    // An optional holding an empty string is not an empty optional: the first gives a reset text
    // that happens to be empty, the second gives no reset text. The comparison in boxChecks tells
    // them apart.
    const std::optional<QString> empty = QString();
    QTest::newRow("exchange blank") << "exchange" << "" << "Invalid Exchange." << none;
    QTest::newRow("exchange") << "exchange" << "NSE-EQ" << "" << none;
    QTest::newRow("name blank") << "name" << "  " << "Invalid product name." << empty;
    QTest::newRow("name") << "name" << "Acc" << "" << none;
    QTest::newRow("lot text") << "lot" << "abc" << "Market lot must be numeric." << zero;
    // An empty lot fails as not numeric, before its size is looked at. So "" and "abc" share one
    // message, while "0" and "-5" get the other.
    QTest::newRow("lot empty") << "lot" << "" << "Market lot must be numeric." << zero;
    QTest::newRow("lot zero") << "lot" << "0" << "Market Lot must be grater than zero." << zero;
    QTest::newRow("lot negative") << "lot" << "-5" << "Market Lot must be grater than zero." << zero;
    // Blanks around the number are accepted, and a lot need not be whole.
    QTest::newRow("lot") << "lot" << " 2.5 " << "" << none;
    QTest::newRow("mult text") << "mult" << "x" << "Multiplier must be numeric." << zero;
    // The value is judged, not the spelling: "0.0" is zero as much as "0".
    QTest::newRow("mult zero") << "mult" << "0.0" << "Multiplier must be grater than zero." << zero;
    QTest::newRow("mult") << "mult" << "100" << "" << none;
    // The whole text must be a number; a leading digit is not enough.
    QTest::newRow("quot text") << "quot" << "1x" << "Quot. Multiplier must be numeric." << zero;
    QTest::newRow("quot negative") << "quot" << "-1" << "Quot. Multiplier must be grater than zero." << zero;
    QTest::newRow("quot") << "quot" << "10" << "" << none;
    QTest::newRow("symbol blank") << "symbol" << " " << "Nse symbol must be entered." << none;
    QTest::newRow("symbol space") << "symbol" << "TATA STEEL" << "Symbol can not contain blank spaces." << none;
    // The trailing space alone makes this fail, so the symbol is not trimmed before the search for
    // blanks. A symbol of nothing but a space gets the message for a missing entry instead.
    QTest::newRow("symbol padded") << "symbol" << "ACC " << "Symbol can not contain blank spaces." << none;
    QTest::newRow("symbol") << "symbol" << "ACC" << "" << none;
    QTest::newRow("short blank") << "short" << "" << "Nse short must be entered." << none;
    QTest::newRow("short") << "short" << "EQ" << "" << none;
    // The exchange travels in the box name, after the space, because the ISIN is required on a
    // cash exchange and optional on NSE-FO.
    QTest::newRow("isin cash blank") << "isin NSE-EQ" << " " << "ISIN must be entered." << none;
    QTest::newRow("isin cash") << "isin BSE-EQ" << "INE" << "" << none;
    QTest::newRow("isin fo blank") << "isin NSE-FO" << "" << "" << none;
}

void TestScriptEq::boxChecks() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(std::optional<QString>, reset);
    FieldCheck c;
    // A box name that matches none of these goes to the ISIN check, with everything after the
    // first space as its exchange: "isin NSE-FO" gives "NSE-FO".
    if (box == QLatin1String("exchange")) c = checkProductExchange(text);
    else if (box == QLatin1String("name")) c = checkProductName(text);
    else if (box == QLatin1String("lot")) c = checkMarketLot(text);
    else if (box == QLatin1String("mult")) c = checkMultiplier(text);
    else if (box == QLatin1String("quot")) c = checkQuotMultiplier(text);
    else if (box == QLatin1String("symbol")) c = checkSymbol(text);
    else if (box == QLatin1String("short")) c = checkShort(text);
    else c = checkIsin(box.section(u' ', 1), text);
    QCOMPARE(c.message, message);
    // passed() must agree with the message in both directions: no message means passed, and a
    // message means failed.
    QCOMPARE(c.passed(), message.isEmpty());
    // Icon and reset are compared for failures only; after a pass they carry nothing the table
    // describes.
    if (!message.isEmpty()) {
        QCOMPARE(c.icon, Icon::Critical);
        QCOMPARE(c.reset, reset);
    }
}

// Unlike the other box checks this one takes the database, because it also looks for a duplicate.
// The cases go from the form of the code to that lookup.
void TestScriptEq::codeCheck() {
    productsfixture::Fixture f;
    f.products();
    Database& db = *f.ctx.vDb;
    FieldCheck c = checkProductCode(db, QStringLiteral("NSE-EQ"), QStringLiteral("  "));
    QCOMPARE(c.message, QStringLiteral("Invalid product code."));
    QCOMPARE(c.reset, std::optional<QString>(QString()));
    c = checkProductCode(db, QStringLiteral("NSE-EQ"), QStringLiteral("AB C"));
    QCOMPARE(c.message, QStringLiteral("Code can not contain blank spaces."));
    // A code with a blank in it gets no reset text, whereas a blank code and a duplicate reset to
    // an empty one.
    QVERIFY(!c.reset);
    // A leading space is refused, not trimmed away.
    c = checkProductCode(db, QStringLiteral("NSE-EQ"), QStringLiteral(" NEW"));
    QCOMPARE(c.message, QStringLiteral("Code can not contain blank spaces."));
    // A code of the exchange, in any letter case, is a duplicate (warning icon).
    c = checkProductCode(db, QStringLiteral("NSE-EQ"), QStringLiteral("infy"));
    QCOMPARE(c.message, QStringLiteral("Duplicate product code found !"));
    QCOMPARE(c.icon, Icon::Exclamation);
    QCOMPARE(c.reset, std::optional<QString>(QString()));
    // The same code on another exchange is new; a quote is only a character.
    QVERIFY(checkProductCode(db, QStringLiteral("BSE-EQ"), QStringLiteral("INFY")).passed());
    // A quote placed in the statement's text would break the lookup; bound as a value it finds no
    // such code and the check passes.
    QVERIFY(checkProductCode(db, QStringLiteral("NSE-EQ"), QStringLiteral("O'B")).passed());
}

void TestScriptEq::saveChecks_data() {
    QTest::addColumn<QStringList>("boxes");  // exchange, code, name, lot, mult, quot, symbol, short, isin
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    // The focus goes through the table as an int, so ProductFocus needs no metatype of its own.
    const int none = int(ProductFocus::None), isin = int(ProductFocus::Isin);
    const QStringList ok = {"NSE-EQ", "TCS", "Tata Consultancy", "1", "1", "1", "TCS", "EQ", "INE467B01029"};
    // An incomplete entry: the focus goes to the box that is missing.
    const ProductFocus boxFocus[] = {ProductFocus::Exchange,   ProductFocus::Code,           ProductFocus::Name,
                                     ProductFocus::MarketLot,  ProductFocus::Multiplier,     ProductFocus::QuotMultiplier,
                                     ProductFocus::Symbol,     ProductFocus::Short};
    // The baseline must pass, because the cases below change a copy of it and blame the failure on
    // that change.
    QTest::newRow("complete") << ok << "" << none;
    // Indexes follow the boxes column: exchange, code, name, symbol and short. The number boxes
    // have the next loop, and the ISIN at 8 has a rule and a message of its own.
    for (int i : {0, 1, 2, 6, 7}) {
        // A fresh copy for each turn keeps exactly one box wrong at a time.
        QStringList b = ok;
        b[i] = QStringLiteral("  ");
        QTest::newRow(qPrintable(QStringLiteral("blank %1").arg(i))) << b << kIncompleteProduct << int(boxFocus[i]);
    }
    // Lot, multiplier and quotation multiplier have to be numbers, so a word counts as incomplete.
    for (int i : {3, 4, 5}) {
        QStringList b = ok;
        b[i] = QStringLiteral("one");
        QTest::newRow(qPrintable(QStringLiteral("not numeric %1").arg(i)))
            << b << kIncompleteProduct << int(boxFocus[i]);
    }
    // Two missing: the first in the screen's order.
    QStringList twoMissing = ok;
    // Boxes 4 and 7 both fail here. The expected focus is box 4, whichever of the two was spoiled
    // first.
    twoMissing[7].clear();
    twoMissing[4] = QStringLiteral("x");
    QTest::newRow("lot's multiplier before the short") << twoMissing << kIncompleteProduct
                                                      << int(ProductFocus::Multiplier);
    QStringList shortIsin = ok;
    shortIsin[8] = QStringLiteral("INE467B0102");
    QTest::newRow("isin of 11") << shortIsin << kIsinLength << isin;
    QStringList longIsin = ok;
    longIsin[8] = QStringLiteral("INE467B010290");
    QTest::newRow("isin of 13") << longIsin << kIsinLength << isin;
    QStringList padded = ok;
    // Fifteen characters are typed, but twelve remain without the blanks, and the length is taken
    // after trimming.
    padded[8] = QStringLiteral("  INE467B01029 ");
    QTest::newRow("isin trimmed") << padded << "" << none;
    QStringList noIsin = ok;
    noIsin[8].clear();
    QTest::newRow("cash without isin") << noIsin << kIsinLength << isin;
    // Only the exchange changes from the case before, so the exchange alone decides whether an
    // empty ISIN is refused.
    noIsin[0] = QStringLiteral("NSE-FO");
    QTest::newRow("fo without isin") << noIsin << "" << none;
}

void TestScriptEq::saveChecks() {
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    QFETCH(int, focus);
    // The entry is filled by position and its fields take strings throughout, so two of them
    // exchanged would still compile. The order of the boxes column must stay that of ProductEntry.
    const ProductEntry e{boxes[0], boxes[1], boxes[2], boxes[3], boxes[4], boxes[5], boxes[6], boxes[7], boxes[8]};
    const SaveCheck c = checkProductSave(e);
    QCOMPARE(c.message, message);
    QCOMPARE(int(c.focus), focus);
}

void TestScriptEq::addWritesEveryColumn() {
    productsfixture::Fixture f;
    f.products();
    // The input mixes what a save has to clean with what it has to keep: outer blanks go and
    // "1,000" becomes 1000, while the quote, the percent sign and the inner space are stored as
    // typed.
    const ProductEntry e{"NSE-EQ", " TCS ", " Tata's 100% ", " 1,000 ", "1", "1", " TCS ", " EQ ", " INE467B01029 "};
    QCOMPARE(addProduct(*f.ctx.vDb, e), ProductSave::Added);
    // Searching for 'TCS' also shows that the code was trimmed before it was stored.
    QCOMPARE(f.rows(QStringLiteral("SELECT ExCode, ScpCode, ScpName, MktLot, Multiplier, QuotMultiplier, NseSymbol, "
                                   "NseShort, ISIN FROM ScriptEquity WHERE ScpCode = 'TCS'")),
             (QList<QVariantList>{{"NSE-EQ", "TCS", "Tata's 100%", 1000.0, 1.0, 1.0, "TCS", "EQ", "INE467B01029"}}));
}

void TestScriptEq::addRefusesCodeOrSymbolOfTheExchange() {
    productsfixture::Fixture f;
    f.products();
    Database& db = *f.ctx.vDb;
    // Taken before the attempts, so the check needs no fixed number and still holds if the fixture
    // gains products.
    const int before = f.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity"));
    // Another code with a symbol the exchange has; the symbol in other case.
    QCOMPARE(addProduct(db, {"NSE-FO", "REL2", "Rel", "1", "1", "1", "reliance", "STK", ""}), ProductSave::Duplicate);
    // A code the exchange has, under a new symbol.
    QCOMPARE(addProduct(db, {"NSE-FO", "nifty", "N", "1", "1", "1", "NIFTY2", "IDX", ""}), ProductSave::Duplicate);
    // Both refusals must leave the table as it was; a Duplicate result alone would not prove that.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity")), before);
    // The same symbol and code on another exchange are new.
    QCOMPARE(addProduct(db, {"BSE-FO", "RELI", "Reliance", "1", "1", "1", "RELIANCE", "STK", ""}), ProductSave::Added);
    // Covers the refusals as well as the add: neither way out may leave a transaction open.
    QCOMPARE(db.transactionDepth(), 0);
}

// RELIANCE picks the series and RELI is the code they take: RELIF090430 and RELIF090528 change,
// while RELIF090625 keeps OTHER. The query writes NULL as 'null', so the untouched BSE-FO series
// can be told from one with an empty code.
void TestScriptEq::editGivesCodeToUnnamedSeries() {
    productsfixture::Fixture f;
    f.products();
    editProduct(*f.ctx.vDb, {"NSE-FO", "RELI", " Reliance Inds ", "250", "2", "3", "RELIANCE", "STK", "INE002A01018"});
    // The typed name is trimmed, and the number boxes arrive in the table as numbers.
    QCOMPARE(f.rows(QStringLiteral("SELECT ScpName, MktLot, Multiplier, QuotMultiplier, ISIN FROM ScriptEquity "
                                   "WHERE ExCode = 'NSE-FO' AND ScpCode = 'RELI'")),
             (QList<QVariantList>{{"Reliance Inds", 250.0, 2.0, 3.0, "INE002A01018"}}));
    // Null and empty product codes of the exchange's series of the symbol
    // take the code; a series naming another product and the other
    // exchange's series stay.
    QCOMPARE(f.rows(QStringLiteral("SELECT ExCode, ScpCode, COALESCE(ProductCode, 'null') FROM Script "
                                   "ORDER BY ExCode, ScpCode")),
             (QList<QVariantList>{{"BSE-FO", "RELIF090430", "null"},
                                  {"NSE-FO", "NIFTYF090430", "NIFTY"},
                                  {"NSE-FO", "RELIF090430", "RELI"},
                                  {"NSE-FO", "RELIF090528", "RELI"},
                                  {"NSE-FO", "RELIF090625", "OTHER"}}));
}

void TestScriptEq::loadReadsTheRow() {
    productsfixture::Fixture f;
    f.products();
    // The lookup ignores letter case, but the entry returns the code as stored, GOLD.
    const std::optional<ProductEntry> p = loadProduct(*f.ctx.vDb, QStringLiteral("MCX"), QStringLiteral("gold"));
    QVERIFY(p);
    QCOMPARE(p->scpCode, QStringLiteral("GOLD"));
    // Numbers come back as plain text without padding: 100 and 2.5, where the product list shows
    // 100.0000 and 2.50.
    QCOMPARE(p->multiplier, QStringLiteral("100"));
    QCOMPARE(p->quotMultiplier, QStringLiteral("10"));
    // A missing ISIN loads as an empty text.
    QCOMPARE(p->isin, QString());
    QCOMPARE(loadProduct(*f.ctx.vDb, QStringLiteral("NSE-EQ"), QStringLiteral("FREE"))->mktLot, QStringLiteral("2.5"));
    // GOLD exists on MCX only. Exchange and code must both match, and a miss is an empty optional,
    // not an error.
    QVERIFY(!loadProduct(*f.ctx.vDb, QStringLiteral("NSE-EQ"), QStringLiteral("GOLD")));
}

void TestScriptEq::saveInsideOpenTransactionIsASavepoint() {
    productsfixture::Fixture f;
    f.products();
    Database& db = *f.ctx.vDb;
    {
        // Never committed, so leaving the block rolls back what was done inside it, including work
        // that addProduct has already reported as Added.
        Transaction run(db);
        db.exec(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpRate, ScpDate) VALUES ('NSE-FO', 'X', 1, "
                               "'01/04/2009')"));
        QCOMPARE(addProduct(db, {"NSE-FO", "TATA", "Tata", "1", "1", "1", "TATA", "STK", ""}), ProductSave::Added);
        // Back to 1, not 0: the save closed its own level and left the caller's transaction open.
        QCOMPARE(db.transactionDepth(), 1);
        // The run sees the product; dropping the run drops it too.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity WHERE ScpCode = 'TATA'")), 1);
    }
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity WHERE ScpCode = 'TATA'")), 0);
    // The rate written before the save goes too, which shows that the save had not committed the
    // outer work along with its own.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ScriptRate")), 0);
}

void TestScriptEq::databaseErrorLeavesNothing() {
    productsfixture::Fixture f;
    f.products();
    // The series table gone: the edit's second statement fails and the
    // product's own update is rolled back with it.
    f.ctx.vDb->exec(QStringLiteral("DROP TABLE Script"));
    // A plain try is used because the error's text is examined as well: it has to name the table
    // that failed.
    try {
        editProduct(*f.ctx.vDb, {"NSE-FO", "RELI", "Changed", "1", "1", "1", "RELIANCE", "STK", ""});
        // QFAIL leaves the test function, so the checks below run only after the expected error.
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("Script")));
    }
    // The name is still the old one, not "Changed", although the update of the product had run
    // before the failure.
    QCOMPARE(f.ctx.vDb->scalar(QStringLiteral("SELECT ScpName FROM ScriptEquity WHERE ScpCode = 'RELI'")).toString(),
             QStringLiteral("Reliance"));
    // Set last, because dropping the table above has to write.
    f.readOnly();
    QVERIFY_THROWS_EXCEPTION(DbError, addProduct(*f.ctx.vDb, {"NSE-FO", "NEW", "N", "1", "1", "1", "NEW", "S", ""}));
}

QTEST_GUILESS_MAIN(TestScriptEq)
#include "tst_scripteq.moc"
