// The brokerage slab master's rules: a new group's defaults, the field
// checks, adding, editing and deleting a group's rows in one transaction
// (a forced failure leaves nothing written), the duplicate group, a row that
// vanished, and the delete that keeps the last slab of a code in use.

#include "BrokMast.h"
#include "TariffsFixture.h"

#include <QSqlQuery>
#include <QtTest>

using namespace quillon;
using namespace quillon::tariffs;

// Calls the slab rules as plain functions, with no window, and compares what they return with
// fixed expectations. The single-field checks are driven by a table whose rows name the function
// to call, while the checks that depend on the year or the product list take a fixture. The edit
// tests follow one path: a row id gives the group's key, the key gives its rows, the rows are
// changed in memory and the save gets key and rows together. Brokerage is then queried directly,
// so a right return value alone does not pass. The class has no fields and a fixture is a local of
// its test.
class TestBrokMast : public QObject {
    Q_OBJECT
private slots:
    void newGroupDefaults();
    void fieldChecks_data();
    void fieldChecks();
    void productCheck();
    void dateChecks();
    void addGroup();
    void duplicateGroupIsRefused();
    void editGroupRewritesHeaderMarksAndAdds();
    void editOfAVanishedRowIsAnError();
    void saveIsAllOrNothing();
    void groupOfAGoneRow();
    void deleteKeepsTheLastSlabOfACodeInUse();
};

namespace {

// The two dates are the first and last day the fixture's year accepts, as dateChecks shows, so a
// test that alters nothing else has a valid period. Fields not set here keep what SlabHeader
// starts with; addGroup sees them stored as transaction type T and RPFlag Yes.
SlabHeader header(const QString& code, const QString& ex) {
    SlabHeader h;
    h.brkCode = code;
    h.exCode = ex;
    h.startDt = QStringLiteral("01/04/2008");
    h.endDt = QStringLiteral("31/03/2009");
    return h;
}

// The added flag tells the save to insert the row. Its id stays unset because there is no stored
// record yet, unlike the rows that loadSlabGroup returns.
GroupRow added(const QStringList& cells) {
    GroupRow r;
    r.added = true;
    r.cells = cells;
    return r;
}

// Position carries the meaning here: type, days, slab kind, fix rate, minimum rate, percent,
// rounding amount, round-to. The order has to match the loaded cells, since the tests index them
// with Percnt, which is the 0.05 at index 5. The digit that begins the type text is what ends up
// in BrkType.
QStringList row(const QString& type, const QString& days = "0", const QString& fix = "0",
                const QString& rnd = "2") {
    return {type, days, "Prcnt", fix, "0.01", "0.05", rnd, "Next"};
}

} // namespace

void TestBrokMast::newGroupDefaults() {
    tariffsfixture::Fixture f;
    QCOMPARE(newSlabRows(f.ctx).size(), 2);
    QCOMPARE(newSlabRows(f.ctx).at(1).cells,
             QStringList({"2 - Daily 2nd Side", "0", "Prcnt", "0.0000", "0.0000", "0.0000", "2", "Next"}));
    // The same context gave two rows a moment ago. Changing only its exchange adds the delivery
    // row, so the defaults must be worked out from the context at the time of the call.
    f.ctx.vExCode = "NSE-EQ";
    const QList<GroupRow> rows = newSlabRows(f.ctx);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(2).cells.at(0), QStringLiteral("4 - Delivery"));
    // Default rows come already flagged as added; without the flag a save would take them for
    // stored rows that have no id.
    QVERIFY(rows.at(2).added);
    const SlabHeader h = newSlabHeader(f.ctx);
    QCOMPARE(h.exCode, QStringLiteral("NSE-EQ"));
    QCOMPARE(h.trnType, QStringLiteral("T"));
    QCOMPARE(h.rpFlag, QStringLiteral("Yes"));
    QCOMPARE(h.rateTo, QStringLiteral("999999"));
    QCOMPARE(h.startDt, QStringLiteral("01/04/2008"));
    // The row editor starts from other values than a new group's rows: days are empty, rates are a
    // plain 0 instead of 0.0000, and the rounding amount is 0 where the group rows have 2.
    QCOMPARE(newEditorRow(), QStringList({"1 - Daily 1st Side", "", "Prcnt", "0", "0", "0", "0", "Next"}));
}

// An empty message means that the value passes. Reset and goesOn are separate results: "abc" and
// "-1" in Rate From both put the field back to 0, yet only the negative number sets goesOn.
void TestBrokMast::fieldChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // The dash is needed because an empty string is itself a reset: a blank code puts "" back into
    // the field, while a valid code leaves the field alone.
    QTest::addColumn<QString>("reset");  // "-" none
    QTest::addColumn<bool>("goesOn");
    auto add = [](const char* name, const char* field, const char* value, const char* message, const char* reset,
                  bool goesOn) {
        QTest::newRow(name) << field << value << message << reset << goesOn;
    };
    add("code blank", "code", "  ", "Brokerage Code is blank.", "", false);
    add("code", "code", "B1", "", "-", false);
    add("trn type empty", "trn", "", "Invalid transaction type.", "T", false);
    add("trn type E", "trn", "E", "", "-", false);
    add("rate from text", "from", "abc", "Rate From must be numeric.", "0", false);
    add("rate from negative", "from", "-1", "Rate From can not be negative.", "0", true);
    // The check sees one field and does not compare it with Rate To. That is why addGroup can
    // store a band from 100 to 50.
    add("rate from above to", "from", "100", "", "-", false);
    // Text and a negative number give the same message in Rate To, so goesOn is the one result
    // that tells the two cases apart.
    add("rate to text", "to", "x", "Rate To can not be negative.", "0", false);
    add("rate to negative", "to", "-5", "Rate To can not be negative.", "0", true);
    add("type empty", "type", "", "Invalid Type.", "-", false);
    add("type 3", "type", "3 - Settl. Sqr. Up", "", "-", false);
    // The days are judged together with the slab type. An "x" passes under type 1, while type 5
    // needs a whole number from 1 up, so 0, 1.5, -2 and an empty field are refused there.
    add("days of type 1 not looked at", "days1", "x", "", "-", false);
    add("days of type 5 empty", "days5", "", "Days must be a whole number of 1 or more.", "-", false);
    add("days of type 5 zero", "days5", "0", "Days must be a whole number of 1 or more.", "-", false);
    add("days of type 5 fraction", "days5", "1.5", "Days must be a whole number of 1 or more.", "-", false);
    add("days of type 5 negative", "days5", "-2", "Days must be a whole number of 1 or more.", "-", false);
    add("days of type 5 one", "days5", "1", "", "-", false);
    add("slab type empty", "slab", "", "Invalid Slab Type.", "-", false);
    add("fix rate text", "fix", "", "Fix rate can not be empty.", "0", false);
    add("fix rate negative", "fix", "-1", "Fix rate can not be negative.", "0", true);
    add("fix rate 5", "fix", "5", "", "-", false);
    add("min rate text", "min", "a", "Minimum rate can not be negative.", "0", false);
    add("min rate negative", "min", "-0.1", "Minimum rate can not be negative.", "0", true);
    add("percent text", "pct", "a", "Invalid percent value.", "0", false);
    // A negative percent does not go on, unlike a negative fix or minimum rate, though all three
    // are put back to 0.
    add("percent negative", "pct", "-1", "Invalid percent value.", "0", false);
    add("percent", "pct", "0.05", "", "-", false);
    add("rnd amt text", "rnd", "abc", "Rnd Amt must be a whole number from 0 to 4.", "0", false);
    add("rnd amt 5", "rnd", "5", "Rnd Amt must be a whole number from 0 to 4.", "0", false);
    add("rnd amt fraction", "rnd", "1.5", "Rnd Amt must be a whole number from 0 to 4.", "0", false);
    add("rnd amt negative", "rnd", "-1", "Rnd Amt must be a whole number from 0 to 4.", "0", false);
    add("rnd amt empty", "rnd", "", "Rnd Amt must be a whole number from 0 to 4.", "0", false);
    add("rnd amt 0", "rnd", "0", "", "-", false);
    // Spaces around the number are accepted and the field is not rewritten, as the absent reset
    // shows.
    add("rnd amt 4", "rnd", " 4 ", "", "-", false);
    add("rnd to empty", "rndto", "", "Invalid round type.", "Actual", false);
    add("rnd to Next", "rndto", "Next", "", "-", false);
}

// Turns the field key of a data row into a call. The keys days1 and days5 reach the same function
// with a different type text. An unknown key fails the row at once, so a misspelt key can't end up
// comparing a FieldCheck that no function filled.
void TestBrokMast::fieldChecks() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, reset);
    QFETCH(bool, goesOn);
    FieldCheck c;
    if (field == "code") c = checkBrkCode(value);
    else if (field == "trn") c = checkTrnType(value);
    else if (field == "from") c = checkRateFrom(value);
    else if (field == "to") c = checkRateTo(value);
    else if (field == "type") c = checkSlabType(value);
    else if (field == "days1") c = checkDays("1 - Daily 1st Side", value);
    else if (field == "days5") c = checkDays("5 - Repeat Brokerage", value);
    else if (field == "slab") c = checkSlabKind(value);
    else if (field == "fix") c = checkFixRate(value);
    else if (field == "min") c = checkMinRate(value);
    else if (field == "pct") c = checkPercent(value);
    else if (field == "rnd") c = checkRndAmt(value);
    else if (field == "rndto") c = checkRndTo(value);
    else QFAIL("unknown field");
    QCOMPARE(c.message, message);
    // An absent reset becomes "-" here, which keeps "leave the field alone" distinct from "reset
    // to empty text".
    QCOMPARE(c.reset.value_or(QStringLiteral("-")), reset);
    QCOMPARE(c.goesOn, goesOn);
}

void TestBrokMast::productCheck() {
    tariffsfixture::Fixture f;
    // The name starts with a value so that the first check has something to clear. A blank product
    // passes, and its name must then come back empty.
    QString name = "old";
    QVERIFY(checkSlabProduct(*f.ctx.vDb, "NSE-EQ", "", &name).passed());
    QCOMPARE(name, QString());
    QVERIFY(checkSlabProduct(*f.ctx.vDb, "NSE-EQ", " ACC ", &name).passed());
    QCOMPARE(name, QStringLiteral("Acc Ltd"));
    // ACC was found under NSE-EQ just above, so this failure shows that a product is looked up
    // within its exchange and not by code alone.
    const FieldCheck c = checkSlabProduct(*f.ctx.vDb, "NSE-FO", "ACC", &name);
    QCOMPARE(c.message, QStringLiteral("Invalid Product Code !"));
    QCOMPARE(c.icon, Icon::Exclamation);
    // Comparing with an optional that holds an empty string demands a reset to blank; a result
    // with no reset would fail here.
    QCOMPARE(c.reset, std::optional<QString>(QString()));
    QCOMPARE(name, QString());
}

void TestBrokMast::dateChecks() {
    tariffsfixture::Fixture f;
    QCOMPARE(checkStartDate(f.ctx, "31/03/2008").message, QStringLiteral("Date is out of range."));
    // This is what an unfilled date mask looks like. It counts as an invalid date, not as one
    // outside the year.
    QCOMPARE(checkStartDate(f.ctx, "  /  /    ").message, QStringLiteral("Invalid date."));
    QVERIFY(checkStartDate(f.ctx, "01/04/2008").passed());
    // The end date has two limits: one day before the start fails, and so does 01/04/2009 on the
    // next line, one day past the year. An end equal to the start passes, so a group may last a
    // single day.
    QCOMPARE(checkEndDate(f.ctx, "01/05/2008", "30/04/2008").message, QStringLiteral("Date is out of range."));
    QCOMPARE(checkEndDate(f.ctx, "01/05/2008", "01/04/2009").message, QStringLiteral("Date is out of range."));
    QCOMPARE(checkEndDate(f.ctx, "01/05/2008", "31/02/2009").message, QStringLiteral("Invalid date"));
    QVERIFY(checkEndDate(f.ctx, "01/05/2008", "01/05/2008").passed());
    QCOMPARE(checkExchange("").message, QStringLiteral("Invalid exchange."));
}

void TestBrokMast::addGroup() {
    tariffsfixture::Fixture f;
    // The code is given with spaces on both sides and expected back as "B5", so the save has to
    // trim it.
    SlabHeader h = header(" B5 ", "NSE-EQ");
    h.scpCode = "ACC";
    h.scpName = "Acc Ltd";
    h.rateFrom = "100";
    h.rateTo = "50";  // accepted as it is
    // Added and then deleted before any save: there is nothing to remove from the table, and the
    // row must not be inserted either. Four rows go in and three come out.
    GroupRow dropped = added(row("2 - Daily 2nd Side"));
    dropped.deleted = true;
    // Days are stored for the type 5 row only, which gets DCount 3. The delivery row carries "x"
    // in that cell and is still saved, with DCount 0, in line with checkDays ignoring the days of
    // other types.
    const QList<GroupRow> rows = {added(row("1 - Daily 1st Side")), dropped,
                                  added(row("5 - Repeat Brokerage", "3", "5", "4")),
                                  added(row("4 - Delivery", "x"))};
    QCOMPARE(saveSlabGroup(*f.ctx.vDb, true, h, rows), SlabSave::Saved);
    // Ordering by BrkId makes the comparison cover the order of writing as well as the values. The
    // loop bound of 19 below has to follow the number of columns selected here.
    QSqlQuery q = f.ctx.vDb->exec("SELECT BrkCode, ExCode, TrnType, ScpType, RPFlag, BrkType, ScpCode, ScpName, "
                                  "RateFrom, RateTo, SlabType, FixRate, MinRate, Prcnt, RndAmt, RndTo, StartDt, EndDt, "
                                  "DCount FROM Brokerage ORDER BY BrkId");
    QStringList got;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 19; ++i)
            cells << q.value(i).toString();
        got << cells.join('|');
    }
    QCOMPARE(got, QStringList({
                      "B5|NSE-EQ|T||Yes|1|ACC|Acc Ltd|100|50|Prcnt|0|0.01|0.05|2|Next|01/04/2008|31/03/2009|0",
                      "B5|NSE-EQ|T||Yes|5|ACC|Acc Ltd|100|50|Prcnt|5|0.01|0.05|4|Next|01/04/2008|31/03/2009|3",
                      "B5|NSE-EQ|T||Yes|4|ACC|Acc Ltd|100|50|Prcnt|0|0.01|0.05|2|Next|01/04/2008|31/03/2009|0",
                  }));
}

void TestBrokMast::duplicateGroupIsRefused() {
    tariffsfixture::Fixture f;
    f.slabs();
    // Code and rate are written differently from the stored group on purpose: case and trailing
    // space must not matter, and 999999.00 has to equal 999999 as a number. A plain text
    // comparison would let this group in a second time.
    SlabHeader h = header("b1 ", "NSE-FO");
    h.rateTo = "999999.00";
    QCOMPARE(saveSlabGroup(*f.ctx.vDb, true, h, {added(row("1 - Daily 1st Side"))}), SlabSave::Duplicate);
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage"), 4);
    // Another band is another group.
    h.rateTo = "5000";
    QCOMPARE(saveSlabGroup(*f.ctx.vDb, true, h, {added(row("1 - Daily 1st Side"))}), SlabSave::Saved);
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage"), 5);
}

void TestBrokMast::editGroupRewritesHeaderMarksAndAdds() {
    tariffsfixture::Fixture f;
    f.slabs();
    // B1 has two rows in the fixture. The id of one row is enough to get the key, and the key then
    // brings both rows back.
    const QString first = f.idOf("SELECT min(BrkId) FROM Brokerage WHERE BrkCode = 'B1'");
    const std::optional<SlabHeader> key = slabGroupOf(*f.ctx.vDb, first);
    QVERIFY(key);
    QList<GroupRow> rows = loadSlabGroup(*f.ctx.vDb, *key);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).cells,
             QStringList({"1 - Daily 1st Side", "0", "Prcnt", "0.0000", "0.0100", "0.0500", "2", "Next"}));
    // One row is changed, one is marked for deletion and one is added, so a single save has to
    // update, delete and insert. Two rows minus one plus one leaves the count of 2 checked below.
    rows[0].cells[Percnt] = "0.07";
    rows[1].deleted = true;
    rows << added(row("3 - Settl. Sqr. Up"));
    SlabHeader h = *key;
    h.endDt = "30/09/2008";
    // In mode Edit no duplicate test is made: the same key saves.
    QCOMPARE(saveSlabGroup(*f.ctx.vDb, false, h, rows), SlabSave::Saved);
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE BrkCode = 'B1'"), 2);
    // The end date was changed once, in the header, and must reach the kept row as well as the new
    // one.
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE BrkCode = 'B1' AND EndDt = '30/09/2008'"), 2);
    QCOMPARE(f.ctx.vDb->scalar("SELECT Prcnt FROM Brokerage WHERE BrkId = ?", {first}).toDouble(), 0.07);
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE BrkCode = 'B1' AND BrkType = 3"), 1);
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE BrkCode = 'B1' AND BrkType = 2"), 0);
}

void TestBrokMast::editOfAVanishedRowIsAnError() {
    tariffsfixture::Fixture f;
    f.slabs();
    const QString first = f.idOf("SELECT min(BrkId) FROM Brokerage WHERE BrkCode = 'B1'");
    const SlabHeader key = *slabGroupOf(*f.ctx.vDb, first);
    QList<GroupRow> rows = loadSlabGroup(*f.ctx.vDb, key);
    rows << added(row("3 - Settl. Sqr. Up"));
    // The row is removed after it was loaded, so the list still holds its id. The save has to
    // notice that this id no longer matches a record instead of passing over it.
    f.ctx.vDb->exec("DELETE FROM Brokerage WHERE BrkId = ?", {rows.at(1).id});
    // A plain try block is used because the text of the error matters too: it must name the id of
    // the missing row.
    try {
        saveSlabGroup(*f.ctx.vDb, false, key, rows);
        QFAIL("the save of a vanished row succeeded");
    } catch (const DbError& e) {
        QCOMPARE(e.text(), rowVanishedMessage(rows.at(1).id));
    }
    // One row is left because the test itself deleted the other. The new type 3 row must be
    // absent, whatever the save had done before it met the gap.
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE BrkCode = 'B1'"), 1);
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE BrkType = 3"), 0);
}

void TestBrokMast::saveIsAllOrNothing() {
    tariffsfixture::Fixture f;
    f.slabs();
    const QString first = f.idOf("SELECT min(BrkId) FROM Brokerage WHERE BrkCode = 'B1'");
    const SlabHeader key = *slabGroupOf(*f.ctx.vDb, first);
    QList<GroupRow> rows = loadSlabGroup(*f.ctx.vDb, key);
    // The rows are arranged so that a delete and an update come before the insert that fails. The
    // checks below then show that work already done is undone: two rows again, and no percent of
    // 9.
    rows[0].deleted = true;
    rows[1].cells[Percnt] = "9";
    rows << added(row("3 - Settl. Sqr. Up"));
    f.failWrites("Brokerage", "INSERT");  // the last write of the walk fails
    QVERIFY_THROWS_EXCEPTION(DbError, saveSlabGroup(*f.ctx.vDb, false, key, rows));
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE BrkCode = 'B1'"), 2);
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE Prcnt = 9"), 0);
    // A depth of 0 means that the failed save closed its transaction. One left open would take in
    // later writes on the same connection.
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
}

void TestBrokMast::groupOfAGoneRow() {
    tariffsfixture::Fixture f;
    // An id without a row gives an empty optional, so a caller has to test the result before using
    // it. The tests above dereference it directly only because they have just read the id.
    QVERIFY(!slabGroupOf(*f.ctx.vDb, "999"));
}

void TestBrokMast::deleteKeepsTheLastSlabOfACodeInUse() {
    tariffsfixture::Fixture f;
    f.slabs();
    const QString b1a = f.idOf("SELECT min(BrkId) FROM Brokerage WHERE BrkCode = 'B1'");
    const QString b1b = f.idOf("SELECT max(BrkId) FROM Brokerage WHERE BrkCode = 'B1'");
    const QString b2 = f.idOf("SELECT BrkId FROM Brokerage WHERE BrkCode = 'B2'");
    SlabRowUse u = slabRowUse(*f.ctx.vDb, b1a);
    // B1 is in use, but a second row of the code exists, so this row may go. Once it is gone, the
    // other row becomes the last of its code.
    QVERIFY(u.exists && u.usedByParty && !u.lastOfCode);
    QCOMPARE(u.brkCode, QStringLiteral("B1"));
    QCOMPARE(deleteSlabRow(*f.ctx.vDb, b1a), SlabDelete::Deleted);
    // Its last row stays while a party carries the code (any case).
    f.ctx.vDb->exec("UPDATE Party SET BrkCode = 'b1' WHERE PtyCode = 'C001'");
    QCOMPARE(deleteSlabRow(*f.ctx.vDb, b1b), SlabDelete::LastInUse);
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE BrkCode = 'B1'"), 1);
    QCOMPARE(lastSlabInUseMessage("B1"), QStringLiteral("Refrence record exist in party master.\n\nThis is the last "
                                                         "slab of the brokerage code B1: it can not be deleted."));
    // A code no party carries goes.
    QCOMPARE(deleteSlabRow(*f.ctx.vDb, b2), SlabDelete::Deleted);
    // Deleting the same id again is reported as Gone, not thrown as an error and not counted as
    // another deletion.
    QCOMPARE(deleteSlabRow(*f.ctx.vDb, b2), SlabDelete::Gone);
    // A failing delete is an error, the row stays.
    f.ctx.vDb->exec("UPDATE Party SET BrkCode = 'X' WHERE PtyCode = 'C001'");
    f.failWrites("Brokerage", "DELETE");
    // The party was moved to code X first. Otherwise the in-use rule would answer LastInUse and
    // the delete statement that is meant to fail would never run.
    QVERIFY_THROWS_EXCEPTION(DbError, deleteSlabRow(*f.ctx.vDb, b1b));
    QCOMPARE(f.count("SELECT count(*) FROM Brokerage WHERE BrkCode = 'B1'"), 1);
}

// The guiless main starts a QCoreApplication, so the test needs no display. The moc file has to be
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBrokMast)
#include "tst_brokmast.moc"
