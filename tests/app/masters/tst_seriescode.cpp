// The series code rule: codes and descriptions of futures and options, and
// the question asked when the underlying product is missing.

#include "MastersFixture.h"

#include "SeriesCode.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

// MakeSeriesCode finds the product by exchange and symbol, asks through the prompter when there is
// none, and returns code and description joined by a bar, or the word Quit or Skip.
// appendSeriesCode builds the same two texts from a product code handed to it, without database or
// prompter, so the table of cases runs through both. The prompter's answers must be scripted
// before the call; afterwards ok() tells whether the questions went as scripted.
class TestSeriesCode : public QObject {
    Q_OBJECT
private slots:
    void codes_data();
    void codes();
    void missingProductAsksUntilAdded();
    void missingProductQuitOrSkip_data();
    void missingProductQuitOrSkip();
    void productAddedInsideTheCallersTransaction();
};

namespace {
// The symbol is part of the text, so the tests that expect this question have to ask for BANKX.
const QString kQuestion = QStringLiteral(
    "'BANKX' Nse Symbol Not Found In Equity Scrip Master.\n\nPress 'Yes' To Add New Equity Scrip.\n"
    "Press 'No' To Exit Importing Bhavcopy.\nPress 'Cancel' To Skip Scrip Rate Import.");

// Opens no transaction of its own, so the row belongs to whatever transaction the caller has open.
// The name is simply the symbol again.
void addProduct(Database& db, const QString& ex, const QString& code, const QString& symbol) {
    db.exec(QStringLiteral("INSERT INTO ScriptEquity (ExCode, ScpCode, ScpName, NseSymbol) VALUES (?, ?, ?, ?)"),
            {ex, code, symbol, symbol});
}
} // namespace

// The expected text holds code and description around the bar. A code is the product code, F or P,
// and the expiry as yymmdd; an option adds the strike with four decimals and the option type. A
// future's description has the month only, an option's the day too.
void TestSeriesCode::codes_data() {
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<QDate>("expiry");
    QTest::addColumn<QString>("strike");
    QTest::addColumn<QString>("optionType");
    QTest::addColumn<QString>("expected");
    const QDate apr(2009, 4, 30);
    QTest::newRow("index future") << "NIFTY" << "FUTIDX" << apr << "" << ""
                                  << "NIFTYF090430|NIFTY APR FUT";
    QTest::newRow("call option") << "NIFTY" << "OPTIDX" << apr << "3000" << "CE"
                                 << "NIFTYP090430 3000.0000 CE|NIFTY 30APR 3000.0000 CE";
    QTest::newRow("strike with decimals") << "NIFTY" << "OPTIDX" << apr << "12.5" << "PE"
                                          << "NIFTYP090430 12.5000 PE|NIFTY 30APR 12.5000 PE";
    QTest::newRow("strike with padding zeros") << "NIFTY" << "OPTIDX" << apr << "0075.50" << "CE"
                                               << "NIFTYP090430 75.5000 CE|NIFTY 30APR 75.5000 CE";
    // The fifth decimal is exactly a half: away from zero gives 2.3457, while rounding half to
    // even would give 2.3456, so this value tells the two rules apart.
    QTest::newRow("strike with five decimals rounds half away") << "NIFTY" << "OPTIDX" << apr << "2.34565" << "CE"
                                                                << "NIFTYP090430 2.3457 CE|NIFTY 30APR 2.3457 CE";
    QTest::newRow("strike below one") << "NIFTY" << "OPTIDX" << apr << ".5" << "CE"
                                      << "NIFTYP090430 0.5000 CE|NIFTY 30APR 0.5000 CE";
    QTest::newRow("strike as typed with blanks") << "NIFTY" << "OPTIDX" << apr << " 3000 " << "CE"
                                                 << "NIFTYP090430 3000.0000 CE|NIFTY 30APR 3000.0000 CE";
    // An empty strike is not refused; it counts as zero and gives the same code as a typed 0.
    QTest::newRow("empty strike") << "NIFTY" << "OPTIDX" << apr << "" << "CE"
                                  << "NIFTYP090430 0.0000 CE|NIFTY 30APR 0.0000 CE";
    QTest::newRow("strike zero") << "NIFTY" << "OPTSTK" << apr << "0" << "CE"
                                 << "NIFTYP090430 0.0000 CE|NIFTY 30APR 0.0000 CE";
    // Month and day are padded to two digits, so 7 January 2010 becomes 100107 and codes keep a
    // fixed width.
    QTest::newRow("lower case in, upper case out") << "nifty" << "futidx" << QDate(2010, 1, 7) << "" << ""
                                                   << "NIFTYF100107|NIFTY JAN FUT";
    QTest::newRow("lower-case option type") << "NIFTY" << "OPTCUR" << QDate(2010, 12, 29) << "45.25" << "pe"
                                            << "NIFTYP101229 45.2500 PE|NIFTY 29DEC 45.2500 PE";
    QTest::newRow("commodity future") << "NIFTY" << "FUTCOM" << QDate(2009, 6, 5) << "" << ""
                                      << "NIFTYF090605|NIFTY JUN FUT";
    // A date that is not set gives six zeros in the code and an empty month in the description,
    // which leaves two spaces before FUT.
    QTest::newRow("no expiry") << "NIFTY" << "FUTSTK" << QDate() << "" << ""
                               << "NIFTYF000000|NIFTY  FUT";
    // The strike's digits are Arabic-Indic; they are not read as a number, so it becomes 0.0000.
    // The sharp s turns into SS, so the option type grows from three characters to four, and
    // upper-casing cannot assume that the length stays the same.
    QTest::newRow("not ASCII, upper-cased as Unicode")
        << "NIFTY" << "OPTIDX" << apr << QStringLiteral("\u0661\u0662") << QStringLiteral("c\u00e9\u00df")
        << QStringLiteral("NIFTYP090430 0.0000 C\u00c9SS|NIFTY 30APR 0.0000 C\u00c9SS");
}

void TestSeriesCode::codes() {
    QFETCH(QString, symbol);
    QFETCH(QString, instrument);
    QFETCH(QDate, expiry);
    QFETCH(QString, strike);
    QFETCH(QString, optionType);
    QFETCH(QString, expected);
    mastersfixture::Fixture f;
    addProduct(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("NIFTY"), QStringLiteral("NIFTY"));
    // No product entry is passed, because the product exists and nothing should need to open one.
    QCOMPARE(MakeSeriesCode(*f.ctx.vDb, f.prompter, {}, QStringLiteral("NSE-FO"), symbol, instrument, expiry, strike,
                            optionType),
             expected);
    // No question was scripted, so this fails if the lookup asked one.
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));

    // The same code and description apart in UTF-8, each appended after what
    // its array holds.
    QByteArray code("kept|"), name("x\xc3\xa9|");
    // The product code is handed in, as this function does no lookup. The é already in the name
    // array takes two bytes, so the append has to work on UTF-8 bytes and leave the earlier ones
    // whole.
    appendSeriesCode(code, name, QStringLiteral("NIFTY"), symbol, instrument, expiry, strike, optionType);
    const qsizetype bar = expected.indexOf(u'|');
    QCOMPARE(QString::fromUtf8(code), QStringLiteral("kept|") + expected.left(bar));
    QCOMPARE(QString::fromUtf8(name), QStringLiteral("x\u00e9|") + expected.mid(bar + 1));
}

// The code is built on the product code, the description on the symbol; Yes
// opens the product entry and looks again, and the question repeats while the
// entry adds nothing.
void TestSeriesCode::missingProductAsksUntilAdded() {
    mastersfixture::Fixture f;
    // Two answers for two questions: the first Yes leads to an entry that adds nothing, the second
    // to one that saves.
    f.prompter.expectYesNoCancel(kQuestion, Answer::Yes)
        .expectYesNoCancel(kQuestion, Answer::Yes);
    int opened = 0;
    // The entry is handed the exchange and symbol that were missing, so the user need not type
    // them again.
    auto entry = [&](const QString& ex, const QString& symbol) {
        QCOMPARE(ex, QStringLiteral("NSE-FO"));
        QCOMPARE(symbol, QStringLiteral("BANKX"));
        // The first time the user closes the entry without saving.
        if (++opened == 2) addProduct(*f.ctx.vDb, ex, QStringLiteral("BNKX"), symbol);
    };
    QCOMPARE(MakeSeriesCode(*f.ctx.vDb, f.prompter, entry, QStringLiteral("NSE-FO"), QStringLiteral("BANKX"),
                            QStringLiteral("FUTSTK"), QDate(2009, 4, 30), {}, {}),
             QStringLiteral("BNKXF090430|BANKX APR FUT"));
    // The entry opens once for each Yes, and not again once the product is found.
    QCOMPARE(opened, 2);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
    QCOMPARE(f.prompter.shown().at(0).icon, Icon::Critical);
}

void TestSeriesCode::missingProductQuitOrSkip_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("No stops the import") << int(Answer::No) << "Quit";
    QTest::newRow("Cancel skips the line") << int(Answer::Cancel) << "Skip";
}

void TestSeriesCode::missingProductQuitOrSkip() {
    QFETCH(int, answer);
    QFETCH(QString, expected);
    mastersfixture::Fixture f;
    // A product of another exchange does not count.
    addProduct(*f.ctx.vDb, QStringLiteral("MCX"), QStringLiteral("BNKX"), QStringLiteral("BANKX"));
    // Neither answer opens the product entry, so the call below can pass an empty one.
    f.prompter.expectYesNoCancel(kQuestion, Answer(answer));
    // The outcome comes back in the string that otherwise holds the series; a series has a bar in
    // it, and these words do not.
    QCOMPARE(MakeSeriesCode(*f.ctx.vDb, f.prompter, {}, QStringLiteral("NSE-FO"), QStringLiteral("BANKX"),
                            QStringLiteral("FUTSTK"), QDate(2009, 4, 30), {}, {}),
             expected);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

// Inside an import's open transaction the product entry's own transaction is
// a savepoint: the rule sees the new product at once, and a product entry
// that gives up rolls back only its own work.
void TestSeriesCode::productAddedInsideTheCallersTransaction() {
    mastersfixture::Fixture f;
    Database& db = *f.ctx.vDb;
    f.prompter.expectYesNoCancel(kQuestion, Answer::Yes).expectYesNoCancel(kQuestion, Answer::Yes);
    int opened = 0;
    // The first time, t goes out of scope without a commit and its product is rolled back, so the
    // rule finds nothing and asks again. The second time the commit keeps the product within the
    // outer transaction.
    auto entry = [&](const QString& ex, const QString& symbol) {
        Transaction t(db);
        addProduct(db, ex, QStringLiteral("BNKX"), symbol);
        if (++opened == 2) t.commit();
    };
    {
        Transaction run(db);
        // Stands for import work done before the question. It must outlive the entry that gives
        // up.
        db.exec(QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpRate, ScpDate) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("NSE-FO"), QStringLiteral("EARLIER"), 1.0, QStringLiteral("30/04/2009")});
        QCOMPARE(MakeSeriesCode(db, f.prompter, entry, QStringLiteral("NSE-FO"), QStringLiteral("BANKX"),
                                QStringLiteral("OPTSTK"), QDate(2009, 4, 30), QStringLiteral("500"),
                                QStringLiteral("CE")),
                 QStringLiteral("BNKXP090430 500.0000 CE|BANKX 30APR 500.0000 CE"));
        // Exactly one product: two would mean that the abandoned entry's insert had stayed.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ScriptRate")).toInt(), 1);
        run.commit();
    }
    // The same counts once more after the commit, so the kept savepoint and the earlier rate were
    // stored together with the outer transaction.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ScriptEquity")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ScriptRate")).toInt(), 1);
    QVERIFY2(f.prompter.ok(), qPrintable(f.prompter.problems()));
}

QTEST_MAIN(TestSeriesCode)
#include "tst_seriescode.moc"
