// The year list, the year code and date checks, and the correction of a
// year's dates.

#include "SetupData.h"
#include "YearManager.h"
#include "YearsFixture.h"

#include <QtTest>

using namespace quillon;
using yearsfixture::Fixture;

// Runs each case against a Fixture of its own, so rows added or dates moved in one slot do not
// reach the next. newYearCode_data feeds newYearCode, which runs once per row;
// proposalsFollowTheCode needs no database at all.
class TestYearManager : public QObject {
    Q_OBJECT
private slots:
    void listsOnlyTheCompanysYearsInTableOrder();
    void newYearCode_data();
    void newYearCode();
    void proposalsFollowTheCode();
    void editingTheOpenYearMovesItsSlabs();
    void editingAnotherYearLeavesTheSlabs();
    void aFailedEditChangesNothing();
};

void TestYearManager::listsOnlyTheCompanysYearsInTableOrder() {
    Fixture f;
    // This earlier year goes in after the fixture's own row, so table order and year order
    // disagree. A list sorted by code would put 2007-2008 first and fail below.
    yearsfixture::insertRows(*f.ctx.vSetupDb,
                             QStringLiteral("INSERT INTO YearManager (CompanyCode, YearCode, StartDate, EndDate, "
                                            "CFYear, YearDatabase) VALUES (?, ?, ?, ?, ?, ?)"),
                             {{"ABC", "2007-2008", "01/04/2007", "31/03/2008", "2008-2009", "F0107-08.db"}});
    // The lower-case company code still has to find the rows stored under ABC.
    const QList<YearRow> rows = loadYears(*f.ctx.vSetupDb, QStringLiteral("abc"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].yearCode, QStringLiteral("2008-2009"));
    // A null and an empty string compare equal here, so either passes for a year with no
    // carry-forward year.
    QCOMPARE(rows[0].cfYear, QString());
    QCOMPARE(rows[1].yearCode, QStringLiteral("2007-2008"));
    QCOMPARE(rows[1].cfYear, QStringLiteral("2008-2009"));
    QCOMPARE(rows[1].yearDatabase, QStringLiteral("F0107-08.db"));
}

// An empty message means the code is accepted. The duplicate check is per company, and both years
// must have four digits with the second one more than the first: 2010-2011 passes, while 2010-2012
// and 2011-2010 do not.
void TestYearManager::newYearCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank") << "   " << "YearCode can not be blank.";
    QTest::newRow("next year") << "2009-2010" << "";  // another company has it: still new here
    QTest::newRow("trimmed") << " 2010-2011 " << "";
    QTest::newRow("duplicate") << "2008-2009" << "Duplicate YearCode Found !";
    QTest::newRow("not consecutive") << "2010-2012" << "Invalid YearCode.";
    QTest::newRow("backwards") << "2011-2010" << "Invalid YearCode.";
    QTest::newRow("path") << "../../x" << "Invalid YearCode.";
    QTest::newRow("quote") << "2010'-2011" << "Invalid YearCode.";
    QTest::newRow("short") << "10-11" << "Invalid YearCode.";
}

void TestYearManager::newYearCode() {
    QFETCH(QString, code);
    QFETCH(QString, message);
    Fixture f;
    const YearCodeCheck check = checkNewYearCode(*f.ctx.vSetupDb, f.ctx.vCompanyCode, code);
    QCOMPARE(check.message, message);
    // The flag is derived from the expected text, so the table needs no third column. It must be
    // set for a duplicate and stay false for blank and malformed codes.
    QCOMPARE(check.duplicate, message.startsWith(QLatin1String("Duplicate")));
}

void TestYearManager::proposalsFollowTheCode() {
    QCOMPARE(proposedYearCode(QDate(2026, 12, 18)), QStringLiteral("2026-2027"));
    QCOMPARE(proposedStartDate(QStringLiteral("2010-2011")), QStringLiteral("01/04/2010"));
    QCOMPARE(proposedEndDate(QStringLiteral("2010-2011")), QStringLiteral("31/03/2011"));
    // The company number is padded to two digits and each year keeps its last two: 1 and 2010-2011
    // give F01 followed by 10-11.
    QCOMPARE(yearDatabaseName(1, QStringLiteral("2010-2011")), QStringLiteral("F0110-11.db"));
    // 2008 is a leap year and 2009 is not, so the check must know the calendar and not just the
    // pattern. An unfilled date mask is no date either.
    QVERIFY(isDateText(QStringLiteral("29/02/2008")));
    QVERIFY(!isDateText(QStringLiteral("29/02/2009")));
    QVERIFY(!isDateText(QStringLiteral("__/__/____")));
}

// Gives one string per slab table, in the order of slabTables(), such as
// "ChrgMast:30/04/2009,30/09/2008". Rows are read by rowid so that two snapshots can be compared
// directly.
static QStringList slabEnds(Database& db) {
    QStringList out;
    for (const QString& table : slabTables()) {
        // A table name cannot be a bound parameter, so it is put into the text.
        QSqlQuery q = db.exec(QStringLiteral("SELECT EndDt FROM %1 ORDER BY rowid").arg(table));
        QStringList ends;
        while (q.next()) ends << q.value(0).toString();
        out << table + QLatin1Char(':') + ends.join(QLatin1Char(','));
    }
    return out;
}

// Returns "start-end" for one company's year. The result is empty when there is no such row, and
// also when either date is NULL, because SQLite's || then yields NULL.
static QString yearDates(Database& setupDb, const QString& company, const QString& year) {
    QSqlQuery q = setupDb.exec(
        QStringLiteral("SELECT StartDate || '-' || EndDate FROM YearManager WHERE CompanyCode = ? AND YearCode = ?"),
        {company, year});
    return q.next() ? q.value(0).toString() : QString();
}

void TestYearManager::editingTheOpenYearMovesItsSlabs() {
    Fixture f;
    f.masters();
    updateYearDates(f.ctx, QStringLiteral("2008-2009"), QStringLiteral("01/04/2008"), QStringLiteral("30/04/2009"));
    QCOMPARE(yearDates(*f.ctx.vSetupDb, QStringLiteral("ABC"), QStringLiteral("2008-2009")),
             QStringLiteral("01/04/2008-30/04/2009"));
    // The new year end appears once per table. Ends before it (31/12/2008) and after it
    // (31/12/2009) are expected as well, so the edit may neither set every row nor cut later dates
    // back.
    QCOMPARE(slabEnds(*f.ctx.vDb), (QStringList{QStringLiteral("Brokerage:30/04/2009,31/12/2008,31/12/2009"),
                                                QStringLiteral("ChrgMast:30/04/2009,30/09/2008"),
                                                QStringLiteral("CmsnMast:30/04/2009,31/03/2008"),
                                                QStringLiteral("RPLMast:30/04/2009")}));
    // The open year's dates change when it is next opened.
    QCOMPARE(f.ctx.vYearEnd, QStringLiteral("31/03/2009"));
    // A transaction left open would take in whatever is written next on this connection.
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
}

void TestYearManager::editingAnotherYearLeavesTheSlabs() {
    Fixture f;
    f.masters();
    // Gives ABC the year code that XYZ also has, so the update must match on company and code
    // together. The XYZ dates are checked further down.
    yearsfixture::insertRows(*f.ctx.vSetupDb,
                             QStringLiteral("INSERT INTO YearManager (CompanyCode, YearCode, StartDate, EndDate, "
                                            "YearDatabase) VALUES (?, ?, ?, ?, ?)"),
                             {{"ABC", "2009-2010", "01/04/2009", "31/03/2010", "F0109-10.db"}});
    const QStringList before = slabEnds(*f.ctx.vDb);
    updateYearDates(f.ctx, QStringLiteral("2009-2010"), QStringLiteral("01/04/2009"), QStringLiteral("30/06/2010"));
    QCOMPARE(yearDates(*f.ctx.vSetupDb, QStringLiteral("ABC"), QStringLiteral("2009-2010")),
             QStringLiteral("01/04/2009-30/06/2010"));
    QCOMPARE(yearDates(*f.ctx.vSetupDb, QStringLiteral("XYZ"), QStringLiteral("2009-2010")),
             QStringLiteral("01/04/2009-31/03/2010"));
    QCOMPARE(slabEnds(*f.ctx.vDb), before);
}

void TestYearManager::aFailedEditChangesNothing() {
    Fixture f;
    f.masters();
    // The last slab table refuses: the setup row and the earlier slabs stay.
    Fixture::failOn(*f.ctx.vDb, QStringLiteral("BEFORE UPDATE ON RPLMast"));
    // Both dumps are taken after failOn, so whatever it leaves behind is in the before and the
    // after alike.
    const QStringList setupBefore = yearsfixture::dump(f.setupPath);
    const QStringList yearBefore = yearsfixture::dump(f.ctx.vDatabaseName);
    // The error must reach the caller as a DbError; undoing the work and returning quietly would
    // fail here.
    QVERIFY_THROWS_EXCEPTION(DbError, updateYearDates(f.ctx, QStringLiteral("2008-2009"), QStringLiteral("01/04/2008"),
                                                      QStringLiteral("30/04/2009")));
    QCOMPARE(yearsfixture::dump(f.setupPath), setupBefore);
    QCOMPARE(yearsfixture::dump(f.ctx.vDatabaseName), yearBefore);
    // Nothing is left attached.
    QCOMPARE(f.ctx.vDb->scalar(QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')")).toInt(), 0);
}

// Runs on a QCoreApplication without a GUI, so no slot here may create a widget.
QTEST_GUILESS_MAIN(TestYearManager)
#include "tst_yearmanager.moc"
