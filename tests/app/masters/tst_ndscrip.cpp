// The no-delivery periods' rules: the list, the cash exchanges offered, the
// product look-up, adding (only an exact repeat refused), editing, deleting,
// and errors coming back with the database's text.

#include "NDScrip.h"
#include "ProductsFixture.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

// Tests the rules for no-delivery periods, with a new database for each slot. Periods are written
// with addNDPeriod(), editNDPeriod() and deleteNDPeriod(), and the result is read back as plain
// table rows; the list itself is read through the master list functions. Adding compares with the
// stored periods and answers NDSave::Duplicate for a repeat, while editing and deleting go by the
// row's NDKey. A write that the database refuses reaches the caller as a DbError.
class TestNDScrip : public QObject {
    Q_OBJECT
private slots:
    void cashExchangesOnly();
    void listColumnsAndOrder();
    void productLookUp();
    void addRefusesOnlyExactRepeat();
    void editAndDelete();
    void errorsCarryDatabaseText();
};

void TestNDScrip::cashExchangesOnly() {
    productsfixture::Fixture f;
    QCOMPARE(ndExchanges(f.ctx), (QStringList{"NSE-EQ"}));
    // With T at all eleven places the answer is still just these four -EQ names, in this order.
    f.ctx.vExchangeFlags = exchangeFlagsFromText(QStringLiteral("TTTTTTTTTTT"));
    QCOMPARE(ndExchanges(f.ctx), (QStringList{"BSE-EQ", "NSE-EQ", "NSEL-EQ", "MCX-EQ"}));
}

void TestNDScrip::listColumnsAndOrder() {
    productsfixture::Fixture f;
    // The rows go in unsorted and with odd values on purpose: blanks around code and name, lower
    // case, a day that does not exist and a NULL end date.
    mastersfixture::insertRows(*f.ctx.vDb,
                               QStringLiteral("INSERT INTO NDScript (ExCode, ScpCode, ScpName, NDSDt, NDEDt) "
                                              "VALUES (?, ?, ?, ?, ?)"),
                               {
                                   {"NSE-EQ", " infy ", "Infosys", "10/04/2008", "12/04/2008"},
                                   {"NSE-EQ", "ACC", " Acc Ltd ", "31/02/2008", "01/04/2008"},
                                   {"BSE-EQ", "ACC", "Acc Ltd", "02/04/2008", QVariant()},
                                   {"NSE-EQ", "INFY", "Infosys", "01/05/2008", "02/05/2008"},
                               });
    const MasterRows r = loadMasterRows(f.ctx.vDb.get(), ndListDef(), ndListQuery());
    QVERIFY(r.error.isEmpty());
    QCOMPARE(r.rows.size(), 4);
    QCOMPARE(r.rows.at(0).cells, (QStringList{"BSE-EQ", "ACC", "ACC LTD", "02/04/2008", ""}));
    // Code and name trimmed and upper-cased; an invalid date shows empty.
    QCOMPARE(r.rows.at(1).cells, (QStringList{"NSE-EQ", "ACC", "ACC LTD", "", "01/04/2008"}));
    // Same name: the dates as text ("01/05" before "10/04").
    QCOMPARE(r.rows.at(2).cells, (QStringList{"NSE-EQ", "INFY", "INFOSYS", "01/05/2008", "02/05/2008"}));
    QCOMPARE(r.rows.at(3).cells.at(3), QStringLiteral("10/04/2008"));
    // The row shown first was inserted third: the tag stays with the record and does not follow
    // the display order.
    QCOMPARE(r.rows.at(0).tag, QStringLiteral("3"));
}

void TestNDScrip::productLookUp() {
    productsfixture::Fixture f;
    f.products();
    Database& db = *f.ctx.vDb;
    // The code is found after trimming and in any case, and the name comes back just as stored,
    // with its quote, percent sign and underscore.
    QCOMPARE(ndProductName(db, QStringLiteral("NSE-EQ"), QStringLiteral(" obr ")), QStringLiteral("O'Brien 100% _Ltd"));
    // A code that is not found gives a result that tests false, not an empty name. This holds for
    // a blank code and for a code the asked exchange does not have. The last check passes quotes
    // inside the code, which must be compared as plain text.
    QVERIFY(!ndProductName(db, QStringLiteral("NSE-EQ"), QStringLiteral("  ")));
    QVERIFY(!ndProductName(db, QStringLiteral("NSE-EQ"), QStringLiteral("GOLD")));
    QVERIFY(!ndProductName(db, QStringLiteral("BSE-EQ"), QStringLiteral("ACC")));
    QVERIFY(!ndProductName(db, QStringLiteral("NSE-EQ"), QStringLiteral("ACC' OR '1'='1")));
}

void TestNDScrip::addRefusesOnlyExactRepeat() {
    productsfixture::Fixture f;
    Database& db = *f.ctx.vDb;
    // Typed with blanks and a short date: the stored row below has the trimmed texts, and 5/4/2008
    // has become 05/04/2008.
    const NDEntry e{"NSE-EQ", " ACC ", " Acc Ltd ", "01/04/2008", "5/4/2008"};
    QCOMPARE(addNDPeriod(db, e), NDSave::Saved);
    QCOMPARE(f.rows(QStringLiteral("SELECT ExCode, ScpCode, ScpName, NDSDt, NDEDt FROM NDScript")),
             (QList<QVariantList>{{"NSE-EQ", "ACC", "Acc Ltd", "01/04/2008", "05/04/2008"}}));
    // The same period again (the code in other case, the date as typed) is refused.
    QCOMPARE(addNDPeriod(db, {"NSE-EQ", "acc", "x", "01/04/2008", "05/04/2008"}), NDSave::Duplicate);
    // Overlapping periods, an end before the start and another exchange are kept.
    QCOMPARE(addNDPeriod(db, {"NSE-EQ", "ACC", "Acc Ltd", "02/04/2008", "05/04/2008"}), NDSave::Saved);
    QCOMPARE(addNDPeriod(db, {"NSE-EQ", "ACC", "Acc Ltd", "05/04/2008", "01/04/2008"}), NDSave::Saved);
    QCOMPARE(addNDPeriod(db, {"BSE-EQ", "ACC", "Acc Ltd", "01/04/2008", "05/04/2008"}), NDSave::Saved);
    // The first period and the three variants are stored. The refused repeat had the name "x", so
    // the name takes no part in the comparison.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM NDScript")), 4);
    // The refused add must have closed its transaction too; one left open would take in later
    // writes.
    QCOMPARE(db.transactionDepth(), 0);
}

void TestNDScrip::editAndDelete() {
    productsfixture::Fixture f;
    Database& db = *f.ctx.vDb;
    // Keys are given in the order of insertion, so ACC gets 1 and INFY gets 2; the edit and the
    // delete below rely on that.
    QCOMPARE(addNDPeriod(db, {"NSE-EQ", "ACC", "Acc Ltd", "01/04/2008", "05/04/2008"}), NDSave::Saved);
    QCOMPARE(addNDPeriod(db, {"NSE-EQ", "INFY", "Infosys", "01/04/2008", "05/04/2008"}), NDSave::Saved);
    // Editing may make an exact repeat: no duplicate test.
    editNDPeriod(db, {"NSE-EQ", " ACC ", " Acc ", "01/04/2008", "05/04/2008", 2});
    QCOMPARE(f.rows(QStringLiteral("SELECT NDKey, ScpCode, ScpName FROM NDScript ORDER BY NDKey")),
             (QList<QVariantList>{{1, "ACC", "Acc Ltd"}, {2, "ACC", "Acc"}}));
    // Both rows now have the same exchange, code and dates, and only the key tells them apart.
    deleteNDPeriod(db, 1);
    QCOMPARE(f.rows(QStringLiteral("SELECT NDKey FROM NDScript")), (QList<QVariantList>{{2}}));
}

void TestNDScrip::errorsCarryDatabaseText() {
    productsfixture::Fixture f;
    QCOMPARE(addNDPeriod(*f.ctx.vDb, {"NSE-EQ", "ACC", "Acc Ltd", "01/04/2008", "05/04/2008"}), NDSave::Saved);
    // The first period has to be stored before this call, since writes fail from here on.
    f.readOnly();
    Database& db = *f.ctx.vDb;
    // One writing call per step, so that each of the three must throw by itself. QFAIL leaves the
    // test when a call comes through without an error.
    for (int step = 0; step < 3; ++step) {
        try {
            if (step == 0) addNDPeriod(db, {"NSE-EQ", "INFY", "I", "01/04/2008", "05/04/2008"});
            if (step == 1) editNDPeriod(db, {"NSE-EQ", "INFY", "I", "01/04/2008", "05/04/2008", 1});
            if (step == 2) deleteNDPeriod(db, 1);
            QFAIL("no error");
        } catch (const DbError& e) {
            // Two spellings are accepted because the wording is the database's own.
            QVERIFY2(e.text().contains(QStringLiteral("readonly"), Qt::CaseInsensitive) ||
                         e.text().contains(QStringLiteral("read-only"), Qt::CaseInsensitive),
                     qPrintable(e.text()));
        }
    }
    // Reading still works, and the period stored before the failed writes is still the only one.
    QCOMPARE(f.rows(QStringLiteral("SELECT ScpCode FROM NDScript")), (QList<QVariantList>{{"ACC"}}));
}

QTEST_GUILESS_MAIN(TestNDScrip)
#include "tst_ndscrip.moc"
