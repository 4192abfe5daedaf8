// The charges master's rules: the charge-type list, a new record's
// defaults, the field checks, adding and editing a record (a record that
// vanished is an error, a forced failure writes nothing), and the delete
// that keeps the last record of a code in use.

#include "ChgsMast.h"
#include "TariffsFixture.h"

#include <QSqlQuery>
#include <QtTest>

using namespace quillon;
using namespace quillon::tariffs;

// Runs the charge rules directly against a fixture database, from the text of a single field up to
// the stored record. A charge travels as a ChargeEntry: newCharge or loadCharge fills it, the test
// changes some fields, checkChargeSave judges it as a whole, and addCharge or editCharge writes
// it. Check and write are separate calls, so some tests go straight to the write to reach its own
// failures. ChrgMast is read back with SQL afterwards.
class TestChgsMast : public QObject {
    Q_OBJECT
private slots:
    void chargeOnList();
    void fieldChecks_data();
    void fieldChecks();
    void incomeAccount();
    void addWithDefaults();
    void editAndLoad();
    void editOfAVanishedRecordIsAnError();
    void saveChecksEveryField();
    void forcedFailureWritesNothing();
    void deleteKeepsTheLastRecordOfACodeInUse();
};

// An entry of the list is a code, a dash and a description, and the two functions convert between
// the code and the full text. Codes differ in length (BR, TTN), so the code can't be cut at a
// fixed width. An unknown code gives an empty text.
void TestChgsMast::chargeOnList() {
    QCOMPARE(chargeOnTexts().size(), 18);
    QCOMPARE(chargeOnTexts().first(), QStringLiteral("TTN - T/O Net Rate"));
    QCOMPARE(chargeOnTexts().last(), QStringLiteral("DSC - Delivery Script Count"));
    QCOMPARE(chargeOnCode("TSQ - Squered Off T/O Net Rate"), QStringLiteral("TSQ"));
    QCOMPARE(chargeOnCode("RND - Round Off Amount"), QStringLiteral("RND"));
    QCOMPARE(chargeOnText("BR"), QStringLiteral("BR - Brokerage Amt."));
    QCOMPARE(chargeOnText("XYZ"), QString());
}

void TestChgsMast::fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reset");
    QTest::addColumn<bool>("goesOn");
    auto add = [](const char* name, const char* field, const char* value, const char* message, const char* reset,
                  bool goesOn) {
        QTest::newRow(name) << field << value << message << reset << goesOn;
    };
    add("code blank", "code", " ", "Code is blank.", "", false);
    // An empty transaction type is reported but not replaced, whereas an empty charge type goes
    // back to the first entry of the list.
    add("trn type empty", "trn", "", "Invalid trn. type.", "-", false);
    add("trn type C", "trn", "C", "", "-", false);
    add("charge type empty", "on", "", "Invalid charge type.", "TTN - T/O Net Rate", false);
    add("charge type RND", "on", "RND - Round Off Amount", "", "-", false);
    add("min rate letter", "min", "a", "Minimum rate can not be negative.", "0", false);
    // As with the slab rates, letters and a negative number share message and reset, and only the
    // negative number goes on. Amount Per differs: it has a message for each case and goes on in
    // neither.
    add("min rate negative", "min", "-1", "Minimum rate can not be negative.", "0", true);
    add("charge amount letter", "amt", "x", "Charge amount can not be negative.", "0", false);
    add("charge amount negative", "amt", "-2", "Charge amount can not be negative.", "0", true);
    add("charge amount 0", "amt", "0", "", "-", false);
    add("amount per letter", "per", "x", "Amount must be numeric.", "0", false);
    add("amount per negative", "per", "-1", "Amount must not be negative.", "0", false);
    // Zero is refused but left in the field, as there is no reset. The next row, 0.00, shows that
    // the value is compared as a number and not as text.
    add("amount per 0", "per", "0", "Amount Per must be more than 0.", "-", false);
    add("amount per 0.00", "per", "0.00", "Amount Per must be more than 0.", "-", false);
    add("amount per 100000", "per", "100000", "", "-", false);
    add("rnd amt letter", "rnd", "x", "Rnd Amt must be a whole number from 0 to 4.", "0", false);
    add("rnd amt 5", "rnd", "5", "Rnd Amt must be a whole number from 0 to 4.", "0", false);
    add("rnd amt 2", "rnd", "2", "", "-", false);
    add("rnd to empty", "rndto", "", "Invalid round type.", "Actual", false);
    add("rnd to Actual", "rndto", "Actual", "", "-", false);
}

// Sends the value to the check that the field key names. A key outside the chain fails the row
// before any result is compared.
void TestChgsMast::fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, reset);
    QFETCH(bool, goesOn);
    FieldCheck c;
    if (field == "code") c = checkChargeCode(value);
    else if (field == "trn") c = checkTradeType(value);
    else if (field == "on") c = checkChargeOn(value);
    else if (field == "min") c = checkChargeMinRate(value);
    else if (field == "amt") c = checkChargeAmount(value);
    else if (field == "per") c = checkAmountPer(value);
    else if (field == "rnd") c = checkChargeRndAmt(value);
    else if (field == "rndto") c = checkChargeRndTo(value);
    else QFAIL("unknown field");
    QCOMPARE(c.message, message);
    // Maps a missing reset to "-", so that it can't be confused with a reset to empty text such as
    // the one for a blank code.
    QCOMPARE(c.reset.value_or(QStringLiteral("-")), reset);
    QCOMPARE(c.goesOn, goesOn);
}

void TestChgsMast::incomeAccount() {
    tariffsfixture::Fixture f;
    QString name;
    QVERIFY(checkIncomeAccount(*f.ctx.vDb, " STAMP ", &name).passed());
    QCOMPARE(name, QStringLiteral("STAMP DUTY"));
    // An empty code is an error here, unlike the product code of a slab, which may stay blank. The
    // code field is to be emptied and the name must not keep that of the account found before.
    for (const char* bad : {"", "C001", "NONE"}) {
        const FieldCheck c = checkIncomeAccount(*f.ctx.vDb, bad, &name);
        QCOMPARE(c.message, QStringLiteral("Invalid a/c code."));
        QCOMPARE(c.reset, std::optional<QString>(QString()));
        QCOMPARE(name, QString());
    }
}

void TestChgsMast::addWithDefaults() {
    tariffsfixture::Fixture f;
    // Fields not assigned below come from newCharge, and the stored row shows them: exchange
    // NSE-FO, trade type B, the year's two dates, rounding 2 to Next and no exemption.
    ChargeEntry e = newCharge(f.ctx);
    e.chrgCd = " CH9 ";
    e.glCode = "STAX";
    e.glName = "SERVICE TAX";
    e.amtPer = "100";
    e.scpCode = "G:EQ,BE";
    // The last argument is true for a new record, which brings the code into the check;
    // saveChecksEveryField shows the other case.
    QVERIFY(checkChargeSave(f.ctx, *f.ctx.vDb, e, true).check.passed());
    const qint64 id = addCharge(*f.ctx.vDb, e);
    QSqlQuery q = f.ctx.vDb->exec("SELECT ChrgCd, ExCode, TradeType, ScpType, RPFlag, GLCode, GLName, ChargeOn, "
                                  "ScpCode, ScpName, MinRate, ChrgAmt, AmtPer, StartDt, EndDt, RndAmt, RndTo, ExmpFlag "
                                  "FROM ChrgMast WHERE ChrgID = ?",
                                  {id});
    QVERIFY(q.next());
    QStringList cells;
    for (int i = 0; i < 18; ++i)
        cells << q.value(i).toString();
    // The code is stored trimmed, and the charge type as TTN alone without its description. The
    // loop above reads 18 columns, the number in the SELECT.
    QCOMPARE(cells.join('|'), QStringLiteral("CH9|NSE-FO|B||Yes|STAX|SERVICE TAX|TTN|G:EQ,BE||0|0|100|01/04/2008|"
                                             "31/03/2009|2|Next|No"));
}

void TestChgsMast::editAndLoad() {
    tariffsfixture::Fixture f;
    f.charges();
    const QString id = f.idOf("SELECT ChrgID FROM ChrgMast WHERE ChrgCd = 'CH2'");
    std::optional<ChargeEntry> e = loadCharge(*f.ctx.vDb, id);
    QVERIFY(e);
    // The table holds only BR, so loading has to turn the code back into the list's text, and the
    // edit below turns the new text into TOC again.
    QCOMPARE(e->chargeOn, QStringLiteral("BR - Brokerage Amt."));
    QCOMPARE(e->exmpFlag, QStringLiteral("No"));  // NULL
    QCOMPARE(e->endDt, QString());                // no date
    QCOMPARE(e->scpCode, QStringLiteral("G:EQ,BE"));
    // The code is not editable on an existing record. The change is made to show that editCharge
    // drops it: the row still reads CH2 afterwards, while the other three changes are stored.
    e->chrgCd = "IGNORED";
    e->endDt = "30/06/2008";
    e->rndAmt = "3";
    e->chargeOn = "TOC - T/O Trade Count";
    editCharge(*f.ctx.vDb, id, *e);
    // Joining the columns in SQL compares them in one go. The cast makes the rounding amount read
    // as 3 whether the column holds an integer or a decimal.
    QCOMPARE(f.ctx.vDb->scalar("SELECT ChrgCd || '|' || ChargeOn || '|' || EndDt || '|' || CAST(RndAmt AS INTEGER) FROM ChrgMast "
                               "WHERE ChrgID = ?",
                               {id})
                 .toString(),
             QStringLiteral("CH2|TOC|30/06/2008|3"));
}

void TestChgsMast::editOfAVanishedRecordIsAnError() {
    tariffsfixture::Fixture f;
    f.charges();
    const QString id = f.idOf("SELECT ChrgID FROM ChrgMast WHERE ChrgCd = 'CH1'");
    // The entry is loaded while the record still exists, so the edit fails because of the missing
    // row and not because of bad values.
    const ChargeEntry e = *loadCharge(*f.ctx.vDb, id);
    f.ctx.vDb->exec("DELETE FROM ChrgMast WHERE ChrgID = ?", {id});
    QVERIFY(!loadCharge(*f.ctx.vDb, id));
    try {
        editCharge(*f.ctx.vDb, id, e);
        QFAIL("the edit of a vanished record succeeded");
    } catch (const DbError& err) {
        QCOMPARE(err.text(), chargeGoneMessage(id));
    }
    // One of the fixture's two records is left, so the failed edit did not insert the missing one
    // again.
    QCOMPARE(f.count("SELECT count(*) FROM ChrgMast"), 1);
}

void TestChgsMast::saveChecksEveryField() {
    tariffsfixture::Fixture f;
    ChargeEntry e = newCharge(f.ctx);
    e.chrgCd = "X";
    e.glCode = "STAX";
    e.amtPer = "1";
    // A case spoils one field of an otherwise valid entry and names the message and the field that
    // must be reported for it.
    struct Case {
        std::function<void(ChargeEntry&)> change;
        ChargeField field;
        QString message;
    };
    const QList<Case> cases = {
        {[](ChargeEntry& c) { c.chrgCd = ""; }, ChargeField::Code, "Code is blank."},
        {[](ChargeEntry& c) { c.exCode = ""; }, ChargeField::Exchange, "Invalid exchange."},
        {[](ChargeEntry& c) { c.glCode = "C001"; }, ChargeField::Account, "Invalid a/c code."},
        {[](ChargeEntry& c) { c.startDt = "01/01/2008"; }, ChargeField::StartDate, "Date is out of range."},
        {[](ChargeEntry& c) { c.endDt = "31/03/2008"; }, ChargeField::EndDate, "Date is out of range."},
        {[](ChargeEntry& c) { c.amtPer = "0"; }, ChargeField::AmtPer, "Amount Per must be more than 0."},
        {[](ChargeEntry& c) { c.rndAmt = "abc"; }, ChargeField::RndAmt, "Rnd Amt must be a whole number from 0 to 4."},
        {[](ChargeEntry& c) { c.minRate = "-1"; }, ChargeField::MinRate, "Minimum rate can not be negative."},
    };
    for (const Case& c : cases) {
        // Works on a fresh copy, so that the fault of one case does not stay in the entry and hide
        // that of the next.
        ChargeEntry bad = e;
        c.change(bad);
        const ChargeCheck r = checkChargeSave(f.ctx, *f.ctx.vDb, bad, true);
        QCOMPARE(r.check.message, c.message);
        QCOMPARE(r.field, c.field);
    }
    // Editing does not look at the (disabled) code.
    ChargeEntry noCode = e;
    noCode.chrgCd = "";
    QVERIFY(checkChargeSave(f.ctx, *f.ctx.vDb, noCode, false).check.passed());
}

void TestChgsMast::forcedFailureWritesNothing() {
    tariffsfixture::Fixture f;
    f.charges();
    f.failWrites("ChrgMast", "INSERT");
    // The entry has no income account and is not checked first. That does not matter here, since
    // addCharge is called directly and the forced error stops the insert.
    ChargeEntry e = newCharge(f.ctx);
    e.chrgCd = "X";
    QVERIFY_THROWS_EXCEPTION(DbError, addCharge(*f.ctx.vDb, e));
    QCOMPARE(f.count("SELECT count(*) FROM ChrgMast"), 2);
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
}

void TestChgsMast::deleteKeepsTheLastRecordOfACodeInUse() {
    tariffsfixture::Fixture f;
    f.charges();
    const QString ch1 = f.idOf("SELECT ChrgID FROM ChrgMast WHERE ChrgCd = 'CH1'");
    const QString ch2 = f.idOf("SELECT ChrgID FROM ChrgMast WHERE ChrgCd = 'CH2'");
    // CH1 is carried by a party and has a single record. The refusal is a return value, not an
    // exception.
    QCOMPARE(deleteCharge(*f.ctx.vDb, ch1), ChargeDelete::LastInUse);
    QCOMPARE(f.count("SELECT count(*) FROM ChrgMast WHERE ChrgCd = 'CH1'"), 1);
    // With a second record of the code, one of them may go.
    f.ctx.vDb->exec("INSERT INTO ChrgMast (ChrgCd, ExCode) VALUES ('ch1', 'MCX')");
    // The second record was stored as 'ch1' on MCX and still counts, so the test for the last
    // record ignores case and exchange.
    QCOMPARE(deleteCharge(*f.ctx.vDb, ch1), ChargeDelete::Deleted);
    // CH2 is the last record of its code as well, but no party carries it, so it may go. Deleting
    // it again gives Gone.
    QCOMPARE(deleteCharge(*f.ctx.vDb, ch2), ChargeDelete::Deleted);
    QCOMPARE(deleteCharge(*f.ctx.vDb, ch2), ChargeDelete::Gone);
    QCOMPARE(lastChargeInUseMessage("CH1"), QStringLiteral("Refrence record exist in party master.\n\nThis is the "
                                                           "last charge of the code CH1: it can not be deleted."));
}

// Runs without a GUI application; the include below brings in the moc output that the Q_OBJECT
// class of this source file needs to link.
QTEST_GUILESS_MAIN(TestChgsMast)
#include "tst_chgsmast.moc"
