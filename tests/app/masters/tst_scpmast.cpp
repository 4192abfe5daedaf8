// The derivative series list's rules: its rows and cells, the exchange and
// field filter (values bound, quotes and Like wildcards taken literally
// where typed as text), and deleting only a series nothing refers to.

#include "MasterList.h"
#include "ScpMast.h"
#include "SeriesFixture.h"

#include <QtTest>

using namespace quillon;
using namespace quillon::masters;

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table whose rows
// are fed one by one to the slot of the same name without the suffix. Every test body builds its
// own Fixture and calls series() before touching the list or the delete, so the expected keys and
// counts all rest on that one set of five series.
class TestScpMast : public QObject {
    Q_OBJECT
private slots:
    void rowsAndCells();
    void filters_data();
    void filters();
    void deleteRefusedWhileInUse_data();
    void deleteRefusedWhileInUse();
    void deleteUnusedSeries();
    void deleteOnReadOnlyDatabaseThrowsDatabaseText();
};

namespace {
// Keeps the row order, so comparing the result checks sorting as well as membership. A key is the
// exchange and the series code joined by a bar.
QStringList codes(const MasterRows& rows) {
    QStringList out;
    for (const MasterRow& r : rows.rows)
        out << r.key;
    return out;
}
} // namespace

void TestScpMast::rowsAndCells() {
    seriesfixture::Fixture f;
    f.series();
    // An empty condition lists every series. ABCP080327 is expected ahead of ABCF080327, which
    // ordering by code would reverse.
    const MasterRows rows = loadMasterRows(f.ctx.vDb.get(), scpListDef(), scpListQuery({}));
    QVERIFY(rows.error.isEmpty());
    // By exchange, then series name.
    QCOMPARE(codes(rows), (QStringList{"MCX|GOLDF080405", "NSE-FO|ABCP080327 300.0000 CE", "NSE-FO|ABCF080327",
                                       "NSE-FO|O'B%_F", "NSE-FO|XYZF080424"}));
    QCOMPARE(rows.rows.at(0).cells,
             (QStringList{"MCX", "GOLDF080405", "GOLD APR FUT", "FUTCOM", "0.0000", "05/04/2008", "1.00", "10.0000",
                          "100.0000", "GOLD", "GOLD"}));
    QCOMPARE(rows.rows.at(4).cells.at(2), QStringLiteral("XYZ APR FUT"));
    QCOMPARE(rows.rows.at(1).cells.at(4), QStringLiteral("300.0000"));
    QCOMPARE(scpListDef().columns.size(), 11);
    // Cells are text, and as plain text "100.0000" sorts before "20.0000" and day-first dates sort
    // by day; the tags mark columns 7 and 5 as needing another order.
    QCOMPARE(scpListDef().columns.at(7).sortTag, QStringLiteral("Number"));
    QCOMPARE(scpListDef().columns.at(5).sortTag, QStringLiteral("Date"));
}

void TestScpMast::filters_data() {
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    const QStringList all{"MCX|GOLDF080405", "NSE-FO|ABCP080327 300.0000 CE", "NSE-FO|ABCF080327", "NSE-FO|O'B%_F",
                          "NSE-FO|XYZF080424"};
    QTest::newRow("all") << "ALL" << "" << "" << all;
    // Blank text adds no field condition: two spaces taken as a prefix would not match "GOLD APR
    // FUT".
    QTest::newRow("exchange only") << "MCX" << "Name" << "  " << QStringList{"MCX|GOLDF080405"};
    QTest::newRow("name begins, any case") << "NSE-FO" << "Name" << "ab"
                                           << QStringList{"NSE-FO|ABCP080327 300.0000 CE", "NSE-FO|ABCF080327"};
    QTest::newRow("name on every exchange") << "ALL" << "Name" << "g" << QStringList{"MCX|GOLDF080405"};
    QTest::newRow("options by type") << "ALL" << "Type" << "OPT" << QStringList{"NSE-FO|ABCP080327 300.0000 CE"};
    // The strike is matched as leading text, not as a number, so "3" finds 300.0000.
    QTest::newRow("strike") << "ALL" << "StrikePrice" << "3" << QStringList{"NSE-FO|ABCP080327 300.0000 CE"};
    QTest::newRow("expiry") << "ALL" << "ExpiryDate" << "24/04" << QStringList{"NSE-FO|O'B%_F", "NSE-FO|XYZF080424"};
    QTest::newRow("symbol") << "ALL" << "Symbol" << "xyz" << QStringList{"NSE-FO|XYZF080424"};
    QTest::newRow("product") << "ALL" << "Product" << "GOLD" << QStringList{"MCX|GOLDF080405"};
    QTest::newRow("quote and SQL wildcards are text") << "ALL" << "Code" << "O'B%_" << QStringList{"NSE-FO|O'B%_F"};
    // As a wildcard this would return all five series. Taken literally it finds none, since text
    // matches from the start and O'B%_F has its percent sign further in.
    QTest::newRow("percent is no wildcard") << "ALL" << "Code" << "%" << QStringList{};
    // The star stands for any run of characters, and the end stays open, so the option code with "
    // 300.0000 CE" after the date matches too.
    QTest::newRow("user wildcard") << "ALL" << "Code" << "*080327" << QStringList{"NSE-FO|ABCP080327 300.0000 CE",
                                                                                  "NSE-FO|ABCF080327"};
    QTest::newRow("one character") << "ALL" << "Code" << "?BCF" << QStringList{"NSE-FO|ABCF080327"};
    // Spliced into the SQL, the quote would close the literal and the OR would let rows through;
    // an empty result shows it was compared as a name.
    QTest::newRow("injection stays text") << "ALL" << "Name" << "x' OR '1'='1" << QStringList{};
    // Without a field the text is ignored, and only the exchange narrows the list.
    QTest::newRow("no field chosen") << "NSE-FO" << "" << "zzz"
                                     << QStringList{"NSE-FO|ABCP080327 300.0000 CE", "NSE-FO|ABCF080327",
                                                    "NSE-FO|O'B%_F", "NSE-FO|XYZF080424"};
}

void TestScpMast::filters() {
    QFETCH(QString, exchange);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    seriesfixture::Fixture f;
    f.series();
    const MasterRows rows = loadMasterRows(f.ctx.vDb.get(), scpListDef(),
                                           scpListQuery(scpFilterCondition(exchange, field, text)));
    // Checked before the keys, because a failed query could otherwise pass for the rows that
    // expect an empty list.
    QVERIFY2(rows.error.isEmpty(), qPrintable(rows.error));
    QCOMPARE(codes(rows), keys);
}

void TestScpMast::deleteRefusedWhileInUse_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("trade of a billed settlement") << "INSERT INTO Trade (ExCode, SettCode, ScpCode, TrdFlag) VALUES "
                                                     "('NSE-FO', 'S002', 'ABCF080327', 'C')";
    // The lower-case code still blocks deleting ABCF080327, so the lookup must ignore case as well
    // as the trade flag.
    QTest::newRow("trade of any flag") << "INSERT INTO Trade (ExCode, SettCode, ScpCode, TrdFlag) VALUES "
                                          "('NSE-FO', 'S001', 'abcf080327', 'E')";
    QTest::newRow("closing price") << "INSERT INTO ScriptRate (ExCode, ScpCode, ScpRate, ScpDate) VALUES "
                                      "('NSE-FO', 'ABCF080327', 12, '01/04/2008')";
    QTest::newRow("scrip margin") << "INSERT INTO ScpMrgn (ExCode, ScpCode) VALUES ('NSE-FO', 'ABCF080327')";
    QTest::newRow("margin register") << "INSERT INTO MrgnReg (ExCode, ScpCode) VALUES ('NSE-FO', 'ABCF080327')";
    QTest::newRow("brokerage slab") << "INSERT INTO Brokerage (ExCode, ScpCode) VALUES ('NSE-FO', 'ABCF080327')";
    QTest::newRow("charge") << "INSERT INTO ChrgMast (ExCode, ScpCode) VALUES ('NSE-FO', 'ABCF080327')";
}

void TestScpMast::deleteRefusedWhileInUse() {
    QFETCH(QString, sql);
    seriesfixture::Fixture f;
    f.series();
    f.ctx.vDb->exec(sql);
    QCOMPARE(deleteSeries(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("ABCF080327")), SeriesDelete::InUse);
    // The return value alone would not prove that the series was left in place.
    QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM Script WHERE ScpCode = 'ABCF080327'")),
             (QList<QVariantList>{{1}}));
}

void TestScpMast::deleteUnusedSeries() {
    seriesfixture::Fixture f;
    f.series();
    // A trade of the same code on another exchange does not hold it.
    f.ctx.vDb->exec(QStringLiteral("INSERT INTO Trade (ExCode, ScpCode) VALUES ('MCX', 'ABCF080327')"));
    QCOMPARE(deleteSeries(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("ABCF080327")), SeriesDelete::Deleted);
    // Four of five remain, so the delete took just the one series and spared ABCP080327 on the
    // same exchange.
    QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM Script")), (QList<QVariantList>{{4}}));
    QCOMPARE(seriesDeleteQuestion(QStringLiteral("NSE-FO"), QStringLiteral("ABCF080327")),
             QStringLiteral("Delete Series (NSE-FO - ABCF080327) ?"));
    QCOMPARE(seriesInUseMessage(), QStringLiteral("Refrence Record Exist.\rSeries can not be deleted, first remove "
                                                  "all entry for this series."));
}

void TestScpMast::deleteOnReadOnlyDatabaseThrowsDatabaseText() {
    seriesfixture::Fixture f;
    f.series();
    // Comes after series(), so the series is already there when writing is shut off and the delete
    // itself is what fails.
    f.readOnly();
    try {
        deleteSeries(*f.ctx.vDb, QStringLiteral("NSE-FO"), QStringLiteral("ABCF080327"));
        // Reached only if the delete returns normally, whatever its result; a refused write has to
        // surface as DbError, not as a SeriesDelete value.
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("readonly"), Qt::CaseInsensitive));
    }
}

// Supplies main(). The moc file is included below because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_MAIN(TestScpMast)
#include "tst_scpmast.moc"
