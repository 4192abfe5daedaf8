// A new financial year's database made from the open year.

#include "NewYear.h"
#include "SetupData.h"
#include "YearManager.h"
#include "YearsFixture.h"

#include <QtTest>

using namespace quillon;
using yearsfixture::Fixture;

// Makes the year 2009-2010 out of an open year 2008-2009 and checks a full success, a refusal, a
// step that fails and a process killed part-way. Each test builds its own Fixture with master
// rows, dumps a database before calling createNewYear and compares it again afterwards, so the
// tests share no state. The two data-driven tests get the point of failure from their _data
// functions. The killed attempt runs in a child process, because its abrupt end must not take the
// test program with it.
class TestNewYear : public QObject {
    Q_OBJECT
private slots:
    void keepsTheMastersAndStartsEmpty();
    void anExistingFileIsNeverOverwritten();
    void aFailedStepLeavesEveryFileAsItWas_data();
    void aFailedStepLeavesEveryFileAsItWas();
    void aKilledAttemptLeavesTheYearToBeMade_data();
    void aKilledAttemptLeavesTheYearToBeMade();
};

// Company number 1 and year code 2009-2010 give the file name F0109-10.db, which the tests also
// spell out as a literal so that a change in the naming rule shows up.
static NewYearRequest nextYear() {
    return {QStringLiteral("2009-2010"), QStringLiteral("01/04/2009"), QStringLiteral("31/03/2010"),
            yearDatabaseName(1, QStringLiteral("2009-2010"))};
}

// Returns the first column of the result as text, in the order the rows arrive. A NULL becomes an
// empty string, and a query whose row order matters has to carry its own ORDER BY.
static QStringList column(Database& db, const QString& sql) {
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next()) out << q.value(0).toString();
    return out;
}

void TestNewYear::keepsTheMastersAndStartsEmpty() {
    Fixture f;
    f.masters();
    const QStringList sourceBefore = yearsfixture::dump(f.ctx.vDatabaseName);
    const NewYearResult r = createNewYear(f.ctx, nextYear());
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.message, QStringLiteral("Year Added Sucessfully."));
    QCOMPARE(nextYear().fileName, QStringLiteral("F0109-10.db"));

    Database year;
    year.open(f.yearPath(QStringLiteral("F0109-10.db")), Database::Mode::ReadOnly);
    // The table list comes from the application itself, so a table added to it is checked here
    // without an edit.
    for (const QString& table : tablesEmptiedForNewYear())
        QVERIFY2(year.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt() == 0, qPrintable(table));
    // Ordering both sides by rowid makes the comparison cover the sequence of the parties as well
    // as their codes.
    QCOMPARE(column(year, QStringLiteral("SELECT PtyCode FROM Party ORDER BY rowid")),
             column(*f.ctx.vDb, QStringLiteral("SELECT PtyCode FROM Party ORDER BY rowid")));
    // Slabs: to the old year's end moved onto the new year; ended earlier gone
    // (brokerage, charges) or kept (commission); running on kept.
    QCOMPARE(column(year, QStringLiteral("SELECT BrkCode || ' ' || StartDt || ' ' || EndDt FROM Brokerage ORDER BY BrkId")),
             (QStringList{QStringLiteral("B1 01/04/2009 31/03/2010"), QStringLiteral("B3 01/04/2008 31/12/2009")}));
    QCOMPARE(column(year, QStringLiteral("SELECT ChrgCd || ' ' || StartDt || ' ' || EndDt FROM ChrgMast")),
             (QStringList{QStringLiteral("CH1 01/04/2009 31/03/2010")}));
    // CM2 ended on 31/03/2008, a full year before the old year's end, and still has to be there
    // with its dates unchanged, unlike a brokerage or charge slab in the same position.
    QCOMPARE(column(year, QStringLiteral("SELECT CmsnCode || ' ' || StartDt || ' ' || EndDt FROM CmsnMast ORDER BY CmsnID")),
             (QStringList{QStringLiteral("CM1 01/04/2009 31/03/2010"), QStringLiteral("CM2 01/04/2007 31/03/2008")}));
    QCOMPARE(column(year, QStringLiteral("SELECT RPLCode || ' ' || StartDt || ' ' || EndDt FROM RPLMast")),
             (QStringList{QStringLiteral("R1 01/04/2009 31/03/2010")}));
    QCOMPARE(column(year, QStringLiteral("SELECT ScpCode FROM Script")), (QStringList{QStringLiteral("NIFTYAPR")}));
    // The new year holds the same schema version as the old.
    QCOMPARE(year.scalar(QStringLiteral("PRAGMA user_version")), f.ctx.vDb->scalar(QStringLiteral("PRAGMA user_version")));

    // IS NULL is evaluated in SQL and gives 1 for a NULL CFYear. Reading the column directly as an
    // integer would give 0 for both NULL and a stored zero.
    QSqlQuery row = f.ctx.vSetupDb->exec(
        QStringLiteral("SELECT StartDate, EndDate, CFYear IS NULL, YearDatabase FROM YearManager "
                       "WHERE CompanyCode = 'ABC' AND YearCode = '2009-2010'"));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("01/04/2009"));
    QCOMPARE(row.value(1).toString(), QStringLiteral("31/03/2010"));
    QCOMPARE(row.value(2).toInt(), 1);
    QCOMPARE(row.value(3).toString(), QStringLiteral("F0109-10.db"));

    // The open year is untouched and still open.
    QCOMPARE(yearsfixture::dump(f.ctx.vDatabaseName), sourceBefore);
    QVERIFY(f.ctx.vDb->isOpen());
    // The one trade still in the old year shows that the emptying reached only the new file, and
    // that the zero count there was not due to a source without trades.
    QCOMPARE(f.ctx.vDb->scalar(QStringLiteral("SELECT count(*) FROM Trade")).toInt(), 1);
}

void TestNewYear::anExistingFileIsNeverOverwritten() {
    Fixture f;
    f.masters();
    QFile existing(f.yearPath(QStringLiteral("F0109-10.db")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // The content is not a database, so any attempt to open, convert or replace the file would
    // show as a different result or different bytes.
    existing.write("not mine");
    existing.close();
    const QStringList setupBefore = yearsfixture::dump(f.setupPath);
    const NewYearResult r = createNewYear(f.ctx, nextYear());
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("Database already exist."));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("not mine"));
    QCOMPARE(yearsfixture::dump(f.setupPath), setupBefore);
}

// inSetup selects the database that gets the trigger, trigger is the event that is made to fail,
// and badFolder replaces the trigger in the copy row. An empty trigger text means none is
// installed.
void TestNewYear::aFailedStepLeavesEveryFileAsItWas_data() {
    QTest::addColumn<bool>("inSetup");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("badFolder");
    QTest::newRow("copy") << false << QString() << true;
    QTest::newRow("emptying a table") << false << "BEFORE DELETE ON Trade" << false;
    QTest::newRow("deleting ended slabs") << false << "BEFORE DELETE ON ChrgMast" << false;
    QTest::newRow("moving slabs") << false << "BEFORE UPDATE ON RPLMast" << false;
    QTest::newRow("recording the year") << true << "BEFORE INSERT ON YearManager" << false;
}

void TestNewYear::aFailedStepLeavesEveryFileAsItWas() {
    QFETCH(bool, inSetup);
    QFETCH(QString, trigger);
    QFETCH(bool, badFolder);
    Fixture f;
    f.masters();
    // Triggers and folder are put in place before the snapshots, so they belong to the expected
    // state. A trigger for a year step goes into the open year and reaches the new file with the
    // copied schema, where the deletes and updates then run into it.
    if (!trigger.isEmpty()) Fixture::failOn(inSetup ? *f.ctx.vSetupDb : *f.ctx.vDb, trigger);
    if (badFolder) f.ctx.vDataFolder = f.dir.filePath(QStringLiteral("gone"));
    const QStringList setupBefore = yearsfixture::dump(f.setupPath);
    const QStringList yearBefore = yearsfixture::dump(f.ctx.vDatabaseName);
    const QStringList filesBefore = QDir(f.ctx.vDataFolder).entryList(QDir::Files);

    const NewYearResult r = createNewYear(f.ctx, nextYear());
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(QStringLiteral("Unable to Create Database, Pl. try again.\r\n")), qPrintable(r.message));
    // The fixed text is 43 characters long with its line end, so at least three more characters
    // must follow it.
    QVERIFY2(r.message.size() > 45, qPrintable(r.message));  // the error's own text follows
    QCOMPARE(yearsfixture::dump(f.setupPath), setupBefore);
    QCOMPARE(yearsfixture::dump(f.ctx.vDatabaseName), yearBefore);
    QCOMPARE(QDir(f.ctx.vDataFolder).entryList(QDir::Files), filesBefore);
    QVERIFY(f.ctx.vDb->isOpen());
    // A depth of 0 means the failure left no transaction open on the connection the user goes on
    // working with.
    QCOMPARE(f.ctx.vDb->transactionDepth(), 0);
}

void TestNewYear::aKilledAttemptLeavesTheYearToBeMade_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("registered");
    QTest::newRow("after the copy") << "copied" << false;
    QTest::newRow("before the commit") << "changed" << false;
    QTest::newRow("registered, not yet named") << "registered" << true;
}

// kill -9 part-way: the year file never appears half made under its final
// name, and the next attempt (or the year manager's list) finishes the year.
void TestNewYear::aKilledAttemptLeavesTheYearToBeMade() {
    QFETCH(QString, step);
    QFETCH(bool, registered);
    Fixture f;
    f.masters();
    const QString target = f.yearPath(QStringLiteral("F0109-10.db"));
    const QStringList yearBefore = yearsfixture::dump(f.ctx.vDatabaseName);

    QProcess child;
    // The child gets the same data folder and the name of the step at which it is to die. The step
    // names in the data table must therefore match those the helper program knows.
    child.start(QStringLiteral(NEWYEAR_CRASH), {f.ctx.vDataFolder, step});
    QVERIFY(child.waitForFinished(30000));
    // A kill by signal is reported as CrashExit. A child that merely failed and returned would
    // give NormalExit and stop the test here, before the leftovers are judged.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(QFileInfo::exists(newYearWorkingName(target)), qPrintable(child.readAllStandardError()));
    QVERIFY(!QFileInfo::exists(target));
    const QString yearRow = QStringLiteral("SELECT count(*) FROM YearManager WHERE CompanyCode = 'ABC' AND YearCode = '2009-2010'");
    QCOMPARE(f.ctx.vSetupDb->scalar(yearRow).toInt(), registered ? 1 : 0);

    // Once the year is recorded, its working file only has to get its final name. Without the
    // record, a fresh attempt must succeed although the old working file is still lying in the
    // folder.
    if (registered) {
        // The year is listed: the list finishes its file, which is then never replaced.
        QCOMPARE(finishInterruptedNewYears(f.ctx), QString());
        const NewYearResult again = createNewYear(f.ctx, nextYear());
        QCOMPARE(again.message, QStringLiteral("Database already exist."));
    } else {
        const NewYearResult again = createNewYear(f.ctx, nextYear());
        QVERIFY2(again.ok, qPrintable(again.message));
    }
    QCOMPARE(f.ctx.vSetupDb->scalar(yearRow).toInt(), 1);
    // Hidden and system files are listed too, so a leftover working file or journal would break
    // the comparison even if its name began with a dot.
    QCOMPARE(QDir(f.ctx.vDataFolder).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("F0108-09.db"), QStringLiteral("F0109-10.db"), QStringLiteral("Setup.db")}));
    Database year;
    year.open(target, Database::Mode::ReadOnly);
    // No trades and a moved slab show that the finished file holds the completed changes and is
    // not just a bare copy of the old year.
    QCOMPARE(year.scalar(QStringLiteral("SELECT count(*) FROM Trade")).toInt(), 0);
    QCOMPARE(column(year, QStringLiteral("SELECT RPLCode || ' ' || StartDt || ' ' || EndDt FROM RPLMast")),
             (QStringList{QStringLiteral("R1 01/04/2009 31/03/2010")}));
    QCOMPARE(yearsfixture::dump(f.ctx.vDatabaseName), yearBefore);
}

QTEST_GUILESS_MAIN(TestNewYear)
#include "tst_newyear.moc"
