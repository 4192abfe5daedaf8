// The settlement master's rules: field checks, adding (duplicates refused,
// the bill date within the year, the new settlement made current in the
// context and Config.ini), editing the dates only, deleting only what no
// trade uses, and database errors reported with the database's text.

#include "MastersFixture.h"
#include "SettMast.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

// Runs the settlement functions against a fixture's context, database and Config.ini. The field
// checks return a message, empty when the text passes; add and delete return an enum for a refusal
// and throw DbError when SQLite fails. An add changes three places, the Settlement table, the
// context and Config.ini, so the tests of refused or failed adds look for leftovers. Edit and
// delete are given the database alone. settlements() loads the rows and must run before
// readOnly().
class TestSettMast : public QObject {
    Q_OBJECT
private slots:
    void fieldChecks_data();
    void fieldChecks();
    void addMakesSettlementCurrent();
    void addWithCompanyPrefix();
    void duplicateRefused_data();
    void duplicateRefused();
    void billDateOutsideYearRefused();
    void editChangesDatesOnly();
    void deleteRefusedWhileTradesUseIt();
    void deleteBilledWithoutTrades();
    void writesOnReadOnlyDatabaseThrowDatabaseText();
    void lockedDatabaseReportsBusy();
};

// An empty message means that the text passes. The exchange, number and date checks look at the
// text alone; the bill date is also held against the year in the fixture's context.
void TestSettMast::fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("exchange empty") << "ex" << "" << "Exchange can not be empty.";
    QTest::newRow("exchange") << "ex" << "MCX" << "";
    QTest::newRow("number blank") << "no" << "   " << "Invalid Settlement.";
    QTest::newRow("number") << "no" << " 12 " << "";
    // Two slashes are what an empty date mask leaves behind. The check calls that invalid,
    // although an add accepts it for the from and to dates and stores empty text.
    QTest::newRow("date empty mask") << "dt" << "//" << "Invalid Date !!";
    QTest::newRow("date bad") << "dt" << "31/02/2008" << "Invalid Date !!";
    QTest::newRow("date outside year is fine") << "dt" << "01/01/2001" << "";
    QTest::newRow("bill invalid") << "bill" << "  /  /    " << "Invalid Date !!";
    QTest::newRow("bill before year") << "bill" << "31/03/2008" << "Date is out of range.";
    QTest::newRow("bill after year") << "bill" << "01/04/2009" << "Date is out of range.";
    // Both ends of the year belong to it: 01/04/2008 and 31/03/2009 pass, while the days just
    // outside, 31/03/2008 and 01/04/2009, fail.
    QTest::newRow("bill first day") << "bill" << "01/04/2008" << "";
    QTest::newRow("bill last day") << "bill" << "31/03/2009" << "";
}

void TestSettMast::fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    mastersfixture::Fixture f;
    QString got;
    // Any field name other than these three ends up in the bill date check, so a new kind of row
    // needs its own branch.
    if (field == QLatin1String("ex")) got = checkSettExchange(text);
    else if (field == QLatin1String("no")) got = checkSettNumber(text);
    else if (field == QLatin1String("dt")) got = checkSettDate(text);
    else got = checkSettBillDate(f.ctx, text);
    QFETCH(QString, message);
    QCOMPARE(got, message);
}

void TestSettMast::addMakesSettlementCurrent() {
    mastersfixture::Fixture f;
    f.settlements();
    const SettEntry e{"MCX", "  M02 ", "01/05/2008", "//", "31/05/2008"};
    QCOMPARE(addSettlement(f.ctx, e), SettSave::Saved);
    // The number is stored trimmed and the empty mask as empty text. A new settlement starts with
    // BillPrc and CfPrc at 0.
    QCOMPARE(f.rows(QStringLiteral("SELECT ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, CfPrc "
                                   "FROM Settlement WHERE SettCode = 'M02'")),
             (QList<QVariantList>{{"MCX", "M02", "01/05/2008", "", "31/05/2008", 0, 0}}));
    QCOMPARE(f.ctx.vExCode, QStringLiteral("MCX"));
    QCOMPARE(f.ctx.vSettCode, QStringLiteral("M02"));
    // The fixture starts without Config.ini content, so the section and both keys are created
    // here, with CRLF line ends.
    QCOMPARE(f.config(), QStringLiteral("[Setup]\r\nExCode=MCX\r\nSettCode=M02\r\n"));
}

void TestSettMast::addWithCompanyPrefix() {
    mastersfixture::Fixture f;
    // The prefix goes before the key names, so several companies can share one Setup section. The
    // add must replace 02ExCode, append the absent 02SettCode and leave the keys without a prefix
    // alone.
    f.ctx.vIniPrefix = QStringLiteral("02");
    QFile ini(f.ctx.configPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Setup]\r\nExCode=NSE-FO\r\nSettCode=S001\r\n02ExCode=NSE-FO\r\n");
    // Closing flushes the text to disk, so the add finds these keys when it updates the file.
    ini.close();
    QCOMPARE(addSettlement(f.ctx, {"NSE-EQ", "E1", "", "", "15/06/2008"}), SettSave::Saved);
    QCOMPARE(f.config(),
             QStringLiteral("[Setup]\r\nExCode=NSE-FO\r\nSettCode=S001\r\n02ExCode=NSE-EQ\r\n02SettCode=E1\r\n"));
}

void TestSettMast::duplicateRefused_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("duplicate");
    QTest::newRow("same") << "NSE-FO" << "S002" << true;
    QTest::newRow("other case and blanks") << "NSE-FO" << " s002 " << true;
    // The quote is part of the number and must neither break the SQL nor hide the match.
    QTest::newRow("quote") << "MCX" << "m'01" << true;
    QTest::newRow("other exchange") << "MCX" << "S002" << false;
}

void TestSettMast::duplicateRefused() {
    QFETCH(QString, exchange);
    QFETCH(QString, number);
    QFETCH(bool, duplicate);
    mastersfixture::Fixture f;
    f.settlements();
    const int before = f.rows(QStringLiteral("SELECT * FROM Settlement")).size();
    // The bill date lies within the year, so a refusal can come from the duplicate alone.
    const SettSave got = addSettlement(f.ctx, {exchange, number, "", "", "30/06/2008"});
    QCOMPARE(got == SettSave::Duplicate, duplicate);
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM Settlement")).size(), before + (duplicate ? 0 : 1));
    // A refused add leaves the current settlement and Config.ini alone.
    QCOMPARE(f.ctx.vSettCode, duplicate ? QStringLiteral("S001") : number.trimmed());
    // The file is still empty after a refused add and has content after a saved one, hence the
    // direct comparison with the flag.
    QCOMPARE(f.config().isEmpty(), duplicate);
}

void TestSettMast::billDateOutsideYearRefused() {
    mastersfixture::Fixture f;
    QCOMPARE(addSettlement(f.ctx, {"MCX", "M09", "01/04/2009", "30/04/2009", "30/04/2009"}), SettSave::OutOfRange);
    // An empty bill date is refused as OutOfRange too, although the field check words it as an
    // invalid date. The add repeats the test itself and does not rely on the form having made it.
    QCOMPARE(addSettlement(f.ctx, {"MCX", "M09", "", "", "//"}), SettSave::OutOfRange);
    QVERIFY(f.rows(QStringLiteral("SELECT * FROM Settlement")).isEmpty());
}

void TestSettMast::editChangesDatesOnly() {
    mastersfixture::Fixture f;
    f.settlements();
    // Exchange and number find the row and are not changed. The unreadable "bad" is stored as
    // empty text, and 1/6/2008 is padded to 01/06/2008. BillPrc and CfPrc keep their -1, so
    // changing dates does not undo the billing.
    editSettlement(*f.ctx.vDb, {"NSE-FO", " S002 ", "02/05/2008", "bad", "1/6/2008"});
    QCOMPARE(f.rows(QStringLiteral("SELECT ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, CfPrc "
                                   "FROM Settlement WHERE SettCode = 'S002'")),
             (QList<QVariantList>{{"NSE-FO", "S002", "02/05/2008", "", "01/06/2008", -1, -1}}));
    QCOMPARE(f.ctx.vSettCode, QStringLiteral("S001"));
    QVERIFY(f.config().isEmpty());
}

void TestSettMast::deleteRefusedWhileTradesUseIt() {
    mastersfixture::Fixture f;
    f.settlements();
    // The lower-case number must still find the trades of S001; otherwise the settlement would
    // look unused.
    QCOMPARE(deleteSettlement(*f.ctx.vDb, "NSE-FO", "s001"), SettDelete::InUse);
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM Settlement WHERE SettCode = 'S001'")).size(), 1);
    // The same number under another exchange has no trades.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode) VALUES ('MCX', 'S001')"));
    QCOMPARE(deleteSettlement(*f.ctx.vDb, "MCX", "S001"), SettDelete::Deleted);
    QCOMPARE(f.rows(QStringLiteral("SELECT ExCode FROM Settlement WHERE SettCode = 'S001'")),
             (QList<QVariantList>{{"NSE-FO"}}));
    // The texts are compared to the character: this one breaks its line with a bare carriage
    // return, the question below with CRLF.
    QCOMPARE(settInUseMessage(),
             QStringLiteral("You cann't delete settlement now.\rFirst delete all trade from this settlement."));
    QCOMPARE(settDeleteQuestion("NSE-FO", "S001"),
             QStringLiteral("Delete Settlement ?\r\nExchange : NSE-FO, Sett. No. : S001"));
}

void TestSettMast::deleteBilledWithoutTrades() {
    mastersfixture::Fixture f;
    f.settlements();
    // S002 is billed but has no trades; trades block a deletion, the billed state does not.
    QCOMPARE(deleteSettlement(*f.ctx.vDb, "NSE-FO", "S002"), SettDelete::Deleted);
    QVERIFY(f.rows(QStringLiteral("SELECT * FROM Settlement WHERE SettCode = 'S002'")).isEmpty());
}

void TestSettMast::writesOnReadOnlyDatabaseThrowDatabaseText() {
    mastersfixture::Fixture f;
    f.settlements();
    f.readOnly();
    // QVERIFY2 and QFAIL return from the function they stand in, here the lambda, so a failed
    // check does not stop the calls after it. The return in the handler keeps a caught error from
    // reaching QFAIL.
    auto expectReadOnly = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("readonly"), Qt::CaseInsensitive), qPrintable(e.text()));
            return;
        }
        QFAIL("the write did not fail");
    };
    // The values are valid and new, so the write itself is what fails. The context and Config.ini
    // may change only after that write has succeeded.
    expectReadOnly([&] { addSettlement(f.ctx, {"MCX", "M05", "", "", "30/05/2008"}); });
    expectReadOnly([&] { editSettlement(*f.ctx.vDb, {"NSE-FO", "S002", "", "", ""}); });
    expectReadOnly([&] { deleteSettlement(*f.ctx.vDb, "NSE-FO", "S002"); });
    // Nothing became current.
    QCOMPARE(f.ctx.vSettCode, QStringLiteral("S001"));
    QVERIFY(f.config().isEmpty());
}

void TestSettMast::lockedDatabaseReportsBusy() {
    mastersfixture::Fixture f;
    f.settlements();
    // Another connection holds the write lock; this one gives up at once.
    Database other;
    other.open(f.ctx.vDatabaseName);
    // The lock lasts as long as this object. It is declared after the connection it uses, so it is
    // destroyed first and ends its transaction while that connection is still open.
    Transaction hold(other);
    // With a timeout of 0 SQLite reports the lock at once instead of waiting, which keeps the test
    // quick.
    f.ctx.vDb->exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    try {
        addSettlement(f.ctx, {"MCX", "M05", "", "", "30/05/2008"});
        QFAIL("the add did not fail");
    } catch (const DbError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("locked"), Qt::CaseInsensitive), qPrintable(e.text()));
    }
    // The failed attempt must not leave the depth raised, or the next transaction on this
    // connection would count as nested.
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
}

// Runs with a QCoreApplication, so no display is needed; a test that creates widgets could not be
// added under this macro.
QTEST_GUILESS_MAIN(TestSettMast)
#include "tst_settmast.moc"
