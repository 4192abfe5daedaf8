// The import screen's rules over the staged rows: the sauda date check, the
// expiry function, the grid's cells and order, the inline correction and the
// find-and-replace commands (a failed replace is reported as the failure it
// is, never as done).

#include "TradesFixture.h"

#include "StagedTrades.h"

using namespace quillon;
using namespace quillon::trades;
using tradesfixture::fixture;

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Tests that need the database stage their own rows in their own fixture,
// so none relies on the order of the slots.
class TestStagedTrades : public QObject {
    Q_OBJECT
private slots:
    void expiryDate_data();
    void expiryDate();
    void saudaDate();
    void gridCellsAndOrder();
    void inlineCorrection();
    void replace_data();
    void replace();
    void replaceAsksAgainForACustomer();
    void replaceWithoutValueOrSelection();
    void failedReplaceIsReportedNotDone();
};

// Each expected date is the last Thursday of its month, written as DD/MM/YYYY with leading zeros.
void TestStagedTrades::expiryDate_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");
    QTest::newRow("May 2008") << 5 << 2008 << "29/05/2008";
    QTest::newRow("December rolls over") << 12 << 2008 << "25/12/2008";
    // 1 July 2007 is a Sunday, so the last Thursday of June lies three days before it, on the
    // 28th.
    QTest::newRow("next month starts on Sunday") << 6 << 2007 << "28/06/2007";
    // 1 January 2009 is itself a Thursday. Counting back from the first of the next month must not
    // stop there but go a full week further, to 25 December.
    QTest::newRow("next month starts on Thursday") << 12 << 2008 << "25/12/2008";
    // 29 February 2008 is a Friday, so the expiry falls one day before the end of the month.
    QTest::newRow("February of a leap year") << 2 << 2008 << "28/02/2008";
}

void TestStagedTrades::expiryDate() {
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, expected);
    QCOMPARE(GetExpiryDate(month, year), expected);
}

// An empty result means the date is accepted, otherwise it is the message to show. A text that is
// no date has to be told apart from a real date outside the range.
void TestStagedTrades::saudaDate() {
    const QString from = QStringLiteral("01/03/2008"), to = QStringLiteral("31/03/2008");
    QCOMPARE(checkSaudaDate(QStringLiteral("03/03/2008"), from, to), QString());
    // The last day of the range still belongs to it.
    QCOMPARE(checkSaudaDate(QStringLiteral("31/03/2008"), from, to), QString());
    QCOMPARE(checkSaudaDate(QStringLiteral("  /  /    "), from, to), kInvalidDate);
    // February has no 31st, so this is invalid rather than out of range. The 29/02/2008 below does
    // exist, 2008 being a leap year, and misses the range by one day.
    QCOMPARE(checkSaudaDate(QStringLiteral("31/02/2008"), from, to), kInvalidDate);
    QCOMPARE(checkSaudaDate(QStringLiteral("29/02/2008"), from, to), kDateOutOfRange);
    QCOMPARE(checkSaudaDate(QStringLiteral("01/04/2008"), from, to), kDateOutOfRange);
}

void TestStagedTrades::gridCellsAndOrder() {
    tradesfixture::Fixture f;
    ImportContext c = f.importContext(fixture(QStringLiteral("nsefo_online.txt")));
    // The three imported rows are what the rest of the test sorts and formats. With another count
    // the expected lists below would fail for a reason that has nothing to do with the grid.
    QCOMPARE(ImportTrades(c).staged, qint64(3));
    f.db().exec(QStringLiteral("UPDATE vTrdImp SET ExpDt = 'NOT A DATE', ActivityTime = '03 Mar 2008 08:00:00' "
                               "WHERE TradeNo = '1003'"));
    QStringList shown;
    // The order query gives only row ids, and the cells of each row are then fetched by id.
    // Sorting and formatting can therefore be checked apart.
    QSqlQuery ids = f.db().exec(gridOrderSql(), {QStringLiteral("WS1")});
    while (ids.next()) {
        QSqlQuery row = f.db().exec(gridRowSql(), {ids.value(0)});
        QVERIFY(row.next());
        QList<QVariant> fields;
        // gridCells reads the values by position, so they are handed over in the column order of
        // the select.
        for (int i = 0; i < gGridFields; ++i) fields << row.value(i);
        shown << gridCells(fields, false).join(u'|');
        // With true, cells 1 and 2 are the code and the name. With false, the same row shows the
        // name in cell 1 and the expiry in cell 2, which is empty here because 'NOT A DATE' is no
        // date.
        if (shown.size() == 1) QCOMPARE(gridCells(fields, true).mid(1, 2), (QStringList{"ABC", "ABC LTD"}));
    }
    // Ordered by trade time; expiry "DD/MM" only when it is a date.
    QCOMPARE(shown, (QStringList{
                        "1003|ABC LTD||B|25.00|310.0000|c003|Cee Three|03 Mar 2008 08:00:00|T300|5003",
                        "1001|NIFTY|27/03|B|50.00|4500.2500|T1AC|TERMINAL ONE|03 Mar 2008 09:55:01|T100|5001",
                        "1002|NIFTY|27/03|S|100.00|12.5000|C002|Brown & Co|03 Mar 2008 09:56:00|T200|5002"}));
    // By a number column, highest first.
    QStringList byQty;
    // The "Number" type matters: sorted as text, highest first, the quantities would come as 50,
    // 25, 100. As numbers they come as 100, 50, 25, which is trades 1002, 1001, 1003.
    QSqlQuery q = f.db().exec(gridOrderSql(QStringLiteral("TrdQty"), QStringLiteral("Number"), true),
                              {QStringLiteral("WS1")});
    while (q.next())
        byQty << f.rows(QStringLiteral("SELECT TradeNo FROM vTrdImp WHERE TradeId = ?"), {q.value(0)});
    QCOMPARE(byQty, (QStringList{"1002", "1001", "1003"}));
    // A column outside the grid's list is never put into the statement.
    QVERIFY(!gridOrderSql(QStringLiteral("1; DROP TABLE Trade"), {}, false).contains(QLatin1String("DROP")));
    // Eleven headers stand over the eleven cells joined in each expected row above, so a column
    // added to one side needs its partner on the other.
    QCOMPARE(gridColumns(false).size(), 11);
    QCOMPARE(gridColumns(true).at(1).header, QStringLiteral("SecCode"));
}

void TestStagedTrades::inlineCorrection() {
    tradesfixture::Fixture f;
    // Both rows start with the same code and no client name, so a change to the wrong one would
    // show.
    f.db().exec(QStringLiteral("INSERT INTO vTrdImp (TradeNo, ClientCode, UID) VALUES ('1', 'X', 'WS1'), "
                               "('2', 'X', 'WS2')"));
    const qint64 mine = f.count(QStringLiteral("SELECT TradeId FROM vTrdImp WHERE UID = 'WS1'"));
    const qint64 theirs = f.count(QStringLiteral("SELECT TradeId FROM vTrdImp WHERE UID = 'WS2'"));
    // The typed code is trimmed and matched without regard to case. The row keeps it as typed,
    // "c002", while the name is returned and stored in capitals.
    QCOMPARE(correctClientCode(f.db(), QStringLiteral("WS1"), mine, QStringLiteral(" c002 ")),
             std::optional<QString>(QStringLiteral("BROWN & CO")));
    // An unknown code gives no name and leaves the row alone: the last check still finds the
    // correction made just before.
    QCOMPARE(correctClientCode(f.db(), QStringLiteral("WS1"), mine, QStringLiteral("NOBODY")), std::nullopt);
    // The party exists, so its name comes back even though the row belongs to WS2. A returned name
    // is thus no proof that a row was changed.
    QCOMPARE(correctClientCode(f.db(), QStringLiteral("WS1"), theirs, QStringLiteral("C001")),
             std::optional<QString>(QStringLiteral("ABBOTT LTD")));
    // Any kind of party; another workstation's row is never touched.
    QCOMPARE(f.rows(QStringLiteral("SELECT ClientCode, ClientName FROM vTrdImp ORDER BY TradeId")),
             (QStringList{"c002|BROWN & CO", "X|<null>"}));
}

namespace {

// The five rows differ so that each command picks its own set. Of the C001 rows on WS1, order O1
// selects 1 and 3 and series ABC MAR FUT selects 1 and 2. Row 4 has another client and row 5
// another workstation, so neither may change.
void stageForReplace(tradesfixture::Fixture& f) {
    tradesfixture::insertRows(
        f.db(),
        QStringLiteral("INSERT INTO vTrdImp (TradeNo, Symbol, SecName, OrdNo, ClientCode, ClientName, UID) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {{"1", "ABC", "ABC MAR FUT", "O1", "C001", "Abbott Ltd", "WS1"},
         {"2", "ABC", "ABC MAR FUT", "O2", "C001", "Abbott Ltd", "WS1"},
         {"3", "XYZ", "XYZ MAR FUT", "O1", "C001", "Abbott Ltd", "WS1"},
         {"4", "ABC", "ABC MAR FUT", "O1", "C002", "Brown & Co", "WS1"},
         {"5", "ABC", "ABC MAR FUT", "O1", "C001", "Abbott Ltd", "WS2"}});
}

// The order number and series are those of staged row 1, as if it were selected. The context holds
// plain pointers into the fixture, so the fixture must outlive it.
ReplaceContext replaceContext(tradesfixture::Fixture& f, ReplaceKind kind) {
    ReplaceContext c;
    c.kind = kind;
    c.hasSelection = true;
    c.orderNo = QStringLiteral("O1");
    c.series = QStringLiteral("ABC MAR FUT");
    c.computerName = QStringLiteral("WS1");
    c.prompter = &f.prompter;
    c.db = f.ctx.vDb.get();
    return c;
}

} // namespace

void TestStagedTrades::replace_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("cash");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("changed");
    QTest::newRow("single: every row of the code") << int(ReplaceKind::Single) << false << "" << QStringList{"1", "2", "3"};
    QTest::newRow("order") << int(ReplaceKind::Order) << false << " For Order No : O1" << QStringList{"1", "3"};
    QTest::newRow("series") << int(ReplaceKind::Series) << false << " For Series : ABC MAR FUT"
                            << QStringList{"1", "2"};
    // On a cash exchange the series text is compared with Symbol. No staged SecName equals "ABC",
    // so a search by name would change nothing here.
    QTest::newRow("series on a cash exchange: the symbol") << int(ReplaceKind::Series) << true << " For Series : ABC"
                                                           << QStringList{"1", "2"};
}

void TestStagedTrades::replace() {
    QFETCH(int, kind);
    QFETCH(bool, cash);
    QFETCH(QString, suffix);
    QFETCH(QStringList, changed);
    tradesfixture::Fixture f;
    stageForReplace(f);
    ReplaceContext c = replaceContext(f, ReplaceKind(kind));
    c.cash = cash;
    if (cash) c.series = QStringLiteral("ABC");
    // Both prompts carry the same suffix. The typed codes have blanks and small letters on
    // purpose: " c001 " must still find C001, and "c003" must be stored as C003.
    f.prompter.expectInput(QStringLiteral("Find A/c Code") + suffix, QStringLiteral(" c001 "))
        .expectInput(QStringLiteral("Replace A/c Code") + suffix, QStringLiteral("c003"))
        .expectMessage(kReplaceComplete, Icon::Information);
    const ReplaceResult r = replaceClientCode(c);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(ReplaceOutcome::Replaced));
    QCOMPARE(r.changed, qint64(changed.size()));
    QCOMPARE(f.rows(QStringLiteral("SELECT TradeNo FROM vTrdImp WHERE ClientCode = 'C003' AND "
                                   "ClientName = 'CEE THREE' AND UID = 'WS1' ORDER BY TradeNo")),
             changed);
    // Row 5 has the same code, order and series as row 1 and is kept out by its workstation alone.
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM vTrdImp WHERE UID = 'WS2' AND ClientCode = 'C001'")),
             qint64(1));
}

void TestStagedTrades::replaceAsksAgainForACustomer() {
    tradesfixture::Fixture f;
    stageForReplace(f);
    // BK1 is a known party of type BOOK, so its refusal below is due to the type, while NONE is
    // refused because there is no such party.
    f.db().exec(QStringLiteral("INSERT INTO Party (PtyCode, PtyName, Type) VALUES ('BK1', 'A Book', 'BOOK')"));
    ReplaceContext c = replaceContext(f, ReplaceKind::Single);
    // The find code is asked once. After a refused replacement only the second question comes
    // back, with the first answer kept.
    f.prompter.expectInput(QStringLiteral("Find A/c Code"), QStringLiteral("C002"))
        .expectInput(QStringLiteral("Replace A/c Code"), QStringLiteral("BK1"))
        .expectMessage(kInvalidReplaceCode, Icon::Critical)
        .expectInput(QStringLiteral("Replace A/c Code"), QStringLiteral("NONE"))
        .expectMessage(kInvalidReplaceCode, Icon::Critical)
        .expectInput(QStringLiteral("Replace A/c Code"), QStringLiteral("C001"))
        .expectMessage(kReplaceComplete, Icon::Information);
    QCOMPARE(replaceClientCode(c).changed, qint64(1));
    QCOMPARE(f.prompter.problems(), QString());
}

void TestStagedTrades::replaceWithoutValueOrSelection() {
    tradesfixture::Fixture f;
    stageForReplace(f);
    const QStringList before = f.rows(QStringLiteral("SELECT * FROM vTrdImp ORDER BY TradeId"));
    ReplaceContext c = replaceContext(f, ReplaceKind::Single);
    // The answers cover two runs: blanks end the first before the replacement is asked, and a
    // cancelled second prompt ends the other. Both count as no value.
    f.prompter.expectInput(QStringLiteral("Find A/c Code"), QStringLiteral("  "))
        .expectMessage(kNoValueEntered, Icon::Critical)
        .expectInput(QStringLiteral("Find A/c Code"), QStringLiteral("C001"))
        .expectInput(QStringLiteral("Replace A/c Code"), std::nullopt)
        .expectMessage(kNoValueEntered, Icon::Critical);
    QCOMPARE(int(replaceClientCode(c).outcome), int(ReplaceOutcome::NotRun));
    QCOMPARE(int(replaceClientCode(c).outcome), int(ReplaceOutcome::NotRun));
    // The order and series commands without a selected row ask nothing.
    for (ReplaceKind kind : {ReplaceKind::Order, ReplaceKind::Series}) {
        // No answers are queued for these calls, and problems() must still be empty at the end.
        ReplaceContext none = replaceContext(f, kind);
        none.hasSelection = false;
        QCOMPARE(int(replaceClientCode(none).outcome), int(ReplaceOutcome::NotRun));
    }
    // Single on an empty list still completes.
    f.db().exec(QStringLiteral("DELETE FROM vTrdImp WHERE UID = 'WS1'"));
    c.hasSelection = false;
    f.prompter.expectInput(QStringLiteral("Find A/c Code"), QStringLiteral("C001"))
        .expectInput(QStringLiteral("Replace A/c Code"), QStringLiteral("C002"))
        .expectMessage(kReplaceComplete, Icon::Information);
    // Zero changed rows is a finished replace, not a failure, once both codes have been given.
    QCOMPARE(replaceClientCode(c).changed, qint64(0));
    QCOMPARE(f.prompter.problems(), QString());
    // Only the fifth row of the earlier snapshot is left, the one of WS2, and it must be
    // unchanged.
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM vTrdImp ORDER BY TradeId")), before.mid(4));
}

void TestStagedTrades::failedReplaceIsReportedNotDone() {
    tradesfixture::Fixture f;
    stageForReplace(f);
    // The second row's update fails: the first is rolled back with it.
    f.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON vTrdImp WHEN OLD.TradeNo = '2' "
                               "BEGIN SELECT RAISE(ABORT, 'row 2 is locked'); END"));
    const QStringList before = f.rows(QStringLiteral("SELECT * FROM vTrdImp ORDER BY TradeId"));
    ReplaceContext c = replaceContext(f, ReplaceKind::Single);
    f.prompter.expectInput(QStringLiteral("Find A/c Code"), QStringLiteral("C001"))
        .expectInput(QStringLiteral("Replace A/c Code"), QStringLiteral("C003"))
        .expectMessage(QStringLiteral("row 2 is locked"), Icon::Critical);
    const ReplaceResult r = replaceClientCode(c);
    QCOMPARE(f.prompter.problems(), QString());
    QCOMPARE(int(r.outcome), int(ReplaceOutcome::Failed));
    QCOMPARE(r.changed, qint64(0));
    // RAISE(ABORT) undoes only the statement it stops, so this comparison with the earlier
    // snapshot is what shows that no change to another row survived.
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM vTrdImp ORDER BY TradeId")), before);
}

// Runs the tests without a GUI application. The .moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStagedTrades)
#include "tst_stagedtrades.moc"
