// The closing price editor's rules: the day's list, the picker's filter, and
// single prices added (a second price of the same key refused), edited by
// the selected row (never another series' row) and deleted.

#include "MastersFixture.h"

#include "ClosingPrice.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

// Tests the closing price rules directly on a database, with no window involved. Slots that need
// stored prices build their own Fixture, which seeds six ScriptRate rows, so what one slot writes
// is not seen by another. They call the add, edit and delete functions and then read the list
// again through day(), which shows one exchange and one date as code|name|price text. Edits and
// deletes go by row id, which rowId() looks up in that same list.
class TestClosingPrice : public QObject {
    Q_OBJECT
private slots:
    void listOfTheDay();
    void pickerFilters();
    void checks();
    void addRefusesASecondPrice();
    void editWritesTheSelectedRow();
    void deleteRemovesOneRow();
};

namespace {
// Four rows belong to the NSE-FO list of 06/04/2009. The other two repeat AAAF090430 with another
// date or another exchange, so a query that forgets either condition shows an extra row. OPTSTK is
// there twice because its rows are told apart by name, not by code.
struct Fixture : mastersfixture::Fixture {
    Fixture() {
        mastersfixture::insertRows(
            *ctx.vDb,
            QStringLiteral("INSERT INTO ScriptRate (ExCode, ScpCode, ScpName, ScpRate, ScpDate) VALUES (?, ?, ?, ?, ?)"),
            {{"NSE-FO", "BBBF090430", " bbb apr fut ", 12.5, "06/04/2009"},
             {"NSE-FO", "AAAF090430", "AAA APR FUT", 100, "06/04/2009"},
             {"NSE-FO", "OPTSTK", "NIFTY", 3000, "06/04/2009"},
             {"NSE-FO", "OPTSTK", "BANKNIFTY", 5000, "06/04/2009"},
             {"NSE-FO", "AAAF090430", "AAA APR FUT", 99, "03/04/2009"},
             {"MCX", "AAAF090430", "AAA APR FUT", 1, "06/04/2009"}});
    }
    // Compares with the text as the list shows it, so a name must be given trimmed and in
    // capitals. Without a name the first row of the code wins, which is not enough for OPTSTK,
    // where two rows share the code. Returns 0 when no row fits.
    qint64 rowId(const QString& code, const QString& name = {}) {
        for (const ClosingPriceRow& r : closingPrices(*ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("06/04/2009")))
            if (r.code == code && (name.isEmpty() || r.name == name))
                return r.rowId;
        return 0;
    }
    // Joins the displayed text, not the stored values: the seeded 12.5 comes out as "12.5000".
    QStringList day() {
        QStringList out;
        for (const ClosingPriceRow& r : closingPrices(*ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("06/04/2009")))
            out << r.code + u'|' + r.name + u'|' + r.price;
        return out;
    }
};
} // namespace

void TestClosingPrice::listOfTheDay() {
    Fixture f;
    // By the stored name: " bbb apr fut " (a leading blank) comes first.
    QCOMPARE(f.day(), (QStringList{"BBBF090430|BBB APR FUT|12.5000", "AAAF090430|AAA APR FUT|100.0000",
                                   "OPTSTK|BANKNIFTY|5000.0000", "OPTSTK|NIFTY|3000.0000"}));
    QVERIFY(closingPrices(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("07/04/2009")).isEmpty());
}

void TestClosingPrice::pickerFilters() {
    const ClosingPricePick eq = closingPricePick(QStringLiteral("BSE-EQ"), QStringLiteral("06/04/2009"));
    QCOMPARE(eq.caption, QStringLiteral("Product List"));
    QCOMPARE(eq.filter.values, (QVariantList{"BSE-EQ"}));
    Fixture f;
    // The cut-off is not the asked day itself: APR expires on 01/04/2009, before 06/04/2009, and
    // is still offered, while MAR at 26/03/2009 is not. The MCX row shows that the exchange is
    // filtered as well.
    mastersfixture::insertRows(*f.ctx.vDb,
                               QStringLiteral("INSERT INTO Script (ExCode, ScpCode, ExpiryDate) VALUES (?, ?, ?)"),
                               {{"NSE-FO", "MAR", "26/03/2009"}, {"NSE-FO", "APR", "01/04/2009"},
                                {"NSE-FO", "MAY", "28/05/2009"}, {"MCX", "X", "28/05/2009"}});
    const ClosingPricePick fo = closingPricePick(QStringLiteral("NSE-FO"), QStringLiteral("06/04/2009"));
    QCOMPARE(fo.caption, QStringLiteral("Scrip List"));
    QStringList codes;
    // The text from where() and filter.values must be passed together, since the values fill its
    // placeholders.
    QSqlQuery q = f.ctx.vDb->exec(QStringLiteral("SELECT ScpCode FROM Script") + fo.filter.where() +
                                      QStringLiteral(" ORDER BY ScpCode"),
                                  fo.filter.values);
    while (q.next())
        codes << q.value(0).toString();
    QCOMPARE(codes, (QStringList{"APR", "MAY"}));
}

void TestClosingPrice::checks() {
    QCOMPARE(checkClosingCode(QStringLiteral("  ")), QStringLiteral("Invalid Serias."));
    // An empty text means accepted; otherwise the text is the message to show.
    QCOMPARE(checkClosingCode(QStringLiteral("X")), QString());
    QCOMPARE(checkClosingPrice(QStringLiteral("12.5")), QString());
    // A leading digit is not enough: the whole text must be a number, and an empty price is
    // refused too.
    QCOMPARE(checkClosingPrice(QStringLiteral("1a")), QStringLiteral("Price must be numeric."));
    QCOMPARE(checkClosingPrice(QString()), QStringLiteral("Price must be numeric."));
}

void TestClosingPrice::addRefusesASecondPrice() {
    Fixture f;
    const QString day = QStringLiteral("06/04/2009");
    // The code is compared without regard to case. The stored row is found although the name is
    // left empty, so for this code the name takes no part in the key; for OPTSTK below it does.
    QCOMPARE(addClosingPrice(*f.ctx.vDb, {"NSE-FO", day, "aaaf090430", "", "5"}), ClosingSave::Duplicate);
    QCOMPARE(addClosingPrice(*f.ctx.vDb, {"NSE-FO", day, "OPTSTK", "nifty", "5"}), ClosingSave::Duplicate);
    // Another underlying, another day, another exchange: new prices.
    QCOMPARE(addClosingPrice(*f.ctx.vDb, {"NSE-FO", day, "OPTSTK", "REL", "7"}), ClosingSave::Saved);
    QCOMPARE(addClosingPrice(*f.ctx.vDb, {"NSE-FO", "07/04/2009", "AAAF090430", "", "8"}), ClosingSave::Saved);
    QCOMPARE(addClosingPrice(*f.ctx.vDb, {"NSE-CD", day, "AAAF090430", "", "9"}), ClosingSave::Saved);
    // Four seeded rows and REL make five; the other two saved prices lie on another day or
    // exchange and do not show here.
    QCOMPARE(f.day().size(), 5);
    QCOMPARE(closingDuplicateText({"NSE-FO", day, " AAAF090430 ", "", "5"}),
             QStringLiteral("'AAAF090430' already has a price on 06/04/2009: edit that price instead."));
}

void TestClosingPrice::editWritesTheSelectedRow() {
    Fixture f;
    const QString day = QStringLiteral("06/04/2009");
    const qint64 bbb = f.rowId(QStringLiteral("BBBF090430"));
    // The code changed to another series' code: refused, nothing written
    // (it used to overwrite that series' price and leave this row as it was).
    QCOMPARE(editClosingPrice(*f.ctx.vDb, {"NSE-FO", day, "AAAF090430", "AAA APR FUT", "1", bbb}),
             ClosingSave::Duplicate);
    QCOMPARE(f.day().at(1), QStringLiteral("AAAF090430|AAA APR FUT|100.0000"));
    QCOMPARE(editClosingPrice(*f.ctx.vDb, {"NSE-FO", day, "BBBF090430", "BBB APR FUT", " 13.25 ", bbb}),
             ClosingSave::Saved);
    QVERIFY(f.day().contains(QStringLiteral("BBBF090430|BBB APR FUT|13.2500")));
    // One underlying of "OPTSTK" changes, not the other.
    const qint64 nifty = f.rowId(QStringLiteral("OPTSTK"), QStringLiteral("NIFTY"));
    // The edited row already has this very key, so the duplicate test must leave out the row with
    // the given id.
    QCOMPARE(editClosingPrice(*f.ctx.vDb, {"NSE-FO", day, "OPTSTK", "NIFTY", "3100", nifty}), ClosingSave::Saved);
    QVERIFY(f.day().contains(QStringLiteral("OPTSTK|BANKNIFTY|5000.0000")));
    QVERIFY(f.day().contains(QStringLiteral("OPTSTK|NIFTY|3100.0000")));
    QCOMPARE(editClosingPrice(*f.ctx.vDb, {"NSE-FO", day, "ZZZ", "", "1", 999999}), ClosingSave::Missing);
}

void TestClosingPrice::deleteRemovesOneRow() {
    Fixture f;
    // BANKNIFTY has the same exchange, code and date, so a delete by code would take it as well.
    deleteClosingPrice(*f.ctx.vDb, f.rowId(QStringLiteral("OPTSTK"), QStringLiteral("NIFTY")));
    QCOMPARE(f.day(), (QStringList{"BBBF090430|BBB APR FUT|12.5000", "AAAF090430|AAA APR FUT|100.0000",
                                   "OPTSTK|BANKNIFTY|5000.0000"}));
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestClosingPrice)
#include "tst_closingprice.moc"
