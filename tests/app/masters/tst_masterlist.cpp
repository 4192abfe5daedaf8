// The master list's rules: cells from stored values (NULL, dates, flags,
// numbers), row keys and tags, the filter text as a bound Like pattern, and
// a failing query reported with the database's text.

#include "MasterList.h"
#include "MastersFixture.h"
#include "SettMast.h"
#include "TrmnlMast.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

// Tests how stored database values become the text rows of a master list. The cell functions are
// tried on single values, then whole lists are read from the fixture's database: a list definition
// and a MasterQuery, which is SQL text with its bound values, go into loadMasterRows(), and the
// result holds rows with cells, key and tag, or an error text. The terminal list also takes a
// filter, which must reach the database only as a bound value. The last slot checks how
// composeQuery() joins conditions and keeps the values in step with them.
class TestMasterList : public QObject {
    Q_OBJECT
private slots:
    void cells_data();
    void cells();
    void rowsCarryKeyTagAndEmptyNulls();
    void settlementListOrderAndCells();
    void filterIsBoundLikePattern_data();
    void filterIsBoundLikePattern();
    void failingQueryGivesDatabaseText();
    void composeKeepsFixedValuesFirst();
};

void TestMasterList::cells_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("yesNo");
    QTest::newRow("null") << QVariant() << "" << "" << "";
    QTest::newRow("text") << QVariant(QStringLiteral("ABC")) << "ABC" << "" << "Yes";
    QTest::newRow("date") << QVariant(QStringLiteral("05/04/2008")) << "05/04/2008" << "05/04/2008" << "Yes";
    // 31/02/2008 has the form of a date but is no calendar day, so the date cell is empty while
    // the plain cell keeps the text.
    QTest::newRow("bad date") << QVariant(QStringLiteral("31/02/2008")) << "31/02/2008" << "" << "Yes";
    QTest::newRow("empty") << QVariant(QString()) << "" << "" << "";
    // Yes is not tied to one number: -1 and 2.5 both give it, and so does text. Zero gives No,
    // while NULL and empty text give an empty cell, so a missing flag is not mistaken for No.
    QTest::newRow("true") << QVariant(-1) << "-1" << "" << "Yes";
    QTest::newRow("false") << QVariant(0) << "0" << "" << "No";
    QTest::newRow("real") << QVariant(2.5) << "2.5" << "" << "Yes";
}

void TestMasterList::cells() {
    QFETCH(QVariant, value);
    QFETCH(QString, plain);
    QFETCH(QString, date);
    QFETCH(QString, yesNo);
    QCOMPARE(plainCell(value), plain);
    QCOMPARE(dateCell(value), date);
    QCOMPARE(yesNoCell(value), yesNo);
}

void TestMasterList::rowsCarryKeyTagAndEmptyNulls() {
    mastersfixture::Fixture f;
    f.terminals();
    const MasterRows r = loadMasterRows(f.ctx.vDb.get(), trmnlListDef(), trmnlListQuery());
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.rows.size(), 3);
    // By exchange, then terminal id.
    QCOMPARE(r.rows.at(0).cells, (QStringList{"MCX", "T100", "C002", "O'BRIEN & SONS", ""}));
    QCOMPARE(r.rows.at(1).cells, (QStringList{"NSE-FO", "T%1", "C002", "O'BRIEN & SONS", "BRK1"}));
    QCOMPARE(r.rows.at(2).cells, (QStringList{"NSE-FO", "T100", "C001", "ABBOTT LTD", ""}));
    // Tag and key belong to the record, not to its place in the list: the row shown last has tag 1
    // and key T1, the row shown first has tag 3.
    QCOMPARE(r.rows.at(2).tag, QStringLiteral("1"));
    QCOMPARE(r.rows.at(2).key, QStringLiteral("T1"));
    QCOMPARE(r.rows.at(0).tag, QStringLiteral("3"));
}

void TestMasterList::settlementListOrderAndCells() {
    mastersfixture::Fixture f;
    f.settlements();
    // A duplicate row shows once (the list reads distinct rows).
    f.ctx.vDb->exec(QStringLiteral("DROP INDEX IF EXISTS ixSettlement_ExCode_SettCode"));
    // The index on exchange and code is dropped before this insert because NSE-FO already has an
    // S001.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO Settlement (ExCode, SettCode, SettDtFrom, SettDtTo, BillDt, BillPrc, "
                                   "CfPrc) VALUES ('NSE-FO', 'S001', '01/04/2008', '30/04/2008', '30/04/2008', 0, 0)"));
    const MasterRows r = loadMasterRows(f.ctx.vDb.get(), settListDef(), settListQuery());
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    // S001 is stored twice by now but counted once: one MCX row and three of NSE-FO.
    QCOMPARE(r.rows.size(), 4);
    QCOMPARE(r.rows.at(0).cells, (QStringList{"MCX", "M'01", "01/04/2008", "30/04/2008", "30/04/2008", "No", "Yes"}));
    // Highest number first within the exchange; invalid dates and NULL flags empty.
    QCOMPARE(r.rows.at(1).cells, (QStringList{"NSE-FO", "S003", "", "", "", "", ""}));
    QCOMPARE(r.rows.at(2).cells, (QStringList{"NSE-FO", "S002", "01/05/2008", "31/05/2008", "31/05/2008", "Yes", "Yes"}));
    QCOMPARE(r.rows.at(3).cells.at(1), QStringLiteral("S001"));
    // The key joins exchange and code, so equal codes on two exchanges stay apart.
    QCOMPARE(r.rows.at(1).key, QStringLiteral("NSE-FO|S003"));
}

// A star stands for any run of characters, a question mark for one character and # for one digit;
// case is ignored. The pattern has to cover the whole id, so T?1 finds T%1 but not T100. In T%*
// the percent sign must match itself; as a wildcard it would bring in T100 as well.
void TestMasterList::filterIsBoundLikePattern_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << "" << QStringList{"T100", "T%1", "T100", "T'2"};
    QTest::newRow("blank") << "   " << QStringList{"T100", "T%1", "T100", "T'2"};
    QTest::newRow("percent is literal") << "T%*" << QStringList{"T%1"};
    QTest::newRow("quote") << "T'*" << QStringList{"T'2"};
    QTest::newRow("star") << "t1*" << QStringList{"T100", "T100"};
    QTest::newRow("question") << "T?1" << QStringList{"T%1"};
    QTest::newRow("digit") << "T#00" << QStringList{"T100", "T100"};
    QTest::newRow("sql text stays text") << "' OR 1=1 --" << QStringList{};
}

void TestMasterList::filterIsBoundLikePattern() {
    QFETCH(QString, filter);
    mastersfixture::Fixture f;
    f.terminals();
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO TrmnlMast (ExCode, TrmnlID) VALUES ('NSE-FO', 'T''2')"));
    const MasterQuery q = trmnlListQuery(filter);
    // The typed text must not be part of the SQL. A blank filter is let through because every
    // string contains the empty text.
    QVERIFY(!q.sql.contains(filter.trimmed()) || filter.trimmed().isEmpty());
    const MasterRows r = loadMasterRows(f.ctx.vDb.get(), trmnlListDef(), q);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QStringList ids;
    for (const MasterRow& row : r.rows)
        ids << row.cells.at(1);
    QFETCH(QStringList, expected);
    // The list comes by exchange and then id, while the expected ids are written in no set order,
    // so both are sorted before comparing.
    std::sort(ids.begin(), ids.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(ids, expected);
}

void TestMasterList::failingQueryGivesDatabaseText() {
    mastersfixture::Fixture f;
    f.ctx.vDb->exec(QStringLiteral("DROP TABLE TrmnlMast"));
    // The failure comes back inside the result, not as an exception, and without rows. A null
    // database is answered in the same way, with an error text.
    const MasterRows r = loadMasterRows(f.ctx.vDb.get(), trmnlListDef(), trmnlListQuery());
    QVERIFY(r.rows.isEmpty());
    QVERIFY2(r.error.contains(QStringLiteral("no such table")), qPrintable(r.error));
    QVERIFY(!loadMasterRows(nullptr, trmnlListDef(), trmnlListQuery()).error.isEmpty());
}

void TestMasterList::composeKeepsFixedValuesFirst() {
    const MasterQuery q = composeQuery(QStringLiteral("SELECT * FROM Party"), QStringLiteral("Type = ?"),
                                       {QStringLiteral("CUSTOMER")}, likeCondition(QStringLiteral("PtyCode"), "A*"),
                                       QStringLiteral(" ORDER BY PtyName"));
    // Each condition stands in its own brackets, so an OR inside one cannot loosen the other.
    QVERIFY(q.sql.startsWith(QStringLiteral("SELECT * FROM Party WHERE (Type = ?) AND (")));
    QVERIFY(q.sql.endsWith(QStringLiteral(") ORDER BY PtyName")));
    QCOMPARE(q.values.size(), 2);
    // Placeholders are filled in order, so the value of the fixed condition, which comes first in
    // the text, must also be the first value.
    QCOMPARE(q.values.at(0).toString(), QStringLiteral("CUSTOMER"));
}

QTEST_GUILESS_MAIN(TestMasterList)
#include "tst_masterlist.moc"
